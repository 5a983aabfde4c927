/*
 * Runs the client's exchange with the local ConMon server over one UDP socket: open, send Connect,
 * match its response, then carry the client's requests until the connection is dropped. The ad-hoc
 * functions build a message in the client's shared transmit buffer and pass it to the
 * client-request sender, which numbers it, takes a slot in the client's table if someone wants the
 * result, and sends it. Incoming data arrives through the event-loop callback, which hands control
 * to the client; the client's side then calls back into the response and error handlers here. The
 * Connect is tracked in the connection's own record rather than in the client's table. Changes of
 * state pass through one helper that logs them and tells the client, so the socket and records
 * must be in order before it is called.
 */
#include "dante_api/ConmonClientLocal.h"

#include "dante_api/AudEventLoop.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"
#include "dante_api/AudStrings.h"

#include <cstring>
#include <new>

namespace
{
    aud_log_t* logOf (const conmon_client_local_t& connection)
    {
        return connection.client->env != nullptr ? connection.client->env->log : nullptr;
    }

    // Null when the client has no environment. Callers then skip the registration with the loop,
    // and the application has to watch the socket itself.
    aud_event_loop_t* loopOf (const conmon_client_local_t& connection)
    {
        return connection.client->env != nullptr ? connection.client->env->loop : nullptr;
    }

    // Connects, client requests, keep-alives and Disconnects draw their ids from this one counter,
    // so ids given out here stay distinct until the counter wraps.
    uint16_t nextRequestId (conmon_client_local_t& connection)
    {
        // Zero is skipped because the client-request sender reads an id of 0 as "not numbered
        // yet". After 65535 is handed out the 16-bit counter wraps to 0, and the next call
        // restarts at 1.
        if (connection.next_request_id == 0)
            connection.next_request_id = 1;

        return connection.next_request_id++;
    }

    // Read from the configuration for every message rather than cached, because a Connect response
    // from an older server can lower it.
    uint16_t version (const conmon_client_local_t& connection)
    {
        return (uint16_t) connection.client->config.protocol_version;
    }

    void setState (conmon_client_local_t& connection, uint16_t state, const char* caller, const char* reason)
    {
        // Setting the current state again is silent: no log line and no update of the client.
        if (connection.state == state)
            return;

        aud_log (logOf (connection), AUD_LOG_INFO, "%s(%s): %s->%s (%s)\n", "conmon_client_local_to_state_inner",
                 caller, conmon_client_local_state_name (connection.state), conmon_client_local_state_name (state), reason);
        // The state is stored after the log line, which needs the old value, and before the client
        // is updated, so that code reading the state during the update sees the new one.
        connection.state = state;
        conmon_client_update_state (connection.client, 0);
    }

    aud_error_t sendBytes (conmon_client_local_t& connection, const uint8_t* message, size_t length)
    {
        if (! aud_socket_is_valid (connection.socket))
            return AUD_ERR_NOTCONN;

        // The send takes its length by pointer, so it gets a local copy and the caller's value
        // stays as it was.
        size_t sent = length;
        return aud_socket_send (connection.socket, message, &sent);
    }

    void closeSocket (conmon_client_local_t& connection)
    {
        if (! aud_socket_is_valid (connection.socket))
            return;

        // The loop's entry is cleared while the descriptor is still open. Once it is closed, the
        // system may give the same number to another socket, and the old entry would then refer to
        // that one.
        if (auto* loop = loopOf (connection))
            aud_event_loop_set_socket (loop, connection.socket, AUD_INTEREST_READ, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);

        aud_socket_close (&connection.socket);
    }

