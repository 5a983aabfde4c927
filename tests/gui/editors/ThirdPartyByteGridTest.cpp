/*
 * Checks how a byte preview is laid out, coloured and captioned. Each part is tested by its own
 * table of cases: an index gives a cell's rectangle, a position and a set of marks give its
 * colour, and a block of bytes gives the captions.
 */
#include "gui/editors/ThirdPartyByteGrid.h"

#include <gtest/gtest.h>

namespace
{
    using Grid = ThirdPartyByteGrid;
}

TEST (ThirdPartyByteGrid, CellsRunFifteenToARowWithTheStartByteApart)
{
    // A start byte set apart sits left of the body and shifts the count by one: index 31 is body
    // byte 30, so 30 / 15 puts it in row 2 at x 262. Otherwise index 19 is row 1, column 4, at x
    // 262 + 4 * 30 = 382.
    struct Case
    {
        bool startApart;
        int index, x, row;
    };

    // The parameter screen's preview (start byte left of the body) and the test screen's grid.
    for (const auto& c : { Case { true, 0, 232, 0 }, Case { true, 1, 262, 0 }, Case { true, 15, 682, 0 },
                           Case { true, 16, 262, 1 }, Case { true, 30, 682, 1 }, Case { true, 31, 262, 2 },
                           Case { false, 0, 262, 0 }, Case { false, 14, 682, 0 }, Case { false, 15, 262, 1 },
                           Case { false, 19, 382, 1 } })
    {
        const auto cell = Grid::cellBounds ({ 262, 100, c.startApart }, c.index);
        EXPECT_EQ (cell, juce::Rectangle<int> (c.x, 100 + 30 * c.row, 30, 14)) << c.index << " " << c.startApart;
    }
}

TEST (ThirdPartyByteGrid, MarksFramingBeforeCheckSumBeforeValue)
{
    struct Case
    {
        Grid::Marks marks;
        int position;
        juce::uint32 colour;
    };

    // The value range covers position 1 as well, yet the framing colour is expected there.
    Grid::Marks framed;
    framed.hasStart = framed.hasEnd = true;
    framed.hasValue = true;
    framed.value = { 1, 6 };

    // A range leaves out its second number: { 3, 5 } marks 3 and 4, and 5 falls back to the value.
    Grid::Marks summed = framed;
    summed.checksumType = 1;
    summed.checksum = { 3, 5 };

    // No range is set for type 3: its byte is the one before the end byte, or the last one when
    // there is no end byte.
    Grid::Marks printable = framed;
    printable.checksumType = 3;

    Grid::Marks printableWithoutEnd = printable;
    printableWithoutEnd.hasEnd = false;

    for (const auto& c : { Case { framed, 1, Grid::framingColour }, Case { framed, 6, Grid::framingColour },
                           Case { framed, 2, Grid::valueColour }, Case { summed, 3, Grid::checksumColour },
                           Case { summed, 4, Grid::checksumColour }, Case { summed, 5, Grid::valueColour },
                           Case { printable, 5, Grid::checksumColour }, Case { printable, 4, Grid::valueColour },
                           Case { printableWithoutEnd, 6, Grid::checksumColour } })
        EXPECT_EQ (c.marks.colourAt (c.position, 6), juce::Colour (c.colour)) << c.position;

    Grid::Marks plain;
    EXPECT_TRUE (plain.colourAt (2, 6).isTransparent());
}

TEST (ThirdPartyByteGrid, OnlyPrintableBytesHaveACharacter)
{
    // The bytes sit on both edges of the printable range, 0x21 to 0x7e; a blank gets no caption.
    const juce::uint8 bytes[] { 0x41, 0x0d, 0x20, 0x21, 0x7e, 0x7f };
    const auto captions = Grid::characterCaptions (juce::MemoryBlock (bytes, sizeof (bytes)));
    EXPECT_EQ (captions, juce::StringArray ({ "A", "", "", "!", "~", "" }));
}
