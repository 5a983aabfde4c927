#include "transport/XTCPDravikClient.h"

#include "foundation/XLog.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/rack/XDravikMessage.h"

#include <cstring>
#include <vector>

namespace
{
    constexpr int stopPollMilliseconds = 10;
    constexpr int connectWaitSliceMilliseconds = 50;
    constexpr int tickMilliseconds = 1000;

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
    : link (std::make_shared<ForwardingLink> (*this))
{
}

XTCPDravikClient::~XTCPDravikClient()
{
    leaveTimer();
    link->cut();
    connections.clear();
}

void XTCPDravikClient::leaveTimer()
{
    if (registeredWithTimer.exchange (false))
        if (auto* timer = XNetworkTimerManager::XgetInstance())
            timer->XremoveListener (this);
}

juce::String XTCPDravikClient::endpointKey (juce::uint64 deviceId, const juce::String& address, int port)
{
    return juce::String (deviceId) + ":" + address + ":" + juce::String (port);
}

//==============================================================================
void XTCPDravikClient::XstartClient (bool isAsynchronous, const void* periodic, int periodicLength)
{
    // Outside the client lock: a tick holds the timer's lock while it waits for the client lock.
    if (auto* timer = XNetworkTimerManager::XgetInstance())
    {
        timer->XaddListener (this);
        registeredWithTimer = true;
    }

    auto sharedPoller = SocketPoller::getShared();

    const juce::ScopedLock sl (clientLock);
    stopping.reset();
    poller = std::move (sharedPoller);
    asynchronous = isAsynchronous;

    if (periodic != nullptr && periodicLength > 0)
        periodicMessage.replaceAll (periodic, (size_t) periodicLength);
    else
        periodicMessage.reset();

    running = true;
}

void XTCPDravikClient::XstopClient()
{
    leaveTimer();

    {
        const juce::ScopedLock sl (clientLock);
        running = false;
    }

    stopping.signal();

    // No lookup lends a connection and no tick retires one from here on, and
    // connects under way that find the client stopped keep theirs out of the table.
    waitForConnectionsToFinish();

    std::map<juce::String, std::unique_ptr<XTCPDravikClientConnection>> stopped;

    {
        const juce::ScopedLock sl (clientLock);
        stopped.swap (connections);

        for (auto& entry : stopped)
            entry.second->XremoveListener (link.get());
    }

    // Deleted without the client lock: deletion takes a connection's send lock.
    for (auto& entry : stopped)
    {
        auto& connection = entry.second;

        if (connection->getUseCount() > 0)
        {
            logError ("XTCPDravikClient->XstopClient: Connection to " + connection->XgetAddress() + ":"
                      + juce::String (connection->XgetPort()) + " still in use after "
                      + juce::String (stopDeadlineMilliseconds) + " ms. Leaving it undeleted.");
            connection.release();
        }
        else if (connection->isServing())
        {
            logError ("XTCPDravikClient->XstopClient: Thread of the connection to " + connection->XgetAddress() + ":"
                      + juce::String (connection->XgetPort()) + " still running after "
                      + juce::String (stopDeadlineMilliseconds) + " ms. Handed to the thread clean-up.");
            retire (std::move (connection));
        }
        else
        {
            connection.reset();
        }
    }

    // Let go of the poller: its threads end once nobody holds it.
    const juce::ScopedLock sl (clientLock);
    poller.reset();
}

void XTCPDravikClient::waitForConnectionsToFinish()
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    bool interrupted = false;

