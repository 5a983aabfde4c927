#include "transport/XTCPDravikClient.h"

#include "foundation/XLog.h"
#include "transport/rack/XDravikMessage.h"

#include <charconv>
#include <cstring>

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
/**
    What connections deliver to instead of the client itself. Connections keep
    it alive, and retired ones may still deliver while the clean-up manager
    stops them; the client cuts it when it goes, after which nothing reaches
    the client.
*/
class XTCPDravikClient::ForwardingLink final : public XDravikProtocolListener
{
public:
    explicit ForwardingLink (XTCPDravikClient& owner) : client (&owner) {}

    void XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                const juce::MemoryBlock& message, int length) override
    {
        const juce::ScopedReadLock sl (lock);

        if (client != nullptr)
            client->XdravikMessageHandler (deviceId, address, port, message, length);
    }

    /** Waits for forwardings in progress; afterwards the client is never called. */
    void cut()
    {
        const juce::ScopedWriteLock sl (lock);
        client = nullptr;
    }

private:
    juce::ReadWriteLock lock;
    XTCPDravikClient* client;
};

//==============================================================================
XTCPDravikClient::XTCPDravikClient()
    : table ("XTCPDravikClient", *this, std::make_shared<ForwardingLink> (*this))
{
}

XTCPDravikClient::~XTCPDravikClient() = default;

juce::String XTCPDravikClient::endpointKey (juce::uint64 deviceId, const juce::String& address, int port)
{
    char prefix[24] = {};
    auto* end = std::to_chars (prefix, prefix + sizeof (prefix) - 2, deviceId).ptr;
    *end = ':';
    return Table::endpointKey (address, port, prefix);
}

//==============================================================================
void XTCPDravikClient::XstartClient (bool isAsynchronous, const void* periodic, int periodicLength)
{
    {
        const juce::ScopedLock sl (settingsLock);
        asynchronous = isAsynchronous;

        if (periodic != nullptr && periodicLength > 0)
            periodicMessage.replaceAll (periodic, (size_t) periodicLength);
        else
            periodicMessage.reset();
    }

    table.start();
}

void XTCPDravikClient::XstopClient()
{
    table.stop();
}

void XTCPDravikClient::XsetIdleTimeout (int milliseconds)
{
    table.setIdleTimeout (milliseconds);
}

void XTCPDravikClient::setBusyRetryDelay (int milliseconds)
{
    busyRetryDelay = juce::jmax (0, milliseconds);
}

void XTCPDravikClient::setConnectionTiming (const XTCPDravikClientConnection::Timing& timing)
{
    table.setConnectionTiming (timing);
}

