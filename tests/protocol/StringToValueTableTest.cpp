/*
 * Checks how a table pairing texts with integers loads from XML, looks up in both directions,
 * copies itself and writes itself back. Each test loads a small fixture, then queries the table or
 * compares its written text. Repeated entries are reported in the log while the load still
 * succeeds, so tests about them capture the log as well.
 */
#include "ProtocolTestHelpers.h"

#include "protocol/XGenericStringToValueTable.h"

namespace
{
    // Hands back a table even when the text is not XML; it is then empty and the failure is
    // already recorded. GoogleTest's ASSERT macros need a function returning void, hence EXPECT.
    std::unique_ptr<XGenericStringToValueTable> loadTable (const juce::String& xml)
    {
        auto table = std::make_unique<XGenericStringToValueTable>();

        if (auto element = parseFixture (xml))
        {
            EXPECT_TRUE (table->XloadXML (*element));
        }

        return table;
    }
}

//==============================================================================
TEST (GenericStringToValueTable, LooksUpTextsAndValues)
{
    // Of these five entries, the one lacking DSP_STR and the one with an empty text are dropped,
    // leaving MUTE, UNMUTE and NONE.
    auto table = loadTable ("<STRING_TO_INT_TABLE TABLE_ID=\"3\"><ENTRY DSP_STR=\"MUTE\" DSP_INT=\"1\"/>"
                            "<ENTRY DSP_STR=\"UNMUTE\" DSP_INT=\"2\"/><ENTRY DSP_INT=\"7\"/>"
                            "<ENTRY DSP_STR=\"\" DSP_INT=\"8\"/><ENTRY DSP_STR=\"NONE\"/></STRING_TO_INT_TABLE>");

    EXPECT_EQ (table->getTableId(), 3);
    EXPECT_EQ (table->getEntries().size(), 3u) << "entries without a text are skipped";

    EXPECT_EQ (table->XlookupValueByText ("MUTE"), 1);
    EXPECT_EQ (table->XlookupValueByText ("NONE"), 0) << "DSP_INT defaults to 0";
    EXPECT_EQ (table->XlookupTextByValue (0), "NONE");
    EXPECT_EQ (table->XlookupTextByValue (7), "");
    // Zero is also the answer for a miss, so the result alone cannot tell NONE from an unknown
    // text.
    EXPECT_EQ (table->XlookupValueByText (""), 0);
    EXPECT_EQ (table->XlookupValueByText ("mute"), 0) << "texts compare exactly";
}

TEST (GenericStringToValueTable, LogsRepeatedTextsAndValuesAndKeepsTheFirst)
{
    // Has to exist before the load, which is when duplicates are logged.
    XLogCapture log (XUtility::XlogError);
    auto table = loadTable ("<STRING_TO_INT_TABLE TABLE_ID=\"1\"><ENTRY DSP_STR=\"ON\" DSP_INT=\"1\"/>"
                            "<ENTRY DSP_STR=\"ON\" DSP_INT=\"2\"/><ENTRY DSP_STR=\"HIGH\" DSP_INT=\"1\"/>"
                            "</STRING_TO_INT_TABLE>");

    EXPECT_TRUE (hasErrorLine (log, "XGenericStringToValueTable::XloadXML: Duplicate table entry:ON : 2"));
    EXPECT_TRUE (hasErrorLine (log, "XGenericStringToValueTable::XloadXML: Duplicate table entry:HIGH : 1"));
    EXPECT_EQ (table->XlookupValueByText ("ON"), 1);
    // HIGH repeats value 1, already held by ON, so its entry is dropped whole.
    EXPECT_EQ (table->XlookupValueByText ("HIGH"), 0);
    EXPECT_EQ (table->XlookupTextByValue (2), "");
}

