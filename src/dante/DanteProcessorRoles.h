#pragma once

#include <juce_core/juce_core.h>

class XDanteProcessDevice;
class XDanteProcessorListener;
struct dapi_t;

/**
    What the Dante processing base asks of the routing processor and of the
    control-and-monitoring processor. Each processor registers itself here
    when it is made (and unregisters before it goes); the start of Dante
    processing makes the real ones unless others are registered, and with
    none registered the base skips that processor's work.

    Every operation runs on the Dante processing thread, except start-up,
    listener registration, interface selection and teardown, which run on
    the message thread while the processing thread is not running (or, for
    interface selection, are handed to it). Failures are the processor's to
    log.
*/
class DanteRoutingOperations
{
public:
    virtual ~DanteRoutingOperations() = default;

    virtual void XaddListener (XDanteProcessorListener* listener) = 0;
    virtual void XremoveListener (XDanteProcessorListener* listener) = 0;
    virtual void XinitializeRoutingService (dapi_t* handle) = 0;
    virtual void XsendRoutingCapabilitiesQurey (XDanteProcessDevice* device) = 0;
    virtual void XopenDevice (XDanteProcessDevice* device) = 0;
    virtual void XpingDevice (XDanteProcessDevice* device, bool retry) = 0;
    virtual void XclearOutstandingDeviceRequest (XDanteProcessDevice* device) = 0;

    /** Component updates that a change notice of the device asks for. */
    virtual void XupdateTransmitChannelInfo (XDanteProcessDevice* device) = 0;
    virtual void XupdateReceiveChannelInfo (XDanteProcessDevice* device) = 0;
    virtual void XupdateTransmitLabel (XDanteProcessDevice* device) = 0;
    virtual void XupdateReceiveChannelFlow (XDanteProcessDevice* device) = 0;
    virtual void XupdatePropertyInfo (XDanteProcessDevice* device) = 0;

    /** The configuration requests of the base, each for one record. */
    virtual void XsetDanteDeviceName (XDanteProcessDevice* device, const juce::String& newName) = 0;
    virtual void XsetDanteUnicastPerformance (XDanteProcessDevice* device, juce::uint32 latencyUs, juce::uint16 framesPerPacket) = 0;
    virtual void XsetTransmitChannelEnable (XDanteProcessDevice* device, juce::uint32 channel, bool enable) = 0;
    virtual void XsetTransmitChannelMute (XDanteProcessDevice* device, juce::uint32 channel, bool mute) = 0;
    virtual void XsetReceiveChannelMute (XDanteProcessDevice* device, juce::uint32 channel, bool mute) = 0;
    virtual void XsetTransmitChannelLabel (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& newLabel,
                                           const juce::String& oldLabel) = 0;
    virtual void XsetReceiveChannelName (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& name) = 0;
    virtual void XsubscribeReceiveChannel (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& transmitDevice,
                                           const juce::String& transmitChannel) = 0;
    virtual void XunSubscribeReceiveChannel (XDanteProcessDevice* device, juce::uint32 channel) = 0;

    /** Cancels the processor's work on the record (its request slots and its
        place in the background update), closes its routing device
        (dr_device_close) when open and clears routingDevice. */
    virtual void closeRoutingDevice (XDanteProcessDevice* device) = 0;
    virtual void XsendNextBackgroundUpdateChannelCommand() = 0;
    virtual void xcheckOutstandingRequestTimeout() = 0;

    /** Any thread: Dante processing is stopping; waits of the processor end at once. */
    virtual void requestStop() noexcept {}

    /** The environment teardown's step for this processor (before the API handle goes). */
    virtual void releaseAtTeardown() = 0;

    /** Makes the processor the one the base uses (null: none); returns the one before. */
    static DanteRoutingOperations* setInstance (DanteRoutingOperations* processor) noexcept;
    static DanteRoutingOperations* getInstance() noexcept;
};

/** Whether Dante monitoring reaches the local control-and-monitoring server. */
enum class DanteMonitoringState { connecting, available, unavailable };

class DanteConmonOperations
{
public:
    virtual ~DanteConmonOperations() = default;

    virtual void XaddListener (XDanteProcessorListener* listener) = 0;
    virtual void XremoveListener (XDanteProcessorListener* listener) = 0;
    virtual void XinitializeConmonService (dapi_t* handle) = 0;
    virtual void XregisterDeviceKeepAliveMessage (XDanteProcessDevice* device) = 0;
    virtual void XsendConmonQuery (XDanteProcessDevice* device, juce::uint16 messageType) = 0;
    virtual void XunRegisterDeviceKeepAliveMessage (XDanteProcessDevice* device) = 0;
    virtual void XclearOutstandingDeviceRequest (XDanteProcessDevice* device) = 0;
    virtual void XqueryDeviceAdditionalInformation (XDanteProcessDevice* device) = 0;

    /** The control messages of the base's configuration requests, each for one record. */
    virtual void XsetEncoding (XDanteProcessDevice* device, juce::uint32 encoding) = 0;
    virtual void XsetSampleRate (XDanteProcessDevice* device, juce::uint32 rate) = 0;
    virtual void XsetClockingSlaveOnly (XDanteProcessDevice* device, bool slaveOnly) = 0;
    virtual void XsetClockingPreferredMaster (XDanteProcessDevice* device, bool preferredMaster) = 0;
    virtual void XsetInterfaceStatic (XDanteProcessDevice* device, juce::uint16 interfaceIndex, juce::uint32 address,
                                      juce::uint32 netmask, juce::uint32 dnsServer, juce::uint32 gateway) = 0;
    virtual void XsetInterfaceDynamic (XDanteProcessDevice* device, juce::uint16 interfaceIndex) = 0;
    virtual void XclearIfstatErrors (XDanteProcessDevice* device) = 0;
    virtual void XqueryIfstats (XDanteProcessDevice* device) = 0;
    virtual void XsendIdentify (XDanteProcessDevice* device) = 0;
    virtual void XsendSysReset (XDanteProcessDevice* device) = 0;
    virtual void xcheckOutstandingRequestTimeout() = 0;

    /** The periodic step that tries the local server again while monitoring
        is unavailable, and checks that it is still there while available. */
    virtual void superviseConnection() = 0;

    /** Any thread. */
    virtual DanteMonitoringState getMonitoringState() const = 0;

    virtual void XsetConmonManagerInterface (juce::int32 interfaceIndex) = 0;
    virtual juce::String XgetConmonActiveInterfaceName() = 0;

    /** Any thread: Dante processing is stopping; waits of the processor end at once. */
    virtual void requestStop() noexcept {}

    /** The environment teardown's step for this processor (before the routing processor's). */
    virtual void releaseAtTeardown() = 0;

    static DanteConmonOperations* setInstance (DanteConmonOperations* processor) noexcept;
    static DanteConmonOperations* getInstance() noexcept;
};
