/*
 * Holds what the open devices share: a comms socket, a table of request slots and the link to the
 * domain. A request takes a slot, gets a sequence number when it is sent, and is found again by
 * that number when a response comes in over the socket or the domain. Completing it frees the slot
 * before its callback runs. Callbacks may close devices, so loops over the devices work on a copy,
 * closed devices are freed by a deferred call where there is a loop, and the set refuses deletion
 * while it is busy.
 */
#include "dante_api/DrDevices.h"

#include "dante_api/ArcpFields.h"
#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"
#include "dante_api/DapiHandle.h"
#include "dante_api/DrDevice.h"
#include "dante_api/DrDeviceAddresses.h"
#include "dante_api/DrDomainClient.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
    aud_log_t* logOf (const dr_devices_t* devices)
    {
        return devices != nullptr && devices->env != nullptr ? devices->env->log : nullptr;
    }

    /** Marks the set busy while its callbacks run, so that none of them deletes it. */
    struct BusyScope
    {
        explicit BusyScope (dr_devices_t& d) : devices (d), wasBusy (d.busy) { devices.busy = true; }
        // Restores the earlier value instead of clearing it, so that scopes can nest: an inner
        // scope that found busy true leaves it true, and the outermost one clears it.
        ~BusyScope() { devices.busy = wasBusy; }

        dr_devices_t& devices;
        const bool wasBusy;
    };

    bool isAllBytes (const aud_id_t& id, uint8_t value)
    {
        for (auto byte : id.bytes)
            if (byte != value)
                return false;

        return true;
    }

    // Sequence, transport id and packet keep their old values. Lookups must therefore test inUse
    // first, and a completion callback can still read the packet.
    void releaseSlot (dr_devices_t& devices, dr_request_t& request)
    {
        request.inUse = 0;
        request.code = 0;
        request.callback = nullptr;
        request.context = nullptr;

        // Keeps the count from wrapping below zero if a slot is released twice.
        if (devices.numInUse > 0)
            --devices.numInUse;
    }

    aud_error_t unknownRequest (const dr_devices_t* devices, const char* function, const dr_request_t* request)
    {
        // The set may be null here, because logOf accepts that. The fixed result lets callers log
        // and return in one statement.
        aud_log (logOf (devices), AUD_LOG_ERROR, "%s: Unknown request id %p", function, static_cast<const void*> (request));
        return AUD_ERR_INVALIDPARAMETER;
    }

    dr_request_t* allocateSlots (uint32_t n)
    {
        // Zeroed memory means that each slot starts out free, with no callback and no ids.
        return static_cast<dr_request_t*> (std::calloc (n, sizeof (dr_request_t)));
    }

    void onCommsSocket (int cause, aud_socket_t socket, int, void* context)
    {
        if (cause == 0)
            dr_devices_read_dapi_socket (static_cast<dr_devices_t*> (context), socket);
    }

    // Calls the application's handler without ever nesting it. If the handler itself causes a
    // change, the inner call just marks it as pending and the outer loop runs the handler once
    // more, so two changes in a row give two calls one after the other.
    void tellSocketsChanged (dr_devices_t& devices)
    {
        if (devices.socketsChanged == nullptr)
            return;

        if (devices.inSocketsChanged)
        {
            devices.socketsChangedPending = true;
            return;
        }

        devices.inSocketsChanged = true;

        do
        {
            // Cleared before the call, so that a change made during the call is noticed by the
            // loop condition.
            devices.socketsChangedPending = false;
            devices.socketsChanged (&devices, devices.socketsChangedContext);
        }
        while (devices.socketsChangedPending);

        devices.inSocketsChanged = false;
    }

    /** The open devices, copied so that a callback may close any of them. */
    std::vector<dr_device_t*> openDevices (dr_devices_t& devices)
    {
        std::vector<dr_device_t*> list;

        for (auto* node = devices.devices.head; node != nullptr; node = node->next)
            list.push_back (static_cast<dr_device_t*> (node->data));

        return list;
    }

    bool isStillOpen (const dr_devices_t& devices, const dr_device_t* device)
    {
        // The node records the list it is on. A device that waits for deletion has its node on the
        // closed list, so the comparison fails for it.
        return device->node.list == &devices.devices;
    }

    void freeClosed (dr_devices_t& devices)
    {
        // The head is read afresh on each turn, so devices added to the list in the meantime are
        // freed as well.
        while (devices.closed.head != nullptr)
        {
            auto* device = static_cast<dr_device_t*> (devices.closed.head->data);
            // The node is part of the device, so it has to leave the list before the device's
            // memory goes.
            aud_list_remove (devices.closed.head);
            dr_device_delete (device);
        }
    }

    void onDeferredDeletion (int, aud_event_loop_t*, uint32_t, void* context)
    {
        auto& devices = *static_cast<dr_devices_t*> (context);
        // Reset before the devices are freed: the call has already run, so freeSet must not cancel
        // it, and a later close has to queue a new one.
        devices.deletionPending = false;
        devices.deletionCall = 0;
        freeClosed (devices);
    }

    void closeSocket (dr_devices_t& devices, aud_socket_t& socket, const char* format)
    {
        if (socket == AUD_SOCKET_INVALID)
            return;

        aud_log (logOf (&devices), AUD_LOG_DEBUG, format, "dr_devices_delete", socket);

        // The loop lets go of the socket before it is closed, because the system may give the same
        // descriptor number to the next file or socket that is opened.
        if (devices.loop != nullptr)
            aud_event_loop_set_socket (devices.loop, socket, AUD_INTEREST_READ, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);

        aud_socket_close (&socket);
    }

    // Also cleans up after a failed dr_devices_new_common, so it has to cope with a set that is
    // only partly built: sockets may be invalid, and the slots and the watcher may be null.
    void freeSet (dr_devices_t* devices)
    {
        // The queued call holds a pointer to this set and would run on freed memory. The devices
        // it was meant for are freed just below.
        if (devices->loop != nullptr && devices->deletionPending)
            aud_deferred_call_cancel (&devices->loop->deferred, devices->deletionCall, onDeferredDeletion, devices);

        freeClosed (*devices);
        std::free (devices->requests);
        closeSocket (*devices, devices->socket, "%s: closing arcp comms socket %d\n");
        closeSocket (*devices, devices->localSocket, "%s: closing arcp unix comms socket %d\n");

        dr_domain_client_delete (devices->domainClient);
        devices->domainClient = nullptr;

        if (devices->watcher != nullptr)
            dapi_domain_watcher_delete (devices->watcher);

        delete devices;
    }
}

