#pragma once

#include "dante/ConmonConnectionWatch.h"
#include "dante/DanteProcessorRoles.h"
#include "dante/DanteRequestPacer.h"
#include "dante/XDanteListeners.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/ConmonClient.h"
#include "transport/LockedListenerList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

struct cmm_client_t;
struct cmm_client_event_t;

/**
    Dante control and monitoring: owns the ConMon client ("Tavrin Dante
    Console") and the ConMon manager client ("Conmon Manager Client") on the
    Dante API handle, registers for the status, broadcast, local and
    keepalive channels, turns each device's status messages into updates of
    its process device and notices for its listeners (XDanteBase), sends
    control messages and queries through a table of 100 request slots, and
    subscribes each device's keepalive channel.

    Without a local server (none runs on this platform unless one is
    installed) a refused or reset connection, a connect answered with an
    error status, or one not answered at all is not fatal: monitoring is
    unavailable, browsing and routing go on, nothing is sent to the server
    meanwhile, and the periodic supervision tries the server again with a
    growing wait, then keeps checking it with keep-alives
    (ConmonConnectionWatch). The listeners hear each change of
    availability (monitoringAvailabilityChanged). Once the server is back,
    every known device's keepalive channel is subscribed again and devices
    without manufacturer data are asked for it.

    A slot keeps the device's name, looked up again when the answer or the
    time-out comes, so an answer for a removed device touches no record. A
    full table refuses at once; requests that take a slot leave at least
    50 ms apart (monotonic clock; the wait ends early on stop).

    Process-wide: XgetInstance makes it and registers it as the base's
    control-and-monitoring processor; XdeleteInstance (or the environment
    teardown's releaseAtTeardown, which frees the clients) ends it. Start-up
    runs on the message thread; everything else on the Dante processing
    thread, except the interface names, which the message thread may read
    (guarded). Failures are logged at XlogError; a failed channel
    registration of a connected server is also told to the listeners
    (XdanteConMonInitConnectionFailedHandler).
*/
class XDanteConmonProcessor final : public DanteConmonOperations
{
public:
    static constexpr int maxRequests = 100;
    static constexpr int timeoutTicks = 10;
    static constexpr int sendSpacingMs = 50;

    enum RequestKind : juce::int32
    {
        slotFree = 0,
        controlMessage = 1,
        keepAliveSubscription = 2
    };

    static XDanteConmonProcessor* XgetInstance();
    static XDanteConmonProcessor* getInstanceIfExists() noexcept;
    static void XdeleteInstance();

    XDanteConmonProcessor();
    ~XDanteConmonProcessor() override;

    /** The local servers' UDP ports (0: 8900 and 8850), for the next start. */
    void setServerPorts (juce::uint16 conmonPort, juce::uint16 cmmPort);

    /** The monotonic millisecond clock of the send spacing (null: the system's). */
    void setClock (std::function<juce::int64()> clock);

    /** Ends any spacing wait at once; later waits end at once too, until the next start. */
    void requestStop() noexcept override;

    //==============================================================================
    void XaddListener (XDanteProcessorListener* listener) override;
    void XremoveListener (XDanteProcessorListener* listener) override;

    /** Message thread at set-up: makes, connects and sets up both clients. */
    void XinitializeConmonService (dapi_t* handle) override;
    void releaseAtTeardown() override;

    //==============================================================================
    aud_error_t xsendConMonControlMessage (XDanteProcessDevice* device, const juce::uint8* body, juce::uint16 length);
    void XsendConmonQuery (XDanteProcessDevice* device, juce::uint16 messageType) override;
    void XqueryDeviceAdditionalInformation (XDanteProcessDevice* device) override;
    void XsetEncoding (XDanteProcessDevice* device, juce::uint32 encoding) override;
    void XsetSampleRate (XDanteProcessDevice* device, juce::uint32 rate) override;
    void XsetClockingSlaveOnly (XDanteProcessDevice* device, bool slaveOnly) override;
    void XsetClockingPreferredMaster (XDanteProcessDevice* device, bool preferredMaster) override;

    /** The addresses are host-order numbers; the body carries them in network order. */
    void XsetInterfaceStatic (XDanteProcessDevice* device, juce::uint16 interfaceIndex, juce::uint32 address,
                              juce::uint32 netmask, juce::uint32 dnsServer, juce::uint32 gateway) override;
    void XsetInterfaceDynamic (XDanteProcessDevice* device, juce::uint16 interfaceIndex) override;
    void XclearIfstatErrors (XDanteProcessDevice* device) override;
    void XqueryIfstats (XDanteProcessDevice* device) override;
    void XqueryEncoding (XDanteProcessDevice* device);
    void XquerySampleRate (XDanteProcessDevice* device);
    void XqueryClocking (XDanteProcessDevice* device);
    void XsendIdentify (XDanteProcessDevice* device) override;
    void XsendSysReset (XDanteProcessDevice* device) override;

    void XregisterDeviceKeepAliveMessage (XDanteProcessDevice* device) override;
    void XunRegisterDeviceKeepAliveMessage (XDanteProcessDevice* device) override;

    //==============================================================================
    /** A free slot for the device's request (its name kept), or -1 when all
        100 are taken; waits for the send spacing first. */
    int xaddOutstandingRequest (XDanteProcessDevice* device, juce::int32 kind);

