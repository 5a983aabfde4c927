/*
 * Sends UDP messages through connections that are created on first use and kept for later messages
 * with the same addresses and ports. A send looks up or creates its connection, marks it as in
 * use, sends outside the lock and releases it. The network timer's tick removes connections that
 * have expired. One lock guards the connection map and the running flag, and XstartClient must
 * come before the first send, since no connection is given out until then.
 */
#include "transport/XUDPClient.h"

#include "transport/XNetworkTimerManager.h"

#include "foundation/XLog.h"

namespace
{
    constexpr int stopStepMilliseconds = 1000;
}

XUDPClient::XUDPClient() : defaultLocalPort (0)
{
}

// The int only selects this constructor; its value is ignored. Sends that name no local port then
// use XserialBridgeLocalPort instead of 0.
XUDPClient::XUDPClient (int) : defaultLocalPort (XserialBridgeLocalPort)
{
}

XUDPClient::~XUDPClient()
{
    // An owner that skipped XstopClient must not leave the timer calling a deleted client.
    leaveNetworkTimer();

    const juce::ScopedLock sl (lock);
    // Unlike XstopClient this does not wait for connections to expire, so no send may still be
    // under way when the client is deleted.
    connections.clear();
}

//==============================================================================
void XUDPClient::XstartClient()
{
    if (auto* timer = XNetworkTimerManager::XgetInstance())
    {
        timer->XaddListener (this);
        // Set only when there was a timer to register with, so that leaveNetworkTimer undoes just
        // what was done here.
        registeredWithTimer = true;
    }

    const juce::ScopedLock sl (lock);
    running = true;
}

// Clearing the running flag first keeps new connections from appearing; the loop then waits until
// all existing ones count as expired at a limit of 0. There is no upper time limit.
void XUDPClient::XstopClient()
{
    leaveNetworkTimer();

    {
        const juce::ScopedLock sl (lock);
        running = false;
    }

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);

            // All or nothing: with 3 connections of which 2 have expired, none is removed and the
            // next look follows a second later. An empty map gives 0 == 0 and returns at once.
            if (collectExpired (0).size() == (int) connections.size())
            {
                connections.clear();
                return;
            }
        }

        // Sleeps with the lock released, because XreleaseConnection needs it to end a use.
        juce::Thread::sleep (stopStepMilliseconds);
    }
}

void XUDPClient::leaveNetworkTimer()
{
    // The exchange lets only one caller go on, so the destructor does nothing here after an
    // XstopClient.
    if (! registeredWithTimer.exchange (false))
        return;

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);
}

//==============================================================================
XUDPClientConnection* XUDPClient::xgetConnection (const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                                                  int destinationPort, int localPort)
{
    // Each connection returned from here must be given back through XreleaseConnection. Null means
    // that the client is not running or that the connection is not active.
    const juce::ScopedLock sl (lock);

    if (! running)
    {
        XUtility::XlogMessage (XUtility::XlogWarning, "XUDPClient->xgetConnection: UDP client service NOT running or exiting!");
        return nullptr;
    }

    // For a new key the map adds an empty entry, which is filled just below.
    auto& connection = connections[connectionKey (destinationAddress, localInterfaceAddress, destinationPort, localPort)];

    // Kept even when binding failed: the tick removes it, and only then is binding tried again.
    if (connection == nullptr)
        connection = std::make_unique<XUDPClientConnection> (destinationAddress, localInterfaceAddress, destinationPort, localPort);

    if (! connection->XisActive())
        return nullptr;

    // Marked under the same lock as the lookup, so neither the tick nor a stop can remove the
    // connection in between.
    connection->XacquireUse();
    return connection.get();
}

void XUDPClient::XreleaseConnection (XUDPClientConnection* connection)
{
    if (connection == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    // Ends the use but keeps the connection in the map, where the next send with the same key
    // finds it.
    connection->XreleaseUse();
}

void XUDPClient::XremoveConnection (XUDPClientConnection* connection)
{
    if (connection == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    // Searches by pointer, since the caller has no key. Erasing deletes the connection without
    // looking at its use, so the caller must not touch it afterwards; an unknown pointer changes
    // nothing.
    for (auto entry = connections.begin(); entry != connections.end(); ++entry)
    {
        if (entry->second.get() == connection)
        {
            connections.erase (entry);
            return;
        }
    }
}

//==============================================================================
bool XUDPClient::XsendMessage (const juce::String& destinationAddress, int destinationPort, int localPort,
                               const void* bytes, int length)
{
    // The empty interface address is part of the key, so these sends share no connection with
    // those that name an interface.
    return sendThrough ("XUDPClient->XsendMessage", destinationAddress, {}, destinationPort, localPort, bytes, length);
}

bool XUDPClient::XsendMessage (const juce::String& destinationAddress, int destinationPort, const void* bytes, int length)
{
    return sendThrough ("XUDPClient->XsendMessage", destinationAddress, {}, destinationPort, defaultLocalPort, bytes, length);
}

bool XUDPClient::XsendMessageToInterface (const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                                          int destinationPort, const void* bytes, int length)
{
    return sendThrough ("XUDPClient->XsendMessageToInterface", destinationAddress, localInterfaceAddress, destinationPort,
                        defaultLocalPort, bytes, length);
}

bool XUDPClient::sendThrough (const char* origin, const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                              int destinationPort, int localPort, const void* bytes, int length)
{
    auto* connection = xgetConnection (destinationAddress, localInterfaceAddress, destinationPort, localPort);

    if (connection == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (origin) + ": Failed to get connection! Aborted!");
        return false;
    }

    // Runs without the client's lock, so a slow send does not block other senders or the tick.
    const bool sent = connection->XsendMessage (bytes, length);
    XreleaseConnection (connection);
    return sent;
}

//==============================================================================
void XUDPClient::XnetworkTimerCallback()
{
    const juce::ScopedLock sl (lock);

    // The keys are collected first and erased afterwards, because erasing inside the walk over the
    // map would invalidate its iterator.
    for (const auto& key : collectExpired (XidleLimit))
        connections.erase (key);
}

int XUDPClient::getNumConnections() const
{
    const juce::ScopedLock sl (lock);
    return (int) connections.size();
}

// The caller must hold the lock. The limit is passed on to each connection: XidleLimit from the
// tick, 0 from a stop.
juce::StringArray XUDPClient::collectExpired (int limitMilliseconds)
{
    juce::StringArray expired;

    for (auto& [key, connection] : connections)
        if (connection->XisExpired (limitMilliseconds))
            expired.add (key);

    return expired;
}

juce::String XUDPClient::connectionKey (const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                                        int destinationPort, int localPort)
{
    // For destination "host", no interface, destination port 5000 and local port 0 the key is
    // "host::5000:0". A change in any of the four parts leads to a separate connection.
    return destinationAddress + ":" + localInterfaceAddress + ":" + juce::String (destinationPort) + ":" + juce::String (localPort);
}