TEST (GenericStringToValueTable, KeepsTextsApartWhoseHashCodesCollide)
{
    // Both hash to 2112: 65 * 31 + 97 and 66 * 31 + 66. A table keyed by the hash alone would take
    // BB for a repeat of Aa.
    ASSERT_EQ (juce::String ("Aa").hashCode(), juce::String ("BB").hashCode()) << "the fixture needs a collision";

    XLogCapture log (XUtility::XlogError);
    auto table = loadTable ("<STRING_TO_INT_TABLE TABLE_ID=\"1\"><ENTRY DSP_STR=\"Aa\" DSP_INT=\"1\"/>"
                            "<ENTRY DSP_STR=\"BB\" DSP_INT=\"2\"/></STRING_TO_INT_TABLE>");

    EXPECT_TRUE (log.getMessages().isEmpty());
    EXPECT_EQ (table->XlookupValueByText ("Aa"), 1);
    EXPECT_EQ (table->XlookupValueByText ("BB"), 2);
}

TEST (GenericStringToValueTable, WritesEntriesByValueWithEncodedTexts)
{
    auto element = parseFixture ("<STRING_TO_INT_TABLE TABLE_ID=\"4\"/>");

    // The larger value goes in first, so the written order shows sorting by value.
    for (auto [text, value] : { std::pair<const char*, int> { "b&\"c\"", 9 }, { "a\r\n", -2 } })
    {
        auto* entry = element->createNewChildElement ("ENTRY");
        entry->setAttribute ("DSP_STR", text);
        entry->setAttribute ("DSP_INT", value);
    }

    XGenericStringToValueTable table;
    table.XloadXML (*element);

    const auto written = writeRecord (table);
    ASSERT_TRUE (written.ok);
    EXPECT_EQ (written.text, "\n<STRING_TO_INT_TABLE TABLE_ID=\"4\">"
                             "\n<ENTRY DSP_STR=\"a&#13;&#10;\" DSP_INT=\"-2\"></ENTRY>"
                             "\n<ENTRY DSP_STR=\"b&amp;&quot;c&quot;\" DSP_INT=\"9\"></ENTRY>"
                             "\n</STRING_TO_INT_TABLE>");

    // Line breaks survive because they are written as character references; XML parsers may turn
    // raw ones in attributes into spaces.
    auto reread = loadTable (written.text);
    EXPECT_EQ (reread->XlookupTextByValue (-2), "a\r\n");
    EXPECT_EQ (reread->XlookupValueByText ("b&\"c\""), 9);

    EXPECT_EQ (writeRecord (*loadTable ("<STRING_TO_INT_TABLE/>")).text,
               "\n<STRING_TO_INT_TABLE TABLE_ID=\"-1\"></STRING_TO_INT_TABLE>");
}

TEST (GenericStringToValueTable, RefusesToWriteATextXmlCannotCarry)
{
    // XML 1.0 has no place for character 27. Loading accepts it here, so the refusal has to come
    // from the writer.
    auto table = loadTable ("<STRING_TO_INT_TABLE TABLE_ID=\"1\"><ENTRY DSP_STR=\"a&#27;\" DSP_INT=\"1\"/>"
                            "</STRING_TO_INT_TABLE>");
    ASSERT_EQ (table->getEntries().size(), 1u);
    EXPECT_FALSE (writeRecord (*table).ok);
}

TEST (GenericStringToValueTable, CopiesReplaceTheTargetsEntries)
{
    auto source = loadTable ("<STRING_TO_INT_TABLE TABLE_ID=\"2\"><ENTRY DSP_STR=\"x\" DSP_INT=\"1\"/></STRING_TO_INT_TABLE>");
    auto target = loadTable ("<STRING_TO_INT_TABLE TABLE_ID=\"5\"><ENTRY DSP_STR=\"y\" DSP_INT=\"2\"/></STRING_TO_INT_TABLE>");

    source->XcopyTo (target.get());
    // With the source gone, the lookups below can only succeed on the target's own data.
    source.reset();

    EXPECT_EQ (target->getTableId(), 2);
    EXPECT_EQ (target->XlookupValueByText ("x"), 1);
    EXPECT_EQ (target->XlookupValueByText ("y"), 0);
    EXPECT_EQ (target->XlookupTextByValue (2), "");
    target->XcopyTo (nullptr);
}
