/*
 * Declares how the application reads and steers a Dante device through its proxy object. The reads
 * are const members and return their answer; the requests are non-const and return void, so the
 * call itself reports no outcome to its caller. The class declares no fields of its own, so the
 * device a call concerns arrives as an argument. The role fixes every signature here: with
 * override, a parameter changed on one side only stops the build instead of quietly adding a
 * second function.
 */
#pragma once

#include "proxies/DanteProxyRequestRole.h"

/**
    The Dante proxy reads and requests physical devices make, answered by the
    Dante control library's proxy class. Registered by the proxy-manager
    registration while the services run; message thread. A proxy of another
    class answers the defaults and ignores requests.
*/
class DanteProxyRequests final : public DanteProxyRequestRole
{
public:
    juce::String XgetDanteTransmitChannelName (const XDeviceProxy& dante, int channel) const override;
    juce::String XgetDanteTransmitChannelLabel (const XDeviceProxy& dante, int channel) const override;
    bool XgetDanteTransmitChannelMuteState (const XDeviceProxy& dante, int channel) const override;
    bool XgetDanteTransmitChannelEnableState (const XDeviceProxy& dante, int channel) const override;
    const dr_format_t* XgetDanteTransmitChannelSamplingRate (const XDeviceProxy& dante, int channel) const override;
    juce::String XgetDanteReceiveChannelName (const XDeviceProxy& dante, int channel) const override;
    juce::String XgetDanteReceiveConnectionName (const XDeviceProxy& dante, int channel) const override;
    bool XgetDanteReceiveChannelMuteState (const XDeviceProxy& dante, int channel) const override;
    const dr_format_t* XgetDanteReceiveChannelSamplingRate (const XDeviceProxy& dante, int channel) const override;
    /* Takes a format instead of a proxy: the pointer returned by either of the sampling-rate reads
       above goes in here to become a number. */
    juce::int64 getSampleRate (const dr_format_t* format) const override;
    ChannelTables getChannelTables (const XDeviceProxy& dante) const override;
    InterfaceState getInterfaceState (const XDeviceProxy& dante, int interfaceIndex) const override;
    DeviceState getDeviceState (const XDeviceProxy& dante) const override;
    juce::String getMonitoringUnavailableText() const override;

    void XconfigSetDeviceName (XDeviceProxy& dante, const juce::String& name) override;
    void XconfigSetDeviceTransmitChannelEnable (XDeviceProxy& dante, int channel, bool enable) override;
    void XconfigSetDeviceTransmitChannelMute (XDeviceProxy& dante, int channel, bool mute) override;
    void XconfigSetDeviceReceiveChannelMute (XDeviceProxy& dante, int channel, bool mute) override;
    void XconfigSetDeviceTransmitChannelLabel (XDeviceProxy& dante, int channel, const juce::String& label) override;
    void XconfigSetDeviceReceiveChannelName (XDeviceProxy& dante, int channel, const juce::String& name) override;
    void XconfigClearDeviceReceiveChannel (XDeviceProxy& dante, int channel) override;
    /* Both names are strings, so swapped arguments still compile: the transmit channel comes
       first, then the device. */
    void XconfigConnectDeviceReceiveChannel (XDeviceProxy& dante, int channel, const juce::String& transmitChannelName,
                                             const juce::String& transmitDeviceName) override;
    /* Latency comes before frames per packet. Both are unsigned 64-bit values, so a swap compiles,
       and a negative number passed in would turn into a huge one. */
    void XconfigDeviceUnicastPerformance (XDeviceProxy& dante, juce::uint64 latency, juce::uint64 framesPerPacket) override;
    /* Four integers of one type in the order address, netmask, DNS server, gateway. The gateway is
       last; a call that puts it third still compiles. */
    void XconfigDeviceInterfaceStatic (XDeviceProxy& dante, int interfaceIndex, juce::uint32 address, juce::uint32 netmask,
                                       juce::uint32 dnsServer, juce::uint32 gateway) override;
    void XconfigDeviceInterfaceDynamic (XDeviceProxy& dante, int interfaceIndex) override;
    void XconfigDeviceEncodingFormat (XDeviceProxy& dante, juce::uint32 encoding) override;
    void XconfigDeviceSamplingRate (XDeviceProxy& dante, juce::uint32 rate) override;
    void XconfigDeviceClockingSlaveOnly (XDeviceProxy& dante, bool on) override;
    void XconfigDeviceClockingPerferredMaster (XDeviceProxy& dante, bool on) override;
    void XsendDeviceIfstatClearError (XDeviceProxy& dante) override;
    void XsendDeviceIfstatQuery (XDeviceProxy& dante) override;
    void XsendDeviceIdentify (XDeviceProxy& dante) override;
    void XsendDeviceSoftReset (XDeviceProxy& dante) override;
    void XcleanupAndDisconnectDevice (XDeviceProxy& dante) override;
    /* The flag is 8 bits wide, so a larger value is cut down on the way in: 256 would arrive as 0. */
    void setProxyFlag (XDeviceProxy& dante, juce::uint8 flag) override;
};
