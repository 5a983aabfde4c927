#include "services/HalvoranReplyReading.h"

#include <cstring>
#include <vector>

namespace
{
    constexpr int smallestFrame = HalvoranFrame::headerLength + HalvoranFrame::framingBytes;

    // L of a data reply without data: frame header and CPU header.
    constexpr int dataReplyHeaderLength = HalvoranFrame::headerLength + XHalvoranCPUPayload::headerLength;
}

namespace HalvoranReplyReading
{
    Judgement judge (const XHalvoranMessage& replyHolder, int received)
    {
        Judgement judgement;
        int capacity = 0;
        const auto* bytes = replyHolder.XgetMessageBuffer (capacity);

        if (bytes == nullptr || received < smallestFrame || capacity < smallestFrame)
            return judgement;

        judgement.length = replyHolder.XreadMessageLength();
        const int frameSize = judgement.length + HalvoranFrame::framingBytes;

        if (judgement.length < HalvoranFrame::headerLength || frameSize > received || frameSize > capacity
             || ! replyHolder.XvalidateMessageCRC())
            return judgement;

        judgement.resultCode = bytes[HalvoranFrame::resultOffset];

        if (judgement.resultCode == 0)
            judgement.verdict = Verdict::accepted;
        else if (judgement.resultCode == deviceBusyCode)
            judgement.verdict = Verdict::busy;
        else
            judgement.verdict = Verdict::refused;

        return judgement;
    }

    bool readSegment (XHalvoranCPUDataLoadMessage& reply, juce::uint16 expectedNumber, juce::uint16 expectedSize,
                      juce::uint8* destination)
    {
        if (destination == nullptr || reply.XreadPayloadNubmer() != expectedNumber)
            return false;

        // The data bytes the device actually sent: what lies beyond them in
        // the holder is left from an earlier segment.
        const int carried = reply.XreadMessageLength() - dataReplyHeaderLength;

        if (carried < (int) expectedSize)
            return false;

        // The message copies the segment's size within the image, which for a
        // segment size other than its own may exceed what the caller has room for.
        std::vector<juce::uint8> segment ((size_t) reply.XgetMessageBufferSize());
        juce::uint16 number = 0, size = 0;

        if (! reply.XreadDataSegment (number, segment.data(), size) || number != expectedNumber || size != expectedSize)
            return false;

        std::memcpy (destination, segment.data(), size);
        return true;
    }
}
