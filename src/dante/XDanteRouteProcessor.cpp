/*
 * Sends routing requests for Dante devices through the dr_ API and matches the answers and
 * time-outs to device records. A send method takes a slot in a fixed table, waits for its paced
 * send time, calls the API and stores the returned request ID in that slot. The static API
 * callbacks find the installed processor, free the slot by that ID and report to listeners or the
 * log, while periodic calls of xcheckOutstandingRequestTimeout expire unanswered slots. tableLock
 * guards the slots and the pacer's reservations. XinitializeRoutingService must succeed before a
 * device can be opened.
 */
#include "dante/XDanteRouteProcessor.h"

#include "dante/DanteRoutingText.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DrCapabilities.h"
#include "dante_api/DrComponents.h"
#include "dante_api/DrDevice.h"
#include "dante_api/DrDevices.h"
#include "dante_api/DrProperties.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"

#include <algorithm>
#include <memory>
#include <set>

using namespace DanteRoutingText;

namespace
{
    // Owns the processor made by XgetInstance. The API callbacks do not use this pointer:
    // processorOf goes through DanteRoutingOperations::getInstance instead.
    std::unique_ptr<XDanteRouteProcessor> instance;

    // The request limit handed to the API's device set. The slot table of this class has its own
    // limit, maxRequests.
    constexpr juce::uint32 maxApiRequests = 100;
}

//==============================================================================
juce::int32 XDanteRouteProcessor::ticksFor (juce::int32 kind) noexcept
{
    // The unit is one pass of xcheckOutstandingRequestTimeout, which expires a slot when its count
    // drops below zero. A value of n therefore lasts n + 1 passes: a ping with 2 expires on the
    // third pass, a subscription with 30 on the thirty-first.
    switch (kind)
    {
        case pingRequest:         return 2;
        case subscriptionRequest: return 30;
        case capabilitiesRequest: return 30;
        case componentUpdate:     return 10;
        case channelOperation:    return 10;
        default:                  return 10;
    }
}

XDanteRouteProcessor* XDanteRouteProcessor::XgetInstance()
{
    // Built on first use and without a lock, so the first call must not race with another one or
    // with XdeleteInstance.
    if (instance == nullptr)
        instance = std::make_unique<XDanteRouteProcessor>();

    return instance.get();
}

XDanteRouteProcessor* XDanteRouteProcessor::getInstanceIfExists() noexcept
{
    return instance.get();
}

void XDanteRouteProcessor::XdeleteInstance()
{
    // reset() clears the pointer before it runs the destructor, so getInstanceIfExists already
    // returns null during teardown. Code reached from the destructor must not call XgetInstance,
    // which would build a second processor.
    instance.reset();
}

// Installs the new object as the current DanteRoutingOperations and keeps the one it replaces, so
// that the destructor can put it back.
XDanteRouteProcessor::XDanteRouteProcessor()
    : previous (DanteRoutingOperations::setInstance (this))
{
}

XDanteRouteProcessor::~XDanteRouteProcessor()
{
    // The pacer is stopped before the queues, slots and routing devices go. The object stays
    // installed until all of that is done, so an API callback made while the devices close can
    // still be resolved by processorOf.
    requestStop();
    releaseAtTeardown();

    // The predecessor is restored only while this object is still the installed one. If another
    // has been installed since, putting back the older pointer would displace it.
    if (DanteRoutingOperations::getInstance() == this)
        DanteRoutingOperations::setInstance (previous);
}

void XDanteRouteProcessor::setClock (std::function<juce::int64()> newClock)
{
    // The pacer is also used under tableLock when xaddOutstandingRequest reserves a send time, so
    // the clock cannot be swapped in the middle of a reservation.
    const juce::ScopedLock sl (tableLock);
    pacer.setClock (std::move (newClock));
}

void XDanteRouteProcessor::requestStop() noexcept
{
    // Takes no lock, so a caller is not held up by a thread that is busy with the request table.
    pacer.stop();
}

void XDanteRouteProcessor::XaddListener (XDanteProcessorListener* listener)    { listeners.add (listener); }
void XDanteRouteProcessor::XremoveListener (XDanteProcessorListener* listener) { listeners.remove (listener); }

XDanteRouteProcessor* XDanteRouteProcessor::processorOf (dr_device_t* device)
{
    // The API callbacks are static and get no object pointer, so the processor is looked up here.
    // The cast gives null when nothing, or another implementation, is installed. A device of a
    // different device set is refused too, and its callback is then dropped; a null device skips
    // that check.
    auto* self = dynamic_cast<XDanteRouteProcessor*> (DanteRoutingOperations::getInstance());
    return self != nullptr && (device == nullptr || device->devices == self->devices) ? self : nullptr;
}

