/*
 * Keeps one read's attempt number and countdown under one lock, so a reported failure and a timer
 * tick cannot interleave.
 */
#include "proxies/OnlineReadRetries.h"

void OnlineReadRetries::begin()
{
    const std::lock_guard<std::mutex> guard (lock);
    attempt = 1;
    ticksLeft = -1;
}

bool OnlineReadRetries::failed (bool readAgainLater)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (attempt <= 0 || attempt >= attempts)
    {
        // From 0, tick's increment gives 1, so the later read gets its full set of attempts.
        attempt = 0;
        ticksLeft = readAgainLater ? readAgainPauseTicks : -1;
        return false;
    }

    ticksLeft = pauseTicks;
    return true;
}

void OnlineReadRetries::end()
{
    const std::lock_guard<std::mutex> guard (lock);
    attempt = 0;
    ticksLeft = -1;
}

int OnlineReadRetries::tick()
{
    const std::lock_guard<std::mutex> guard (lock);

    // With 5 ticks left, four calls return 0 and the fifth goes on.
    if (ticksLeft < 0 || --ticksLeft > 0)
        return 0;

    ticksLeft = -1;
    return ++attempt;
}

void OnlineReadRetries::setPauseTicks (int ticks)
{
    const std::lock_guard<std::mutex> guard (lock);
    pauseTicks = ticks < 1 ? 1 : ticks;
}
