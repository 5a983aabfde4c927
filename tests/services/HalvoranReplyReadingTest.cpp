/*
 * Checks how replies of a device are judged and how data segments are taken out of them. The fake
 * device builds the frames, receive copies them into a message holder's own buffer, and then judge
 * or readSegment is asked about that holder. Since a holder keeps its old bytes between replies,
 * the number of bytes received is passed separately, and the tests vary it independently of what
 * the buffer contains. Refusals matter as much as successes here: a refused segment must leave the
 * destination untouched.
 */
#include "services/HalvoranReplyReading.h"

#include "transport/compact/XHalvoranCPUMessages.h"

#include "XFakeCompactDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using Bytes = XFakeCompactDevice::Bytes;
    using HalvoranReplyReading::Verdict;

    const XFakeCompactDevice::Mac deviceMac { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };

    /** A CPU reply of the fake device: command 0x8031, the result code. */
    Bytes acknowledgement (juce::uint8 result)
    {
        // The six payload bytes lie between 19 bytes of head and one end byte, 26 in all; the
        // length field says 24, two less than the whole.
        return XFakeCompactDevice::frame (deviceMac, XFakeCompactDevice::broadcastID, 1, result,
                                          { 0x80, 0x31, 0, 0, 0, 0 });
    }

    /** The bytes copied into the holder's buffer, as the connection reads them. */
    void receive (XHalvoranMessage& holder, const Bytes& bytes)
    {
        int size = 0;
        auto* buffer = holder.XgetMessageBuffer (size);
        // A fatal assertion leaves only this helper, not the calling test, but it does keep the
        // copy from running past the holder's buffer.
        ASSERT_LE (bytes.size(), (size_t) size);
        std::memcpy (buffer, bytes.data(), bytes.size());
    }

    // Turns a verdict into words so that a failed comparison prints something readable; a value
    // outside the enumeration gives "?".
    std::string nameOf (Verdict verdict)
    {
        switch (verdict)
        {
            case Verdict::accepted:   return "accepted";
            case Verdict::busy:       return "busy";
            case Verdict::refused:    return "refused";
            case Verdict::notAFrame:  return "not a frame";
        }

        return "?";
    }
}

TEST (HalvoranReplyReading, TakesOnlyAWholeFrameWithARightChecksumForAReply)
{
    // Puts another length into bytes 1 and 2, high byte first. The checksum is computed
    // afterwards, so that the frame can be refused for its length alone.
    auto withLength = [] (Bytes bytes, juce::uint16 length)
    {
        bytes[1] = (juce::uint8) (length >> 8);
        bytes[2] = (juce::uint8) length;
        bytes[3] = XFakeCompactDevice::checksum (bytes);
        return bytes;
    };

    auto withWrongChecksum = [] (Bytes bytes)
    {
        // One more than the right checksum is wrong for every frame, even where 255 wraps to 0.
        bytes[3] = (juce::uint8) (bytes[3] + 1);
        return bytes;
    };

    struct Case
    {
        const char* name;
        Bytes bytes;
        int received;
        Verdict verdict;
        int length;
        int resultCode;
    };

    // Length is the frame's own claim, reported even for a refused frame once 20 bytes have come;
    // below that it stays 0. With 22 bytes received, a claim of 24 is too long because 24 + 2 = 26
    // bytes would be needed.
    const Case cases[] = {
        { "a whole acknowledgement", acknowledgement (0), 26, Verdict::accepted, 24, 0 },
        { "the device is busy", acknowledgement (20), 26, Verdict::busy, 24, 20 },
        { "the device refuses", acknowledgement (5), 26, Verdict::refused, 24, 5 },
        { "a wrong checksum", withWrongChecksum (acknowledgement (0)), 26, Verdict::notAFrame, 24, 0 },
        { "nineteen bytes of a frame", acknowledgement (0), 19, Verdict::notAFrame, 0, 0 },
        { "one byte", acknowledgement (0), 1, Verdict::notAFrame, 0, 0 },
        { "a length beyond the bytes that came", acknowledgement (0), 22, Verdict::notAFrame, 24, 0 },
        { "a length beyond the buffer", withLength (acknowledgement (0), 30), 26, Verdict::notAFrame, 30, 0 },
        { "a length shorter than a header", withLength (acknowledgement (0), 16), 26, Verdict::notAFrame, 16, 0 },
    };

    for (const auto& c : cases)
    {
        XHalvoranCPUCommandMessage holder;
        juce::uint16 position = 0;
        ASSERT_TRUE (holder.XinitializeMessage (position, nullptr, 0));
        // The whole frame goes into the buffer in every case, also where fewer bytes are said to
        // have come, so only the received count can reveal the missing ones.
        receive (holder, c.bytes);

        const auto judgement = HalvoranReplyReading::judge (holder, c.received);
        EXPECT_EQ (nameOf (judgement.verdict), nameOf (c.verdict)) << c.name;
        EXPECT_EQ (judgement.length, c.length) << c.name;
        EXPECT_EQ (judgement.resultCode, c.resultCode) << c.name;
    }
}

