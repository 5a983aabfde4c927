#pragma once

#include <juce_core/juce_core.h>

class XIP232DeviceID;

/**
    Hears of the serial bridges that answer the serial-bridge service's probe.
    The serial-bridge proxy manager is the one listener; it registers at
    start-up and leaves at shut-down.
*/
class XIP232DeviceServiceListener
{
public:
    virtual ~XIP232DeviceServiceListener() = default;

    /** A bridge described itself. identity belongs to the caller and ends
        when the call returns: copy what is kept. online is always true from
        the service. Called on UDP processor threads, several at a time. */
    virtual void XDeviceInfoReceived (juce::uint64 deviceId, const XIP232DeviceID* identity, bool online) = 0;
};
