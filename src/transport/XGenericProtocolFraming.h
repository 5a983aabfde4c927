#pragma once

#include <juce_core/juce_core.h>

/**
    What the generic UDP server needs of a user-described protocol: how its
    messages are cut out of the received bytes. The protocol description of the
    third-party subsystem implements it; the transport never owns one and
    compares them by identity only.

    Thread: read on the generic server's thread while the server runs; the
    implementation guards its own state if it can change meanwhile.
*/
class XGenericProtocolFraming
{
public:
    /** Values of FRAME_TYPE. Any other value frames nothing. */
    enum XFrameType
    {
        XframeByStartAndStopBytes = 1,
        XframeByStopBytes         = 2,
        XframeByDatagram          = 4
    };

    virtual ~XGenericProtocolFraming() = default;

    /** FRAME_TYPE. */
    virtual int XgetFrameType() const = 0;

    /** START_BYTES; empty when the description has none. */
    virtual juce::MemoryBlock XgetStartBytes() const = 0;

    /** STOP_BYTES; empty when the description has none. */
    virtual juce::MemoryBlock XgetStopBytes() const = 0;
};
