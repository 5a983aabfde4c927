#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

class XDeviceProxy;
struct dr_format_t;

/**
    How a physical device reads and asks a Dante device proxy, whose class
    belongs to the Dante control library above this one: the per-channel
    texts, states and tables its action messages report, the state of an
    interface and of the device's clocking and latency, and the Dante
    requests a physical device forwards.

    The application registers the one that knows the Dante proxy class.
    Without one registered, reads answer their defaults and requests do
    nothing. Message thread; the proxy must be a live Dante proxy (callers
    pass only the one attached to or owning a physical device). The channel
    getters and requests log a bad channel number on the proxy's side.
*/
class DanteProxyRequestRole
{
public:
    static constexpr int numChannels = 128;

    /** What the proxy holds of one Dante interface (0 or 1). */
    struct InterfaceState
    {
        bool online = false;
        juce::int32 linkSpeed = 0;
        juce::uint32 transmitUtilisation = 0, transmitErrors = 0, receiveUtilisation = 0, receiveErrors = 0;
        juce::uint16 flags = 0;
        juce::int32 clockState = 0;
        juce::String clockStateName;
        std::optional<std::array<juce::uint8, 6>> mac;
        std::optional<std::array<juce::uint8, 4>> ip, subnetMask, gateway, dns;
        bool dhcp = false;
    };

    /** The proxy's latency and clocking values. */
    struct DeviceState
    {
        juce::uint64 latency = 0, framesPerPacket = 0, minimumLatency = 0;
        juce::int32 clockStatus = 6;
        juce::String clockStatusName;
        juce::uint32 clockDetail1 = 0, clockDetail2 = 0;
        juce::int16 clockDetail3 = 0;
    };

    using TextTable = std::array<juce::String, numChannels>;
    using StateTable = std::array<bool, numChannels>;
    using FormatTable = std::array<const dr_format_t*, numChannels>;

    /** The proxy's own per-channel tables; they live as long as the proxy. */
    struct ChannelTables
    {
        const TextTable* transmitNames = nullptr;
        const TextTable* transmitLabels = nullptr;
        const StateTable* transmitMutes = nullptr;
        const StateTable* transmitEnables = nullptr;
        const FormatTable* transmitFormats = nullptr;
        const TextTable* receiveNames = nullptr;
        const TextTable* receiveConnections = nullptr;
        const StateTable* receiveMutes = nullptr;
        const FormatTable* receiveFormats = nullptr;
    };

    virtual ~DanteProxyRequestRole() = default;

    //==============================================================================
    virtual juce::String XgetDanteTransmitChannelName (const XDeviceProxy& dante, int channel) const = 0;
    virtual juce::String XgetDanteTransmitChannelLabel (const XDeviceProxy& dante, int channel) const = 0;
    virtual bool XgetDanteTransmitChannelMuteState (const XDeviceProxy& dante, int channel) const = 0;
    virtual bool XgetDanteTransmitChannelEnableState (const XDeviceProxy& dante, int channel) const = 0;
    virtual const dr_format_t* XgetDanteTransmitChannelSamplingRate (const XDeviceProxy& dante, int channel) const = 0;
    virtual juce::String XgetDanteReceiveChannelName (const XDeviceProxy& dante, int channel) const = 0;
    virtual juce::String XgetDanteReceiveConnectionName (const XDeviceProxy& dante, int channel) const = 0;
    virtual bool XgetDanteReceiveChannelMuteState (const XDeviceProxy& dante, int channel) const = 0;
    virtual const dr_format_t* XgetDanteReceiveChannelSamplingRate (const XDeviceProxy& dante, int channel) const = 0;

    /** The sample rate a channel format carries; 0 for null. */
    virtual juce::int64 getSampleRate (const dr_format_t* format) const = 0;

    virtual ChannelTables getChannelTables (const XDeviceProxy& dante) const = 0;

    /** Interface 0 or 1; any other answers the defaults. */
    virtual InterfaceState getInterfaceState (const XDeviceProxy& dante, int interfaceIndex) const = 0;
    virtual DeviceState getDeviceState (const XDeviceProxy& dante) const = 0;

    /** Empty while the local Dante monitoring server is reached; otherwise
        the status the screens show in place of what only that server
        reports (interface addressing, clocking, encoding, sample rate,
        statistics, identity) and of the requests only it carries (identify,
        reset, addressing, clocking, encoding and sample-rate changes). */
    virtual juce::String getMonitoringUnavailableText() const { return {}; }

    //==============================================================================
    virtual void XconfigSetDeviceName (XDeviceProxy& dante, const juce::String& name) = 0;
    virtual void XconfigSetDeviceTransmitChannelEnable (XDeviceProxy& dante, int channel, bool enable) = 0;
    virtual void XconfigSetDeviceTransmitChannelMute (XDeviceProxy& dante, int channel, bool mute) = 0;
    virtual void XconfigSetDeviceReceiveChannelMute (XDeviceProxy& dante, int channel, bool mute) = 0;
    virtual void XconfigSetDeviceTransmitChannelLabel (XDeviceProxy& dante, int channel, const juce::String& label) = 0;
    virtual void XconfigSetDeviceReceiveChannelName (XDeviceProxy& dante, int channel, const juce::String& name) = 0;
    virtual void XconfigClearDeviceReceiveChannel (XDeviceProxy& dante, int channel) = 0;
    virtual void XconfigConnectDeviceReceiveChannel (XDeviceProxy& dante, int channel, const juce::String& transmitChannelName,
                                                     const juce::String& transmitDeviceName) = 0;
    virtual void XconfigDeviceUnicastPerformance (XDeviceProxy& dante, juce::uint64 latency, juce::uint64 framesPerPacket) = 0;
    virtual void XconfigDeviceInterfaceStatic (XDeviceProxy& dante, int interfaceIndex, juce::uint32 address,
                                               juce::uint32 netmask, juce::uint32 dnsServer, juce::uint32 gateway) = 0;
    virtual void XconfigDeviceInterfaceDynamic (XDeviceProxy& dante, int interfaceIndex) = 0;
    virtual void XconfigDeviceEncodingFormat (XDeviceProxy& dante, juce::uint32 encoding) = 0;
    virtual void XconfigDeviceSamplingRate (XDeviceProxy& dante, juce::uint32 rate) = 0;
    virtual void XconfigDeviceClockingSlaveOnly (XDeviceProxy& dante, bool on) = 0;
    virtual void XconfigDeviceClockingPerferredMaster (XDeviceProxy& dante, bool on) = 0;

    /** The device requests Dante control sends by the proxy's device name;
        without a Dante identity the proxy logs the operation and sends nothing. */
    virtual void XsendDeviceIfstatClearError (XDeviceProxy& dante) = 0;
    virtual void XsendDeviceIfstatQuery (XDeviceProxy& dante) = 0;
    virtual void XsendDeviceIdentify (XDeviceProxy& dante) = 0;
    virtual void XsendDeviceSoftReset (XDeviceProxy& dante) = 0;
    virtual void XcleanupAndDisconnectDevice (XDeviceProxy& dante) = 0;

    /** Stores the physical device's one-byte flag in the proxy. */
    virtual void setProxyFlag (XDeviceProxy& dante, juce::uint8 flag) = 0;

    //==============================================================================
    /** Makes the role the one physical devices use (null: none) and returns the one before. */
    static DanteProxyRequestRole* setInstance (DanteProxyRequestRole* role) noexcept;
    static DanteProxyRequestRole* getInstance() noexcept;
};
