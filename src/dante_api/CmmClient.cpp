/*
 * Holds one conversation with the local manager over a dgcp2 client and keeps the latest records
 * it sent. cmm_client_init opens the socket and starts keep-alives, after which cmm_client_connect
 * and cmm_client_set_system_config compete for a single request slot. Answers and pushed messages
 * come back through cmm_client_on_event, whose helpers update the shared client struct and gather
 * change bits in one flags word, so that the user callback runs at most once per event. The record
 * getters give out a pointer only while the matching valid bit is set. The functions on interface
 * lists and configs need no connection and work on plain structs.
 */
#include "dante_api/CmmClient.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudPlatform.h"
#include "dante_api/AudSockets.h"
#include "dante_api/AudStrings.h"
#include "dante_api/DapiHandle.h"

#include <cstring>
#include <new>

namespace
{
    // The timeout is a little longer than three intervals (3 x 10 = 30, below 31), so one or two
    // lost keep-alives do not end the connection. Keep that relation when changing either value.
    constexpr aud_timeval_t keepaliveInterval { 10, 0 };
    constexpr aud_timeval_t keepaliveTimeout { 31, 0 };

    // Yields null instead of dereferencing a missing client or environment, so log calls need no
    // check of their own before asking for the log.
    aud_log_t* logOf (const cmm_client_t* client)
    {
        return client != nullptr && client->env != nullptr ? client->env->log : nullptr;
    }

    /** A received message's body, for the readers (which never write through it). */
    dgcp2_message_t receivedBody (const uint8_t* message, size_t length)
    {
        // The length is what follows the long header. A message shorter than the header gives 0,
        // because the unsigned subtraction would otherwise wrap to a huge value. The cast is
        // needed as the struct's pointer is not const.
        return { const_cast<uint8_t*> (message), DGCP2_HEADER_LONG,
                 (uint16_t) (length > DGCP2_HEADER_LONG ? length - DGCP2_HEADER_LONG : 0) };
    }

    // The counterpart for sending: the third value is the room left for a body, not a received
    // length, and the header size comes from the client instead of the fixed long header.
    dgcp2_message_t requestBody (dgcp2_request_t& request, const dgcp2_client_t& dgcp2)
    {
        return { request.message, dgcp2.headerSize, (uint16_t) (dgcp2.maxMessage - dgcp2.headerSize) };
    }

    // Raises the state flag on a real transition only, so a repeated report of the same state does
    // not by itself wake the callback.
    void setState (cmm_client_t& client, uint32_t state, uint32_t& flags)
    {
        if (client.state == state)
            return;

        aud_log (logOf (&client), AUD_LOG_DEBUG, "%s: state is now %u (was %u)\n", "cmm_client_on_event",
                 (unsigned int) state, (unsigned int) client.state);
        // Assigned after the log line, which still prints the old state.
        client.state = state;
        flags |= CMM_EVENT_STATE_CHANGED;
    }

    // Can run twice for one event, once for the disconnect bit and once for the state bit. The
    // second run finds no request, no valid bits and an unchanged state, so it adds no flags.
    void dropConnection (cmm_client_t& client, uint32_t& flags)
    {
        // The request is reported as completed here because its owner would otherwise wait for an
        // answer that may not come. Clearing the pointer also lets the next connect pass its
        // outstanding check.
        if (client.outstanding != nullptr)
        {
            dgcp2_client_release_request (client.dgcp2, client.outstanding);
            client.outstanding = nullptr;
            flags |= CMM_EVENT_REQUEST_COMPLETED;
        }

        // Only the interface and system records are invalidated. The system info bit is left
        // alone, so cmm_client_get_system_info keeps returning the last info after a drop.
        if ((client.valid & CMM_VALID_INTERFACES) != 0)
        {
            client.valid &= ~CMM_VALID_INTERFACES;
            std::memset (&client.interfaces, 0, sizeof (client.interfaces));
            flags |= CMM_EVENT_INTERFACES_CHANGED;
        }

        if ((client.valid & CMM_VALID_SYSTEM) != 0)
        {
            client.valid &= ~CMM_VALID_SYSTEM;
            std::memset (&client.system, 0, sizeof (client.system));
            flags |= CMM_EVENT_SYSTEM_CHANGED;

            // The own flag is derived from the system record and falls with it. A flag that was
            // already 0 is no change and is not reported.
            if (client.ownFlag != 0)
            {
                client.ownFlag = 0;
                flags |= CMM_EVENT_OWN_FLAG_CHANGED;
            }
        }

        setState (client, CMM_CLIENT_STATE_DISCONNECTED, flags);
    }

