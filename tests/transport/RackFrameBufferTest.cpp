/*
 * Checks that RackFrameBuffer cuts the same ESC to CR frames however the stream is split, doubles
 * up to its maximum and returns to its default size. The helpers play the socket: receive copies
 * bytes into the free space, takeFrames empties the buffer of complete frames, and
 * receiveLikeASocket alternates the two so that a frame longer than the current space can arrive
 * in pieces. Taking frames between reads matters, since that is where the buffer gets the chance
 * to grow or to report a frame as too long.
 */
#include "transport/RackFrameBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    using Take = RackFrameBuffer::Take;

    /** Writes bytes into the free space, as a socket read would; false when they do not fit. */
    bool receive (RackFrameBuffer& buffer, const std::string& bytes)
    {
        if ((int) bytes.size() > buffer.getNumFree())
            return false;

        std::memcpy (buffer.getFreeSpace(), bytes.data(), bytes.size());
        buffer.addReceived ((int) bytes.size());
        return true;
    }

    /** Takes frames until none is complete; the last take's result goes to last. */
    std::vector<std::string> takeFrames (RackFrameBuffer& buffer, Take* last = nullptr)
    {
        std::vector<std::string> frames;
        juce::MemoryBlock destination;
        int length = 0;
        Take taken = Take::needMore;

        // Each take reuses destination and length, so the frame is copied into a string before the
        // next one. The loop ends on needMore and on tooLong alike, and last tells them apart.
        while ((taken = buffer.takeFrame (destination, length)) == Take::frame)
            frames.emplace_back (static_cast<const char*> (destination.getData()), (size_t) length);

        if (last != nullptr)
            *last = taken;

        return frames;
    }

    // The length includes ESC and CR and has to be at least 2: 1025 gives ESC, 1023 letters and
    // CR.
    std::string frameOfLength (int length)
    {
        return "\x1B" + std::string ((size_t) length - 2, 'A') + "\r";
    }

    /** Receives the bytes in reads as large as the free space allows, taking frames after each. */
    std::vector<std::string> receiveLikeASocket (RackFrameBuffer& buffer, const std::string& bytes, Take& last)
    {
        std::vector<std::string> frames;
        size_t sent = 0;
        last = Take::needMore;

        // Stops at tooLong with the remaining bytes unsent. After needMore the buffer has to offer
        // free space, or piece would be 0 and the loop would not advance.
        while (sent < bytes.size() && last == Take::needMore)
        {
            const auto piece = juce::jmin ((size_t) buffer.getNumFree(), bytes.size() - sent);
            receive (buffer, bytes.substr (sent, piece));
            sent += piece;

            for (auto& frame : takeFrames (buffer, &last))
                frames.push_back (std::move (frame));
        }

        return frames;
    }
}

TEST (RackFrameBuffer, CutsTheSameFramesWhereverTheReadsSplitTheStream)
{
    // A CR before any ESC ends nothing; the last frame is still open.
    const std::string stream = "x\r\x1B" "Get /A:\r\x1B" "Set /B:1\rjunk\x1B" "Up";
    const std::vector<std::string> expected { "\x1B" "Get /A:\r", "\x1B" "Set /B:1\r" };

    // Tries each pair of cuts with second not before first. Equal positions and the two ends give
    // empty reads, which must change nothing.
    for (size_t first = 0; first <= stream.size(); ++first)
    {
        for (size_t second = first; second <= stream.size(); ++second)
        {
            RackFrameBuffer buffer (RackFrameBuffer::defaultBytes);
            std::vector<std::string> frames;

            for (const auto& read : { stream.substr (0, first), stream.substr (first, second - first), stream.substr (second) })
            {
                ASSERT_TRUE (receive (buffer, read));

                for (auto& frame : takeFrames (buffer))
                    frames.push_back (std::move (frame));
            }

            EXPECT_EQ (frames, expected) << "reads split at " << first << " and " << second;
            // The three bytes are ESC, U and p. The "junk" before them is outside a frame and must
            // not be counted.
            EXPECT_EQ (buffer.getNumHeld(), 3) << "the open frame is kept, split at " << first << " and " << second;
        }
    }
}

TEST (RackFrameBuffer, DoublesForALongFrameUpToItsMaximumAndRefusesALongerOne)
{
    struct Case { const char* name; int frameLength; Take last; int capacity; };

    // Growth comes only when a full buffer still lacks the CR: 1024 bytes fit exactly, while 1025
    // need 2048. With 4097 bytes the buffer is full at 4096 without a CR and can't double again.
    const Case cases[] = {
        { "a frame filling the default buffer",   1024, Take::needMore, 1024 },
        { "one byte longer",                      1025, Take::needMore, 2048 },
        { "a frame filling the largest buffer",   4096, Take::needMore, 4096 },
        { "one byte longer than the largest",     4097, Take::tooLong,  4096 },
    };

    for (const auto& c : cases)
    {
        RackFrameBuffer buffer (4096);
        const auto frame = frameOfLength (c.frameLength);
        Take last = Take::needMore;
        const auto frames = receiveLikeASocket (buffer, frame, last);

        EXPECT_EQ (last, c.last) << c.name;
        EXPECT_EQ (buffer.getCapacity(), c.capacity) << c.name;

        const auto expected = c.last == Take::tooLong ? std::vector<std::string>() : std::vector<std::string> { frame };
        EXPECT_EQ (frames, expected) << c.name;
    }
}

TEST (RackFrameBuffer, AGrownBufferShrinksAfterTenFramesThatLeftNothingBehind)
{
    // framesBefore is how many frames already count towards the ten: 1 after the long frame, 0
    // after a reservation, which takes no frame.
    struct Case { const char* name; int reserved; int longFrame; int framesBefore; };

    // The long frame counts as the first of the ten.
    const Case cases[] = {
        { "grown by a long frame", 0, 3000, 1 },
        { "grown by a reservation", 5000, 0, 0 },
    };

    for (const auto& c : cases)
    {
        RackFrameBuffer buffer (8192);
        buffer.reserve (c.reserved);

        if (c.longFrame > 0)
        {
            Take last = Take::needMore;
            ASSERT_EQ (receiveLikeASocket (buffer, frameOfLength (c.longFrame), last).size(), 1u) << c.name;
        }

        const int grownTo = buffer.getCapacity();
        ASSERT_GT (grownTo, RackFrameBuffer::defaultBytes) << c.name;

        // A frame with bytes behind it does not count.
        ASSERT_TRUE (receive (buffer, "\x1B" "a\r\x1B" "b"));
        ASSERT_EQ (takeFrames (buffer).size(), 1u) << c.name;

        // The first pass sends only the CR that closes the open ESC b frame. Counting from 1 or
        // from 0 up to 8, both cases end with nine counted frames.
        for (int taken = c.framesBefore; taken < 9; ++taken)
        {
            ASSERT_TRUE (receive (buffer, taken == c.framesBefore ? "\r" : "\x1B" "c\r"));
            ASSERT_EQ (takeFrames (buffer).size(), 1u) << c.name;
        }

        EXPECT_EQ (buffer.getCapacity(), grownTo) << c.name << ": nine frames";

        ASSERT_TRUE (receive (buffer, "\x1B" "d\r"));
        ASSERT_EQ (takeFrames (buffer).size(), 1u) << c.name;
        EXPECT_EQ (buffer.getCapacity(), RackFrameBuffer::defaultBytes) << c.name << ": ten frames";
    }
}