//==============================================================================
void XDanteRouteProcessor::XinitializeRoutingService (dapi_t* handle)
{
    apiHandle = handle;
    // Undoes an earlier requestStop, so that the requests of this session are paced again.
    pacer.restart();

    if (dr_devices_new (handle, &devices) != AUD_SUCCESS || devices == nullptr)
    {
        // Null is the mark for having no device set: XopenDevice then fails with
        // AUD_ERR_INVALIDSTATE instead of calling the API, and releaseAtTeardown skips the closing
        // steps.
        devices = nullptr;
        XUtility::XlogMessage (XUtility::XlogError, "XinitializeRoutingService->run: Cannot Create devices");
        return;
    }

    dr_devices_set_max_requests (devices, maxApiRequests);
}

void XDanteRouteProcessor::releaseAtTeardown()
{
    {
        // Queue and table are emptied in separate scopes, so the two locks are never held together
        // here.
        const juce::ScopedLock sl (queueLock);
        backgroundQueue.clear();
    }

    {
        const juce::ScopedLock sl (tableLock);
        // Pending requests are dropped without telling listeners: no time-out or result is
        // reported for them.
        slots = {};
        highWaterMark = 0;
    }

    if (devices != nullptr)
    {
        // Records that still point at routing devices of the set lose them with it.
        std::set<const dr_device_t*> open;

        // The handles are collected before anything is closed. Records are then compared with this
        // set, so one whose routingDevice is null or belongs to another device set is left
        // untouched.
        for (auto* node = devices->devices.head; node != nullptr; node = node->next)
            open.insert (static_cast<const dr_device_t*> (node->data));

        if (auto* list = XDanteProcessDeviceList::getInstanceIfExists())
            list->forEachDevice ([&open] (XDanteProcessDevice& d)
            {
                if (open.count (d.routingDevice) != 0)
                {
                    d.routingDevice = nullptr;
                    d.txChannels = nullptr;
                    d.rxChannels = nullptr;
                }
            });

        // Takes the head anew on each turn rather than following next, because closing a device
        // removes its node from the list. The loop ends only because dr_device_close does that.
        // All devices must be closed before the set itself is deleted.
        while (devices->devices.head != nullptr)
            dr_device_close (static_cast<dr_device_t*> (devices->devices.head->data));

        dr_devices_delete (devices);
        devices = nullptr;
    }

    // The handle is only forgotten, not closed, so it remains the business of whoever passed it to
    // XinitializeRoutingService.
    apiHandle = nullptr;
}

//==============================================================================
int XDanteRouteProcessor::xaddOutstandingRequest (XDanteProcessDevice* device, juce::int32 kind, juce::int32 ticks)
{
    // Returns the index of a reserved slot, or -1 when the table is full. The caller must then
    // either store an ID with storeRequestId, give the slot back with releaseUnsent, or leave it
    // on purpose to expire.
    int slot = -1;
    juce::int64 due = 0;

    {
        const juce::ScopedLock sl (tableLock);
        // Finding the slot and filling it in happen under one lock. A slot counts as taken only
        // once its kind is set, so releasing the lock in between would let two threads get the
        // same index.
        slot = takeFreeRequestSlot (slots, highWaterMark, slotFree);

        if (slot < 0)
            return -1;

        auto& s = slots[(size_t) slot];
        // A null ID means that the slot is reserved but has no answer to wait for yet. No callback
        // can match it, but it can still time out or be cleared along with its device.
        s.id = nullptr;
        s.device = device;
        s.ticks = ticks;
        s.kind = kind;

        // Reserve this request's send time; the wait happens outside the lock.
        due = pacer.reserve();
    }

    // Waiting with tableLock held would block answers, time-outs and other senders for the whole
    // delay.
    pacer.wait (due);
    return slot;
}

void XDanteRouteProcessor::storeRequestId (int slot, dr_request_t* id)
{
    const juce::ScopedLock sl (tableLock);

    // The slot may have been cleared while the request was being sent, for example by
    // XclearOutstandingDeviceRequest. A free slot must not receive an ID, or the table would hold
    // an ID without a request.
    if (slot >= 0 && slot < maxRequests && slots[(size_t) slot].kind != slotFree)
        slots[(size_t) slot].id = id;
}

void XDanteRouteProcessor::releaseSlot (int slot)
{
    // The caller must hold tableLock. The loop below relies on a default slot having the kind
    // slotFree.
    slots[(size_t) slot] = {};

    // The mark is one past the highest used slot, so releasing the top one also skips free slots
    // under it. With a mark of 5, slot 3 already free and slot 4 released now, it falls to 3.
    // Releasing a slot in the middle leaves it unchanged.
    while (highWaterMark > 0 && slots[(size_t) highWaterMark - 1].kind == slotFree)
        --highWaterMark;
}