    aud_error_t openSocket (conmon_client_local_t& connection)
    {
        auto* log = logOf (connection);

        // An open socket is refused rather than replaced, since overwriting the field would lose
        // the descriptor and leave its loop entry behind.
        if (aud_socket_is_valid (connection.socket))
        {
            aud_log (log, AUD_LOG_ERROR, "%s: Already connected", "conmon_client_local_open_socket");
            return AUD_ERR_ISCONN;
        }

        auto error = aud_socket_open_connected (&connection.socket, &connection.client->config.server_address);

        if (error != AUD_SUCCESS)
        {
            aud_log (log, AUD_LOG_ERROR, "%s: Error initialising socket", "conmon_client_local_open_socket");
            return error;
        }

        aud_log (log, AUD_LOG_DEBUG, "%s: opened conmon client socket %d\n", "conmon_client_local_open_socket",
                 connection.socket);

        // Failing to set the blocking mode is logged but does not stop the connection from being
        // opened.
        if (aud_socket_set_nonblocking (connection.socket, 0) != AUD_SUCCESS)
            aud_log (log, AUD_LOG_WARNING, "%s: Could not set conmon socket %d to blocking",
                     "conmon_client_local_open_socket", connection.socket);

        if (auto* loop = loopOf (connection))
        {
            // The loop is given the address of the connection itself, so the object must not move
            // or be freed while its socket is registered. Deleting goes through closeSocket for
            // this reason.
            error = aud_event_loop_set_socket (loop, connection.socket, AUD_INTEREST_READ, ccl_handle_socket_event,
                                               &connection, AUD_SOCKET_ADD_ONLY);

            if (error != AUD_SUCCESS)
            {
                aud_errbuf_t text;
                aud_log (log, AUD_LOG_ERROR, "%s: Could not add ConMon socket %d to event loop: %s (%d)",
                         "conmon_client_local_open_socket", connection.socket, aud_error_text (error, text), error);
                // Closing here undoes the open, so that a later connect does not stop at the
                // "Already connected" check.
                aud_socket_close (&connection.socket);
                return error;
            }
        }
        else
        {
            aud_log (log, AUD_LOG_INFO, "%s: No event loop in env, assuming application is managing sockets",
                     "conmon_client_local_open_socket");
        }

        return AUD_SUCCESS;
    }

    /** Sends a message as the connection's own request. Unlike a client
        request, a failed send is returned and nothing is left pending. */
    aud_error_t sendConnectionRequest (conmon_client_local_t& connection, uint8_t* message, size_t length,
                                       conmon_client_response_fn callback)
    {
        // There is a single record for the connection's own request, so a second one is refused
        // while the first is outstanding. A caller that wants to resend must clear the record
        // first.
        if (connection.request.in_use != 0)
            return AUD_ERR_INVALIDSTATE;

        const auto requestId = nextRequestId (connection);
        ipc_set_request_id (message, requestId);
        const auto error = sendBytes (connection, message, length);

        if (error != AUD_SUCCESS)
            return error;

        const auto header = ipc_header_read (message);
        // Recorded after the send has succeeded, so a failed send leaves no callback behind. The
        // opcode is read back from the message, which keeps the record in step with what was
        // really sent.
        connection.request = { 1, requestId, header.opcode, callback };
        return AUD_SUCCESS;
    }

    aud_error_t sendConnect (conmon_client_local_t& connection, conmon_client_response_fn callback)
    {
        auto* client = connection.client;
        // Built afresh at each call, so a repeated Connect carries whatever protocol version the
        // configuration holds by then.
        const auto length = ipc_build_connect (client->tx_buffer, version (connection), client->config.client_name);
        return sendConnectionRequest (connection, client->tx_buffer, length, callback);
    }

    void completeConnectionRequest (conmon_client_local_t& connection, aud_error_t result)
    {
        // The record is copied and cleared before the callback runs, so the callback may start a
        // new Connect without meeting INVALIDSTATE. The address it receives identifies the
        // request; the contents behind it are already reset.
        const auto request = connection.request;
        connection.request = {};

        if (request.callback != nullptr)
            request.callback (connection.client, &connection.request, result);
    }

    // Logs a failure under the sender's name and hands the same code back, so the ad-hoc functions
    // can wrap their send in a single return.
    aud_error_t reportSendError (conmon_client_local_t& connection, const char* sender, aud_error_t error)
    {
        if (error != AUD_SUCCESS)
        {
            aud_errbuf_t text;
            aud_log (logOf (connection), AUD_LOG_ERROR, "%s: error sending message: %s", sender, aud_error_text (error, text));
        }

        return error;
    }
}

