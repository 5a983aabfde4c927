/*
 * Drives one connection as a small state machine over shared client fields. Requests go out
 * through acquire, fill in, and send; every outgoing message passes through one function that
 * stamps it from a single counter, and the stamp left in the slot is what later pairs a response
 * with it. Incoming datagrams come from the event loop's read handler, are drained in a loop and
 * pass the intake checks before they touch the timers, the state or a slot. A client must be
 * created, then given its socket by init, and only then can it send. Keep-alives are optional and
 * need an event loop.
 */
#include "dante_api/Dgcp2Client.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"

#include <cstring>
#include <new>

namespace
{
    // Whole seconds by which the receive timer may run late before its expiry stops counting as
    // proof that the server is silent.
    constexpr int64_t excessiveDelaySeconds = 6;

    // Accepts a null client or environment and then yields a null log, so callers can log without
    // checking first.
    aud_log_t* logOf (const dgcp2_client_t* client)
    {
        return client != nullptr && client->env != nullptr ? client->env->log : nullptr;
    }

    // Unlike logOf this needs a client that is not null. A null result means the client has no
    // loop, so it can have neither timers nor automatic reading.
    aud_event_loop_t* loopOf (const dgcp2_client_t* client)
    {
        return client->env != nullptr ? client->env->loop : nullptr;
    }

    // Timer deadlines are subtracted from this value, so it has to come from the monotonic clock;
    // a wall clock could jump and fake a delay.
    aud_timeval_t now()
    {
        aud_timeval_t time {};
        aud_clock_monotonic (&time);
        return time;
    }

    /** The header of a fresh message: length = header size, the client id in the long form. */
    void prepareHeader (const dgcp2_client_t& client, uint8_t* message)
    {
        // Clears the header only; bytes of an earlier body stay in the buffer. Protocol, opcode
        // and sequence become 0, so whoever builds a message must write the protocol and opcode
        // after this call and raise the length as the body grows.
        std::memset (message, 0, client.headerSize);
        aud_write_be16 (message + 2, client.headerSize);

        if (client.headerSize == DGCP2_HEADER_LONG)
        {
            // The long form puts the id behind the 10 common bytes: the 16-bit part at 10 and 11,
            // the 8-byte part at 12 to 19, which fills the 20 bytes exactly.
            aud_write_be16 (message + 10, client.idPort);
            std::memcpy (message + 12, client.idBytes, sizeof (client.idBytes));
        }
    }

    // Rewrites the header of every slot, busy or not, so that each carries the current client id.
    // Anything a caller had already put in a header is lost.
    void prepareSlots (dgcp2_client_t& client)
    {
        for (uint32_t i = 0; i < client.numRequests; ++i)
            prepareHeader (client, client.requests[i].message);
    }

    // Calls the callback synchronously with an event that lives on this stack frame. A received
    // message points into the client's receive buffer, which the next datagram overwrites, so a
    // callback that needs either one later must copy it.
    void report (dgcp2_client_t& client, uint32_t flags, dgcp2_request_t* request, const uint8_t* message, size_t length,
                 aud_error_t error)
    {
        if (client.callback == nullptr)
            return;

        const dgcp2_event_t event { flags, request, message, length, error };
        client.callback (&client, &event);
    }

    void onSocket (int cause, aud_socket_t, int, void* context)
    {
        // Reads only for cause 0; other causes are ignored. The result can be dropped because the
        // reader has already logged and reported what matters.
        if (cause == 0)
            dgcp2_client_process (static_cast<dgcp2_client_t*> (context));
    }

    // Passes the address of the client's own receiveTimeout, so that field must be set before the
    // first call.
    aud_error_t startReceiveTimer (dgcp2_client_t& client)
    {
        return aud_timer_start_recurring (client.receiveTimer, nullptr, &client.receiveTimeout);
    }