void XDanteRouteProcessor::releaseUnsent (int slot)
{
    const juce::ScopedLock sl (tableLock);

    // Accepts a slot of -1, so a failed reservation can be passed on without a check.
    if (slot >= 0 && slot < maxRequests)
        releaseSlot (slot);
}

XDanteProcessDevice* XDanteRouteProcessor::xclearOutstandingRequest (dr_request_t* requestId)
{
    XDanteProcessDevice* device = nullptr;
    bool found = false;

    {
        const juce::ScopedLock sl (tableLock);

        // Releasing the slot can lower highWaterMark during the loop, which does no harm because
        // found ends it at once. A null ID is never matched, since reserved but unsent slots carry
        // one too.
        for (int i = 0; i < highWaterMark && i < maxRequests && ! found; ++i)
        {
            if (requestId != nullptr && slots[(size_t) i].id == requestId)
            {
                device = slots[(size_t) i].device;
                releaseSlot (i);
                found = true;
            }
        }
    }

    // Reached when the answer comes after its slot has expired or was cleared with its device. The
    // caller gets null and must not report a result.
    if (! found)
    {
        logError ("XDanteRouteProcessor->xclearOutstandingRequest: *** NOT FOUND ID:" + requestIdText (requestId));
        return nullptr;
    }

    // The record is called after tableLock has been released, so its code does not run inside the
    // lock.
    if (device != nullptr)
        device->XclearBackgroundRequest (requestNumber (requestId));

    return device;
}

void XDanteRouteProcessor::XclearOutstandingDeviceRequest (XDanteProcessDevice* device)
{
    if (device == nullptr)
        return;

    const juce::ScopedLock sl (tableLock);
    int mark = 0;

    // Frees the device's slots and works out the new mark in the same pass. With slots held by A,
    // B, A and a mark of 3, clearing A leaves only slot 1 in use and the mark becomes 2. The loop
    // must run to the old mark, so highWaterMark is set only afterwards.
    for (int i = 0; i < highWaterMark; ++i)
    {
        auto& s = slots[(size_t) i];

        if (s.kind != slotFree && s.device == device)
            s = {};
        else if (s.kind != slotFree)
            mark = i + 1;
    }

    highWaterMark = mark;
}

void XDanteRouteProcessor::xcheckOutstandingRequestTimeout()
{
    // Expired entries are copied out because their slots are reset under the lock, while the
    // records and listeners are called after it.
    struct Expired { dr_request_t* id; XDanteProcessDevice* device; };
    std::vector<Expired> expired;
    std::vector<std::pair<XDanteProcessDevice*, juce::int32>> reports;

    {
        const juce::ScopedLock sl (tableLock);
        int mark = 0;

        for (int i = 0; i < highWaterMark && i < maxRequests; ++i)
        {
            auto& s = slots[(size_t) i];

            // A count that is already negative here marks a slot that never expires by itself. It
            // still counts as used, so the mark must stay above it.
            if (s.kind == slotFree || s.ticks < 0)
            {
                if (s.kind != slotFree)
                    mark = i + 1;

                continue;
            }

            // The decrement comes before the test: a ping starting at 2 is left at 1, then 0, and
            // is expired by the third pass.
            if (--s.ticks >= 0)
            {
                mark = i + 1;
                continue;
            }

            expired.push_back ({ s.id, s.device });

            // Each device is reported once per pass, with the kind of its lowest expired slot. If
            // a ping in slot 1 and a subscription in slot 4 expire together, both slots are freed
            // but listeners hear only of the ping.
            const auto reported = std::any_of (reports.begin(), reports.end(), [&] (const auto& r) { return r.first == s.device; });

            if (! reported)
                reports.emplace_back (s.device, s.kind);

            s = {};
        }

        highWaterMark = mark;
    }

    // All expired requests are taken off their records before the first listener is called, so a
    // listener does not find a request there that has just timed out.
    for (const auto& e : expired)
        if (e.device != nullptr)
            e.device->XclearBackgroundRequest (requestNumber (e.id));

    // Called without tableLock, so a listener may send again at once and can reuse a slot freed
    // above.
    for (const auto& [device, kind] : reports)
        if (device != nullptr)
            callListeners ([&, device = device, kind = kind] (XDanteProcessorListener& l) { l.XdanteDeviceRequestTimeOutHandler (device, kind); });
}

int XDanteRouteProcessor::getHighWaterMark() const
{
    const juce::ScopedLock sl (tableLock);
    // One past the highest used slot, so 0 means an empty table. Free slots below it are included,
    // which makes it no count of requests; getNumRequestsOf gives that for one device.
    return highWaterMark;
}

juce::int32 XDanteRouteProcessor::getSlotKind (int slot) const
{
    const juce::ScopedLock sl (tableLock);
    // An index outside the table reads as slotFree instead of failing.
    return slot >= 0 && slot < maxRequests ? slots[(size_t) slot].kind : slotFree;
}

