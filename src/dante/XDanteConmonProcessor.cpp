/*
 * Keeps the console connected to the local Dante control-and-monitoring server and sends devices
 * their control messages, queries and keep-alive subscriptions through it.
 * XinitializeConmonService opens two library clients, and static callbacks find the processor
 * again through the client's context. Each device request takes a slot in a table, waits for its
 * spaced send time, and loses the slot on an answer, a time-out or a failed send.
 * superviseConnection and xcheckOutstandingRequestTimeout need repeated calls to do their work.
 * Separate locks guard the request table, the connection watch and the interface names, and no
 * method here holds two of them at once.
 */
#include "dante/XDanteConmonProcessor.h"

#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudSockaddr.h"
#include "dante_api/AudStrings.h"
#include "dante_api/CmmClient.h"
#include "dante_api/ConmonClientConfig.h"
#include "dante_api/ConmonControlBodies.h"
#include "dante_api/DapiHandle.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <memory>

namespace
{
    // Owned here and filled on demand by XgetInstance. After XdeleteInstance the next XgetInstance
    // builds a fresh processor, so pointers kept from before must not be used.
    std::unique_ptr<XDanteConmonProcessor> instance;

    const char* const conmonClientName = "Tavrin Dante Console";
    const char* const cmmClientName = "Conmon Manager Client";

    // Passed as the message type of each control message sent by xsendConMonControlMessage. The
    // type of the query or setting itself is written into the body.
    constexpr juce::uint16 embeddedMessageType = 0xFFFF;
    constexpr juce::uint16 manufacturerVersionsQuery = 0x00C1;
    // Goes into the bodies built by XsendConmonQuery and XsendSysReset; the other body
    // initialisers here get 0 in its place.
    constexpr juce::uint32 queryParameter = 1000000;
    const conmon_client_timeout_t controlTimeout { 1, 3000000 };

    // The text is copied into the returned string before the local buffer goes out of scope, so
    // callers may keep the result.
    juce::String errorText (aud_error_t code)
    {
        aud_errbuf_t buffer {};
        return aud_error_text (code, buffer);
    }

    // Names come from the server and from devices: escaped, so they stay inside their log line.
    juce::String quoted (const char* text)
    {
        // A null name, which the server name can be while there is no connection, becomes an empty
        // pair of quotes; strlen must not be given a null pointer.
        const auto name = text != nullptr ? XUtility::textFromUtf8Bytes (text, std::strlen (text)) : juce::String();
        return "\"" + XUtility::escapeForLog (name) + "\"";
    }

    // Turns a library callback back into a call on the object. The context alone is not enough:
    // the client must also be the one the processor holds now, so a callback from a client it has
    // since let go of yields null and is dropped. Each caller has to check for null.
    XDanteConmonProcessor* processorOf (conmon_client_t* client)
    {
        auto* self = static_cast<XDanteConmonProcessor*> (conmon_client_get_context (client));
        return self != nullptr && self->getConmonClient() == client ? self : nullptr;
    }
}

//==============================================================================
XDanteConmonProcessor* XDanteConmonProcessor::XgetInstance()
{
    if (instance == nullptr)
        instance = std::make_unique<XDanteConmonProcessor>();

    return instance.get();
}

// Does not create a processor, unlike XgetInstance, so a caller can ask without bringing one to
// life and has to check for null.
XDanteConmonProcessor* XDanteConmonProcessor::getInstanceIfExists() noexcept
{
    return instance.get();
}

// Stopping and releasing happen in the destructor. reset() empties the pointer before it deletes,
// so getInstanceIfExists already answers null while the destructor runs.
void XDanteConmonProcessor::XdeleteInstance()
{
    instance.reset();
}

// Takes the place of the current DanteConmonOperations instance and remembers the one it replaced,
// for the destructor to put back.
XDanteConmonProcessor::XDanteConmonProcessor()
    : previous (DanteConmonOperations::setInstance (this))
{
}

XDanteConmonProcessor::~XDanteConmonProcessor()
{
    requestStop();
    releaseAtTeardown();

    // Put back only while this object is still the registered one. If another instance has taken
    // over in the meantime, restoring the old one would push it out.
    if (DanteConmonOperations::getInstance() == this)
        DanteConmonOperations::setInstance (previous);
}

// The ports are read in XinitializeConmonService, so they have to be set before it runs. Zero
// leaves the library's own choice in place.
void XDanteConmonProcessor::setServerPorts (juce::uint16 conmon, juce::uint16 cmm)
{
    conmonPort = conmon;
    cmmPort = cmm;
}

// This clock drives the connection watch as well as the send spacing, since now() also asks the
// pacer. The lock is tableLock because xaddOutstandingRequest reserves its send times under it.
void XDanteConmonProcessor::setClock (std::function<juce::int64()> newClock)
{
    const juce::ScopedLock sl (tableLock);
    pacer.setClock (std::move (newClock));
}

// The stop lasts until XinitializeConmonService restarts the pacer.
void XDanteConmonProcessor::requestStop() noexcept
{
    pacer.stop();
}

juce::int64 XDanteConmonProcessor::now() const
{
    return pacer.now();
}

void XDanteConmonProcessor::XaddListener (XDanteProcessorListener* listener)    { listeners.add (listener); }
void XDanteConmonProcessor::XremoveListener (XDanteProcessorListener* listener) { listeners.remove (listener); }

// An empty name is answered with null without asking the device list, so a slot or record that
// carries no name matches no device.
XDanteProcessDevice* XDanteConmonProcessor::findDevice (const juce::String& name)
{
    return name.isEmpty() ? nullptr : XDanteProcessDeviceList::XgetInstance()->XgetProcessDevice (name);
}

