/*
 * Puts a small buffer in front of a recording destination and checks what reaches that
 * destination, in which pieces and when. The destination logs the size of each write it accepts,
 * so the tests compare the cuts between writes as well as the joined bytes. Bytes enter the buffer
 * either through write or through reserve followed by commit, and both ways share the same free
 * space.
 */
#include "foundation/BufferedOutputStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Records the size of every write it gets, and refuses them once told to.
    class RecordingStream : public juce::MemoryOutputStream
    {
    public:
        // The refusal is tested before anything is logged, so a refused write leaves neither a
        // size nor any bytes behind.
        bool write (const void* data, size_t numBytes) override
        {
            if (refusing)
                return false;

            writes.add ((int) numBytes);
            return juce::MemoryOutputStream::write (data, numBytes);
        }

        juce::Array<int> writes;
        bool refusing = false;
    };
}

TEST (BufferedOutputStream, HandsOnSmallWritesTogetherAndLargeOnesAtOnceInOrder)
{
    RecordingStream destination;

    {
        XUtility::BufferedOutputStream stream (destination, 16);
        EXPECT_TRUE (stream.write ("abc", 3));
        EXPECT_TRUE (stream.write ("defghijklmno", 12));
        EXPECT_EQ (stream.getPosition(), 15);
        EXPECT_TRUE (destination.writes.isEmpty());

        EXPECT_TRUE (stream.write ("pq", 2));                       // does not fit: the fifteen go first
        // The two bytes still held must leave before these nineteen, or the order would break;
        // hence the sizes 15, 2, 19.
        EXPECT_TRUE (stream.write ("0123456789abcdefXYZ", 19));     // larger than the buffer: passes through
        EXPECT_EQ (stream.getPosition(), 36);
    }

    EXPECT_EQ (destination.toString(), "abcdefghijklmnopq0123456789abcdefXYZ");
    EXPECT_EQ (destination.writes, juce::Array<int> ({ 15, 2, 19 }));
}

TEST (BufferedOutputStream, LendsItsFreeBufferAndTakesWhatWasCommitted)
{
    RecordingStream destination;
    XUtility::BufferedOutputStream stream (destination, 16);
    ASSERT_TRUE (stream.write ("ab", 2));

    auto room = stream.reserve (10);
    ASSERT_NE (room.start, nullptr);
    EXPECT_EQ (room.size, 14u);
    std::memcpy (room.start, "cdefg", 5);
    // 2 + 5 makes seven bytes held, which leaves 9 of the 16 free.
    stream.commit (5);

    room = stream.reserve (12);                                     // only 9 free: the seven go first
    ASSERT_NE (room.start, nullptr);
    EXPECT_EQ (room.size, 16u);
    std::memcpy (room.start, "h", 1);
    stream.commit (1);

    EXPECT_EQ (stream.reserve (17).start, nullptr);                 // more than it can ever hold
    stream.flush();
    EXPECT_EQ (destination.toString(), "abcdefgh");
    EXPECT_EQ (destination.writes, juce::Array<int> ({ 7, 1 }));
}

TEST (BufferedOutputStream, ReportsADestinationThatRefuses)
{
    RecordingStream destination;
    XUtility::BufferedOutputStream stream (destination, 8);
    ASSERT_TRUE (stream.write ("abcdef", 6));
    destination.refusing = true;

    // 6 + 3 = 9 exceeds the 8 bytes, so this write depends on the destination taking the six.
    EXPECT_FALSE (stream.write ("ghi", 3)) << "the six had to go first";
    EXPECT_TRUE (stream.write ("jk", 2)) << "fits the emptied buffer";
    EXPECT_EQ (stream.reserve (7).start, nullptr) << "the two had to go first";
    EXPECT_FALSE (stream.write ("0123456789", 10)) << "passes through";
    EXPECT_EQ (destination.getDataSize(), 0u);
}