int XDanteRouteProcessor::getNumRequestsOf (const XDanteProcessDevice* device) const
{
    const juce::ScopedLock sl (tableLock);
    int n = 0;

    for (const auto& s : slots)
        n += s.kind != slotFree && s.device == device ? 1 : 0;

    return n;
}

//==============================================================================
void XDanteRouteProcessor::XopenDevice (XDanteProcessDevice* device)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XopenDevice: Null ProcessDevice. Abort!");
        return;
    }

    const auto name = device->name.toStdString();
    dr_device_t* opened = nullptr;
    // Without a device set the API is not called, and the failure takes the same path as an error
    // from the API.
    const auto result = devices != nullptr ? dr_device_open (devices, name.c_str(), &opened) : AUD_ERR_INVALIDSTATE;

    device->routingDevice = result == AUD_SUCCESS ? opened : nullptr;
    // Set after a failed open as well, so the record counts as waiting either way, and its pass
    // count starts again from zero.
    device->openPending = true;
    device->reopenTicks = 0;

    if (result != AUD_SUCCESS || opened == nullptr)
    {
        logError ("XDanteRouteProcessor->XopenDevice: Cannot Open device:\"" + XUtility::escapeForLog (device->name) + "\"");
        return;
    }

    // From here on the open is driven by state changes: XdanteRoutingDeviceStatusChangedHandler
    // queues the capabilities query once the device is resolved and refreshes the channels once it
    // is active.
    dr_device_set_changed_callback (opened, &XdanteRoutingDeviceChangedCallback);
}

void XDanteRouteProcessor::XcloseDevice (XDanteProcessDevice* device)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XcloseDevice: Null ProcessDevice. Abort!");
        return;
    }

    closeRoutingDevice (device);
}

void XDanteRouteProcessor::closeRoutingDevice (XDanteProcessDevice* device)
{
    if (device == nullptr)
        return;

    // A closed routing device answers nothing more: its requests would only expire.
    XclearOutstandingDeviceRequest (device);
    // Work queued for this record would otherwise run later against a handle that is gone.
    removeFromBackgroundQueue (device);

    if (device->routingDevice != nullptr)
        dr_device_close (device->routingDevice);

    device->routingDevice = nullptr;
    // The channel arrays go with the routing device. The channel counts are left as they are, so
    // takeChannelSlot depends on these null pointers to refuse requests to a closed device.
    device->txChannels = nullptr;
    device->rxChannels = nullptr;
}

void XDanteRouteProcessor::XpingDevice (XDanteProcessDevice* device, bool retry)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XpingDevice: Null ProcessDevice. Abort!");
        return;
    }

    // A first ping starts a round with 10 retries; later calls lower the number only when they are
    // marked as retries. One first ping and two retries leave 8. Nothing here stops at zero, so
    // the caller has to watch the count.
    if (! device->pingPending)
        device->pingRetries = 10;
    else if (retry)
        --device->pingRetries;

    device->pingPending = true;

    const auto slot = xaddOutstandingRequest (device, pingRequest, ticksFor (pingRequest));

    if (slot < 0)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XpingDevice: Too many outstanding requests! Abort!");
        return;
    }

    // Without a routing device, or when the send fails, the slot stays to
    // expire: the time-out drives the retries.
    if (device->routingDevice == nullptr)
        return;

    dr_request_t* id = nullptr;
    // On failure the slot keeps its null ID, so listeners learn of it through the time-out, on the
    // third pass, and not through a ping result.
    const auto result = dr_device_ping (device->routingDevice, &XdanteRoutingPingHandler, &id);

    if (result == AUD_SUCCESS)
        storeRequestId (slot, id);
    else
        logError ("XDanteRouteProcessor->XpingDevice: Cannot Ping device:\"" + XUtility::escapeForLog (device->name) + " Reason:" + apiErrorText (result));
}

void XDanteRouteProcessor::XsendRoutingCapabilitiesQurey (XDanteProcessDevice* device)
{
    if (device == nullptr || device->routingDevice == nullptr)
        return;

    const auto slot = xaddOutstandingRequest (device, capabilitiesRequest, ticksFor (capabilitiesRequest));

    if (slot < 0)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XsendRoutingCapabilitiesQurey: Too many outstanding requests! Abort!");
        return;
    }

    dr_request_t* id = nullptr;

    // A failed query does not give its slot back. It expires like an unanswered one, so the
    // listeners still get a time-out for the device.
    if (dr_device_query_capabilities (device->routingDevice, &XdanteRoutingCapabilitiesResultHandler, &id) == AUD_SUCCESS)
        storeRequestId (slot, id);
    else
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XsendRoutingCapabilitiesQurey: Error query capabilities");
}

