/*
 * Turns the text form, a decimal count, a "." and six-bit characters, back into bytes. The count
 * is parsed and held against both the size limit and what the characters can carry before a buffer
 * is allocated. The bytes are then built in a separate block that replaces the caller's only at
 * the end, so each early return leaves the caller's block untouched.
 */
#include "foundation/XMemoryBlockText.h"

#include "foundation/XLog.h"

namespace
{
    // The position of a character in the alphabet; -1 for any other character.
    int sixBitValue (juce::juce_wchar character) noexcept
    {
        if (character == '.')  return 0;
        if (character >= 'A' && character <= 'Z')  return 1 + (int) (character - 'A');
        if (character >= 'a' && character <= 'z')  return 27 + (int) (character - 'a');
        if (character >= '0' && character <= '9')  return 53 + (int) (character - '0');
        if (character == '+')  return 63;
        return -1;
    }

    // The count before the "."; -1 when it is not plain decimal or exceeds the limit.
    juce::int64 readCount (const juce::String& countText) noexcept
    {
        // Without this, a text starting with "." would pass as a count of 0.
        if (countText.isEmpty())
            return -1;

        juce::int64 count = 0;

        for (auto character : countText)
        {
            if (character < '0' || character > '9')
                return -1;

            count = count * 10 + (character - '0');

            // Tested after each digit, so count cannot overflow however long the digit string is.
            if (count > XUtility::maxMemoryBlockTextBytes)
                return -1;
        }

        return count;
    }

    void refuse (const juce::String& reason)
    {
        XUtility::XlogMessageString (XUtility::XlogWarning, "XUtility::decodeMemoryBlockText: " + reason);
    }
}

XUtility::MemoryBlockTextResult XUtility::decodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& block)
{
    const int dot = text.indexOfChar ('.');

    if (dot < 0)
        return MemoryBlockTextResult::notBlockText;

    const auto count = readCount (text.substring (0, dot));
    const auto characters = text.substring (dot + 1);
    // Rounded down: 3 characters carry 18 bits, so 2 bytes. Characters skipped later count here
    // too.
    const auto capacity = (juce::int64) characters.length() * 6 / 8;

    if (count < 0)
    {
        refuse ("the byte count is not a decimal number up to " + juce::String (maxMemoryBlockTextBytes));
        return MemoryBlockTextResult::refused;
    }

    if (count > capacity)
    {
        refuse ("the byte count " + juce::String (count) + " exceeds the " + juce::String (capacity)
                + " bytes its characters hold");
        return MemoryBlockTextResult::refused;
    }

    // Zero-filled because the loop below only sets bits and never clears one.
    juce::MemoryBlock decoded ((size_t) count, true);
    auto* bytes = static_cast<juce::uint8*> (decoded.getData());
    const auto totalBits = count * 8;
    juce::int64 bit = 0;

    for (auto character : characters)
    {
        const int value = sixBitValue (character);

        if (value < 0)
            continue;

        // Lowest bit first: "1.AB" has the values 1 and 2, which set bits 0 and 7 and give the
        // byte 0x81.
        for (int i = 0; i < 6 && bit < totalBits; ++i, ++bit)
            if ((value >> i) & 1)
                bytes[bit / 8] = (juce::uint8) (bytes[bit / 8] | (1 << (bit % 8)));

        if (bit >= totalBits)
            break;
    }

    block = std::move (decoded);
    return MemoryBlockTextResult::decoded;
}