    // Runs when no accepted message has restarted the timer in time. It either starts the wait
    // again, if this process itself was stalled, or declares the connection lost.
    void onReceiveTimer (int, aud_timer_t* timer)
    {
        auto& client = *static_cast<dgcp2_client_t*> (aud_timer_get_context (timer));
        aud_log (logOf (&client), AUD_LOG_INFO, "%s: starting.\n", "dgcp2_client_on_rx_timer");

        const auto* due = aud_timer_get_deadline (timer);
        // A timer without a deadline counts as punctual, which leads to the disconnect below.
        const auto lateness = due != nullptr ? aud_timeval_subtract (now(), *due) : aud_timeval_t {};

        // Compares whole seconds only: a timer 5.9 seconds late still disconnects, one 6.0 seconds
        // late is started again.
        if (lateness.seconds >= excessiveDelaySeconds)
        {
            // A process stalled this long cannot tell a silent server from its own stall.
            aud_log (logOf (&client), AUD_LOG_ERROR,
                     "%s: keepalive timer was excessively delayed and therefore unreliable. Not disconnecting.\n",
                     "dgcp2_client_on_rx_timer");

            const auto error = startReceiveTimer (client);

            if (error == AUD_SUCCESS)
                return;

            // If the timer cannot be started again, nothing would watch the server any more, so
            // control falls through to the disconnect.
            aud_errbuf_t text;
            aud_log (logOf (&client), AUD_LOG_ERROR, "%s: error resetting keepalive, disconnecting: %s\n",
                     "dgcp2_client_on_rx_timer", aud_error_text (error, text));
        }

        aud_log (logOf (&client), AUD_LOG_ERROR, "%s: server has disappeared, disconnecting!\n", "dgcp2_client_on_rx_timer");
        client.state = DGCP2_STATE_DISCONNECTED;
        // The one place that raises DGCP2_EVENT_DISCONNECTED; other losses of the connection are
        // reported with the state flag alone. The state is set first, so a callback that asks for
        // it sees the new value.
        report (client, DGCP2_EVENT_STATE | DGCP2_EVENT_DISCONNECTED, nullptr, nullptr, 0, AUD_ERR_TIMEDOUT);
    }

    // Sends the stored keep-alive message unless this tick is late by more than a full interval.
    // With an interval of 1 second, a tick 0.4 seconds late sends and one 1.2 seconds late is
    // skipped; the recurring timer then gets its next chance.
    void onSendTimer (int, aud_timer_t* timer)
    {
        auto& client = *static_cast<dgcp2_client_t*> (aud_timer_get_context (timer));
        const auto* due = aud_timer_get_deadline (timer);
        const auto lateness = due != nullptr ? aud_timeval_subtract (now(), *due) : aud_timeval_t {};

        if (aud_timeval_compare (lateness, client.sendInterval) <= 0)
        {
            aud_log (logOf (&client), AUD_LOG_DEBUG, "%s: keepalive interval has expired, sending keepalive!\n",
                     "dgcp2_client_on_tx_timer");
            // Sending stamps a new sequence number into the keepalive buffer itself, which is how
            // its response is recognised later.
            dgcp2_client_send_message (&client, client.keepalive);
            return;
        }

        aud_log (logOf (&client), AUD_LOG_DEBUG,
                 "%s: keepalive transmit interval expiry was excessively delayed:%d.%d > %d.%d. NOT firing.\n",
                 "dgcp2_client_on_tx_timer", (int) lateness.seconds, (int) lateness.microseconds,
                 (int) client.sendInterval.seconds, (int) client.sendInterval.microseconds);
    }

    // Called for accepted messages while keep-alives are on. It creates the timer if there is none
    // and gives up silently without a loop or when creation fails.
    void restartReceiveTimer (dgcp2_client_t& client)
    {
        if (client.receiveTimer == nullptr)
        {
            auto* loop = loopOf (&client);

            if (loop == nullptr || aud_timer_new_stopped (loop, onReceiveTimer, &client, &client.receiveTimer) != AUD_SUCCESS)
                return;
        }

        startReceiveTimer (client);
    }

