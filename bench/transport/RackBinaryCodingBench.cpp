// Coding and decoding of rack-device binary values (firmware and file
// transfers), beside memcpy of the same block.

#include "support/PairedTiming.h"

#include "transport/rack/XDravikMessage.h"

#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Measures the encoding and decoding of one binary segment against a copy of the uncoded
    // block, for random and for all-zero content. The registration at the end pairs both
    // directions with both contents and gives them their block sizes, which the benchmarks read
    // back through state.range (0). Message objects and buffers are made before the loop and
    // reused, so the rate shows the coding and not the setup. The decoding benchmark first proves
    // that its frame gives back the block, then times the same read.
    constexpr int command = XdravikCommandUpload;
    constexpr int target = 0;

    enum class Content
    {
        randomBytes,
        // Zero is the byte the coding stuffs: a block of zeros is its worst case.
        stuffedBytes
    };

    std::vector<juce::uint8> makeBlock (size_t size, Content content)
    {
        // The block starts as zeros, so stuffedBytes needs no further work. Random content holds
        // about one zero in 256 bytes: near 256 of them in a 64 KiB block, against 65536 in the
        // stuffed one.
        std::vector<juce::uint8> block (size, 0);

        if (content == Content::randomBytes)
        {
            std::mt19937 generator (20240611u);
            std::uniform_int_distribution<int> byte (0, 255);

            for (auto& b : block)
                b = (juce::uint8) byte (generator);
        }

        return block;
    }

    void copyBaseline (std::vector<juce::uint8>& destination, const std::vector<juce::uint8>& block)
    {
        std::memcpy (destination.data(), block.data(), block.size());
        benchmark::ClobberMemory();
    }

    void rackBinaryEncode (benchmark::State& state, Content content)
    {
        const auto block = makeBlock ((size_t) state.range (0), content);
        std::vector<juce::uint8> copy (block.size());
        const auto size = (int) block.size();

        XDravikBinaryMessage message;

        if (! message.XinitializeMessage (command))
            return HarborlineBench::failBenchmark (state, "cannot start a binary frame");

        PairedTiming timing (state);
        bool built = true;

        for (auto _ : state)
        {
            timing.baseline ([&] { copyBaseline (copy, block); });
            timing.measure ([&]
            {
                // The reset comes first so that each pass starts its frame anew in the same
                // object; if it fails, no segment is added and the check after the timing ends the
                // run.
                built = message.XresetMessage (command) && message.XaddSegment (command, target, block.data(), size);
                benchmark::DoNotOptimize (message.XgetOutputBuffer());
            });

            if (! built)
                return HarborlineBench::failBenchmark (state, "the segment was refused");
        }

        // Counts the block before coding, not the longer coded frame, so random and stuffed rates
        // are both per byte of content.
        state.SetBytesProcessed (state.iterations() * (juce::int64) size);
        timing.reportThroughput ((double) size, benchmark::Counter::kIs1024);
    }

    void rackBinaryDecode (benchmark::State& state, Content content)
    {
        const auto block = makeBlock ((size_t) state.range (0), content);
        std::vector<juce::uint8> copy (block.size());
        const auto size = (int) block.size();

        XDravikBinaryMessage writer;

        if (! writer.XinitializeMessage (command) || ! writer.XaddSegment (command, target, block.data(), size))
            return HarborlineBench::failBenchmark (state, "cannot build the frame to decode");

        const std::vector<juce::uint8> frame (writer.XgetOutputBuffer(), writer.XgetOutputBuffer() + writer.XgetUsedLength());

        XDravikBinaryMessage reader;
        const juce::uint8* targetBytes = nullptr;
        const juce::uint8* value = nullptr;
        int targetLength = 0;
        int valueLength = 0;

        // Used for the check before the loop and for the timed passes, so what is timed is what
        // was checked. The buffer must be interpreted before its segment can be read, and the
        // results land in the variables captured above.
        const auto readValue = [&]
        {
            return reader.XinterpretMessageBuffer (frame.data(), (int) frame.size())
                && reader.XinterpretNextSegment (targetBytes, targetLength, value, valueLength);
        };

        // The order matters: memcmp runs only once the length is known to equal the block's, so it
        // cannot read past a shorter value. This full comparison is made once, outside the timing.
        if (! readValue() || valueLength != size || std::memcmp (value, block.data(), block.size()) != 0)
            return HarborlineBench::failBenchmark (state, "the frame does not decode to its block");

        PairedTiming timing (state);
        bool read = true;

        for (auto _ : state)
        {
            timing.baseline ([&] { copyBaseline (copy, block); });
            timing.measure ([&]
            {
                read = readValue();
                benchmark::DoNotOptimize (value);
            });

            // Both are tested because valueLength may still hold the previous pass's length when a
            // read fails.
            if (! read || valueLength != size)
                return HarborlineBench::failBenchmark (state, "the frame no longer decodes");
        }

        state.SetBytesProcessed (state.iterations() * (juce::int64) size);
        timing.reportThroughput ((double) size, benchmark::Counter::kIs1024);
    }
}

// Block sizes of 64 KiB and 8 MiB.
const HarborlineBench::Registration rackBinaryRegistration ([] (bool brief)
{
    const auto sizes = HarborlineBench::casesFor (brief, { 64 << 10, 8 << 20 });

    // The last argument is handed on to the function, so one function serves both contents. Each
    // of the four gets one case per size, which makes eight when both sizes run.
    for (auto* cases : { benchmark::RegisterBenchmark ("rackBinaryEncode/random", rackBinaryEncode, Content::randomBytes),
                         benchmark::RegisterBenchmark ("rackBinaryEncode/stuffed", rackBinaryEncode, Content::stuffedBytes),
                         benchmark::RegisterBenchmark ("rackBinaryDecode/random", rackBinaryDecode, Content::randomBytes),
                         benchmark::RegisterBenchmark ("rackBinaryDecode/stuffed", rackBinaryDecode, Content::stuffedBytes) })
    {
        cases->UseManualTime();

        for (const auto size : sizes)
            cases->Arg (size);
    }
});