void XTCPDravikClient::XaddListener (XDravikProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPDravikClient::XremoveListener (XDravikProtocolListener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
XTCPDravikClientConnection* XTCPDravikClient::xgetConnection (juce::uint64 deviceId, const juce::String& address,
                                                              int port, bool closeWhenIdle, bool create,
                                                              bool& created)
{
    return table.lend (endpointKey (deviceId, address, port), closeWhenIdle, create, created,
                       [&] (const XTCPDravikClientConnection::Timing& timing)
                       {
                           return connect (deviceId, address, port, timing);
                       });
}

std::unique_ptr<XTCPDravikClientConnection> XTCPDravikClient::connect (juce::uint64 deviceId,
                                                                       const juce::String& address, int port,
                                                                       const XTCPDravikClientConnection::Timing& timing)
{
    bool isAsynchronous = false;
    juce::MemoryBlock periodic;

    {
        const juce::ScopedLock sl (settingsLock);
        isAsynchronous = asynchronous;

        // JUCE copies even an empty block's null data.
        if (! periodicMessage.isEmpty())
            periodic = periodicMessage;
    }

    return std::make_unique<XTCPDravikClientConnection> (deviceId, address, port, isAsynchronous,
                                                         periodic.getData(), (int) periodic.getSize(), timing);
}

void XTCPDravikClient::XreleaseConnection (XTCPDravikClientConnection* connection)
{
    table.release (connection);
}

//==============================================================================
bool XTCPDravikClient::xisBusyReply (const juce::MemoryBlock& reply, int length)
{
    static constexpr char busyTarget[] = "/Int/Error";
    static constexpr char busyValue[] = "10";

    if (length <= 0 || (size_t) length > reply.getSize()
         || XDravikMessage::XdetermineCommand (reply.getData(), length) != XdravikCommandError)
        return false;

    XDravikNumericMessage message;

    if (! message.XinterpretMessageBuffer (reply.getData(), length))
        return false;

    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0;
    int valueLength = 0;

    return message.XinterpretNextSegment (target, targetLength, value, valueLength)
        && targetLength == (int) sizeof (busyTarget) - 1
        && std::memcmp (target, busyTarget, (size_t) targetLength) == 0
        && value != nullptr
        && valueLength == (int) sizeof (busyValue) - 1
        && std::memcmp (value, busyValue, (size_t) valueLength) == 0;
}

int XTCPDravikClient::XsendMessageAndGetReply (juce::uint64 deviceId, const juce::String& address, int port,
                                               const void* bytes, int length, juce::MemoryBlock& reply,
                                               int& replyLength, int replyTimeoutMilliseconds, int totalMilliseconds,
                                               bool* closedByPeer)
{
    if (closedByPeer != nullptr)
        *closedByPeer = false;

    bool created = false;
    auto* connection = xgetConnection (deviceId, address, port, false, true, created);

    if (connection == nullptr)
    {
        logError ("XTCPDravikClient->XsendMessageAndGetReply: Failed to get connection to IP :"
                  + address + ":" + juce::String (port));
        replyLength = 0;
        return -1;
    }

    const auto deadline = totalMilliseconds > 0 ? juce::Time::getMillisecondCounterHiRes() + totalMilliseconds : 0.0;
    const auto timeLeft = [deadline] { return juce::roundToInt (deadline - juce::Time::getMillisecondCounterHiRes()); };

    int result = connection->XsendMessageAndGetReply (bytes, length, reply, replyLength, replyTimeoutMilliseconds,
                                                      totalMilliseconds);

    if (xisBusyReply (reply, result))
    {
        logError ("XTCPDravikClient->XsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:"
                  + address + ":" + juce::String (port));

        const int delay = busyRetryDelay;

        // A retry that could not end before the deadline is not made.
        if (deadline == 0.0 || timeLeft() > delay)
        {
            table.pause (delay);
            result = connection->XsendMessageAndGetReply (bytes, length, reply, replyLength, replyTimeoutMilliseconds,
                                                          deadline > 0.0 ? juce::jmax (1, timeLeft()) : 0);
        }
        else
        {
            result = -1;
            replyLength = 0;
        }
    }

    if (closedByPeer != nullptr && result < 0)
        *closedByPeer = connection->hasPeerClosed();

    XreleaseConnection (connection);
    return result;
}

bool XTCPDravikClient::XsendMessage (juce::uint64 deviceId, const juce::String& address, int port,
                                     bool closeWhenIdle, const void* bytes, int length)
{
    bool created = false;
    auto* connection = xgetConnection (deviceId, address, port, closeWhenIdle, true, created);

    if (connection == nullptr)
    {
        logError ("XTCPDravikClient->XsendMessage: Failed to get connection! Aborted!");
        return false;
    }

    const bool sent = connection->XsendMessage (bytes, length);
    XreleaseConnection (connection);
    return sent;
}

bool XTCPDravikClient::XsendStartupMessage (juce::uint64 deviceId, const juce::String& address, int port,
                                            const void* bytes, int length)
{
    bool created = false;
    auto* connection = xgetConnection (deviceId, address, port, false, true, created);
    bool result = false;

    if (created)
        result = connection != nullptr && connection->XsendMessage (bytes, length);
    else
        result = connection != nullptr;

    if (! result)
        logError ("XTCPDravikClient->XsendStartupMessage: Failed to get connection! Aborted!");

    XreleaseConnection (connection);
    return result;
}

bool XTCPDravikClient::XhasConnection (juce::uint64 deviceId, const juce::String& address, int port)
{
    return table.contains (endpointKey (deviceId, address, port));
}

void XTCPDravikClient::XdeactivateConnection (juce::uint64 deviceId, const juce::String& address, int port)
{
    bool created = false;

    if (auto* connection = xgetConnection (deviceId, address, port, true, false, created))
    {
        connection->XsetInactive();
        XreleaseConnection (connection);
    }
}

void XTCPDravikClient::XdeactivateAllConnections()
{
    table.deactivateAll();
}

//==============================================================================
void XTCPDravikClient::XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                              const juce::MemoryBlock& message, int length)
{
    listeners.callOnCopy ([&] (XDravikProtocolListener& listener)
    {
        listener.XdravikMessageHandler (deviceId, address, port, message, length);
    });
}

void XTCPDravikClient::XnetworkTimerCallback()
{
    table.tick();
}
