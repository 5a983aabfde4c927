/*
 * Tests the reading, rewriting and checking of a firmware image held as text: lines of hex digits
 * with two check digits each, followed by a 14-character trailer. The helpers form a small
 * independent codec, so expected images are built from plain bytes rather than by the code under
 * test. A typical test makes pattern bytes, encodes them, runs an XUtility function on an exactly
 * sized heap copy and compares the whole text with a fresh encoding of the expected bytes. Refusal
 * tests also check that neither the outputs nor the image changed.
 */
#include "foundation/XFirmwareImage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    const char* const hexDigits = "0123456789ABCDEF";

    // Gives 0 for '0' and for every non-hex character alike, so decodeLines can predict what a
    // damaged digit turns into.
    int digitValue (char c)
    {
        if (c >= '1' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return 0;
    }

    // Adds the character codes of the digits, not their values, and keeps the low 8 bits as two
    // upper-case digits. "2341" sums to 0x32 + 0x33 + 0x34 + 0x31 = 0xCA, giving "CA". Letter case
    // therefore matters to the sum.
    std::string checkDigits (const std::string& digits)
    {
        unsigned sum = 0;

        for (auto c : digits)
            sum += static_cast<unsigned char> (c);

        return { hexDigits[(sum >> 4) & 0xF], hexDigits[sum & 0xF] };
    }

    // The image lines of the bytes, n bytes per line, in the firmware text layout.
    std::string encodeLines (const Bytes& bytes, size_t n)
    {
        std::string text;

        // The size must be a multiple of n, and n above 0, because each pass reads n full bytes.
        for (size_t start = 0; start < bytes.size(); start += n)
        {
            std::string digits;

            for (size_t j = 0; j < n; ++j)
            {
                // Low halves run forwards through the line while high halves run backwards, so one
                // byte's two digits usually lie apart. With n = 2, the bytes 12 34 become "2341",
                // then the check digits "CA".
                digits += hexDigits[bytes[start + j] & 0xF];
                digits += hexDigits[bytes[start + n - 1 - j] >> 4];
            }

            text += digits + checkDigits (digits);
        }

        return text;
    }

    // Reverses encodeLines but steps over the check digits without comparing them, so it also
    // decodes lines whose check digits are wrong.
    Bytes decodeLines (const std::string& text, size_t numLines, size_t n)
    {
        Bytes bytes (numLines * n, 0);

        for (size_t line = 0; line < numLines; ++line)
        {
            const auto* digits = text.data() + line * (2 * n + 2);

            for (size_t j = 0; j < n; ++j)
            {
                // The halves of a byte arrive in different passes, hence the OR into storage that
                // starts as zeros.
                bytes[line * n + j] |= static_cast<juce::uint8> (digitValue (digits[2 * j]));
                bytes[line * n + n - 1 - j] |= static_cast<juce::uint8> (digitValue (digits[2 * j + 1]) << 4);
            }
        }

        return bytes;
    }

    // Four fields of 4, 4, 2 and 2 hex digits plus CR LF make 14 characters, which fit the buffer
    // with their terminator. The counts must stay within 0xFFFF to keep that width.
    std::string trailer (unsigned numLines, unsigned lineLength, unsigned first, unsigned second)
    {
        char text[16];
        std::snprintf (text, sizeof (text), "%04X%04X%02X%02X\r\n", numLines, lineLength, first, second);
        return text;
    }

    // The i / 251 term stops the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1. A line written to the wrong place thus shows up in the comparison.
    Bytes patternBytes (size_t size)
    {
        Bytes bytes (size);

        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<juce::uint8> ((i * 37 + i / 251) & 0xFF);

        return bytes;
    }

    // A whole image text for the bytes (a multiple of n of them).
    std::string makeImage (const Bytes& bytes, size_t n)
    {
        const auto lines = static_cast<unsigned> (bytes.size() / n);
        return encodeLines (bytes, n) + trailer (lines, static_cast<unsigned> (2 * n + 2), 0x01, 0x2C);
    }

    // Writes only the text's own characters, with no terminator or padding, and stops at the end
    // of the bytes.
    void overwrite (Bytes& bytes, size_t offset, const std::string& text)
    {
        for (size_t i = 0; i < text.size() && offset + i < bytes.size(); ++i)
            bytes[offset + i] = static_cast<juce::uint8> (text[i]);
    }

    // Heap storage of exactly the text's size, so a read or write past the end shows under ASan.
    std::vector<char> exactCopy (const std::string& text)
    {
        return std::vector<char> (text.begin(), text.end());
    }

    std::string asString (const std::vector<char>& text)
    {
        return { text.begin(), text.end() };
    }

    // The starting values are markers that isUntouched looks for. The trailer's counts are
    // unsigned hex, so -7 cannot come from reading one.
    struct Trailer
    {
        int numLines = -7, lineLength = -7;
        juce::uint8 first = 0xEE, second = 0xEE;
    };

    bool readTrailer (const std::string& text, Trailer& t)
    {
        const auto copy = exactCopy (text);
        return XUtility::XreadFirmwareImageTrailer (copy.data(), copy.size(), t.numLines, t.lineLength, t.first, t.second);
    }

    bool isUntouched (const Trailer& t)
    {
        return t.numLines == -7 && t.lineLength == -7 && t.first == 0xEE && t.second == 0xEE;
    }
}

