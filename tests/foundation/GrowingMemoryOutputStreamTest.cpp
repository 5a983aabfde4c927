/*
 * Checks an append-only memory stream with both ways of adding bytes: write copies them in, while
 * reserve hands out room that the caller fills and commit makes part of the content.
 */
#include "foundation/GrowingMemoryOutputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST (GrowingMemoryOutputStream, KeepsWritesAndCommittedRoomInOrderAcrossGrowth)
{
    XUtility::GrowingMemoryOutputStream stream;
    std::string expected;

    for (int i = 0; i < 300; ++i)
    {
        const auto piece = std::to_string (i) + ",";
        ASSERT_TRUE (stream.write (piece.data(), piece.size()));
        expected += piece;

        // Room asked for beyond what is free makes the stream grow.
        auto room = stream.reserve (100 + (size_t) i);
        ASSERT_NE (room.start, nullptr);
        ASSERT_GE (room.size, 100u + (size_t) i);
        // Two bytes of the room are filled and committed; the rest of it must not appear in the
        // data.
        room.start[0] = '<';
        room.start[1] = '>';
        stream.commit (2);
        expected += "<>";
    }

    EXPECT_EQ (std::string (stream.getData(), stream.getDataSize()), expected);
    EXPECT_EQ (stream.getPosition(), (juce::int64) expected.size());
}

TEST (GrowingMemoryOutputStream, OnlyAppends)
{
    XUtility::GrowingMemoryOutputStream stream;
    ASSERT_TRUE (stream.write ("abc", 3));

    // Length is 3, so position 3, the end, is accepted and position 1 is refused.
    EXPECT_FALSE (stream.setPosition (1));
    EXPECT_TRUE (stream.setPosition (3));

    stream.reset();
    ASSERT_TRUE (stream.write ("d", 1));
    EXPECT_EQ (std::string (stream.getData(), stream.getDataSize()), "d");
}
