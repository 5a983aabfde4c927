#pragma once

#include "foundation/XLog.h"
#include "transport/GenericProtocolListeners.h"
#include "transport/SocketPoller.h"
#include "transport/LendableConnection.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <type_traits>
#include <vector>

/**
    The bookkeeping the generic, controller, plain and rack-device TCP
    clients share: at most one connection per endpoint key (endpointKey, or
    the client's own), formed on demand and lent out with a use count; the
    serials the connections are numbered with as they are formed (from 1 on,
    so that a caller can tell the connection it knows from one formed since);
    the blocked endpoints; the idle time-out; the running flag; the network
    timer tick; and the stop.

    A connect runs outside the table lock: callers for the same endpoint wait
    for it without the lock, and neither the tick nor callers for other
    endpoints wait at all; with lendWhenConnected (rack-device connections)
    nobody waits, the poller does. A failed connect blocks its endpoint for
    30 ticks, during which lending fails at once. The tick retires every connection
    nobody uses that is inactive, or idle longer than the time-out (when it
    was last lent with close-when-idle), or any when the time-out is -1, and,
    when its client asks, every one nobody uses whose peer has closed it; it
    never takes a connection's send lock, so it never waits for a device, and
    passes its turn when it finds the table lock held.
    Connections with a reader thread (generic, controller, rack-device) are
    retired to the thread clean-up manager, plain ones are deleted at once.

    Connections with a reader thread deliver to the client through the
    forwarding link the table is given (a Link: a listener of the
    connection's kind with a cut()); the client must outlive the table, and
    the link is cut when the table goes.

    Ownership: a member of its client, which it names in its log texts; it
    owns the connections. Thread: every function may be called from any
    thread; the stop and the destructor not from inside a delivery or a tick.
    The table lock is never held while a connection sends, reads, connects or
    delivers, nor while the stop waits.
*/
namespace TCPClientTableDetail
{
    /** Whether connections of the kind can connect on the poller (they have beginConnecting). */
    template <typename Connection, typename = void>
    struct ConnectsOnPoller : std::false_type {};

    template <typename Connection>
    struct ConnectsOnPoller<Connection, std::void_t<decltype (&Connection::beginConnecting)>> : std::true_type {};
}

template <typename Connection, typename Link = GenericProtocolForwardingLink>
class TCPClientTable
{
    static constexpr bool hasReaderThread = std::is_base_of_v<juce::Thread, Connection>;
    static constexpr bool connectsOnPoller = TCPClientTableDetail::ConnectsOnPoller<Connection>::value;

public:
    using Timing = typename Connection::Timing;
    using Check = std::function<bool (Connection&)>;

    /** Whom a lend that does not wait tells of its connection: the
        connection lent (give it back with release), or null. */
    using Lent = std::function<void (Connection*)>;

    /** Ticks an endpoint stays blocked after a failed connect. */
    static constexpr int blockedTicks = 30;

    /** How long stop lets requests and threads finish before it shuts the
        sockets down, and how long it waits in all. */
    static constexpr int stopGraceMilliseconds = 1000;
    static constexpr int stopDeadlineMilliseconds = 10000;

    /** forwardingLink carries the messages of connections with a reader
        thread to the client (may be null otherwise); timerListener is what
        joins the network timer. */
    TCPClientTable (const char* clientName, XNetworkTimerListener& timerListener, std::shared_ptr<Link> forwardingLink)
        : name (clientName),
          timerOwner (timerListener),
          link (std::move (forwardingLink))
    {
    }

    /** The key of an endpoint known by address and port: "address:port",
        after the prefix when one is given. Built in one piece: every request
        looks its connection up by it. */
    static juce::String endpointKey (const juce::String& address, int port, const char* prefix = "")
    {
        char suffix[16] = { ':' };
        *std::to_chars (suffix + 1, suffix + sizeof (suffix) - 1, port).ptr = 0;

        juce::String key;
        key.preallocateBytes (std::strlen (prefix) + address.getNumBytesAsUTF8() + std::strlen (suffix));
        key << prefix << address << suffix;
        return key;
    }

