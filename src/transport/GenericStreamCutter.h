#pragma once

#include "transport/GenericFrameBuffer.h"

/**
    How a generic or controller TCP client connection cuts the bytes it holds
    into messages after each read pass, by one protocol's framing:
      - one read per message (XframeByDatagram): everything held, which is what
        the one read since the reader call began returned;
      - stop sequence (XframeByStopBytes): the bytes up to and including the
        first byte of the first stop sequence; its other bytes begin the next
        message;
      - start and stop sequences (XframeByStartAndStopBytes): the bytes from
        the first start sequence up to and including the first byte of the
        first stop sequence, both searched from the first held byte, so equal
        sequences give the start's first byte. A stop that begins before the
        start drops the bytes through its first byte and gives no message.
    An empty sequence never matches; any other framing cuts nothing.

    The connection copies the framing into a cutter once per reader call.
    Thread: not thread-safe; used under the connection's send lock. It never
    fails.
*/
class GenericStreamCutter
{
public:
    enum class Cut
    {
        message,        // a message was copied to the destination
        dropped,        // a stop before the start: the bytes through it are gone, nothing was copied
        needMore,       // no message yet (start and stop framing: no start sequence yet)
        needStop,       // start and stop framing: a start sequence is held, its stop is not
        full            // no message, and no room left for the bytes that would complete one
    };

    GenericStreamCutter (int frameType, juce::MemoryBlock startBytes, juce::MemoryBlock stopBytes);

    /** False for a framing that never gives a message: a reader then reads nothing. */
    bool canFrame() const noexcept;

    /** True when every message is one read, so a reader starts with nothing held. */
    bool takesWholeReads() const noexcept;

    /** Cuts the next message out of held into a destination of at least
        GenericFrameBuffer::capacity bytes; its length goes to length. Only
        Cut::message and Cut::dropped change what is held. */
    Cut cut (GenericFrameBuffer& held, juce::uint8* destination, int& length) const;

private:
    const int frameType;
    const juce::MemoryBlock startBytes, stopBytes;
};