    // Compares the whole struct bytewise, so a repeated list raises no event. The valid bit is
    // tested first because a drop zeroes the record, and an all-zero list arriving afterwards must
    // still count as new.
    void storeInterfaces (cmm_client_t& client, const cmm_interfaces_t& list, uint32_t& flags)
    {
        if ((client.valid & CMM_VALID_INTERFACES) != 0 && std::memcmp (&client.interfaces, &list, sizeof (list)) == 0)
            return;

        std::memcpy (&client.interfaces, &list, sizeof (list));
        client.valid |= CMM_VALID_INTERFACES;
        flags |= CMM_EVENT_INTERFACES_CHANGED;
    }

    // Besides storing the record, derives this process's own flag from it, which can raise a
    // second change bit in the same event.
    void storeSystem (cmm_client_t& client, const cmm_system_t& system, uint32_t& flags)
    {
        if ((client.valid & CMM_VALID_SYSTEM) != 0 && std::memcmp (&client.system, &system, sizeof (system)) == 0)
            return;

        std::memcpy (&client.system, &system, sizeof (system));
        client.valid |= CMM_VALID_SYSTEM;
        flags |= CMM_EVENT_SYSTEM_CHANGED;

        // Stays 0 when this process is not listed. With a stored flag of 1, a new record lacking
        // our process id therefore resets it to 0 and reports the change.
        uint32_t ownFlag = 0;
        // The sender's count may be larger than the array, so the walk is bounded by the entries
        // that can be held.
        const auto count = system.numProcesses < CMM_MAX_PROCESSES ? system.numProcesses : (uint16_t) CMM_MAX_PROCESSES;

        for (uint16_t i = 0; i < count; ++i)
        {
            // The id was fetched by cmm_client_init. The first matching entry decides, even if the
            // id appears again later.
            if (system.processes[i].processId == client.processId)
            {
                ownFlag = system.processes[i].flag;
                break;
            }
        }

        if (ownFlag != client.ownFlag)
        {
            client.ownFlag = ownFlag;
            flags |= CMM_EVENT_OWN_FLAG_CHANGED;
        }
    }

    // Reads into a local struct, so a body that cannot be parsed leaves the stored info and its
    // valid bit as they were. It raises no flag of its own; the caller's change to connected
    // announces it.
    void takeSystemInfo (cmm_client_t& client, const dgcp2_event_t& event)
    {
        if (event.message == nullptr)
            return;

        const auto body = receivedBody (event.message, event.length);
        cmm_system_info_t info {};

        if (cmm_read_system_info (&body, &info) == AUD_SUCCESS)
        {
            client.info = info;
            client.valid |= CMM_VALID_SYSTEM_INFO;
        }
    }

    // Logs the outcome and stores the system record the answer carries. It does not complete the
    // request: cmm_client_on_event does that and maps the status to the callback's result.
    void handleSetConfigResponse (cmm_client_t& client, const dgcp2_event_t& event, uint32_t& flags)
    {
        if (event.message == nullptr)
        {
            aud_log (logOf (&client), AUD_LOG_ERROR, "%s: SET_CONFIG failed: no response\n", "cmm_client_on_event");
            return;
        }

        const auto status = aud_read_be16_at_8 (event.message);

        // A failing status is logged but does not end the handling. The body is still read, and a
        // record that parses replaces the stored one.
        if (status != DGCP2_STATUS_SUCCESS)
            aud_log (logOf (&client), AUD_LOG_ERROR, "%s: SET_CONFIG response status=%s\n", "cmm_client_on_event",
                     cmm_status_name (status));

        const auto body = receivedBody (event.message, event.length);
        cmm_system_t system;
        const auto error = cmm_read_system (&body, &system);

        // An unreadable body keeps the previous system record and its valid bit.
        if (error != AUD_SUCCESS)
        {
            aud_errbuf_t text;
            aud_log (logOf (&client), AUD_LOG_ERROR, "%s: Error reading state: %s\n", "cmm_client_on_event",
                     aud_error_text (error, text));
            return;
        }

        aud_log (logOf (&client), AUD_LOG_DEBUG, "%s: SET_CONFIG: state is now:\n", "cmm_client_on_event");
        cmm_print_system (logOf (&client), "  ", &system);
        storeSystem (client, system, flags);
    }