void XDanteRouteProcessor::XsetDanteDeviceName (XDanteProcessDevice* device, const juce::String& newName)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XsetDanteDeviceName: Null ProcessDevice. Abort!");
        return;
    }

    const auto name = newName.toStdString();
    const auto result = device->routingDevice != nullptr ? dr_device_close_rename (device->routingDevice, name.c_str())
                                                         : AUD_ERR_INVALIDSTATE;

    // On failure the handle, the pending requests and the channel arrays are all kept, and the
    // device can be used as before.
    if (result != AUD_SUCCESS)
    {
        logError (line ("XsetDanteDeviceName", "Error:" + routingErrorText (result)));
        return;
    }

    // The rename closed the handle: nothing may use it again.
    XclearOutstandingDeviceRequest (device);
    removeFromBackgroundQueue (device);
    device->routingDevice = nullptr;
    device->txChannels = nullptr;
    device->rxChannels = nullptr;
}

void XDanteRouteProcessor::XsetDanteUnicastPerformance (XDanteProcessDevice* device, juce::uint32 latencyUs,
                                                        juce::uint16 framesPerPacket)
{
    constexpr auto operation = "XsetDanteUnicastPerformance";

    if (device == nullptr)
    {
        logError (line (operation, "Null ProcessDevice. Abort!"));
        return;
    }

    const auto slot = xaddOutstandingRequest (device, channelOperation, ticksFor (channelOperation));

    if (slot < 0)
    {
        logError (line (operation, "Too many outstanding requests! Abort!"));
        return;
    }

    dr_request_t* id = nullptr;
    // The slot is already reserved here, so a missing routing device is turned into an error code
    // and finishChannelRequest gives the slot back.
    const auto result = device->routingDevice != nullptr
                            ? dr_device_set_unicast_performance_us (device->routingDevice, &XdanteRoutingChannelOperationResultHandler,
                                                                    &id, latencyUs, framesPerPacket)
                            : AUD_ERR_INVALIDSTATE;
    finishChannelRequest (slot, id, result, operation);
}

//==============================================================================
int XDanteRouteProcessor::takeChannelSlot (XDanteProcessDevice* device, juce::uint32 channel, Channels which, juce::int32 kind,
                                           const char* operation)
{
    // Runs the checks shared by the channel methods. A result of 0 or more means that the device
    // and its channel array exist and the channel is in range, so the caller may index the array
    // directly. On -1 the reason has been logged and no slot is held.
    if (device == nullptr)
    {
        logError (line (operation, "Null ProcessDevice. Abort!"));
        return -1;
    }

    const auto transmit = which == Channels::transmit;
    const auto count = (juce::uint32) (transmit ? device->txChannelCount : device->rxChannelCount);

    // Channels are numbered from zero: with a count of 8, channel 7 passes and channel 8 is
    // refused.
    if (channel >= count)
    {
        logError (line (operation, "Channel number :" + juce::String (channel)
                                       + (transmit ? " over device max tx channels :" : " over device max rx channels :")
                                       + juce::String (count)));
        return -1;
    }

    const auto slot = xaddOutstandingRequest (device, kind, ticksFor (kind));

    if (slot < 0)
    {
        logError (line (operation, "Too many outstanding requests! Abort!"));
        return -1;
    }

    // Tested after the paced wait inside xaddOutstandingRequest, so it sees the array as it is
    // just before the send. The casts give both branches one type, as the transmit and receive
    // arrays differ. The slot is already taken and must be released on this path.
    if ((transmit ? (void*) device->txChannels : (void*) device->rxChannels) == nullptr)
    {
        logError (line (operation, transmit ? "Name is null" : "Error Null channel name"));
        releaseUnsent (slot);
        return -1;
    }

    return slot;
}

void XDanteRouteProcessor::finishChannelRequest (int slot, dr_request_t* id, aud_error_t result, const char* operation)
{
    if (result != AUD_SUCCESS)
        logError (line (operation, "Error:" + routingErrorText (result)));

    // Nothing went out (an error, or nothing to change): no answer will free the slot.
    if (result != AUD_SUCCESS || id == nullptr)
        releaseUnsent (slot);
    else
        storeRequestId (slot, id);
}

void XDanteRouteProcessor::XsetTransmitChannelEnable (XDanteProcessDevice* device, juce::uint32 channel, bool enable)
{
    constexpr auto operation = "XsetTransmitChannelEnable";
    const auto slot = takeChannelSlot (device, channel, Channels::transmit, channelOperation, operation);

    if (slot < 0)
        return;

    dr_request_t* id = nullptr;
    // The handler passed here only decides which text onChannelResult logs on failure; the slot is
    // found by the request ID in every case.
    const auto result = dr_txchannel_set_enabled (&device->txChannels[channel], &enableResultHandler, &id, enable);
    finishChannelRequest (slot, id, result, operation);
}

