#pragma once

#include "dante/DanteListenerList.h"
#include "dante/XDanteListeners.h"
#include "dante_api/AudTypes.h"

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

    /** The wall clock, milliseconds since 1970, of the manufacturer query window (null: the system's). */
    void setClock (std::function<juce::int64()> clock);

    //==============================================================================
    /** Message thread. Always true; a failed set-up is told to the system-error listeners. */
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

    XDanteBase();
    ~XDanteBase() override;

private:
    bool xsetupDanteEnvironment();
    void xreleaseDanteEnvironment();
    void reportSystemError (juce::int32 code, const juce::String& text);
    void xdeviceNodeFound (const juce::String& deviceName);
    void removeDevice (juce::String deviceName);
    void dropRoutingDevice (XDanteProcessDevice& device);
    juce::int64 wallClockNow() const;

    template <typename Call>
    void callNetworkListeners (XDanteProcessDevice* device, Call&& call);

    /** Runs the call on the message thread: now when already there (or with
        no message manager), else posted; it finds the instance again then. */
    static void onMessageThread (std::function<void (XDanteBase&)> call);

    dapi_t* apiHandle = nullptr;
    dapi_runtime_t* runtime = nullptr;
    dapi_domain_handler_t* domainHandler = nullptr;
    bool withoutSockets = false;
    std::function<juce::int64()> clock;

    DanteListenerList<XDanteNetworkListener> networkListeners;
    DanteListenerList<XDanteSystemErrorListener> systemErrorListeners;
    DanteListenerList<XDanteCMMNetworkListener> cmmNetworkListeners;

    JUCE_DECLARE_NON_COPYABLE (XDanteBase)
};
