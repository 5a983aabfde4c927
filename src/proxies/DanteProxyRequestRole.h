#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

class XDeviceProxy;

/**
    How a physical device reads and asks a Dante device proxy, whose class
    belongs to the Dante control library above this one: the per-channel
    texts and states its action messages report, an interface's address, and
    the channel requests a mapped project device forwards.

    The application registers the one that knows the Dante proxy class.
    Without one registered, reads answer their defaults and requests do
    nothing. Message thread; the proxy must be a live Dante proxy (callers
    pass only the one attached to or owning a physical device).
*/
class DanteProxyRequestRole
{
public:
    virtual ~DanteProxyRequestRole() = default;

    virtual juce::String XgetDanteTransmitChannelName (const XDeviceProxy& dante, int channel) const = 0;
    virtual juce::String XgetDanteTransmitChannelLabel (const XDeviceProxy& dante, int channel) const = 0;
    virtual bool XgetDanteTransmitChannelMuteState (const XDeviceProxy& dante, int channel) const = 0;
    virtual bool XgetDanteTransmitChannelEnableState (const XDeviceProxy& dante, int channel) const = 0;
    virtual juce::String XgetDanteReceiveConnectionName (const XDeviceProxy& dante, int channel) const = 0;
    virtual bool XgetDanteReceiveChannelMuteState (const XDeviceProxy& dante, int channel) const = 0;

    /** The interface's IP address (interface 0 or 1); nothing when unknown. */
    virtual std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (const XDeviceProxy& dante, int interfaceIndex) const = 0;

    virtual void XconfigSetDeviceTransmitChannelLabel (XDeviceProxy& dante, int channel, const juce::String& label) = 0;
    virtual void XconfigSetDeviceReceiveChannelName (XDeviceProxy& dante, int channel, const juce::String& name) = 0;
    virtual void XconfigConnectDeviceReceiveChannel (XDeviceProxy& dante, int channel, const juce::String& transmitChannelName,
                                                     const juce::String& transmitDeviceName) = 0;
    virtual void XconfigClearDeviceReceiveChannel (XDeviceProxy& dante, int channel) = 0;
    virtual void XconfigSetDeviceTransmitChannelMute (XDeviceProxy& dante, int channel, bool mute) = 0;

    /** Makes the role the one physical devices use (null: none) and returns the one before. */
    static DanteProxyRequestRole* setInstance (DanteProxyRequestRole* role) noexcept;
    static DanteProxyRequestRole* getInstance() noexcept;
};