    for (;;)
    {
        std::vector<XTCPDravikClientConnection*> current;
        bool busy = false;

        {
            const juce::ScopedLock sl (clientLock);
            busy = ! connectsUnderWay.empty();

            for (auto& entry : connections)
                current.push_back (entry.second.get());
        }

        // Threads are signalled without the client lock: a connection may be
        // forwarding into a listener that calls this client.
        for (auto* connection : current)
        {
            connection->stopServing();

            if (connection->isServing() || connection->getUseCount() > 0)
                busy = true;
        }

        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        if (! busy || elapsed >= stopDeadlineMilliseconds)
            return;

        // Ends sends and requests blocked on a silent or slow device.
        if (! interrupted && elapsed >= stopGraceMilliseconds)
        {
            for (auto* connection : current)
                connection->interrupt();

            interrupted = true;
        }

        juce::Thread::sleep (stopPollMilliseconds);
    }
}

void XTCPDravikClient::XsetIdleTimeout (int milliseconds)
{
    const juce::ScopedLock sl (clientLock);
    idleTimeout = milliseconds;
}

void XTCPDravikClient::setBusyRetryDelay (int milliseconds)
{
    busyRetryDelay = juce::jmax (0, milliseconds);
}

void XTCPDravikClient::setConnectionTiming (const XTCPDravikClientConnection::Timing& timing)
{
    const juce::ScopedLock sl (clientLock);
    connectionTiming = timing;
}

void XTCPDravikClient::XaddListener (XDravikProtocolListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    XUtility::XaddListenerOnce (listeners, listener);
}

void XTCPDravikClient::XremoveListener (XDravikProtocolListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
XTCPDravikClientConnection* XTCPDravikClient::xgetConnection (juce::uint64 deviceId, const juce::String& address,
                                                              int port, bool closeWhenIdle, bool create,
                                                              bool& created)
{
    const auto key = endpointKey (deviceId, address, port);

    for (;;)
    {
        std::shared_ptr<juce::WaitableEvent> otherConnect;

        {
            const juce::ScopedLock sl (clientLock);

            if (! running)
            {
                XUtility::XlogMessage (XUtility::XlogWarning,
                                       "XTCPDravikClient->xgetConnection: TCP client service NOT running or exiting!");
                return nullptr;
            }

            created = false;

            if (auto found = connections.find (key); found != connections.end())
                return lend (*found->second, closeWhenIdle);

            if (blockedEndpoints.count (key) > 0 || ! create)
                return nullptr;

            if (auto underWay = connectsUnderWay.find (key); underWay != connectsUnderWay.end())
                otherConnect = underWay->second;
            else
                connectsUnderWay.emplace (key, std::make_shared<juce::WaitableEvent> (true));
        }

        if (otherConnect == nullptr)
            return connectAndLend (key, deviceId, address, port, closeWhenIdle, created);

        // Another caller is connecting to this endpoint: look again once it is done.
        otherConnect->wait (connectWaitSliceMilliseconds);
    }
}

XTCPDravikClientConnection* XTCPDravikClient::connectAndLend (const juce::String& key, juce::uint64 deviceId,
                                                              const juce::String& address, int port,
                                                              bool closeWhenIdle, bool& created)
{
    bool isAsynchronous = false;
    juce::MemoryBlock periodic;
    XTCPDravikClientConnection::Timing timing;

    {
        const juce::ScopedLock sl (clientLock);
        isAsynchronous = asynchronous;
        timing = connectionTiming;

        // JUCE copies even an empty block's null data.
        if (! periodicMessage.isEmpty())
            periodic = periodicMessage;
    }

    // The connect waits for the device: without the client lock, so that
    // neither the tick nor callers for other endpoints wait for it.
    auto formed = std::make_unique<XTCPDravikClientConnection> (deviceId, address, port, isAsynchronous,
                                                                periodic.getData(), (int) periodic.getSize(),
                                                                timing);
    XTCPDravikClientConnection* lent = nullptr;

    {
        const juce::ScopedLock sl (clientLock);
        created = true;

        if (! formed->XisActive())
        {
            blockedEndpoints.emplace (key, XblockedTicks);
        }
        else if (running)
        {
            formed->ownerLink = link;
            formed->XaddListener (link.get());
            lent = lend (*formed, closeWhenIdle);
            connections.emplace (key, std::move (formed));
        }

        if (auto underWay = connectsUnderWay.find (key); underWay != connectsUnderWay.end())
        {
            underWay->second->signal();
            connectsUnderWay.erase (underWay);
        }
    }

    // A failed connect, or one that found the client stopped.
    if (formed != nullptr)
        retire (std::move (formed));

    return lent;
}

XTCPDravikClientConnection* XTCPDravikClient::lend (XTCPDravikClientConnection& connection, bool closeWhenIdle)
{
    if (! connection.XisActive())
        return nullptr;

    connection.XacquireUse();
    connection.XsetAutoClose (closeWhenIdle);
    connection.startServing (poller);
    return &connection;
}

void XTCPDravikClient::XreleaseConnection (XTCPDravikClientConnection* connection)
{
    if (connection == nullptr)
        return;

    const juce::ScopedLock sl (clientLock);
    connection->XreleaseUse();
}

void XTCPDravikClient::retire (std::unique_ptr<XTCPDravikClientConnection> connection)
{
    // No further pass while it waits for the clean-up manager.
    connection->stopServing();
    XNetworkThreadCleanupManager::handOver (std::move (connection));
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
                                               int& replyLength, int replyTimeoutMilliseconds, int totalMilliseconds)
{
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
            stopping.wait (delay);
            result = connection->XsendMessageAndGetReply (bytes, length, reply, replyLength, replyTimeoutMilliseconds,
                                                          deadline > 0.0 ? juce::jmax (1, timeLeft()) : 0);
        }
        else
        {
            result = -1;
            replyLength = 0;
        }
    }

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
    const juce::ScopedLock sl (clientLock);
    return running && connections.count (endpointKey (deviceId, address, port)) > 0;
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
    const juce::ScopedLock sl (clientLock);

    for (auto& entry : connections)
        entry.second->XsetInactive();
}

