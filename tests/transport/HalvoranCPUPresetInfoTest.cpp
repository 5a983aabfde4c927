/*
 * Checks the two preset info messages byte by byte: a request written by XloadMultiCommand, and a
 * reply unpacked by XreadPresetInfos from a hand-made frame. Both carry ten blocks from offset 19,
 * 6 bytes each in a request and 71 in a reply. A message is given its buffer, through allocate or
 * receive, before it is loaded or read.
 */
#include "transport/compact/XHalvoranCPUPresetInfoMessages.h"

#include "XHalvoranTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

using namespace XHalvoranTest;

namespace
{
    /** The hex of the ten 6-byte headers of a request frame. */
    std::vector<std::string> headersOf (const std::vector<juce::uint8>& frame)
    {
        std::vector<std::string> headers;

        // Header 9 starts at 19 + 54 = 73 and ends at 78, just before the end byte of an 80-byte
        // frame.
        for (size_t k = 0; k < 10; ++k)
            headers.push_back (hexAt (frame, 19 + 6 * k, 6));

        return headers;
    }

    /** A reply frame whose block k holds state k or 0xFF, "text k" and "hash k". */
    std::vector<juce::uint8> replyFrame()
    {
        // 19 bytes before the payload, ten blocks of 71 and one end byte make 730.
        std::vector<juce::uint8> frame (730, 0);

        for (size_t k = 0; k < 10; ++k)
        {
            const size_t block = 19 + 71 * k;
            frame[block + 1] = 15;
            // 0xFF in block 3 breaks the 0 to 9 pattern, to show that such a state passes through
            // unchanged.
            frame[block + 6] = k == 3 ? 0xFF : (juce::uint8) k;

            const auto text = "text " + std::to_string (k);
            const auto hash = "hash " + std::to_string (k);
            // The text has bytes 7 to 38 of its block and the hash bytes 39 to 70; the zero fill
            // ends both strings.
            std::copy (text.begin(), text.end(), frame.begin() + (std::ptrdiff_t) (block + 7));
            std::copy (hash.begin(), hash.end(), frame.begin() + (std::ptrdiff_t) (block + 39));
        }

        return frame;
    }
}

//==============================================================================
TEST (HalvoranCPUPresetInfo, ARequestAsksForTenPresetsFromTheFirstOne)
{
    XHalvoranCPUPresetInfoMultiRequestMessage message;
    allocate (message);
    message.XloadMultiCommand (10);
    ASSERT_EQ (message.XupdateMessageLengthAndCRC(), 78);

    const auto headers = headersOf (bufferOf (message));

    for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ (headers[k], "00 0F 00 " + toHex (std::vector<juce::uint8> { (juce::uint8) (10 + k) }.data(), 1) + " 00 00")
            << "header " << k;
}

TEST (HalvoranCPUPresetInfo, ARequestNearTheLastPresetLeavesTheHeadersPastItZero)
{
    XHalvoranCPUPresetInfoMultiRequestMessage message;
    allocate (message);
    // 65 to 69, or 0x41 to 0x45, are the last valid presets. The five headers after them stay
    // zero, command included, rather than naming presets 70 to 74.
    message.XloadMultiCommand (65);

    const auto headers = headersOf (bufferOf (message));
    const std::vector<std::string> expected = {
        "00 0F 00 41 00 00", "00 0F 00 42 00 00", "00 0F 00 43 00 00", "00 0F 00 44 00 00", "00 0F 00 45 00 00",
        "00 00 00 00 00 00", "00 00 00 00 00 00", "00 00 00 00 00 00", "00 00 00 00 00 00", "00 00 00 00 00 00",
    };
    EXPECT_EQ (headers, expected);
}

TEST (HalvoranCPUPresetInfo, ARequestFromAPresetAbove69LogsAndWritesNothing)
{
    XHalvoranCPUPresetInfoMultiRequestMessage message;
    allocate (message);
    const auto before = bufferOf (message);
    XLogCapture log;

    message.XloadMultiCommand (70);

    EXPECT_EQ (bufferOf (message), before);
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUPresetInfoMultiRequestMessage->XloadMultiCommand: Invalid preset ID. "
                                 "Command aborted!"));
}

//==============================================================================
TEST (HalvoranCPUPresetInfo, AReplyFillsTenEntriesFromTheFirstIndexGrowingShortArrays)
{
    auto frame = replyFrame();
    XHalvoranCPUPresetInfoMultiResponseMessage message;
    ASSERT_TRUE (receive (message, frame));

    // Arrays of unequal length show that each is grown on its own to 10 + 10 = 20 entries.
    juce::Array<juce::uint8> states { 0xAA };
    juce::Array<juce::String> texts { "kept" };
    juce::Array<juce::String> hashes;

    message.XreadPresetInfos (10, states, texts, hashes);

    ASSERT_EQ (states.size(), 20);
    ASSERT_EQ (texts.size(), 20);
    ASSERT_EQ (hashes.size(), 20);
    EXPECT_EQ (states[0], 0xAA);
    EXPECT_EQ (texts[0], "kept");

    for (int k = 0; k < 10; ++k)
    {
        EXPECT_EQ (states[10 + k], k == 3 ? 0xFF : k) << k;
        EXPECT_EQ (texts[10 + k], "text " + juce::String (k)) << k;
        EXPECT_EQ (hashes[10 + k], "hash " + juce::String (k)) << k;
    }
}

TEST (HalvoranCPUPresetInfo, AReplyShorterThanItsTenBlocksIsNotRead)
{
    auto frame = replyFrame();
    // Block 9 runs from 658 to 728, so 700 bytes cut it. The nine whole blocks before it are not
    // read either.
    frame.resize (700);
    XHalvoranCPUPresetInfoMultiResponseMessage message;
    ASSERT_TRUE (receive (message, frame));

    juce::Array<juce::uint8> states;
    juce::Array<juce::String> texts, hashes;
    message.XreadPresetInfos (0, states, texts, hashes);

    EXPECT_TRUE (states.isEmpty());
    EXPECT_TRUE (texts.isEmpty());
    EXPECT_TRUE (hashes.isEmpty());
}