    // Handles messages the manager pushes without a request. The opcode at byte 6 selects the
    // parser, and opcodes other than the two below are ignored.
    void handleEventMessage (cmm_client_t& client, const dgcp2_event_t& event, uint32_t& flags)
    {
        if (event.message == nullptr)
            return;

        const auto opcode = aud_read_be16_at_6 (event.message);
        const auto body = receivedBody (event.message, event.length);
        aud_errbuf_t text;

        if (opcode == CMM_EVENT_INTERFACES)
        {
            cmm_interfaces_t list;
            const auto error = cmm_read_interface_list (&body, &list);

            // The stored list is replaced only by one that parsed completely, so a bad message
            // raises no change bit.
            if (error != AUD_SUCCESS)
            {
                aud_log (logOf (&client), AUD_LOG_ERROR, "%s: Error reading options: %s\n", "cmm_client_on_event",
                         aud_error_text (error, text));
                return;
            }

            aud_log (logOf (&client), AUD_LOG_DEBUG, "%s: options are:\n", "cmm_client_on_event");
            // The count is printed as sent only up to the array size: a claimed 20 with 16 slots
            // prints 16.
            cmm_print_interfaces (logOf (&client), "  ", list.count < CMM_MAX_INTERFACES ? list.count : (uint16_t) CMM_MAX_INTERFACES,
                                  list.interfaces);
            storeInterfaces (client, list, flags);
        }
        else if (opcode == CMM_EVENT_SYSTEM)
        {
            cmm_system_t system;
            const auto error = cmm_read_system (&body, &system);

            if (error != AUD_SUCCESS)
            {
                aud_log (logOf (&client), AUD_LOG_ERROR, "%s: Error reading state: %s\n", "cmm_client_on_event",
                         aud_error_text (error, text));
                return;
            }

            aud_log (logOf (&client), AUD_LOG_DEBUG, "%s: state is:\n", "cmm_client_on_event");
            cmm_print_system (logOf (&client), "  ", &system);
            storeSystem (client, system, flags);
        }
    }

    /** Takes the one request slot, writes the header and lets the body writer fill it, and sends. */
    template <typename BodyWriter>
    aud_error_t sendRequest (cmm_client_t& client, uint16_t opcode, BodyWriter&& writeBody)
    {
        dgcp2_request_t* request = nullptr;
        // If this fails no request was taken, so there is nothing to give back.
        auto error = dgcp2_client_acquire_request (client.dgcp2, &request);

        if (error != AUD_SUCCESS)
            return error;

        // The protocol goes at byte 0 and the opcode at byte 6. The opcode is read back from the
        // request when the response arrives, so it must stay in the buffer until then.
        aud_write_be16 (request->message, CMM_PROTOCOL);
        aud_write_be16 (request->message + 6, opcode);
        auto body = requestBody (*request, *client.dgcp2);
        error = writeBody (body);

        if (error == AUD_SUCCESS)
            error = dgcp2_client_send_request (client.dgcp2, request);

        // One exit for a failed body and a failed send. The request must go back in both cases, or
        // the slot would stay taken and later requests could not acquire it.
        if (error != AUD_SUCCESS)
        {
            dgcp2_client_release_request (client.dgcp2, request);
            return error;
        }

        // Set only once the send succeeded. This pointer is what refuses a second request and what
        // cmm_client_on_event compares responses with.
        client.outstanding = request;
        return AUD_SUCCESS;
    }
}

//==============================================================================
cmm_client_t* cmm_client_new (dapi_t* handle)
{
    if (handle == nullptr)
        return nullptr;

    auto* env = dapi_get_env (handle);
    auto* provider = dapi_get_core (handle);

    if (env == nullptr || provider == nullptr)
        return nullptr;

    return cmm_client_new_common (env, provider);
}

