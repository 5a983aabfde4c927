#include "transport/SocketPoller.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace
{
    // The key of the poller's own wake-up handle; connections count from 1.
    constexpr std::uint64_t wakeUpKey = 0;
    constexpr int eventsPerWait = 256;

    // Times are rounded up to this step, so that the passes of many
    // connections due about the same time start from one wake-up.
    constexpr double timeStepMilliseconds = 50.0;

    // A pool thread without a pass for this long ends.
    constexpr int poolThreadQuietMilliseconds = 10000;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

std::shared_ptr<SocketPoller> SocketPoller::getShared()
{
    static std::mutex creation;
    static std::weak_ptr<SocketPoller> current;

    const std::lock_guard<std::mutex> guard (creation);
    auto shared = current.lock();

    if (shared == nullptr)
    {
        shared = std::make_shared<SocketPoller>();
        current = shared;
    }

    return shared;
}

SocketPoller::SocketPoller (int numPoolThreads, double passWaitBeforeNewThread)
    : mostPoolThreads (juce::jmax (1, numPoolThreads)),
      passWaitMilliseconds (passWaitBeforeNewThread),
      epollHandle (::epoll_create1 (EPOLL_CLOEXEC)),
      wakeHandle (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = wakeUpKey;
    ::epoll_ctl (epollHandle, EPOLL_CTL_ADD, wakeHandle, &event);

    waiter = std::thread ([this] { waitLoop(); });
}

SocketPoller::~SocketPoller()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        jassert (entries.empty());
        ending = true;
    }

    workReady.notify_all();
    interruptWait();

    waiter.join();

    // Connections are removed before they go, and never inside their own
    // pass, so the last holder is never one of the pool's threads.
    for (auto& thread : pool)
        thread.second.join();

    ::close (wakeHandle);
    ::close (epollHandle);
}

int SocketPoller::getNumThreads()
{
    const std::lock_guard<std::mutex> guard (lock);
    return 1 + getNumPoolThreads();
}

//==============================================================================
void SocketPoller::add (Connection& connection, int handle, Next first)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (entries.count (&connection) > 0)
        return;

    auto entry = std::make_shared<Entry>();
    entry->connection = &connection;
    entry->handle = handle;
    entry->key = nextKey++;
    entry->next = first;

    entries.emplace (&connection, entry);
    byKey.emplace (entry->key, entry);

    arm (*entry);
    setDeadline (*entry, first.dueAt);
}

void SocketPoller::remove (Connection& connection)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto found = entries.find (&connection);

    if (found == entries.end())
        return;

    auto entry = found->second;
    entry->removed = true;
    entry->next = {};
    arm (*entry);
    setDeadline (*entry, 0.0);
    entries.erase (found);
    byKey.erase (entry->key);

    if (entry->running && entry->runner != std::this_thread::get_id())
        passEnded.wait (guard, [&] { return ! entry->running; });
}

void SocketPoller::unwatch (Connection& connection)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = entries.find (&connection);

    if (found == entries.end())
        return;

    auto& entry = *found->second;
    entry.next.watchReadable = entry.next.watchWritable = false;
    arm (entry);
    entry.handle = -1;
}

void SocketPoller::wake (Connection& connection)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = entries.find (&connection);

    if (found != entries.end())
        schedule (*found->second);
}

//==============================================================================
void SocketPoller::schedule (Entry& entry)
{
    if (entry.removed)
        return;

    if (entry.running)
    {
        entry.again = true;
        return;
    }

    if (entry.queued)
        return;

    entry.queued = true;
    entry.queuedAt = now();
    work.push_back (byKey.at (entry.key));

    if (idlePoolThreads > 0)
        workReady.notify_one();
    else if (getNumPoolThreads() == 0)
        startPoolThread();
    else if (getNumPoolThreads() < mostPoolThreads)
        checkWaitingPassesAt (entry.queuedAt + passWaitMilliseconds);
}

int SocketPoller::getNumPoolThreads() const
{
    return (int) (pool.size() - endedPoolThreads.size());
}

void SocketPoller::checkWaitingPassesAt (double time)
{
    if (growthCheckAt > 0.0 && growthCheckAt <= time)
        return;

    growthCheckAt = time;

    // The waiting thread works out its next wake-up itself.
    if (std::this_thread::get_id() != waiter.get_id() && (waitingUntil == 0.0 || time < waitingUntil))
        interruptWait();
}

void SocketPoller::growIfPassesWait (double time)
{
    growthCheckAt = 0.0;

    if (work.empty() || idlePoolThreads > 0 || getNumPoolThreads() >= mostPoolThreads)
        return;

    const auto waitedEnough = work.front()->queuedAt + passWaitMilliseconds;

    if (time < waitedEnough)
    {
        checkWaitingPassesAt (waitedEnough);
        return;
    }

    startPoolThread();

    // Should the new thread be held up as well, the next one follows as late.
    if (getNumPoolThreads() < mostPoolThreads)
        checkWaitingPassesAt (time + passWaitMilliseconds);
}

void SocketPoller::startPoolThread()
{
    // Threads that ended are past their last use of the lock: joined here.
    for (const auto id : endedPoolThreads)
    {
        const auto found = pool.find (id);
        found->second.join();
        pool.erase (found);
    }

    endedPoolThreads.clear();
    std::thread thread ([this] { poolLoop(); });
    const auto id = thread.get_id();
    pool.emplace (id, std::move (thread));
}

