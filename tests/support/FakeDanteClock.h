#pragma once

#include "dante_api/AudClock.h"

/**
    The Dante API's clocks for tests: both stand still until the test
    advances them, so timers and waits are tested without sleeping.

    The wall clock starts at Friday 2 January 1970, 03:04:05 UTC and the
    monotonic clock at 1,000 s. Registered as the API's clock source while
    it lives; the source registered before comes back when it goes.
    Header-only: tests that use it link harborline_dante_api. Use it on the
    test's thread.
*/
class FakeDanteClock final : public dante_api::ClockSource
{
public:
    FakeDanteClock()
        : previous (dante_api::setClockSource (this))
    {
    }

    ~FakeDanteClock() override
    {
        dante_api::setClockSource (previous);
    }

    aud_timeval_t getWallClockTime() override   { return wall; }
    aud_timeval_t getMonotonicTime() override   { return monotonic; }

    /** Moves both clocks on. */
    void advance (int64_t milliseconds)
    {
        const auto step = aud_timeval_from_milliseconds (milliseconds);
        wall = aud_timeval_add (wall, step);
        monotonic = aud_timeval_add (monotonic, step);
    }

    /** A monotonic time this many milliseconds from now. */
    aud_timeval_t fromNow (int64_t milliseconds) const
    {
        return aud_timeval_add (monotonic, aud_timeval_from_milliseconds (milliseconds));
    }

    aud_timeval_t wall { 97445, 0 };
    aud_timeval_t monotonic { 1000, 0 };

private:
    dante_api::ClockSource* previous;

    FakeDanteClock (const FakeDanteClock&) = delete;
    FakeDanteClock& operator= (const FakeDanteClock&) = delete;
};
