/*
 * Checks copying and comparing of memory blocks with tables of small cases. The tables concentrate
 * on empty blocks and on lengths that differ, where stale bytes or a comparison of only the shared
 * part would show.
 */
#include "foundation/XByteBlocks.h"
#include "XTestBytes.h"

#include <gtest/gtest.h>

TEST (ByteBlocks, CopiesLeaveTheTargetWithExactlyTheSourceBytes)
{
    struct Case { const char* name; juce::MemoryBlock target, source; };
    const Case cases[] =
    {
        { "empty over empty", {}, {} },
        { "empty over bytes", XblockOf ({ 1, 2, 3 }), {} },
        { "bytes over empty", {}, XblockOf ({ 4, 5 }) },
        { "fewer bytes over more", XblockOf ({ 1, 2, 3 }), XblockOf ({ 9 }) },
        { "more bytes over fewer", XblockOf ({ 1 }), XblockOf ({ 7, 8, 9, 10 }) },
    };

    for (const auto& c : cases)
    {
        // The table is const, so each case copies into its own target.
        auto target = c.target;
        XUtility::XcopyBytes (target, c.source);
        EXPECT_TRUE (XUtility::XsameBytes (target, c.source)) << c.name;
        EXPECT_EQ (target.getSize(), c.source.getSize()) << c.name;
    }

    auto block = XblockOf ({ 1, 2, 3 });
    // Source and target are one object here; emptying the target before reading the source would
    // lose the bytes.
    const auto& same = block;
    XUtility::XcopyBytes (block, same);
    EXPECT_TRUE (XUtility::XsameBytes (block, XblockOf ({ 1, 2, 3 }))) << "a block copied onto itself";
}

TEST (ByteBlocks, BlocksAreTheSameExactlyWhenTheirBytesAre)
{
    struct Case { const char* name; juce::MemoryBlock first, second; bool same; };
    const Case cases[] =
    {
        { "two empty blocks", {}, {}, true },
        { "empty and bytes", {}, XblockOf ({ 0 }), false },
        { "equal bytes", XblockOf ({ 1, 2 }), XblockOf ({ 1, 2 }), true },
        { "one byte differs", XblockOf ({ 1, 2 }), XblockOf ({ 1, 3 }), false },
        { "a prefix", XblockOf ({ 1, 2 }), XblockOf ({ 1, 2, 0 }), false },
    };

    for (const auto& c : cases)
    {
        // Comparing in both orders catches a check that trusts the first length only: { 1, 2 }
        // matches the start of { 1, 2, 0 }.
        EXPECT_EQ (XUtility::XsameBytes (c.first, c.second), c.same) << c.name;
        EXPECT_EQ (XUtility::XsameBytes (c.second, c.first), c.same) << c.name;
    }
}
