#pragma once

#include "dante/DanteProcessorRoles.h"
#include "dante/DanteRequestPacer.h"
#include "dante/XDanteListeners.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/AudTypes.h"
#include "transport/LockedListenerList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

struct dr_device_t;
struct dr_devices_t;
struct dr_request_t;

/**
    Dante routing: owns the routing device set on the Dante API handle,
    opens, closes and pings the routing devices of process devices, sends
    channel and device changes and component updates, refreshes every
    channel of a device that became ACTIVE in idle moments (the background
    update), and compares what the API then holds with the record's channel
    tables, telling its listeners (XDanteBase) of each difference.

    Every request takes one of 100 slots that pairs its completion with its
    record; a slot left unanswered is reported once per record and pass by
    the periodic time-out pass. A full table refuses at once. Requests that
    take a slot leave at least 50 ms apart (monotonic clock; the wait ends
    early on stop). A channel operation or component update that sent
    nothing frees its slot at once; pings and capabilities queries keep
    theirs to expire.

    Process-wide: XgetInstance makes it and registers it as the base's
    routing processor; XdeleteInstance ends it. XinitializeRoutingService
    runs on the message thread at set-up; everything else on the Dante
    processing thread (other threads hand their work to it). Failures are
    logged at XlogError.
*/
class XDanteRouteProcessor final : public DanteRoutingOperations
{
public:
    static constexpr int maxRequests = 100;
    static constexpr int sendSpacingMs = 50;
    static constexpr int backgroundSteps = 6;

    enum RequestKind : juce::int32
    {
        slotFree = 0,
        pingRequest = 4,
        subscriptionRequest = 5,
        capabilitiesRequest = 6,
        componentUpdate = 7,
        channelOperation = 8
    };

    /** Periodic passes a request of the kind waits before it has timed out. */
    static juce::int32 ticksFor (juce::int32 kind) noexcept;

    static XDanteRouteProcessor* XgetInstance();
    static XDanteRouteProcessor* getInstanceIfExists() noexcept;
    static void XdeleteInstance();

    XDanteRouteProcessor();
    ~XDanteRouteProcessor() override;

    /** The monotonic millisecond clock of the send spacing (null: the system's). */
    void setClock (std::function<juce::int64()> clock);
    void requestStop() noexcept override;

    //==============================================================================
    void XaddListener (XDanteProcessorListener* listener) override;
    void XremoveListener (XDanteProcessorListener* listener) override;

    void XinitializeRoutingService (dapi_t* handle) override;

    /** Closes every routing device still open and frees the device set. */
    void releaseAtTeardown() override;

    dr_devices_t* getDevices() const noexcept { return devices; }

    //==============================================================================
    void XopenDevice (XDanteProcessDevice* device) override;
    void XcloseDevice (XDanteProcessDevice* device);
    void closeRoutingDevice (XDanteProcessDevice* device) override;
    void XpingDevice (XDanteProcessDevice* device, bool retry) override;
    void XsendRoutingCapabilitiesQurey (XDanteProcessDevice* device) override;
    void XsetDanteDeviceName (XDanteProcessDevice* device, const juce::String& newName) override;
    void XsetDanteUnicastPerformance (XDanteProcessDevice* device, juce::uint32 latencyUs, juce::uint16 framesPerPacket) override;

    void XsetTransmitChannelEnable (XDanteProcessDevice* device, juce::uint32 channel, bool enable) override;
    void XsetTransmitChannelMute (XDanteProcessDevice* device, juce::uint32 channel, bool mute) override;
    void XsetReceiveChannelMute (XDanteProcessDevice* device, juce::uint32 channel, bool mute) override;
    void XsetTransmitChannelLabel (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& newLabel,
                                   const juce::String& oldLabel) override;
    void XsetReceiveChannelName (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& name) override;
    void XsubscribeReceiveChannel (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& transmitDevice,
                                   const juce::String& transmitChannel) override;
    void XunSubscribeReceiveChannel (XDanteProcessDevice* device, juce::uint32 channel) override;

    void XupdateTransmitChannelInfo (XDanteProcessDevice* device) override;
    void XupdateReceiveChannelInfo (XDanteProcessDevice* device) override;
    void XupdateTransmitLabel (XDanteProcessDevice* device) override;
    void XupdateReceiveChannelFlow (XDanteProcessDevice* device) override;
    void XupdatePropertyInfo (XDanteProcessDevice* device) override;

