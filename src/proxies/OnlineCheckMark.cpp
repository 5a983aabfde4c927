/*
 * Lets one holder at a time have a mark guarded by a mutex. A caller either tries once or waits up
 * to a deadline, and stop clears the mark and wakes the waiters. Each successful start needs a
 * later stop, or further starts keep failing.
 */
#include "proxies/OnlineCheckMark.h"

#include <algorithm>
#include <chrono>

namespace
{
    constexpr int stopCheckMilliseconds = 100;
}

bool OnlineCheckMark::tryStart()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (taken)
        return false;

    taken = true;
    return true;
}

bool OnlineCheckMark::startWithin (int timeoutMilliseconds, const std::function<bool()>& stopWaiting)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (0, timeoutMilliseconds));
    std::unique_lock<std::mutex> guard (lock);
    ++waiting;

    // Counted down under the lock on every way out.
    struct WaitEnd
    {
        int& count;
        ~WaitEnd()  { --count; }
    } waitEnd { waiting };

    while (taken)
    {
        const auto now = Clock::now();

        if (now >= deadline)
            return false;

        // The wait is cut into slices so that stopWaiting is asked even when nothing is signalled:
        // 250 ms left gives slices of about 100, 100 and 50.
        const auto slice = std::min<Clock::duration> (deadline - now, std::chrono::milliseconds (stopCheckMilliseconds));
        ended.wait_for (guard, slice, [this] { return ! taken; });

        // Asked without the lock: the answer may come from code that takes locks of its own.
        if (taken && stopWaiting != nullptr)
        {
            guard.unlock();
            const bool giveUp = stopWaiting();
            // Another thread may take or clear the mark meanwhile, so the loop tests it again
            // after relocking.
            guard.lock();

            if (giveUp)
                return false;
        }
    }

    taken = true;
    return true;
}

void OnlineCheckMark::stop()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        taken = false;
    }

    ended.notify_all();
}

bool OnlineCheckMark::isTaken() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return taken;
}

bool OnlineCheckMark::isAwaited() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return waiting > 0;
}