    // Takes the pointer by reference and nulls the field, so freeing twice is harmless and later
    // null checks on the timer hold.
    void freeTimer (aud_timer_t*& timer)
    {
        if (timer != nullptr)
            aud_timer_delete (timer);

        timer = nullptr;
    }

    // Uses client.socket, so it must run before that field is overwritten; otherwise the old
    // socket would keep a handler that points at this client.
    void unregisterSocket (dgcp2_client_t& client)
    {
        if (client.registered && loopOf (&client) != nullptr)
            aud_event_loop_set_socket (loopOf (&client), client.socket, AUD_INTEREST_READ, nullptr, nullptr,
                                       AUD_SOCKET_MODIFY_ONLY);

        client.registered = false;
    }

    // Looks only at busy slots, because a released slot still holds the number of its last message
    // and would otherwise match a late duplicate.
    dgcp2_request_t* busyRequestWithSequence (dgcp2_client_t& client, uint16_t sequence)
    {
        for (uint32_t i = 0; i < client.numRequests; ++i)
        {
            auto& request = client.requests[i];

            if (request.busy && aud_read_be16_at_4 (request.message) == sequence)
                return &request;
        }

        return nullptr;
    }

    // Applies a matched response to the connection state, then frees the slot and reports.
    void handleResponse (dgcp2_client_t& client, dgcp2_request_t& request, const uint8_t* message, size_t length)
    {
        // The request decides what is being answered; sequence numbers alone matched the response to it.
        const auto opcode = aud_read_be16_at_6 (request.message);
        const auto status = aud_read_be16_at_8 (message);
        uint32_t flags = DGCP2_EVENT_RESPONSE;

        if (opcode == DGCP2_OPCODE_CONNECT)
        {
            // Only a connect still pending may change the state. If a disconnect was sent in the
            // meantime, the late connect response is reported as a response but leaves the state
            // alone.
            if (client.state == DGCP2_STATE_CONNECTING)
            {
                client.state = status == DGCP2_STATUS_SUCCESS ? DGCP2_STATE_CONNECTED : DGCP2_STATE_DISCONNECTED;
                flags |= DGCP2_EVENT_STATE;
            }
        }
        else if (opcode == DGCP2_OPCODE_DISCONNECT)
        {
            // The status is not consulted: any response to a disconnect ends the connection. The
            // state flag is added only if this is a real change.
            if (client.state != DGCP2_STATE_DISCONNECTED)
                flags |= DGCP2_EVENT_STATE;

            client.state = DGCP2_STATE_DISCONNECTED;
        }
        else if (client.connectRequired && client.state != DGCP2_STATE_CONNECTED)
        {
            // Nothing is reported and the slot stays busy until it is released elsewhere.
            return;
        }

        // Released before the callback runs, so the callback can acquire the slot for its next
        // request straight away. The event still points at the slot, whose contents last until it
        // is acquired again.
        dgcp2_client_release_request (&client, &request);
        report (client, flags, &request, message, length, AUD_SUCCESS);
    }
}

