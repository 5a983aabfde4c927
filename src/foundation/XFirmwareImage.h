#pragma once

#include <juce_core/juce_core.h>

/**
    The hexadecimal text images of USB firmware (".img" files).

    An image text is a run of lines with nothing between them, then a
    14-character trailer: the number of lines (four hex digits), the line
    length L in characters (four hex digits), the two code bytes of the board
    the image is for (two hex digits each) and two characters not read. A line
    carries n = (L - 2) / 2 image bytes as n digit pairs, pair j holding the
    low nibble of byte j and the high nibble of byte n - 1 - j, followed by two
    check digits: the sum of the line's 2n digit codes modulo 256, high nibble
    first. Line 0 holds image bytes 0 to n - 1, line 1 the next n, and so on.

    Hex digits read '1'-'9', 'A'-'F' and 'a'-'f' as their values and every
    other character, '0' included, as 0.

    The trailer comes with the file and is not trusted: both functions check it
    against the text's real length (14 to 0x20100E characters, L even and at
    least 4, all lines before the trailer) and refuse, changing nothing, when
    it does not fit.

    Stateless; any thread. The caller keeps the text unchanged by others
    during the call. Nothing logs.
*/
namespace XUtility
{
    /** Characters in the trailer at the end of an image text. */
    constexpr size_t XfirmwareImageTrailerLength = 14;

    /** The longest image text, trailer included. */
    constexpr size_t XmaxFirmwareImageTextLength = 0x20100E;

    /** Where the two texts go in the image bytes; the first has 48 bytes
        before the second begins. */
    constexpr size_t XfirmwareImageFirstTextOffset = 0x4000;
    constexpr size_t XfirmwareImageSecondTextOffset = 0x4030;

    /** The byte of two hex digit characters: high value * 16 + low value. */
    juce::uint8 XhexCharsToByte (char high, char low) noexcept;

    /** Reads the trailer at the end of the text. Returns false, leaving the
        outputs untouched, for a null text, a length outside 14 to 0x20100E, or
        a trailer whose line length is odd or below 4 or whose lines do not fit
        in the text before the trailer. */
    bool XreadFirmwareImageTrailer (const char* imageText, size_t textLength,
                                    int& numLines, int& lineLength,
                                    juce::uint8& firstCode, juce::uint8& secondCode) noexcept;

    /** Writes the bytes of two texts (no terminator) into the image, the first
        at image byte 0x4000 and then the second at 0x4030, and re-encodes
        every line in place: digits come back upper case, characters that were
        no hex digit come back as '0', and every line gets fresh check digits.
        A first text longer than 48 bytes runs into the second's place, where
        the second wins; bytes past the image's last line are dropped. The
        text keeps its length.

        numLines and lineLength are the trailer's values. Returns false and
        changes nothing when they do not fit the text (checked as the trailer
        reader checks them) or the work image cannot be allocated.
    */
    bool XwriteTextsIntoFirmwareImage (char* imageText, size_t textLength, int numLines, int lineLength,
                                       const juce::String& firstText, const juce::String& secondText);

    /** True when every line's two check digits, read as a byte, equal the sum
        of its data digit codes modulo 256: the image came as it was made.
        Check before XwriteTextsIntoFirmwareImage, which writes fresh check
        digits over damaged lines as well. numLines and lineLength are the
        trailer's values; false when they do not fit the text. */
    bool areFirmwareImageLinesIntact (const char* imageText, size_t textLength, int numLines, int lineLength) noexcept;
}