//==============================================================================
TEST (FirmwareHexDigits, AnyOtherCharacterCountsAsZero)
{
    struct Case { char high, low; int value; };
    // Covers both cases of letters, a null character and a byte above 0x7F, which is negative
    // where char is signed. One bad digit clears only its own half: ' ' and '7' give 0x07.
    const Case cases[] = {
        { 'A', 'F', 0xAF }, { 'a', 'f', 0xAF }, { 'F', 'F', 0xFF }, { '9', '1', 0x91 },
        { '0', '0', 0x00 }, { ' ', '7', 0x07 }, { 'g', 'G', 0x00 }, { '7', '\0', 0x70 },
        { 'x', 'B', 0x0B }, { '\xC3', 'c', 0x0C },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XhexCharsToByte (c.high, c.low), c.value) << "'" << c.high << c.low << "'";
}

//==============================================================================
TEST (FirmwareTrailer, ReadsLinesLengthAndBoardCode)
{
    const auto lines = encodeLines (patternBytes (64), 16);
    ASSERT_EQ (lines.size(), 136u);

    // 0x0022 is 34, or 2 * 16 + 2 characters per line, and 4 such lines fill the 136 characters
    // before the trailer.
    for (const auto* fields : { "00040022012C", "00040022012c" })
    {
        Trailer t;
        ASSERT_TRUE (readTrailer (lines + fields + "\r\n", t)) << fields;
        EXPECT_EQ (t.numLines, 4) << fields;
        EXPECT_EQ (t.lineLength, 34) << fields;
        EXPECT_EQ (t.first, 1) << fields;
        EXPECT_EQ (t.second, 44) << fields;
        EXPECT_EQ (t.first * 256 + t.second, 300) << fields;
    }
}

// Both limits are inclusive. The trailer declares 0 lines, so the filler in front of it shows that
// text not covered by the declared lines is accepted.
TEST (FirmwareTrailer, TextLengthMustLieBetween14And0x20100E)
{
    const std::string emptyImage = "00000004ABCD\r\n";

    struct Case { const char* name; std::string text; bool ok; };
    const Case cases[] = {
        { "13 characters",        emptyImage.substr (1),                                          false },
        { "14 characters",        emptyImage,                                                     true },
        { "at the limit",         std::string (0x20100E - 14, '0') + emptyImage,                 true },
        { "one above the limit",  std::string (0x20100F - 14, '0') + emptyImage,                 false },
    };

    for (const auto& c : cases)
    {
        Trailer t;
        EXPECT_EQ (readTrailer (c.text, t), c.ok) << c.name;

        if (c.ok)
        {
            EXPECT_EQ (t.numLines, 0) << c.name;
            EXPECT_EQ (t.lineLength, 4) << c.name;
            EXPECT_EQ (t.first, 0xAB) << c.name;
            EXPECT_EQ (t.second, 0xCD) << c.name;
        }
        else
        {
            EXPECT_TRUE (isUntouched (t)) << c.name;
        }
    }

    Trailer t;
    EXPECT_FALSE (XUtility::XreadFirmwareImageTrailer (nullptr, 14, t.numLines, t.lineLength, t.first, t.second));
    EXPECT_TRUE (isUntouched (t));
}