void SocketPoller::arm (Entry& entry, bool leaveFiredWait)
{
    const std::uint32_t wanted = entry.handle < 0 || entry.removed
                                     ? 0u
                                     : (entry.next.watchReadable ? (std::uint32_t) EPOLLIN : 0u)
                                           | (entry.next.watchWritable ? (std::uint32_t) EPOLLOUT : 0u);

    // A pass that came by its time or a wake leaves the wait set as it was: nothing to do.
    if (wanted != 0 && entry.armed && entry.armedFor == wanted)
        return;

    if (wanted != 0)
    {
        // One-shot: a socket that stays readable starts one pass, not a stream of them.
        epoll_event event {};
        event.events = wanted | EPOLLONESHOT;
        event.data.u64 = entry.key;

        // A socket closed meanwhile left the set by itself: it is added again.
        if ((entry.inWaitSet && ::epoll_ctl (epollHandle, EPOLL_CTL_MOD, entry.handle, &event) == 0)
             || ::epoll_ctl (epollHandle, EPOLL_CTL_ADD, entry.handle, &event) == 0)
        {
            entry.inWaitSet = entry.armed = true;
            entry.armedFor = wanted;
        }
    }
    // A fired one-shot wait reports nothing more until it is set again: after
    // a pass it may stay in the set, and the next wish to read sets it with one call.
    else if (entry.inWaitSet && (entry.armed || ! leaveFiredWait))
    {
        // Out of the set: a closed peer's socket would report itself for ever.
        ::epoll_ctl (epollHandle, EPOLL_CTL_DEL, entry.handle, nullptr);
        entry.inWaitSet = entry.armed = false;
    }
}

void SocketPoller::setDeadline (Entry& entry, double dueAt)
{
    if (entry.deadline > 0.0)
        deadlines.erase ({ entry.deadline, entry.key });

    entry.deadline = entry.removed || dueAt <= 0.0 ? 0.0
                                                   : std::ceil (dueAt / timeStepMilliseconds) * timeStepMilliseconds;

    if (entry.deadline > 0.0)
    {
        deadlines.insert ({ entry.deadline, entry.key });

        if (waitingUntil == 0.0 || entry.deadline < waitingUntil)
            interruptWait();
    }
}

void SocketPoller::interruptWait()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (wakeHandle, &one, sizeof (one));
}

//==============================================================================
void SocketPoller::waitLoop()
{
    juce::Thread::setCurrentThreadName ("Socket Poller");
    std::vector<epoll_event> events ((size_t) eventsPerWait);
    int timeout = -1;

    for (;;)
    {
        const int count = ::epoll_wait (epollHandle, events.data(), eventsPerWait, timeout);
        ++wakeUps;
        const std::lock_guard<std::mutex> guard (lock);

        if (ending)
            return;

        for (int i = 0; i < count; ++i)
        {
            const auto key = events[(size_t) i].data.u64;

            if (key == wakeUpKey)
            {
                std::uint64_t drained = 0;
                [[maybe_unused]] const auto read = ::read (wakeHandle, &drained, sizeof (drained));
                continue;
            }

            if (const auto found = byKey.find (key); found != byKey.end())
            {
                // Writable alone tells a pass nothing to read.
                found->second->readable = found->second->readable || events[(size_t) i].events != EPOLLOUT;
                found->second->armed = false;
                schedule (*found->second);
            }
        }

        const auto time = now();

        while (! deadlines.empty() && deadlines.begin()->first <= time)
        {
            const auto key = deadlines.begin()->second;
            deadlines.erase (deadlines.begin());

            if (const auto found = byKey.find (key); found != byKey.end())
            {
                found->second->deadline = 0.0;
                schedule (*found->second);
            }
        }

        if (growthCheckAt > 0.0 && growthCheckAt <= time)
            growIfPassesWait (time);

        waitingUntil = deadlines.empty() ? 0.0 : deadlines.begin()->first;

        if (growthCheckAt > 0.0 && (waitingUntil == 0.0 || growthCheckAt < waitingUntil))
            waitingUntil = growthCheckAt;

        timeout = waitingUntil == 0.0 ? -1 : juce::jmax (1, (int) std::ceil (waitingUntil - time));
    }
}

void SocketPoller::poolLoop()
{
    juce::Thread::setCurrentThreadName ("Poller Pass");
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        ++idlePoolThreads;
        const bool woken = workReady.wait_for (guard, std::chrono::milliseconds (poolThreadQuietMilliseconds),
                                               [this] { return ending || ! work.empty(); });
        --idlePoolThreads;

        if (ending)
            return;

        // Nothing to do for a while: the thread goes, and comes again with work.
        if (! woken)
        {
            endedPoolThreads.push_back (std::this_thread::get_id());
            return;
        }

        auto entry = work.front();
        work.pop_front();
        entry->queued = false;

        if (entry->removed)
            continue;

        entry->running = true;
        entry->runner = std::this_thread::get_id();
        const bool readable = entry->readable;
        entry->readable = false;
        setDeadline (*entry, 0.0);
        ++passes;
        guard.unlock();

        Next next;

        try
        {
            next = entry->connection->servePass (readable);
        }
        catch (...)
        {
            // A pass catches what it expects; anything else leaves the connection unwatched.
        }

        guard.lock();
        entry->running = false;
        entry->runner = {};

        if (! entry->removed)
        {
            entry->next = next;
            arm (*entry, true);
            setDeadline (*entry, next.dueAt);

            if (entry->again)
            {
                entry->again = false;
                schedule (*entry);
            }
        }

        passEnded.notify_all();
    }
}
