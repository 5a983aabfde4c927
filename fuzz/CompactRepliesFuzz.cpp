// What a compact device answers to a TCP request, as the compact-device
// service reads it: the bytes that arrived are copied into a reply holder of
// the kind the request awaits (a CPU acknowledgement, a DSP value, listed DSP
// values, or a segment of a read-back image, resized to the segment or not),
// the holder keeps whatever lay beyond them from before, and the reply is
// judged; a whole data reply is then taken apart into a destination exactly
// as large as the segment asked for, so a copy beyond it shows.
//
// Input: a kind byte, the segment number and size asked for (two bytes each),
// an image-size byte and a count byte, the fill of the holder's stale bytes,
// then the reply.

#include "support/FuzzSupport.h"

#include "services/HalvoranReplyReading.h"

#include "transport/compact/XHalvoranCPUMessages.h"
#include "transport/compact/XHalvoranDSPMessages.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    std::unique_ptr<XHalvoranCPUDataLoadMessage> makeDataHolder (uint8_t kind)
    {
        switch (kind % 4)
        {
            case 0:  return std::make_unique<XHalvoranCPUNetlistLoadMessage>();
            case 1:  return std::make_unique<XHalvoranCPUPresetLoadMessage>();
            case 2:  return std::make_unique<XHalvoranCPUZipFirmwareLoadMessage>();
            default: return std::make_unique<XHalvoranCPUPanelMiniLoadMessage>();
        }
    }

    /** Copies the reply into the holder's own buffer, as the connection reads
        it, and gives how many bytes came; the rest keeps the stale fill. */
    int receive (XHalvoranMessage& holder, uint8_t staleFill, const uint8_t* reply, size_t replySize)
    {
        int capacity = 0;
        auto* buffer = holder.XgetMessageBuffer (capacity);

        if (buffer == nullptr || capacity <= 0)
            return 0;

        std::memset (buffer, staleFill, (size_t) capacity);
        const auto received = (int) juce::jmin (replySize, (size_t) capacity);
        std::memcpy (buffer, reply, (size_t) received);
        return received;
    }

    void judgeOnly (XHalvoranMessage& holder, uint8_t staleFill, const uint8_t* reply, size_t replySize)
    {
        const auto judgement = HalvoranReplyReading::judge (holder, receive (holder, staleFill, reply, replySize));

        // A result code is read only from a whole frame.
        if (judgement.verdict == HalvoranReplyReading::Verdict::notAFrame)
            check (judgement.resultCode == 0);
    }

    void readSegment (uint8_t kind, juce::uint16 number, juce::uint16 size, juce::uint32 imageSize, uint8_t staleFill,
                      const uint8_t* reply, size_t replySize)
    {
        auto holder = makeDataHolder ((uint8_t) (kind >> 2));
        juce::uint16 position = 0;

        if (! holder->XinitializeMessage (position, nullptr, 0))
            return;

        holder->XsetupFullMessageSize (imageSize);

        // As for a zip firmware read-back: the holder awaits exactly this segment.
        if ((kind & 0x40) != 0)
        {
            holder->XsetupCurrentDataSize (size);
            holder->XregenerateMessageBufferFromMessageLength();
        }

        const auto judgement = HalvoranReplyReading::judge (*holder, receive (*holder, staleFill, reply, replySize));

        if (judgement.verdict != HalvoranReplyReading::Verdict::accepted)
            return;

        std::unique_ptr<juce::uint8[]> destination (new juce::uint8[(size_t) juce::jmax (1, (int) size)]);
        HalvoranReplyReading::readSegment (*holder, number, size, destination.get());
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 7 || size > 0x12000)
        return 0;

    const auto kind = data[0];
    const auto number = (juce::uint16) ((data[1] << 8) | data[2]);
    const auto segmentSize = (juce::uint16) ((data[3] << 8) | data[4]);
    const auto imageSize = (juce::uint32) data[5] * 1024u + segmentSize;
    const auto count = data[6];
    const auto staleFill = (uint8_t) (data[0] ^ data[6]);
    const auto* reply = data + 7;
    const auto replySize = size - 7;

    switch (kind & 3)
    {
        case 0:
        {
            XHalvoranCPUCommandMessage holder;
            juce::uint16 position = 0;

            if (holder.XinitializeMessage (position, nullptr, 0))
                judgeOnly (holder, staleFill, reply, replySize);

            break;
        }

        case 1:
        {
            XHalvoranDSPWriteMessage holder;
            juce::uint16 position = 0;

            if (holder.XinitializeMessage (position, nullptr, 0))
                judgeOnly (holder, staleFill, reply, replySize);

            break;
        }

        case 2:
        {
            // A listed read's holder, sized to the count asked for.
            XHalvoranDSPMultiWriteMessage holder;
            juce::uint16 position = 0;

            if (holder.XinitializeMessage (position, nullptr, 0))
            {
                holder.XsetParameterCount ((juce::uint16) (count % 80));
                holder.XregenerateMessageBufferFromMessageLength();
                judgeOnly (holder, staleFill, reply, replySize);
            }

            break;
        }

        default:
            readSegment (kind, number, segmentSize, imageSize, staleFill, reply, replySize);
            break;
    }

    return 0;
}