    /** Leaves the timer, cuts the link and deletes what is left (call stop first). */
    ~TCPClientTable()
    {
        leaveTimer();

        if (link != nullptr)
            link->cut();

        connections.clear();
    }

    //==============================================================================
    /** Joins the network timer (when there still is one) and lets lending succeed. */
    void start()
    {
        // Outside the table lock: a tick holds the timer's lock while it waits for the table lock.
        if (auto* timer = XNetworkTimerManager::XgetInstance())
        {
            timer->XaddListener (&timerOwner);
            registeredWithTimer = true;
        }

        std::shared_ptr<SocketPoller> sharedPoller;

        if constexpr (hasReaderThread)
            sharedPoller = SocketPoller::getShared();

        const juce::ScopedLock sl (lock);
        stopping.reset();
        poller = std::move (sharedPoller);
        running = true;
    }

    /** Leaves the network timer, refuses further lending, waits for connects
        under way, for reader threads to end and for connections to be given
        back, then deletes every connection. Sockets are shut down after
        stopGraceMilliseconds to end blocked sends and requests; after
        stopDeadlineMilliseconds it gives up waiting: a thread still running
        goes to the thread clean-up manager, and a connection still lent out is
        left undeleted (deleting it would pull it from under its user), each
        with an error line. Blocked endpoints stay blocked. */
    void stop()
    {
        leaveTimer();

        {
            const juce::ScopedLock sl (lock);
            running = false;

            // Ended at their next pass, which asks for nothing of the table's but its lock.
            if constexpr (connectsOnPoller)
                for (auto& entry : pendingConnects)
                    entry.second.connection->abandonConnect();
        }

        stopping.signal();
        waitForConnectionsToFinish();
        dropUnendedConnects();

        KeyedBy<std::unique_ptr<Connection>> stopped;

        {
            const juce::ScopedLock sl (lock);
            stopped.swap (connections);

            for (auto& entry : stopped)
                detach (*entry.second);
        }

        // Deleted without the table lock: deletion takes a connection's send lock.
        for (auto& entry : stopped)
        {
            auto& connection = entry.second;
            const auto endpoint = connection->getAddress() + ":" + juce::String (connection->getPort());

            if (connection->getUseCount() > 0)
            {
                logError (name + "->XstopClient: Connection to " + endpoint + " still in use after "
                          + juce::String (stopDeadlineMilliseconds) + " ms. Leaving it undeleted.");
                connection.release();
            }
            else if (isReading (*connection))
            {
                logError (name + "->XstopClient: Thread of the connection to " + endpoint + " still running after "
                          + juce::String (stopDeadlineMilliseconds) + " ms. Handed to the thread clean-up.");
                retire (std::move (connection));
            }
            else
            {
                connection.reset();
            }
        }

        // Let go of the poller: its threads end once nobody holds it.
        const juce::ScopedLock sl (lock);
        poller.reset();
    }

    /** Waits up to the given time, or until stop begins. */
    void pause (int milliseconds)
    {
        if (milliseconds > 0)
            stopping.wait (milliseconds);
    }

    void setIdleTimeout (int milliseconds)
    {
        const juce::ScopedLock sl (lock);
        idleTimeout = milliseconds;
    }

    void setConnectionTiming (const Timing& timing)
    {
        const juce::ScopedLock sl (lock);
        connectionTiming = timing;
    }

