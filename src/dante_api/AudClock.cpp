/*
 * Supplies wall-clock and monotonic time as seconds plus microseconds, with arithmetic on such
 * pairs and a text form. Both readings go through one process-wide source pointer, where null
 * selects the system clocks. Sums, differences and conversions end in aud_timeval_normalise, which
 * brings the microseconds into 0 to 999999, the form that aud_timeval_compare relies on.
 */
#include "dante_api/AudClock.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudStrings.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace
{
    constexpr int64_t microsecondsPerSecond = 1000000;

    aud_timeval_t fromSystem (clockid_t clock)
    {
        timespec now {};
        clock_gettime (clock, &now);
        return { (int64_t) now.tv_sec, (int32_t) (now.tv_nsec / 1000) };
    }

    class SystemClockSource final : public dante_api::ClockSource
    {
    public:
        aud_timeval_t getWallClockTime() override    { return fromSystem (CLOCK_REALTIME); }
        aud_timeval_t getMonotonicTime() override    { return fromSystem (CLOCK_MONOTONIC); }
    };

    SystemClockSource systemSource;
    // Atomic so that the source can be exchanged while other threads read the time. Nothing here
    // deletes a source, so it must outlive its use.
    std::atomic<dante_api::ClockSource*> registeredSource { nullptr };
}

//==============================================================================
void aud_timeval_normalise (aud_timeval_t* time)
{
    if (time == nullptr)
        return;

    int64_t carry = time->microseconds / microsecondsPerSecond;
    int64_t microseconds = time->microseconds % microsecondsPerSecond;

    // Division truncates towards zero, so a negative remainder borrows one second: 0 s and -1 us
    // become -1 s and 999999 us.
    if (microseconds < 0)
    {
        microseconds += microsecondsPerSecond;
        --carry;
    }

    time->seconds += carry;
    time->microseconds = (int32_t) microseconds;
}

aud_timeval_t aud_timeval_add (aud_timeval_t a, aud_timeval_t b)
{
    aud_timeval_t sum { a.seconds + b.seconds, 0 };
    // Widened to 64 bits first, so adding two large microsecond fields cannot overflow.
    const int64_t microseconds = (int64_t) a.microseconds + b.microseconds;
    sum.seconds += microseconds / microsecondsPerSecond;
    sum.microseconds = (int32_t) (microseconds % microsecondsPerSecond);
    aud_timeval_normalise (&sum);
    return sum;
}

aud_timeval_t aud_timeval_subtract (aud_timeval_t a, aud_timeval_t b)
{
    aud_timeval_t difference { a.seconds - b.seconds, 0 };
    // For 5.2 s - 3.7 s the seconds give 2 and the microseconds -500000, which normalising turns
    // into 1 s and 500000 us.
    const int64_t microseconds = (int64_t) a.microseconds - b.microseconds;
    difference.seconds += microseconds / microsecondsPerSecond;
    difference.microseconds = (int32_t) (microseconds % microsecondsPerSecond);
    aud_timeval_normalise (&difference);
    return difference;
}

int aud_timeval_compare (aud_timeval_t a, aud_timeval_t b)
{
    // Compares field by field, so both times must be normalised: 1 s and 0 s with 1000000 us would
    // count as different.
    if (a.seconds != b.seconds)
        return a.seconds < b.seconds ? -1 : 1;

    if (a.microseconds != b.microseconds)
        return a.microseconds < b.microseconds ? -1 : 1;

    return 0;
}

bool aud_timeval_is_set (aud_timeval_t time)
{
    return time.seconds != 0 || time.microseconds != 0;
}

bool aud_timeval_is_positive (aud_timeval_t time)
{
    // Works on the by-value copy. Without this, 1 s and -1500000 us would pass as positive, though
    // it amounts to -0.5 s.
    aud_timeval_normalise (&time);
    return time.seconds > 0 || (time.seconds == 0 && time.microseconds > 0);
}

aud_timeval_t aud_timeval_from_milliseconds (int64_t milliseconds)
{
    // Negative input leaves both parts negative until normalised: -1500 ms gives -1 s and -500000
    // us, then -2 s and 500000 us.
    aud_timeval_t time { milliseconds / 1000, (int32_t) ((milliseconds % 1000) * 1000) };
    aud_timeval_normalise (&time);
    return time;
}

//==============================================================================
aud_error_t aud_clock_now (aud_timeval_t* time)
{
    if (time == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *time = dante_api::getClockSource().getWallClockTime();
    return AUD_SUCCESS;
}

aud_error_t aud_clock_monotonic (aud_timeval_t* time)
{
    if (time == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *time = dante_api::getClockSource().getMonotonicTime();
    return AUD_SUCCESS;
}

char* aud_clock_format (const aud_timeval_t* time, aud_clock_text_t& buffer)
{
    static const char* const weekdays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    aud_timeval_t now {};

    if (time == nullptr)
        aud_clock_now (&now);

    const std::time_t seconds = (std::time_t) (time != nullptr ? time->seconds : now.seconds);
    std::tm local {};

    // The conversion fails when the year does not fit; the zeroed fields then print as day 0 of
    // January 1900.
    if (localtime_r (&seconds, &local) == nullptr)
        local = {};

    char text[64];
    // The remainders keep the name indexes inside their arrays, and 1900LL makes the year sum
    // 64-bit so it cannot overflow.
    std::snprintf (text, sizeof (text), "%.3s %.3s %2d %.2d:%.2d:%.2d %lld\n",
                   weekdays[(local.tm_wday % 7 + 7) % 7], months[(local.tm_mon % 12 + 12) % 12],
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 1900LL + local.tm_year);
    aud_strlcpy (buffer, text, sizeof (buffer));
    return buffer;
}

//==============================================================================
dante_api::ClockSource& dante_api::getClockSource()
{
    if (auto* source = registeredSource.load())
        return *source;

    return systemSource;
}

dante_api::ClockSource* dante_api::setClockSource (ClockSource* source)
{
    // Returns the source registered before, or null if there was none, so a caller can put it back
    // later.
    return registeredSource.exchange (source);
}
