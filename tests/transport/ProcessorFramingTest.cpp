/*
 * Feeds byte reads to ProcessorFraming and checks which messages it cuts, how its block grows,
 * when it gives memory back and when it refuses. The two frame helpers stand in for the
 * processor's receive loop: cut until more is needed, copy at most the wanted number of bytes into
 * the free space, report them with addReceived, then cut again. Each message is recorded as text
 * before it is consumed, so the tests compare plain strings. Tests on capacity or held bytes keep
 * one framing across several calls, because those counts carry over from read to read.
 */
#include "transport/ProcessorFraming.h"

#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    using XTransportTest::bytes;
    using XTransportTest::toHex;
    using Kind = ProcessorFraming::Kind;
    using Bytes = std::vector<juce::uint8>;

    /** What the listeners would see: each message as "length: bytes" (a compact
        frame with its two bytes beyond the length field's count). */
    struct Outcome
    {
        std::vector<std::string> messages;
        bool tooLong = false;
    };

    // Cuts until the framing reports that it needs more or that a message is too long. A message
    // must be consumed before the next cut, and its text is copied first because the block belongs
    // to the framing.
    void takeMessages (ProcessorFraming& framing, Kind kind, Outcome& outcome)
    {
        for (;;)
        {
            const auto cut = framing.cut();

            if (cut == ProcessorFraming::Cut::tooLong)
            {
                outcome.tooLong = true;
                return;
            }

            if (cut == ProcessorFraming::Cut::needMore)
                return;

            const int length = framing.getMessageLength();
            // A compact frame's length field leaves out two of its bytes: 04 00 05 AA BB CC 05 has
            // seven bytes and the length 5, so length + 2 bytes are shown.
            const int shown = kind == Kind::compactFrame ? length + 2 : length;
            outcome.messages.push_back (std::to_string (length) + ": " + toHex (framing.getBlock().getData(), shown));
            framing.consumeMessage();
        }
    }

    /** Feeds the reads in order, each in as many parts as the framing wants,
        taking every complete message as the processor does. */
    Outcome frame (ProcessorFraming& framing, Kind kind, const std::vector<Bytes>& reads)
    {
        Outcome outcome;

        for (const auto& read : reads)
        {
            size_t offset = 0;

            // The body runs at least once, so an empty read passes through with a part of 0 bytes.
            // Otherwise offset advances only by what the framing wants, so getNumWanted has to be
            // above 0 after a cut that needs more, or the loop would not end.
            do
            {
                // Cutting comes before asking for the wanted number, because the held bytes decide
                // how much is still missing, and a long frame may first need a larger block.
                takeMessages (framing, kind, outcome);

                if (outcome.tooLong)
                    return outcome;

                const auto part = juce::jmin ((size_t) framing.getNumWanted(), read.size() - offset);
                std::memcpy (framing.getFreeSpace(), read.data() + offset, part);
                framing.addReceived ((int) part);
                offset += part;
            }
            while (offset < read.size());

            // The loop above cuts only before each copy, so the messages completed by the read's
            // last part are taken here.
            takeMessages (framing, kind, outcome);

            if (outcome.tooLong)
                return outcome;
        }

        return outcome;
    }

    // Starts from an empty framing with a limit of 1 << 20 = 1048576 bytes, far above what its
    // callers send, so tooLong here would mean a framing error.
    Outcome frame (Kind kind, int initialBytes, const std::vector<std::string>& hexReads)
    {
        ProcessorFraming framing (kind, initialBytes, 1 << 20);
        std::vector<Bytes> reads;

        for (const auto& hex : hexReads)
            reads.push_back (bytes (hex));

        return frame (framing, kind, reads);
    }

    /** A compact frame with the 32-bit length field: 04 FF FF, filler up to
        offset 21, the length, body bytes, 05 at the end. */
    Bytes extendedCompactFrame (juce::uint32 length)
    {
        // The length leaves out two bytes here too, so a length of 3000 gives 3002 bytes. It has
        // to be at least 24, or the closing 05 would overwrite the length field at offsets 21 to
        // 24.
        Bytes frameBytes (length + 2, 0x33);
        frameBytes[0] = 0x04;
        frameBytes[1] = 0xFF;
        frameBytes[2] = 0xFF;

        // Writes the most significant byte first: 3000 is 0x0BB8, so offsets 21 to 24 become 00 00
        // 0B B8.
        for (int i = 0; i < 4; ++i)
            frameBytes[(size_t) (21 + i)] = (juce::uint8) (length >> (8 * (3 - i)));

        frameBytes.back() = 0x05;
        return frameBytes;
    }

    // The size counts the ESC in front and the CR at the end, so it has to be at least 2. The
    // filler 0x41 is neither of them, which keeps the whole block one frame.
    Bytes rackFrame (size_t size)
    {
        Bytes frameBytes (size, 0x41);
        frameBytes.front() = 0x1B;
        frameBytes.back() = 0x0D;
        return frameBytes;
    }
}

