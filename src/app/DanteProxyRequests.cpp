#include "app/DanteProxyRequests.h"

#include "dante/XDanteDeviceProxy.h"

namespace
{
    const XDanteDeviceProxy* asDante (const XDeviceProxy& proxy)   { return dynamic_cast<const XDanteDeviceProxy*> (&proxy); }
    XDanteDeviceProxy* asDante (XDeviceProxy& proxy)               { return dynamic_cast<XDanteDeviceProxy*> (&proxy); }
}

juce::String DanteProxyRequests::XgetDanteTransmitChannelName (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr ? proxy->XgetDanteTransmitChannelName (channel) : juce::String();
}

juce::String DanteProxyRequests::XgetDanteTransmitChannelLabel (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr ? proxy->XgetDanteTransmitChannelLabel (channel) : juce::String();
}

bool DanteProxyRequests::XgetDanteTransmitChannelMuteState (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy == nullptr || proxy->XgetDanteTransmitChannelMuteState (channel);
}

bool DanteProxyRequests::XgetDanteTransmitChannelEnableState (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr && proxy->XgetDanteTransmitChannelEnableState (channel);
}

juce::String DanteProxyRequests::XgetDanteReceiveConnectionName (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr ? proxy->XgetDanteReceiveConnectionName (channel) : juce::String();
}

bool DanteProxyRequests::XgetDanteReceiveChannelMuteState (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy == nullptr || proxy->XgetDanteReceiveChannelMuteState (channel);
}

std::optional<std::array<juce::uint8, 4>> DanteProxyRequests::XgetDanteDeviceIp (const XDeviceProxy& dante, int interfaceIndex) const
{
    if (auto* proxy = asDante (dante))
    {
        if (auto* bytes = proxy->XgetDanteDeviceIp (interfaceIndex))
            return std::array<juce::uint8, 4> { bytes[0], bytes[1], bytes[2], bytes[3] };
    }

    return {};
}

void DanteProxyRequests::XconfigSetDeviceTransmitChannelLabel (XDeviceProxy& dante, int channel, const juce::String& label)
{
    if (auto* proxy = asDante (dante))
        proxy->XconfigSetDeviceTransmitChannelLabel (channel, label);
}

void DanteProxyRequests::XconfigSetDeviceReceiveChannelName (XDeviceProxy& dante, int channel, const juce::String& name)
{
    if (auto* proxy = asDante (dante))
        proxy->XconfigSetDeviceReceiveChannelName (channel, name);
}

void DanteProxyRequests::XconfigConnectDeviceReceiveChannel (XDeviceProxy& dante, int channel, const juce::String& transmitChannelName,
                                                             const juce::String& transmitDeviceName)
{
    if (auto* proxy = asDante (dante))
        proxy->XconfigConnectDeviceReceiveChannel (channel, transmitDeviceName, transmitChannelName);
}

void DanteProxyRequests::XconfigClearDeviceReceiveChannel (XDeviceProxy& dante, int channel)
{
    if (auto* proxy = asDante (dante))
        proxy->XconfigClearDeviceReceiveChannel (channel);
}

void DanteProxyRequests::XconfigSetDeviceTransmitChannelMute (XDeviceProxy& dante, int channel, bool mute)
{
    if (auto* proxy = asDante (dante))
        proxy->XconfigSetDeviceTransmitChannelMute (channel, mute);
}