TEST (FirmwareTrailer, RefusesATrailerThatDoesNotFitTheText)
{
    const auto lines = encodeLines (patternBytes (64), 16); // 4 lines of 34

    // Several cases fit by size and must fail for the line length alone: 0x44 lines of 2 make
    // exactly 136. In contrast, 0xFFFF * 0xFFFE is 4294770690, which would turn negative in 32-bit
    // signed arithmetic and could slip past a size comparison. The last case has 144 characters in
    // all, but only 130 before the trailer, where 136 are needed.
    const std::pair<const char*, std::string> cases[] = {
        { "odd line length",            lines + "00040021012C\r\n" },
        { "line length 2",              lines + "00440002012C\r\n" },
        { "line length 0",              lines + "00000000012C\r\n" },
        { "one line too many",          lines + "00050022012C\r\n" },
        { "lines beyond the text",      lines + "FFFFFFFE012C\r\n" },
        { "lines only fit with trailer", lines.substr (0, 130) + "00040022012C\r\n" },
    };

    for (const auto& [name, text] : cases)
    {
        Trailer t;
        EXPECT_FALSE (readTrailer (text, t)) << name;
        EXPECT_TRUE (isUntouched (t)) << name;
    }
}

//==============================================================================
TEST (FirmwareTexts, WritesBothTextsAndReencodesEveryLine)
{
    constexpr size_t n = 16;
    // 0x4040 bytes reach just past the second text's 16-byte line at 0x4030, so both texts fall
    // inside the image.
    const auto original = patternBytes (0x4040);
    auto image = exactCopy (makeImage (original, n));
    const auto lines = static_cast<int> (original.size() / n);

    ASSERT_TRUE (XUtility::XwriteTextsIntoFirmwareImage (image.data(), image.size(), lines, 34, "DRAVIK-8", "BASE"));

    auto expected = original;
    overwrite (expected, 0x4000, "DRAVIK-8");
    overwrite (expected, 0x4030, "BASE");

    // Comparing the full text also proves that the trailer stays as it was and that bytes after
    // each text keep their pattern, such as 0x4034 after "BASE".
    EXPECT_EQ (asString (image), makeImage (expected, n));
    EXPECT_EQ (decodeLines (asString (image), original.size() / n, n), expected);
}

TEST (FirmwareTexts, ALongFirstTextRunsIntoTheSecondWhichWins)
{
    constexpr size_t n = 8;
    const auto original = patternBytes (0x4048);
    auto image = exactCopy (makeImage (original, n));
    // Sixty characters cover 0x4000 to 0x403B, across the second text's start at 0x4030. "SEC"
    // replaces three of them, and the 'F' at 0x4033 shows that nothing is cleared behind it.
    const std::string first (60, 'F');

    ASSERT_TRUE (XUtility::XwriteTextsIntoFirmwareImage (image.data(), image.size(),
                                                        static_cast<int> (original.size() / n), 18,
                                                        juce::String (first), "SEC"));

    auto expected = original;
    overwrite (expected, 0x4000, first);
    overwrite (expected, 0x4030, "SEC");

    EXPECT_EQ (asString (image), makeImage (expected, n));
    EXPECT_EQ (expected[0x4033], 'F');
    EXPECT_EQ (expected[0x402F], 'F');
}

TEST (FirmwareTexts, TextBytesPastTheImageEndAreDropped)
{
    constexpr size_t n = 8;
    const auto original = patternBytes (0x4008); // the image ends 8 bytes into the first text
    auto image = exactCopy (makeImage (original, n));

    // The call still succeeds: the first text is cut after 'H', and the second, starting at
    // 0x4030, is dropped entirely.
    ASSERT_TRUE (XUtility::XwriteTextsIntoFirmwareImage (image.data(), image.size(),
                                                        static_cast<int> (original.size() / n), 18,
                                                        "ABCDEFGHIJKLMNOP", "SECOND"));

    auto expected = original;
    overwrite (expected, 0x4000, "ABCDEFGH");

    EXPECT_EQ (asString (image), makeImage (expected, n));
}

