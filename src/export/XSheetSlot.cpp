/*
 * Cuts a template sheet into three texts around its dimension element and the end of its data,
 * then writes them back with generated rows between. The rows are kept as finished XML, so only
 * the dimension's last row is worked out at writing time, once their number is known.
 */
#include "export/XSheetSlot.h"
#include "export/XStreamText.h"

namespace
{
    const char* const sheetViewsStart = "<sheetViews>";
    const char* const sheetDataEnd = "</sheetData>";
    const char* const emptyElementEnd = "/>";

    juce::String columnLetter (size_t column)
    {
        // One letter covers A to Z only, so a row may have at most 26 cells; the assertion checks
        // this in debug builds alone.
        jassert (column < 26);
        return juce::String::charToString ((juce::juce_wchar) ('A' + column));
    }
}

// The tail begins with the quote that closes the r attribute, because addRow puts the row number
// directly before it.
XSheetSlot::XSheetSlot (const juce::String& marker, const juce::String& rowSpans)
    : dimensionMarker (marker),
      rowStartTail ("\" spans=\"" + rowSpans + "\" x14ac:dyDescent=\"0.45\">")
{
}

void XSheetSlot::reset()
{
    prefix = middle = tail = {};
    rows.clear();
}

XSheetSlot::SplitResult XSheetSlot::split (const juce::String& sheetText)
{
    const int dimension = sheetText.indexOf (dimensionMarker);

    if (dimension < 0)
        return SplitResult::dimensionMissing;

    int middleStart = sheetText.indexOf (dimension, sheetViewsStart);

    if (middleStart < 0)
    {
        const int dimensionEnd = sheetText.indexOf (dimension, emptyElementEnd);
        middleStart = dimensionEnd < 0 ? -1 : dimensionEnd + (int) strlen (emptyElementEnd);
    }

    // A failed search is passed on as -1, so one test below covers both a missing start and a
    // missing end.
    const int dataEnd = middleStart < 0 ? -1 : sheetText.indexOf (middleStart, sheetDataEnd);

    if (dataEnd < 0)
        return SplitResult::sheetDataMissing;

    // Parts are assigned only once all searches have succeeded. Rows already added stay; only
    // reset removes them.
    prefix = sheetText.substring (0, dimension);
    middle = sheetText.substring (middleStart, dataEnd);
    tail = sheetText.substring (dataEnd);
    return SplitResult::ok;
}

void XSheetSlot::addRow (const std::vector<XSheetCell>& cells)
{
    // The first row gets 0 + 1 + 7 = 8.
    const juce::String rowNumber (rows.size() + 1 + templateRows);
    juce::String row ("<row r=\"" + rowNumber + rowStartTail);

    for (size_t column = 0; column < cells.size(); ++column)
    {
        const auto& cell = cells[column];
        row << "<c r=\"" << columnLetter (column) << rowNumber
            << (cell.isSharedString ? "\" t=\"s\"><v>" : "\"><v>")
            << cell.value << "</v></c>";
    }

    rows.add (row + "</row>");
}

bool XSheetSlot::write (juce::OutputStream& out) const
{
    // With three rows and a marker ending in "A1:G", the range becomes A1:G10.
    if (! writeUTF8 (out, prefix)
        || ! writeUTF8 (out, dimensionMarker + juce::String (rows.size() + templateRows) + "\"/>")
        || ! writeUTF8 (out, middle))
        return false;

    for (const auto& row : rows)
        if (! writeUTF8 (out, row))
            return false;

    return writeUTF8 (out, tail);
}
