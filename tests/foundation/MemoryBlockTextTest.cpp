/*
 * Checks the decoding of a block of bytes from its text form: a byte count, a dot, then characters
 * of six bits each. A call gets a text and a block and gives one of three results: decoded, with
 * the block replaced; refused, with the block left alone and one message logged; or notBlockText,
 * with the block left alone and nothing logged. Most blocks start from the same two bytes, so that
 * a replacement and a block left alone both show in the comparison.
 */
#include "foundation/XMemoryBlockText.h"

#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    using XUtility::MemoryBlockTextResult;

    juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto value : values)
        {
            const auto byte = (juce::uint8) value;
            block.append (&byte, 1);
        }

        return block;
    }

    const juce::MemoryBlock untouched = bytesOf ({ 0xAA, 0xBB });
}

TEST (MemoryBlockText, DecodesBitsFromTheFirstByteUpward)
{
    // 01 02 03: bits 0-5 give 1 ("A"), bits 6-11 give 8 ("H"), bits 12-17 give 48 ("v"), bits 18-23 give 0 (".").
    juce::MemoryBlock block = untouched;

    EXPECT_EQ (XUtility::decodeMemoryBlockText ("3.AHv.", block), MemoryBlockTextResult::decoded);
    EXPECT_EQ (block, bytesOf ({ 0x01, 0x02, 0x03 }));
}

TEST (MemoryBlockText, ReadsWhatTheFrameworkWrites)
{
    juce::Random random (47);

    // Four characters carry three bytes, so the sizes from 0 to 5 meet each remainder: 1 byte
    // takes 2 characters, 2 take 3, and 4 take 6.
    for (int size : { 0, 1, 2, 3, 4, 5, 64, 1000, 4099 })
    {
        juce::MemoryBlock original ((size_t) size);

        for (int i = 0; i < size; ++i)
            original[i] = (char) random.nextInt (256);

        const auto text = original.toBase64Encoding();
        juce::MemoryBlock decoded = untouched;

        EXPECT_EQ (XUtility::decodeMemoryBlockText (text, decoded), MemoryBlockTextResult::decoded) << size;
        EXPECT_EQ (decoded.getSize(), (size_t) size);

        // The framework compares empty blocks through a null pointer.
        if (size > 0)
        {
            EXPECT_EQ (decoded, original) << size;
        }
    }

    EXPECT_EQ (bytesOf ({ 0x01, 0x02, 0x03 }).toBase64Encoding(), "3.AHv.");
}

TEST (MemoryBlockText, ThreeBytesNeedFourCharacters)
{
    juce::MemoryBlock block = untouched;

    EXPECT_EQ (XUtility::decodeMemoryBlockText ("3.ABCD", block), MemoryBlockTextResult::decoded);
    EXPECT_EQ (block.getSize(), 3u);
}

TEST (MemoryBlockText, RefusesCountsItCannotTrustAndLeavesTheBlock)
{
    struct Case
    {
        const char* name;
        juce::String text;
    };

    // 4.ABCD holds 24 bits where four bytes need 32. 2097153 bytes need 2796204 characters, so the
    // 2796206 given are enough and only the size limit can refuse them.
    const Case cases[] =
    {
        { "a count above its characters", "4.ABCD" },
        { "a huge count with few characters", "4000000000.AB" },
        { "a count above 2 MiB", "2097153." + juce::String::repeatedString ("A", 2796206) },
        { "a negative count", "-3.ABCD" },
        { "a count with a blank", " 3.ABCD" },
        { "a count with letters", "3x.ABCD" },
        { "no count", ".ABCD" },
    };

    for (const auto& c : cases)
    {
        XLogCapture log (2);
        juce::MemoryBlock block = untouched;

        EXPECT_EQ (XUtility::decodeMemoryBlockText (c.text, block), MemoryBlockTextResult::refused) << c.name;
        EXPECT_EQ (block, untouched) << c.name;
        // A wrong count ends the test here, because the next line reads the first message.
        ASSERT_EQ (log.getMessages().size(), 1) << c.name;
        EXPECT_TRUE (log.getMessages()[0].startsWith ("XUtility::decodeMemoryBlockText: ")) << c.name;
    }
}

TEST (MemoryBlockText, AcceptsTheLargestImage)
{
    juce::MemoryBlock original ((size_t) XUtility::maxMemoryBlockTextBytes);
    original[0] = 0x7F;
    // The last byte has its top bit set, so a bit lost at the very end of the text would show.
    original[(int) XUtility::maxMemoryBlockTextBytes - 1] = (char) 0x80;
    juce::MemoryBlock decoded;

    EXPECT_EQ (XUtility::decodeMemoryBlockText (original.toBase64Encoding(), decoded), MemoryBlockTextResult::decoded);
    EXPECT_EQ (decoded, original);
}

TEST (MemoryBlockText, TextWithoutADotIsNoBlockTextAndIsNotLogged)
{
    XLogCapture log (4);

    for (const juce::String text : { "", "3", "ABCD" })
    {
        juce::MemoryBlock block = untouched;
        EXPECT_EQ (XUtility::decodeMemoryBlockText (text, block), MemoryBlockTextResult::notBlockText) << text;
        EXPECT_EQ (block, untouched) << text;
    }

    EXPECT_TRUE (log.getMessages().isEmpty());
}

TEST (MemoryBlockText, SkipsCharactersOutsideTheAlphabet)
{
    juce::MemoryBlock block;

    // The blank, the line break and the star give no bits, which leaves "AHv." after the count.
    // The last dot is a character with the value 0, not a second separator.
    EXPECT_EQ (XUtility::decodeMemoryBlockText ("3.A H\nv*.", block), MemoryBlockTextResult::decoded);
    EXPECT_EQ (block, bytesOf ({ 0x01, 0x02, 0x03 }));
}
