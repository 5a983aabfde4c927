/*
 * Checks how GenericStreamCutter divides the bytes held for a connection into messages according
 * to a frame type and its start and stop sequences. The held bytes live in a GenericFrameBuffer
 * that is passed to every cut, so calling cut repeatedly on one buffer walks through its messages.
 * Each call yields one message or a reason why there is none: bytes were dropped, more bytes or a
 * stop are needed, or the buffer is full.
 */
#include "transport/GenericStreamCutter.h"
#include "transport/XGenericProtocolFraming.h"

#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using namespace XTransportTest;
    using Cut = GenericStreamCutter::Cut;

    constexpr int startStop = XGenericProtocolFraming::XframeByStartAndStopBytes;
    constexpr int stopOnly = XGenericProtocolFraming::XframeByStopBytes;
    // For a stream, the datagram framing means that everything held at the time of the cut is one
    // message.
    constexpr int wholeRead = XGenericProtocolFraming::XframeByDatagram;

    juce::MemoryBlock block (const std::string& hex)
    {
        const auto data = bytes (hex);
        return { data.data(), data.size() };
    }

    // Nothing here checks the free space, so callers must pass at most
    // GenericFrameBuffer::capacity bytes to a new buffer.
    void hold (GenericFrameBuffer& buffer, const std::vector<juce::uint8>& data)
    {
        std::memcpy (buffer.getFreeSpace(), data.data(), data.size());
        buffer.addReceived ((int) data.size());
    }

    const char* nameOf (Cut cut)
    {
        // The switch has no default label, which lets a compiler warn when a new Cut value is not
        // named here.
        switch (cut)
        {
            case Cut::message:   return "message";
            case Cut::dropped:   return "dropped";
            case Cut::needMore:  return "needMore";
            case Cut::needStop:  return "needStop";
            case Cut::full:      return "full";
        }

        return "?";
    }
}

TEST (GenericStreamCutter, CutsWhatATcpConnectionHoldsByItsFraming)
{
    struct Case
    {
        const char* name;
        int frameType;
        std::string start, stop, held;
        std::vector<std::string> cuts;     // "dropped", "needMore", "needStop", or the message in hex
    };

    // With stop 0D 0A, 41 0D 0A 42 0D 0A gives 41 0D, then 0A 42 0D, and the last 0A needs more. A
    // stop ahead of the start costs one call: 41 03 02 42 03 first drops 41 03, then gives 02 42
    // 03. The stop may lie inside the start: for AA BB and BB, the BB of the start ends the
    // message. An empty start finds nothing, while an empty stop leaves the cutter waiting after
    // the start.
    const Case cases[] = {
        { "stop byte: two messages held",             stopOnly, "", "0D", "41 42 0D 43 44 0D", { "41 42 0D", "43 44 0D", "needMore" } },
        { "stop bytes 0D 0A: the 0A begins the next", stopOnly, "", "0D 0A", "41 0D 0A 42 0D 0A", { "41 0D", "0A 42 0D", "needMore" } },
        { "stop framing without stop bytes",          stopOnly, "", "", "41 0D", { "needMore" } },
        { "one read is one message",                  wholeRead, "", "", "41 0D 42", { "41 0D 42", "needMore" } },
        { "start and stop",                           startStop, "02", "03", "00 02 41 03 42", { "02 41 03", "needMore" } },
        { "start without its stop yet",               startStop, "02", "03", "00 02 41", { "needStop" } },
        { "stop directly before the start",           startStop, "02", "03", "41 03 02 42 03", { "dropped", "02 42 03" } },
        { "stop two bytes before the start",          startStop, "02", "03", "03 41 02 42 03", { "dropped", "02 42 03" } },
        { "equal sequences give the start's first byte", startStop, "23", "23", "41 23 42 23", { "23", "23", "needMore" } },
        { "start and stop overlapping",               startStop, "AA BB", "BB", "00 AA BB CC", { "AA BB", "needMore" } },
        { "empty start sequence",                     startStop, "", "03", "41 03", { "needMore" } },
        { "empty stop sequence",                      startStop, "02", "", "02 41 03", { "needStop" } },
        { "another framing cuts nothing",             3, "02", "03", "02 41 03", { "needMore" } },
    };

    for (const auto& c : cases)
    {
        const GenericStreamCutter cutter (c.frameType, block (c.start), block (c.stop));
        GenericFrameBuffer buffer;
        hold (buffer, bytes (c.held));

        std::vector<std::string> cuts;

        // The number of calls equals the number of expected cuts, so a row that ends in "needMore"
        // also proves that no further message is held.
        for (size_t i = 0; i < c.cuts.size(); ++i)
        {
            // The 0xEE fill makes a write to the destination visible when the cut reports no
            // message.
            std::vector<juce::uint8> destination ((size_t) GenericFrameBuffer::capacity, 0xEE);
            int length = -1;
            const auto cut = cutter.cut (buffer, destination.data(), length);

            if (cut == Cut::message)
            {
                cuts.push_back (toHex (destination.data(), length));
            }
            else
            {
                cuts.push_back (nameOf (cut));
                EXPECT_EQ (destination, std::vector<juce::uint8> (destination.size(), 0xEE))
                    << c.name << ": nothing is copied without a message";
            }
        }

        EXPECT_EQ (cuts, c.cuts) << c.name;
    }
}

// A start in the last byte would normally ask for its stop, but with no room left to receive one
// the answer is "full". The cut itself removes nothing, so emptying the buffer is left to the
// caller.
TEST (GenericStreamCutter, AFullBufferWithoutAMessageCanNeverCompleteOne)
{
    struct Case { const char* name; int frameType; std::string start, stop, first; };
    const Case cases[] = {
        { "stop framing, no stop held",           stopOnly,  "",   "0D", "41" },
        { "start and stop, no start held",        startStop, "02", "03", "41" },
        { "start and stop, start at the end",     startStop, "02", "03", "02" },
    };

    for (const auto& c : cases)
    {
        const GenericStreamCutter cutter (c.frameType, block (c.start), block (c.stop));
        GenericFrameBuffer buffer;

        // The case's bytes fill the buffer from its end backwards, behind noise.
        const auto last = bytes (c.first);
        std::vector<juce::uint8> full ((size_t) GenericFrameBuffer::capacity - last.size(), 0x41);
        full.insert (full.end(), last.begin(), last.end());
        hold (buffer, full);

        juce::HeapBlock<juce::uint8> destination ((size_t) GenericFrameBuffer::capacity);
        int length = -1;
        // Comparing with a std::string compares the text instead of two pointers, and a failure
        // prints the name of the cut.
        EXPECT_EQ (nameOf (cutter.cut (buffer, destination, length)), std::string ("full")) << c.name;
        EXPECT_EQ (buffer.getNumHeld(), GenericFrameBuffer::capacity) << c.name << ": the reader drops it";
    }
}

TEST (GenericStreamCutter, OnlyTheThreeFramingsRead)
{
    // The range includes values on both sides of the valid ones, and 3 between them, which must
    // not pass as a combination of 1 and 2.
    for (int type = -1; type <= 6; ++type)
    {
        const GenericStreamCutter cutter (type, block ("02"), block ("03"));
        EXPECT_EQ (cutter.canFrame(), type == 1 || type == 2 || type == 4) << "FRAME_TYPE " << type;
        EXPECT_EQ (cutter.takesWholeReads(), type == 4) << "FRAME_TYPE " << type;
    }
}
