/*
 * Checks how GenericFrameBuffer finds and removes messages in the bytes it holds. A test copies
 * bytes into the free space and reports their number with addReceived, then takes a message with
 * takeThroughStop or takeBetween and compares the result with what stays behind. A message ends
 * with the first byte of the stop sequence, so the other stop bytes remain held and begin whatever
 * is taken next.
 */
#include "transport/GenericFrameBuffer.h"

#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using namespace XTransportTest;
    using Between = GenericFrameBuffer::Between;

    juce::MemoryBlock block (const std::string& hex)
    {
        const auto data = bytes (hex);
        return { data.data(), data.size() };
    }

    void receive (GenericFrameBuffer& buffer, const std::vector<juce::uint8>& data)
    {
        // A failed ASSERT leaves this helper before the copy, so bytes that do not fit are not
        // written, but the calling test goes on.
        ASSERT_LE ((int) data.size(), buffer.getNumFree());
        std::memcpy (buffer.getFreeSpace(), data.data(), data.size());
        buffer.addReceived ((int) data.size());
    }

    /** The held bytes as hex, read by taking them all. */
    std::string takeRest (GenericFrameBuffer& buffer)
    {
        juce::HeapBlock<juce::uint8> destination ((size_t) GenericFrameBuffer::capacity);
        const int length = buffer.takeAll (destination);
        return length < 0 ? "" : toHex (destination, length);
    }
}

TEST (GenericFrameBuffer, FindsSequencesOnTheLastHeldBytesAndKeepsWhatItCannotCutYet)
{
    struct Case
    {
        const char* name;
        std::string held, start, stop;      // no start: cut through the stop only
        Between outcome;
        std::string message, heldAfter;
    };

    // Held 00 AA BB CC DD shows both ends of a cut: the 00 before the start is discarded, the
    // message runs from AA through CC, and DD stays held. With 41 03 02 42 the stop precedes the
    // start, so 41 03 goes and 02 42 waits for its stop. The noStart and noStop cases leave the
    // held bytes as they were.
    const Case cases[] = {
        { "stop sequence on the last held bytes", "41 0D 0A", "", "0D 0A", Between::message, "41 0D", "0A" },
        { "stop sequence not complete yet", "41 0D", "", "0D 0A", Between::noStop, "", "41 0D" },
        { "no start", "41 03", "02", "03", Between::noStart, "", "41 03" },
        { "start without a stop", "00 02 41", "02", "03", Between::noStop, "", "00 02 41" },
        { "stop before the start", "41 03 02 42", "02", "03", Between::stopBeforeStart, "", "02 42" },
        { "both sequences on the last held bytes", "00 AA BB CC DD", "AA BB", "CC DD", Between::message, "AA BB CC", "DD" },
        { "equal sequences need a second one", "23 41", "23", "23", Between::noStop, "", "23 41" },
    };

    for (const auto& c : cases)
    {
        GenericFrameBuffer buffer;
        receive (buffer, bytes (c.held));

        juce::HeapBlock<juce::uint8> destination ((size_t) GenericFrameBuffer::capacity);
        int length = -1;
        Between outcome = Between::noStart;

        if (c.start.empty())
        {
            length = buffer.takeThroughStop (destination, block (c.stop));
            // takeThroughStop reports a length and no outcome, so a positive length is translated
            // to match the table.
            outcome = length > 0 ? Between::message : Between::noStop;
        }
        else
        {
            outcome = buffer.takeBetween (destination, length, block (c.start), block (c.stop));
        }

        EXPECT_EQ (outcome, c.outcome) << c.name;

        if (c.outcome == Between::message)
        {
            EXPECT_EQ (toHex (destination, length), c.message) << c.name;
        }

        // This check comes last because takeRest empties the buffer.
        EXPECT_EQ (takeRest (buffer), c.heldAfter) << c.name;
    }
}

TEST (GenericFrameBuffer, AFullBufferTakesNoMoreAndItsLastByteStillEndsAMessage)
{
    GenericFrameBuffer buffer;
    // The stop byte sits at index capacity - 1, so a search that ended one byte early would miss
    // the only match.
    std::vector<juce::uint8> data ((size_t) GenericFrameBuffer::capacity - 1, 0x41);
    data.push_back (0x0A);
    receive (buffer, data);

    EXPECT_EQ (buffer.getNumFree(), 0);

    juce::HeapBlock<juce::uint8> destination ((size_t) GenericFrameBuffer::capacity);
    EXPECT_EQ (buffer.takeThroughStop (destination, block ("0A")), GenericFrameBuffer::capacity);
    EXPECT_EQ (buffer.getNumHeld(), 0);
    EXPECT_EQ (buffer.getNumFree(), GenericFrameBuffer::capacity);
}

TEST (GenericFrameBuffer, SearchedFromTheFirstHeldByteEqualSequencesStopAtTheStart)
{
    juce::HeapBlock<juce::uint8> destination ((size_t) GenericFrameBuffer::capacity);

    {
        GenericFrameBuffer buffer;
        receive (buffer, bytes ("41 23 42 23"));
        int length = -1;
        // The stop search meets the same 23 that served as the start, so the message is that one
        // byte and 42 23 stays held.
        EXPECT_EQ (buffer.takeBetween (destination, length, block ("23"), block ("23"),
                                       GenericFrameBuffer::StopSearch::fromFirstHeldByte),
                   Between::message);
        EXPECT_EQ (toHex (destination, length), "23");
        EXPECT_EQ (takeRest (buffer), "42 23");
    }

    {
        GenericFrameBuffer buffer;
        receive (buffer, bytes ("41 23 42 23"));
        int length = -1;
        // Without the extra argument the stop is searched behind the start, so the message reaches
        // the second 23.
        EXPECT_EQ (buffer.takeBetween (destination, length, block ("23"), block ("23")), Between::message);
        EXPECT_EQ (toHex (destination, length), "23 42 23") << "the UDP server's search is unchanged";
    }
}