//==============================================================================
aud_error_t dgcp2_client_new (aud_env_t* env, int headerForm, uint32_t numRequests, dgcp2_client_t** clientOut)
{
    // A bad argument leaves *clientOut untouched; a later failure leaves it null.
    if (clientOut == nullptr || (headerForm != 1 && headerForm != 2) || numRequests > 1)
        return AUD_ERR_INVALIDPARAMETER;

    *clientOut = nullptr;
    // The empty braces zero the struct, which gives state disconnected, no timers, no flags and no
    // callback.
    auto* client = new (std::nothrow) dgcp2_client_t {};

    if (client == nullptr)
        return AUD_ERR_NOMEMORY;

    client->env = env;
    client->socket = AUD_SOCKET_INVALID;
    client->headerSize = headerForm == 1 ? DGCP2_HEADER_SHORT : DGCP2_HEADER_LONG;
    // The send function checks the whole length, header included, against this limit, so the body
    // can take 1462 - 10 = 1452 bytes in the short form and 1452 - 20 = 1432 in the long one.
    client->maxMessage = headerForm == 1 ? 1462 : 1452;
    client->numRequests = numRequests;

    // With no slots, requests stays null; the loops over slots then do nothing and deleting the
    // null array is harmless.
    if (numRequests > 0)
    {
        client->requests = new (std::nothrow) dgcp2_request_t[numRequests] {};

        if (client->requests == nullptr)
        {
            delete client;
            return AUD_ERR_NOMEMORY;
        }

        for (uint32_t i = 0; i < numRequests; ++i)
        {
            client->requests[i].client = client;
            client->requests[i].index = i;
        }
    }

    // Needs headerSize, which decides how much is cleared and whether an id is written. The id is
    // still zero here; init writes the headers again with the real one.
    prepareSlots (*client);
    prepareHeader (*client, client->keepalive);
    *clientOut = client;
    return AUD_SUCCESS;
}

void dgcp2_client_delete (dgcp2_client_t* client)
{
    if (client == nullptr)
        return;

    // Must come before the memory is freed, since the timers and the socket registration hold this
    // client as their context.
    dgcp2_client_teardown (client);
    delete[] client->requests;
    delete client;
}

// Leaves the client allocated and usable again through init. State, callback, context, server
// record and slots are kept; keep-alives must be set up anew.
void dgcp2_client_teardown (dgcp2_client_t* client)
{
    if (client == nullptr)
        return;

    // Comes before the socket field is reset, because unregistering needs the old handle. The
    // socket itself is not closed.
    unregisterSocket (*client);
    freeTimer (client->sendTimer);
    freeTimer (client->receiveTimer);
    client->flags &= ~DGCP2_FLAG_KEEPALIVES;
    client->socket = AUD_SOCKET_INVALID;
    client->sequence = 0;
}

aud_error_t dgcp2_client_init (dgcp2_client_t* client, const uint8_t* idBytes, const uint16_t* idPort,
                               aud_socket_t socket, bool connectRequired, bool disconnectWaits,
                               const aud_sockaddr_t* server)
{
    if (client == nullptr || ! aud_socket_is_valid (socket))
        return AUD_ERR_INVALIDPARAMETER;

    // The id is taken only if both parts are given; with just one of them the local port is used
    // instead.
    if (idBytes != nullptr && idPort != nullptr)
    {
        std::memcpy (client->idBytes, idBytes, sizeof (client->idBytes));
        client->idPort = *idPort;
    }
    else
    {
        aud_sockaddr_t local {};
        const auto error = aud_socket_get_local_name (socket, &local);

        // Nothing in the client has changed yet, so a failure here leaves the earlier socket and
        // id in force.
        if (error != AUD_SUCCESS)
            return error;

        std::memset (client->idBytes, 0, sizeof (client->idBytes));
        client->idPort = aud_sockaddr_get_port (&local);
    }

    // Drops the registration of an earlier socket before its handle is replaced.
    unregisterSocket (*client);
    client->socket = socket;
    client->connectRequired = connectRequired;
    client->disconnectWaits = disconnectWaits;

    if (server != nullptr)
    {
        client->server = *server;
        client->flags |= DGCP2_FLAG_SERVER_RECORD;
    }
    else
    {
        aud_sockaddr_clear (&client->server);
        client->flags &= ~DGCP2_FLAG_SERVER_RECORD;
    }

    // The headers embed the client id in the long form, so they are rebuilt now that it may have
    // changed.
    prepareSlots (*client);
    // prepareHeader zeroes the protocol, so it is saved and put back to keep a keep-alive set up
    // earlier valid. The opcode needs no such care, since the keep-alive's is 0.
    const auto protocol = aud_read_be16 (client->keepalive);
    prepareHeader (*client, client->keepalive);
    aud_write_be16 (client->keepalive, protocol);

    // Without a loop no handler is registered and the owner has to call dgcp2_client_process
    // itself.
    if (auto* loop = loopOf (client))
    {
        const auto error = aud_event_loop_set_socket (loop, socket, AUD_INTEREST_READ, onSocket, client,
                                                      AUD_SOCKET_ADD_OR_REPLACE);

        // The new socket is already stored at this point, but registered is still false, so a
        // later teardown does not try to unregister it.
        if (error != AUD_SUCCESS)
            return error;

        client->registered = true;
    }

    aud_log (logOf (client), AUD_LOG_DEBUG, "%s: Client id is now %02x%02x%02x%02x%02x%02x%02x%02x/%u\n",
             "dgcp2_client_init", client->idBytes[0], client->idBytes[1], client->idBytes[2], client->idBytes[3],
             client->idBytes[4], client->idBytes[5], client->idBytes[6], client->idBytes[7], (unsigned int) client->idPort);
    return AUD_SUCCESS;
}