//==============================================================================
void XDanteConmonProcessor::XinitializeConmonService (dapi_t* handle)
{
    JUCE_ASSERT_MESSAGE_THREAD
    apiHandle = handle;
    pacer.restart();

    if (auto* config = conmon_client_name_new (conmonClientName))
    {
        // Only a port other than zero replaces the configured server address, and then with this
        // machine's loopback address.
        if (conmonPort != 0)
            aud_sockaddr_from_text (&config->server_address, AUD_AF_INET, "127.0.0.1", conmonPort);

        // Whether this worked is judged by conmonClient below, not by a return value. The config
        // is freed either way and must not be used after that.
        conmon_client_new (handle, config, &conmonClient);
        aud_free (config);
    }

    if (conmonClient != nullptr)
    {
        // The context has to be set before the connect: processorOf finds the object through it,
        // and an answer arriving without it would be dropped.
        conmon_client_set_context (conmonClient, this);
        conmon_client_set_max_requests (conmonClient, maxRequests);
        conmon_client_set_connection_changed_callback (conmonClient, &connectionChangedHandler);
        conmon_client_connect (conmonClient, &XdanteConmonConnectHandler, nullptr);

        // Tells the watch when the attempt began, so that superviseConnection can notice an answer
        // that stays out too long.
        const juce::ScopedLock sl (watchLock);
        watch.connecting (now());
    }

    // Does not depend on the monitoring client: the interface manager is set up even when
    // conmonClient could not be created.
    cmmClient = cmm_client_new (handle);

    if (cmmClient == nullptr)
        return;

    if (cmmPort != 0)
        cmm_client_set_port (cmmClient, cmmPort);

    cmm_client_init (cmmClient, cmmClientName);
    // Context and event callback are both in place before the connect, so the first event can
    // already reach onCmmEvent.
    cmm_client_set_context (cmmClient, this);
    cmm_client_set_event_callback (cmmClient, &xhandleCMMEvent);
    cmm_client_connect (cmmClient);
}

void XDanteConmonProcessor::releaseAtTeardown()
{
    // Both clients go with the processor's part of the teardown, before the API handle;
    // the disconnection that deleting makes is no loss to report.
    if (conmonClient != nullptr)
        conmon_client_set_connection_changed_callback (conmonClient, nullptr);

    // The destructor calls this too, possibly after an earlier teardown, so each pointer is set to
    // null at once to keep a client from being deleted twice.
    conmon_client_delete (conmonClient);
    conmonClient = nullptr;
    cmm_client_delete (cmmClient);
    cmmClient = nullptr;
    apiHandle = nullptr;

    // Requests still open are dropped without a time-out call to the listeners. The mark goes back
    // to 0 together with the slots because it bounds each scan of the table.
    const juce::ScopedLock sl (tableLock);
    slots = {};
    highWaterMark = 0;
}

//==============================================================================
void XDanteConmonProcessor::XdanteConmonConnectHandler (conmon_client_t* client, conmon_client_request_id_t, aud_error_t result)
{
    // Serves the first connect and each retry made by superviseConnection, so both end in
    // onConnected.
    if (auto* self = processorOf (client))
        self->onConnected (result);
}

void XDanteConmonProcessor::onConnected (aud_error_t result)
{
    const auto* serverName = conmon_client_get_server_name (conmonClient);

    // No server, or something else on its port: an ordinary state here, which the supervision tries again.
    if (result != AUD_SUCCESS)
    {
        // This only picks the wording. A refused or reset connection is reported as no server
        // answering, any other error as a server that turned the client down; both go through
        // markLost.
        const auto refused = result == AUD_ERR_CONNREFUSED || result == AUD_ERR_CONNRESET;
        markLost ((refused ? "no local control-and-monitoring server answers: "
                           : "the local control-and-monitoring server refused the connection: ") + errorText (result));
        return;
    }

    XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteCommonProcessor: Connected to Client " + quoted (serverName));
    XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteCommonProcessor: Local Dante Server Name " + quoted (serverName));

    // Everything from here on is done after each successful connect, not just the first, because a
    // server that went away and came back holds no registrations for this client.
    conmon_client_set_networks_changed_callback (conmonClient, &XdanteConmonNetworkChangedHandler);
    conmon_client_set_device_name_changed_callback (conmonClient, &XdanteConmonDeviceNameChangedHandler);
    conmon_client_set_dns_domain_name_changed_callback (conmonClient, &XdanteConmonDnsDomainNameChangedHandler);

    struct Registration { juce::uint16 channel; bool remote; conmon_client_response_fn callback; };

    // One row for each channel and side. The callback only decides which text is logged: the local
    // channel shares the keepalive handler, and the status and broadcast handlers each serve both
    // their rows.
    const Registration registrations[] {
        { CONMON_CHANNEL_TYPE_STATUS, false, &XdanteConmonStatusRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_BROADCAST, false, &XdanteConmonBroadcastRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_LOCAL, false, &XdanteConmonKeepaliveRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_STATUS, true, &XdanteConmonStatusRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_BROADCAST, true, &XdanteConmonBroadcastRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_KEEPALIVE, true, &XdanteConmonKeepaliveRegisterResultHandler }
    };

    // Null is passed where a request id could be returned, and no slot is taken. The outcome is
    // therefore logged, and reported if it failed, but it has no time-out in the request table.
    for (const auto& r : registrations)
        conmon_client_register_monitoring_messages (conmonClient, r.callback, nullptr, r.channel, r.remote,
                                                    &xhandleMonitoringMessage);

    conmon_client_subscribe_global (conmonClient, &XdanteConmonGlobalRegisterResultHandler, nullptr, CONMON_CHANNEL_TYPE_STATUS);
    // Brings in the device records that onKeepAliveRecords turns into one notification for each
    // known device.
    conmon_client_set_devices_changed_callback (conmonClient, &KeepAliveHandler);

    bool recovered = false;
    bool becameAvailable = false;

    {
        const juce::ScopedLock sl (watchLock);
        // Has to be read before connected() moves the watch on; afterwards a recovery could not be
        // told from a first connect.
        recovered = watch.getState() == ConmonConnectionWatch::State::unavailable;
        becameAvailable = watch.connected (now());
    }

    // Runs outside watchLock, like the listener call below, so a thread asking for the monitoring
    // state is not held up by it. On a first connect without an earlier loss there is nothing to
    // renew.
    if (recovered)
        resubscribeKnownDevices();

    if (becameAvailable)
        callListeners ([] (XDanteProcessorListener& l) { l.monitoringAvailabilityChanged (true); });
}

