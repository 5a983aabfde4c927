#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One cell of a generated row: a shared-string position (t="s") or a number. */
struct XSheetCell
{
    static XSheetCell sharedString (int position) noexcept  { return { position, true }; }
    static XSheetCell number (int value) noexcept           { return { value, false }; }

    int value = 0;
    bool isSharedString = true;
};

/**
    One data sheet of a workbook being filled in: the template sheet cut
    around its dimension element, and the rows generated for it.

    split keeps the template's text before its dimension element (prefix),
    from "<sheetViews>" up to "</sheetData>" (middle: the template's own header
    rows 1 to 7) and from "</sheetData>" on (tail). Generated rows are
    numbered from 8, in the order they are added. write puts the sheet back
    together with a dimension element that ends at the last row, the rows
    inserted before "</sheetData>".

    A plain object; the writers keep one per sheet and use it on the message thread.
*/
class XSheetSlot
{
public:
    /** dimensionMarker is the template's dimension text up to its last column
        letter, e.g. `<dimension ref="A1:G`; rowSpans the spans value written
        on every generated row, e.g. "1:6". */
    XSheetSlot (const juce::String& dimensionMarker, const juce::String& rowSpans);

    enum class SplitResult
    {
        ok,
        dimensionMissing,
        sheetDataMissing
    };

    /** Empties the slot: no template parts, no rows. */
    void reset();

    /** Takes the template sheet apart. Fails, leaving the slot's parts
        unchanged, when the dimension marker is missing, or when no
        "</sheetData>" follows the template's dimension element (and its
        "<sheetViews>"). Without "<sheetViews>" the middle starts right after
        the dimension element, so that element is never written twice. */
    SplitResult split (const juce::String& sheetText);

    /** Adds the next row: cells go to columns A, B, ... in order. */
    void addRow (const std::vector<XSheetCell>& cells);

    /** Rows added since the last reset. */
    int getRowCount() const noexcept { return rows.size(); }

    /** Writes prefix, the dimension element ending at row (rows + 7), middle,
        rows and tail as UTF-8; false at the first write the stream refuses. */
    bool write (juce::OutputStream& out) const;

    /** Rows 1 to 7 belong to the template. */
    static constexpr int templateRows = 7;

private:
    const juce::String dimensionMarker;
    const juce::String rowStartTail;
    juce::String prefix, middle, tail;
    juce::StringArray rows;
};
