// What a rack device answers to the rack-device service's reads and
// transfers, handed to the readers that take it apart: reply segments,
// keyed values, block values copied into a caller's buffer of some capacity,
// file chunks of an expected length, and preset information records.
//
// Input: a mode byte, a capacity byte, then either the raw reply (even mode)
// or, so that the record walker sees many values without the fuzzer first
// learning the binary coding, a value that is coded into a binary "Ok" of a
// target the next byte picks (odd mode). Destinations are exactly as large
// as the capacity, so a copy beyond it shows.

#include "support/FuzzSupport.h"

#include "services/RackReplyReading.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    const char* const targets[] = { "/Dev/PresetInfo", "/Dev/CurrentValue", "/Dev/Netlist", "/Dev/Preset/200",
                                    "/root/data/a.lua[0 10 10]", "/DSP/Gain/1/2/3/4/5" };

    std::unique_ptr<XDravikMessage> makeParser (uint8_t kind)
    {
        switch (kind % 3)
        {
            case 0:  return std::make_unique<XDravikNumericMessage>();
            case 1:  return std::make_unique<XDravikStringMessage>();
            default: return std::make_unique<XDravikBinaryMessage>();
        }
    }

    void touch (const juce::String& text)
    {
        volatile size_t sink = text.getNumBytesAsUTF8();
        (void) sink;
    }

    void readEverything (uint8_t mode, int capacity, const juce::uint8* reply, int length)
    {
        namespace R = RackReplyReading;

        auto parser = makeParser ((uint8_t) (mode >> 1));
        R::forEachSegment (*parser, reply, length, [] (const R::Segment& segment)
        {
            touch (segment.getValueText());
            volatile juce::int32 number = segment.getValueNumber();
            volatile juce::uint64 key = segment.getKey();
            (void) number;
            (void) key;
            return true;
        });

        juce::String value;
        bool hasValue = false;
        R::readKeyedValue (*parser, reply, length, XDravikTables::XcomputeTargetKey ("/DSP/Gain/1/2/3/4/5", 19), value,
                           hasValue);
        touch (value);

        // Heap blocks of exactly the capacity: the sanitizer sees a byte beyond it.
        std::unique_ptr<juce::uint8[]> destination (new juce::uint8[(size_t) juce::jmax (1, capacity)]);
        int copied = 0;

        for (auto index : { XDravikMessage::XdetermineTargetID ("/Dev/Netlist", 12),
                            XDravikMessage::XdetermineTargetID ("/Dev/CurrentValue", 17) })
            R::copyBlockValue (reply, length, index, (mode & 4) != 0, destination.get(), capacity, copied);

        R::copyChunkValue (reply, length, destination.get(), capacity);

        std::array<juce::uint8, R::numPresets> presence;
        std::array<juce::uint32, R::numPresets> sizes;
        std::array<juce::String, R::numPresets> firstTexts, hashTexts;
        const R::PresetTables tables { presence, sizes, firstTexts, hashTexts };
        tables.clear();
        R::readPresetInformation (reply, length, tables);
        R::readPresetRecords (reply, length, tables);

        for (size_t i = 0; i < firstTexts.size(); ++i)
        {
            touch (firstTexts[i]);
            touch (hashTexts[i]);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;

    const auto mode = data[0];
    const int capacity = data[1] * 4;
    const auto* rest = data + 2;
    const int restLength = (int) size - 2;

    if ((mode & 1) == 0)
    {
        readEverything (mode, capacity, rest, restLength);
        return 0;
    }

    if (restLength < 1)
        return 0;

    const auto* target = targets[rest[0] % (sizeof (targets) / sizeof (targets[0]))];
    XDravikBinaryMessage reply;
    reply.XinitializeMessage (XdravikCommandOk);
    reply.XaddSegment (XdravikCommandOk, target, (int) std::strlen (target), rest + 1, restLength - 1);

    // The frame is copied so that it ends where its bytes end.
    const std::vector<juce::uint8> frame (reply.XgetOutputBuffer(), reply.XgetOutputBuffer() + reply.XgetUsedLength());
    readEverything (mode, capacity, frame.data(), (int) frame.size());
    return 0;
}