//==============================================================================
TEST (ProcessorFraming, CutsEachKindsMessagesAndDropsWhatCannotStartOne)
{
    struct Case
    {
        const char* name;
        Kind kind;
        int initialBytes;
        std::vector<std::string> reads;
        std::vector<std::string> expected;
    };

    const std::vector<Case> cases {
        { "rack: two frames of one read are two messages, bytes before ESC dropped", Kind::rackFrame, 1024,
          { "41 42 1B 53 65 74 20 2F 61 0D 0D 1B 47 65 74 0D" },
          { "8: 1B 53 65 74 20 2F 61 0D", "5: 1B 47 65 74 0D" } },
        { "rack: a frame over two reads", Kind::rackFrame, 1024, { "1B 41", "42 0D 43" }, { "4: 1B 41 42 0D" } },
        { "rack: nothing without ESC, the next frame still found", Kind::rackFrame, 1024,
          { "41 42 0D", "1B 43 0D" }, { "3: 1B 43 0D" } },
        { "rack: a CR right after ESC ends the frame", Kind::rackFrame, 1024, { "1B 0D" }, { "2: 1B 0D" } },
        { "line: three letters and CR are one message of length 4", Kind::textLine, 1024,
          { "41 42 43 0D" }, { "4: 41 42 43 0D" } },
        { "line: CRs only are dropped", Kind::textLine, 1024, { "0D 0D 0D", "44 0D" }, { "2: 44 0D" } },
        { "line: leading CRs dropped, lines kept apart", Kind::textLine, 1024,
          { "0D 0D 41 0D 0D 42 0D" }, { "2: 41 0D", "2: 42 0D" } },
        { "compact: a frame of length 5", Kind::compactFrame, 2048,
          { "04 00 05 AA BB CC 05" }, { "5: 04 00 05 AA BB CC 05" } },
        { "compact: a frame ending in 06 is dropped", Kind::compactFrame, 2048,
          { "04 00 05 AA BB CC 06", "04 00 03 DD 05" }, { "3: 04 00 03 DD 05" } },
        { "compact: a first byte 07 drops everything held", Kind::compactFrame, 2048,
          { "07 04 00 05 AA BB CC 05", "04 00 03 DD 05" }, { "3: 04 00 03 DD 05" } },
        { "compact: two frames of one read, the length field split over reads", Kind::compactFrame, 2048,
          { "04 00", "03 11 05 04 00 03 22 05" }, { "3: 04 00 03 11 05", "3: 04 00 03 22 05" } },
        { "byte stream: each line end (CR, LF, CR LF) ends a message", Kind::byteStream, 1024,
          { "41 0D 42 0A 43 0D 0A 0D" }, { "2: 41 0D", "2: 42 0A", "3: 43 0D 0A", "1: 0D" } },
        { "byte stream: a line over two reads, nothing dropped", Kind::byteStream, 1024,
          { "1B 41", "42 0A 44" }, { "4: 1B 41 42 0A" } },
        { "byte stream: bytes without a line end wait", Kind::byteStream, 1024, { "01 02", "03" }, {} },
    };

    for (const auto& c : cases)
    {
        // Each case gets a framing of its own, so bytes left waiting by one case, such as the 43
        // after "42 0D", can't reach the next.
        const auto outcome = frame (c.kind, c.initialBytes, c.reads);
        EXPECT_FALSE (outcome.tooLong) << c.name;
        EXPECT_EQ (outcome.messages, c.expected) << c.name;
    }
}