    //==============================================================================
    /** Reads the device's channel records and queues (or restarts) its background update. */
    void XupdateAllChannelInfo (XDanteProcessDevice* device);
    void XaddBackgroundUpdate (XDanteProcessDevice* device);

    /** One step of the front record's background update, if any. */
    void XsendNextBackgroundUpdateChannelCommand() override;

    /** The queued records' names and next steps, front first. */
    std::vector<std::pair<juce::String, int>> getBackgroundQueue() const;

    //==============================================================================
    /** A free slot for the record's request, or -1 when all 100 are taken;
        waits for the send spacing first. */
    int xaddOutstandingRequest (XDanteProcessDevice* device, juce::int32 kind, juce::int32 ticks);

    /** Frees the slot of the completed request and gives its record, or null (logged). */
    XDanteProcessDevice* xclearOutstandingRequest (dr_request_t* requestId);
    void XclearOutstandingDeviceRequest (XDanteProcessDevice* device) override;
    void xcheckOutstandingRequestTimeout() override;

    /** Slot facts for tests and diagnostics. */
    int getHighWaterMark() const;
    juce::int32 getSlotKind (int slot) const;
    int getNumRequestsOf (const XDanteProcessDevice* device) const;

    //==============================================================================
    static void XdanteRoutingPingHandler (dr_device_t* device, dr_request_t* request, aud_error_t result);
    static void XdanteRoutingCapabilitiesResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result);
    static void XdanteRoutingChannelSubscribeResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result);
    static void XdanteRoutingChannelOperationResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result);

    /** The answers of mute and enable requests, which log their own failure text. */
    static void muteResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result);
    static void enableResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result);
    static void XdanteRoutingComponentUpdateResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result);
    static void XdanteRoutingDeviceChangedCallback (dr_device_t* device, juce::uint32 changes);

    void XdanteRoutingDeviceStatusChangedHandler (dr_device_t* device);

private:
    struct Slot
    {
        dr_request_t* id = nullptr;
        XDanteProcessDevice* device = nullptr;
        juce::int32 ticks = -1;
        juce::int32 kind = slotFree;
    };

    struct QueuedUpdate
    {
        XDanteProcessDevice* device;
        juce::uint16 step;
    };

    enum class Channels { transmit, receive };

    static XDanteRouteProcessor* processorOf (dr_device_t* device);

    void storeRequestId (int slot, dr_request_t* id);
    void releaseSlot (int slot);
    void releaseUnsent (int slot);

    void updateComponent (XDanteProcessDevice* device, juce::uint32 component, const char* operation);
    int takeChannelSlot (XDanteProcessDevice* device, juce::uint32 channel, Channels which, juce::int32 kind,
                         const char* operation);
    void finishChannelRequest (int slot, dr_request_t* id, aud_error_t result, const char* operation);
    void removeFromBackgroundQueue (const XDanteProcessDevice* device);
    void compareChannels (XDanteProcessDevice& device);

    void onPing (dr_request_t* request, aud_error_t result);
    void onCapabilities (dr_request_t* request, aud_error_t result);
    enum class ChannelResult { subscription, operation, mute, enable };
    void onChannelResult (dr_request_t* request, aud_error_t result, ChannelResult kind);
    void onComponentUpdate (dr_request_t* request, aud_error_t result);

    template <typename Call>
    void callListeners (Call&& call)
    {
        // A listener may drop the record it is told about: the others still get it alive.
        const XDanteProcessDeviceList::NotificationGuard guard;
        listeners.call (std::forward<Call> (call));
    }

    DanteRoutingOperations* previous = nullptr;
    dapi_t* apiHandle = nullptr;
    dr_devices_t* devices = nullptr;
    LockedListenerList<XDanteProcessorListener> listeners;

    mutable juce::CriticalSection tableLock;
    std::array<Slot, maxRequests> slots;
    int highWaterMark = 0;
    DanteRequestPacer pacer { sendSpacingMs };

    mutable juce::CriticalSection queueLock;
    std::deque<QueuedUpdate> backgroundQueue;

    JUCE_DECLARE_NON_COPYABLE (XDanteRouteProcessor)
};
