#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The calendar parts of a schedule time (milliseconds since 1970) as the
    scheduler table's combo boxes show and change them, in the computer's
    local time zone. Item ids: the year itself, months 1 to 12, days 1 to
    31, hours and minutes counted from 1 (hour 0 is id 1).
*/
namespace ScheduleCalendar
{
    enum class Part { year, month, day, hour, minute };

    /** The item id that shows the part of the time. */
    int getItemId (juce::int64 milliseconds, Part part);

    /** The time with the part set from the item id and the seconds set to 0,
        converted back from local time; the conversion decides on daylight
        saving and carries parts over their range (day 31 of a 30-day month
        is the 1st of the next). Empty when the time cannot be converted. */
    std::optional<juce::int64> replacePart (juce::int64 milliseconds, Part part, int itemId);
}
