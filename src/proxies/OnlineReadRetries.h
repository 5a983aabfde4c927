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
    read.

    A device still beating after its last attempt failed may be needed by a
    project; its proxy asks for the read to start again (failed (true)), and
    a new read with its own three attempts begins after a longer pause: a
    device that restarted may have been refused a connection, and an endpoint
    whose connect failed is not tried again for that long. Thread: any; the
    state is under a lock of its own.
*/
class OnlineReadRetries
{
public:
    static constexpr int attempts = 3;
    static constexpr int defaultPauseTicks = 5;

    /** The ticks before a read that failed every attempt begins again, when asked for. */
    static constexpr int readAgainPauseTicks = 31;

    /** A new read: its first attempt runs now; no earlier retry stays due. */
    void begin();

    /** The attempt that just ran failed: true when another one follows
        after the pause, false after the last; then, with readAgainLater, a
        new read begins after readAgainPauseTicks. */
    bool failed (bool readAgainLater = false);

    /** No further attempt: the read succeeded, or the device went offline. */
    void end();

    /** One network-timer tick: the number of the attempt due now (1 to 3),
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