TEST (FirmwareTexts, SameTextsOnlyNormaliseDigitsAndCheckDigits)
{
    constexpr size_t n = 16;
    auto bytes = patternBytes (0x4040);
    overwrite (bytes, 0x4000, "NAME");
    overwrite (bytes, 0x4030, "NAME");
    auto text = makeImage (bytes, n);

    // Lower-case digits in line 0, foreign characters in line 1, bad check digits in line 2.
    for (size_t i = 0; i < 32; ++i)
        text[i] = static_cast<char> (std::tolower (static_cast<unsigned char> (text[i])));

    // Digit 3 is the high half of the line's byte 14, turning 0x56 into 0x06; digit 10 is the low
    // half of byte 5, turning 0x09 into 0x00.
    text[34 + 3] = 'x';
    text[34 + 10] = ' ';
    text[2 * 34 + 32] = 'Z';
    text[2 * 34 + 33] = 'Z';

    const auto lines = bytes.size() / n;
    const auto normalised = decodeLines (text, lines, n); // 'x' and ' ' read as 0
    auto image = exactCopy (text);

    ASSERT_TRUE (XUtility::XwriteTextsIntoFirmwareImage (image.data(), image.size(), static_cast<int> (lines), 34, "NAME", "NAME"));
    EXPECT_EQ (asString (image), makeImage (normalised, n));
    EXPECT_EQ (asString (image).substr (0, 34), makeImage (bytes, n).substr (0, 34));
}

TEST (FirmwareTexts, RefusesALayoutThatDoesNotFitAndChangesNothing)
{
    const auto text = makeImage (patternBytes (64), 16); // 4 lines of 34, then the trailer

    struct Case { const char* name; size_t length; int numLines; int lineLength; };
    // The text has 150 characters: 136 of lines and 14 of trailer. Dropping one leaves 135 before
    // the trailer, one too few for 4 lines. The 13-character case matters because subtracting 14
    // from an unsigned length would wrap to a huge value.
    const Case cases[] = {
        { "odd line length",     text.size(), 4, 33 },
        { "line length 2",       text.size(), 68, 2 },
        { "negative lines",      text.size(), -1, 34 },
        { "one line too many",   text.size(), 5, 34 },
        { "lines over trailer",  text.size() - 1, 4, 34 },
        { "shorter than trailer", 13, 0, 4 },
        { "trailer from file",   text.size(), 0xFFFF, 0xFFFE },
    };

    for (const auto& c : cases)
    {
        auto image = exactCopy (text.substr (0, c.length));
        EXPECT_FALSE (XUtility::XwriteTextsIntoFirmwareImage (image.data(), image.size(), c.numLines, c.lineLength, "A", "B")) << c.name;
        EXPECT_EQ (asString (image), text.substr (0, c.length)) << c.name;
    }

    EXPECT_FALSE (XUtility::XwriteTextsIntoFirmwareImage (nullptr, 150, 4, 34, "A", "B"));
}

//==============================================================================
TEST (FirmwareLineCheck, EveryLineMustCarryTheCheckDigitsOfItsData)
{
    const auto good = makeImage (patternBytes (64), 16); // 4 lines of 34, then the trailer

    auto dataChanged = good;
    // Swapping one digit moves the sum by less than 256, so the line's check digits can no longer
    // match.
    dataChanged[40] = dataChanged[40] == 'A' ? 'B' : 'A';  // line 1, a data digit

    auto checkChanged = good;
    checkChanged[4 * 34 - 1] = checkChanged[4 * 34 - 1] == '0' ? '1' : '0';   // the last line's check digit

    auto lowerCase = good;

    for (size_t i = 32; i < 34; ++i)   // line 0's check digits in lower case read the same
        lowerCase[i] = (char) std::tolower ((unsigned char) lowerCase[i]);

    struct Case { const char* name; std::string text; int numLines; int lineLength; bool intact; };
    const Case cases[] = {
        { "as made",                 good,         4, 34, true },
        { "lower-case check digits", lowerCase,    4, 34, true },
        { "a data digit changed",    dataChanged,  4, 34, false },
        { "a check digit changed",   checkChanged, 4, 34, false },
        { "only the first lines",    dataChanged,  1, 34, true },
        { "lines past the text",     good,         5, 34, false },
        { "odd line length",         good,         4, 33, false },
    };

    for (const auto& c : cases)
    {
        const auto copy = exactCopy (c.text);
        EXPECT_EQ (XUtility::areFirmwareImageLinesIntact (copy.data(), copy.size(), c.numLines, c.lineLength), c.intact) << c.name;
    }

    EXPECT_FALSE (XUtility::areFirmwareImageLinesIntact (nullptr, good.size(), 4, 34));
}
