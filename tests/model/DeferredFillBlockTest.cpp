/*
 * Exercises a byte block that takes its size and fill value from reset, has ranges zeroed by clear
 * and hands out its bytes through getData. The tests compare the full content with an expected
 * vector: ranges cleared before or after the first getData call, a second reset, and four threads
 * making that first call together.
 */
#include "model/DeferredFillBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
    // Calls getData and so counts as a use of the block; a range meant to be cleared before the
    // first use must be cleared before this runs.
    std::vector<juce::uint8> bytesOf (const DeferredFillBlock& block)
    {
        const auto* data = block.getData();
        return std::vector<juce::uint8> (data, data + block.getSize());
    }

    // offset + length must not pass size, because std::fill checks no bounds. The caller cuts the
    // range itself: clearing 9 bytes at 8 of 10 is expected as length 2.
    std::vector<juce::uint8> filledWithZeroRange (size_t size, juce::uint8 fill, size_t offset, size_t length)
    {
        std::vector<juce::uint8> bytes (size, fill);
        std::fill (bytes.begin() + (std::ptrdiff_t) offset, bytes.begin() + (std::ptrdiff_t) (offset + length), 0);
        return bytes;
    }
}

TEST (DeferredFillBlock, WithoutASizeThereAreNoBytes)
{
    DeferredFillBlock block;
    EXPECT_FALSE (block.hasBytes());
    EXPECT_EQ (block.getData(), nullptr);

    block.reset (16, 0xff);
    block.reset (0, 0xff);
    EXPECT_EQ (block.getData(), nullptr);
}

TEST (DeferredFillBlock, ClearedRangesReadAsZeroWhetherClearedBeforeOrAfterTheFirstUse)
{
    struct Case { const char* name; size_t offset, length; std::vector<juce::uint8> expected; };

    const Case cases[] = {
        { "inside",               2, 3, filledWithZeroRange (10, 0xab, 2, 3) },
        { "up to the end",        7, 3, filledWithZeroRange (10, 0xab, 7, 3) },
        { "past the end: cut",    8, 9, filledWithZeroRange (10, 0xab, 8, 2) },
        { "beyond the end",      10, 4, std::vector<juce::uint8> (10, 0xab) },
        { "empty",                3, 0, std::vector<juce::uint8> (10, 0xab) },
    };

    for (const auto& c : cases)
    {
        DeferredFillBlock before, after;
        before.reset (10, 0xab);
        after.reset (10, 0xab);

        before.clear (c.offset, c.length);
        EXPECT_EQ (bytesOf (before), c.expected) << c.name << ", cleared before the first use";

        // This call is the first use, so the clear below meets bytes that already exist.
        ASSERT_NE (after.getData(), nullptr);
        after.clear (c.offset, c.length);
        EXPECT_EQ (bytesOf (after), c.expected) << c.name << ", cleared after the first use";
    }
}

TEST (DeferredFillBlock, AResetDropsTheBytesAndTheRangesClearedForTheOldOnes)
{
    DeferredFillBlock block;
    block.reset (8, 0xff);
    block.getData()[0] = 1;
    block.reset (8, 0xff);
    EXPECT_EQ (bytesOf (block), std::vector<juce::uint8> (8, 0xff)) << "written bytes do not come back";

    // No getData call follows until the last reset, so the range 0 to 3 is still waiting when the
    // size changes to 6.
    block.reset (8, 0xff);
    block.clear (0, 4);
    block.reset (6, 0x11);
    EXPECT_EQ (bytesOf (block), std::vector<juce::uint8> (6, 0x11)) << "a range cleared before the reset stays behind";
}

TEST (DeferredFillBlock, ThreadsReachingTheBytesFirstTogetherShareOneFilledBlock)
{
    DeferredFillBlock block;
    block.reset (1 << 20, 0xff);
    block.clear (0, 24);

    std::vector<juce::uint8*> seen (4, nullptr);
    std::vector<std::thread> threads;

    // Each thread writes its own element of a vector that is not resized, so no lock is needed; i
    // is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&block, &seen, i] { seen[i] = block.getData(); });

    for (auto& thread : threads)
        thread.join();

    for (auto* data : seen)
        EXPECT_EQ (data, seen.front());

    EXPECT_EQ (bytesOf (block), filledWithZeroRange (1 << 20, 0xff, 0, 24));
}
