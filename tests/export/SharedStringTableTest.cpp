/*
 * Fills shared string tables and compares the complete XML they write. A cell refers to a text by
 * its position, so add returns the position of an equal text or appends a new entry, while
 * addFixed appends even when the text is already there. The written count covers every reference,
 * and uniqueCount only the entries.
 */
#include "XRefusingOutputStream.h"
#include "export/XSharedStringTable.h"

#include <gtest/gtest.h>

namespace
{
    // Stops right before the two counts, so each test has to state both of them.
    const juce::String partStart = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ";

    juce::String writePart (const XSharedStringTable& table)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (table.write (out));
        return out.toUTF8();
    }

    // The bytes are read explicitly as UTF-8, because a plain juce::String literal is meant for
    // ASCII.
    juce::String fromUTF8 (const char* bytes)
    {
        return juce::String (juce::CharPointer_UTF8 (bytes));
    }
}

TEST (SharedStringTable, TextAddedTwiceIsOneEntryCountedTwice)
{
    XSharedStringTable table;

    // The second call finds the entry of the first. Both return 0, and only the reference count
    // goes up to 2.
    EXPECT_EQ (table.add ("Brenn Audio"), 0);
    EXPECT_EQ (table.add ("Brenn Audio"), 0);

    EXPECT_EQ (writePart (table),
               partStart + "count=\"2\" uniqueCount=\"1\"><si><t>Brenn Audio</t></si></sst>");
}

TEST (SharedStringTable, EmptyTableWritesAnEmptyPart)
{
    XSharedStringTable table;
    // Something is added first so that the reset has both an entry and a reference to remove.
    table.add ("dropped by the reset");
    table.reset();

    EXPECT_EQ (writePart (table), partStart + "count=\"0\" uniqueCount=\"0\"></sst>");
}

// 101 * 'A' + 'B' == 101 * '@' + U+00A7: the two texts hash alike and must still stay apart.
TEST (SharedStringTable, TextsOfTheSameHashKeepTheirOwnEntries)
{
    XSharedStringTable table;
    // In numbers: 101 * 65 + 66 and 101 * 64 + 167 both give 6631.
    const auto other = fromUTF8 ("@\xc2\xa7");

    // Each text is asked for twice in turn. A lookup that compared only hashes would answer 0 for
    // both.
    EXPECT_EQ (table.add ("AB"), 0);
    EXPECT_EQ (table.add (other), 1);
    EXPECT_EQ (table.add ("AB"), 0);
    EXPECT_EQ (table.add (other), 1);

    EXPECT_EQ (writePart (table),
               partStart + "count=\"4\" uniqueCount=\"2\"><si><t>AB</t></si><si><t>" + other + "</t></si></sst>");
}

// A project named like a heading: both keep their positions, and cells find the first.
TEST (SharedStringTable, FixedEntryTakesItsOwnPositionAndCellsFindTheFirst)
{
    XSharedStringTable table;

    EXPECT_EQ (table.addFixed ("Items"), 0);
    EXPECT_EQ (table.addFixed ("Items"), 1);
    EXPECT_EQ (table.add ("Items"), 0);
    EXPECT_EQ (table.add ("Other"), 2);

    // All four calls count as references, but the third one reused position 0, so there are just
    // three entries.
    EXPECT_EQ (table.getEntryCount(), 3);
    EXPECT_EQ (table.getReferenceCount(), 4);
    EXPECT_EQ (table.getText (1), "Items");
}

TEST (SharedStringTable, EscapesEveryTextIntoWellFormedXml)
{
    struct Case
    {
        const char* name;
        juce::String text;
        juce::String written;
    };

    // A character that XML cannot carry is written as _xHHHH_ with its code in hex. A text that
    // already looks like such an escape gets its first underscore written as _x005F_, so "_x0041_"
    // is read back as itself and not as "A".
    const Case cases[] = {
        { "markup", "a & <b> c", "a &amp; &lt;b&gt; c" },
        { "tab, line feed and carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd" },
        { "bell", "ring\x07", "ring_x0007_" },
        { "unit separator", juce::String ("\x1f") + "x", "_x001F_x" },
        { "vertical tab and form feed", "\x0b\x0c", "_x000B__x000C_" },
        { "noncharacter", juce::String::charToString (0xFFFE), "_xFFFE_" },
        { "literal escape keeps its meaning", "_x0041_", "_x005F_x0041_" },
        { "lower-case hex is an escape too", "a_x00e9_", "a_x005F_x00e9_" },
        { "no escape without four hex digits", "_x00G1_ _x004_ _x0041", "_x00G1_ _x004_ _x0041" },
        { "plain underscore", "snake_case", "snake_case" },
        { "accents pass as UTF-8", fromUTF8 ("Ger\xc3\xa4t"), fromUTF8 ("Ger\xc3\xa4t") },
    };

    for (const auto& c : cases)
    {
        // A new table for each case keeps the counts at 1 and the text at the first position.
        XSharedStringTable table;
        table.add (c.text);

        EXPECT_EQ (writePart (table),
                   partStart + "count=\"1\" uniqueCount=\"1\"><si><t>" + c.written + "</t></si></sst>")
            << c.name;
    }
}

TEST (SharedStringTable, RefusedWriteIsReported)
{
    XSharedStringTable table;
    table.add ("one");
    table.add ("two");

    // The stream gives up after 0, 1, 2 or 3 accepted writes, so the refusal hits a different step
    // each time and none of them may go unnoticed.
    for (int accepted = 0; accepted < 4; ++accepted)
    {
        XRefusingOutputStream out (accepted);
        EXPECT_FALSE (table.write (out)) << accepted << " writes accepted";
    }
}