aud_error_t dgcp2_client_set_keepalives (dgcp2_client_t* client, uint16_t protocol, const aud_timeval_t* sendInterval,
                                         const aud_timeval_t* receiveTimeout)
{
    if (client == nullptr || sendInterval == nullptr || receiveTimeout == nullptr || protocol == 0
        || ! aud_timeval_is_positive (*sendInterval) || ! aud_timeval_is_positive (*receiveTimeout))
        return AUD_ERR_INVALIDPARAMETER;

    // Both timers live on the event loop, so keep-alives are refused without one.
    auto* loop = loopOf (client);

    if (loop == nullptr)
        return AUD_ERR_INVALIDSTATE;

    // Stored before the timers start, because they are started with pointers to these fields.
    client->sendInterval = *sendInterval;
    client->receiveTimeout = *receiveTimeout;
    prepareHeader (*client, client->keepalive);
    aud_write_be16 (client->keepalive, protocol);
    aud_write_be16 (client->keepalive + 6, DGCP2_OPCODE_KEEPALIVE);

    // Frees timers from an earlier call, so calling again replaces the settings instead of leaving
    // two sets running.
    freeTimer (client->sendTimer);
    freeTimer (client->receiveTimer);

    // Each later step runs only if the one before succeeded, so the first failure is the one
    // returned.
    auto error = aud_timer_new_stopped (loop, onSendTimer, client, &client->sendTimer);

    if (error == AUD_SUCCESS)
        error = aud_timer_start_recurring (client->sendTimer, nullptr, &client->sendInterval);

    if (error == AUD_SUCCESS)
        error = aud_timer_new_stopped (loop, onReceiveTimer, client, &client->receiveTimer);

    if (error == AUD_SUCCESS)
        error = startReceiveTimer (*client);

    if (error != AUD_SUCCESS)
    {
        // Works for a partial setup too: a timer that was never created is null and is skipped.
        freeTimer (client->sendTimer);
        freeTimer (client->receiveTimer);
        return error;
    }

    // Set only when both timers run. The flag makes intake restart the receive timer and recognise
    // keep-alive responses.
    client->flags |= DGCP2_FLAG_KEEPALIVES;
    return AUD_SUCCESS;
}

void dgcp2_client_set_context (dgcp2_client_t* client, void* context)
{
    if (client != nullptr)
        client->context = context;
}

void* dgcp2_client_get_context (const dgcp2_client_t* client)
{
    return client != nullptr ? client->context : nullptr;
}

void dgcp2_client_set_event_callback (dgcp2_client_t* client, dgcp2_event_callback_t callback)
{
    if (client != nullptr)
        client->callback = callback;
}

uint32_t dgcp2_client_get_state (const dgcp2_client_t* client)
{
    return client != nullptr ? client->state : DGCP2_STATE_DISCONNECTED;
}

