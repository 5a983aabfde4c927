#pragma once

#include "dante/XDanteListeners.h"
#include "dante_api/AudTypes.h"
#include "transport/LockedListenerList.h"

#include <juce_core/juce_core.h>

#include <functional>

struct dapi_t;
struct dapi_runtime_t;
struct dapi_sockets_t;
struct dapi_domain_handler_t;

/**
    The system's single entry to Dante control: owns the Dante API handle,
    starts the routing, control-and-monitoring and browse processors on it
    (the browse processor runs the "Dante Processing Thread"), and hands
    their events to its network, CMM and system-error listeners.

    Process-wide: made by XgetInstance, deleted by XdeleteInstance at
    shutdown, whose teardown deletes the browse processor, the processors'
    state, the process device list and the API handle in that order. Start,
    stop and deletion run on the message thread; the processor listener
    operations on the Dante processing thread. Network listeners are called
    on the processing thread; CMM and system-error listeners on the message
    thread (posted when the caller is another thread). A failed set-up is
    reported to the system-error listeners and leaves Dante processing off.
*/
class XDanteBase final : public XDanteProcessorListener
{
public:
    using ApiHandleMaker = aud_error_t (*) (dapi_t** handle);

    static constexpr juce::int32 fatalEnvironmentError = 1;
    static constexpr int stopTimeoutMs = 10000;

    static XDanteBase* XgetInstance();
    static XDanteBase* getInstanceIfExists() noexcept;
    static void XdeleteInstance();

    /** What makes the API handle (dapi_new unless replaced); returns the one before. */
    static ApiHandleMaker setApiHandleMaker (ApiHandleMaker maker) noexcept;

    /** The monotonic clock, in milliseconds, of the manufacturer query window
        (null: the system's): a wall clock set back would keep the window open. */
    void setClock (std::function<juce::int64()> clock);

    //==============================================================================
    /** Message thread. True, also when the set-up failed (that is told to the
        system-error listeners). An instance starts once: a second start, even
        after a stop, is refused with an error line and false; delete the
        instance and start a new one. */
    bool XstartDanteProcessing();

    /** Message thread. Always true; returns once the processing thread has ended. */
    bool XstopDanteProcessing();

    /** One socket pass on the processing thread: 0, -1 for a missing runtime
        or record, else a Dante API error code. */
    juce::int32 XprocessDanteSocket (dapi_runtime_t* runtime, dapi_sockets_t* sockets);

    void XaddNetworkListener (XDanteNetworkListener* listener);
    void XremoveNetworkListener (XDanteNetworkListener* listener);
    void XaddSystemErrorListener (XDanteSystemErrorListener* listener);
    void XremoveSystemErrorListener (XDanteSystemErrorListener* listener);
    void XaddCMMNetworkListener (XDanteCMMNetworkListener* listener);
    void XremoveCMMNetworkListener (XDanteCMMNetworkListener* listener);

    /** Any thread: what the views show of Dante monitoring, whether the local
        control-and-monitoring server is reached ("Dante monitoring
        unavailable: ..." without one; browsing and routing work either way). */
    juce::String getMonitoringStatusText() const;

    /** Any thread: handed to the processing thread. */
    void XsetConmonManagerInterface (juce::int32 interfaceIndex);
    juce::String XgetConmonActiveInterfaceName();

    dapi_t* getApiHandle() const noexcept { return apiHandle; }

    //==============================================================================
    static juce::String XgetServoStateName (juce::int32 state);
    static juce::String XgetClockStateName (juce::int32 state);
    static const char* XgetRxStatusName (juce::uint16 code);
    static const char* XgetConmonMessageTypeName (juce::uint16 code);
    static const char* XgetConmonChannelTypeName (juce::uint16 code);

    //==============================================================================
    /** Removes the device's record: its requests and routing device go, its
        keepalive is unsubscribed and the network listeners are told it is
        offline first. Any thread; the work runs on the processing thread. */
    void xcheckForRemoveDevice (const juce::String& deviceName);

    //==============================================================================
    // Configuration requests: any thread. Each is handed to the processing
    // thread (the Dante API is single-threaded), which finds the device by
    // name and sends the routing request or control message; a name without
    // a record is logged at XlogError and sends nothing. Answers come back as
    // events.

    /** Renames the routing device, then drops the record under its old name
        (the listeners hear it go offline); browsing brings it back. */
    void XconfigSetDeviceName (const juce::String& deviceName, const juce::String& newName);
    void XconfigSetDeviceTransmitChannelEnable (const juce::String& deviceName, juce::int32 channel, bool enable);
    void XconfigSetDeviceTransmitChannelMute (const juce::String& deviceName, juce::int32 channel, bool mute);
    void XconfigSetDeviceReceiveChannelMute (const juce::String& deviceName, juce::int32 channel, bool mute);

    /** Removes the old label when not empty, adds the new one when not empty. */
    void XconfigSetDeviceTransmitChannelLabel (const juce::String& deviceName, juce::int32 channel, const juce::String& newLabel,
                                               const juce::String& oldLabel);

    /** An empty name gives the channel its number, at least two digits ("01"). */
    void XconfigSetDeviceReceiveChannelName (const juce::String& deviceName, juce::int32 channel, const juce::String& newName);
    void XconfigClearDeviceReceiveChannel (const juce::String& deviceName, juce::int32 channel);
    void XconfigConnectDeviceReceiveChannel (const juce::String& deviceName, juce::int32 channel, const juce::String& transmitDevice,
                                             const juce::String& transmitChannel);

    /** Latency in microseconds (at most 32 bits) and frames per packet (at
        most 16 bits); larger values are refused with a log line. */
    void XconfigDeviceUnicastPerformance (const juce::String& deviceName, juce::uint64 latencyUs, juce::uint64 framesPerPacket);

