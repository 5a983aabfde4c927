#pragma once

#include <juce_core/juce_core.h>

/**
    The running checksum of one generated or received generic message: a
    32-bit byte sum (kinds 0 and 1), a CRC-16/ARC register (kind 2) and a
    byte XOR (kind 3), fed field by field, and the kind in force, which is
    the CS_TYPE last set by a summed field or the checksum field.

    What it writes into a checksum field's bytes, by kind: 0 the sum
    big-endian in the field's width (its low bytes only); 1 one printable
    character, (sum mod 256) mod 96 + 32, in the first byte; 2 the CRC in the
    last two bytes, high byte first, or low byte first for a little-endian
    field; 3 the XOR byte in the first byte. Every other byte is zero, and a
    kind outside 0-3 writes zeros only and checks nothing.

    A plain value, one per message pass; any thread.
*/
class GenericChecksum
{
public:
    /** Forgets every byte and sets the kind to 0. */
    void reset() noexcept                           { *this = {}; }

    void setKind (int newKind) noexcept             { kind = newKind; }
    int getKind() const noexcept                    { return kind; }

    /** Makes kindOfField the kind in force and adds the bytes to its accumulator. */
    void add (int kindOfField, const juce::uint8* bytes, int count) noexcept;

    /** The same for count zero bytes: what a checksum field holds while the
        sum is taken, whatever arrived in it. */
    void addZeros (int kindOfField, int count) noexcept;

    /** Fills the checksum field's width bytes with the checksum of the kind in force. */
    void write (juce::uint8* field, int width, bool littleEndian) const noexcept;

    /** True when the received checksum field holds the checksum of the kind in
        force in the bytes that carry it. */
    bool matches (const juce::uint8* field, int width, bool littleEndian) const noexcept;

private:
    juce::uint8 byteAt (int position, int width, bool littleEndian) const noexcept;
    bool carriesChecksum (int position, int width) const noexcept;

    int kind = 0;
    juce::uint32 sum = 0;
    juce::uint16 crc = 0;
    juce::uint8 xorByte = 0;
};
