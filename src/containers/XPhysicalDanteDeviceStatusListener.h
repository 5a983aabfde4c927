#pragma once

#include <juce_core/juce_core.h>

class DiscoveredDevice;

/**
    What a discovered device tells about its Dante side: identity,
    interfaces, online state, details, channel counts, and the names, labels,
    states and subscriptions of its transmit and receive channels. Every
    operation does nothing here; the Dante devices override what they follow.

    A discovered device keeps two lists of these (not owned): its Dante
    status listeners and its Dante detail listeners, which hear only
    XdanteDeviceDetailsChanged. Whoever maps a project device to a
    Dante-capable device registers the same listener in both. Calls come, the
    last registered first, on the thread on which the device announces them.
*/
class XPhysicalDanteDeviceStatusListener
{
public:
    virtual ~XPhysicalDanteDeviceStatusListener() = default;

    virtual void XdanteDeviceIdentityChanged (const juce::String& /*deviceName*/, const juce::String& /*vendorName*/,
                                              const juce::String& /*modelName*/) {}
    virtual void XdanteDeviceInterfaceChanged (int /*interfaceCount*/, int /*interfaceIndex*/,
                                               const juce::uint8* /*macBytes*/, const juce::uint8* /*ipBytes*/) {}
    virtual void XdanteDeviceOnlineStatusChanged (DiscoveredDevice*, bool /*online*/) {}
    virtual void XdanteDeviceInterfaceStatusChanged (int /*interfaceIndex*/, int, juce::int64 /*linkSpeed*/) {}
    virtual void XdanteDeviceDetailsChanged() {}
    virtual void XdanteDeviceIOCountChanged (int /*numInputs*/, int /*numOutputs*/) {}
    virtual void XdanteTransmitChannelNameChanged (bool, int /*channel*/, const juce::String& /*name*/) {}
    virtual void XdanteTransmitChannelLabelChanged (bool, int /*channel*/, const juce::String& /*label*/) {}
    virtual void XdanteTransmitChannelEnableChanged (bool, int /*channel*/, bool /*enabled*/) {}
    virtual void XdanteTransmitChannelMuteChanged (bool, int /*channel*/, bool /*muted*/) {}
    virtual void XdanteTransmitChannelSamplingRateChanged (int /*channel*/, juce::int64 /*samplingRate*/) {}
    virtual void XdanteReceiveChannelChanged (bool, int /*channel*/, const juce::String& /*text*/) {}
    virtual void XdanteReceiveChannelMuteChanged (bool, int /*channel*/, bool /*muted*/) {}
    virtual void XdanteReceiveChannelConnectionChanged (bool, int /*channel*/, const juce::String& /*connection*/) {}
    virtual void XdanteReceiveChannelSamplingRateChanged (int /*channel*/, juce::int64 /*samplingRate*/) {}

    /** Three more notifications that no discovered device sends. */
    virtual void XdanteStatusSlot16() {}
    virtual void XdanteStatusSlot17() {}
    virtual void XdanteStatusSlot18 (int) {}
};