TEST (ProcessorFraming, AByteStreamWithoutLineEndIsAMessageWhenThePeerPausesOrTheBlockIsFull)
{
    // The first size equals the limit, so this block can't grow and a full block has to be handed
    // over as it is.
    ProcessorFraming framing (Kind::byteStream, 1024, 1024);
    auto outcome = frame (framing, Kind::byteStream, { bytes ("01 02"), bytes ("03") });
    EXPECT_TRUE (outcome.messages.empty());

    // The processor found the peer silent.
    ASSERT_TRUE (framing.takeHeldAsMessage());
    EXPECT_FALSE (framing.takeHeldAsMessage()) << "one message at a time";
    takeMessages (framing, Kind::byteStream, outcome);
    EXPECT_EQ (outcome.messages, std::vector<std::string> { "3: 01 02 03" });
    EXPECT_FALSE (framing.takeHeldAsMessage()) << "nothing held";

    // A block filled without a line end goes as it is; the rest follows behind it.
    const Bytes unbroken (1030, 0x55);
    // The framing is empty again here, so the first 1024 of the 1030 bytes fill the block and
    // become a message, and 1030 - 1024 = 6 stay held.
    outcome = frame (framing, Kind::byteStream, { unbroken });
    ASSERT_EQ (outcome.messages.size(), 1u);
    EXPECT_EQ (outcome.messages[0].substr (0, 11), "1024: 55 55");
    EXPECT_EQ (framing.getNumHeld(), 6);

    // Other kinds know no pause.
    ProcessorFraming rack (Kind::rackFrame, 1024, 1024);
    frame (rack, Kind::rackFrame, { bytes ("1B 41") });
    EXPECT_FALSE (rack.takeHeldAsMessage());
}

TEST (ProcessorFraming, HandsAnExtendedCompactFrameOverWholeAfterGrowingTheBlock)
{
    // The block starts at 2048 bytes, less than the 3002 of the frame, so the frame fits only
    // after growth, well below the limit of 16 << 20 bytes.
    ProcessorFraming framing (Kind::compactFrame, 2048, 16 << 20);
    const auto frameBytes = extendedCompactFrame (3000);

    // Read in parts, as a socket delivers it; no read may go past the frame's end.
    std::vector<Bytes> reads;

    // Steps of 700 split the 3002 bytes into four reads of 700 and one of 202. The first already
    // holds the whole length field.
    for (size_t offset = 0; offset < frameBytes.size(); offset += 700)
        reads.emplace_back (frameBytes.begin() + (long) offset,
                            frameBytes.begin() + (long) juce::jmin (offset + 700, frameBytes.size()));

    // A short frame behind the long one shows that the cut ended exactly at the long frame's last
    // byte.
    reads.push_back (bytes ("04 00 03 DD 05"));

    const auto outcome = frame (framing, Kind::compactFrame, reads);

    ASSERT_EQ (outcome.messages.size(), 2u);
    EXPECT_EQ (outcome.messages[0].substr (0, 20), "3000: 04 FF FF 33 33");
    // Every byte shows as two digits, with a space between neighbours: 3002 * 3 - 1 = 9005
    // characters after the prefix.
    EXPECT_EQ (outcome.messages[0].size(), std::string ("3000: ").size() + 3002 * 3 - 1);
    EXPECT_EQ (outcome.messages[1], "3: 04 00 03 DD 05");
    EXPECT_GE (framing.getCapacity(), 3002);
}

