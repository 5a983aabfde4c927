#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudSockaddr.h"
#include "dante_api/AudTimers.h"

#include <cstddef>

/**
    The dgcp2 client: a small request/response protocol with keep-alives
    over one UDP socket, as the ConMon manager speaks it. It numbers the
    messages it sends, matches responses to its request slots by sequence
    number, hands unsolicited event messages on, and declares the server
    gone when nothing has come from it for the receive time-out.

    Header (big-endian): protocol, total length, sequence number, opcode,
    status (0 request, 1 success, 2 event), then in the 20-byte form the
    client id (16-bit part, 8-byte part). Opcodes 1 and 2 are connect and
    disconnect; 0 is the keep-alive.

    Events reach the callback as {flags, slot, message, error}: flag 1 the
    connection state changed or a request went out, 2 disconnected, 4 a
    response arrived (for the slot), 8 an event message arrived.

    Intake drops, with a log line, datagrams shorter than the header, those
    whose length field differs from the bytes received and, with a server
    record, those from any other address. Every message but a "not
    connected" one restarts the receive timer.

    Ownership and thread: the CMM client owns its dgcp2 client, which owns
    its timers and request slots but not its socket (it is given one and
    only registers it with the event loop). Everything runs on the thread
    that runs the environment's event loop; callbacks run there, from
    socket readiness, timers or the send functions, and must not delete the
    client. Failures are API codes.
*/

constexpr uint16_t DGCP2_HEADER_SHORT = 10;
constexpr uint16_t DGCP2_HEADER_LONG = 20;
constexpr size_t DGCP2_MAX_DATAGRAM = 1472;
constexpr size_t DGCP2_RECEIVE_BUFFER_SIZE = DGCP2_MAX_DATAGRAM;

enum : uint16_t
{
    DGCP2_OPCODE_KEEPALIVE = 0,
    DGCP2_OPCODE_CONNECT = 1,
    DGCP2_OPCODE_DISCONNECT = 2
};

enum : uint16_t
{
    DGCP2_STATUS_REQUEST = 0,
    DGCP2_STATUS_SUCCESS = 1,
    DGCP2_STATUS_EVENT = 2,
    DGCP2_STATUS_NOT_CONNECTED = 0x81
};

enum : uint32_t
{
    DGCP2_STATE_DISCONNECTED = 0,
    DGCP2_STATE_CONNECTING = 1,
    DGCP2_STATE_CONNECTED = 2,
    DGCP2_STATE_DISCONNECTING = 3
};

enum : uint32_t
{
    DGCP2_EVENT_STATE = 1,
    DGCP2_EVENT_DISCONNECTED = 2,
    DGCP2_EVENT_RESPONSE = 4,
    DGCP2_EVENT_MESSAGE = 8
};

/** Client flags. */
enum : uint32_t
{
    DGCP2_FLAG_SERVER_RECORD = 1,
    DGCP2_FLAG_KEEPALIVES = 2
};

struct dgcp2_client_t;

struct dgcp2_request_t
{
    dgcp2_client_t* client;
    uint32_t index;
    bool busy;
    uint8_t message[DGCP2_MAX_DATAGRAM];
};

struct dgcp2_event_t
{
    uint32_t flags;
    dgcp2_request_t* request;
    const uint8_t* message;     // the received message, or null
    size_t length;
    aud_error_t error;
};

using dgcp2_event_callback_t = void (*) (dgcp2_client_t* client, const dgcp2_event_t* event);

struct dgcp2_client_t
{
    aud_env_t* env;
    void* context;
    uint32_t state;
    bool connectRequired;
    bool disconnectWaits;
    uint16_t idPort;                    // the client id: 16-bit part
    uint8_t idBytes[8];                 // and 8-byte part
    aud_socket_t socket;
    aud_sockaddr_t server;
    uint32_t flags;
    uint16_t headerSize;
    uint16_t maxMessage;
    aud_timeval_t sendInterval;
    aud_timeval_t receiveTimeout;
    aud_timer_t* sendTimer;
    aud_timer_t* receiveTimer;
    uint8_t keepalive[DGCP2_HEADER_LONG];
    uint16_t sequence;
    uint32_t numRequests;               // 0 or 1
    uint32_t numBusy;
    dgcp2_request_t* requests;
    uint8_t receiveBuffer[DGCP2_RECEIVE_BUFFER_SIZE];
    dgcp2_event_callback_t callback;
    bool registered;
};

//==============================================================================
/** A client in state 0 with the header form (1: 10 bytes, 2: 20 bytes) and
    zero or one request slot. INVALIDPARAMETER for another form or count. */
aud_error_t dgcp2_client_new (aud_env_t* env, int headerForm, uint32_t numRequests, dgcp2_client_t** client);

/** Tears the client down and frees it; null is ignored. */
void dgcp2_client_delete (dgcp2_client_t* client);

/** Takes the socket off the event loop, frees both timers and forgets the
    socket; the sequence number starts again at 0. */
void dgcp2_client_teardown (dgcp2_client_t* client);

/** Takes the socket and registers it for reading. Without an id the id is 8
    zero bytes and the socket's local port; a server record makes the client
    send to and accept only that address. INVALIDPARAMETER without a socket. */
aud_error_t dgcp2_client_init (dgcp2_client_t* client, const uint8_t* idBytes, const uint16_t* idPort,
                               aud_socket_t socket, bool connectRequired, bool disconnectWaits,
                               const aud_sockaddr_t* server);

/** Keep-alives of the protocol every sendInterval, and the server declared
    gone after receiveTimeout without a message. INVALIDPARAMETER for a
    missing value or protocol 0. */
aud_error_t dgcp2_client_set_keepalives (dgcp2_client_t* client, uint16_t protocol, const aud_timeval_t* sendInterval,
                                         const aud_timeval_t* receiveTimeout);

void dgcp2_client_set_context (dgcp2_client_t* client, void* context);
void* dgcp2_client_get_context (const dgcp2_client_t* client);
void dgcp2_client_set_event_callback (dgcp2_client_t* client, dgcp2_event_callback_t callback);
uint32_t dgcp2_client_get_state (const dgcp2_client_t* client);

//==============================================================================
/** The free request slot, its header prepared (length = header size); NOBUFS
    when it is busy, NOTFOUND when the client has none. */
aud_error_t dgcp2_client_acquire_request (dgcp2_client_t* client, dgcp2_request_t** request);

/** Frees the slot (nothing for a free one). */
void dgcp2_client_release_request (dgcp2_client_t* client, dgcp2_request_t* request);

/** Sends the slot's message after checking the opcode against the state. */
aud_error_t dgcp2_client_send_request (dgcp2_client_t* client, dgcp2_request_t* request);

/** Stamps the next sequence number and sends the message. */
aud_error_t dgcp2_client_send_message (dgcp2_client_t* client, uint8_t* message);

/** Reads every datagram waiting on the socket (its readiness handler). */
aud_error_t dgcp2_client_process (dgcp2_client_t* client);

/** Handles one received datagram as intake does (for the reader and for tests). */
void dgcp2_client_process_message (dgcp2_client_t* client, const uint8_t* bytes, size_t length,
                                   const aud_sockaddr_t* source);
