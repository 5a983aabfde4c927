#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

/**
    Waits on the sockets of many connections at once, so that an installation's
    hundreds of device connections cost a few threads instead of one each.

    One thread waits for all watched sockets together (one epoll wait) and for
    the earliest time any connection asked for; a small pool of threads runs
    the connections' passes: the first as passes come, each further one (up
    to the pool's size) when a pass has waited 10 ms with every pool thread
    busy, and each ended after ten seconds without a pass, so that a poller
    nobody's sockets keep busy costs one thread and a busy one no more
    threads than its passes keep busy. A pass is one connection's work when its
    socket has become readable (or writable, as when a connect has ended), when
    its time has come, or when it was woken:
    it reads what is there, delivers, sends what is due, and tells when it
    wants the next pass and whether its socket is to be watched meanwhile. A
    connection never has two passes at once, and its passes run in the order
    they were asked for, so what it delivers stays in order.

    Times are kept in steps of 50 ms, so that connections due about the same
    time share one wake-up of the waiting thread.

    A pass may block (a listener that waits, a send to a peer that does not
    read); it then holds one pool thread and the other connections go on with
    the rest (10 ms later, on a thread more, when none was idle). Passes that
    wait on the network for long belong on the caller's thread, not here.

    Ownership: shared. getShared hands out the one poller of the process while
    anybody holds it and starts a new one after the last holder has let go;
    its threads end with it. A watched connection must be removed before it
    goes.

    Thread: every function may be called from any thread. remove waits for a
    pass of the connection under way on another thread, so a connection's
    owner must not remove it while holding a lock that the pass may want.
*/
class SocketPoller
{
public:
    /** What a pass asks for next. */
    struct Next
    {
        /** juce::Time::getMillisecondCounterHiRes time of the next pass
            whatever the socket does; 0 for none. */
        double dueAt = 0.0;

        /** Whether the socket's readability is to start a pass. */
        bool watchReadable = false;

        /** Whether the socket's turning writable is to start a pass: a
            connect begun without waiting has ended. */
        bool watchWritable = false;
    };

    /** A watched connection. */
    class Connection
    {
    public:
        virtual ~Connection() = default;

        /** One pass, on a pool thread. readable: the socket was found
            readable (or failed) since the last pass. */
        virtual Next servePass (bool readable) = 0;
    };

    /** The process's poller, started when nobody holds one. */
    static std::shared_ptr<SocketPoller> getShared();

    /** Use getShared; a poller of its own only where a test needs one. */
    explicit SocketPoller (int numPoolThreads = defaultPoolThreads,
                           double passWaitBeforeNewThread = defaultPassWaitMilliseconds);

    /** Ends the threads. Every connection must have been removed. */
    ~SocketPoller();

    /** Starts watching the connection's socket (handle) as first says; with
        first.dueAt 0 and no readability wanted, the connection waits for wake. */
    void add (Connection& connection, int handle, Next first);

    /** Stops watching: no pass starts after it returns, and a pass under way
        on another thread has ended. Nothing happens for a connection not added. */
    void remove (Connection& connection);

    /** Stops watching the connection's socket without waiting for anything;
        its times and wakes still start passes. A connection calls it before
        it closes its socket, also from inside its own pass. */
    void unwatch (Connection& connection);

    /** Asks for a pass of the connection soon, whatever its socket does. */
    void wake (Connection& connection);

    /** Threads the poller runs now: the waiting one and the pool's. */
    int getNumThreads();

    /** How often the waiting thread has woken so far, and how many passes
        have run: what the poller costs when nothing happens. */
    std::uint64_t getNumWakeUps() const noexcept   { return wakeUps.load(); }
    std::uint64_t getNumPasses() const noexcept    { return passes.load(); }

    static constexpr int defaultPoolThreads = 4;

    /** How long a pass waits, every pool thread busy, before another thread
        is started for it: passes are short, and a thread more for each burst
        would cost more than the wait. */
    static constexpr double defaultPassWaitMilliseconds = 10.0;

private:
    struct Entry
    {
        Connection* connection = nullptr;
        int handle = -1;
        std::uint64_t key = 0;
        Next next;
        bool queued = false;        // waiting for a pool thread
        bool running = false;       // a pool thread runs its pass
        bool readable = false;      // seen readable since the last pass
        bool again = false;         // asked for while running: run once more
        bool removed = false;
        bool inWaitSet = false;     // its socket is in the epoll set
        bool armed = false;         // in the set, and its one-shot wait has not fired since
        std::uint32_t armedFor = 0; // the events of that wait
        double deadline = 0.0;      // its entry in deadlines; 0: none
        double queuedAt = 0.0;      // when it last joined the work queue
        std::thread::id runner;
    };

    using Deadline = std::pair<double, std::uint64_t>;

    void waitLoop();
    void poolLoop();
    void schedule (Entry& entry);
    void startPoolThread();
    int getNumPoolThreads() const;

    /** Has the waiting thread look at the time whether passes wait for a
        pool thread, and start one more when they have waited long enough. */
    void checkWaitingPassesAt (double time);
    void growIfPassesWait (double time);
    /** Sets the socket's one-shot wait when the entry wants to read or
        write, else takes the socket out of the wait set; with leaveFiredWait
        a wait that has fired stays in the set, as it reports nothing more. */
    void arm (Entry& entry, bool leaveFiredWait = false);
    void setDeadline (Entry& entry, double dueAt);
    void interruptWait();

    const int mostPoolThreads;
    const double passWaitMilliseconds;
    const int epollHandle;
    const int wakeHandle;

    std::mutex lock;
    std::condition_variable workReady;
    std::condition_variable passEnded;
    std::map<Connection*, std::shared_ptr<Entry>> entries;
    std::map<std::uint64_t, std::shared_ptr<Entry>> byKey;
    std::set<Deadline> deadlines;
    std::deque<std::shared_ptr<Entry>> work;
    std::uint64_t nextKey = 1;
    double waitingUntil = 0.0;      // when the waiting thread wakes by itself; 0: never
    double growthCheckAt = 0.0;     // when it looks at the passes waiting; 0: never
    bool ending = false;

    std::atomic<std::uint64_t> wakeUps { 0 }, passes { 0 };

    int idlePoolThreads = 0;        // pool threads waiting for work
    std::thread waiter;
    std::map<std::thread::id, std::thread> pool;
    std::vector<std::thread::id> endedPoolThreads;     // to be joined

    JUCE_DECLARE_NON_COPYABLE (SocketPoller)
};
