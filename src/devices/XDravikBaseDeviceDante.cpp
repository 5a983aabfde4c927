/*
 * Passes Dante configuration requests on to the mapped device. Each method looks up the
 * Dante-capable device afresh and gives forwardToDante a lambda with the one call to make, so no
 * pointer is kept between requests. A missing device ends the request silently, and as the methods
 * return nothing, a caller cannot tell this from a request that was handed on.
 */
#include "devices/XDravikBaseDevice.h"

#include "containers/DiscoveredDevice.h"

namespace
{
    /** Hands the request to the device when there is a Dante-capable one. */
    template <typename Request>
    void forwardToDante (DiscoveredDevice* device, Request request)
    {
        // The check stands before the null test, so a call from the wrong thread shows in debug
        // builds even when no device is mapped.
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        if (device != nullptr)
            request (*device);
    }
}

void XDravikBaseDevice::XconfigSetDeviceName (const juce::String& newName)
{
    // Capturing by reference works because the request runs before forwardToDante returns; a
    // deferred call would need copies of the arguments.
    forwardToDante (getMappedDanteCapableDevice(), [&] (DiscoveredDevice& d) { d.XconfigSetDeviceName (newName); });
}

void XDravikBaseDevice::XconfigSetDeviceTransmitChannelMute (int channel, bool muted)
{
    // Channel number and flag pass through without a range check or renumbering, as do the values
    // of the other channel requests.
    forwardToDante (getMappedDanteCapableDevice(),
                    [&] (DiscoveredDevice& d) { d.XconfigSetDeviceTransmitChannelMute (channel, muted); });
}

void XDravikBaseDevice::XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label)
{
    forwardToDante (getMappedDanteCapableDevice(),
                    [&] (DiscoveredDevice& d) { d.XconfigSetDeviceTransmitChannelLabel (channel, label); });
}

void XDravikBaseDevice::XconfigSetDeviceReceiveChannelName (int channel, const juce::String& channelName)
{
    forwardToDante (getMappedDanteCapableDevice(),
                    [&] (DiscoveredDevice& d) { d.XconfigSetDeviceReceiveChannelName (channel, channelName); });
}

void XDravikBaseDevice::XconfigClearDeviceReceiveChannel (int channel)
{
    forwardToDante (getMappedDanteCapableDevice(),
                    [&] (DiscoveredDevice& d) { d.XconfigClearDeviceReceiveChannel (channel); });
}

void XDravikBaseDevice::XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannelName,
                                                            const juce::String& transmitDeviceName)
{
    forwardToDante (getMappedDanteCapableDevice(), [&] (DiscoveredDevice& d)
    {
        // Both names are strings, so swapping them would still compile: the transmit channel comes
        // first, then its device.
        d.XconfigConnectDeviceReceiveChannel (channel, transmitChannelName, transmitDeviceName);
    });
}

void XDravikBaseDevice::XconfigDeviceUnicastPerformance (juce::int64 latencyMicroseconds, juce::int64 framesPerPacket)
{
    forwardToDante (getMappedDanteCapableDevice(), [&] (DiscoveredDevice& d)
    {
        // Both values are 64-bit integers, so only their order tells latency from frames per
        // packet.
        d.XconfigDeviceUnicastPerformance (latencyMicroseconds, framesPerPacket);
    });
}

void XDravikBaseDevice::XconfigDeviceEncodingFormat (juce::int64 encoding)
{
    forwardToDante (getMappedDanteCapableDevice(), [&] (DiscoveredDevice& d) { d.XconfigDeviceEncodingFormat (encoding); });
}

void XDravikBaseDevice::XconfigDeviceSamplingRate (juce::int64 samplingRate)
{
    forwardToDante (getMappedDanteCapableDevice(), [&] (DiscoveredDevice& d) { d.XconfigDeviceSamplingRate (samplingRate); });
}

void XDravikBaseDevice::XconfigDeviceClockingPerferredMaster (bool preferredMaster)
{
    forwardToDante (getMappedDanteCapableDevice(),
                    [&] (DiscoveredDevice& d) { d.XconfigDeviceClockingPerferredMaster (preferredMaster); });
}

void XDravikBaseDevice::XsendDeviceIdentify()
{
    forwardToDante (getMappedDanteCapableDevice(), [] (DiscoveredDevice& d) { d.XsendDeviceIdentify(); });
}

void XDravikBaseDevice::XsendDeviceSoftReset()
{
    forwardToDante (getMappedDanteCapableDevice(), [] (DiscoveredDevice& d) { d.XsendDeviceSoftReset(); });
}