    /** Frees the slot of the answered request; its device name, or "" (logged) when none has it. */
    juce::String xclearOutstandingRequest (conmon_client_request_id_t requestId);
    void XclearOutstandingDeviceRequest (XDanteProcessDevice* device) override;
    void xcheckOutstandingRequestTimeout() override;
    void superviseConnection() override;
    DanteMonitoringState getMonitoringState() const override;

    /** Slot facts for tests and diagnostics. */
    int getHighWaterMark() const;
    juce::int32 getSlotKind (int slot) const;

    //==============================================================================
    void XsetConmonManagerInterface (juce::int32 interfaceIndex) override;
    juce::String XgetConmonActiveInterfaceName() override;
    juce::StringArray getInterfaceNames() const;

    //==============================================================================
    /** The client's monitoring callback (a ConMon message: header and body). */
    static void xhandleMonitoringMessage (conmon_client_t* client, juce::uint16 channelType, bool remote,
                                          const juce::uint8* message, size_t length);

    /** Dispatches one status body of the device by its type; the length is what arrived. */
    void handleStatusBody (XDanteProcessDevice* device, const juce::uint8* body, size_t length);

    /** The client's remote-device callback. */
    static void KeepAliveHandler (conmon_client_t* client, size_t count, const conmon_device_t* const* records);

    static void xhandleCMMEvent (cmm_client_t* client, const cmm_client_event_t* event);

    conmon_client_t* getConmonClient() const noexcept { return conmonClient; }
    cmm_client_t* getCmmClient() const noexcept { return cmmClient; }

private:
    struct Slot
    {
        conmon_client_request_id_t id = nullptr;
        juce::String deviceName;
        juce::int32 ticks = -1;
        juce::int32 kind = slotFree;
    };

    struct Expired
    {
        juce::String deviceName;
        juce::int32 kind;
    };

    // API callbacks
    static void XdanteConmonConnectHandler (conmon_client_t*, conmon_client_request_id_t, aud_error_t);
    static void XdanteConmonStatusRegisterResultHandler (conmon_client_t*, conmon_client_request_id_t, aud_error_t);
    static void XdanteConmonBroadcastRegisterResultHandler (conmon_client_t*, conmon_client_request_id_t, aud_error_t);
    static void XdanteConmonKeepaliveRegisterResultHandler (conmon_client_t*, conmon_client_request_id_t, aud_error_t);
    static void XdanteConmonGlobalRegisterResultHandler (conmon_client_t*, conmon_client_request_id_t, aud_error_t);
    static void XdanteConmonKeepAliveResultHandler (conmon_client_t*, conmon_client_request_id_t, aud_error_t);
    static void XdanteConmonSendMessageResultHandler (conmon_client_t*, conmon_client_request_id_t, aud_error_t);
    static void XdanteConmonNetworkChangedHandler (conmon_client_t*);
    static void XdanteConmonDeviceNameChangedHandler (conmon_client_t*);
    static void XdanteConmonDnsDomainNameChangedHandler (conmon_client_t*);
    static void connectionChangedHandler (conmon_client_t*, juce::uint32 flags);

    void onConnected (aud_error_t result);

    /** Monitoring is unavailable for the reason (logged once); the listeners hear it when it was not before. */
    void markLost (const juce::String& reason);
    bool isMonitoringUnavailable() const;
    void onConnectionChanged (juce::uint32 flags);
    void resubscribeKnownDevices();
    void onRegisterResult (const char* successLine, const char* failurePrefix, aud_error_t result);
    void onKeepAliveResult (conmon_client_request_id_t id, aud_error_t result);
    void onSendResult (conmon_client_request_id_t id, aud_error_t result);
    void onCmmEvent (juce::uint32 flags);
    void onKeepAliveRecords (size_t count, const conmon_device_t* const* records);

    void storeRequestId (int slot, conmon_client_request_id_t id);
    void releaseSlot (int slot);
    juce::int64 now() const;
    void sendKeepAliveRequest (XDanteProcessDevice* device, bool subscribing);
    void sendBody (XDanteProcessDevice* device, const juce::uint8* body, size_t length);
    static XDanteProcessDevice* findDevice (const juce::String& name);

    template <typename Call>
    void callListeners (Call&& call)
    {
        // A listener may drop the record it is told about: the others still get it alive.
        const XDanteProcessDeviceList::NotificationGuard guard;
        listeners.call (std::forward<Call> (call));
    }

    // Status handlers (one per message type)
    void xhandleINTERFACE_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device);
    void xhandleCLOCKING_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device);
    void xhandleIFSTATS_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device);
    void xhandleSRATE_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device);
    void xhandleENC_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device);
    void xhandleVERSIONS_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device);
    void xhandleMANF_VERSIONS_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device);
    void handleRoutingChange (juce::uint16 type, XDanteProcessDevice* device);

    DanteConmonOperations* previous = nullptr;
    dapi_t* apiHandle = nullptr;
    conmon_client_t* conmonClient = nullptr;
    cmm_client_t* cmmClient = nullptr;
    juce::uint16 conmonPort = 0;
    juce::uint16 cmmPort = 0;
    LockedListenerList<XDanteProcessorListener> listeners;

    mutable juce::CriticalSection tableLock;
    std::array<Slot, maxRequests> slots;
    int highWaterMark = 0;
    DanteRequestPacer pacer { sendSpacingMs };

    mutable juce::CriticalSection watchLock;     // the state is read from other threads
    ConmonConnectionWatch watch;

    mutable juce::CriticalSection namesLock;
    juce::StringArray interfaceNames;
    juce::String activeInterfaceName;

    JUCE_DECLARE_NON_COPYABLE (XDanteConmonProcessor)
};
