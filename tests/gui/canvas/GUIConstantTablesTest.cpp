/*
 * Pins down the fixed lists behind the choices and graph scales of the canvas. Some of them work
 * in pairs where the same index must mean the same thing, such as type names with codes and
 * layouts with templates. The tests therefore look up a text in one list and check its partner in
 * the other, besides checking sizes and end points.
 */
#include "gui/canvas/XGUIConstantTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace T = XGUIConstantTables;

TEST (GUIConstantTables, FieldDataTypeChoicesAreNumberedByCodePlusOne)
{
    const auto& names = T::getFieldDataTypeNames();
    const auto& codes = T::getFieldDataTypeCodes();
    ASSERT_EQ (names.size(), 20);
    ASSERT_EQ (codes.size(), 20);

    struct Case { const char* text; int itemID; };

    // The item number is the code plus one, so "uint8" at 11 has code 10. Code 0 thus becomes 1,
    // which matters because a JUCE ComboBox does not accept 0 as an item ID.
    for (const auto& c : { Case { "Binary Data", 1 }, Case { "uint8", 11 }, Case { "float", 20 },
                           Case { "boolean (True/False)", 21 }, Case { "boolean (On/off)", 23 },
                           Case { "ASCII", 31 }, Case { "ASCII (int32)", 36 } })
    {
        const auto index = names.indexOf (c.text);
        // indexOf() gives -1 for a missing text, so the test has to stop before that is used as an
        // index.
        ASSERT_GE (index, 0) << c.text;
        EXPECT_EQ (T::getDataTypeItemID (codes[index]), c.itemID) << c.text;
    }

    EXPECT_EQ (T::getShortFieldDataTypeNames(), (juce::StringArray { "Binary Data", "ASCII" }));
    EXPECT_EQ (T::getShortFieldDataTypeCodes(), (juce::Array<int> { 0, 30 }));
    EXPECT_STREQ (T::checkSumText, "CheckSum");
    EXPECT_EQ (T::getDataTypeItemID (T::checkSumCode), 101);
}

TEST (GUIConstantTables, EachCANLayoutGoesWithTheTemplateAtItsIndex)
{
    const auto& layouts = T::getCANPanelLayoutNames();
    const auto& templates = T::getCANPanelTemplateResources();

    ASSERT_EQ (layouts.size(), templates.size());
    EXPECT_EQ (templates[layouts.indexOf ("4 Buttons 1 Knob")], "CAN_S4K1_xml");
    EXPECT_EQ (templates[layouts.indexOf ("4 Buttons")], "CAN_S4_xml");
    EXPECT_EQ (templates[layouts.indexOf ("1 Knob")], "CAN_K1_xml");
}

TEST (GUIConstantTables, SchedulerChoicesRunInOrderAndEndWithNotApplicable)
{
    struct Case
    {
        const char* name;
        const juce::StringArray& choices;
        int size;
        const char *first, *beforeLast, *last;
    };

    // Every list but the recurrences adds "N/A" at its end: 2015 to 2064 makes 50 years, and one
    // more gives 51.
    const Case cases[] {
        { "years", T::getSchedulerYears(), 51, "2015", "2064", "N/A" },
        { "months", T::getSchedulerMonths(), 13, "Jan", "Dec", "N/A" },
        { "days", T::getSchedulerDays(), 32, "1", "31", "N/A" },
        { "hours", T::getSchedulerHours(), 25, "00", "23", "N/A" },
        { "minutes", T::getSchedulerMinutes(), 61, "00", "59", "N/A" },
        { "recurrences", T::getSchedulerRecurrences(), 5, "One Time", "Monthly", "Yearly" },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (c.choices.size(), c.size) << c.name;
        EXPECT_EQ (c.choices[0], c.first) << c.name;
        EXPECT_EQ (c.choices[c.size - 2], c.beforeLast) << c.name;
        EXPECT_EQ (c.choices[c.size - 1], c.last) << c.name;
    }

    // Minutes start at 0 and are padded, so index 7 is "07"; days start at 1 without padding, so
    // index 8 is "9".
    EXPECT_EQ (T::getSchedulerMinutes()[7], "07");
    EXPECT_EQ (T::getSchedulerDays()[8], "9");
}

TEST (GUIConstantTables, GraphScaleLabelsAndAFrequencyAxisOfThreeDecades)
{
    const auto& upper = T::getGraphUpperScaleLabels();
    const auto& lower = T::getGraphLowerScaleLabels();

    ASSERT_EQ (upper.size(), 9);
    EXPECT_EQ (upper[0], "+80dB");
    EXPECT_EQ (upper[8], "  0dB");
    ASSERT_EQ (lower.size(), 8);
    EXPECT_EQ (lower[0], "-10dB");
    EXPECT_EQ (lower[7], "-80dB");

    const auto& axis = T::getGraphFrequencyAxis();
    // The limits are stored as base-10 logarithms, about 4.301 and 1.301, and their difference
    // gives the three decades from 20 to 20000.
    EXPECT_DOUBLE_EQ (std::pow (10.0, axis.logHighest), 20000.0);
    EXPECT_DOUBLE_EQ (std::pow (10.0, axis.logLowest), 20.0);
    EXPECT_DOUBLE_EQ (axis.decades, 3.0);
}
