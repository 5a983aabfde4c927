#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Draws a third-party message as a grid of byte cells, 30 by 14 pixels, 15
    cells a row and rows 30 apart, with the colour marks the third-party
    screens share: framing bytes light blue, check-sum bytes blue, the value
    window cyan. Each cell shows its byte as two lower-case hex digits in black
    and, 14 pixels above, a caption in red (an entered token or a character).

    Positions are 1-based, as the parameter stores them. Pure drawing on the
    message thread; it keeps nothing.
*/
struct ThirdPartyByteGrid
{
    static constexpr int cellWidth = 30;
    static constexpr int cellHeight = 14;
    static constexpr int cellsPerRow = 15;
    static constexpr int rowSpacing = 30;

    static constexpr juce::uint32 framingColour = 0xff87a7ff;
    static constexpr juce::uint32 checksumColour = 0xff3757ff;
    static constexpr juce::uint32 valueColour = 0xff37ffff;

    /** Which bytes of a message are marked. */
    struct Marks
    {
        bool hasStart = false;
        bool hasEnd = false;
        int checksumType = 0;           ///< 0 none; 3 the one byte before the end byte
        juce::Range<int> checksum;      ///< [start, start + length) for types 1 and 2
        bool hasValue = false;
        juce::Range<int> value;         ///< [start, start + length)

        /** The cell colour of a 1-based position of a message of size bytes;
            transparent for an unmarked byte. */
        juce::Colour colourAt (int position, int size) const;
    };

    /** Where the grid goes: the hex row of the first row at hexTop; body
        cells from bodyLeft; with a separate start cell, the first byte stands
        alone at bodyLeft - 30 and the rows count only the bytes after it. */
    struct Layout
    {
        int bodyLeft = 0;
        int hexTop = 0;
        bool startCellApart = false;
    };

    /** The cell of a 0-based byte index (its hex row). */
    static juce::Rectangle<int> cellBounds (const Layout& layout, int index);

    /** Draws every byte with its mark and caption (captions may be fewer than
        bytes; missing ones draw nothing). */
    static void paint (juce::Graphics& g, const juce::MemoryBlock& bytes, const juce::StringArray& captions,
                       const Marks& marks, const Layout& layout);

    /** The printable character of each byte (33 to 126), else an empty caption. */
    static juce::StringArray characterCaptions (const juce::MemoryBlock& bytes);
};
