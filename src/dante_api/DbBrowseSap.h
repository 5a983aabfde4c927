#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/DbBrowseTree.h"
#include "dante_api/SapSdpParser.h"

#include <vector>

/**
    The AES67 listener of an ad-hoc browse: it receives SAP announcements on
    one interface, keeps the announced sessions, and reports each session
    added, changed or removed as a node of kind DB_NODE_AES67 (the node is
    a db_aes67_node_t).

    A session is known by its SDP origin (session id and unicast address)
    and belongs to the sending address that announced it first: only that
    address renews, changes or deletes it (another's packets for it are
    ignored with a warning). A repeated announcement with the same message
    hash only renews the session; another hash replaces what it holds and
    reports it changed; a deletion removes it. Sessions silent for
    DB_SAP_EXPIRY_SECONDS are removed by db_browse_sap_expire.

    At most DB_SAP_MAX_SESSIONS are kept, and at most
    DB_SAP_MAX_SESSIONS_PER_SOURCE from one sending address. A full list is
    shared fairly: a source holding less than the list divided among the
    sources (itself included) still gets its new session in, in place of the
    least recently announced session of the source that holds the most,
    which is reported removed; other announcements beyond the bounds are
    dropped with an error line. So neither the network nor flooding hosts
    can grow the list without bound or keep another host's new session out.
    Packets are read into a 500-byte buffer; a longer one is cut to it
    before parsing.

    Ownership and thread: the ad-hoc back end owns its listener; the listener
    owns its socket and sessions. Everything, callbacks included, runs on the
    thread that runs the API; nothing is locked. Failures are API codes and
    log lines in the environment's logger.
*/
constexpr uint16_t DB_SAP_PORT = 9875;
constexpr size_t DB_SAP_BUFFER_SIZE = 500;
constexpr int64_t DB_SAP_EXPIRY_SECONDS = 3600;
constexpr size_t DB_SAP_MAX_SESSIONS = 1024;
constexpr size_t DB_SAP_MAX_SESSIONS_PER_SOURCE = 128;

/** The node the callback is given: the browse context, then the parsed announcement. */
struct db_aes67_node_t
{
    void* context;
    sdp_parsed_structure_t parsed;
};

struct db_sap_session_t
{
    aud_timeval_t lastAnnounced;        // monotonic
    uint32_t announcer;                 // the sending IPv4 address (network order; 0 when not IPv4)
    db_aes67_node_t node;
};

struct db_sap_t
{
    aud_env_t* env;
    void* context;
    std::vector<db_sap_session_t*> sessions;    // in arrival order
    aud_socket_t socket;
    uint16_t port;                      // DB_SAP_PORT unless a test sets another
    uint8_t buffer[DB_SAP_BUFFER_SIZE];
    sdp_parsed_structure_t parsed;
    db_tree_node_changed_t nodeChanged;
    void* callbackContext;
};

aud_error_t db_browse_sap_new (aud_env_t* env, db_sap_t** sap);

/** Closes the socket and frees the sessions without reports; null is ignored. */
void db_browse_sap_delete (db_sap_t* sap);

/** The browse context that the nodes of new sessions carry. */
void db_browse_sap_set_context (db_sap_t* sap, void* context);
void db_browse_sap_set_node_changed_callback (db_sap_t* sap, db_tree_node_changed_t callback, void* context);

/** Opens the socket on the port and joins the group on the interface:
    INVALIDPARAMETER for index 0 or a bad group; NODEV when the host has no
    interface of that index; else the result of the join. */
aud_error_t db_browse_sap_open (db_sap_t* sap, uint32_t interfaceIndex, const char* group);

/** The socket, -1 when closed. */
aud_socket_t db_browse_sap_socket (const db_sap_t* sap);

/** Reads one packet and applies it: INVALIDDATA for one the parser refuses. */
aud_error_t db_browse_sap_process (aud_socket_t socket, db_sap_t* sap);

/** SOCKTNOSUPPORT when it was not open. */
aud_error_t db_browse_sap_close (db_sap_t* sap);

/** Removes every session, reporting each removed when notify is set. */
void db_browse_sap_clear_sessions (db_sap_t* sap, bool notify);

/** Removes, with reports, the sessions last announced DB_SAP_EXPIRY_SECONDS or more ago. */
void db_browse_sap_expire (db_sap_t* sap);
