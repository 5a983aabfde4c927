/*
 * Supplies the user interface's choice lists and scale constants as references to function-local
 * statics, so a caller may hold on to a reference and calls after the first rebuild nothing. Names
 * and their codes or resources sit in separate arrays joined by index alone: whoever picks row n
 * of a name list reads entry n of its partner. The numeric scheduler lists come from one helper,
 * the others are written out.
 */
#include "gui/canvas/XGUIConstantTables.h"

#include <cmath>

namespace
{
    /** The numbers from first to last, each padded with zeros to the width, then "N/A". */
    juce::StringArray numberedChoices (int first, int last, int width)
    {
        juce::StringArray choices;

        // Both ends count, so (0, 23, 2) yields "00" to "23", 24 numbers, and the closing "N/A"
        // lands at index 24. A width of 1 pads nothing.
        for (int value = first; value <= last; ++value)
            choices.add (juce::String (value).paddedLeft ('0', width));

        choices.add ("N/A");
        return choices;
    }
}

namespace XGUIConstantTables
{
    const juce::StringArray& getFieldDataTypeNames()
    {
        static const juce::StringArray names {
            "Binary Data",
            "uint8", "uint16", "uint32", "uint64", "int8", "int16", "int32", "int64", "double", "float",
            "boolean (True/False)", "boolean (Yes/No)", "boolean (On/off)",
            "ASCII", "Quoted ASCII", "Double Quoted ASCII", "ASCII (Hex Byte)", "ASCII (Double)", "ASCII (int32)"
        };
        return names;
    }

    const juce::Array<int>& getFieldDataTypeCodes()
    {
        // Entry n is the code of name n, so both lists must change together. The codes jump
        // between groups: index 13, "boolean (On/off)", has code 22 and index 14, "ASCII", has 30.
        static const juce::Array<int> codes { 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30, 31, 32, 33, 34, 35 };
        return codes;
    }

    const juce::StringArray& getShortFieldDataTypeNames()
    {
        static const juce::StringArray names { "Binary Data", "ASCII" };
        return names;
    }

    const juce::Array<int>& getShortFieldDataTypeCodes()
    {
        static const juce::Array<int> codes { 0, 30 };
        return codes;
    }

    const juce::StringArray& getCANPanelLayoutNames()
    {
        static const juce::StringArray names { "4 Buttons 1 Knob", "4 Buttons", "1 Knob" };
        return names;
    }

    const juce::StringArray& getCANPanelTemplateResources()
    {
        static const juce::StringArray resources { "CAN_S4K1_xml", "CAN_S4_xml", "CAN_K1_xml" };
        return resources;
    }

    const juce::StringArray& getSchedulerYears()
    {
        // Fifty years: the index is the year minus 2015, so 2024 is at 9 and "N/A" at 50.
        static const auto years = numberedChoices (2015, 2064, 4);
        return years;
    }

    const juce::StringArray& getSchedulerMonths()
    {
        static const juce::StringArray months { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "N/A" };
        return months;
    }

    const juce::StringArray& getSchedulerDays()
    {
        // Days start at 1, so the index is one less than the day: the 31st is at 30 and "N/A" at
        // 31.
        static const auto days = numberedChoices (1, 31, 1);
        return days;
    }

    const juce::StringArray& getSchedulerHours()
    {
        static const auto hours = numberedChoices (0, 23, 2);
        return hours;
    }

    const juce::StringArray& getSchedulerMinutes()
    {
        static const auto minutes = numberedChoices (0, 59, 2);
        return minutes;
    }

    const juce::StringArray& getSchedulerRecurrences()
    {
        static const juce::StringArray recurrences { "One Time", "Daily", "Weekly", "Monthly", "Yearly" };
        return recurrences;
    }

    const juce::StringArray& getGraphUpperScaleLabels()
    {
        static const juce::StringArray labels { "+80dB", "+70dB", "+60dB", "+50dB", "+40dB",
                                                "+30dB", "+20dB", "+10dB", "  0dB" };
        return labels;
    }

    const juce::StringArray& getGraphLowerScaleLabels()
    {
        static const juce::StringArray labels { "-10dB", "-20dB", "-30dB", "-40dB",
                                                "-50dB", "-60dB", "-70dB", "-80dB" };
        return labels;
    }

    const FrequencyAxis& getGraphFrequencyAxis()
    {
        // Highest, lowest, then their difference, in the struct's member order: about 4.301, 1.301
        // and 3, since 20000 / 20 is a factor of 1000.
        static const FrequencyAxis axis { std::log10 (20000.0), std::log10 (20.0), std::log10 (20000.0) - std::log10 (20.0) };
        return axis;
    }
}