TEST (ProcessorFraming, RefusesMessagesBeyondItsLimitWithoutAllocatingThem)
{
    {
        // A peer announcing 4 GB: refused from the header alone.
        ProcessorFraming framing (Kind::compactFrame, 2048, 16 << 20);
        // 25 bytes reach exactly to the end of the length field at offsets 21 to 24, so the
        // framing has the announced length and no body.
        Bytes header (25, 0x00);
        header[0] = 0x04;
        std::fill (header.begin() + 1, header.begin() + 3, (juce::uint8) 0xFF);
        std::fill (header.begin() + 21, header.end(), (juce::uint8) 0xFF);

        const auto outcome = frame (framing, Kind::compactFrame, { header });
        EXPECT_TRUE (outcome.tooLong);
        // The sum is 4294967297, which no longer fits in 32 bits, so the needed count has to be 64
        // bits wide to be compared with the limit without wrapping.
        EXPECT_EQ (framing.getNumNeeded(), (juce::int64) 0xFFFFFFFF + 2);
        EXPECT_EQ (framing.getCapacity(), 2048);
    }

    {
        // The largest compact frame allowed passes.
        ProcessorFraming framing (Kind::compactFrame, 2048, 8192);
        // A length of 8190 makes 8190 + 2 = 8192 bytes, exactly the limit, so the limit applies to
        // the whole frame and not to its length field.
        const auto outcome = frame (framing, Kind::compactFrame, { extendedCompactFrame (8190) });
        EXPECT_FALSE (outcome.tooLong);
        EXPECT_EQ (outcome.messages.size(), 1u);
    }

    for (const auto kind : { Kind::rackFrame, Kind::textLine })
    {
        // Doubling stops at the limit: a line of exactly the limit passes, one byte more does not.
        ProcessorFraming fits (kind, 1024, 4096);
        // The same bytes serve both kinds: to a text line the leading ESC is an ordinary
        // character, and both end at the CR.
        auto frameBytes = rackFrame (4096);
        EXPECT_EQ (frame (fits, kind, { frameBytes }).messages.size(), 1u);

        ProcessorFraming refuses (kind, 1024, 4096);
        // Inserting before the CR keeps it last, so the frame has 4097 bytes and the first 4096
        // fill the block without an end.
        frameBytes.insert (frameBytes.end() - 1, 0x41);
        const auto outcome = frame (refuses, kind, { frameBytes });
        EXPECT_TRUE (outcome.tooLong);
        EXPECT_TRUE (outcome.messages.empty());
        EXPECT_EQ (refuses.getCapacity(), 4096);
    }
}

TEST (ProcessorFraming, AGrownBlockGoesBackTo1024BytesAfterTenMessages)
{
    struct Case
    {
        const char* name;
        Kind kind;
        int initialBytes;
        Bytes large;
        Bytes small;
    };

    const std::vector<Case> cases {
        { "rack", Kind::rackFrame, 1024, rackFrame (3000), bytes ("1B 41 0D") },
        { "compact, not to its first 2048", Kind::compactFrame, 2048, extendedCompactFrame (3000), bytes ("04 00 03 DD 05") },
    };

    for (const auto& c : cases)
    {
        ProcessorFraming framing (c.kind, c.initialBytes, 1 << 20);

        // The large message counts as the first; eight more keep the block, the tenth gives it back.
        auto outcome = frame (framing, c.kind, { c.large });
        const int grown = framing.getCapacity();
        // Being above 2048 shows growth for both kinds, since the compact framing already starts
        // with 2048.
        EXPECT_GT (grown, 2048) << c.name;

        for (int i = 0; i < 8; ++i)
            outcome = frame (framing, c.kind, { c.small });

        EXPECT_EQ (framing.getCapacity(), grown) << c.name;

        outcome = frame (framing, c.kind, { c.small });
        // Both kinds go down to 1024, so the compact framing ends up with less than it started
        // with.
        EXPECT_EQ (framing.getCapacity(), 1024) << c.name;
    }
}

TEST (ProcessorFraming, KeepsAGrownBlockWhileItHoldsMoreThan1024Bytes)
{
    ProcessorFraming framing (Kind::rackFrame, 1024, 1 << 20);
    frame (framing, Kind::rackFrame, { rackFrame (3000) });

    for (int i = 0; i < 8; ++i)
        frame (framing, Kind::rackFrame, { bytes ("1B 41 0D") });

    // The tenth message leaves 1500 bytes of the next frame behind.
    auto tenth = bytes ("1B 41 0D");
    // With its ESC the open frame has 1501 bytes, more than a block of 1024 could hold, so
    // shrinking at the tenth message would lose some of them.
    const auto pending = Bytes (1500, 0x42);
    tenth.push_back (0x1B);
    tenth.insert (tenth.end(), pending.begin(), pending.end());

    const auto outcome = frame (framing, Kind::rackFrame, { tenth });
    EXPECT_EQ (outcome.messages.size(), 1u);
    EXPECT_GT (framing.getCapacity(), 1024);
    EXPECT_EQ (framing.getNumHeld(), 1501);

    // Counting starts again: the pending frame and nine more give the block back.
    frame (framing, Kind::rackFrame, { bytes ("0D") });

    for (int i = 0; i < 8; ++i)
        frame (framing, Kind::rackFrame, { bytes ("1B 41 0D") });

    EXPECT_GT (framing.getCapacity(), 1024);
    frame (framing, Kind::rackFrame, { bytes ("1B 41 0D") });
    EXPECT_EQ (framing.getCapacity(), 1024);
}
