/*
 * Fills a worksheet template with rows and compares the written sheet. split cuts the template at
 * its dimension and at the end of its sheet data, addRow collects rows, and write puts the pieces
 * back together with the new rows and a matching last row number. The template has to be split
 * before a complete sheet can be written.
 */
#include "XRefusingOutputStream.h"
#include "export/XSheetSlot.h"

#include <gtest/gtest.h>

namespace
{
    // The template is kept in pieces, so the expected sheets can place a new dimension and new
    // rows exactly between them. Its last own row is 7.
    const juce::String head = "<?xml version=\"1.0\"?>\n<worksheet><sheetPr/>";
    const juce::String views = "<sheetViews><sheetView/></sheetViews><sheetData><row r=\"7\"/>";
    const juce::String end = "</sheetData><pageMargins/></worksheet>";
    const juce::String templateSheet = head + "<dimension ref=\"A1:C7\"/>" + views + end;

    juce::String writeSheet (const XSheetSlot& slot)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (slot.write (out));
        return out.toUTF8();
    }
}

TEST (SheetSlot, RowsAreNumberedFromEightAndTheDimensionEndsAtTheLast)
{
    // The dimension text stops before the row number, which is the part that changes. The second
    // text becomes the spans of each generated row.
    XSheetSlot slot ("<dimension ref=\"A1:C", "1:3");
    ASSERT_EQ (slot.split (templateSheet), XSheetSlot::SplitResult::ok);

    // Numbers are written as plain values. Shared strings are marked with t="s" and hold a
    // position in the string table.
    slot.addRow ({ XSheetCell::number (-3), XSheetCell::sharedString (4), XSheetCell::sharedString (0) });
    // A row may have fewer cells than the sheet has columns and still gets the full spans. Two
    // rows after row 7 move the dimension to C9.
    slot.addRow ({ XSheetCell::sharedString (12) });

    EXPECT_EQ (writeSheet (slot),
               head + "<dimension ref=\"A1:C9\"/>" + views
                   + "<row r=\"8\" spans=\"1:3\" x14ac:dyDescent=\"0.45\"><c r=\"A8\"><v>-3</v></c>"
                     "<c r=\"B8\" t=\"s\"><v>4</v></c><c r=\"C8\" t=\"s\"><v>0</v></c></row>"
                     "<row r=\"9\" spans=\"1:3\" x14ac:dyDescent=\"0.45\"><c r=\"A9\" t=\"s\"><v>12</v></c></row>"
                   + end);
}

TEST (SheetSlot, WithoutRowsTheTemplateComesBackAsItWas)
{
    XSheetSlot slot ("<dimension ref=\"A1:C", "1:3");
    ASSERT_EQ (slot.split (templateSheet), XSheetSlot::SplitResult::ok);

    EXPECT_EQ (writeSheet (slot), templateSheet);
}

TEST (SheetSlot, SplitFindsOrRefusesTheTemplateParts)
{
    struct Case
    {
        const char* name;
        juce::String sheet;
        XSheetSlot::SplitResult result;
        juce::String written;   // with no rows; checked when the split succeeds
    };

    // The end of the sheet data only counts when it comes after the dimension, which the third
    // case shows with an end tag placed too early.
    const Case cases[] = {
        { "other last column", head + "<dimension ref=\"A1:D7\"/>" + views + end, XSheetSlot::SplitResult::dimensionMissing, {} },
        { "no sheet data end", head + "<dimension ref=\"A1:C7\"/>" + views + "</worksheet>",
          XSheetSlot::SplitResult::sheetDataMissing, {} },
        { "sheet data end only before the dimension", "<x></sheetData><dimension ref=\"A1:C7\"/><sheetViews/>",
          XSheetSlot::SplitResult::sheetDataMissing, {} },
        { "no sheet views: the dimension is still written once",
          head + "<dimension ref=\"A1:C7\"/><sheetData><row r=\"7\"/>" + end, XSheetSlot::SplitResult::ok,
          head + "<dimension ref=\"A1:C7\"/><sheetData><row r=\"7\"/>" + end },
    };

    for (const auto& c : cases)
    {
        XSheetSlot slot ("<dimension ref=\"A1:C", "1:3");
        EXPECT_EQ (slot.split (c.sheet), c.result) << c.name;

        // After a refused split there is no expected sheet to compare, so only the result is
        // checked.
        if (c.result == XSheetSlot::SplitResult::ok)
        {
            EXPECT_EQ (writeSheet (slot), c.written) << c.name;
        }
    }
}

TEST (SheetSlot, ResetDropsRowsAndTemplate)
{
    XSheetSlot slot ("<dimension ref=\"A1:C", "1:3");
    ASSERT_EQ (slot.split (templateSheet), XSheetSlot::SplitResult::ok);
    slot.addRow ({ XSheetCell::sharedString (1) });

    slot.reset();

    EXPECT_EQ (slot.getRowCount(), 0);
    // The dimension comes from the constructor and survives the reset, with its row number back at
    // 7. Everything taken from the template is gone.
    EXPECT_EQ (writeSheet (slot), "<dimension ref=\"A1:C7\"/>");
}

TEST (SheetSlot, RefusedWriteIsReported)
{
    XSheetSlot slot ("<dimension ref=\"A1:C", "1:3");
    ASSERT_EQ (slot.split (templateSheet), XSheetSlot::SplitResult::ok);
    // One row is added so that writing it is among the steps that can be refused.
    slot.addRow ({ XSheetCell::sharedString (1) });

    for (int accepted = 0; accepted < 5; ++accepted)
    {
        XRefusingOutputStream out (accepted);
        EXPECT_FALSE (slot.write (out)) << accepted << " writes accepted";
    }
}
