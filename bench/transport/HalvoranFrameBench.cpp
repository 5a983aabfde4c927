// Building and reading compact-device data-load frames (file and firmware
// transfers move images in 4096-byte segments), beside memcpy of the segment.

#include "support/PairedTiming.h"

#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Measures how fast a 4096-byte segment is framed and how fast such a frame is read back, both
    // beside a plain copy of the same bytes. Each benchmark prepares its segment, message and copy
    // target before the loop, so their cost stays out of the rate. An iteration then runs the copy
    // first and the message work second through one PairedTiming, and a result that does not match
    // the expected frame ends the benchmark instead of giving a rate.
    constexpr juce::uint16 segmentSize = 4096;
    const juce::uint8 destination[6] = { 0x00, 0x1D, 0xC1, 0x01, 0x02, 0x03 };

    std::vector<juce::uint8> makeSegment()
    {
        std::vector<juce::uint8> segment (segmentSize);
        std::mt19937 generator (20240611u);
        // Both ends are included, so the narrowing below loses nothing. The distribution draws int
        // because the standard does not allow it for byte-sized types.
        std::uniform_int_distribution<int> byte (0, 255);

        for (auto& b : segment)
            b = (juce::uint8) byte (generator);

        return segment;
    }

    // The target must already have the segment's size, because memcpy does not grow it;
    // ClobberMemory keeps the compiler from dropping a copy that nobody reads.
    void copyBaseline (std::vector<juce::uint8>& target, const std::vector<juce::uint8>& segment)
    {
        std::memcpy (target.data(), segment.data(), segment.size());
        benchmark::ClobberMemory();
    }

    // One segment loaded, addressed and finished (checksum) in a reused message.
    void halvoranSegmentBuild (benchmark::State& state)
    {
        const auto segment = makeSegment();
        std::vector<juce::uint8> copy (segment.size());

        XHalvoranCPUFileLoadMessage message;
        juce::uint16 position = 0;

        if (! message.XinitializeMessage (position, nullptr, 0))
            return HarborlineBench::failBenchmark (state, "cannot allocate the segment frame");

        message.XsetupFullMessageSize (1u << 20);
        PairedTiming timing (state);
        juce::uint16 length = 0;
        juce::uint16 number = 0;

        for (auto _ : state)
        {
            timing.baseline ([&] { copyBaseline (copy, segment); });
            timing.measure ([&]
            {
                // The number differs from one iteration to the next and wraps from 65535 to 0. The
                // result of the load is not read here: the length checked after the timing decides
                // whether the frame counts.
                message.XloadDataSegment (number++, segment.data(), segmentSize);
                message.XsetDeviceIDs (destination);
                message.XsetPortType (HalvoranFrame::portTypeTCP);
                length = message.XupdateMessageLengthAndCRC();
                benchmark::DoNotOptimize (length);
            });

            // A full segment must give 4096 + 24 = 4120 bytes. The check stands outside the
            // measured lambda, so it adds nothing to the time.
            if (length != segmentSize + 24)
                return HarborlineBench::failBenchmark (state, "the segment frame was refused");
        }

        // Counts the 4096 data bytes and not the 24 others, so the rate compares directly with the
        // copy's.
        state.SetBytesProcessed (state.iterations() * (juce::int64) segmentSize);
        timing.reportThroughput ((double) segmentSize, benchmark::Counter::kIs1024);
    }

    // One received segment frame bound, its checksum validated and its data found.
    void halvoranSegmentReceive (benchmark::State& state)
    {
        const auto segment = makeSegment();
        std::vector<juce::uint8> copy (segment.size());

        XHalvoranCPUFileLoadMessage sender;
        juce::uint16 position = 0;
        sender.XinitializeMessage (position, nullptr, 0);

        if (! sender.XloadDataSegment (3, segment.data(), segmentSize) || sender.XupdateMessageLengthAndCRC() == 0)
            return HarborlineBench::failBenchmark (state, "cannot build the frame to read");

        int count = 0;
        const auto* sent = sender.XgetSendBuffer (count);
        // The reader gets its own copy of the frame, independent of the sender's buffer.
        std::vector<juce::uint8> received (sent, sent + count);

        XHalvoranCPUFileLoadMessage reader;
        PairedTiming timing (state);
        bool read = true;

        for (auto _ : state)
        {
            timing.baseline ([&] { copyBaseline (copy, segment); });
            timing.measure ([&]
            {
                juce::uint16 bindPosition = 0, number = 0, size = 0;
                juce::uint8* data = nullptr;

                // The steps stop at the first failure, so the data is looked up only in a frame
                // whose checksum has passed.
                read = reader.XinitializeMessage (bindPosition, received.data(), (int) received.size())
                    && reader.XvalidateMessageCRC()
                    && reader.XgetDataSegmentSizeAndBufferFromMessage (number, data, size)
                    && size == segmentSize;
                benchmark::DoNotOptimize (data);
            });

            if (! read)
                return HarborlineBench::failBenchmark (state, "the received frame no longer reads");
        }

        state.SetBytesProcessed (state.iterations() * (juce::int64) segmentSize);
        timing.reportThroughput ((double) segmentSize, benchmark::Counter::kIs1024);
    }
}

BENCHMARK (halvoranSegmentBuild)->UseManualTime();
BENCHMARK (halvoranSegmentReceive)->UseManualTime();
