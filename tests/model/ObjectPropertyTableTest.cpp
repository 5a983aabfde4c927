/*
 * Checks the table that gathers the properties of several objects, one entry for each property
 * number. Every write to a number merges into its entry: the first value is kept, while later
 * writes update whether the writers agree, whether there are several and whether one was
 * read-only. Choice lists are merged in the same spirit. Xreset prepares the table for the next
 * set of objects, and numbers outside 0 to 195 have no entry.
 */
#include "model/XObjectPropertyTable.h"

#include "foundation/XLog.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

TEST (ObjectPropertyTable, OneObjectsReadOnlyRowIsSingleAndEqual)
{
    XObjectPropertyTable table;
    table.XsetPropertyValue (20, true, "Tavrin");

    const auto* entry = table.XgetEntry (20);
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->XhasValue());
    EXPECT_TRUE (entry->XisReadOnly());
    EXPECT_TRUE (entry->XisEqual());
    EXPECT_FALSE (entry->XisMultiple());
    EXPECT_FALSE (table.XhasMultipleObjects());
}

TEST (ObjectPropertyTable, TwoObjectsKeepTheFirstValueAndTellWhetherTheyAgree)
{
    XObjectPropertyTable table;
    // Writing the same number twice is how the table learns that there are two objects. The entry
    // keeps "A", drops "B" and remembers only that they differed.
    table.XsetPropertyValue (42, false, "A");
    table.XsetPropertyValue (42, false, "B");

    const auto* entry = table.XgetEntry (42);
    EXPECT_TRUE (entry->XisMultiple());
    EXPECT_FALSE (entry->XisEqual());
    EXPECT_EQ (entry->XgetValue().toString(), "A");
    EXPECT_TRUE (table.XhasMultipleObjects());

    table.XsetPropertyValue (3, false, 5);
    table.XsetPropertyValue (3, true, "5");
    EXPECT_TRUE (table.XgetEntry (3)->XisEqual()) << "the number 5 and the text 5 agree";
    EXPECT_TRUE (table.XgetEntry (3)->XisReadOnly()) << "one read-only writer is enough";
}

TEST (ObjectPropertyTable, ChoicesKeepOnlyWhatEveryObjectOffersInTheFirstOrder)
{
    XObjectPropertyTable table;
    auto* entry = table.XgetEntry (113);
    ASSERT_NE (entry, nullptr);

    // Choices are matched by text. "Mid" is missing from the second list and drops out; "Low" and
    // "High" keep the order and the values of the first list, 1 and 3, so the second list's 9 and
    // 8 are ignored.
    entry->XmergeChoices ({ "Low", "Mid", "High" }, { 1, 2, 3 });
    entry->XmergeChoices ({ "High", "Low" }, { 9, 8 });

    EXPECT_EQ (entry->XgetChoiceTexts(), juce::StringArray ({ "Low", "High" }));
    EXPECT_EQ (entry->XgetChoiceValues(), juce::Array<int> ({ 1, 3 }));
}

TEST (ObjectPropertyTable, ResetEmptiesEveryEntryAndRefusesNumbersOutsideTheTable)
{
    XObjectPropertyTable table;
    // Two writes to number 0 make the table hold multiple objects, so the check after Xreset shows
    // that this state was really cleared.
    table.XsetPropertyValue (0, true, 1);
    table.XsetPropertyValue (0, true, 2);
    table.XgetEntry (195)->XmergeChoices ({ "x" }, { 1 });

    table.Xreset();

    EXPECT_FALSE (table.XhasMultipleObjects());
    EXPECT_FALSE (table.XgetEntry (0)->XhasValue());
    EXPECT_FALSE (table.XgetEntry (0)->XisReadOnly());
    EXPECT_FALSE (table.XgetEntry (195)->XhasChoices());
    EXPECT_EQ (table.XgetEntry (196), nullptr);
    EXPECT_EQ (table.XgetEntry (-1), nullptr);

    // Number 196 is written twice on purpose: a valid number would now mark the table as holding
    // multiple objects. Each refused write logs its own line, repeats included.
    XLogCapture log (XUtility::XlogError);
    table.XsetPropertyValue (196, false, 1);
    table.XsetPropertyValue (196, false, 1);
    table.XsetPropertyValue (-1, false, 1);
    EXPECT_FALSE (table.XhasMultipleObjects());
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
                   "XObjectPropertyTable::XsetPropertyValue: Property number out of range: 196",
                   "XObjectPropertyTable::XsetPropertyValue: Property number out of range: 196",
                   "XObjectPropertyTable::XsetPropertyValue: Property number out of range: -1" }));
}

TEST (ObjectPropertyTable, ResetPutsEveryRangeRecordBackToItsEmptyBounds)
{
    XObjectPropertyTable table;
    // The first and the last entry get a range, so a reset that stopped short at either end would
    // fail in the loop below.
    table.XgetEntry (0)->setRange ({ true, -10, 10, 3 });
    table.XgetEntry (195)->setRange ({ true, 1, 2, 4 });
    table.XsetPropertyValue (7, false, "x");

    table.Xreset();

    for (int number = 0; number < XObjectPropertyTable::XnumProperties; ++number)
    {
        const auto* entry = table.XgetEntry (number);
        ASSERT_NE (entry, nullptr) << number;
        EXPECT_FALSE (entry->XhasValue()) << number;
        EXPECT_FALSE (entry->XhasChoices()) << number;

        const auto& range = entry->getRange();
        EXPECT_FALSE (range.isSet) << number;
        // An unset range is inverted, with its minimum far above its maximum, so the bounds mean
        // nothing until isSet is true.
        EXPECT_EQ (range.minimum, 2147483647) << number;
        EXPECT_EQ (range.maximum, -2147483647) << number << ": one above the smallest int";
        EXPECT_EQ (range.further, 0) << number;
    }

    // XgetValue can return a leftover from before the reset, so a caller has to ask XhasValue
    // first.
    EXPECT_EQ (table.XgetEntry (7)->XgetValue().toString(), "x") << "the value stays, counted as absent";
}