//==============================================================================
aud_error_t dgcp2_client_acquire_request (dgcp2_client_t* client, dgcp2_request_t** request)
{
    // *request is written only on success, so callers must look at the result before using it.
    if (client == nullptr || request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (client->numRequests == 0)
        return AUD_ERR_NOTFOUND;

    for (uint32_t i = 0; i < client->numRequests; ++i)
    {
        auto& slot = client->requests[i];

        if (! slot.busy)
        {
            // The slot stays busy until its response arrives, a disconnect frees it or the caller
            // releases it. A caller that gives up on a request must release it, or the next
            // acquire gets NOBUFS.
            slot.busy = true;
            ++client->numBusy;
            prepareHeader (*client, slot.message);
            *request = &slot;
            return AUD_SUCCESS;
        }
    }

    return AUD_ERR_NOBUFS;
}

void dgcp2_client_release_request (dgcp2_client_t* client, dgcp2_request_t* request)
{
    // The test for a free slot keeps numBusy from being counted down twice when both the response
    // path and the caller release it.
    if (client == nullptr || request == nullptr || ! request->busy)
        return;

    request->busy = false;

    if (client->numBusy > 0)
        --client->numBusy;
}

aud_error_t dgcp2_client_send_request (dgcp2_client_t* client, dgcp2_request_t* request)
{
    if (client == nullptr || request == nullptr || request->client != client)
        return AUD_ERR_INVALIDPARAMETER;

    const auto opcode = aud_read_be16_at_6 (request->message);

    if (client->connectRequired)
    {
        // Disconnected allows only connect, connected allows everything but connect, and the two
        // states in between allow only disconnect. A pending connect can therefore be abandoned,
        // but no ordinary request can overtake it.
        const bool allowed = client->state == DGCP2_STATE_DISCONNECTED ? opcode == DGCP2_OPCODE_CONNECT
                           : client->state == DGCP2_STATE_CONNECTED    ? opcode != DGCP2_OPCODE_CONNECT
                                                                       : opcode == DGCP2_OPCODE_DISCONNECT;
        if (! allowed)
            return AUD_ERR_INVALIDSTATE;
    }
    else if (opcode == DGCP2_OPCODE_CONNECT || opcode == DGCP2_OPCODE_DISCONNECT)
    {
        // A client that needs no connection has no use for these two opcodes, so they count as a
        // wrong argument rather than a wrong state.
        return AUD_ERR_INVALIDPARAMETER;
    }

    const auto error = dgcp2_client_send_message (client, request->message);

    // After a failed send the slot normally stays busy, so the caller can send it again or release
    // it.
    if (error != AUD_SUCCESS)
    {
        // Refused or reset means there is no peer left to disconnect from, so the goal is reached:
        // the state changes and the slot is freed, though the error is still returned.
        if (opcode == DGCP2_OPCODE_DISCONNECT && (error == AUD_ERR_CONNREFUSED || error == AUD_ERR_CONNRESET))
        {
            client->state = DGCP2_STATE_DISCONNECTED;
            dgcp2_client_release_request (client, request);
            report (*client, DGCP2_EVENT_STATE, request, nullptr, 0, error);
        }

        return error;
    }

    // A request is traffic too, so the send interval starts again and the next keep-alive is put
    // off.
    if ((client->flags & DGCP2_FLAG_KEEPALIVES) != 0 && client->sendTimer != nullptr)
        aud_timer_start_recurring (client->sendTimer, nullptr, &client->sendInterval);

    if (opcode == DGCP2_OPCODE_CONNECT)
    {
        // Set only after the send succeeded. The response is handled on this same thread later, so
        // it will find the connecting state it requires.
        client->state = DGCP2_STATE_CONNECTING;
        report (*client, DGCP2_EVENT_STATE, request, nullptr, 0, AUD_SUCCESS);
    }
    else if (opcode == DGCP2_OPCODE_DISCONNECT)
    {
        // When waiting, the slot stays busy so the response can be matched and finish the
        // disconnect. Otherwise the slot is freed at once, and a response that still comes finds
        // no request and is ignored.
        if (client->disconnectWaits)
        {
            client->state = DGCP2_STATE_DISCONNECTING;
        }
        else
        {
            dgcp2_client_release_request (client, request);
            client->state = DGCP2_STATE_DISCONNECTED;
        }

        report (*client, DGCP2_EVENT_STATE, request, nullptr, 0, AUD_SUCCESS);
    }

    return AUD_SUCCESS;
}

aud_error_t dgcp2_client_send_message (dgcp2_client_t* client, uint8_t* message)
{
    if (client == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The length comes from the message's own header, so the builder must have kept it up to date
    // with the body.
    const size_t length = aud_read_be16_at_2 (message);

    // Checked before a number is taken, so a rejected message uses up no sequence number.
    if (length < client->headerSize || length > client->maxMessage)
        return AUD_ERR_MSGSIZE;

    // A 16-bit counter shared by requests and keep-alives; after 0xffff it wraps to 0. The number
    // is spent even if the send then fails, so sending a slot again gives it a new one.
    const auto sequence = client->sequence++;
    aud_write_be16_at_4 (message, sequence);

    aud_log (logOf (client), AUD_LOG_DEBUG, "%s: sending message (seqnum=0x%04x, opcode=0x%04x len=0x%04zx)\n",
             "dgcp2_client_send_message", (unsigned int) sequence, (unsigned int) aud_read_be16_at_6 (message), length);

    size_t sent = length;

    // With a server record each datagram names its destination; otherwise the socket's own peer is
    // used, so the socket must already be connected.
    if ((client->flags & DGCP2_FLAG_SERVER_RECORD) != 0)
        return aud_socket_sendto (client->socket, message, &sent, &client->server);

    return aud_socket_send (client->socket, message, &sent);
}

//==============================================================================
aud_error_t dgcp2_client_process (dgcp2_client_t* client)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The source address is fetched only when there is a server record to compare it with.
    const bool withSource = (client->flags & DGCP2_FLAG_SERVER_RECORD) != 0;

    for (;;)
    {
        // The receive call overwrites the length with the size received, so the full capacity has
        // to be set again on each pass.
        size_t length = sizeof (client->receiveBuffer);
        aud_sockaddr_t source {};
        const auto error = withSource ? aud_socket_recvfrom (client->socket, client->receiveBuffer, &length, &source)
                                      : aud_socket_recv (client->socket, client->receiveBuffer, &length);

        // The normal way out of the loop: nothing more is waiting, hence success.
        if (error == AUD_ERR_TIMEDOUT)
        {
            aud_log (logOf (client), AUD_LOG_VERBOSE, "%s: timed out\n", "dgcp2_client_process");
            return AUD_SUCCESS;
        }

        // Ends the connection from whatever state it was in and tells the callback. Other errors,
        // handled below, leave the state unchanged and are only logged and returned.
        if (error == AUD_ERR_CONNRESET)
        {
            aud_log (logOf (client), AUD_LOG_ERROR, "%s: error recving (CONNRESET): disconnecting\n", "dgcp2_client_process");
            client->state = DGCP2_STATE_DISCONNECTED;
            report (*client, DGCP2_EVENT_STATE, nullptr, nullptr, 0, AUD_ERR_CONNRESET);
            return AUD_ERR_CONNRESET;
        }

        if (error != AUD_SUCCESS)
        {
            aud_errbuf_t text;
            aud_log (logOf (client), AUD_LOG_ERROR, "%s: error recving: %s\n", "dgcp2_client_process",
                     aud_error_text (error, text));
            return error;
        }

        dgcp2_client_process_message (client, client->receiveBuffer, length, withSource ? &source : nullptr);
    }
}

void dgcp2_client_process_message (dgcp2_client_t* client, const uint8_t* bytes, size_t length,
                                   const aud_sockaddr_t* source)
{
    // The bound protects the copy into the receive buffer, which holds 1472 bytes.
    if (client == nullptr || bytes == nullptr || length > sizeof (client->receiveBuffer))
        return;

    // Event and response handlers read the message in the client's own buffer.
    if (bytes != client->receiveBuffer)
        std::memcpy (client->receiveBuffer, bytes, length);

    const auto* message = client->receiveBuffer;
    char sourceText[AUD_SOCKADDR_TEXT_SIZE] = "";

    if (source != nullptr)
        aud_sockaddr_to_text (source, sourceText, sizeof (sourceText));

    aud_log (logOf (client), AUD_LOG_VERBOSE, "%s: read a message (size=%u source=%s\n", "dgcp2_client_process",
             (unsigned int) length, sourceText);

    // With a server record a missing source is treated like a wrong one, so callers who pass
    // datagrams in directly must supply the address.
    if ((client->flags & DGCP2_FLAG_SERVER_RECORD) != 0
        && (source == nullptr || ! aud_sockaddr_same (source, &client->server)))
    {
        char serverText[AUD_SOCKADDR_TEXT_SIZE];
        aud_log (logOf (client), AUD_LOG_WARNING, "%s: not from server (server=%s address=%s)\n", "dgcp2_client_process",
                 aud_sockaddr_to_text (&client->server, serverText, sizeof (serverText)), sourceText);
        return;
    }

    // Must precede the field reads below: even the short header of 10 bytes covers the status at
    // offsets 8 and 9.
    if (length < client->headerSize)
    {
        aud_log (logOf (client), AUD_LOG_WARNING, "%s: message too small (%u < %u)\n", "dgcp2_client_process",
                 (unsigned int) length, (unsigned int) client->headerSize);
        return;
    }

    // The match must be exact, so both a truncated datagram and one with trailing bytes are
    // dropped.
    if (aud_read_be16_at_2 (message) != length)
    {
        aud_log (logOf (client), AUD_LOG_WARNING, "%s: invalid size in message (msg=%u, recved=%u)\n",
                 "dgcp2_client_process", (unsigned int) aud_read_be16_at_2 (message), (unsigned int) length);
        return;
    }

    const auto status = aud_read_be16_at_8 (message);

    // Placed before any matching, so events and responses nobody waits for also count as signs of
    // life. A "not connected" status does not, since it says the server no longer knows this
    // client.
    if ((client->flags & DGCP2_FLAG_KEEPALIVES) != 0 && status != DGCP2_STATUS_NOT_CONNECTED)
    {
        aud_log (logOf (client), AUD_LOG_DEBUG, "%s: Got a server message, updating keepalives...\n",
                 "dgcp2_client_process");
        restartReceiveTimer (*client);
    }

    // Events answer no request, so they leave before the sequence lookup. Outside the connected
    // state they are dropped without a report.
    if (status == DGCP2_STATUS_EVENT)
    {
        if (client->state == DGCP2_STATE_CONNECTED)
            report (*client, DGCP2_EVENT_MESSAGE, nullptr, message, length, AUD_SUCCESS);

        return;
    }

    const auto sequence = aud_read_be16_at_4 (message);

    // Looked up before the keep-alive; both draw on one counter, so a recent number belongs to
    // only one of them.
    if (auto* request = busyRequestWithSequence (*client, sequence))
    {
        handleResponse (*client, *request, message, length);
        return;
    }

    // Only the latest keep-alive can match. If numbers 7 and 8 were both sent, a late response to
    // 7 falls through to the log line below, yet it has already restarted the receive timer.
    if ((client->flags & DGCP2_FLAG_KEEPALIVES) != 0 && sequence == aud_read_be16_at_4 (client->keepalive))
    {
        aud_log (logOf (client), AUD_LOG_VERBOSE, "%s: Got a keepalive response\n", "dgcp2_client_process");
        return;
    }

    aud_log (logOf (client), AUD_LOG_INFO, "%s: No active request for non-event message with seqnum 0x%04x: ignoring message\n",
             "dgcp2_client_process", (unsigned int) sequence);
}
