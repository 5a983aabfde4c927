/*
 * Defines clock_gettime, gettimeofday and time in the executable, so that the process's calls
 * resolve here ahead of the C library. The first two read the real clock through the next
 * definition and add a shared atomic offset, which step() accumulates and the destructor sets back
 * to zero. time() goes through the clock_gettime defined here, so it gets the offset once.
 */
#include "SteppedWallClock.h"

#include <atomic>
#include <ctime>
#include <dlfcn.h>
#include <sys/time.h>

namespace
{
    std::atomic<long long> stepMicroseconds { 0 };

    template <typename Function>
    Function findNext (const char* name)
    {
        // RTLD_NEXT skips this executable's own definition; calling the function by name would
        // come back here and recurse.
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }

    bool isWallClock (clockid_t clock)
    {
        return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_TAI;
    }

    void addStep (timespec& time)
    {
        const auto step = stepMicroseconds.load();
        // Summed in nanoseconds so that a carry reaches the seconds: 10 s 900000000 ns stepped by
        // 200 ms becomes 11 s 100000000 ns.
        auto nanoseconds = (long long) time.tv_sec * 1000000000LL + time.tv_nsec + step * 1000LL;
        time.tv_sec = (time_t) (nanoseconds / 1000000000LL);
        time.tv_nsec = (long) (nanoseconds % 1000000000LL);
    }
}

extern "C" int clock_gettime (clockid_t clock, timespec* time) noexcept
{
    using Real = int (*) (clockid_t, timespec*);
    static const auto real = findNext<Real> ("clock_gettime");
    const int result = real (clock, time);

    if (result == 0 && isWallClock (clock))
        addStep (*time);

    return result;
}

extern "C" int gettimeofday (timeval* __restrict time, void* __restrict zone) noexcept
{
    using Real = int (*) (timeval*, void*);
    static const auto real = findNext<Real> ("gettimeofday");
    const int result = real (time, zone);

    if (result == 0)
    {
        const auto microseconds = (long long) time->tv_sec * 1000000LL + time->tv_usec + stepMicroseconds.load();
        time->tv_sec = (time_t) (microseconds / 1000000LL);
        time->tv_usec = (suseconds_t) (microseconds % 1000000LL);
    }

    return result;
}

extern "C" time_t time (time_t* result) noexcept
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now);

    if (result != nullptr)
        *result = now.tv_sec;

    return now.tv_sec;
}

SteppedWallClock::~SteppedWallClock()
{
    stepMicroseconds = 0;
}

void SteppedWallClock::step (juce::int64 milliseconds)
{
    stepMicroseconds += (long long) milliseconds * 1000LL;
}
