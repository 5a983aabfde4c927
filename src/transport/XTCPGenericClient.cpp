/*
 * Sends messages and requests to TCP endpoints over connections that a shared table lends out. A
 * send looks up or forms the connection for its address and port, uses it, then gives it back, so
 * a non-null connection from xgetConnection must be released once on whichever path the caller
 * leaves by. Starting, stopping, timing and the periodic tick go straight to the table, while
 * incoming messages take the other direction, through the listener list. Failures come back as
 * false or -1, and a connection that cannot be had is also logged.
 */
#include "transport/XTCPGenericClient.h"

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XTCPGenericClient::XTCPGenericClient() = default;

XTCPGenericClient::~XTCPGenericClient() = default;

void XTCPGenericClient::XstartClient()
{
    table.start();
}

void XTCPGenericClient::XstopClient()
{
    table.stop();
}

void XTCPGenericClient::XsetIdleTimeout (int milliseconds)
{
    table.setIdleTimeout (milliseconds);
}

void XTCPGenericClient::setConnectionTiming (const Timing& timing)
{
    table.setConnectionTiming (timing);
}

void XTCPGenericClient::XaddListener (XGenericProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPGenericClient::XremoveListener (XGenericProtocolListener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
XTCPGenericClientConnection* XTCPGenericClient::xgetConnection (const juce::String& address, int port,
                                                                const XGenericProtocolFraming* description,
                                                                bool closeWhenIdle, bool create, bool& created)
{
    // Captures the parameters by reference, so it may run only while this call is still in
    // progress.
    const auto make = [&] (const Timing& timing)
    {
        return std::make_unique<XTCPGenericClientConnection> (address, port, description, timing);
    };

    // Ties an endpoint to one protocol: a connection whose framing differs from the description is
    // refused with an error line, since its bytes would be cut into messages by the wrong rules.
    const auto sameProtocol = [description] (XTCPGenericClientConnection& connection)
    {
        if (connection.XisSameProtocol (description))
            return true;

        logError ("XTCPGenericClient->xgetConnection: Detected a different protocol for connection. Abort!");
        return false;
    };

    return table.lend (table.endpointKey (address, port), closeWhenIdle, create, created, make, sameProtocol);
}

void XTCPGenericClient::XreleaseConnection (XTCPGenericClientConnection* connection)
{
    table.release (connection);
}

void XTCPGenericClient::XremoveConnection (XTCPGenericClientConnection* connection)
{
    table.remove (connection);
}

bool XTCPGenericClient::XsendMessage (const juce::String& address, int port, const XGenericProtocolFraming* description,
                                      bool closeWhenIdle, const void* bytes, int length)
{
    bool created = false;
    auto* connection = xgetConnection (address, port, description, closeWhenIdle, true, created);

    if (connection == nullptr)
    {
        logError ("XTCPGenericClient->XsendMessage: Failed to get connection! Aborted!");
        return false;
    }

    // The result is kept in a local so that the connection is not touched once it has been
    // released.
    const bool sent = connection->XsendMessage (bytes, length);
    XreleaseConnection (connection);
    return sent;
}

int XTCPGenericClient::XsendMessageAndGetReply (const juce::String& address, int port,
                                                const XGenericProtocolFraming* description, bool closeWhenIdle,
                                                const void* bytes, int length, juce::uint8* reply, int replyCapacity)
{
    bool created = false;
    auto* connection = xgetConnection (address, port, description, closeWhenIdle, true, created);

    if (connection == nullptr)
    {
        logError ("XTCPGenericClient->XsendMessageAndGetReply: Failed to get connection! Aborted!");
        return -1;
    }

    // A reply length or failure code from the connection is passed on unchanged; -1 above covers
    // the case where no request was made at all.
    const int result = connection->XsendMessageAndGetReply (bytes, length, reply, replyCapacity);
    XreleaseConnection (connection);
    return result;
}

// Sends a sequence of messages once, when the connection is formed. True can therefore also mean
// that the connection already existed and nothing was sent. The connection stays lent for the
// whole sequence, pauses included.
bool XTCPGenericClient::XsendStartupMessage (const juce::String& address, int port,
                                             const XGenericProtocolFraming* description, bool closeWhenIdle,
                                             const juce::Array<juce::MemoryBlock>& messages,
                                             const juce::Array<int>& lengths, const juce::Array<int>& delays)
{
    bool created = false;
    auto* connection = xgetConnection (address, port, description, closeWhenIdle, true, created);

    if (connection == nullptr || ! created)
    {
        // The messages go only to a connection this call forms.
        if (connection != nullptr)
        {
            XreleaseConnection (connection);
            return true;
        }

        logError ("XTCPGenericClient->XsendStartupMessage: Failed to get connection! Aborted!");
        return false;
    }

    bool allSent = true;

    for (int i = 0; i < messages.size(); ++i)
    {
        const auto& message = messages.getReference (i);
        // Keeps the length inside the block: 50 given for a 20-byte block sends 20, and a negative
        // one sends 0. A lengths array shorter than messages yields 0 for the missing entries, as
        // juce::Array returns a default value out of range.
        const int length = juce::jlimit (0, (int) message.getSize(), lengths[i]);

        // A failed send does not end the sequence; the remaining messages are still tried and the
        // failure shows only in the result.
        if (! connection->XsendMessage (message.getData(), length))
            allSent = false;

        // Pauses only between messages: three messages use delays[0] and delays[1], and no wait
        // follows the last.
        if (i < messages.size() - 1)
            table.pause (delays[i]);
    }

    XreleaseConnection (connection);
    return allSent;
}

void XTCPGenericClient::XdeactivateAllConnections()
{
    table.deactivateAll();
}

void XTCPGenericClient::XdeactivateConnection (const juce::String& address, int port,
                                               const XGenericProtocolFraming* description)
{
    bool created = false;

    // Asks with create false, so that no connection is formed merely to be deactivated; without
    // one for the endpoint there is nothing to do.
    if (auto* connection = xgetConnection (address, port, description, true, false, created))
    {
        // Must come before the release, while the connection is still lent to this call.
        connection->XsetInactive();
        XreleaseConnection (connection);
    }
}

//==============================================================================
void XTCPGenericClient::XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                                 const juce::uint8* message, int length)
{
    listeners.call (transport, address, port, message, length);
}

void XTCPGenericClient::XnetworkTimerCallback()
{
    table.tick();
}
