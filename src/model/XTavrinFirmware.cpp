/*
 * Holds a firmware image in memory and works on the six characters at its end, a four-character
 * type code followed by a two-character sub code, both in hex. Loading replaces the image and its
 * kind together, and only after a complete read, so a failed load leaves the earlier firmware in
 * place. Checking and rewriting the type code then work on the held image and first make sure that
 * it is long enough for the tag.
 */
#include "model/XTavrinFirmware.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XDataHolderFiles.h"

namespace
{
    constexpr int invalidSizeMessageRow = 211;
    constexpr int invalidTypeMessageRow = 213;
    // Counted back from the end: in an image of 1000 bytes the type code starts at offset 994 and
    // the sub code at 998.
    constexpr size_t tagLength = 6;
    constexpr size_t typeCodeLength = 4;
    constexpr size_t subCodeLength = 2;

    // Hex digits in order; every other character is skipped, so a code padded
    // with blanks reads like one padded with zeros.
    juce::uint32 readTagCode (const juce::uint8* characters, size_t length)
    {
        // For a blank followed by "1a2" the value runs 0, 1, 26, 418, which is 0x1A2.
        juce::uint32 value = 0;

        for (size_t i = 0; i < length; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) characters[i]);

            if (digit >= 0)
                value = value * 16 + (juce::uint32) digit;
        }

        return value;
    }

    // Works by length because the tag has no terminating zero.
    juce::String tagCharacters (const juce::uint8* characters, size_t length)
    {
        juce::String text;

        for (size_t i = 0; i < length; ++i)
            text += (juce::juce_wchar) characters[i];

        return text;
    }

    // Shows the stored characters unchanged beside the expected code in hex without padding:
    // "01a2" against 0x1B3 ends in "0x01a2->1b3".
    juce::String typeMismatchText (const juce::uint8* stored, size_t length, juce::uint32 expected)
    {
        return XTextLookup::XgetInstance().XgetMessageText (invalidTypeMessageRow)
               + "0x" + tagCharacters (stored, length) + "->" + juce::String::toHexString ((int) expected);
    }
}

XTavrinFirmware::XTavrinFirmware() = default;
XTavrinFirmware::~XTavrinFirmware() = default;

XTavrinFirmware::FileRead XTavrinFirmware::readFirmwareFile (const juce::String& path, juce::MemoryBlock& bytes)
{
    switch (DataHolderFiles::readWholeFile (DataHolderFiles::fileFromPath (path), (juce::int64) maxFileSize, bytes))
    {
        case XUtility::RegularFileRead::read:               return FileRead::read;
        case XUtility::RegularFileRead::tooLarge:           return FileRead::tooLarge;
        case XUtility::RegularFileRead::unreadable:         return FileRead::shortRead;
        // These three share one outcome, as the caller treats them alike.
        case XUtility::RegularFileRead::missing:
        case XUtility::RegularFileRead::notARegularFile:
        case XUtility::RegularFileRead::outsideFolder:      break;
    }

    return FileRead::unusable;
}

// The error text is set for a size failure; a file that cannot be read gives false and leaves the
// text untouched.
bool XTavrinFirmware::XloadFirmwareFile (int newKind, const juce::String& path, juce::String& errorText)
{
    juce::MemoryBlock bytes;
    const auto outcome = readFirmwareFile (path, bytes);

    if (outcome == FileRead::unusable || outcome == FileRead::shortRead)
        return false;

    if (outcome == FileRead::tooLarge || bytes.getSize() == 0)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XTavrinFirmware::XloadFirmwareFile: invalid firmware size for file:"
                                         + DataHolderFiles::fileFromPath (path).getFullPathName());
        errorText = XTextLookup::XgetInstance().XgetMessageText (invalidSizeMessageRow);
        return false;
    }

    // The swap avoids copying the image; the previous one is released with the local block.
    data.swapWith (bytes);
    kind = newKind;
    return true;
}

// The sub code is checked first, so when both codes differ the message names the sub code.
bool XTavrinFirmware::XverifyFirmwareType (juce::uint16 typeCode, juce::uint8 subCode, juce::String& errorText)
{
    // A shorter image would put the tag pointer before the start of the buffer.
    if (data.getSize() < tagLength)
    {
        errorText = XTextLookup::XgetInstance().XgetMessageText (invalidSizeMessageRow);
        return false;
    }

    const auto* tag = static_cast<const juce::uint8*> (data.getData()) + data.getSize() - tagLength;
    const auto* storedSubCode = tag + typeCodeLength;

    if ((readTagCode (storedSubCode, subCodeLength) & 0xFF) != subCode)
    {
        errorText = typeMismatchText (storedSubCode, subCodeLength, subCode);
        return false;
    }

    if (readTagCode (tag, typeCodeLength) != typeCode)
    {
        errorText = typeMismatchText (tag, typeCodeLength, typeCode);
        return false;
    }

    return true;
}

// Overwrites the type code in memory and leaves the sub code alone; an image too short for a tag
// stays unchanged.
void XTavrinFirmware::XreplaceFirmwareTypeCode (juce::uint16 value)
{
    if (data.getSize() < tagLength)
        return;

    // A 16-bit value has at most four hex digits, so padding gives exactly four characters: 0x1A2
    // becomes a blank and "1a2", which readTagCode reads back as 0x1A2.
    const auto code = juce::String::toHexString ((int) value).paddedLeft (' ', (int) typeCodeLength);
    auto* tag = static_cast<juce::uint8*> (data.getData()) + data.getSize() - tagLength;

    for (size_t i = 0; i < typeCodeLength; ++i)
        tag[i] = (juce::uint8) code[(int) i];
}