// Builds in steps, with cmm_client_delete as the single way to undo a partial build.
cmm_client_t* cmm_client_new_common (aud_env_t* env, dapi_domain_provider_t* provider)
{
    if (env == nullptr || provider == nullptr)
        return nullptr;

    auto* client = new (std::nothrow) cmm_client_t {};

    if (client == nullptr)
        return nullptr;

    client->env = env;
    // The zeroed struct would leave descriptor 0 here, which can be a real socket, so the invalid
    // value has to be set before any path reaches the delete.
    client->socket = AUD_SOCKET_INVALID;
    client->watcher = dapi_domain_watcher_new (provider, client, nullptr, nullptr);
    // A missing watcher counts as mode 0, which lets the next test cover both failures.
    const auto mode = client->watcher != nullptr ? dapi_domain_watcher_get_mode (client->watcher) : 0;

    // The dgcp2 client is created only after the mode has passed, since the right side of the or
    // runs only then.
    if ((mode != 1 && mode != 2) || dgcp2_client_new (env, 2, 1, &client->dgcp2) != AUD_SUCCESS)
    {
        cmm_client_delete (client);
        return nullptr;
    }

    // The context comes before the callback, because cmm_client_on_event finds its client through
    // it and returns at once when it is null.
    dgcp2_client_set_context (client->dgcp2, client);
    dgcp2_client_set_event_callback (client->dgcp2, cmm_client_on_event);
    return client;
}

void cmm_client_delete (cmm_client_t* client)
{
    if (client == nullptr)
        return;

    // The dgcp2 client may hold the socket registered, so it goes first and the socket is closed
    // after it. The client struct goes last, as the watcher and dgcp2 client were given pointers
    // to it.
    dgcp2_client_delete (client->dgcp2);
    aud_socket_close (&client->socket);

    if (client->watcher != nullptr)
        dapi_domain_watcher_delete (client->watcher);

    delete client;
}

void cmm_client_set_port (cmm_client_t* client, uint16_t port)
{
    if (client != nullptr)
        client->port = port;
}

// Success means the socket is open and keep-alives are set, not that the manager answered. Call
// cmm_client_connect afterwards to start the exchange.
aud_error_t cmm_client_init (cmm_client_t* client, const char* name)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A client opens one socket in its life unless an attempt fails: the failure path closes it,
    // so init can then be tried again.
    if (aud_socket_is_valid (client->socket))
        return AUD_ERR_INVALIDSTATE;

    aud_sockaddr_t server {};
    auto error = aud_sockaddr_from_text (&server, AUD_AF_INET, "127.0.0.1",
                                         client->port != 0 ? client->port : CMM_DEFAULT_PORT);

    if (error == AUD_SUCCESS)
        error = aud_socket_open_connected (&client->socket, &server);

    if (error != AUD_SUCCESS)
        return error;

    aud_log (logOf (client), AUD_LOG_DEBUG, "%s: opened cmm client socket %d\n", "cmm_client_init", (int) client->socket);
    error = aud_socket_set_nonblocking (client->socket, 0);

    // Each step runs only if the one before succeeded, so error holds the first failure when the
    // cleanup below is reached.
    if (error == AUD_SUCCESS)
        error = dgcp2_client_init (client->dgcp2, nullptr, nullptr, client->socket, true, false, nullptr);

    if (error == AUD_SUCCESS)
        error = dgcp2_client_set_keepalives (client->dgcp2, CMM_PROTOCOL, &keepaliveInterval, &keepaliveTimeout);

    if (error != AUD_SUCCESS)
    {
        // The dgcp2 client may hold the socket registered: take it off the loop before closing.
        dgcp2_client_teardown (client->dgcp2);
        aud_socket_close (&client->socket);
        return error;
    }

    // A null name becomes an empty one, and the copy is bounded by the 64-byte field.
    // cmm_client_connect sends this text, so it is empty if init has not run.
    aud_strlcpy (client->name, name != nullptr ? name : "", sizeof (client->name));
    aud_get_process_id (&client->processId);
    client->state = CMM_CLIENT_STATE_DISCONNECTED;
    return AUD_SUCCESS;
}

void cmm_client_set_context (cmm_client_t* client, void* context)
{
    if (client != nullptr)
        client->context = context;
}

void* cmm_client_get_context (const cmm_client_t* client)
{
    return client != nullptr ? client->context : nullptr;
}

void cmm_client_set_event_callback (cmm_client_t* client, cmm_client_event_callback_t callback)
{
    if (client != nullptr)
        client->callback = callback;
}

