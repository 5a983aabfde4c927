#pragma once

#include "dante/XDanteListeners.h"

#include <juce_core/juce_core.h>

#include <array>

struct dr_device_t;
struct dr_txchannel_t;
struct dr_rxchannel_t;
struct dr_format_t;

/**
    One Dante device as Dante control knows it: its routing device and the
    progress of opening and pinging it, identity and version texts, sample
    rate and encoding, clocking, two network interfaces, routing properties
    and 128 transmit and 128 receive channels.

    Owned by XDanteProcessDeviceList and found there by its name. Read and
    written on the Dante processing thread (work from other threads is
    handed to it); lock guards backgroundRequestId alone. The validating
    setters store only a changed value and say whether they did; a channel
    index outside 0-127 or an interface index outside 0-1 is logged at
    XlogError and nothing is stored.
*/
class XDanteProcessDevice final
{
public:
    static constexpr int maxChannels = 128;
    static constexpr int maxInterfaces = 2;
    static constexpr juce::int32 servoStateNone = 6;

    XDanteProcessDevice() = default;

    //==============================================================================
    bool XupdateTransmitChannelName (int channel, const juce::String& channelName, const juce::String& label);
    bool XupdateTransmitChannelInfo (int channel, const dr_format_t* format, bool enabled, bool muted);
    bool XupdateReceiveChannelName (int channel, const juce::String& channelName);
    bool XupdateReceiveChannelConnectionName (int channel, const juce::String& connection);
    bool XudpateReceiveChannelInfo (int channel, const dr_format_t* format, bool muted);

    bool XsetDanteDeviceInterfaceIP (int interfaceIndex, juce::uint32 address);
    bool XsetDanteDeviceInterfaceSubnet (int interfaceIndex, juce::uint32 mask);
    bool XsetDanteDeviceInterfaceGateway (int interfaceIndex, juce::uint32 address);
    bool XsetDanteDeviceInterfaceDNS (int interfaceIndex, juce::uint32 address);
    bool XsetDanteDeviceInterfaceDHCP (int interfaceIndex, bool dhcpOn);
    bool XsetDanteDeviceInterfaceMac (int interfaceIndex, const juce::uint8* mac);
    bool XsetDanteDevieIfFlags (int interfaceIndex, juce::uint16 flags);
    bool XsetDanteDevieIfRxError (int interfaceIndex, juce::uint32 count);
    bool XsetDanteDevieIfTxError (int interfaceIndex, juce::uint32 count);
    bool XsetDanteDevieIfRxUtil (int interfaceIndex, juce::uint32 value);
    bool XsetDanteDevieIfTxUtil (int interfaceIndex, juce::uint32 value);
    bool XsetDanteDeviceClockState (int interfaceIndex, juce::int32 state);

    /** The plain setter of every other field: stores a different value and says so. */
    template <typename T>
    static bool updateField (T& field, const T& value)
    {
        if (field == value)
            return false;

        field = value;
        return true;
    }

    //==============================================================================
    /** Request ids are the routing API's request references, kept as numbers; 0 is none. */
    using RequestId = juce::pointer_sized_uint;

    void XsetBackgroundRequest (RequestId requestId);
    void XclearBackgroundRequest (RequestId requestId);
    bool XisBackgroundUpdatePending() const;
    RequestId getBackgroundRequest() const;

    //==============================================================================
    juce::String name;
    juce::uint64 deviceId = ~(juce::uint64) 0;
    dr_device_t* routingDevice = nullptr;
    bool online = false;
    bool keepAliveRegistered = false;
    bool manufacturerInfoReceived = false;
    juce::int64 manufacturerQueryDeadline = 0;
    bool openPending = false;
    bool opened = false;
    juce::int32 reopenTicks = 0;
    juce::int32 reopenRetries = 5;
    bool pingPending = false;
    juce::int32 pingRetries = -1;

    juce::uint64 manufacturerId = 0;
    juce::uint64 modelId = 0;
    juce::String vendorName;
    juce::String manufacturerModelName;
    juce::String productVersion;
    juce::String modelName;
    juce::String softwareVersion;
    juce::String firmwareVersion;
    juce::uint64 sampleRate = 0;
    juce::Array<juce::uint64> availableSampleRates;
    juce::uint64 encoding = 0;
    juce::Array<juce::uint64> availableEncodings;
    juce::uint64 latencyUs = 0;
    juce::uint64 framesPerPacket = 0;
    juce::uint64 minLatencyUs = 0;
    std::array<juce::int32, maxInterfaces> clockState {};
    juce::int32 servoState = servoStateNone;
    bool preferredMaster = false;
    juce::uint32 clockingWord = 0;
    juce::uint32 clockingExtWord = 0;
    juce::int16 clockingExtField = 0;
    std::array<juce::uint32, maxInterfaces> txUtilisation {};
    std::array<juce::uint32, maxInterfaces> rxUtilisation {};
    std::array<juce::uint32, maxInterfaces> txErrors {};
    std::array<juce::uint32, maxInterfaces> rxErrors {};
    std::array<juce::uint16, maxInterfaces> interfaceFlags {};
    juce::int32 capabilityMask = 0;
    juce::int32 interfaceCount = 0;
    juce::uint16 txChannelCount = 0;
    juce::uint16 rxChannelCount = 0;
    std::array<XDanteMacAddress, maxInterfaces> macAddress {};
    std::array<XDanteIPv4, maxInterfaces> ipAddress {};
    std::array<XDanteIPv4, maxInterfaces> subnetMask {};
    std::array<XDanteIPv4, maxInterfaces> gateway {};
    std::array<XDanteIPv4, maxInterfaces> dnsServer {};
    std::array<bool, maxInterfaces> dhcp {};

    // The routing device's channel records (txChannelCount and rxChannelCount of them), null while unknown.
    dr_txchannel_t* txChannels = nullptr;
    dr_rxchannel_t* rxChannels = nullptr;
    std::array<juce::String, maxChannels> txChannelName;
    std::array<juce::String, maxChannels> txChannelLabel;
    std::array<const dr_format_t*, maxChannels> txChannelFormat {};
    std::array<bool, maxChannels> txChannelEnabled {};
    std::array<bool, maxChannels> txChannelMuted {};
    std::array<juce::String, maxChannels> rxChannelName;
    std::array<juce::String, maxChannels> rxChannelConnection;
    std::array<const dr_format_t*, maxChannels> rxChannelFormat {};
    std::array<bool, maxChannels> rxChannelMuted {};

private:
    mutable juce::CriticalSection lock;
    RequestId backgroundRequestId = 0;

    JUCE_DECLARE_NON_COPYABLE (XDanteProcessDevice)
};
