#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

/**
    The mark of a device proxy that an online check of its device runs, so
    that two checks of one device never overlap.

    A check that finds the mark taken may skip (tryStart), or, when it must
    see the device as it is now (a push reading back what it loaded), wait
    for the running check to end and then take the mark (startWithin).

    Thread: any; the waits are bounded. The owner ends every check it
    started with stop.
*/
class OnlineCheckMark
{
public:
    /** Takes the mark; false when a check runs. */
    bool tryStart();

    /** Waits up to the time-out for the running check to end, then takes the
        mark. False when a check still runs then, or when stopWaiting answers
        true at one of the checks made every 100 ms meanwhile. */
    bool startWithin (int timeoutMilliseconds, const std::function<bool()>& stopWaiting);

    /** Gives the mark back and wakes the waiters. */
    void stop();

    bool isTaken() const;

    /** True while a check waits in startWithin for the running one to end. */
    bool isAwaited() const;

private:
    mutable std::mutex lock;
    std::condition_variable ended;
    bool taken = false;
    int waiting = 0;
};
