#include "transport/XTCPDravikClient.h"

#include "foundation/XLog.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/rack/XDravikMessage.h"

#include <cstring>
#include <vector>

namespace
{
    constexpr int stopMilliseconds = 120000;
    constexpr int stopRetryPauseMilliseconds = 1000;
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
    if (registeredWithTimer.exchange (false))
        if (auto* timer = XNetworkTimerManager::XgetInstance())
            timer->XremoveListener (this);

    link->cut();
    connections.clear();
}

juce::String XTCPDravikClient::xendpointKey (juce::uint64 deviceId, const juce::String& address, int port)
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

    const juce::ScopedLock sl (clientLock);
    asynchronous = isAsynchronous;

    if (periodic != nullptr && periodicLength > 0)
        periodicMessage.replaceAll (periodic, (size_t) periodicLength);
    else
        periodicMessage.reset();

    running = true;
}

void XTCPDravikClient::XstopClient()
{
    if (registeredWithTimer.exchange (false))
        if (auto* timer = XNetworkTimerManager::XgetInstance())
            timer->XremoveListener (this);

    {
        const juce::ScopedLock sl (clientLock);
        running = false;
    }

    // No lookup forms a connection and no tick retires one from here on, so the
    // table stays as it is. Threads are stopped without the client lock: a
    // connection may be forwarding into a listener that calls this client.
    for (;;)
    {
        std::vector<XTCPDravikClientConnection*> current;

        {
            const juce::ScopedLock sl (clientLock);

            for (auto& entry : connections)
                current.push_back (entry.second.get());
        }

        for (auto* connection : current)
        {
            connection->signalThreadShouldExit();
            connection->notify();
        }

        bool again = false;

        for (auto* connection : current)
            if (! connection->stopThread (stopMilliseconds))
                again = true;

        for (auto* connection : current)
            if (connection->xuseCount() > 0)
                again = true;

        if (! again)
            break;

        juce::Thread::sleep (stopRetryPauseMilliseconds);
    }

    const juce::ScopedLock sl (clientLock);

    for (auto& entry : connections)
        entry.second->XremoveListener (link.get());

    connections.clear();
}

void XTCPDravikClient::XsetIdleTimeout (int milliseconds)
{
    const juce::ScopedLock sl (clientLock);
    idleTimeout = milliseconds;
}

void XTCPDravikClient::XsetBusyRetryDelay (int milliseconds)
{
    busyRetryDelay = juce::jmax (0, milliseconds);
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
    const juce::ScopedLock sl (clientLock);

    if (! running)
    {
        XUtility::XlogMessage (XUtility::XlogWarning,
                               "XTCPDravikClient->xgetConnection: TCP client service NOT running or exiting!");
        return nullptr;
    }

    created = false;
    const auto key = xendpointKey (deviceId, address, port);
    XTCPDravikClientConnection* connection = nullptr;

    if (auto found = connections.find (key); found != connections.end())
    {
        connection = found->second.get();
    }
    else
    {
        if (blockedEndpoints.count (key) > 0 || ! create)
            return nullptr;

        auto formed = std::make_unique<XTCPDravikClientConnection> (deviceId, address, port, asynchronous,
                                                                    periodicMessage.getData(),
                                                                    (int) periodicMessage.getSize());
        created = true;

        if (! formed->XisActive())
        {
            blockedEndpoints.emplace (key, XblockedTicks);
            xretire (std::move (formed));
            return nullptr;
        }

        formed->ownerLink = link;
        formed->XaddListener (link.get());
        connection = formed.get();
        connections.emplace (key, std::move (formed));
    }

    if (! connection->XisActive())
        return nullptr;

    connection->XacquireUse();
    connection->XsetAutoClose (closeWhenIdle);
    connection->startThread();
    return connection;
}

void XTCPDravikClient::XreleaseConnection (XTCPDravikClientConnection* connection)
{
    if (connection == nullptr)
        return;

    const juce::ScopedLock sl (clientLock);
    connection->XreleaseUse();
}

void XTCPDravikClient::xretire (std::unique_ptr<XTCPDravikClientConnection> connection)
{
    connection->XremoveListener (link.get());

    if (auto* cleanup = XNetworkThreadCleanupManager::XgetInstance())
        cleanup->XaddThread (std::move (connection));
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
                                               int& replyLength)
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

    int result = connection->XsendMessageAndGetReply (bytes, length, reply, replyLength, XreplyTimeoutMilliseconds);

    if (xisBusyReply (reply, result))
    {
        logError ("XTCPDravikClient->XsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:"
                  + address + ":" + juce::String (port));
        juce::Thread::sleep (busyRetryDelay);
        result = connection->XsendMessageAndGetReply (bytes, length, reply, replyLength, XreplyTimeoutMilliseconds);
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
    return running && connections.count (xendpointKey (deviceId, address, port)) > 0;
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
    const juce::ScopedLock sl (clientLock);

    for (auto it = connections.begin(); it != connections.end();)
    {
        auto& connection = *it->second;
        bool retire = false;

        if (connection.xuseCount() > 0)
        {
            // In use: neither counted idle nor retired.
        }
        else if (! connection.XisActive() || idleTimeout == -1)
        {
            retire = true;
        }
        else if (connection.closeWhenIdle)
        {
            if ((connection.idleTime += tickMilliseconds) > idleTimeout)
            {
                connection.XinactivateConnection();
                retire = true;
            }
        }

        if (retire)
        {
            auto retired = std::move (it->second);
            it = connections.erase (it);
            xretire (std::move (retired));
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