// Meeting point for each way of losing the server: a failed connect, an overdue answer and a
// dropped connection. The watch gets the time and the reason and decides whether this is a change,
// and only then are the listeners told, after the lock has been let go.
void XDanteConmonProcessor::markLost (const juce::String& reason)
{
    bool becameUnavailable = false;

    {
        const juce::ScopedLock sl (watchLock);
        becameUnavailable = watch.lost (now(), reason);
    }

    if (becameUnavailable)
        callListeners ([] (XDanteProcessorListener& l) { l.monitoringAvailabilityChanged (false); });
}

// Also false while the first connect is still waiting for its answer, so requests are let through
// in that state and held back only after a loss.
bool XDanteConmonProcessor::isMonitoringUnavailable() const
{
    const juce::ScopedLock sl (watchLock);
    return watch.getState() == ConmonConnectionWatch::State::unavailable;
}

void XDanteConmonProcessor::resubscribeKnownDevices()
{
    // The server that came back knows none of this client's subscriptions.
    auto* browse = XDanteBrowseProcessor::XgetInstance();

    XDanteProcessDeviceList::XgetInstance()->forEachDevice ([browse] (XDanteProcessDevice& device)
    {
        // The registration is queued with the browse processor rather than sent here. A direct
        // send waits for its spaced send time, and with many devices those waits would add up
        // inside the connect callback.
        device.keepAliveRegistered = false;
        browse->XqueueKeepAliveRegistration (device.name);

        // Only devices whose manufacturer information has not arrived yet are asked for it again.
        if (! device.manufacturerInfoReceived)
            browse->XqueueConmonQuery (device.name, manufacturerVersionsQuery);
    });
}

void XDanteConmonProcessor::connectionChangedHandler (conmon_client_t* client, juce::uint32 flags)
{
    if (auto* self = processorOf (client))
        self->onConnectionChanged (flags);
}

void XDanteConmonProcessor::onConnectionChanged (juce::uint32 flags)
{
    // Acts only when the connected flag is among the changes and the client has no server name any
    // more. A change that leaves a server name is a connection made, which onConnected deals with.
    if ((flags & CONMON_CLIENT_CHANGED_CONNECTED) == 0 || conmon_client_get_server_name (conmonClient) != nullptr)
        return;

    bool wasAvailable = false;

    {
        // Only an established connection can be lost here. While a connect is pending, its failure
        // comes through onConnected or through the overdue check in superviseConnection.
        const juce::ScopedLock sl (watchLock);
        wasAvailable = watch.getState() == ConmonConnectionWatch::State::available;
    }

    if (wasAvailable)
        markLost ("the connection to the local control-and-monitoring server was refused or reset");
}

// One step of the supervision, to be called again and again. It first writes off a connect that
// got no answer in time, then either starts a new attempt or sends a keep-alive. The watch is
// asked under watchLock, but the library and the listeners are called after the lock is released.
void XDanteConmonProcessor::superviseConnection()
{
    if (conmonClient == nullptr)
        return;

    bool overdue = false;

    {
        const juce::ScopedLock sl (watchLock);
        overdue = watch.takeOverdueAnswer (now());
    }

    if (overdue)
        markLost ("the local control-and-monitoring server did not answer the connect within "
                  + juce::String (ConmonConnectionWatch::answerWithinMs / 1000) + " s");

    bool retry = false;
    bool keepAlive = false;

    {
        const juce::ScopedLock sl (watchLock);
        // One clock reading serves both questions. takeKeepAlive is not asked when a retry is due,
        // so no keep-alive is used up on a connection that is about to be dropped.
        const auto time = now();
        retry = watch.takeRetry (time);
        keepAlive = ! retry && watch.takeKeepAlive (time);
    }

    // A try still waiting for its answer is given up first.
    if (retry)
    {
        conmon_client_disconnect (conmonClient);
        conmon_client_connect (conmonClient, &XdanteConmonConnectHandler, nullptr);
    }
    else if (keepAlive)
    {
        conmon_client_send_keepalive (conmonClient);
    }
}

DanteMonitoringState XDanteConmonProcessor::getMonitoringState() const
{
    const juce::ScopedLock sl (watchLock);

    // Any state other than the two named is shown to callers as connecting.
    switch (watch.getState())
    {
        case ConmonConnectionWatch::State::available:   return DanteMonitoringState::available;
        case ConmonConnectionWatch::State::unavailable: return DanteMonitoringState::unavailable;
        default:                                        return DanteMonitoringState::connecting;
    }
}

// This handler and the two after it only write a log line, so they do not look up the processor.
void XDanteConmonProcessor::XdanteConmonNetworkChangedHandler (conmon_client_t*)
{
    XUtility::XlogMessage (XUtility::XlogDebug, "XDanteCommonProcessor->XdanteConmonNetworkChangedHandler:");
}

