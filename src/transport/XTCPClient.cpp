/*
 * Carries requests to endpoints over connections borrowed from a table that forms, counts and
 * retires them. Each request follows the same path: build the endpoint's key, borrow the
 * connection, run the exchange on it, give it back and return the result. A borrowed connection
 * must be given back once, since stopping waits until none is lent out. The timer tick goes
 * through the same table to find connections whose peer has gone, and passes their endpoints to a
 * listener guarded by its own lock.
 */
#include "transport/XTCPClient.h"

namespace
{
    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }
}

XTCPClient::XTCPClient() = default;

XTCPClient::~XTCPClient() = default;

void XTCPClient::XstartClient()
{
    table.start();
}

void XTCPClient::XstopClient()
{
    table.stop();
}

void XTCPClient::XsetIdleTimeout (int milliseconds)
{
    table.setIdleTimeout (milliseconds);
}

void XTCPClient::setPeerCloseListener (PeerCloseListener listener)
{
    // Guards only the exchange of the function object; the tick copies it under the same lock.
    const juce::ScopedLock sl (listenerLock);
    peerCloseListener = std::move (listener);
}

void XTCPClient::setConnectionTiming (const Timing& timing)
{
    table.setConnectionTiming (timing);
}

//==============================================================================
XTCPClientConnection* XTCPClient::xgetConnection (const juce::String& address, int port, bool closeWhenIdle)
{
    bool created = false;
    return lend (address, port, closeWhenIdle, created);
}

XTCPClientConnection* XTCPClient::lend (const juce::String& address, int port, bool closeWhenIdle, bool& created)
{
    // The factory holds address and port by reference, so it is valid only during this call. It
    // takes its waits from the table, which is why setConnectionTiming does not reach connections
    // already formed.
    return table.lend (table.endpointKey (address, port), closeWhenIdle, true, created, [&] (const Timing& timing)
    {
        return std::make_unique<XTCPClientConnection> (address, port, timing);
    });
}

juce::uint64 XTCPClient::getConnectionSerial (const juce::String& address, int port)
{
    return table.serialOf (table.endpointKey (address, port));
}

void XTCPClient::XreleaseConnection (XTCPClientConnection* connection)
{
    table.release (connection);
}

void XTCPClient::XremoveConnection (XTCPClientConnection* connection)
{
    table.remove (connection);
}

bool XTCPClient::XsendMessage (const juce::String& address, int port, bool closeWhenIdle, const void* bytes,
                               int length)
{
    auto* connection = xgetConnection (address, port, closeWhenIdle);

    // Nothing was borrowed, so there is nothing to give back.
    if (connection == nullptr)
    {
        logError ("XTCPClient->XsendMessage: Failed to get connection! Aborted!");
        return false;
    }

    // The result is stored before the release, because the tick may delete the connection once
    // nobody uses it.
    const bool sent = connection->XsendMessage (bytes, length);
    XreleaseConnection (connection);
    return sent;
}

int XTCPClient::XsendMessageAndGetReply (const juce::String& address, int port, bool closeWhenIdle,
                                         const void* bytes, int length, juce::uint8* reply, int replyCapacity,
                                         bool drainFirst, bool useEndByte, juce::uint8 endByte)
{
    auto* connection = xgetConnection (address, port, closeWhenIdle);

    if (connection == nullptr)
    {
        logError ("XTCPClient->XsendMessageAndGetReply: Failed to get connection! Aborted!");
        return -1;
    }

    const int result = connection->XsendMessageAndGetReply (bytes, length, reply, replyCapacity,
                                                            drainFirst, useEndByte, endByte);
    // From here on the pointer must not be used. The reply is already in the caller's buffer, so
    // it does not depend on the connection.
    XreleaseConnection (connection);
    return result;
}

int XTCPClient::sendAndReadFrame (const juce::String& address, int port, bool closeWhenIdle, const void* bytes,
                                  int length, juce::uint8* reply, int replyCapacity,
                                  const XTCPClientConnection::FrameMeasure& measure, juce::uint64 onlyOnConnection,
                                  bool* formedConnection)
{
    bool created = false;
    // Serial 0 stands for any connection. If a caller asks for serial 7 and the endpoint has
    // meanwhile been connected again as 8, the request fails with -1 instead of going out on 8.
    // created stays false on that path.
    auto* connection = onlyOnConnection != 0 ? table.lendOnly (table.endpointKey (address, port), onlyOnConnection, closeWhenIdle)
                                             : lend (address, port, closeWhenIdle, created);

    // Set before the null check, so the caller finds a definite false even when no connection was
    // had.
    if (formedConnection != nullptr)
        *formedConnection = created && connection != nullptr;

    if (connection == nullptr)
    {
        logError ("XTCPClient->XsendMessageAndGetReply: Failed to get connection! Aborted!");
        return -1;
    }

    const int result = connection->sendAndReadFrame (bytes, length, reply, replyCapacity, measure);
    XreleaseConnection (connection);
    return result;
}

void XTCPClient::XdeactivateAllConnections()
{
    table.deactivateAll();
}

bool XTCPClient::XcanConnect (const juce::String& address, int port)
{
    // A socket of its own, outside the table: the probe neither uses nor disturbs a lent
    // connection, and leaves the endpoint's blocking as it is.
    juce::StreamingSocket probe;
    const bool connected = probe.connect (address, port, canConnectTimeoutMilliseconds);
    probe.close();
    return connected;
}

//==============================================================================
void XTCPClient::XnetworkTimerCallback()
{
    PeerCloseListener listener;

    {
        // Copied under the lock and called outside it, so setting a listener never waits for a
        // running callback. A listener just replaced may therefore still be called until this tick
        // ends; whatever it refers to must live that long.
        const juce::ScopedLock sl (listenerLock);
        listener = peerCloseListener;
    }

    // The first function decides which connections count as gone, the second reports them. The
    // listener gets only address and port, never the connection, which is being retired.
    table.tick ([] (XTCPClientConnection& connection) { return connection.hasPeerGone(); },
                [&listener] (const XTCPClientConnection& connection)
                {
                    if (listener != nullptr)
                        listener (connection.getAddress(), connection.getPort());
                });
}