TEST (HalvoranReplyReading, NeverTakesBytesLeftFromAnEarlierReplyForANewOne)
{
    XHalvoranCPUCommandMessage holder;
    juce::uint16 position = 0;
    ASSERT_TRUE (holder.XinitializeMessage (position, nullptr, 0));
    receive (holder, acknowledgement (0));

    ASSERT_EQ (HalvoranReplyReading::judge (holder, 26).verdict, Verdict::accepted);

    // The next reply brought five bytes of a busy frame: what follows them is the old reply.
    const auto busy = acknowledgement (20);
    // Only the first five bytes are replaced. The other 21 are still those of the accepted reply,
    // so the buffer has a full frame's worth of plausible bytes.
    receive (holder, Bytes (busy.begin(), busy.begin() + 5));

    // Tries every count below the 20 bytes a judgement needs, not just the five that came.
    for (int received = 1; received < 20; ++received)
        EXPECT_EQ (HalvoranReplyReading::judge (holder, received).verdict, Verdict::notAFrame) << received;
}

//==============================================================================
namespace
{
    /** A netlist data reply (1024-byte segments) of the segment number, carrying data. */
    Bytes dataReply (juce::uint16 number, const Bytes& data)
    {
        // Command 0x8015, two zero bytes, then the segment number with its high byte first.
        const juce::uint8 header[] { 0x80, 0x15, 0, 0, (juce::uint8) (number >> 8), (juce::uint8) number };
        Bytes payload (sizeof (header) + data.size());
        // The inner copy runs first and returns the position behind the header, which is where the
        // outer one puts the data.
        std::copy (data.begin(), data.end(), std::copy (std::begin (header), std::end (header), payload.begin()));
        return XFakeCompactDevice::frame (deviceMac, XFakeCompactDevice::broadcastID, 1, 0, payload);
    }

    Bytes pattern (size_t size, juce::uint8 seed)
    {
        Bytes bytes (size);

        // Steps of 7 modulo 256 repeat only after 256 bytes, so data read from a slightly wrong
        // offset differs. Seed 3 gives 3, 10, 17 and so on.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) (seed + i * 7);

        return bytes;
    }
}

TEST (HalvoranReplyReading, TakesASegmentOnlyWhenItsNumberAndSizeAreTheOnesAwaited)
{
    // An image of 2500 bytes: segments of 1024, 1024 and 452.
    struct Case
    {
        const char* name;
        juce::uint16 awaited;
        Bytes reply;
        juce::uint16 expectedSize;
        bool taken;
    };

    // A reply may carry more data than the segment awaited, as the padded one does with 1024 bytes
    // for 452, and only the awaited size is copied. Less data, another number, or a size that does
    // not belong to the segment is refused.
    const Case cases[] = {
        { "the first segment", 0, dataReply (0, pattern (1024, 1)), 1024, true },
        { "the last segment", 2, dataReply (2, pattern (452, 3)), 452, true },
        { "the last segment padded to the whole size", 2, dataReply (2, pattern (1024, 3)), 452, true },
        { "another segment number", 2, dataReply (3, pattern (452, 3)), 452, false },
        { "a full segment answered for the short last one", 2, dataReply (0, pattern (1024, 1)), 452, false },
        { "fewer data bytes than the segment", 2, dataReply (2, pattern (100, 3)), 452, false },
        { "a size that is not this segment's", 1, dataReply (1, pattern (1024, 2)), 452, false },
    };

    for (const auto& c : cases)
    {
        XHalvoranCPUNetlistLoadMessage reply;
        juce::uint16 position = 0;
        ASSERT_TRUE (reply.XinitializeMessage (position, nullptr, 0));
        reply.XsetupFullMessageSize (2500);
        receive (reply, c.reply);

        // Exactly the room the caller has for the segment awaited.
        Bytes destination (c.expectedSize, 0xEE);
        // The destination was filled with 0xEE beforehand, so a refused reply that still wrote
        // something would show.
        EXPECT_EQ (HalvoranReplyReading::readSegment (reply, c.awaited, c.expectedSize, destination.data()), c.taken)
            << c.name;

        // The data starts at byte 25: 19 bytes of head and the six of the data header. The range
        // is formed only for a taken reply, because a refused one may be shorter than it.
        const auto expected = c.taken ? Bytes (c.reply.begin() + 25, c.reply.begin() + 25 + (std::ptrdiff_t) c.expectedSize)
                                      : Bytes (c.expectedSize, 0xEE);
        EXPECT_EQ (destination, expected) << c.name;
    }
}