void XDanteConmonProcessor::XdanteConmonDeviceNameChangedHandler (conmon_client_t*)
{
    XUtility::XlogMessage (XUtility::XlogDebug, "XDanteCommonProcessor->XdanteConmonDeviceNameChangedHandler:");
}

void XDanteConmonProcessor::XdanteConmonDnsDomainNameChangedHandler (conmon_client_t*)
{
    XUtility::XlogMessage (XUtility::XlogDebug, "XDanteCommonProcessor->XdanteConmonDnsDomainNameChangedHandler:");
}

void XDanteConmonProcessor::XdanteConmonStatusRegisterResultHandler (conmon_client_t* client, conmon_client_request_id_t,
                                                                     aud_error_t result)
{
    if (auto* self = processorOf (client))
        self->onRegisterResult ("XDanteCommonProcessor->XdanteConmonStatusRegisterResultHandler: Conmon status channel registration successful.",
                                "XDanteCommonProcessor->XdanteConmonStatusRegisterResultHandler: Failed to subscribe to ConMon status channel: ",
                                result);
}

void XDanteConmonProcessor::XdanteConmonBroadcastRegisterResultHandler (conmon_client_t* client, conmon_client_request_id_t,
                                                                        aud_error_t result)
{
    if (auto* self = processorOf (client))
        self->onRegisterResult ("XDanteCommonProcessor->XdanteConmonBroadcastRegisterResultHandler: Conmon broadcast channel registration successful.",
                                "XDanteCommonProcessor->XdanteConmonBroadcastRegisterResultHandler: Failed to subscribe to ConMon broadcast channel: ",
                                result);
}

void XDanteConmonProcessor::XdanteConmonKeepaliveRegisterResultHandler (conmon_client_t* client, conmon_client_request_id_t,
                                                                        aud_error_t result)
{
    // Results for CONMON_CHANNEL_TYPE_LOCAL arrive here too, so a keepalive line in the log may be
    // about that registration.
    if (auto* self = processorOf (client))
        self->onRegisterResult ("XDanteCommonProcessor->XdanteConmonKeepaliveRegisterResultHandler: Conmon keepalive channel registration successful.",
                                "XDanteCommonProcessor->XdanteConmonKeepaliveRegisterResultHandler: Failed to subscribe to ConMon keepalive channel: ",
                                result);
}

void XDanteConmonProcessor::XdanteConmonGlobalRegisterResultHandler (conmon_client_t* client, conmon_client_request_id_t,
                                                                     aud_error_t result)
{
    if (auto* self = processorOf (client))
        self->onRegisterResult ("XDanteCommonProcessor->XdanteConmonGlobalRegisterResultHandler: Conmon Global status registration successful.",
                                "XDanteCommonProcessor->XdanteConmonGlobalRegisterResultHandler: Failed to subscribe to ConMon Global channel: ",
                                result);
}

// Shared end of the registration callbacks. Each failed registration makes its own listener call,
// so a single connect can report several failures.
void XDanteConmonProcessor::onRegisterResult (const char* successLine, const char* failurePrefix, aud_error_t result)
{
    if (result == AUD_SUCCESS)
    {
        XUtility::XlogMessage (XUtility::XlogDebug, successLine);
        return;
    }

    const auto text = errorText (result);
    XUtility::XlogMessageString (XUtility::XlogError, juce::String (failurePrefix) + text + " Result code:" + juce::String ((int) result));
    callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConMonInitConnectionFailedHandler (text); });
}

//==============================================================================
int XDanteConmonProcessor::xaddOutstandingRequest (XDanteProcessDevice* device, juce::int32 kind)
{
    // Returns the index of the slot taken, or -1 when none is free. The call blocks until the
    // reserved send time, so the caller may send as soon as it returns. The caller then has to
    // store the request id or, if the send fails, release the slot.
    int slot = -1;
    juce::int64 due = 0;

    {
        const juce::ScopedLock sl (tableLock);
        slot = takeFreeRequestSlot (slots, highWaterMark, slotFree);

        if (slot < 0)
            return -1;

        auto& s = slots[(size_t) slot];
        // Null marks a request that has no id yet; xclearOutstandingRequest refuses to match null,
        // so such a slot cannot be taken for an answered one.
        s.id = nullptr;
        // The name is kept instead of the pointer, so a device removed before its answer leaves no
        // dangling pointer in the table.
        s.deviceName = device != nullptr ? device->name : juce::String();
        s.kind = kind;
        // The countdown starts now, so the wait for the send time further down already counts
        // towards the time-out.
        s.ticks = timeoutTicks;

        // Reserve this request's send time; the wait happens outside the lock.
        due = pacer.reserve();
    }

    // Waiting with tableLock held would keep answers and time-outs from being handled until this
    // sender had its turn.
    pacer.wait (due);
    return slot;
}

// The slot may have been emptied while the request was on its way, by a time-out or by
// XclearOutstandingDeviceRequest. Writing an id into a free slot would leave a stale entry, so the
// kind is checked first.
void XDanteConmonProcessor::storeRequestId (int slot, conmon_client_request_id_t id)
{
    const juce::ScopedLock sl (tableLock);

    if (slot >= 0 && slot < maxRequests && slots[(size_t) slot].kind != slotFree)
        slots[(size_t) slot].id = id;
}

// The caller must hold tableLock and pass a valid index. The mark drops by one only when the
// topmost slot goes: with a mark of 3, releasing slot 2 gives 2, while releasing slot 0 leaves 3
// and a gap below it. Gaps left at the top are closed when xcheckOutstandingRequestTimeout works
// out the mark anew.
void XDanteConmonProcessor::releaseSlot (int slot)
{
    slots[(size_t) slot] = {};

    if (slot == highWaterMark - 1)
        --highWaterMark;
}