    //==============================================================================
    /** The active connection under the endpoint key, with its use count raised, formed by
        make when absent and create is set; give it back with release. Null
        when not running (with a warning), when check refuses the connection
        found, when the endpoint is blocked, when the connect failed (the
        endpoint is then blocked) or when the connection is inactive. created
        tells whether this call formed a connection (also a failed one); it is
        left alone when not running. check runs under the table lock (it may
        log), make without it. make is called as make (timing) and returns a
        std::unique_ptr<Connection>; it is taken as it comes, since wrapping
        every request's lambda would allocate. */
    template <typename Make>
    Connection* lend (const juce::String& key, bool closeWhenIdle, bool create, bool& created,
                      const Make& make, const Check& check = {})
    {
        for (;;)
        {
            std::shared_ptr<juce::WaitableEvent> otherConnect;

            {
                const juce::ScopedLock sl (lock);

                if (! running)
                {
                    XUtility::XlogMessageString (XUtility::XlogWarning,
                                                 name + "->xgetConnection: TCP client service NOT running or exiting!");
                    return nullptr;
                }

                created = false;

                if (auto found = connections.find (key); found != connections.end())
                {
                    if (check && ! check (*found->second))
                        return nullptr;

                    return lendLocked (*found->second, closeWhenIdle);
                }

                if (blockedEndpoints.count (key) > 0 || ! create)
                    return nullptr;

                if (auto underWay = connectsUnderWay.find (key); underWay != connectsUnderWay.end())
                    otherConnect = underWay->second.done;
                else
                    connectsUnderWay.emplace (key, ConnectUnderWay {});
            }

            if (otherConnect == nullptr)
                return connectAndLend (key, closeWhenIdle, created, make);

            // Another caller is connecting to this endpoint: look again once it is done.
            otherConnect->wait (connectWaitSliceMilliseconds);
        }
    }

    /** lend without waiting for a connect (connections that connect on the
        poller only): lent is told once. At once, on the caller's thread, when
        the key has its connection or none is to be had (not running, blocked);
        otherwise when the key's connect under way ends, or the one begun now:
        make (timing) returns the connection unconnected and the poller waits
        for its connect (beginConnecting). A connection that connected is
        handed to formed, outside the table lock, before it is entered and
        anyone may use it; the endpoint of one that did not is blocked, as
        with lend. lent is then told on the poller's pass that found the
        connect ended, or on the thread that stops the table. */
    template <typename Make>
    void lendWhenConnected (const juce::String& key, bool closeWhenIdle, const Make& make,
                            std::function<void (Connection&)> formed, Lent lent)
    {
        Connection* found = nullptr;
        bool waits = false, begins = false;
        Timing timing;
        std::shared_ptr<SocketPoller> connectOn;

        {
            const juce::ScopedLock sl (lock);

            if (! running)
            {
                XUtility::XlogMessageString (XUtility::XlogWarning,
                                             name + "->xgetConnection: TCP client service NOT running or exiting!");
            }
            else if (auto entry = connections.find (key); entry != connections.end())
            {
                found = lendLocked (*entry->second, closeWhenIdle);
            }
            else if (blockedEndpoints.count (key) == 0)
            {
                auto [underWay, isNew] = connectsUnderWay.try_emplace (key);
                underWay->second.waiting.push_back ({ closeWhenIdle, std::move (lent) });
                waits = true;
                begins = isNew;
                timing = connectionTiming;
                connectOn = poller;
            }
        }

        if (! waits)
        {
            lent (found);
            return;
        }

        if (! begins)
            return;

        auto made = make (timing);

        if (made == nullptr)
        {
            connectEnded (key, false);
            return;
        }

        auto& connecting = *made;

        {
            const juce::ScopedLock sl (lock);
            pendingConnects[key] = { std::move (made), std::move (formed) };
        }

        // Until its ending the connect under way holds the stop, which therefore cannot delete it.
        connecting.beginConnecting (std::move (connectOn), [this, key] (bool connected) { connectEnded (key, connected); });
    }

    /** The key's active connection with its use count raised when it is the
        connection of that serial; null otherwise (none is formed). Give it
        back with release. */
    Connection* lendOnly (const juce::String& key, juce::uint64 serial, bool closeWhenIdle)
    {
        bool created = false;

        return lend (key, closeWhenIdle, false, created,
                     [] (const Timing&) { return std::unique_ptr<Connection>(); },
                     [serial] (Connection& found) { return found.getSerial() == serial; });
    }

    /** The serial of the key's active connection; 0 when there is none. */
    juce::uint64 serialOf (const juce::String& key)
    {
        juce::uint64 serial = 0;
        readActive (key, [&serial] (const Connection& found) { serial = found.getSerial(); });
        return serial;
    }