//==============================================================================
aud_error_t dr_devices_new (dapi_t* handle, dr_devices_t** devices)
{
    if (handle == nullptr || devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* provider = dapi_get_core (handle);

    if (provider == nullptr)
        return AUD_ERR_INVALIDDATA;

    const auto mode = dapi_mode_callback (handle);

    if (mode != 1 && mode != 2)
        return AUD_ERR_INVALIDDATA;

    // The checks above concern the handle alone; building the set is left to the common function,
    // which needs just the environment and the provider.
    return dr_devices_new_common (dapi_get_env (handle), provider, devices);
}

aud_error_t dr_devices_new_common (aud_env_t* env, dapi_domain_provider_t* provider, dr_devices_t** devicesOut)
{
    if (devicesOut == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *devicesOut = nullptr;
    // Value-initialised, so pointers, counts and flags start at zero and freeSet can be used on
    // each error path below.
    auto* devices = new (std::nothrow) dr_devices_t {};

    if (devices == nullptr)
        return AUD_ERR_NOMEMORY;

    devices->env = env;
    devices->loop = env != nullptr ? env->loop : nullptr;
    // Both sockets are marked invalid before the first step that can fail. Otherwise freeSet would
    // take descriptor 0 for an open socket and close it.
    devices->socket = AUD_SOCKET_INVALID;
    devices->localSocket = AUD_SOCKET_INVALID;
    devices->watcher = dapi_domain_watcher_new (provider, devices, dr_devices_on_domain_event, dr_devices_on_domain_message);

    if (devices->watcher == nullptr)
    {
        freeSet (devices);
        return AUD_ERR_NOMEMORY;
    }

    if (const auto error = dr_domain_client_new (devices, &devices->domainClient); error != AUD_SUCCESS)
    {
        freeSet (devices);
        return error;
    }

    // A missing loopback interface is logged but isn't an error. dr_devices_get_local_interface
    // then returns null, and address lookups go through the query step.
    const auto found = aud_interface_find_loopback (&devices->localInterface);
    devices->hasLocalInterface = found == AUD_SUCCESS;

    if (devices->hasLocalInterface)
        aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Found localhost interface with index %d\n", "dr_devices_new",
                 (int) devices->localInterface.index);
    else
        aud_log (logOf (devices), AUD_LOG_WARNING, "%s: Error getting localhost interface index: %d\n", "dr_devices_new",
                 (int) found);

    devices->requests = allocateSlots (DR_DEVICES_INITIAL_REQUESTS);

    if (devices->requests == nullptr)
    {
        freeSet (devices);
        return AUD_ERR_NOMEMORY;
    }

    // Set only once the table exists, since the searches trust this count.
    devices->numRequests = DR_DEVICES_INITIAL_REQUESTS;

    if (const auto error = dr_devices_enable_socket_inet (devices); error != AUD_SUCCESS)
    {
        freeSet (devices);
        return error;
    }

    // Comes last, so that domain events are let through only when the slots, the domain client and
    // the comms socket are ready.
    dapi_domain_watcher_enable_callbacks (devices->watcher, true);
    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: opened arcp comms socket %d\n", "dr_devices_new", devices->socket);
    *devicesOut = devices;
    return AUD_SUCCESS;
}

aud_error_t dr_devices_delete (dr_devices_t* devices)
{
    if (devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Some callback of this set is still on the stack and will use it after returning. The caller
    // has to try again later.
    if (devices->busy)
        return AUD_ERR_INVALIDSTATE;

    freeSet (devices);
    return AUD_SUCCESS;
}

aud_error_t dr_devices_set_max_requests (dr_devices_t* devices, uint32_t n)
{
    if (devices == nullptr || n == 0)
        return AUD_ERR_INVALIDPARAMETER;

    // Callers hold pointers to their slots, and those would dangle if the table were replaced, so
    // each request has to end first.
    if (devices->numInUse > 0)
        return AUD_ERR_INVALIDSTATE;

    // The new table is allocated before the old one is freed, so running out of memory leaves the
    // set as it was.
    auto* slots = allocateSlots (n);

    if (slots == nullptr)
        return AUD_ERR_NOMEMORY;

    std::free (devices->requests);
    devices->requests = slots;
    devices->numRequests = n;
    // The cursor pointed into the old table, which may have been longer, so the search starts
    // again at slot 0.
    devices->cursor = 0;
    return AUD_SUCCESS;
}

aud_error_t dr_devices_enable_socket_inet (dr_devices_t* devices)
{
    if (devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Calling this again while the socket is open changes nothing and counts as success.
    if (devices->socket != AUD_SOCKET_INVALID)
        return AUD_SUCCESS;

    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: creating INET socket\n", "dr_devices_enable_socket_inet");

    auto error = aud_socket_open (&devices->socket, AUD_AF_INET);

    // Each step runs only if the one before it succeeded, so the error returned is that of the
    // first step that failed.
    if (error == AUD_SUCCESS)
        error = aud_socket_set_nonblocking (devices->socket, 0);

    if (error == AUD_SUCCESS)
        error = dr_devices_set_socket (devices, devices->socket, onCommsSocket, devices);

    if (error != AUD_SUCCESS)
        aud_socket_close (&devices->socket);

    return error;
}

aud_error_t dr_devices_set_socket (dr_devices_t* devices, aud_socket_t socket, aud_socket_callback_t callback,
                                   void* context)
{
    if (devices == nullptr || socket == AUD_SOCKET_INVALID)
        return AUD_ERR_INVALIDPARAMETER;

    // Without a loop the application has to watch the sockets itself. It is told that something
    // changed, while the callback and context given here are not kept.
    if (devices->loop == nullptr)
    {
        tellSocketsChanged (*devices);
        return AUD_SUCCESS;
    }

    // A null callback is the request to stop watching the socket; the DNS-SD entries use it that
    // way when a lookup ends.
    return aud_event_loop_set_socket (devices->loop, socket, AUD_INTEREST_READ, callback, context,
                                      callback != nullptr ? AUD_SOCKET_ADD_ONLY : AUD_SOCKET_MODIFY_ONLY);
}

void dr_devices_set_sockets_changed_callback (dr_devices_t* devices, dr_devices_sockets_changed_t callback, void* context)
{
    if (devices != nullptr)
    {
        // Earlier changes are not replayed. The comms socket, for one, is opened while the set is
        // being built, before a handler can be installed.
        devices->socketsChanged = callback;
        devices->socketsChangedContext = context;
    }
}

void dr_devices_set_domain_changed_callback (dr_devices_t* devices, dr_devices_domain_changed_t callback, void* context)
{
    if (devices != nullptr)
    {
        devices->domainChanged = callback;
        devices->domainChangedContext = context;
    }
}

aud_id_t dr_devices_get_domain_identity (const dr_devices_t* devices)
{
    // Without a set or a watcher there is no domain to ask, so the ad hoc identity is the answer.
    if (devices == nullptr || devices->watcher == nullptr)
        return aud_id_adhoc();

    return *dapi_domain_watcher_get_identity (devices->watcher);
}

const aud_interface_t* dr_devices_get_local_interface (const dr_devices_t* devices)
{
    // The pointer leads into the set and is good for as long as the set exists.
    return devices != nullptr && devices->hasLocalInterface ? &devices->localInterface : nullptr;
}

//==============================================================================
aud_error_t dr_devices_allocate_request (dr_devices_t* devices, dr_device_t* context, dr_request_callback_t callback,
                                         dr_request_t** request)
{
    if (devices == nullptr || request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *request = nullptr;

    // Searches the table as a ring that starts at the cursor. With 4 slots, the cursor at 3 and
    // slot 3 taken, step 1 gives (3 + 1) % 4 = 0; if slot 0 is free it is used and the cursor
    // moves to 1.
    for (uint32_t step = 0; step < devices->numRequests; ++step)
    {
        const auto index = (devices->cursor + step) % devices->numRequests;
        auto& slot = devices->requests[index];

        if (slot.inUse != 0)
            continue;

        // Starting after the slot just given out puts off its reuse until the search has gone
        // round the other slots.
        devices->cursor = (index + 1) % devices->numRequests;
        slot.inUse = 1;
        slot.context = context;
        slot.callback = callback;
        // Slots are reused, so an override left by the previous request would change the result of
        // this one.
        slot.resultOverride = AUD_SUCCESS;
        slot.code = 0;
        // The old ids are wiped as well, or a late answer to the slot's previous request could be
        // matched to the new one. A transport id of 0 marks a request that hasn't gone through the
        // domain.
        slot.sequence = 0;
        slot.transportId = 0;
        ++devices->numInUse;
        *request = &slot;
        return AUD_SUCCESS;
    }

    // The table doesn't grow by itself. The caller has to wait for a slot or use
    // dr_devices_set_max_requests while none is in use.
    return AUD_ERR_NOBUFS;
}

dgcp_packet_t* dr_devices_get_request_packet (dr_devices_t* devices, dr_request_t* request)
{
    if (request == nullptr)
    {
        unknownRequest (devices, "dr_devices_get_request_packet", request);
        return nullptr;
    }

    // Set on each call, so a reused slot again offers the full packet size.
    request->packet.capacity = DGCP_PACKET_SIZE;
    return &request->packet;
}

aud_error_t dr_devices_complete_request (dr_devices_t* devices, dr_request_t* request, aud_error_t result)
{
    if (devices == nullptr || request == nullptr)
        return unknownRequest (devices, "dr_devices_complete_request", request);

    // These are copied because releaseSlot clears the callback and the context in the slot.
    auto* callback = request->callback;
    auto* context = request->context;
    const auto resultOverride = request->resultOverride;

    // Released before the call, so that the callback can start new requests at once.
    releaseSlot (*devices, *request);

    // An override wins over the transport's result unless it is AUD_SUCCESS: a request answered
    // with success still ends in the error that was set for it. The request pointer now names a
    // free slot, so the callback has to read what it needs before it starts new requests.
    if (callback != nullptr)
        callback (context, request, resultOverride != AUD_SUCCESS ? resultOverride : result);

    return AUD_SUCCESS;
}

aud_error_t dr_devices_cancel_request (dr_devices_t* devices, dr_request_t* request)
{
    if (devices == nullptr || request == nullptr)
        return unknownRequest (devices, "dr_devices_cancel_request", request);

    // Unlike completion, this doesn't run the callback. A response that arrives later finds no
    // slot in use and is dropped.
    releaseSlot (*devices, *request);
    return AUD_SUCCESS;
}

aud_error_t dr_devices_set_request_code (dr_devices_t* devices, dr_request_t* request, uint32_t code)
{
    if (request == nullptr)
        return unknownRequest (devices, "dr_devices_set_request_code", request);

    // The code is just kept for the caller; nothing in the matching of responses depends on it.
    request->code = code;
    return AUD_SUCCESS;
}

aud_error_t dr_devices_get_request_code (dr_devices_t* devices, dr_request_t* request, uint32_t* code)
{
    if (request == nullptr || code == nullptr)
        return unknownRequest (devices, "dr_devices_get_request_code", request);

    *code = request->code;
    return AUD_SUCCESS;
}

aud_error_t dr_devices_set_request_result (dr_devices_t* devices, dr_request_t* request, aud_error_t result)
{
    if (request == nullptr)
        return unknownRequest (devices, "dr_devices_set_request_result", request);

    // Takes effect when the request is completed; the slot stays in use until then.
    request->resultOverride = result;
    return AUD_SUCCESS;
}

void dr_devices_release_device (dr_devices_t* devices, dr_device_t* device)
{
    if (devices == nullptr || device == nullptr)
        return;

    // The slots are freed without running their callbacks, because their context is the device
    // that is going away. Afterwards no response can be led to it.
    for (uint32_t i = 0; i < devices->numRequests; ++i)
        if (devices->requests[i].inUse != 0 && devices->requests[i].context == device)
            releaseSlot (*devices, devices->requests[i]);

    aud_list_remove (&device->node);
}

// Frees a closed device later, from the loop, so that code of the device that is still on the
// stack can finish. The node must be on no list when this is called, which
// dr_devices_release_device sees to.
void dr_devices_defer_delete (dr_devices_t* devices, dr_device_t* device)
{
    if (devices == nullptr || device == nullptr)
        return;

    if (devices->loop != nullptr)
    {
        aud_list_append (&devices->closed, &device->node);

        // One queued call frees the whole closed list, so later devices just join it.
        if (devices->deletionPending)
            return;

        if (aud_deferred_call_add (&devices->loop->deferred, &devices->deletionCall, onDeferredDeletion, devices)
                == AUD_SUCCESS)
        {
            devices->deletionPending = true;
            return;
        }

        // The call couldn't be queued, so the device leaves the closed list again and is deleted
        // at once, as it is without a loop.
        aud_list_remove (&device->node);
    }

    dr_device_delete (device);
}

//==============================================================================
uint16_t dr_devices_stamp_sequence (dr_devices_t* devices, dr_request_t* request, uint8_t* message)
{
    // Socket and domain messages draw from the same counter, so responses from either side can be
    // matched by the same search.
    const auto sequence = arcp_next_seqnum (&devices->sequence);
    arcp_set_seqnum (message, sequence);

    // A message without a request slot is numbered too, but its number isn't recorded and its
    // response will count as unhandled.
    if (request != nullptr)
        request->sequence = sequence;

    return sequence;
}

// Sends the same message to each address that is known for the device. One successful send is
// enough: if the first address fails and the second works, the result is success.
aud_error_t dr_devices_send_message (dr_devices_t* devices, dr_device_t* device, const uint8_t* message, size_t length)
{
    if (devices == nullptr || device == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* addresses = dr_device_get_addresses (device);
    aud_error_t firstError = AUD_SUCCESS;
    bool anyResolved = false;
    bool anySent = false;

    for (uint32_t i = 0; addresses != nullptr && i < addresses->count; ++i)
    {
        const auto* address = dr_device_addresses_get (addresses, i);

        if (address == nullptr)
            continue;

        anyResolved = true;
        // The length is passed by pointer, so each send gets a fresh copy and can't shorten the
        // next one.
        auto sent = length;
        const auto error = aud_socket_sendto (devices->socket, message, &sent, address);

        if (error == AUD_SUCCESS)
            anySent = true;
        else if (firstError == AUD_SUCCESS)
            firstError = error;
    }

    // No entry has an address yet. That is a matter of timing and differs from a send that failed,
    // so it gets an error of its own.
    if (! anyResolved)
        return AUD_ERR_INVALIDSTATE;

    return anySent ? AUD_SUCCESS : firstError;
}

aud_error_t dr_devices_send_socket (dr_devices_t* devices, dr_request_t* request, dr_device_t* device)
{
    if (devices == nullptr || request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The number has to be in the message before it goes out and in the slot before a response can
    // come back.
    dr_devices_stamp_sequence (devices, request, request->packet.message);
    return dr_devices_send_message (devices, device, request->packet.message, dgcp_packet_length (&request->packet));
}

aud_error_t dr_devices_send_domain (dr_devices_t* devices, dr_request_t* request, dr_device_t* device,
                                    uint8_t* message, size_t length)
{
    if (devices == nullptr || device == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (devices->domainClient == nullptr)
        return AUD_ERR_NOTCONN;

    // A request sent this way carries two ids: the sequence number finds it when the device
    // answers, and the transport id finds it when the domain reports an error instead.
    dr_devices_stamp_sequence (devices, request, message);
    const auto transportId = dr_domain_client_next_request_id (devices->domainClient);

    if (request != nullptr)
        request->transportId = transportId;

    return dr_domain_client_send (devices->domainClient, device->domainAddress, transportId, message, length);
}

//==============================================================================
aud_error_t dr_devices_read_dapi_socket (dr_devices_t* devices, aud_socket_t socket)
{
    if (devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Goes in as the size of the buffer and comes back as the number of bytes received.
    auto length = sizeof (devices->receiveBuffer);
    aud_sockaddr_clear (&devices->lastSource);
    const auto error = aud_socket_recvfrom (socket, devices->receiveBuffer, &length, &devices->lastSource);

    // Handed back to the caller without logging, since an interrupted read is no fault of the
    // socket and can be repeated.
    if (error == AUD_ERR_INTERRUPTED)
        return error;

    // Having nothing to read isn't an error: the call simply ends with no message processed.
    if (error == AUD_ERR_TIMEDOUT)
        return AUD_SUCCESS;

    if (error != AUD_SUCCESS)
    {
        aud_errbuf_t text;
        aud_log (logOf (devices), AUD_LOG_ERROR, "%s: Error reading socket %d: %s", "dr_devices_read_dapi_socket",
                 socket, aud_error_text (error, text));
        return error;
    }

    return dr_devices_process_socket_message (devices, &devices->lastSource, devices->receiveBuffer, length);
}

aud_error_t dr_devices_process_socket_message (dr_devices_t* devices, const aud_sockaddr_t* source,
                                               const uint8_t* message, size_t length)
{
    if (devices == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    static constexpr const char* function = "dr_devices_process_socket_message";
    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Got a message (%u bytes)", function, (unsigned int) length);

    if (auto* request = dr_devices_get_request (devices, message, length))
    {
        // Handling the response can run a request callback, which might try to delete the set. The
        // device comes from the context that was given when the slot was allocated.
        const BusyScope busy (*devices);
        dr_device_handle_socket_response (request->context, request, source, message, length);
    }

    // Reached for unmatched messages too; those have been logged by the search and still count as
    // processed.
    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: finished", function);
    return AUD_SUCCESS;
}

// Finds the request that a message answers, or null. It doesn't complete or release the slot; that
// is left to the handler of the response.
dr_request_t* dr_devices_get_request (dr_devices_t* devices, const uint8_t* message, size_t length)
{
    static constexpr const char* function = "dr_devices_get_request";

    // A datagram too short for a header answers nothing.
    if (devices == nullptr || message == nullptr || length < DGCP_HEADER_SIZE)
    {
        aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Dropped a message of %u bytes", function, (unsigned int) length);
        return nullptr;
    }

    // The fields are big-endian, so the bytes 0x12 0x34 at offset 4 give the sequence number
    // 0x1234.
    const auto sequence = aud_read_be16_at_4 (message);
    const auto opcode = aud_read_be16_at_6 (message);

    // A zero in this field marks the message as a request, and requests aren't answered here.
    if (aud_read_be16_at_8 (message) == 0)
    {
        aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Unexpected request seqnum=0x%04x opcode=0x%04x", function,
                 sequence, opcode);
        return nullptr;
    }

    // inUse has to be tested as well, since a released slot keeps its last sequence number.
    for (uint32_t i = 0; i < devices->numRequests; ++i)
        if (devices->requests[i].inUse != 0 && devices->requests[i].sequence == sequence)
            return &devices->requests[i];

    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x", function,
             sequence, opcode);
    return nullptr;
}

aud_error_t dr_devices_process_domain_error (dr_devices_t* devices, uint16_t transportId, aud_error_t error)
{
    // Ends a request for which the domain reported an error in place of a response: the slot with
    // this transport id is completed with that error, so its callback runs as for any other
    // result.
    if (devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    static constexpr const char* function = "dr_devices_process_domain_error";
    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Got a transport layer error from DDM (%u)", function,
             (unsigned int) error);

    // Transport ids start at 1: a request sent on the comms socket keeps 0 and
    // must not be completed by a manager's error.
    for (uint32_t i = 0; transportId != 0 && i < devices->numRequests; ++i)
        if (devices->requests[i].inUse != 0 && devices->requests[i].transportId == transportId)
            return dr_devices_complete_request (devices, &devices->requests[i], error);

    aud_log (logOf (devices), AUD_LOG_ERROR, "%s: Unknown DDP request id %d", function, (int) transportId);
    return AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dr_devices_process_domain_message (dr_devices_t* devices, const uint8_t* message, size_t length)
{
    if (devices == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    static constexpr const char* function = "dr_devices_process_domain_message";
    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Got a message from DDM (%u bytes)", function, (unsigned int) length);

    // The same search serves both transports; only the device's handler differs, and here there is
    // no source address to pass on.
    if (auto* request = dr_devices_get_request (devices, message, length))
    {
        const BusyScope busy (*devices);
        dr_device_handle_domain_response (request->context, request, message, length);
    }

    aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: finished", function);
    return AUD_SUCCESS;
}

void dr_devices_on_domain_event (dapi_domain_watcher_t* watcher, const dapi_domain_watcher_event_t* event)
{
    auto* devices = static_cast<dr_devices_t*> (dapi_domain_watcher_get_context (watcher));

    if (devices == nullptr || event == nullptr)
        return;

    // Covers the application's handler and the state changes below, and is undone on the early
    // return as well.
    const BusyScope busy (*devices);

    if (event->kind == DAPI_DOMAIN_EVENT_CHANGING)
    {
        // The application hears of the change, with 0, before its devices go into the error state;
        // the 1 follows once the change is complete.
        if (devices->domainChanged != nullptr)
            devices->domainChanged (devices, 0, devices->domainChangedContext);

        // Works on a copy of the list and checks each device again, because the state change of
        // one device may lead the application to close others.
        for (auto* device : openDevices (*devices))
            if (isStillOpen (*devices, device))
                dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_POLICY, "Device closed due to domain change");
    }
    else if (event->kind == DAPI_DOMAIN_EVENT_CHANGED)
    {
        if (devices->domainChanged != nullptr)
            devices->domainChanged (devices, 1, devices->domainChangedContext);
    }
    else if (event->kind == DAPI_DOMAIN_EVENT_CONNECTION)
    {
        // Outside a managed domain the connection has no bearing on the devices, so their lookups
        // are left alone.
        if (! dr_devices_identity_is_managed (dr_devices_get_domain_identity (devices)))
            return;

        const bool connected = dapi_domain_watcher_get_connection_state (watcher) == 2;

        for (auto* device : openDevices (*devices))
        {
            // Devices in other states don't depend on a lookup. The state is tested on each turn,
            // since handling one device may change or close the next.
            if (! isStillOpen (*devices, device) || device->state != DR_DEVICE_STATE_RESOLVING)
                continue;

            if (! connected)
            {
                // The device stays in the resolving state, so a later connection event can start
                // its lookup again.
                dr_device_domain_lookup_stop (device);
                continue;
            }

            // A lookup is already under way, and a second connection event must not start another.
            if (device->domainLookup != 0)
                continue;

            if (const auto error = dr_device_domain_lookup_start (device); error != AUD_SUCCESS)
                dr_device_set_state (device, DR_DEVICE_STATE_ERROR, error, "Creating lookup after connection to DDM");
        }
    }
}

void dr_devices_on_domain_message (dapi_domain_watcher_t* watcher, const void* message)
{
    auto* devices = static_cast<dr_devices_t*> (dapi_domain_watcher_get_context (watcher));

    if (devices == nullptr || message == nullptr)
        return;

    const BusyScope busy (*devices);

    // The error ends here as a warning, because the watcher's callback has no result to return.
    if (const auto error = dr_domain_client_on_message (devices, static_cast<const dapi_domain_packet_t*> (message)))
        aud_log (logOf (devices), AUD_LOG_WARNING, "%s: Error handling a domain message: %d\n",
                 "dr_devices_on_domain_message", (int) error);
}

bool dr_devices_identity_is_managed (const aud_id_t& identity)
{
    // Identities made up entirely of 0x00 or entirely of 0xFF bytes don't name a managed domain.
    // One differing byte is enough to pass: an identity of zeros with a single 0x01 counts as
    // managed.
    return ! isAllBytes (identity, 0) && ! isAllBytes (identity, 0xFF);
}