// Frees the slot that carries this id and returns its device name. An empty result means that no
// slot matched, which is why the send methods turn away a null device before they take a slot.
juce::String XDanteConmonProcessor::xclearOutstandingRequest (conmon_client_request_id_t requestId)
{
    {
        const juce::ScopedLock sl (tableLock);

        for (int i = 0; i < highWaterMark && i < maxRequests; ++i)
        {
            if (requestId != nullptr && slots[(size_t) i].id == requestId)
            {
                // Copied out first, because releasing the slot wipes the name.
                const auto name = slots[(size_t) i].deviceName;
                releaseSlot (i);
                return name;
            }
        }
    }

    XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor::xclearOutstandingRequest: **** NOT FOUND ID:"
                                                          + juce::String::formatted ("0x%lx", (unsigned long) (juce::pointer_sized_uint) requestId));
    return {};
}

// Forgets whatever is still open for this device, without any time-out call. Answers that come in
// later find no slot and are logged as unknown.
void XDanteConmonProcessor::XclearOutstandingDeviceRequest (XDanteProcessDevice* device)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConmonProcessor->XclearOutstandingDeviceRequest: Null ProcessDevice. Abort!");
        return;
    }

    const juce::ScopedLock sl (tableLock);

    if (highWaterMark == 0)
        return;

    // Rebuilt as one past the last slot still in use. With slots 0 and 2 held by this device and
    // slot 1 by another, the mark starts at 3 and ends at 2.
    int mark = 0;

    for (int i = 0; i < highWaterMark; ++i)
    {
        auto& s = slots[(size_t) i];

        if (s.kind != slotFree && s.deviceName == device->name)
            s = {};
        else if (s.kind != slotFree)
            mark = i + 1;
    }

    highWaterMark = mark;
}

// Each call takes one tick from each open request, so the time-out's length depends on how often
// this is called. A request expires when its count falls below zero: starting at 2 it goes to 1,
// then 0, and expires on the third call.
void XDanteConmonProcessor::xcheckOutstandingRequestTimeout()
{
    juce::Array<Expired> expired;

    {
        const juce::ScopedLock sl (tableLock);
        int mark = 0;

        for (int i = 0; i < highWaterMark && i < maxRequests; ++i)
        {
            auto& s = slots[(size_t) i];

            if (s.kind == slotFree || s.ticks < 0)
                continue;

            if (--s.ticks < 0)
            {
                // Gathered here and reported after the lock is released, so that listeners do not
                // run with the table locked.
                expired.add ({ s.deviceName, s.kind });
                s = {};
            }
            else
            {
                mark = i + 1;
            }
        }

        highWaterMark = mark;
    }

    // The device is looked up again by name; if it has been removed since, its time-out is passed
    // over in silence.
    for (const auto& e : expired)
        if (auto* device = findDevice (e.deviceName))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteDeviceRequestTimeOutHandler (device, e.kind); });
}

int XDanteConmonProcessor::getHighWaterMark() const
{
    const juce::ScopedLock sl (tableLock);
    return highWaterMark;
}

// An index outside the table reads as a free slot.
juce::int32 XDanteConmonProcessor::getSlotKind (int slot) const
{
    const juce::ScopedLock sl (tableLock);
    return slot >= 0 && slot < maxRequests ? slots[(size_t) slot].kind : slotFree;
}

//==============================================================================
aud_error_t XDanteConmonProcessor::xsendConMonControlMessage (XDanteProcessDevice* device, const juce::uint8* body, juce::uint16 length)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConmonProcessor->xsendConMonControlMessage: Null ProcessDevice. Abort!");
        return AUD_ERR_INVALIDPARAMETER;
    }

    // Without a server nothing can go out: no slot, no spacing wait, no time-out to come.
    if (isMonitoringUnavailable())
        return AUD_ERR_NOTCONN;

    // This can block the calling thread until the spaced send time. The slot is taken before the
    // send so that a full table stops the message from going out at all.
    const auto slot = xaddOutstandingRequest (device, controlMessage);

    if (slot < 0 || slot >= maxRequests)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConmonProcessor->xsendConMonControlMessage: Too many outstanding requests! Abort!");
        return AUD_ERR_NOBUFS;
    }

    conmon_client_request_id_t id = nullptr;
    // Kept in a local variable because the pointer from c_str() has to stay valid until the send
    // call returns.
    const auto name = device->name.toStdString();
    const auto result = conmon_client_send_control_message (conmonClient, &XdanteConmonSendMessageResultHandler, &id,
                                                            name.c_str(), embeddedMessageType, CONMON_VENDOR_ID_AUDINATE,
                                                            body, length, &controlTimeout);

    if (result == AUD_SUCCESS)
    {
        // From here the slot waits for onSendResult to bring the same id, or for its ticks to run
        // out.
        storeRequestId (slot, id);
    }
    else
    {
        // Nothing went out: no answer and no time-out to wait for.
        const juce::ScopedLock sl (tableLock);
        releaseSlot (slot);
    }

    return result;
}

void XDanteConmonProcessor::XdanteConmonSendMessageResultHandler (conmon_client_t* client, conmon_client_request_id_t id,
                                                                  aud_error_t result)
{
    if (auto* self = processorOf (client))
        self->onSendResult (id, result);
}

