#pragma once

#include <mutex>

/**
    The attempts of a DSP device's online read (remote command 6): at most
    three, five seconds apart. The pause is counted by the network timer's
    ticks, which the proxy passes on (tick), instead of being waited out by
    the worker: a thousand devices whose reads fail together would otherwise
    each hold a worker thread for ten seconds and more.

    The proxy begins a read, runs an attempt, and reports a failure; tick
    then tells when the next attempt is due, which the proxy queues as a
    command of its own. A success, or the device going offline, ends the
    read. Thread: any; the state is under a lock of its own.
*/
class OnlineReadRetries
{
public:
    static constexpr int attempts = 3;
    static constexpr int defaultPauseTicks = 5;

    /** A new read: its first attempt runs now; no earlier retry stays due. */
    void begin();

    /** The attempt that just ran failed: true when another one follows
        after the pause, false after the last. */
    bool failed();

    /** No further attempt: the read succeeded, or the device went offline. */
    void end();

    /** One network-timer tick: the number of the attempt due now (2 or 3),
        or 0 when none is. */
    int tick();

    /** The ticks between two attempts; tests shorten it. */
    void setPauseTicks (int ticks);

private:
    std::mutex lock;
    int attempt = 0;            // the attempt that ran last; 0 without a read
    int ticksLeft = -1;         // until the next attempt; -1 when none waits
    int pauseTicks = defaultPauseTicks;
};
