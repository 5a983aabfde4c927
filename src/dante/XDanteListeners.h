#pragma once

#include <juce_core/juce_core.h>

#include <array>

class XDanteProcessDevice;
struct dr_format_t;

/**
    The listener interfaces of Dante control.

    XDanteProcessorListener: how the browse, control-and-monitoring and
    routing processors report to XDanteBase. Every operation does nothing
    unless a listener overrides it. Called on the Dante processing thread.

    XDanteNetworkListener: device state changes, passed on by XDanteBase with
    the record's current values. Called on the Dante processing thread; a
    listener that touches the GUI brings the change to the message thread
    itself.

    XDanteCMMNetworkListener and XDanteSystemErrorListener: called on the
    message thread (XDanteBase posts the calls, with their values copied).

    Listeners are held by pointer and never owned; a listener removes itself
    before it is deleted.
*/
class XDanteProcessorListener
{
public:
    virtual ~XDanteProcessorListener() = default;

    virtual void XdanteConMonInitConnectionFailedHandler (const juce::String& /*errorText*/) {}
    virtual void XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* /*device*/, bool /*success*/) {}
    virtual void XdanteDeviceNodeChangedHandler (const juce::String& /*deviceName*/, int /*change*/) {}
    virtual void XdanteProcessorSpare1Handler (juce::int32 /*first*/, juce::int32 /*second*/) {}
    virtual void XdanteProcessorSpare2Handler (juce::int32 /*first*/, juce::int32 /*second*/) {}
    virtual void XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* /*device*/, juce::uint16 /*status*/) {}
    virtual void XdanteDeviceCapabilitiesResultHandler (XDanteProcessDevice* /*device*/, bool /*success*/) {}
    virtual void XdanteDevicePingResultHandler (XDanteProcessDevice* /*device*/, bool /*success*/) {}
    virtual void XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* /*device*/, juce::int32 /*kind*/) {}
    virtual void XdanteDeviceRxChannelChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteDeviceRxFlowChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteDeviceTxChannelChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteDeviceTxLabelChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteDevicePropertyChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteConmonManufacturerInfoChangedHandler (XDanteProcessDevice* /*device*/, const juce::String& /*vendorName*/,
                                                             juce::uint64 /*manufacturerId*/, const juce::String& /*manufacturerModelName*/,
                                                             juce::uint64 /*modelId*/, const juce::String& /*productVersion*/) {}
    virtual void XdanteConmonInterfaceAddressChangedHandler (XDanteProcessDevice* /*device*/, int /*interfaceIndex*/) {}
    virtual void XdanteConmonInterfaceLinkChangedHandler (XDanteProcessDevice* /*device*/, int /*interfaceIndex*/,
                                                          bool /*linkUp*/, juce::uint32 /*linkSpeed*/) {}
    virtual void XdanteConmonInterfaceConfigChangedHandler (XDanteProcessDevice* /*device*/, int /*interfaceIndex*/) {}
    virtual void XdanteConmonVersionsChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteConmonSampleRateChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteConmonEncodingChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteConmonClockingChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteConmonClockStateChangedHandler (XDanteProcessDevice* /*device*/, int /*portIndex*/) {}
    virtual void XdanteConmonInterfaceStatisticsChangedHandler (XDanteProcessDevice* /*device*/, int /*interfaceIndex*/) {}
    virtual void XdanteRoutingPropertyInfoChangedHandler (XDanteProcessDevice* /*device*/) {}
    virtual void XdanteRoutingNumberOfIOChangedHandler (XDanteProcessDevice* /*device*/, int /*receiveChannels*/, int /*transmitChannels*/) {}
    virtual void XdanteRoutingTransmitChannelNameChangedHandler (XDanteProcessDevice* /*device*/, int /*channel*/) {}
    virtual void XdanteRoutingTransmitChannelInfoChangedHandler (XDanteProcessDevice* /*device*/, int /*channel*/) {}
    virtual void XdanteRoutingReceiveChannelNameChangedHandler (XDanteProcessDevice* /*device*/, int /*channel*/) {}
    virtual void XdanteRoutingReceiveChannelConnectionChangedHandler (XDanteProcessDevice* /*device*/, int /*channel*/) {}
    virtual void XdanteRoutingReceiveChannelInfoChangedHandler (XDanteProcessDevice* /*device*/, int /*channel*/) {}
    virtual void XdanteCMMActiveInterfaceChangedHandler (const juce::String& /*interfaceName*/) {}
    virtual void XdanteCMMInterfaceListChangedHandler (const juce::StringArray& /*interfaceNames*/) {}

    /** The local control-and-monitoring server has become reachable (true)
        or unreachable (false): without it devices are opened for routing
        straight from browsing. */
    virtual void monitoringAvailabilityChanged (bool /*available*/) {}
};