// The slot is freed inside the condition, for good and bad results alike. An answer that comes
// after its time-out no longer finds a slot and ends in the unknown-request branch. A failed send
// is only logged; listeners are not told.
void XDanteConmonProcessor::onSendResult (conmon_client_request_id_t id, aud_error_t result)
{
    if (id == nullptr || xclearOutstandingRequest (id).isEmpty())
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteCommonProcessor->XdanteConmonSendMessageResultHandler: Unknown request ID. Not handled! ID:"
                                                              + juce::String ((juce::uint64) (juce::pointer_sized_uint) id));
        return;
    }

    if (result == AUD_SUCCESS)
        XUtility::XlogMessage (XUtility::XlogDebug, "XDanteCommonProcessor->XdanteConmonSendMessageResultHandler: Conmon message sending successful.");
    else
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteCommonProcessor->XdanteConmonSendMessageResultHandler: Failed to send message to ConMon channel: "
                                                              + errorText (result) + " Result code:" + juce::String ((int) result));
}

// Shared last step of the queries and settings below. The result code is not passed on, so their
// callers cannot tell from the call whether the message went out.
void XDanteConmonProcessor::sendBody (XDanteProcessDevice* device, const juce::uint8* body, size_t length)
{
    xsendConMonControlMessage (device, body, (juce::uint16) length);
}

// A query of this kind has no payload, so a header-sized buffer is enough here where the other
// messages use the full body size.
void XDanteConmonProcessor::XsendConmonQuery (XDanteProcessDevice* device, juce::uint16 messageType)
{
    juce::uint8 body[CONMON_BODY_HEADER_SIZE] {};
    conmon_msg_init_empty (body, messageType, queryParameter);
    sendBody (device, body, conmon_msg_empty_get_size());
}

// Makes three separate sends, each with its own slot and its own wait for a send time. Checking
// for null up front gives one log line instead of three.
void XDanteConmonProcessor::XqueryDeviceAdditionalInformation (XDanteProcessDevice* device)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConmonProcessor->XqueryDeviceAdditionalInformation: Null ProcessDevice. Abort!");
        return;
    }

    XquerySampleRate (device);
    XqueryEncoding (device);
    XqueryClocking (device);
}

// A rate of 0 serves as the question, so XsetSampleRate must not be called with 0 to change
// anything.
void XDanteConmonProcessor::XquerySampleRate (XDanteProcessDevice* device) { XsetSampleRate (device, 0); }

// Asks by sending the encoding control body without an encoding set in it; XsetEncoding sends the
// same body with one.
void XDanteConmonProcessor::XqueryEncoding (XDanteProcessDevice* device)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_encoding_control (body, 0);
    sendBody (device, body, conmon_msg_encoding_control_get_size());
}

// The clocking control body with neither of its settings filled in works as the query.
void XDanteConmonProcessor::XqueryClocking (XDanteProcessDevice* device)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_clocking_control (body, 0);
    sendBody (device, body, conmon_msg_clocking_control_get_size());
}

void XDanteConmonProcessor::XsetEncoding (XDanteProcessDevice* device, juce::uint32 encoding)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_encoding_control (body, 0);
    conmon_msg_encoding_control_set_encoding (body, encoding);
    sendBody (device, body, conmon_msg_encoding_control_get_size());
}

void XDanteConmonProcessor::XsetSampleRate (XDanteProcessDevice* device, juce::uint32 rate)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_srate_control (body, 0);
    conmon_msg_srate_control_set_rate (body, rate);
    sendBody (device, body, conmon_msg_srate_control_get_size());
}

// Sets only this one attribute in the body. The preferred-master setting travels in a message of
// its own, so changing both takes two sends.
void XDanteConmonProcessor::XsetClockingSlaveOnly (XDanteProcessDevice* device, bool slaveOnly)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_clocking_control (body, 0);
    conmon_msg_clocking_control_set_slave_only (body, slaveOnly);
    sendBody (device, body, conmon_msg_clocking_control_get_size());
}

void XDanteConmonProcessor::XsetClockingPreferredMaster (XDanteProcessDevice* device, bool preferredMaster)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_clocking_control (body, 0);
    conmon_msg_clocking_control_set_preferred_master (body, preferredMaster);
    sendBody (device, body, conmon_msg_clocking_control_get_size());
}

// The four addresses have their bytes reversed whatever the platform's byte order, so 0x11223344
// goes into the body as 0x44332211; the interface index is passed as it is. The message size is
// read from the body itself and so has to be asked for after the settings are in.
void XDanteConmonProcessor::XsetInterfaceStatic (XDanteProcessDevice* device, juce::uint16 interfaceIndex, juce::uint32 address,
                                                 juce::uint32 netmask, juce::uint32 dnsServer, juce::uint32 gateway)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_interface_control (body, 0);
    conmon_msg_interface_control_set_static (body, interfaceIndex, juce::ByteOrder::swap (address), juce::ByteOrder::swap (netmask),
                                             juce::ByteOrder::swap (dnsServer), juce::ByteOrder::swap (gateway));
    sendBody (device, body, conmon_msg_interface_control_get_size (body));
}

void XDanteConmonProcessor::XsetInterfaceDynamic (XDanteProcessDevice* device, juce::uint16 interfaceIndex)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_interface_control (body, 0);
    conmon_msg_interface_control_set_dynamic (body, interfaceIndex);
    sendBody (device, body, conmon_msg_interface_control_get_size (body));
}

// Uses the same ifstats body as XqueryIfstats with the clear-errors request added. Both lengths
// are written out by hand, 40 bytes here and 20 there, so a change to the body needs a matching
// change to the number.
void XDanteConmonProcessor::XclearIfstatErrors (XDanteProcessDevice* device)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_ifstats_query (body, 0);
    conmon_msg_ifstats_query_set_clear_errors (body);
    sendBody (device, body, 40);
}

