/*
 * Converts between schedule times and combo box item ids by way of local calendar parts. Reading
 * splits the time and returns one part as an id; replacing splits it the same way, overwrites one
 * part and joins them again, so the two switches must stay exact inverses of each other.
 */
#include "gui/editors/ScheduleCalendar.h"

#include <ctime>

namespace
{
    constexpr juce::int64 millisecondsPerSecond = 1000;
    constexpr int firstTmYear = 1900;

    std::tm toLocalTime (juce::int64 milliseconds)
    {
        // Whole seconds towards the past, so times before 1970 stay in their second.
        auto seconds = milliseconds / millisecondsPerSecond;

        // Integer division rounds towards zero: -1 ms gives 0 with remainder -1, and the step down
        // makes it second -1.
        if (milliseconds % millisecondsPerSecond < 0)
            --seconds;

        const auto time = (std::time_t) seconds;
        std::tm parts {};
        localtime_r (&time, &parts);
        return parts;
    }
}

int ScheduleCalendar::getItemId (juce::int64 milliseconds, Part part)
{
    const auto parts = toLocalTime (milliseconds);

    switch (part)
    {
        // The tm structure counts years from 1900 and months from 0. Hours and minutes are raised
        // by 1 because a JUCE combo box reserves id 0 for no selection.
        case Part::year:    return parts.tm_year + firstTmYear;
        case Part::month:   return parts.tm_mon + 1;
        case Part::day:     return parts.tm_mday;
        case Part::hour:    return parts.tm_hour + 1;
        case Part::minute:  return parts.tm_min + 1;
    }

    return 0;
}

std::optional<juce::int64> ScheduleCalendar::replacePart (juce::int64 milliseconds, Part part, int itemId)
{
    auto parts = toLocalTime (milliseconds);

    switch (part)
    {
        case Part::year:    parts.tm_year = itemId - firstTmYear; break;
        case Part::month:   parts.tm_mon = itemId - 1; break;
        case Part::day:     parts.tm_mday = itemId; break;
        case Part::hour:    parts.tm_hour = itemId - 1; break;
        case Part::minute:  parts.tm_min = itemId - 1; break;
    }

    parts.tm_sec = 0;
    // The flag read from the old time may not suit the new date. Moving a summer time to January
    // with it kept could shift the hour, so -1 lets mktime decide.
    parts.tm_isdst = -1;

    // With the seconds at 0, -1 cannot be a converted time: it is mktime's failure.
    const auto converted = std::mktime (&parts);

    if (converted == (std::time_t) -1)
        return std::nullopt;

    return (juce::int64) converted * millisecondsPerSecond;
}