    /** Calls read with the key's connection, under the table lock, when it
        is running and that connection is active; false otherwise. Nothing
        about the connection changes: read must only look at it. */
    bool readActive (const juce::String& key, const std::function<void (const Connection&)>& read)
    {
        const juce::ScopedLock sl (lock);
        const auto found = connections.find (key);

        if (! running || found == connections.end() || ! found->second->XisActive())
            return false;

        read (*found->second);
        return true;
    }

    /** True when running and the key has a connection (in whatever state,
        connecting on the poller included). */
    bool contains (const juce::String& key)
    {
        const juce::ScopedLock sl (lock);
        return running && (connections.count (key) > 0 || pendingConnects.count (key) > 0);
    }

    /** Gives back a connection lent by lend (null ignored). Without the table
        lock, which every request would otherwise take twice: the count is the
        last thing the caller touches, so a tick that then finds the
        connection unused may retire it at once. */
    void release (Connection* connection)
    {
        if (connection != nullptr)
            connection->XreleaseUse();
    }

    /** Takes the connection out of the table and retires it, whoever uses it:
        nobody may touch it afterwards. Null and strangers are ignored. */
    void remove (Connection* connection)
    {
        std::unique_ptr<Connection> removed;

        {
            const juce::ScopedLock sl (lock);

            for (auto it = connections.begin(); it != connections.end(); ++it)
            {
                if (it->second.get() == connection)
                {
                    detach (*it->second);
                    removed = std::move (it->second);
                    connections.erase (it);
                    break;
                }
            }
        }

        if (removed != nullptr)
        {
            removed->interrupt();
            retire (std::move (removed));
        }
    }

    /** Clears every connection's active flag; the next tick retires those nobody uses. */
    void deactivateAll()
    {
        const juce::ScopedLock sl (lock);

        for (auto& entry : connections)
            entry.second->XsetInactive();
    }

    /** Idle retirement and the blocked-endpoint countdown, once a second.
        With closedByPeer (which must not wait), an active connection nobody
        uses that it finds closed by its peer is retired too, and handed to
        peerClosed once the table lock is let go, just before it goes. */
    void tick (const Check& closedByPeer = {}, const std::function<void (const Connection&)>& peerClosed = {})
    {
        std::vector<std::unique_ptr<Connection>> retired, closed;
        std::vector<Connection*> expired;

        {
            // The tick runs on the message thread: while callers hold the
            // lock it passes its turn rather than wait for them.
            const juce::ScopedTryLock sl (lock);

            if (! sl.isLocked())
                return;

            for (auto it = connections.begin(); it != connections.end();)
            {
                // Nobody uses it, and nobody can borrow it while the lock is held: its socket is free to look at.
                if (closedByPeer != nullptr && it->second->getUseCount() == 0 && it->second->XisActive()
                    && closedByPeer (*it->second))
                {
                    it->second->XsetInactive();
                    detach (*it->second);
                    closed.push_back (std::move (it->second));
                    it = connections.erase (it);
                    continue;
                }

                const auto verdict = it->second->applyIdleRule (idleTimeout);

                if (verdict == LendableConnection::IdleVerdict::keep)
                {
                    ++it;
                    continue;
                }

                if (verdict == LendableConnection::IdleVerdict::expired)
                    expired.push_back (it->second.get());

                detach (*it->second);
                retired.push_back (std::move (it->second));
                it = connections.erase (it);
            }

            for (auto it = blockedEndpoints.begin(); it != blockedEndpoints.end();)
            {
                if (--it->second > 0)
                    ++it;
                else
                    it = blockedEndpoints.erase (it);
            }
        }

        // Out of the table, so nobody can borrow them any more. A reader may
        // hold the send lock: the inactivation must not wait for it.
        for (auto* connection : expired)
            connection->interrupt();

        for (auto& connection : retired)
            retire (std::move (connection));

        for (auto& connection : closed)
        {
            if (peerClosed != nullptr)
                peerClosed (*connection);

            retire (std::move (connection));
        }
    }

private:
    /** Keys hashed and compared as their UTF-8 bytes: every request looks its
        connection up among a site's, whose keys share long beginnings. */
    struct KeyHash
    {
        size_t operator() (const juce::String& key) const noexcept
        {
            return std::hash<std::string_view>() (std::string_view (key.toRawUTF8(), key.getNumBytesAsUTF8()));
        }
    };

