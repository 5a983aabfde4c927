#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The bytes of a message editor's last test, drawn by field: a total, for
    an incoming message whether the engine matched them, and one 20-pixel
    column per byte from x 190 in three rows (the field each byte belongs to,
    its character (a square above 0x7f, nothing for a control character),
    its hex digits).

    A plain value the message editor owns; drawing on the message thread.
*/
struct MessageTestDump
{
    static constexpr int firstByteX = 190;
    static constexpr int byteWidth = 20;
    static constexpr int rowSpacing = 20;
    /** The three rows and the captions take this much height. */
    static constexpr int height = 60;

    static constexpr juce::uint32 matchColour = 0xff007a00;
    static constexpr juce::uint32 mismatchColour = 0xffc00000;

    /** The bytes a field spans, labelled by the field's position in the message. */
    struct FieldBox
    {
        int field;
        juce::Range<int> bytes;
    };

    juce::MemoryBlock bytes;
    /** The engine's byte count per field; empty when the bytes did not match. */
    juce::Array<int> fieldByteCounts;
    bool incoming = false;

    bool isEmpty() const noexcept { return bytes.isEmpty(); }

    /** "Matching Message Data :" or "Not Match Message Data :" for incoming bytes, else empty. */
    juce::String getMatchCaption() const;

    /** One box per field that took bytes, in order, never past the bytes shown. */
    std::vector<FieldBox> getFieldBoxes() const;

    /** Draws the dump with its first row at top; nothing when it is empty. */
    void paint (juce::Graphics& g, int top) const;
};