void XDanteRouteProcessor::XsetTransmitChannelMute (XDanteProcessDevice* device, juce::uint32 channel, bool mute)
{
    constexpr auto operation = "XsetTransmitChannelMute";
    const auto slot = takeChannelSlot (device, channel, Channels::transmit, channelOperation, operation);

    if (slot < 0)
        return;

    dr_request_t* id = nullptr;
    const auto result = dr_txchannel_set_muted (&device->txChannels[channel], &muteResultHandler, &id, mute);
    finishChannelRequest (slot, id, result, operation);
}

void XDanteRouteProcessor::XsetReceiveChannelMute (XDanteProcessDevice* device, juce::uint32 channel, bool mute)
{
    constexpr auto operation = "XsetReceiveChannelMute";
    const auto slot = takeChannelSlot (device, channel, Channels::receive, channelOperation, operation);

    if (slot < 0)
        return;

    dr_request_t* id = nullptr;
    const auto result = dr_rxchannel_set_muted (&device->rxChannels[channel], &muteResultHandler, &id, mute);
    finishChannelRequest (slot, id, result, operation);
}

void XDanteRouteProcessor::XsetReceiveChannelName (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& name)
{
    constexpr auto operation = "XsetReceiveChannelName";
    const auto slot = takeChannelSlot (device, channel, Channels::receive, channelOperation, operation);

    if (slot < 0)
        return;

    const auto text = name.toStdString();
    dr_request_t* id = nullptr;
    // Shares the subscription handler, so a failed rename is logged with the subscription text.
    // The slot is a channelOperation, however, and so expires sooner than a real subscription: 10
    // ticks against 30.
    const auto result = dr_rxchannel_set_name (&device->rxChannels[channel], &XdanteRoutingChannelSubscribeResultHandler, &id,
                                               text.c_str());
    finishChannelRequest (slot, id, result, operation);
}

void XDanteRouteProcessor::XsubscribeReceiveChannel (XDanteProcessDevice* device, juce::uint32 channel,
                                                     const juce::String& transmitDevice, const juce::String& transmitChannel)
{
    constexpr auto operation = "XsubscribeReceiveChannel";
    const auto slot = takeChannelSlot (device, channel, Channels::receive, subscriptionRequest, operation);

    if (slot < 0)
        return;

    const auto deviceText = transmitDevice.toStdString();
    const auto channelText = transmitChannel.toStdString();
    dr_request_t* id = nullptr;
    // The API wants the transmit channel before the transmit device, the reverse of this method's
    // own parameters. Both are strings, so the compiler would not notice a swap.
    const auto result = dr_rxchannel_subscribe (&device->rxChannels[channel], &XdanteRoutingChannelSubscribeResultHandler, &id,
                                                channelText.c_str(), deviceText.c_str());
    finishChannelRequest (slot, id, result, operation);
}

void XDanteRouteProcessor::XunSubscribeReceiveChannel (XDanteProcessDevice* device, juce::uint32 channel)
{
    constexpr auto operation = "XunSubscribeReceiveChannel";
    const auto slot = takeChannelSlot (device, channel, Channels::receive, subscriptionRequest, operation);

    if (slot < 0)
        return;

    dr_request_t* id = nullptr;
    // Null for both names removes the subscription. It uses the same call, kind and time-out as
    // subscribing.
    const auto result = dr_rxchannel_subscribe (&device->rxChannels[channel], &XdanteRoutingChannelSubscribeResultHandler, &id,
                                                nullptr, nullptr);
    finishChannelRequest (slot, id, result, operation);
}

