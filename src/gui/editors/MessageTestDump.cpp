/*
 * Draws a message's bytes as aligned rows of field numbers, ASCII and hex, with a total and, for
 * an incoming message, a caption telling whether it matched. An empty fieldByteCounts stands for
 * no match and also means no field boxes. getFieldBoxes turns the counts into byte ranges, which
 * paint scales by byteWidth so that each box covers the columns of its own bytes.
 */
#include "gui/editors/MessageTestDump.h"
#include "gui/widgets/TextFitting.h"

juce::String MessageTestDump::getMatchCaption() const
{
    if (! incoming)
        return {};

    return fieldByteCounts.isEmpty() ? "Not Match Message Data :" : "Matching Message Data :";
}

std::vector<MessageTestDump::FieldBox> MessageTestDump::getFieldBoxes() const
{
    std::vector<FieldBox> boxes;
    const int total = (int) bytes.getSize();
    int start = 0;

    // Counts 2, 0, 5 over 6 bytes give field 0 bytes 0 to 1, no box for field 1, and field 2 bytes
    // 2 to 5, its count cut from 5 to 4.
    for (int field = 0; field < fieldByteCounts.size() && start < total; ++field)
    {
        const int count = juce::jmin (fieldByteCounts[field], total - start);

        if (count > 0)
            boxes.push_back ({ field, { start, start + count } });

        // A negative count moves nothing, so the ranges cannot overlap.
        start += juce::jmax (0, count);
    }

    return boxes;
}

void MessageTestDump::paint (juce::Graphics& g, int top) const
{
    if (isEmpty())
        return;

    const int rowHeight = rowSpacing - 2;
    g.setFont (juce::Font (12.0f));
    g.setColour (juce::Colours::black);
    TextFitting::draw (g, "Total: " + juce::String ((int) bytes.getSize()) + " bytes", { 5, top, 120, rowHeight }, juce::Justification::centredLeft);

    if (incoming)
    {
        g.setColour (juce::Colour (fieldByteCounts.isEmpty() ? mismatchColour : matchColour));
        TextFitting::draw (g, getMatchCaption(), { 5, top + rowSpacing, 122, rowHeight }, juce::Justification::centredLeft, 1);
    }

    g.setColour (juce::Colours::black);
    const char* const headings[] = { "Field # :", "ASCII :", "Hex :" };

    for (int row = 0; row < 3; ++row)
        TextFitting::draw (g, headings[row], { 130, top + rowSpacing * row, 58, rowHeight }, juce::Justification::centredRight);

    for (const auto& box : getFieldBoxes())
    {
        const juce::Rectangle<int> area (firstByteX + byteWidth * box.bytes.getStart(), top,
                                         byteWidth * box.bytes.getLength(), rowHeight);
        // The colour goes by field number, not box position: when field 1 has no box, fields 0 and
        // 2 stand side by side in the same colour and the outline parts them.
        g.setColour (juce::Colour (box.field % 2 == 0 ? 0xffd8e4f0 : 0xffb8c8dc));
        g.fillRect (area);
        g.setColour (juce::Colour (0xff555555));
        g.drawRect (area);
        g.setColour (juce::Colours::black);
        TextFitting::draw (g, juce::String (box.field), area, juce::Justification::centred);
    }

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    for (int i = 0; i < (int) bytes.getSize(); ++i)
    {
        // Byte 0x41 shows A above 41, 0x0d an empty cell above 0d, and 0xe4 a small square above
        // e4.
        const juce::Rectangle<int> ascii (firstByteX + byteWidth * i, top + rowSpacing, byteWidth, rowHeight);

        // Control characters have no glyph; they leave the cell empty.
        if (data[i] >= 0x20 && data[i] < 0x80)
            TextFitting::draw (g, juce::String::charToString ((juce::juce_wchar) data[i]), ascii, juce::Justification::centred);
        else if (data[i] >= 0x80)
            g.fillRect (ascii.withSizeKeepingCentre (6, 6));

        TextFitting::draw (g, juce::String::formatted ("%02x", data[i]), ascii.translated (0, rowSpacing), juce::Justification::centred);
    }
}
