/*
 * Exercises a table that links device values (DSP), control values (UI) and display texts (DS).
 * After loading a fixture, the tests translate between the two numbers, fetch texts, and find
 * control values by the number a display text shows. That last lookup depends on NUM_DECIMAL,
 * which sets how many decimals count. Others cover duplicates, extreme numbers, writing and
 * copying.
 */
#include "ProtocolTestHelpers.h"

#include "protocol/XGenericValueTable.h"

#include <limits>

namespace
{
    // A fixture that is not XML fails the test and leaves the returned table empty, so callers can
    // use the pointer without checking it.
    std::unique_ptr<XGenericValueTable> loadTable (const juce::String& xml)
    {
        auto table = std::make_unique<XGenericValueTable>();

        if (auto element = parseFixture (xml))
        {
            EXPECT_TRUE (table->XloadXML (*element));
        }

        return table;
    }

    // Turns a missing text into a visible marker, so a failed lookup shows up as a mismatch
    // instead of a null dereference.
    juce::String textOf (const juce::String* text)
    {
        return text != nullptr ? *text : juce::String ("<none>");
    }
}

//==============================================================================
TEST (GenericValueTable, TakesTheControlValueAsTextWhenAnEntryHasNone)
{
    auto table = loadTable ("<VALUE_TABLE TABLE_ID=\"1\"><ENTRY DSP=\"2\" UI=\"5\"/></VALUE_TABLE>");

    EXPECT_EQ (textOf (table->XgetDisplayTextForDeviceValue (2)), "5");
    EXPECT_EQ (textOf (table->XgetDisplayTextForControlValue (5)), "5");

    // The substituted text also feeds the search by number: "5" reads as 5.0 and leads back to
    // control value 5.
    int controlValue = 0;
    ASSERT_TRUE (table->XlookupControlValueByNumber (5.0, controlValue));
    EXPECT_EQ (controlValue, 5);
}

TEST (GenericValueTable, TranslatesBothWays)
{
    auto table = loadTable ("<VALUE_TABLE TABLE_ID=\"1\"><ENTRY DSP=\"10\" UI=\"0\" DS=\"Off\"/>"
                            "<ENTRY DSP=\"20\" UI=\"1\" DS=\"On\"/></VALUE_TABLE>");

    int value = -1;
    EXPECT_TRUE (table->XlookupValue (1, value));
    EXPECT_EQ (value, 20);
    EXPECT_TRUE (table->XlookupReverseValue (10, value));
    EXPECT_EQ (value, 0);
    // Both misses follow a hit that stored 0, so an output overwritten by either would show below.
    EXPECT_FALSE (table->XlookupValue (2, value));
    EXPECT_FALSE (table->XlookupReverseValue (11, value));
    EXPECT_EQ (value, 0) << "a miss leaves the output alone";

    EXPECT_EQ (textOf (table->XgetDisplayTextForControlValue (1)), "On");
    EXPECT_EQ (table->XgetDisplayTextForControlValue (2), nullptr);
    EXPECT_EQ (table->XgetDisplayTextForDeviceValue (30), nullptr);
}

TEST (GenericValueTable, LogsARepeatedDeviceValueAndStillTakesANewControlValue)
{
    XLogCapture log (XUtility::XlogError);
    // Both entries claim device value 2 but have different control values. Only the device side of
    // the second is a duplicate, so 6 still translates to 2 while 2 keeps translating to 5.
    auto table = loadTable ("<VALUE_TABLE TABLE_ID=\"1\"><ENTRY DSP=\"2\" UI=\"5\" DS=\"five\"/>"
                            "<ENTRY DSP=\"2\" UI=\"6\" DS=\"six\"/></VALUE_TABLE>");

    EXPECT_TRUE (hasErrorLine (log, "XGenericValueTable::XloadXML: Duplicate table entry:2"));

    int value = 0;
    ASSERT_TRUE (table->XlookupReverseValue (2, value));
    EXPECT_EQ (value, 5) << "the first entry keeps the device value";
    EXPECT_EQ (textOf (table->XgetDisplayTextForDeviceValue (2)), "five");

    ASSERT_TRUE (table->XlookupValue (6, value)) << "the new control value is still known";
    EXPECT_EQ (value, 2);

    ASSERT_TRUE (table->XlookupControlValueByNumber (0.0, value));
    EXPECT_EQ (value, 5) << "\"six\" reads as 0, like \"five\": the first entry keeps the key";
}

TEST (GenericValueTable, FindsControlValuesByTheirDisplayedNumber)
{
    auto table = loadTable ("<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"1\"><ENTRY DSP=\"30\" UI=\"3\" DS=\"0.3\"/>"
                            "<ENTRY DSP=\"40\" UI=\"4\" DS=\"0.4\"/></VALUE_TABLE>");

    // Extra decimals are cut, not rounded: 0.45 counts as 0.4 and finds 4. A number without a
    // match at one decimal can still be found by its whole part: 0.5, 0.0 and -0.4 all reduce to
    // 0, and the first entry with that whole part, 0.3, answers with 3. Neither 1.0 nor -1.0
    // shares a whole part with an entry, so both miss.
    struct Case { double number; bool found; int controlValue; };
    const Case cases[] = { { 0.4, true, 4 }, { 0.45, true, 4 }, { 0.3, true, 3 }, { 0.0, true, 3 },
                           { 0.5, true, 3 }, { 1.0, false, 0 }, { -0.4, true, 3 }, { -1.0, false, 0 } };

    for (const auto& c : cases)
    {
        int controlValue = 0;
        EXPECT_EQ (table->XlookupControlValueByNumber (c.number, controlValue), c.found) << c.number;

        // After a miss there is no control value to compare.
        if (c.found)
        {
            EXPECT_EQ (controlValue, c.controlValue) << c.number;
        }
    }
}