void XDanteConmonProcessor::XqueryIfstats (XDanteProcessDevice* device)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_ifstats_query (body, 0);
    sendBody (device, body, 20);
}

void XDanteConmonProcessor::XsendIdentify (XDanteProcessDevice* device)
{
    XsendConmonQuery (device, CONMON_MESSAGE_TYPE_IDENTIFY_QUERY);
}

void XDanteConmonProcessor::XsendSysReset (XDanteProcessDevice* device)
{
    juce::uint8 body[CONMON_MAX_BODY_SIZE] {};
    conmon_msg_init_sys_reset (body, queryParameter);
    conmon_msg_sys_reset_set_mode (body, 0);
    sendBody (device, body, conmon_msg_sys_reset_get_size());
}

//==============================================================================
void XDanteConmonProcessor::XregisterDeviceKeepAliveMessage (XDanteProcessDevice* device)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConmonProcessor->XregisterDeviceKeepAliveMessage: Null ProcessDevice. Abort!");
        return;
    }

    XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteCommonProcessor->XregisterDeviceKeepAliveMessage: +++++++ Subscribing to remote dante host "
                                                          + quoted (device->name.toRawUTF8()));
    sendKeepAliveRequest (device, true);
}

void XDanteConmonProcessor::XunRegisterDeviceKeepAliveMessage (XDanteProcessDevice* device)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConmonProcessor->XunRegisterDeviceKeepAliveMessage: Null ProcessDevice. Abort!");
        return;
    }

    XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteCommonProcessor->XunRegisterDeviceMessage: ------ Unsubscribe remote dante host "
                                                          + quoted (device->name.toRawUTF8()));
    sendKeepAliveRequest (device, false);
}

// Subscribing and unsubscribing differ only in the library call and the log text. Returning early
// while the server is away loses no subscription of a listed device, because onConnected queues
// them all again once the server is back.
void XDanteConmonProcessor::sendKeepAliveRequest (XDanteProcessDevice* device, bool subscribing)
{
    if (isMonitoringUnavailable())
        return;

    // Both directions use the same slot kind, so a time-out report does not say which of the two
    // went unanswered.
    const auto slot = xaddOutstandingRequest (device, keepAliveSubscription);

    if (slot < 0 || slot >= maxRequests)
    {
        XUtility::XlogMessage (XUtility::XlogError, subscribing
                                                        ? "XDanteConmonProcessor->XregisterDeviceKeepAliveMessage: Too many outstanding requests! Abort!"
                                                        : "XDanteConmonProcessor->XunRegisterDeviceMessage: Too many outstanding requests! Abort!");
        return;
    }

    conmon_client_request_id_t id = nullptr;
    const auto name = device->name.toStdString();
    // Both calls also share one result callback, so the success flag that listeners get says the
    // request was accepted, not whether it was a subscribe or an unsubscribe.
    const auto result = subscribing
                            ? conmon_client_subscribe (conmonClient, &XdanteConmonKeepAliveResultHandler, &id, CONMON_CHANNEL_TYPE_KEEPALIVE, name.c_str())
                            : conmon_client_unsubscribe (conmonClient, &XdanteConmonKeepAliveResultHandler, &id, CONMON_CHANNEL_TYPE_KEEPALIVE, name.c_str());

    if (result == AUD_SUCCESS)
    {
        storeRequestId (slot, id);
    }
    else
    {
        const juce::ScopedLock sl (tableLock);
        releaseSlot (slot);
    }
}

void XDanteConmonProcessor::XdanteConmonKeepAliveResultHandler (conmon_client_t* client, conmon_client_request_id_t id, aud_error_t result)
{
    if (auto* self = processorOf (client))
        self->onKeepAliveResult (id, result);
}

// The id is traded for the device name through the table. A null id, or one whose slot is already
// gone through a time-out or a cleared device, gives an empty name and ends here.
void XDanteConmonProcessor::onKeepAliveResult (conmon_client_request_id_t id, aud_error_t result)
{
    const auto name = id != nullptr ? xclearOutstandingRequest (id) : juce::String();

    if (name.isEmpty())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteCommonProcessor->XdanteConmonKeepAliveResultHandler: Unknown request ID. Not handled!");
        return;
    }

    if (result != AUD_SUCCESS)
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteCommonProcessor->XdanteConmonKeepAliveResultHandler: Failed to subscribe to Device:"
                                                              + XUtility::escapeForLog (name) + " ConMon Keep Alive channel error: " + errorText (result)
                                                              + juce::String ((int) result));

    // A device removed meanwhile has no record left to tell about.
    if (auto* device = findDevice (name))
        callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConMonKeepAliveRegistrationStatusHandler (device, result == AUD_SUCCESS); });
}

void XDanteConmonProcessor::KeepAliveHandler (conmon_client_t* client, size_t count, const conmon_device_t* const* records)
{
    if (auto* self = processorOf (client))
        self->onKeepAliveRecords (count, records);
}

// Handles one batch of device records. A null array or a null entry is skipped, and records for
// devices not in the list are ignored.
void XDanteConmonProcessor::onKeepAliveRecords (size_t count, const conmon_device_t* const* records)
{
    XUtility::XlogMessageString (XUtility::XlogDebug, "XDanteConmonProcessor->KeepAliveHandler: --> Number of Changes:" + juce::String ((juce::uint64) count));

    if (records == nullptr)
        return;

    for (size_t i = 0; i < count; ++i)
    {
        const auto* record = records[i];

        if (record == nullptr)
            continue;

        const auto status = conmon_message_get_num_changes (record);
        // The name is a fixed-size field, so its length is capped at the field's size in case no
        // terminating zero fits in it.
        const auto name = XUtility::textFromUtf8Bytes (record->name, strnlen (record->name, sizeof (record->name)));

        if (auto* device = findDevice (name))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteDeviceKeepAliveMessageDetectedHandler (device, status); });
    }
}