//==============================================================================
const char* conmon_client_local_state_name (uint16_t state)
{
    switch (state)
    {
        case CONMON_LOCAL_NO_CONNECTION:        return "NO_CONNECTION";
        case CONMON_LOCAL_CONNECTING:           return "CONNECTING";
        case CONMON_LOCAL_CONNECTED:            return "CONNECTED";
        case CONMON_LOCAL_RECONNECT_PENDING:    return "RECONNECT_PENDING";
        default:                                return "???";
    }
}

aud_error_t conmon_client_local_new (conmon_client_t* client, conmon_client_local_t** connection)
{
    if (client == nullptr || connection == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Value initialisation zeroes the record, which gives the state NO_CONNECTION (0) and a
    // request that is not in use.
    auto* made = new (std::nothrow) conmon_client_local_t {};

    if (made == nullptr)
        return AUD_ERR_NOMEMORY;

    made->client = client;
    // Set explicitly because zero can be a real descriptor on POSIX systems, and the zeroed field
    // could then pass for an open socket.
    made->socket = AUD_SOCKET_INVALID;
    made->next_request_id = 1;
    *connection = made;
    return AUD_SUCCESS;
}

// Closes the socket without sending a Disconnect, and a pending Connect is dropped without its
// callback. Call the disconnect function first if the server should be told.
void conmon_client_local_delete (conmon_client_local_t* connection)
{
    if (connection == nullptr)
        return;

    closeSocket (*connection);
    delete connection;
}

aud_error_t conmon_client_local_connect (conmon_client_local_t* connection, conmon_client_response_fn callback)
{
    if (connection == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (connection->state != CONMON_LOCAL_NO_CONNECTION)
    {
        aud_log (logOf (*connection), AUD_LOG_WARNING, "%s: Invalid state (Already connecting / connected)",
                 "conmon_client_local_connect");
        return AUD_ERR_INVALIDSTATE;
    }

    // The client's own preparation comes first; if it fails, no socket is opened and its error is
    // returned.
    auto error = conmon_client_pre_connect (connection->client);

    if (error == AUD_SUCCESS)
        error = openSocket (*connection);

    if (error != AUD_SUCCESS)
        return error;

    // The Connect goes out before the state changes, so a failed send needs just the socket closed
    // and the state is still NO_CONNECTION. The callback has not been stored at that point, so the
    // caller learns of the failure from the return value alone.
    error = sendConnect (*connection, callback);

    if (error != AUD_SUCCESS)
    {
        closeSocket (*connection);
        return error;
    }

    setState (*connection, CONMON_LOCAL_CONNECTING, "conmon_client_local_connect_inner", "Connecting");
    return AUD_SUCCESS;
}

aud_error_t conmon_client_local_disconnect (conmon_client_local_t* connection)
{
    if (connection == nullptr)
        return AUD_SUCCESS;

    aud_log (logOf (*connection), AUD_LOG_INFO, "%s: disconnecting", "conmon_client_local_disconnect");

    if (aud_socket_is_valid (connection->socket))
    {
        // The steps of closeSocket are spelled out here because the Disconnect has to be sent
        // between them, after the loop stops watching and before the socket closes.
        if (auto* loop = loopOf (*connection))
            aud_event_loop_set_socket (loop, connection->socket, AUD_INTEREST_READ, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);

        auto* buffer = connection->client->tx_buffer;
        const auto length = ipc_build_header_only (buffer, version (*connection), IPC_OP_DISCONNECT);
        ipc_set_request_id (buffer, nextRequestId (*connection));
        // The result is ignored: the socket is closed next either way, and no response is awaited.
        sendBytes (*connection, buffer, length);
        aud_socket_close (&connection->socket);
    }

    conmon_client_drop_remote_state (connection->client);
    // A Connect still outstanding is forgotten without its callback being called, unlike an abort
    // after a socket error, which completes it.
    connection->request = {};
    setState (*connection, CONMON_LOCAL_NO_CONNECTION, "conmon_client_local_disconnect", "manual connection disconnected");
    return AUD_SUCCESS;
}

int conmon_client_local_on_connect_response (conmon_client_local_t* connection, const uint8_t* message,
                                             size_t length, const conmon_client_request_t* matched)
{
    const auto header = ipc_header_read (message);
    // The status field is masked before any comparison, so bits outside the mask do not affect
    // which case is chosen.
    const uint16_t status = header.status & IPC_STATUS_MASK;
    auto& config = connection->client->config;

    // Falls back to the server's version. With 0x1400 configured and a response of version 0x1300,
    // the configuration becomes 0x1300 and a new Connect is sent with it. The configured version
    // is then below 0x1400, so a second refusal of this kind fails the test and completes the
    // request instead of looping.
    if (status == IPC_STATUS_INVALID_SIZE && config.protocol_version >= 0x1400 && header.version < 0x1400)
    {
        // An older server: speak its version and ask again for the same caller.
        config.protocol_version = header.version;
        const auto callback = connection->request.callback;
        // The record must be free before sending again, or the send would be refused with
        // INVALIDSTATE. The callback is saved first because clearing the record erases it.
        connection->request = {};

        if (sendConnect (*connection, callback) == AUD_SUCCESS)
            return 1;

        // The resend failed and left the record empty, so the callback is put back for the
        // completion below, which reports the server's original status.
        connection->request.callback = callback;
    }
    else if (status == IPC_STATUS_RESPONSE)
    {
        // Matching is by address: the response has to belong to the connection's own record, not
        // to a slot in the client's table. On a mismatch the pending Connect is left untouched.
        if (matched != &connection->request)
        {
            aud_log (logOf (*connection), AUD_LOG_ERROR, "%s: connection handle mismatch, ignoring message!\n",
                     "conmon_client_local_on_connect_response");
            return AUD_ERR_INVALIDDATA;
        }

        ipc_connect_response_t data;

        if (ipc_connect_response_parse (message, length, &data) == AUD_SUCCESS)
        {
            // The server's data is stored before the state changes, since the change triggers an
            // update of the client, which should find the data in place.
            conmon_client_set_ipc_connect_response_data (connection->client, &data);
            setState (*connection, CONMON_LOCAL_CONNECTED, "conmon_client_local_on_connect_response",
                      "manual connection completed");
        }
    }

    // Completion comes last, so after a successful Connect the callback already finds the
    // connection in CONNECTED.
    completeConnectionRequest (*connection, ipc_status_to_error (status));
    return 0;
}

int conmon_client_local_on_socket_error (conmon_client_local_t* connection, aud_error_t error)
{
    if (connection == nullptr)
        return 0;

    // A connected server that refuses or resets has stopped: the connection is over.
    if (connection->state == CONMON_LOCAL_CONNECTED)
    {
        aud_errbuf_t text;
        aud_log (logOf (*connection), AUD_LOG_WARNING, "%s: The server went away (%s), the connection is lost\n",
                 "conmon_client_local_on_socket_error", aud_error_text (error, text));
        // The state changes last, once the socket is closed, the remote state dropped and the
        // request record cleared, so the client's update sees a connection that is fully down. The
        // error itself appears just in the log line.
        closeSocket (*connection);
        conmon_client_drop_remote_state (connection->client);
        connection->request = {};
        setState (*connection, CONMON_LOCAL_NO_CONNECTION, "conmon_client_local_on_socket_error", "connection lost");
        return 1;
    }

    if (connection->state != CONMON_LOCAL_CONNECTING)
        return 0;

    aud_log (logOf (*connection), AUD_LOG_ERROR,
             "%s: Got a CONNREFUSED while waiting for a connect response, aborting connect\n",
             "conmon_client_local_on_socket_error");
    // The socket is closed and the state set back before the request completes. The callback can
    // therefore call connect again at once: it finds NO_CONNECTION, no open socket and a free
    // record.
    closeSocket (*connection);
    setState (*connection, CONMON_LOCAL_NO_CONNECTION, "conmon_client_local_on_socket_error",
              "manual connection disconnected");
    completeConnectionRequest (*connection, error);
    return 1;
}

aud_error_t conmon_client_local_send_keepalive (conmon_client_local_t* connection)
{
    if (connection == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (connection->state != CONMON_LOCAL_CONNECTED)
        return AUD_ERR_NOTCONN;

    auto* buffer = connection->client->tx_buffer;
    const auto length = ipc_build_header_only (buffer, version (*connection), IPC_OP_NULL);
    // The message gets an id but no record, so nothing waits for an answer. Sending is enough,
    // because on a connected UDP socket a stopped server can show up as a refused error on a later
    // socket call.
    ipc_set_request_id (buffer, nextRequestId (*connection));
    return sendBytes (*connection, buffer, length);
}

aud_error_t conmon_client_local_receive (conmon_client_local_t* connection, uint8_t* buffer, size_t* length)
{
    if (connection == nullptr || buffer == nullptr || length == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A closed socket counts as nothing to read rather than as an error, so callers must check the
    // length as well as the result.
    if (! aud_socket_is_valid (connection->socket))
    {
        *length = 0;
        return AUD_SUCCESS;
    }

    return aud_socket_recv (connection->socket, buffer, length);
}

uint16_t conmon_client_local_get_state (const conmon_client_local_t* connection)
{
    return connection != nullptr ? connection->state : (uint16_t) CONMON_LOCAL_NO_CONNECTION;
}

// Points into the connection, so it is valid as long as the connection is. Its address is what the
// Connect response handler compares with the matched request.
conmon_client_request_t* conmon_client_local_get_request (conmon_client_local_t* connection)
{
    return connection != nullptr ? &connection->request : nullptr;
}

aud_error_t conmon_client_local_send_client_request (conmon_client_local_t* connection, uint8_t* message, size_t length,
                                                     conmon_client_response_fn callback,
                                                     conmon_client_request_id_t* request)
{
    // CONNECTING is let through as well, so a request may be sent before the Connect has been
    // answered. The connection pointer must not be null here.
    if (connection->state == CONMON_LOCAL_NO_CONNECTION)
        return AUD_ERR_NOTCONN;

    auto header = ipc_header_read (message);

    // An id the caller has already put in the message is kept. A new one is written both to the
    // message and to the local header, from which the slot is filled later.
    if (header.request_id == 0)
    {
        header.request_id = nextRequestId (*connection);
        ipc_set_request_id (message, header.request_id);
    }

    // With neither a callback nor a handle wanted, no slot is used, so such a message can be sent
    // even when the request table is full.
    if (callback == nullptr && request == nullptr)
        return sendBytes (*connection, message, length);

    // The slot is taken before sending, so a full table gives NOBUFS with nothing sent, rather
    // than a request on the wire that cannot be tracked.
    auto* slot = conmon_client_acquire_request (connection->client);

    if (slot == nullptr)
        return AUD_ERR_NOBUFS;

    const auto error = sendBytes (*connection, message, length);

    if (error != AUD_SUCCESS)
    {
        // The slot goes back to the table, and the caller's handle is left unwritten.
        conmon_client_release_request (connection->client, slot);
        return error;
    }

    // Filling the slot after the send is sound because everything runs on one thread: the response
    // cannot be handled before this function returns.
    slot->request_id = header.request_id;
    slot->opcode = header.opcode;
    slot->callback = callback;

    if (request != nullptr)
        *request = slot;

    return AUD_SUCCESS;
}

void ccl_handle_socket_event (int cause, aud_socket_t socket, int interest, void* context)
{
    // The context is the connection address that openSocket registered with the loop.
    auto& connection = *static_cast<conmon_client_local_t*> (context);

    if (cause == 0 && interest == AUD_INTEREST_READ)
    {
        conmon_client_process_sockets_inner (connection.client);
        return;
    }

    aud_log (logOf (connection), AUD_LOG_WARNING, "%s: unhandled event type %u for socket %d\n",
             "ccl_handle_socket_event", (unsigned int) interest, socket);
}

//==============================================================================
aud_error_t conmon_client_adhoc_register_monitoring_messages (conmon_client_local_t* connection,
                                                              conmon_client_response_fn callback,
                                                              conmon_client_request_id_t* request, uint16_t channelType,
                                                              uint16_t scope, uint16_t port, bool registering)
{
    auto* buffer = connection->client->tx_buffer;
    // Deregistering sends port 0 whatever was passed: port 5000 goes out as 5000 when registering
    // and as 0 when not. The message lives in the client's shared transmit buffer, so it must be
    // sent before anything else is built there.
    const auto length = ipc_build_register (buffer, version (*connection), registering, channelType, scope,
                                            registering ? port : 0);
    return reportSendError (*connection, "conmon_client_adhoc_register_monitoring_messages",
                            conmon_client_local_send_client_request (connection, buffer, length, callback, request));
}

aud_error_t conmon_client_adhoc_subscribe (conmon_client_local_t* connection, conmon_client_response_fn callback,
                                           conmon_client_request_id_t* request, uint16_t channelType,
                                           const char* deviceName, uint16_t port, bool subscribing)
{
    auto* buffer = connection->client->tx_buffer;
    // As with monitoring registrations, the port is meaningful just when subscribing; an
    // unsubscribe carries 0.
    const auto length = ipc_build_subscribe (buffer, version (*connection), subscribing, channelType,
                                             subscribing ? port : 0, deviceName);
    return reportSendError (*connection, "conmon_client_adhoc_subscribe",
                            conmon_client_local_send_client_request (connection, buffer, length, callback, request));
}

aud_error_t conmon_client_adhoc_send_control_message (conmon_client_local_t* connection, conmon_client_response_fn callback,
                                                      conmon_client_request_id_t* request, const char* targetName,
                                                      uint16_t messageType, const uint8_t* vendorId,
                                                      const uint8_t* body, size_t length,
                                                      const conmon_client_timeout_t* timeout)
{
    auto* buffer = connection->client->tx_buffer;
    const auto size = ipc_build_send_message (buffer, version (*connection), 0, targetName, timeout, messageType,
                                              vendorId, body, length);

    // A size of 0 means no message was built. This returns before the send, so nothing is logged
    // and no slot is taken.
    if (size == 0)
        return AUD_ERR_INVALIDPARAMETER;

    return reportSendError (*connection, "conmon_client_adhoc_send_control_message",
                            conmon_client_local_send_client_request (connection, buffer, size, callback, request));
}

void conmon_client_adhoc_on_domain_changing (conmon_client_local_t* connection)
{
    const auto* identity = dapi_domain_watcher_get_identity (connection->client->watcher);
    const auto adhoc = aud_id_adhoc();

    // Without an identity, or when it equals the ad-hoc one, there is nothing to clear and no
    // message goes out.
    if (identity == nullptr || aud_id_compare (identity, &adhoc) == 0)
        return;

    auto* buffer = connection->client->tx_buffer;
    const auto length = ipc_build_header_only (buffer, version (*connection), IPC_OP_CLEAR_REMOTE);
    // Sent with neither callback nor handle, so it takes no slot and its answer is not awaited. A
    // failure, including NOTCONN without a connection, is logged and goes no further, as this
    // function returns nothing.
    const auto error = conmon_client_local_send_client_request (connection, buffer, length, nullptr, nullptr);

    if (error != AUD_SUCCESS)
    {
        aud_errbuf_t text;
        aud_log (logOf (*connection), AUD_LOG_ERROR, "%s: error sending CLEAR_REMOTE message: %s",
                 "conmon_client_adhoc_on_domain_changing", aud_error_text (error, text));
    }
}