    struct KeyEqual
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept
        {
            return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0;
        }
    };

    template <typename Value>
    using KeyedBy = std::unordered_map<juce::String, Value, KeyHash, KeyEqual>;

    /** A lender waiting for a connect, and one to tell. */
    struct Waiting
    {
        bool closeWhenIdle = false;
        Lent lent;
    };

    struct Told
    {
        Lent lent;
        Connection* connection = nullptr;
    };

    /** An endpoint's connect under way: signalled when it ends; the lenders that do not wait for it. */
    struct ConnectUnderWay
    {
        std::shared_ptr<juce::WaitableEvent> done = std::make_shared<juce::WaitableEvent> (true);
        std::vector<Waiting> waiting;
    };

    /** A connection connecting on the poller, and whom to hand it to once connected. */
    struct PendingConnect
    {
        std::unique_ptr<Connection> connection;
        std::function<void (Connection&)> formed;
    };

    static constexpr int stopPollMilliseconds = 10;
    static constexpr int connectWaitSliceMilliseconds = 50;

    static void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    static bool isReading (Connection& connection)
    {
        if constexpr (hasReaderThread)
            return connection.isServing() || connection.isThreadRunning();
        else
            return false;
    }

    static void retire (std::unique_ptr<Connection> connection)
    {
        if constexpr (hasReaderThread)
        {
            // No further pass while it waits for the clean-up manager.
            connection->stopServing();
            XNetworkThreadCleanupManager::handOver (std::move (connection));
        }
        else
        {
            connection.reset();
        }
    }

    void attach (Connection& connection)
    {
        if constexpr (hasReaderThread)
        {
            if (link != nullptr)
            {
                connection.ownerLink = link;
                connection.XaddListener (link.get());
            }
        }
    }

    void detach (Connection& connection)
    {
        if constexpr (hasReaderThread)
            if (link != nullptr)
                connection.XremoveListener (link.get());
    }

    Connection* lendLocked (Connection& connection, bool closeWhenIdle)
    {
        if (! connection.XisActive())
            return nullptr;

        connection.XacquireUse();
        connection.XsetAutoClose (closeWhenIdle);

        if constexpr (hasReaderThread)
            connection.startServing (poller);

        return &connection;
    }

    template <typename Make>
    Connection* connectAndLend (const juce::String& key, bool closeWhenIdle, bool& created, const Make& make)
    {
        Timing timing;

        {
            const juce::ScopedLock sl (lock);
            timing = connectionTiming;
        }

        // The connect waits for the device: without the table lock.
        auto formed = make (timing);
        Connection* lent = nullptr;
        std::vector<Told> told;

        {
            const juce::ScopedLock sl (lock);
            created = true;

            if (auto* entered = endConnectLocked (key, formed, told))
                lent = lendLocked (*entered, closeWhenIdle);
        }

        // A failed connect, or one that found the client stopped.
        if (formed != nullptr)
            retire (std::move (formed));

        tell (told);
        return lent;
    }

    /** The end of a connect begun by lendWhenConnected, on the pass that found it. */
    void connectEnded (const juce::String& key, bool connected)
    {
        Connection* ended = nullptr;
        std::function<void (Connection&)> formed;

        {
            const juce::ScopedLock sl (lock);

            if (auto found = pendingConnects.find (key); found != pendingConnects.end())
            {
                ended = found->second.connection.get();
                formed = found->second.formed;
            }
        }

        // Its listeners may call the client: without the table lock. Until it
        // is entered the connection stays pending, so that the endpoint is
        // never found without one meanwhile.
        if (connected && ended != nullptr && formed != nullptr)
            formed (*ended);

        std::unique_ptr<Connection> connection;
        std::vector<Told> told;

        {
            const juce::ScopedLock sl (lock);

            if (auto found = pendingConnects.find (key); found != pendingConnects.end())
            {
                connection = std::move (found->second.connection);
                pendingConnects.erase (found);
            }

            endConnectLocked (key, connection, told);
        }

        if (connection != nullptr)
            retire (std::move (connection));

        tell (told);
    }

    /** Ends the key's turn to connect with what the connect formed (null or
        inactive: it failed, and the endpoint is blocked): a connection formed
        while running is entered and returned (formed then holds nothing; else
        it holds what is to be retired), and the lenders that waited are lent
        it, to be told once the lock is let go. Under the table lock. */
    Connection* endConnectLocked (const juce::String& key, std::unique_ptr<Connection>& formed, std::vector<Told>& told)
    {
        Connection* entered = nullptr;

        if (formed == nullptr || ! formed->XisActive())
        {
            blockedEndpoints.emplace (key, blockedTicks);
        }
        else if (running)
        {
            formed->setSerial (++lastSerial);
            attach (*formed);
            entered = formed.get();
            connections.emplace (key, std::move (formed));
        }

        if (auto underWay = connectsUnderWay.find (key); underWay != connectsUnderWay.end())
        {
            underWay->second.done->signal();

            for (auto& waiting : underWay->second.waiting)
            {
                told.push_back ({ std::move (waiting.lent), entered != nullptr ? lendLocked (*entered, waiting.closeWhenIdle)
                                                                               : nullptr });
                ++lendersToTell;
            }

            connectsUnderWay.erase (underWay);
        }

        return entered;
    }

    /** Tells the lenders endConnectLocked took off their connect. The stop
        waits for them: a lender told of no connection holds no use count,
        yet its callback may still reach its client. */
    void tell (std::vector<Told>& told)
    {
        for (auto& lender : told)
        {
            lender.lent (lender.connection);

            const juce::ScopedLock sl (lock);
            --lendersToTell;
        }
    }

    /** After the stop's wait: connects whose pass never came are taken off
        the poller unended, and their lenders told there is no connection. */
    void dropUnendedConnects()
    {
        KeyedBy<PendingConnect> unended;
        std::vector<Told> told;

        {
            const juce::ScopedLock sl (lock);
            unended.swap (pendingConnects);
        }

        for (auto& entry : unended)
        {
            if constexpr (connectsOnPoller)
                entry.second.connection->seat.leave();

            std::unique_ptr<Connection> none;
            const juce::ScopedLock sl (lock);
            endConnectLocked (entry.first, none, told);
        }

        for (auto& entry : unended)
            retire (std::move (entry.second.connection));

        tell (told);
    }

    void waitForConnectionsToFinish()
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        bool interrupted = false;

        for (;;)
        {
            std::vector<Connection*> current;
            bool busy = false;

            {
                const juce::ScopedLock sl (lock);
                busy = ! connectsUnderWay.empty() || lendersToTell > 0;

                for (auto& entry : connections)
                    current.push_back (entry.second.get());
            }

            // Threads are signalled without the table lock: a connection may be
            // delivering into a listener that calls this client, and the tick needs the lock.
            for (auto* connection : current)
            {
                if constexpr (hasReaderThread)
                    connection->stopServing();

                if (isReading (*connection) || connection->getUseCount() > 0)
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

    void leaveTimer()
    {
        if (registeredWithTimer.exchange (false))
            if (auto* timer = XNetworkTimerManager::XgetInstance())
                timer->XremoveListener (&timerOwner);
    }

    const juce::String name;
    XNetworkTimerListener& timerOwner;

    juce::CriticalSection lock;
    KeyedBy<std::unique_ptr<Connection>> connections;
    KeyedBy<int> blockedEndpoints;
    KeyedBy<ConnectUnderWay> connectsUnderWay;
    KeyedBy<PendingConnect> pendingConnects;
    int lendersToTell = 0;
    int idleTimeout = 2000;
    bool running = false;
    juce::uint64 lastSerial = 0;
    Timing connectionTiming;

    std::atomic<bool> registeredWithTimer { false };
    juce::WaitableEvent stopping { true };

    std::shared_ptr<Link> link;
    std::shared_ptr<SocketPoller> poller;

    JUCE_DECLARE_NON_COPYABLE (TCPClientTable)
};