//==============================================================================
void XDanteConmonProcessor::xhandleCMMEvent (cmm_client_t* client, const cmm_client_event_t* event)
{
    // The same check as in processorOf, written out because this client has its own type: the
    // event counts only if it comes from the client held now.
    auto* self = static_cast<XDanteConmonProcessor*> (cmm_client_get_context (client));

    if (self != nullptr && event != nullptr && self->cmmClient == client)
        self->onCmmEvent (event->flags);
}

void XDanteConmonProcessor::onCmmEvent (juce::uint32 flags)
{
    if ((flags & CMM_EVENT_INTERFACES_CHANGED) != 0)
    {
        // Stays empty when the library has no list to give; the empty list then replaces the old
        // one and is reported like any other.
        juce::StringArray names;

        if (const auto* list = cmm_client_get_interfaces (cmmClient))
        {
            const auto count = juce::jmin<int> (cmm_interfaces_num_interfaces (list), CMM_MAX_INTERFACES);

            // Entries that come back null are left out, so positions in names can differ from the
            // library's. If entry 1 of three is null, entry 2 ends up at position 1.
            // XsetConmonManagerInterface therefore goes back to the library by name, not by index.
            for (int i = 0; i < count; ++i)
                if (const auto* entry = cmm_interfaces_get_interface (list, (juce::uint16) i))
                    names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (cmm_interface_get_name (entry)))));
        }

        {
            // Only the assignment is locked. The listeners below get the local copy, so they may
            // call getInterfaceNames freely.
            const juce::ScopedLock sl (namesLock);
            interfaceNames = names;
        }

        callListeners ([&] (XDanteProcessorListener& l) { l.XdanteCMMInterfaceListChangedHandler (names); });
        return;
    }

    if ((flags & CMM_EVENT_SYSTEM_CHANGED) == 0)
        return;

    const auto* config = cmm_system_get_current_config (cmm_client_get_system (cmmClient));

    // Without a usable configuration the last known active name stays as it was and no listener is
    // called.
    if (config == nullptr || config->count == 0)
        return;

    // Only the first interface of the configuration counts as the active one.
    const juce::String name (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (cmm_interface_get_name (&config->interfaces[0]))));

    {
        const juce::ScopedLock sl (namesLock);
        activeInterfaceName = name;
    }

    callListeners ([&] (XDanteProcessorListener& l) { l.XdanteCMMActiveInterfaceChangedHandler (name); });
}

// Returns a copy made under the lock, since an event can replace the name at any time. It is empty
// until the first system event with an interface.
juce::String XDanteConmonProcessor::XgetConmonActiveInterfaceName()
{
    const juce::ScopedLock sl (namesLock);
    return activeInterfaceName;
}

juce::StringArray XDanteConmonProcessor::getInterfaceNames() const
{
    const juce::ScopedLock sl (namesLock);
    return interfaceNames;
}

// The index refers to the list from the last interface event, as given by getInterfaceNames. This
// method only asks for the change: activeInterfaceName is not touched here and follows when the
// system event arrives.
void XDanteConmonProcessor::XsetConmonManagerInterface (juce::int32 index)
{
    if (cmmClient == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConmonProcessor::XsetConmonManagerInterface: cmm not initialize yet. Aborted!");
        return;
    }

    juce::StringArray names;
    juce::String active;

    {
        // Both values are copied under one lock so that they belong together, and the rest then
        // works on the copies.
        const juce::ScopedLock sl (namesLock);
        names = interfaceNames;
        active = activeInterfaceName;
    }

    // A bad index also logs the whole list, so that the log shows which values would have been
    // accepted.
    if (index < 0 || index >= names.size())
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor::XsetConmonManagerInterface: invalid interface index : " + juce::String (index));

        for (int i = 0; i < names.size(); ++i)
            XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor::XsetConmonManagerInterface: interface index : "
                                                                  + juce::String (i) + " - name : " + XUtility::escapeForLog (names[i]));
        return;
    }

    const auto name = names[index];

    // Asking for the active interface again stops here, before the configuration is touched.
    if (name == active)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor::XsetConmonManagerInterface: interface name : " + XUtility::escapeForLog (name)
                                                              + " is already active. No need to set interface!");
        return;
    }

    // Emptied first, so that the chosen interface does not join the ones already in the
    // configuration.
    auto* config = cmm_client_get_config (cmmClient);
    cmm_config_clear_interfaces (config);

    // Fetched afresh, so it may be newer than the copied names.
    const auto* list = cmm_client_get_interfaces (cmmClient);
    const std::u16string wide (name.toUTF16().getAddress(), name.toUTF16().getAddress() + name.toUTF16().length());
    const auto* entry = cmm_interfaces_find_by_name (list, wide.c_str());

    // Reached when the interface has vanished from the library's list since the names were taken.
    if (entry == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor::XsetConmonManagerInterface: Invalid Interface : " + XUtility::escapeForLog (name));
        return;
    }

    cmm_config_add_interface (config, list, cmm_interface_get_mac_address (entry));

    // Where the system allows more than one interface, the next place is filled with an explicit
    // empty entry.
    if (cmm_system_info_get_max_interfaces (cmm_client_get_system_info (cmmClient)) > 1)
        cmm_config_add_empty_interface (config);

    cmm_config_request_t request {};
    request.flags = 1;
    // Copies the whole configuration, so it has to come after the interfaces have been added;
    // later changes to config would not reach the request.
    request.config = *config;
    request.lock = 0;
    cmm_client_set_system_config (cmmClient, &request);
}
