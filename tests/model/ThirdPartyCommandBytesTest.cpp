/*
 * Exercises the byte-level functions for third-party commands directly, without an identifier
 * around them: checksums, value decoding, scaled number texts and window checks. A frame describes
 * how many start and end bytes a message has and where its checksum lies, and the checksum
 * functions work from that frame and the raw bytes. Positions count from 1, so position 1 is the
 * first byte of the message. Many cases sit on the edge of the int range, where plain int
 * arithmetic would wrap and accept a bad window or value.
 */
#include "model/ThirdPartyCommandBytes.h"

#include "XTestBytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    namespace Bytes = ThirdPartyCommandBytes;

    // Widening to int makes failed comparisons print numbers instead of characters.
    std::vector<int> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return std::vector<int> (data, data + block.getSize());
    }

    bool decode (int format, int decimals, const std::vector<juce::uint8>& bytes, int& value)
    {
        return Bytes::decodeValue (format, decimals, bytes.data(), (int) bytes.size(), value);
    }
}

//==============================================================================
TEST (ThirdPartyCommandBytes, ChecksumsWiderThanTheSumKeepItsSign)
{
    // Ten checksum bytes: beyond the eighth, the sum's sign fills them.
    Bytes::Frame frame;
    frame.checksumType = 1;
    frame.checksumStart = 2;
    frame.checksumLength = 10;

    // The byte 0x80 counts as -128 when a checksum is written. Its low byte 0x80 goes to position
    // 2 and the sign fills positions 3 to 11 with 0xff.
    auto bytes = XblockOf ({ 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    ASSERT_TRUE (Bytes::applyChecksum (bytes, frame));
    EXPECT_EQ (bytesOf (bytes), (std::vector<int> { 0x80, 0x80, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff }));

    // Checked high byte first: the unsigned sum 0x7f fills only the last byte.
    auto reply = XblockOf ({ 0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7f });
    EXPECT_TRUE (Bytes::verifyChecksum (static_cast<const juce::uint8*> (reply.getData()), reply.getSize(), frame));
    // Index 1 is the highest byte of the ten-byte field. The sum covers only the byte before the
    // field and stays 0x7f, so a nonzero high byte has to fail the check.
    static_cast<juce::uint8*> (reply.getData())[1] = 1;
    EXPECT_FALSE (Bytes::verifyChecksum (static_cast<const juce::uint8*> (reply.getData()), reply.getSize(), frame));
}

TEST (ThirdPartyCommandBytes, ChecksumFieldMustLieBetweenStartAndEndBytes)
{
    struct Case { const char* name; int startLength; int endLength; int start; int length; size_t size; bool fits; };
    // With 5 bytes and one end byte, a field of length 1 may start at 4 (4 + 1 - 1 = 4) but not at
    // 5. The last case would wrap in 32 bits, since the largest int plus 2 turns negative and
    // would look small enough.
    const Case cases[] = {
        { "last byte before the end",   0, 1, 4, 1, 5, true },
        { "over the end byte",          0, 1, 5, 1, 5, false },
        { "on the start byte",          1, 0, 1, 1, 5, false },
        { "after the start byte",       1, 0, 2, 2, 5, true },
        { "empty field",                0, 0, 5, 0, 5, true },
        { "unset start",                0, 0, -1, 1, 5, false },
        { "unset length",               0, 0, 2, -1, 5, false },
        { "start beyond int range sum", 0, 2, std::numeric_limits<int>::max(), 2, 5, false },
    };

    for (const auto& c : cases)
    {
        Bytes::Frame frame { c.startLength, c.endLength, 1, c.start, c.length };
        // All bytes are zero, so the sum is zero and a fitting field verifies too. That lets one
        // flag serve as the expected result of both applying and verifying.
        juce::MemoryBlock bytes (c.size, true);
        const auto before = bytes;

        EXPECT_EQ (Bytes::applyChecksum (bytes, frame), c.fits) << c.name;
        EXPECT_EQ (Bytes::verifyChecksum (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize(), frame), c.fits)
            << c.name;

        if (! c.fits)
        {
            EXPECT_EQ (bytes, before) << c.name << ": refused checksums change nothing";
        }
    }
}

TEST (ThirdPartyCommandBytes, ChecksumPositionsFollowTheType)
{
    // The members are start length, end length, checksum type, checksum start and checksum length.
    // Here the field covers positions 3 and 4 of a 6-byte message.
    const Bytes::Frame summing { 0, 1, 2, 3, 2 };
    EXPECT_FALSE (Bytes::isChecksumPosition (2, 6, summing));
    EXPECT_TRUE (Bytes::isChecksumPosition (3, 6, summing));
    EXPECT_TRUE (Bytes::isChecksumPosition (4, 6, summing));
    EXPECT_FALSE (Bytes::isChecksumPosition (5, 6, summing));

    // Type 3 ignores the start of -1 and derives its position from the end: 6 bytes less 2 end
    // bytes gives 4.
    const Bytes::Frame printable { 0, 2, 3, -1, 1 };
    EXPECT_TRUE (Bytes::isChecksumPosition (4, 6, printable)) << "just before two end bytes";
    EXPECT_FALSE (Bytes::isChecksumPosition (5, 6, printable));

    // With type 0 no position belongs to a checksum, even though a start and a length are set.
    const Bytes::Frame none { 0, 0, 0, 3, 2 };
    EXPECT_FALSE (Bytes::isChecksumPosition (3, 6, none));
}

//==============================================================================
TEST (ThirdPartyCommandBytes, DecimalTextsAreReadDigitByDigit)
{
    struct Case { const char* name; const char* text; int decimals; int value; };
    // Digits are gathered one by one and cut or padded to the asked decimals. Going through a
    // double would fail the first case, as 0.29 * 100 is slightly below 29 and would be cut to 28.
    // In "3.1x4" reading stops at x and the missing second decimal counts as 0, giving 310.
    const Case cases[] = {
        { "two decimals",             "0.29",         2, 29 },
        { "one decimal of two",       "0.29",         1, 2 },
        { "no fraction",              "12",           2, 1200 },
        { "fraction only",            ".5",           1, 5 },
        { "leading blanks and plus",  "  +7.25",      2, 725 },
        { "negative cut toward zero", "-1.239",       2, -123 },
        { "integer stops at point",   "42.9",         0, 42 },
        { "decimals above 4 ignored", "42.9",         5, 42 },
        { "stops at other bytes",     "3.1x4",        2, 310 },
        { "no digits",                "abc",          2, 0 },
        { "saturates high",           "99999999999",  0, std::numeric_limits<int>::max() },
        { "saturates low",            "-99999999999", 3, std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
    {
        const juce::String text (c.text);
        std::vector<juce::uint8> bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
        // Starting from -1 shows that a text without digits really stores 0 and still counts as
        // decoded.
        int value = -1;
        ASSERT_TRUE (decode (1, c.decimals, bytes, value)) << c.name;
        EXPECT_EQ (value, c.value) << c.name;
    }
}

TEST (ThirdPartyCommandBytes, BinaryValuesNeedTheirExactWidth)
{
    int value = 0;
    // Four bytes are read high byte first, so 80 00 00 01 is the smallest int plus 1.
    EXPECT_TRUE (decode (2, 0, { 0x80, 0, 0, 1 }, value));
    EXPECT_EQ (value, std::numeric_limits<int>::min() + 1);
    EXPECT_FALSE (decode (2, 0, { 0, 0, 1 }, value));
    EXPECT_FALSE (decode (3, 0, { 1 }, value));
    EXPECT_FALSE (decode (4, 0, { 1, 2 }, value));
    EXPECT_FALSE (decode (1, 0, {}, value));
    EXPECT_FALSE (decode (5, 0, {}, value));
    EXPECT_FALSE (decode (6, 0, { 1 }, value));

    // Each byte less 32 is a base-96 digit: 0, 10 and 40 give 10 * 96 + 40 = 1000.
    EXPECT_TRUE (decode (5, 0, { 32, 42, 72 }, value));
    EXPECT_EQ (value, 1000);
    EXPECT_TRUE (decode (5, 0, std::vector<juce::uint8> (8, 0xff), value));
    EXPECT_EQ (value, std::numeric_limits<int>::max()) << "long base-96 numbers saturate";
}

TEST (ThirdPartyCommandBytes, ScaledTextsAreExact)
{
    EXPECT_EQ (Bytes::formatScaled (1234, 2), "12.34");
    EXPECT_EQ (Bytes::formatScaled (-5, 1), "-0.5");
    EXPECT_EQ (Bytes::formatScaled (7, 4), "0.0007");
    // The smallest int has no positive counterpart in 32 bits, so formatting it must not rely on
    // negating an int.
    EXPECT_EQ (Bytes::formatScaled (std::numeric_limits<int>::min(), 3), "-2147483.648");
}

TEST (ThirdPartyCommandBytes, WindowChecksCountIn64Bits)
{
    const auto max = std::numeric_limits<int>::max();

    // The arguments are start, length and size. A window ends at start + length - 1, so 2 and 3
    // end at byte 4 and fit, while 2 and 4 end at byte 5.
    EXPECT_TRUE (Bytes::windowFits (2, 3, 4));
    EXPECT_FALSE (Bytes::windowFits (2, 4, 4));
    EXPECT_FALSE (Bytes::windowFits (max, max, 4));
    EXPECT_TRUE (Bytes::windowFits (-1, -1, 0)) << "an unset window fits";

    // The third argument is the number of bytes that must still follow the window: 2 + 2 - 1 + 1 =
    // 4 just fits in 4 bytes. Unlike windowFits, this check refuses an unset window.
    EXPECT_TRUE (Bytes::windowWithEndFits (2, 2, 1, 4));
    EXPECT_FALSE (Bytes::windowWithEndFits (2, 2, 2, 4));
    EXPECT_FALSE (Bytes::windowWithEndFits (0, 1, 0, 4)) << "start 0 is unset";
    EXPECT_FALSE (Bytes::windowWithEndFits (1, -1, 0, 4)) << "a negative length is unset";
    EXPECT_FALSE (Bytes::windowWithEndFits (max, 2, 2, 4));
}
