/*
 * Accumulates a message checksum piece by piece, then writes it into a checksum field or compares
 * a received field with it. add and addZeros feed the accumulator of the kind they are given and
 * make that kind current. write and matches both get their bytes from byteAt, so building and
 * checking agree on the layout, and carriesChecksum tells matches which positions count.
 */
#include "thirdparty/GenericChecksum.h"

#include "protocol/XGenericFieldTypes.h"

void GenericChecksum::add (int kindOfField, const juce::uint8* bytes, int count) noexcept
{
    kind = kindOfField;

    for (int i = 0; i < count; ++i)
    {
        const auto byte = bytes[i];

        switch (kind)
        {
            case GenericChecksumType::byteSum:
            case GenericChecksumType::korvel:
                sum += byte;
                break;

            case GenericChecksumType::crc16:
                crc ^= byte;

                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 1) != 0 ? (juce::uint16) ((crc >> 1) ^ 0xA001) : (juce::uint16) (crc >> 1);

                break;

            case GenericChecksumType::byteXor:
                xorByte ^= byte;
                break;

            default:
                break;
        }
    }
}

void GenericChecksum::addZeros (int kindOfField, int count) noexcept
{
    static constexpr juce::uint8 zeros[64] {};

    // Feeds the zeros in blocks of at most 64, so 100 go in as 64 and then 36. They leave the sum
    // and the XOR as they were but still shift a non-zero CRC register.
    for (int done = 0; done < count; done += (int) sizeof (zeros))
        add (kindOfField, zeros, juce::jmin ((int) sizeof (zeros), count - done));

    // With a count of zero the loop never calls add, so the kind has to be set here too.
    kind = kindOfField;
}

juce::uint8 GenericChecksum::byteAt (int position, int width, bool littleEndian) const noexcept
{
    const int fromEnd = width - 1 - position;

    switch (kind)
    {
        case GenericChecksumType::byteSum:
            // Shifting a 32-bit value by 32 or more is undefined, so bytes further than four from
            // the end are answered as zero.
            return fromEnd < 4 ? (juce::uint8) (sum >> (8 * fromEnd)) : 0;

        case GenericChecksumType::korvel:
            // A sum of 300 gives 44 after mod 256, stays 44 after mod 96, and is sent as 76.
            return position == 0 ? (juce::uint8) ((sum % 256) % 96 + 32) : 0;

        case GenericChecksumType::crc16:
        {
            const auto value = littleEndian ? juce::ByteOrder::swap (crc) : crc;
            return fromEnd == 0 ? (juce::uint8) value : (fromEnd == 1 ? (juce::uint8) (value >> 8) : 0);
        }

        case GenericChecksumType::byteXor:
            return position == 0 ? xorByte : 0;

        default:
            return 0;
    }
}

bool GenericChecksum::carriesChecksum (int position, int width) const noexcept
{
    switch (kind)
    {
        case GenericChecksumType::byteSum:  return true;
        case GenericChecksumType::korvel:
        case GenericChecksumType::byteXor:  return position == 0;
        case GenericChecksumType::crc16:    return width - 1 - position < 2;
        default:                            return false;
    }
}

void GenericChecksum::write (juce::uint8* field, int width, bool littleEndian) const noexcept
{
    for (int i = 0; i < width; ++i)
        field[i] = byteAt (i, width, littleEndian);
}

bool GenericChecksum::matches (const juce::uint8* field, int width, bool littleEndian) const noexcept
{
    // A kind without checksum positions compares nothing, so the field matches.
    for (int i = 0; i < width; ++i)
        if (carriesChecksum (i, width) && field[i] != byteAt (i, width, littleEndian))
            return false;

    return true;
}
