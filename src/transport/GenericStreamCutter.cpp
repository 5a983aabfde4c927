/*
 * Applies one framing type to the bytes a stream reader holds and translates the buffer's answer
 * into what the reader should do next. The cutter keeps only the type and the two sequences; the
 * held bytes stay with the caller, so cut can be called repeatedly on the same buffer until it no
 * longer gives a message or a drop.
 */
#include "transport/GenericStreamCutter.h"

#include "transport/XGenericProtocolFraming.h"

GenericStreamCutter::GenericStreamCutter (int type, juce::MemoryBlock start, juce::MemoryBlock stop)
    : frameType (type), startBytes (std::move (start)), stopBytes (std::move (stop))
{
}

bool GenericStreamCutter::canFrame() const noexcept
{
    return frameType == XGenericProtocolFraming::XframeByStartAndStopBytes
        || frameType == XGenericProtocolFraming::XframeByStopBytes
        || frameType == XGenericProtocolFraming::XframeByDatagram;
}

bool GenericStreamCutter::takesWholeReads() const noexcept
{
    return frameType == XGenericProtocolFraming::XframeByDatagram;
}

GenericStreamCutter::Cut GenericStreamCutter::cut (GenericFrameBuffer& held, juce::uint8* destination,
                                                   int& length) const
{
    auto result = Cut::needMore;

    switch (frameType)
    {
        case XGenericProtocolFraming::XframeByDatagram:
            length = held.takeAll (destination);
            // A take without a message gives -1, so length is meaningful only with Cut::message.
            result = length > 0 ? Cut::message : Cut::needMore;
            break;

        case XGenericProtocolFraming::XframeByStopBytes:
            length = held.takeThroughStop (destination, stopBytes);
            result = length > 0 ? Cut::message : Cut::needMore;
            break;

        case XGenericProtocolFraming::XframeByStartAndStopBytes:
            switch (held.takeBetween (destination, length, startBytes, stopBytes,
                                      GenericFrameBuffer::StopSearch::fromFirstHeldByte))
            {
                case GenericFrameBuffer::Between::message:          return Cut::message;
                // Returns past the check for a full buffer, since dropping has just freed space
                // and the remaining bytes may already hold a message.
                case GenericFrameBuffer::Between::stopBeforeStart:  return Cut::dropped;
                case GenericFrameBuffer::Between::noStop:           result = Cut::needStop; break;
                case GenericFrameBuffer::Between::noStart:          result = Cut::needMore; break;
            }

            break;

        // A type that canFrame rejects takes nothing: it gives needMore until the buffer has
        // filled up, then full.
        default:
            break;
    }

    // Nothing more can arrive behind a full buffer, so no message can complete.
    if (result != Cut::message && held.getNumFree() == 0)
        return Cut::full;

    return result;
}