//==============================================================================
/** The base of the network listeners: a virtual destructor only. */
class XNetworkListener
{
public:
    virtual ~XNetworkListener() = default;
};

using XDanteMacAddress = std::array<juce::uint8, 6>;
using XDanteIPv4 = std::array<juce::uint8, 4>;

class XDanteNetworkListener : public XNetworkListener
{
public:
    virtual void XdeviceDanteOnlineStatusChangedHandler (const juce::String& deviceName, bool online) = 0;
    virtual void XdeviceDanteManufacturerInfoChangedHandler (const juce::String& deviceName, const juce::String& vendorName,
                                                             juce::uint64 manufacturerId, const juce::String& manufacturerModelName,
                                                             juce::uint64 modelId, const juce::String& productVersion) = 0;
    virtual void XdeviceDanteInterfaceAddressChangedHandler (const juce::String& deviceName, juce::uint64 deviceId, int interfaceCount,
                                                             int interfaceIndex, const XDanteMacAddress& macAddress,
                                                             const XDanteIPv4& ipAddress) = 0;
    virtual void XdeviceDanteInterfaceLinkChangedHandler (const juce::String& deviceName, juce::uint64 deviceId, int interfaceIndex,
                                                          bool linkUp, juce::uint32 linkSpeed) = 0;
    virtual void XdeviceDanteInterfaceConfigChangedHandler (const juce::String& deviceName, int interfaceIndex,
                                                            const XDanteIPv4& subnetMask, const XDanteIPv4& gateway,
                                                            const XDanteIPv4& dnsServer, bool dhcp) = 0;
    virtual void XdeviceDanteVersionsChangedHandler (const juce::String& deviceName, const juce::String& modelName,
                                                     const juce::String& softwareVersion, const juce::String& firmwareVersion,
                                                     juce::int32 capabilityMask) = 0;
    virtual void XdeviceDanteSampleRateChangedHandler (const juce::String& deviceName, juce::uint64 sampleRate,
                                                       const juce::Array<juce::uint64>& availableSampleRates) = 0;
    virtual void XdeviceDanteEncodingChangedHandler (const juce::String& deviceName, juce::uint64 encoding,
                                                     const juce::Array<juce::uint64>& availableEncodings) = 0;
    virtual void XdeviceDanteClockingChangedHandler (const juce::String& deviceName, juce::int32 servoState, bool preferredMaster,
                                                     juce::uint32 clockingWord, juce::uint32 clockingExtWord,
                                                     juce::int16 clockingExtField) = 0;
    virtual void XdeviceDanteClockStateChangedHandler (const juce::String& deviceName, int portIndex, juce::int32 clockState) = 0;
    virtual void XdeviceDanteInterfaceStatisticsChangedHandler (const juce::String& deviceName, int interfaceIndex,
                                                                juce::uint32 txErrors, juce::uint32 txUtilisation,
                                                                juce::uint32 rxErrors, juce::uint32 rxUtilisation,
                                                                juce::uint16 interfaceFlags) = 0;
    virtual void XdeviceDantePropertyInfoChangedHandler (const juce::String& deviceName, juce::uint64 latencyUs,
                                                         juce::uint64 framesPerPacket, juce::uint64 minLatencyUs) = 0;
    virtual void XdeviceNumberOfDanteIOUpdateHandler (const juce::String& deviceName, int receiveChannels, int transmitChannels) = 0;
    virtual void XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& deviceName, int channel,
                                                                const juce::String& name, const juce::String& label) = 0;
    virtual void XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& deviceName, int channel,
                                                                const dr_format_t* format, bool enabled, bool muted) = 0;
    virtual void XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& deviceName, int channel,
                                                               const juce::String& name) = 0;
    virtual void XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& deviceName, int channel,
                                                                     const juce::String& connection) = 0;
    virtual void XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& deviceName, int channel,
                                                               const dr_format_t* format, bool muted) = 0;

    /** The local control-and-monitoring server has become reachable (true)
        or unreachable (false): what only it reports is shown again, or is
        unavailable. */
    virtual void monitoringAvailabilityChanged (bool /*available*/) {}
};

//==============================================================================
class XDanteCMMNetworkListener
{
public:
    virtual ~XDanteCMMNetworkListener() = default;

    virtual void XdanteCMMActiveInterfaceChangedHandler (const juce::String& interfaceName) = 0;
    virtual void XdanteCMMInterfaceListChangedHandler (const juce::StringArray& interfaceNames) = 0;
};

class XDanteSystemErrorListener
{
public:
    virtual ~XDanteSystemErrorListener() = default;

    virtual void XdanteSystemErrorHandler (juce::int32 errorCode, const juce::String& text) = 0;
};
