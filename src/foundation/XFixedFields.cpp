/*
 * Converts between program values and the fixed-width fields of binary records. Text is written
 * either shortened at a character boundary or, through XcopyWholeStringToFixedBuffer, whole or not
 * at all; reading goes through XgetFixedBufferTextLength to find where the text ends. The number
 * writers shift bits out of the value, so their byte order does not depend on the machine.
 */
#include "foundation/XFixedFields.h"
#include "foundation/XUtf8Decoding.h"

#include <cstring>
#include <utility>

namespace XUtility
{
juce::String XgetStringFromFixedBuffer (const juce::uint8* field, int width)
{
    // Field bytes come from devices and files: never trust them to be UTF-8.
    return textFromUtf8Bytes (field, static_cast<size_t> (XgetFixedBufferTextLength (field, width)));
}

void XcopyStringToFixedBuffer (juce::uint8* field, int width, const juce::String& text)
{
    if (field == nullptr || width <= 0)
        return;

    const auto size = static_cast<size_t> (width);
    const auto kept = leadingUtf8Bytes (text, size);
    const auto copied = kept.getNumBytesAsUTF8();

    // The kept text is at most size bytes long. The fill below relies on that, because size -
    // copied is unsigned and would wrap.
    std::memcpy (field, kept.toRawUTF8(), copied);
    std::memset (field + copied, 0, size - copied);
}

bool XfitsFixedBuffer (const juce::String& text, int width)
{
    // A negative width is ruled out before the cast, which would turn it into a huge size that any
    // text fits.
    return width >= 0 && text.getNumBytesAsUTF8() <= static_cast<size_t> (width);
}

bool XcopyWholeStringToFixedBuffer (juce::uint8* field, int width, const juce::String& text)
{
    if (field == nullptr || width <= 0)
        return false;

    if (! XfitsFixedBuffer (text, width))
    {
        // Clearing the field keeps a refused text from leaving an earlier value behind.
        std::memset (field, 0, static_cast<size_t> (width));
        return false;
    }

    XcopyStringToFixedBuffer (field, width, text);
    return true;
}

void XcopyToEightByteField (juce::uint8* field, const void* source, int length)
{
    if (field == nullptr || source == nullptr || length < 0)
        return;

    const auto copied = static_cast<size_t> (juce::jmin (length, 8));
    std::memcpy (field, source, copied);
    std::memset (field + copied, 0, 8 - copied);
}

int XgetFixedBufferTextLength (const juce::uint8* field, int width)
{
    if (field == nullptr)
        return 0;

    int length = 0;

    // The width test comes first, so field[width] is never read, and a negative width gives 0. The
    // byte 0xFF does not occur in well-formed UTF-8, so stopping there cannot cut a valid text.
    while (length < width && field[length] != 0x00 && field[length] != 0xFF)
        ++length;

    return length;
}

void XreverseFourBytes (juce::uint8* bytes)
{
    if (bytes == nullptr)
        return;

    std::swap (bytes[0], bytes[3]);
    std::swap (bytes[1], bytes[2]);
}

void XwriteUInt32LittleEndian (juce::uint32 value, juce::uint8* output)
{
    if (output == nullptr)
        return;

    // 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        output[i] = static_cast<juce::uint8> (value >> (8 * i));
}

void XwriteUInt32BigEndian (juce::uint32 value, juce::uint8* output)
{
    if (output == nullptr)
        return;

    for (int i = 0; i < 4; ++i)
        output[i] = static_cast<juce::uint8> (value >> (8 * (3 - i)));
}

void XwriteUInt48BigEndian (juce::uint8* output, juce::uint64 value)
{
    if (output == nullptr)
        return;

    // The first shift is 40 bits and the last is 0, so bits 48 to 63 of the value are dropped.
    for (int i = 0; i < 6; ++i)
        output[i] = static_cast<juce::uint8> (value >> (8 * (5 - i)));
}

juce::String XgetIPAddressStringFromValue (juce::uint32 value)
{
    return juce::String ((value >> 24) & 0xFF) + "." + juce::String ((value >> 16) & 0xFF) + "."
         + juce::String ((value >> 8) & 0xFF) + "." + juce::String (value & 0xFF);
}
}
