/*
 * Decodes the lines of a firmware image text into bytes, patches two texts into them and encodes
 * the lines back in place. The trailer reader supplies the line count and line length that the
 * intact check and the writer take. The check has to run before the writer, because the writer
 * replaces the very check digits that the check compares. All three pass the layout through
 * isLayoutInsideText before touching a line, so their line loops need no further bounds tests.
 */
#include "foundation/XFirmwareImage.h"

#include <new>
#include <vector>

namespace XUtility
{
namespace
{
    juce::uint8 hexDigitValue (char c) noexcept
    {
        if (c >= '1' && c <= '9')
            return static_cast<juce::uint8> (c - '0');

        if (c >= 'A' && c <= 'F')
            return static_cast<juce::uint8> (c - 'A' + 10);

        if (c >= 'a' && c <= 'f')
            return static_cast<juce::uint8> (c - 'a' + 10);

        // '0' arrives here along with every character that is no hex digit, so callers cannot tell
        // a damaged character from a zero.
        return 0;
    }

    char upperCaseHexDigit (int value) noexcept
    {
        return "0123456789ABCDEF"[value & 0xF];
    }

    // The trailer is part of the file: never let it point past the text.
    bool isLayoutInsideText (size_t textLength, juce::int64 numLines, juce::int64 lineLength) noexcept
    {
        // This test must come first: the subtraction at the end is unsigned and would wrap for a
        // text shorter than the trailer.
        if (textLength < XfirmwareImageTrailerLength || textLength > XmaxFirmwareImageTextLength)
            return false;

        // The shortest line, 4 characters, is one digit pair and two check digits. An odd length
        // would leave a digit without its partner.
        if (lineLength < 4 || (lineLength % 2) != 0 || numLines < 0)
            return false;

        // The product of two int values fits in 64 bits, so it cannot overflow. Spare characters
        // between the last line and the trailer are accepted.
        return numLines * lineLength <= static_cast<juce::int64> (textLength - XfirmwareImageTrailerLength);
    }

    void copyTextIntoImage (std::vector<juce::uint8>& image, size_t offset, const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();

        for (size_t i = 0; i < size && offset + i < image.size(); ++i)
            image[offset + i] = static_cast<juce::uint8> (bytes[i]);
    }
}

juce::uint8 XhexCharsToByte (char high, char low) noexcept
{
    return static_cast<juce::uint8> ((hexDigitValue (high) << 4) | hexDigitValue (low));
}

bool XreadFirmwareImageTrailer (const char* imageText, size_t textLength,
                                int& numLines, int& lineLength,
                                juce::uint8& firstCode, juce::uint8& secondCode) noexcept
{
    // The length is checked here as well as in isLayoutInsideText, because the trailer's address
    // is computed from it before the layout is known.
    if (imageText == nullptr || textLength < XfirmwareImageTrailerLength || textLength > XmaxFirmwareImageTextLength)
        return false;

    const char* trailer = imageText + textLength - XfirmwareImageTrailerLength;
    // Each number is two bytes, high byte first: the digits "0200" give 2 * 256 + 0 = 512.
    const int lines = XhexCharsToByte (trailer[0], trailer[1]) * 256 + XhexCharsToByte (trailer[2], trailer[3]);
    const int length = XhexCharsToByte (trailer[4], trailer[5]) * 256 + XhexCharsToByte (trailer[6], trailer[7]);

    if (! isLayoutInsideText (textLength, lines, length))
        return false;

    numLines = lines;
    lineLength = length;
    firstCode = XhexCharsToByte (trailer[8], trailer[9]);
    secondCode = XhexCharsToByte (trailer[10], trailer[11]);
    return true;
}

bool XwriteTextsIntoFirmwareImage (char* imageText, size_t textLength, int numLines, int lineLength,
                                   const juce::String& firstText, const juce::String& secondText)
{
    if (imageText == nullptr || ! isLayoutInsideText (textLength, numLines, lineLength))
        return false;

    const auto lines = static_cast<size_t> (numLines);
    const auto lineChars = static_cast<size_t> (lineLength);
    const size_t bytesPerLine = (lineChars - 2) / 2;

    std::vector<juce::uint8> image;

    try
    {
        // The allocation comes before the first write to imageText, so a failure leaves the text
        // as it was. The zero fill is needed because each byte is put together from two nibbles by
        // OR.
        image.assign (lines * bytesPerLine, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    for (size_t line = 0; line < lines; ++line)
    {
        const char* digits = imageText + line * lineChars;
        auto* bytes = image.data() + line * bytesPerLine;

        for (size_t pair = 0; pair < bytesPerLine; ++pair)
        {
            // With two bytes per line, the digits "2341" decode like this: pair 0 gives byte 0 the
            // low nibble 2 and byte 1 the high nibble 3, pair 1 gives byte 1 the low nibble 4 and
            // byte 0 the high nibble 1. The bytes are 0x12 and 0x34.
            bytes[pair] |= hexDigitValue (digits[2 * pair]);
            bytes[bytesPerLine - 1 - pair] |= static_cast<juce::uint8> (hexDigitValue (digits[2 * pair + 1]) << 4);
        }
    }

    copyTextIntoImage (image, XfirmwareImageFirstTextOffset, firstText);
    copyTextIntoImage (image, XfirmwareImageSecondTextOffset, secondText);

    // Encoding starts only after all lines are decoded and both texts are in, since a text may run
    // across a line boundary.
    for (size_t line = 0; line < lines; ++line)
    {
        char* digits = imageText + line * lineChars;
        const auto* bytes = image.data() + line * bytesPerLine;
        unsigned int sum = 0;

        for (size_t pair = 0; pair < bytesPerLine; ++pair)
        {
            digits[2 * pair] = upperCaseHexDigit (bytes[pair]);
            digits[2 * pair + 1] = upperCaseHexDigit (bytes[bytesPerLine - 1 - pair] >> 4);
            // The sum covers the characters just written, not the old ones. For "2341" it is 0x32
            // + 0x33 + 0x34 + 0x31 = 0xCA, so the line ends in "CA".
            sum += static_cast<unsigned char> (digits[2 * pair]) + static_cast<unsigned char> (digits[2 * pair + 1]);
        }

        digits[2 * bytesPerLine] = upperCaseHexDigit (static_cast<int> ((sum >> 4) & 0xF));
        digits[2 * bytesPerLine + 1] = upperCaseHexDigit (static_cast<int> (sum & 0xF));
    }

    return true;
}

bool areFirmwareImageLinesIntact (const char* imageText, size_t textLength, int numLines, int lineLength) noexcept
{
    if (imageText == nullptr || ! isLayoutInsideText (textLength, numLines, lineLength))
        return false;

    const auto lineChars = static_cast<size_t> (lineLength);
    const size_t dataChars = lineChars - 2;

    for (size_t line = 0; line < static_cast<size_t> (numLines); ++line)
    {
        const char* digits = imageText + line * lineChars;
        unsigned int sum = 0;

        // Character codes are summed, not digit values, so an 'a' in place of an 'A' changes the
        // sum by 32 and fails the line. The check digits themselves are compared by value and may
        // have either case.
        for (size_t i = 0; i < dataChars; ++i)
            sum += static_cast<unsigned char> (digits[i]);

        if (XhexCharsToByte (digits[dataChars], digits[dataChars + 1]) != static_cast<juce::uint8> (sum & 0xFF))
            return false;
    }

    return true;
}
}
