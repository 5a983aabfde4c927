#pragma once

#include "dante_api/AudTypes.h"

/**
    The Dante API's clocks and its arithmetic on time values.

    Two clocks give times in the same form (seconds and microseconds): the
    wall clock (aud_clock_now), seconds since 1970 in UTC, for time stamps;
    and the monotonic clock (aud_clock_monotonic), from an arbitrary origin,
    which never jumps when the system's time is set. Timers, waits and
    time-outs read the monotonic one, so a clock change cannot fire or stall
    them.

    Both clocks come from a ClockSource: the system's, unless another is
    registered (tests register one they advance by hand). Any thread; the
    registered source must outlive its registration.

    A time value is normalised when its microseconds lie in 0..999,999. A
    time whose two fields are 0 means "not set".
*/

//==============================================================================
/** Normalises: whole seconds move out of the microseconds (either sign). */
void aud_timeval_normalise (aud_timeval_t* time);

/** a + b, normalised. */
aud_timeval_t aud_timeval_add (aud_timeval_t a, aud_timeval_t b);

/** a - b, normalised (negative when b is later). */
aud_timeval_t aud_timeval_subtract (aud_timeval_t a, aud_timeval_t b);

/** Negative, 0 or positive as a is earlier than, equal to or later than b:
    seconds first, microseconds only when the seconds are equal. */
int aud_timeval_compare (aud_timeval_t a, aud_timeval_t b);

/** False for the "not set" time (both fields 0). */
bool aud_timeval_is_set (aud_timeval_t time);

/** True for an interval above zero. */
bool aud_timeval_is_positive (aud_timeval_t time);

/** A time value from milliseconds. */
aud_timeval_t aud_timeval_from_milliseconds (int64_t milliseconds);

//==============================================================================
/** The wall-clock time, UTC; INVALIDPARAMETER for a null output. */
aud_error_t aud_clock_now (aud_timeval_t* time);

/** The monotonic time; INVALIDPARAMETER for a null output. */
aud_error_t aud_clock_monotonic (aud_timeval_t* time);

/** A caller's buffer for aud_clock_format. */
constexpr int AUD_CLOCK_TEXT_SIZE = 26;
using aud_clock_text_t = char[AUD_CLOCK_TEXT_SIZE];

/** The local-time text of a wall-clock time (null: now) in the runtime
    library's form, "Www Mmm dd hh:mm:ss yyyy" and a line end, with the day
    of the month padded by a blank. A year of more than four digits is cut
    to the buffer. Returns the buffer. */
char* aud_clock_format (const aud_timeval_t* time, aud_clock_text_t& buffer);

//==============================================================================
namespace dante_api
{
    /** Where the API's clocks read the time. */
    class ClockSource
    {
    public:
        virtual ~ClockSource() = default;

        /** Seconds and microseconds since 1970, UTC. */
        virtual aud_timeval_t getWallClockTime() = 0;

        /** Seconds and microseconds from an arbitrary origin; never goes back. */
        virtual aud_timeval_t getMonotonicTime() = 0;
    };

    /** The registered source, else the system's. */
    ClockSource& getClockSource();

    /** Registers a source (null: the system's again) and returns the one registered before. */
    ClockSource* setClockSource (ClockSource* source);
}