void XDanteRouteProcessor::XsetTransmitChannelLabel (XDanteProcessDevice* device, juce::uint32 channel, const juce::String& newLabel,
                                                     const juce::String& oldLabel)
{
    constexpr auto operation = "XsetTransmitChannelLabel";

    if (device == nullptr)
    {
        logError (line (operation, "Null ProcessDevice. Abort!"));
        return;
    }

    // Checked here and not through takeChannelSlot, because a missing channel array is passed over
    // quietly by this method instead of being logged.
    if (channel >= (juce::uint32) device->txChannelCount)
    {
        logError (line (operation, "Channel number :" + juce::String (channel) + " over device max tx channels :"
                                       + juce::String (device->txChannelCount)));
        return;
    }

    aud_error_t lastResult = AUD_SUCCESS;
    bool anySent = false;

    // Handles one label with its own slot and send time. It returns false only when the table is
    // full, which stops the whole change; an API error still returns true, so the next label is
    // tried.
    const auto send = [&] (const juce::String& label, bool adding) -> bool
    {
        const auto slot = xaddOutstandingRequest (device, channelOperation, ticksFor (channelOperation));

        if (slot < 0)
        {
            logError (line (operation, "Too many outstanding requests! Abort!"));
            return false;
        }

        // An empty label counts as done. An empty old label thus means just adding the new one,
        // and an empty new label just removing the old one.
        if (device->txChannels == nullptr || label.isEmpty())
        {
            releaseUnsent (slot);
            return true;
        }

        const auto text = label.toStdString();
        dr_request_t* id = nullptr;
        lastResult = adding ? dr_txchannel_add_label (&device->txChannels[channel], &XdanteRoutingChannelSubscribeResultHandler, &id,
                                                      text.c_str(), DR_TXLABEL_MOVE)
                            : dr_txchannel_remove_label (&device->txChannels[channel], &XdanteRoutingChannelSubscribeResultHandler,
                                                         &id, text.c_str());
        anySent = true;

        if (lastResult != AUD_SUCCESS || id == nullptr)
            releaseUnsent (slot);
        else
            storeRequestId (slot, id);

        return true;
    };

    // The old label is removed before the new one is added. Only the result of the last call made
    // is logged: if the removal fails and the addition succeeds, no error appears.
    if (send (oldLabel, false) && send (newLabel, true) && anySent && lastResult != AUD_SUCCESS)
        logError (line (operation, "Error:" + routingErrorText (lastResult)));
}

//==============================================================================
void XDanteRouteProcessor::updateComponent (XDanteProcessDevice* device, juce::uint32 component, const char* operation)
{
    if (device == nullptr || device->routingDevice == nullptr)
    {
        logError (line (operation, "Route Device Not Connected :" + (device != nullptr ? XUtility::escapeForLog (device->name) : juce::String ("Unknown Device"))));
        return;
    }

    const auto slot = xaddOutstandingRequest (device, componentUpdate, ticksFor (componentUpdate));

    if (slot < 0)
    {
        logError (line (operation, "Too many outstanding requests! Abort!"));
        return;
    }

    // Done only once a slot is held, so a full table leaves the component's state untouched.
    dr_device_set_component_stale (device->routingDevice, component);
    dr_request_t* id = nullptr;
    const auto result = dr_device_update_component (device->routingDevice, &XdanteRoutingComponentUpdateResultHandler, &id, component);

    if (result != AUD_SUCCESS)
        logError (line (operation, "Error updating component :" + apiErrorText (result)));

    // Unlike a failed ping, a failed update frees its slot at once. No time-out follows, and the
    // log entry is the only trace of it.
    if (result != AUD_SUCCESS || id == nullptr)
        releaseUnsent (slot);
    else
        storeRequestId (slot, id);
}

void XDanteRouteProcessor::XupdateTransmitChannelInfo (XDanteProcessDevice* device)
{
    updateComponent (device, DR_DEVICE_COMPONENT_TXCHANNELS, "XupdateTransmitChannelInfo");
}

void XDanteRouteProcessor::XupdateReceiveChannelInfo (XDanteProcessDevice* device)
{
    updateComponent (device, DR_DEVICE_COMPONENT_RXCHANNELS, "XupdateReceiveChannelInfo");
}

void XDanteRouteProcessor::XupdateTransmitLabel (XDanteProcessDevice* device)
{
    updateComponent (device, DR_DEVICE_COMPONENT_TXLABELS, "XupdateTransmitLabel");
}

void XDanteRouteProcessor::XupdateReceiveChannelFlow (XDanteProcessDevice* device)
{
    updateComponent (device, DR_DEVICE_COMPONENT_RXFLOWS, "XupdateReceiveChannelFlow");
}

void XDanteRouteProcessor::XupdatePropertyInfo (XDanteProcessDevice* device)
{
    updateComponent (device, DR_DEVICE_COMPONENT_PROPERTIES, "XupdatePropertyInfo");
}

//==============================================================================
void XDanteRouteProcessor::XdanteRoutingPingHandler (dr_device_t* device, dr_request_t* request, aud_error_t result)
{
    if (auto* self = processorOf (device))
        self->onPing (request, result);
}

void XDanteRouteProcessor::onPing (dr_request_t* request, aud_error_t result)
{
    // Freeing the slot is also what yields the record, so a request is reported once: either as an
    // answer here or as a time-out. A ping answered after its third pass finds no slot and ends in
    // the log message below.
    auto* device = request != nullptr ? xclearOutstandingRequest (request) : nullptr;

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XdanteRoutingPingHandler: Unknown request ID. Not handled!");
        return;
    }

    // An answer that carries an error is still reported, with false, so listeners can tell it from
    // no answer at all.
    callListeners ([&] (XDanteProcessorListener& l) { l.XdanteDevicePingResultHandler (device, result == AUD_SUCCESS); });
}