// AUD_SUCCESS says only that the request was sent. The manager's verdict arrives later through the
// event callback as a completed request with its result.
aud_error_t cmm_client_connect (cmm_client_t* client)
{
    if (client == nullptr || client->dgcp2 == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (client->outstanding != nullptr)
        return AUD_ERR_INVALIDSTATE;

    // The body writer runs inside sendRequest, before it returns, so the captured pointer cannot
    // outlive the client.
    return sendRequest (*client, CMM_OPCODE_CONNECT, [client] (dgcp2_message_t& body)
    {
        return dgcp2_body_add_string (&body, client->name, nullptr);
    });
}

// Shares the single slot with cmm_client_connect, so it is refused until the connect has
// completed.
aud_error_t cmm_client_set_system_config (cmm_client_t* client, const cmm_config_request_t* request)
{
    if (client == nullptr || request == nullptr || client->dgcp2 == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (client->outstanding != nullptr)
        return AUD_ERR_INVALIDSTATE;

    const auto error = sendRequest (*client, CMM_OPCODE_SET_CONFIG, [client, request] (dgcp2_message_t& body)
    {
        aud_log (logOf (client), AUD_LOG_DEBUG, "%s: Sending SET CONFIG request with config:\n",
                 "cmm_client_set_system_config");
        cmm_print_config_request (logOf (client), "  ", request);
        return cmm_write_config_request (&body, request, nullptr);
    });

    // The slot was filled by sendRequest on success, so the printed pointer is the request just
    // sent.
    if (error == AUD_SUCCESS)
        aud_log (logOf (client), AUD_LOG_DEBUG, "%s: Sent request, request id is %p\n", "cmm_client_set_system_config",
                 static_cast<void*> (client->outstanding));

    return error;
}

uint32_t cmm_client_get_state (const cmm_client_t* client)
{
    return client != nullptr ? client->state : CMM_CLIENT_STATE_DISCONNECTED;
}

const cmm_system_info_t* cmm_client_get_system_info (const cmm_client_t* client)
{
    return client != nullptr && (client->valid & CMM_VALID_SYSTEM_INFO) != 0 ? &client->info : nullptr;
}

const cmm_interfaces_t* cmm_client_get_interfaces (const cmm_client_t* client)
{
    return client != nullptr && (client->valid & CMM_VALID_INTERFACES) != 0 ? &client->interfaces : nullptr;
}

const cmm_system_t* cmm_client_get_system (const cmm_client_t* client)
{
    return client != nullptr && (client->valid & CMM_VALID_SYSTEM) != 0 ? &client->system : nullptr;
}

// Points into the client. Editing it sends nothing; the change takes effect only through a request
// passed to cmm_client_set_system_config.
cmm_config_t* cmm_client_get_config (cmm_client_t* client)
{
    return client != nullptr ? &client->config : nullptr;
}

//==============================================================================
const cmm_config_t* cmm_system_get_current_config (const cmm_system_t* system)
{
    return system != nullptr && system->status != CMM_SYSTEM_STATUS_UNKNOWN ? &system->current : nullptr;
}

uint32_t cmm_system_info_get_max_interfaces (const cmm_system_info_t* info)
{
    return info != nullptr ? info->maxInterfaces : 0;
}

// Can exceed what is held: with 20 sent, this gives 20 while cmm_interfaces_get_interface returns
// null from index 16 on.
uint16_t cmm_interfaces_num_interfaces (const cmm_interfaces_t* list)
{
    return list != nullptr ? list->count : 0;
}

const cmm_interface_t* cmm_interfaces_get_interface (const cmm_interfaces_t* list, uint16_t index)
{
    // The count may exceed the entries held when the manager sent more than 16.
    if (list == nullptr || index >= list->count || index >= CMM_MAX_INTERFACES)
        return nullptr;

    return &list->interfaces[index];
}

const cmm_interface_t* cmm_interfaces_find_by_name (const cmm_interfaces_t* list, const aud_utf16_t* name)
{
    if (list == nullptr || name == nullptr)
        return nullptr;

    for (uint16_t i = 0; i < list->count && i < CMM_MAX_INTERFACES; ++i)
    {
        const auto& entry = list->interfaces[i];
        int unit = 0;

        // Stops at the first difference, at the end of the wanted name or at the full field width,
        // whichever comes first.
        while (unit < CMM_NAME_UNITS && entry.name[unit] == name[unit] && name[unit] != 0)
            ++unit;

        // Two ways to match. Either both names end at the same unit, as for "eth0" and "eth0" at
        // unit 4, or the entry fills its whole field without a terminator and the wanted name ends
        // right after it. "eth" against "eth0" fails at unit 3. The wanted name must be
        // terminated.
        if ((unit < CMM_NAME_UNITS && entry.name[unit] == name[unit]) || (unit == CMM_NAME_UNITS && name[unit] == 0))
            return &entry;
    }

    return nullptr;
}

const uint8_t* cmm_interface_get_mac_address (const cmm_interface_t* entry)
{
    return entry != nullptr ? entry->mac : nullptr;
}

// Resets the count only; old entries stay in the array until an add overwrites them.
void cmm_config_clear_interfaces (cmm_config_t* config)
{
    if (config != nullptr)
        config->count = 0;
}

aud_error_t cmm_config_add_interface (cmm_config_t* config, const cmm_interfaces_t* list, const uint8_t* mac)
{
    if (config == nullptr || list == nullptr || mac == nullptr || config->count >= CMM_CONFIG_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;

    for (uint16_t i = 0; i < list->count && i < CMM_MAX_INTERFACES; ++i)
    {
        if (std::memcmp (list->interfaces[i].mac, mac, sizeof (list->interfaces[i].mac)) == 0)
        {
            // A whole entry is copied, so the config does not depend on the list afterwards. The
            // first entry with the MAC wins.
            config->interfaces[config->count++] = list->interfaces[i];
            return AUD_SUCCESS;
        }
    }

    return AUD_ERR_INVALIDDATA;
}

// Occupies a position: an empty entry followed by an added one puts the latter at index 1.
aud_error_t cmm_config_add_empty_interface (cmm_config_t* config)
{
    if (config == nullptr || config->count >= CMM_CONFIG_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (&config->interfaces[config->count++], 0, sizeof (cmm_interface_t));
    return AUD_SUCCESS;
}

//==============================================================================
void cmm_client_on_event (dgcp2_client_t* dgcp2, const dgcp2_event_t* event)
{
    auto* client = static_cast<cmm_client_t*> (dgcp2_client_get_context (dgcp2));

    if (client == nullptr || event == nullptr)
        return;

    aud_log (logOf (client), AUD_LOG_DEBUG, "%s: flags=0x%08x\n", "cmm_client_on_event", (unsigned int) event->flags);

    // A refused connect drops the connection before its response is read:
    // the response must still complete the request with its status.
    auto* const awaited = client->outstanding;
    // The parts below add to this word in turn, and the order matters: drops and state changes
    // come first, then the response, then pushed messages.
    uint32_t flags = 0;
    aud_error_t mapped = AUD_SUCCESS;

    if ((event->flags & DGCP2_EVENT_DISCONNECTED) != 0)
        dropConnection (*client, flags);

    if ((event->flags & DGCP2_EVENT_STATE) != 0)
    {
        // The state is asked of the dgcp2 client, as the event carries only a bit saying that it
        // changed.
        switch (dgcp2_client_get_state (dgcp2))
        {
            case DGCP2_STATE_CONNECTING:
                setState (*client, CMM_CLIENT_STATE_CONNECTING, flags);
                break;

            case DGCP2_STATE_CONNECTED:
                // The info is taken before the state changes, so a callback told of the connection
                // can already read it.
                takeSystemInfo (*client, *event);
                setState (*client, CMM_CLIENT_STATE_CONNECTED, flags);
                break;

            // Whatever is neither connecting nor connected is treated as a drop.
            default:
                dropConnection (*client, flags);
                break;
        }
    }

    if ((event->flags & DGCP2_EVENT_RESPONSE) != 0 && event->request != nullptr)
    {
        if (aud_read_be16_at_6 (event->request->message) == CMM_OPCODE_SET_CONFIG)
            handleSetConfigResponse (*client, *event, flags);

        // Compares with the pointer saved on entry, since a drop in this same event may have
        // cleared the client's. For a refused connect while connecting, the flags become 1 | 2 = 3
        // and the result still comes from the response status.
        if (event->request == awaited)
        {
            if (client->outstanding == awaited)
                client->outstanding = nullptr;

            flags |= CMM_EVENT_REQUEST_COMPLETED;
            mapped = event->message != nullptr ? cmm_status_to_error (aud_read_be16_at_8 (event->message))
                                               : AUD_ERR_NODATA;
        }
    }

    if ((event->flags & DGCP2_EVENT_MESSAGE) != 0)
        handleEventMessage (*client, *event, flags);

    // Runs last, when the stored records and state are settled. An error of the event itself takes
    // precedence over the mapped status, and the result struct lives only for the duration of the
    // call.
    if (flags != 0 && client->callback != nullptr)
    {
        const cmm_client_event_t result { flags, event->error != AUD_SUCCESS ? event->error : mapped };
        client->callback (client, &result);
    }
}
