#pragma once

#include "proxies/DanteProxyRequestRole.h"

/**
    A Dante proxy request role for tests: every transmit channel is named
    "tx<index>", every interface has the address 10.0.0.<interface>, and the
    channel requests are recorded as text. Registers itself while it lives
    and puts back the role registered before.
*/
class XFakeDanteProxyRequests final : public DanteProxyRequestRole
{
public:
    XFakeDanteProxyRequests() : previous (DanteProxyRequestRole::setInstance (this)) {}
    ~XFakeDanteProxyRequests() override { DanteProxyRequestRole::setInstance (previous); }

    juce::String XgetDanteTransmitChannelName (const XDeviceProxy&, int channel) const override   { return "tx" + juce::String (channel); }
    juce::String XgetDanteTransmitChannelLabel (const XDeviceProxy&, int channel) const override  { return "label" + juce::String (channel); }
    bool XgetDanteTransmitChannelMuteState (const XDeviceProxy&, int) const override              { return true; }
    bool XgetDanteTransmitChannelEnableState (const XDeviceProxy&, int) const override            { return true; }
    juce::String XgetDanteReceiveConnectionName (const XDeviceProxy&, int channel) const override { return "rx" + juce::String (channel); }
    bool XgetDanteReceiveChannelMuteState (const XDeviceProxy&, int) const override               { return false; }

    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (const XDeviceProxy&, int interfaceIndex) const override
    {
        return std::array<juce::uint8, 4> { 10, 0, 0, (juce::uint8) interfaceIndex };
    }

    void XconfigSetDeviceTransmitChannelLabel (XDeviceProxy&, int channel, const juce::String& label) override
    {
        requests.add ("label " + juce::String (channel) + " " + label);
    }
    void XconfigSetDeviceReceiveChannelName (XDeviceProxy&, int channel, const juce::String& name) override
    {
        requests.add ("rxname " + juce::String (channel) + " " + name);
    }
    void XconfigConnectDeviceReceiveChannel (XDeviceProxy&, int channel, const juce::String& txChannel, const juce::String& txDevice) override
    {
        requests.add ("connect " + juce::String (channel) + " " + txChannel + "@" + txDevice);
    }
    void XconfigClearDeviceReceiveChannel (XDeviceProxy&, int channel) override  { requests.add ("clear " + juce::String (channel)); }
    void XconfigSetDeviceTransmitChannelMute (XDeviceProxy&, int channel, bool mute) override
    {
        requests.add ("mute " + juce::String (channel) + " " + juce::String ((int) mute));
    }

    juce::StringArray requests;

private:
    DanteProxyRequestRole* previous;
};