void XDanteRouteProcessor::XdanteRoutingCapabilitiesResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result)
{
    if (auto* self = processorOf (device))
        self->onCapabilities (request, result);
}

void XDanteRouteProcessor::onCapabilities (dr_request_t* request, aud_error_t result)
{
    auto* device = request != nullptr ? xclearOutstandingRequest (request) : nullptr;

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XdanteRoutingCapabilitiesResultHandler: Unknown Device. Not handled!");
        return;
    }

    if (result != AUD_SUCCESS)
        logError ("XDanteRouteProcessor->XdanteRoutingCapabilitiesResultHandler: Error reading devie Capability for Device:" + XUtility::escapeForLog (device->name));

    // Listeners are called on failure too, after the log entry, and get false.
    callListeners ([&] (XDanteProcessorListener& l) { l.XdanteDeviceCapabilitiesResultHandler (device, result == AUD_SUCCESS); });
}

void XDanteRouteProcessor::XdanteRoutingChannelSubscribeResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result)
{
    if (auto* self = processorOf (device))
        self->onChannelResult (request, result, ChannelResult::subscription);
}

void XDanteRouteProcessor::XdanteRoutingChannelOperationResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result)
{
    if (auto* self = processorOf (device))
        self->onChannelResult (request, result, ChannelResult::operation);
}

void XDanteRouteProcessor::muteResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result)
{
    if (auto* self = processorOf (device))
        self->onChannelResult (request, result, ChannelResult::mute);
}

void XDanteRouteProcessor::enableResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result)
{
    if (auto* self = processorOf (device))
        self->onChannelResult (request, result, ChannelResult::enable);
}

void XDanteRouteProcessor::onChannelResult (dr_request_t* request, aud_error_t result, ChannelResult kind)
{
    struct Texts { const char* handler; const char* failure; };

    // Indexed by the numeric value of ChannelResult, so the rows must stay in the order of that
    // enum: a new kind needs its row at the matching place.
    static constexpr Texts texts[] {
        { "XdanteRoutingChannelSubscribeResultHandler", "Error Subscribe Channel for Device:" },
        { "XdanteRoutingChannelOperationResultHandler", "Error Subscribe Channel for Device:" },
        { "muteResultHandler", "Error Mute Channel for Device:" },
        { "enableResultHandler", "Error Enable Channel for Device:" }
    };

    const auto& text = texts[(int) kind];
    auto* device = request != nullptr ? xclearOutstandingRequest (request) : nullptr;

    if (device == nullptr)
    {
        logError (line (text.handler, kind == ChannelResult::subscription
                                          ? "Unknown request ID. Not handled! ID:" + juce::String ((juce::uint64) (juce::pointer_sized_uint) request)
                                          : juce::String ("Unknown request ID. Not handled!")));
        return;
    }

    // Success needs nothing more, since the slot is already free. Listeners are not told of
    // channel results in either case.
    if (result != AUD_SUCCESS)
        logError (line (text.handler, text.failure + XUtility::escapeForLog (device->name)));
}

//==============================================================================
void XDanteRouteProcessor::XdanteRoutingDeviceChangedCallback (dr_device_t* device, juce::uint32 changes)
{
    // The changes value is a set of bits and may report several changes at once; only a state
    // change is acted on.
    if ((changes & DR_DEVICE_CHANGE_STATE) == 0)
        return;

    if (auto* self = processorOf (device))
        self->XdanteRoutingDeviceStatusChangedHandler (device);
}

void XDanteRouteProcessor::XdanteRoutingDeviceStatusChangedHandler (dr_device_t* routingDevice)
{
    auto* list = XDanteProcessDeviceList::getInstanceIfExists();
    // The record is found by the device's name, not by its handle. Without a list, or without a
    // record of that name, the event is ignored and nothing is created.
    auto* device = list != nullptr && routingDevice != nullptr ? list->XgetProcessDevice (textOf (dr_device_get_name (routingDevice)))
                                                               : nullptr;

    if (device == nullptr)
        return;

    switch (dr_device_get_state (routingDevice))
    {
        case DR_DEVICE_STATE_ERROR:
            logError ("XDanteRouteProcessor->XdanteRoutingDeviceStatusChangedHandler:Device has entered the ERROR state: action='"
                      + textOf (dr_device_get_error_message (routingDevice)) + ")'");
            break;

        case DR_DEVICE_STATE_RESOLVED:
            // The query goes through the browse processor's timed queue, by name, instead of being
            // sent from inside this API callback.
            XDanteBrowseProcessor::XgetInstance()->XqueueTimedRequest (device->name, XDanteBrowseProcessor::queryCapabilities);
            break;

        case DR_DEVICE_STATE_ACTIVE:
            XupdateAllChannelInfo (device);
            break;

        default:
            break;
    }
}
