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
    juce::String XgetDanteReceiveConnectionName (const XDeviceProxy& dante, int channel) const override;
    bool XgetDanteReceiveChannelMuteState (const XDeviceProxy& dante, int channel) const override;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (const XDeviceProxy& dante, int interfaceIndex) const override;

    void XconfigSetDeviceTransmitChannelLabel (XDeviceProxy& dante, int channel, const juce::String& label) override;
    void XconfigSetDeviceReceiveChannelName (XDeviceProxy& dante, int channel, const juce::String& name) override;
    void XconfigConnectDeviceReceiveChannel (XDeviceProxy& dante, int channel, const juce::String& transmitChannelName,
                                             const juce::String& transmitDeviceName) override;
    void XconfigClearDeviceReceiveChannel (XDeviceProxy& dante, int channel) override;
    void XconfigSetDeviceTransmitChannelMute (XDeviceProxy& dante, int channel, bool mute) override;
};
