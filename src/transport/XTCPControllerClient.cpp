/*
 * Implements a TCP client as a thin layer over two members: a table that keeps the connections and
 * a list of listeners. A send or a connection query borrows a connection under its
 * address-and-port key, uses it and gives it back within the same call. What connections read
 * travels the other way, through the forwarding link into XprotocolMessageHandler and on to the
 * listeners. Whoever gets a non-null pointer from xgetConnection owes one release.
 */
#include "transport/XTCPControllerClient.h"

XTCPControllerClient::XTCPControllerClient() = default;

XTCPControllerClient::~XTCPControllerClient() = default;

void XTCPControllerClient::XstartClient()
{
    table.start();
}

void XTCPControllerClient::XstopClient()
{
    table.stop();
}

void XTCPControllerClient::setConnectionTiming (const Timing& timing)
{
    table.setConnectionTiming (timing);
}

void XTCPControllerClient::XaddListener (XGenericProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPControllerClient::XremoveListener (XGenericProtocolListener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
XTCPControllerClientConnection* XTCPControllerClient::xgetConnection (const juce::String& address, int port,
                                                                      bool closeWhenIdle, bool create, bool& created)
{
    // The key holds address and port only, so callers with different closeWhenIdle wishes share
    // one connection and the latest wish holds.
    return table.lend (table.endpointKey (address, port), closeWhenIdle, create, created, [&] (const Timing& timing)
    {
        return std::make_unique<XTCPControllerClientConnection> (address, port, timing);
    });
}

void XTCPControllerClient::XreleaseConnection (XTCPControllerClientConnection* connection)
{
    table.release (connection);
}

void XTCPControllerClient::XremoveConnection (XTCPControllerClientConnection* connection)
{
    table.remove (connection);
}

bool XTCPControllerClient::XsendMessage (const juce::String& address, int port, bool closeWhenIdle,
                                         const void* bytes, int length, bool& created)
{
    auto* connection = xgetConnection (address, port, closeWhenIdle, true, created);

    if (connection == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XTCPControllerClient->XsendMessage: Failed to get connection! Aborted!");
        return false;
    }

    // The result is kept in a local because the connection must not be touched after the release:
    // once unused, it may be retired.
    const bool sent = connection->XsendMessage (bytes, length);
    XreleaseConnection (connection);
    return sent;
}

bool XTCPControllerClient::XisConnected (const juce::String& address, int port, bool closeWhenIdle)
{
    // Needed only for the call: with create false no connection is formed.
    bool created = false;
    auto* connection = xgetConnection (address, port, closeWhenIdle, false, created);

    if (connection == nullptr)
        return false;

    const bool connected = connection->XisConnected();
    XreleaseConnection (connection);
    return connected;
}

void XTCPControllerClient::XdeactivateAllConnections()
{
    table.deactivateAll();
}

//==============================================================================
void XTCPControllerClient::XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                                    const juce::uint8* message, int length)
{
    listeners.call (transport, address, port, message, length);
}

void XTCPControllerClient::XnetworkTimerCallback()
{
    table.tick();
}