    /** Addresses as host-order numbers. The interface control goes first,
        then a reset, each in its own request slot. */
    void XconfigDeviceInterfaceStatic (const juce::String& deviceName, juce::int32 interfaceIndex, juce::uint32 address,
                                       juce::uint32 netmask, juce::uint32 dnsServer, juce::uint32 gateway);
    void XconfigDeviceInterfaceDynamic (const juce::String& deviceName, juce::int32 interfaceIndex);
    void XconfigEncodingFormat (const juce::String& deviceName, juce::uint32 encoding);

    /** A rate of 0 sets nothing. */
    void XconfigSamplingRate (const juce::String& deviceName, juce::uint32 rate);
    void XconfigClockingSlaveOnly (const juce::String& deviceName, bool slaveOnly);
    void XconfigClockingPerferredMaster (const juce::String& deviceName, bool preferredMaster);
    void XsendDeviceIfstatClearError (const juce::String& deviceName);
    void XsendDeviceIfstatQuery (const juce::String& deviceName);
    void XsendDeviceIdentify (const juce::String& deviceName);
    void XsendDeviceSoftReset (const juce::String& deviceName);

    //==============================================================================
    void XdanteConMonInitConnectionFailedHandler (const juce::String& errorText) override;
    void XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* device, bool success) override;
    void XdanteDeviceNodeChangedHandler (const juce::String& deviceName, int change) override;
    void XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* device, juce::uint16 status) override;
    void XdanteDeviceCapabilitiesResultHandler (XDanteProcessDevice* device, bool success) override;
    void XdanteDevicePingResultHandler (XDanteProcessDevice* device, bool success) override;
    void XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* device, juce::int32 kind) override;
    void XdanteDeviceRxChannelChangedHandler (XDanteProcessDevice* device) override;
    void XdanteDeviceRxFlowChangedHandler (XDanteProcessDevice* device) override;
    void XdanteDeviceTxChannelChangedHandler (XDanteProcessDevice* device) override;
    void XdanteDeviceTxLabelChangedHandler (XDanteProcessDevice* device) override;
    void XdanteDevicePropertyChangedHandler (XDanteProcessDevice* device) override;

    void XdanteConmonManufacturerInfoChangedHandler (XDanteProcessDevice*, const juce::String&, juce::uint64, const juce::String&,
                                                     juce::uint64, const juce::String&) override;
    void XdanteConmonInterfaceAddressChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteConmonInterfaceLinkChangedHandler (XDanteProcessDevice*, int, bool, juce::uint32) override;
    void XdanteConmonInterfaceConfigChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteConmonVersionsChangedHandler (XDanteProcessDevice*) override;
    void XdanteConmonSampleRateChangedHandler (XDanteProcessDevice*) override;
    void XdanteConmonEncodingChangedHandler (XDanteProcessDevice*) override;
    void XdanteConmonClockingChangedHandler (XDanteProcessDevice*) override;
    void XdanteConmonClockStateChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteConmonInterfaceStatisticsChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteRoutingPropertyInfoChangedHandler (XDanteProcessDevice*) override;
    void XdanteRoutingNumberOfIOChangedHandler (XDanteProcessDevice*, int, int) override;
    void XdanteRoutingTransmitChannelNameChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteRoutingTransmitChannelInfoChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteRoutingReceiveChannelNameChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteRoutingReceiveChannelConnectionChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteRoutingReceiveChannelInfoChangedHandler (XDanteProcessDevice*, int) override;
    void XdanteCMMActiveInterfaceChangedHandler (const juce::String& interfaceName) override;
    void XdanteCMMInterfaceListChangedHandler (const juce::StringArray& interfaceNames) override;
    void monitoringAvailabilityChanged (bool available) override;

    /** Any thread: true while the control-and-monitoring processor reaches no
        local server (false while it connects, and when none runs). Devices are
        then opened straight from browsing, and what only the server reports
        is unavailable. */
    static bool isMonitoringUnavailable();

    XDanteBase();
    ~XDanteBase() override;

private:
    bool xsetupDanteEnvironment();
    void xreleaseDanteEnvironment();
    void reportSystemError (juce::int32 code, const juce::String& text);
    void xdeviceNodeFound (const juce::String& deviceName);

    /** Queues the routing open of a device that is neither open nor opening. */
    void openWithoutMonitoring (XDanteProcessDevice& device);
    void removeDevice (juce::String deviceName);
    void dropRoutingDevice (XDanteProcessDevice& device);
    juce::int64 now() const;

    /** Hands the request to the processing thread; there it runs with the
        device's record, or logs the line, the name and the suffix. */
    static void runRequest (const char* notFoundLine, const juce::String& deviceName, const juce::String& notFoundSuffix,
                            std::function<void (XDanteBase&, XDanteProcessDevice&)> work);
    void renameDevice (XDanteProcessDevice& device, const juce::String& newName);

    template <typename Call>
    void callNetworkListeners (XDanteProcessDevice* device, Call&& call);

    /** Runs the call on the message thread: now when already there (or with
        no message manager), else posted; it finds the instance again then. */
    static void onMessageThread (std::function<void (XDanteBase&)> call);

    bool started = false;
    dapi_t* apiHandle = nullptr;
    dapi_runtime_t* runtime = nullptr;
    dapi_domain_handler_t* domainHandler = nullptr;
    bool withoutSockets = false;
    std::function<juce::int64()> clock;

    LockedListenerList<XDanteNetworkListener> networkListeners;
    LockedListenerList<XDanteSystemErrorListener> systemErrorListeners;
    LockedListenerList<XDanteCMMNetworkListener> cmmNetworkListeners;

    JUCE_DECLARE_NON_COPYABLE (XDanteBase)
};