TEST (GenericValueTable, LimitsDecimalsToFourAndWritesThemOnlyWhenSet)
{
    // The limit applies to the count and not to the text: seven becomes four, yet 0.12345 is
    // written back with all five decimals.
    auto wide = loadTable ("<VALUE_TABLE TABLE_ID=\"2\" NUM_DECIMAL=\"7\"><ENTRY DSP=\"1\" UI=\"1\" DS=\"0.12345\"/></VALUE_TABLE>");
    EXPECT_EQ (wide->getNumDecimals(), 4);

    int value = 0;
    // Both numbers agree in their first four decimals, so the fifth does not matter.
    EXPECT_TRUE (wide->XlookupControlValueByNumber (0.1234, value));
    EXPECT_EQ (writeRecord (*wide).text, "\n<VALUE_TABLE TABLE_ID=\"2\" NUM_DECIMAL=\"4\">"
                                         "\n<ENTRY DSP=\"1\" UI=\"1\" DS=\"0.12345\"></ENTRY>"
                                         "\n</VALUE_TABLE>");

    // A count of zero is left out when writing.
    auto none = loadTable ("<VALUE_TABLE TABLE_ID=\"3\" NUM_DECIMAL=\"0\"/>");
    EXPECT_EQ (writeRecord (*none).text, "\n<VALUE_TABLE TABLE_ID=\"3\"></VALUE_TABLE>");

    auto negative = loadTable ("<VALUE_TABLE NUM_DECIMAL=\"-1\"><ENTRY DSP=\"1\" UI=\"1\"/></VALUE_TABLE>");
    EXPECT_FALSE (negative->XlookupControlValueByNumber (1.0, value)) << "a negative count finds nothing";
}

TEST (GenericValueTable, KeysHugeNumbersWithinRangeAndSkipsNotANumber)
{
    // With four decimals, 1e300 and 5e299 both lie far beyond the integer range once scaled. They
    // have to end at the same upper limit, so the smaller finds the entry of the larger; negative
    // infinity meets -1e300 at the lower limit in the same way.
    auto table = loadTable ("<VALUE_TABLE NUM_DECIMAL=\"4\"><ENTRY DSP=\"1\" UI=\"7\" DS=\"1e300\"/>"
                            "<ENTRY DSP=\"2\" UI=\"8\" DS=\"-1e300\"/><ENTRY DSP=\"3\" UI=\"9\" DS=\"nan\"/></VALUE_TABLE>");

    int value = 0;
    ASSERT_TRUE (table->XlookupControlValueByNumber (5e299, value));
    EXPECT_EQ (value, 7);
    ASSERT_TRUE (table->XlookupControlValueByNumber (-std::numeric_limits<double>::infinity(), value));
    EXPECT_EQ (value, 8);
    // Not-a-number has no key on either side, so it must not match the "nan" entry.
    EXPECT_FALSE (table->XlookupControlValueByNumber (std::numeric_limits<double>::quiet_NaN(), value));

    // The entry without a number still translates.
    ASSERT_TRUE (table->XlookupValue (9, value));
    EXPECT_EQ (value, 3);
}

TEST (GenericValueTable, WritesDisplayTextsWithEntities)
{
    auto element = parseFixture ("<VALUE_TABLE TABLE_ID=\"1\"/>");
    auto* entry = element->createNewChildElement ("ENTRY");
    entry->setAttribute ("DSP", 1);
    entry->setAttribute ("UI", 2);
    // Set directly on the element, so the raw tab reaches the table without passing through a
    // parser.
    entry->setAttribute ("DS", "<&\"\tdB");

    XGenericValueTable table;
    table.XloadXML (*element);

    const auto written = writeRecord (table);
    // The tab needs a character reference, because XML parsers may turn a raw one in an attribute
    // into a space.
    EXPECT_TRUE (written.text.contains ("DS=\"&lt;&amp;&quot;&#9;dB\"")) << written.text;
    EXPECT_EQ (textOf (loadTable (written.text)->XgetDisplayTextForDeviceValue (1)), "<&\"\tdB");

    // Control character 0x1f is not allowed in XML 1.0, so the writer has to report failure.
    // Reusing the element is fine, as the first table has been checked by now.
    entry->setAttribute ("DS", juce::String::charToString (0x1f));
    XGenericValueTable unwritable;
    unwritable.XloadXML (*element);
    EXPECT_FALSE (writeRecord (unwritable).ok);
}

TEST (GenericValueTable, CopiesEveryLookup)
{
    // Both entries share device value 1, so the copy has to carry the control values separately:
    // 11 would be lost if it were rebuilt from device values alone.
    auto source = loadTable ("<VALUE_TABLE TABLE_ID=\"6\" NUM_DECIMAL=\"2\"><ENTRY DSP=\"1\" UI=\"10\" DS=\"0.25\"/>"
                             "<ENTRY DSP=\"1\" UI=\"11\" DS=\"0.5\"/></VALUE_TABLE>");
    // Taken now because the source is destroyed before the comparison.
    const auto expected = writeRecord (*source).text;

    XGenericValueTable copy;
    source->XcopyTo (&copy);
    source.reset();

    int value = 0;
    EXPECT_TRUE (copy.XlookupControlValueByNumber (0.25, value));
    EXPECT_EQ (value, 10);
    EXPECT_TRUE (copy.XlookupValue (11, value));
    EXPECT_EQ (value, 1);
    EXPECT_EQ (writeRecord (copy).text, expected);
    copy.XcopyTo (nullptr);
}
