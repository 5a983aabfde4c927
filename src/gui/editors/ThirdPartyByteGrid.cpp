/*
 * Paints message bytes as a grid of hex cells with a caption above each and a background colour
 * for its role. For each byte, paint asks cellBounds for the place and the marks for the colour.
 * Captions come from the caller, and characterCaptions can build them from the bytes.
 */
#include "gui/editors/ThirdPartyByteGrid.h"
#include "gui/widgets/TextFitting.h"

// Positions count from 1. The first match wins, so a framing byte keeps its colour even inside the
// checksum or value range.
juce::Colour ThirdPartyByteGrid::Marks::colourAt (int position, int size) const
{
    if ((hasStart && position == 1) || (hasEnd && position == size))
        return juce::Colour (framingColour);

    // Type 3 places the checksum in the last byte, or just before the end byte: position 9 of 10
    // with an end byte, otherwise 10. Type 0 marks none, and other types use the stored range.
    const bool isChecksum = checksumType == 3 ? position == (hasEnd ? size - 1 : size)
                                              : checksumType != 0 && checksum.contains (position);

    if (isChecksum)
        return juce::Colour (checksumColour);

    if (hasValue && value.contains (position))
        return juce::Colour (valueColour);

    return juce::Colours::transparentBlack;
}

juce::Rectangle<int> ThirdPartyByteGrid::cellBounds (const Layout& layout, int index)
{
    if (layout.startCellApart)
    {
        if (index == 0)
            return { layout.bodyLeft - cellWidth, layout.hexTop, cellWidth, cellHeight };

        // With the start byte set apart to the left, the body is numbered from the second byte, so
        // index 1 takes the first body cell and index cellsPerRow the last one of the first row.
        --index;
    }

    return { layout.bodyLeft + cellWidth * (index % cellsPerRow),
             layout.hexTop + rowSpacing * (index / cellsPerRow), cellWidth, cellHeight };
}

void ThirdPartyByteGrid::paint (juce::Graphics& g, const juce::MemoryBlock& bytes, const juce::StringArray& captions,
                                const Marks& marks, const Layout& layout)
{
    const auto size = (int) bytes.getSize();
    g.setFont (juce::Font (15.0f));

    for (int i = 0; i < size; ++i)
    {
        const auto cell = cellBounds (layout, i);
        const auto colour = marks.colourAt (i + 1, size);

        if (! colour.isTransparent())
        {
            g.setColour (colour);
            g.fillRect (cell);
        }

        g.setColour (juce::Colour (0xffff0000));
        // The caption sits one cell height above its byte. A StringArray returns an empty string
        // past its end, so a shorter caption list is fine.
        TextFitting::draw (g, captions[i], cell.translated (0, -cellHeight), juce::Justification::centred);

        g.setColour (juce::Colours::black);
        TextFitting::draw (g, juce::String::toHexString ((int) static_cast<const juce::uint8*> (bytes.getData())[i])
                        .paddedLeft ('0', 2), cell, juce::Justification::centred);
    }
}

juce::StringArray ThirdPartyByteGrid::characterCaptions (const juce::MemoryBlock& bytes)
{
    juce::StringArray captions;

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const auto byte = static_cast<const juce::uint8*> (bytes.getData())[i];
        // Codes 33 to 126 are the visible ASCII characters, without the space. Other bytes add an
        // empty string, so caption i still belongs to byte i.
        captions.add (byte >= 33 && byte <= 126 ? juce::String::charToString ((juce::juce_wchar) byte) : juce::String());
    }

    return captions;
}
