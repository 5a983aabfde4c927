/*
 * Decides at each tick whether a connection is kept, from its users first, then its flags and idle
 * time.
 */
#include "transport/LendableConnection.h"

namespace
{
    constexpr int tickMilliseconds = 1000;
}

LendableConnection::IdleVerdict LendableConnection::applyIdleRule (int idleTimeoutMilliseconds)
{
    if (getUseCount() > 0)
        return IdleVerdict::keep;

    if (! active || idleTimeoutMilliseconds == -1)
        return IdleVerdict::retire;

    if (! closeWhenIdle)
        return IdleVerdict::keep;

    // Strictly greater: with a time-out of 3000, the fourth tick expires it.
    if ((idleTime += tickMilliseconds) > idleTimeoutMilliseconds)
        return IdleVerdict::expired;

    return IdleVerdict::keep;
}