//==============================================================================
void XTCPDravikClient::XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                              const juce::MemoryBlock& message, int length)
{
    juce::Array<XDravikProtocolListener*> receivers;

    {
        const juce::ScopedLock sl (listenerLock);
        receivers = listeners;
    }

    XUtility::XcallFromLastToFirst (receivers, [&] (XDravikProtocolListener& listener)
    {
        listener.XdravikMessageHandler (deviceId, address, port, message, length);
    });
}

void XTCPDravikClient::XnetworkTimerCallback()
{
    std::vector<std::unique_ptr<XTCPDravikClientConnection>> retired;
    std::vector<XTCPDravikClientConnection*> expired;

    {
        // The tick runs on the message thread: while callers hold the lock
        // (a connection being lent starts its thread under it) it passes its turn.
        const juce::ScopedTryLock sl (clientLock);

        if (! sl.isLocked())
            return;

        for (auto it = connections.begin(); it != connections.end();)
        {
            auto& connection = *it->second;
            bool retireIt = false;

            if (connection.getUseCount() > 0)
            {
                // In use: neither counted idle nor retired.
            }
            else if (! connection.XisActive() || idleTimeout == -1)
            {
                retireIt = true;
            }
            else if (connection.closeWhenIdle)
            {
                if ((connection.idleTime += tickMilliseconds) > idleTimeout)
                {
                    expired.push_back (&connection);
                    retireIt = true;
                }
            }

            if (retireIt)
            {
                connection.XremoveListener (link.get());
                retired.push_back (std::move (it->second));
                it = connections.erase (it);
            }
            else
            {
                ++it;
            }
        }

        for (auto it = blockedEndpoints.begin(); it != blockedEndpoints.end();)
        {
            if (it->second > 1)
            {
                --it->second;
                ++it;
            }
            else
            {
                it = blockedEndpoints.erase (it);
            }
        }
    }

    // Out of the table, so nobody can borrow them any more. The connection's
    // own thread may hold its send lock: inactivation must not wait for it.
    for (auto* connection : expired)
        connection->interrupt();

    for (auto& connection : retired)
        retire (std::move (connection));
}
