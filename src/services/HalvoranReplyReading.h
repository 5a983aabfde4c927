#pragma once

#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

/**
    Reads what a compact device sent back to a TCP request: whether the bytes
    in the reply holder make a frame the service may act on, and the data of a
    read-back segment.

    A reply counts only as a whole frame: at least the 20 bytes of a frame
    without payload, a length field L of at least 18 with all L + 2 bytes
    received and inside the holder's buffer, and a checksum that holds. Only
    then is its result code read; bytes the holder kept from an earlier
    exchange are never taken for a reply.

    Thread: the caller's; the functions work on the message they are given.
    Nothing here throws; the only log line is the checksum mismatch that the
    message's own check writes. Reply bytes are never logged.
*/
namespace HalvoranReplyReading
{
    /** The result code with which a device asks for the request again later. */
    constexpr juce::uint8 deviceBusyCode = 20;

    enum class Verdict
    {
        accepted,    // a whole frame with result code 0
        busy,        // a whole frame with the device-busy code
        refused,     // a whole frame with any other result code
        notAFrame    // too short, a length beyond the bytes received or the buffer, or a wrong checksum
    };

    struct Judgement
    {
        Verdict verdict = Verdict::notAFrame;

        /** The reply's length field; 0 when too few bytes came to read one. */
        juce::uint16 length = 0;

        /** The reply's result code; read only from a whole frame. */
        juce::uint8 resultCode = 0;
    };

    /** Judges the first received bytes of the reply holder's buffer. */
    Judgement judge (const XHalvoranMessage& replyHolder, int received);

    /**
        Takes segment expectedNumber of an image out of a data reply already
        judged a whole frame (the message's full size set to the image size):
        true, with expectedSize bytes copied to destination, only when the
        reply's sequence field is expectedNumber, the reply carries at least
        expectedSize data bytes and the segment's size within the image is
        expectedSize. Otherwise false, and destination is not touched: it needs
        room for expectedSize bytes only, whatever the reply claims.
    */
    bool readSegment (XHalvoranCPUDataLoadMessage& reply, juce::uint16 expectedNumber, juce::uint16 expectedSize,
                      juce::uint8* destination);
}
