/*
 * Turns SAP packets from one multicast socket into a list of sessions and tells a single callback
 * how that list changes. After db_browse_sap_open, db_browse_sap_process handles one packet per
 * call: it parses into the listener's scratch structure, looks the session up by origin, then
 * renews, replaces, removes or adds it. Nothing here waits or keeps a timer, so silent sessions
 * stay until db_browse_sap_expire is called. Removals are reported while the session is still
 * allocated, because the callback gets a pointer into it. Closing the socket leaves the list
 * alone; clearing it is a separate call.
 */
#include "dante_api/DbBrowseSap.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudInterfaces.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"
#include "dante_api/AudStrings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <sys/socket.h>

namespace
{
    constexpr const char* name = "db_browse_sap";

    aud_log_t* logOf (const db_sap_t* sap)
    {
        return sap->env != nullptr ? sap->env->log : nullptr;
    }

    // The record lives on the stack, so the callback may use it only during the call. The node it
    // points to is part of the session and keeps its address until the session is removed.
    void report (db_sap_t* sap, db_sap_session_t* session, uint32_t change)
    {
        if (sap->nodeChanged != nullptr)
        {
            const db_node_t node { DB_NODE_AES67, &session->node };
            sap->nodeChanged (sap->callbackContext, &node, change);
        }
    }

    // The address is compared over its whole array, so bytes the parser left unwritten count too;
    // db_browse_sap_process zeroes the structure before parsing to make them equal.
    bool sameOrigin (const sdp_parsed_structure_t& a, const sdp_parsed_structure_t& b)
    {
        return a.session.sessionId == b.session.sessionId
               && std::memcmp (a.session.originAddress, b.session.originAddress, sizeof (a.session.originAddress)) == 0;
    }

    /** The sending address that a session's deletion and the per-source bound go by. */
    uint32_t announcerOf (const aud_sockaddr_t& source)
    {
        // Senders that are not IPv4 share the value 0 and so count as one source.
        return source.in.family == AUD_AF_INET ? source.in.address : 0;
    }

    // Monotonic time keeps a change of the system clock from expiring sessions early or holding
    // them too long.
    aud_timeval_t now()
    {
        aud_timeval_t time {};
        aud_clock_monotonic (&time);
        return time;
    }

    // Microseconds decide only between equal seconds: 5 s 900000 us is earlier than 6 s 100000 us.
    bool earlier (const aud_timeval_t& a, const aud_timeval_t& b)
    {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.microseconds < b.microseconds;
    }

    // The session must be in the list, since the search result is erased unchecked. The report
    // comes first because it hands out a pointer into the session, which is gone after this call.
    void removeSession (db_sap_t* sap, db_sap_session_t* session)
    {
        report (sap, session, DB_NODE_REMOVED);
        sap->sessions.erase (std::find (sap->sessions.begin(), sap->sessions.end(), session));
        delete session;
    }

    /** Whether a new session of the announcer may be kept. In a full list a
        source below its fair share (the list divided among the sources that
        hold sessions, this one included) takes the place of the least recently
        announced session of the source that holds the most. */
    bool makeRoomFor (db_sap_t* sap, uint32_t announcer)
    {
        std::map<uint32_t, size_t> held;

        for (const auto* s : sap->sessions)
            ++held[s->announcer];

        // Tested with count first: indexing a missing announcer would insert an entry, and
        // held.size() below would then count the newcomer twice.
        const auto fromSource = held.count (announcer) != 0 ? held[announcer] : 0;

        if (fromSource >= DB_SAP_MAX_SESSIONS_PER_SOURCE)
        {
            aud_log (logOf (sap), AUD_LOG_ERROR, "%s: session limit of %u for one source reached, dropping an announcement\n",
                     name, (unsigned int) DB_SAP_MAX_SESSIONS_PER_SOURCE);
            return false;
        }

        if (sap->sessions.size() < DB_SAP_MAX_SESSIONS)
            return true;

        // With 8 sources holding 128 sessions each, the list is full at 1024. A ninth source makes
        // this 9, its share is 1024 / 9 = 113, and holding none it gets a place.
        const auto sources = held.size() + (fromSource == 0 ? 1 : 0);

        // The division rounds down: with 1024 sources of one session each, a newcomer makes 1025,
        // the share is 0 and its announcement is dropped.
        if (fromSource >= DB_SAP_MAX_SESSIONS / sources)
        {
            aud_log (logOf (sap), AUD_LOG_ERROR, "%s: session limit of %u reached, dropping an announcement\n", name,
                     (unsigned int) DB_SAP_MAX_SESSIONS);
            return false;
        }

        // This cannot be the announcer itself: it holds less than the average of a full list, and
        // the largest holder has at least the average. On a tie the lowest address value wins, as
        // the map is ordered by it.
        const auto largest = std::max_element (held.begin(), held.end(),
                                               [] (const auto& a, const auto& b) { return a.second < b.second; })->first;
        db_sap_session_t* oldest = nullptr;

        // Equal times keep the session found first, the one that arrived earlier. A match is
        // certain, because largest was counted from this same list.
        for (auto* s : sap->sessions)
            if (s->announcer == largest && (oldest == nullptr || earlier (s->lastAnnounced, oldest->lastAnnounced)))
                oldest = s;

        aud_log (logOf (sap), AUD_LOG_WARNING, "%s: session list full, the oldest session of the source holding the most "
                                               "makes room for another source's\n", name);
        removeSession (sap, oldest);
        return true;
    }
}

// A zeroed structure would hold socket 0, a valid descriptor, so the socket is marked invalid
// before open, close or delete can look at it.
aud_error_t db_browse_sap_new (aud_env_t* env, db_sap_t** sap)
{
    if (sap == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *sap = new (std::nothrow) db_sap_t {};

    if (*sap == nullptr)
        return AUD_ERR_NOMEMORY;

    (*sap)->env = env;
    (*sap)->socket = AUD_SOCKET_INVALID;
    (*sap)->port = DB_SAP_PORT;
    return AUD_SUCCESS;
}

void db_browse_sap_delete (db_sap_t* sap)
{
    if (sap == nullptr)
        return;

    if (sap->socket != AUD_SOCKET_INVALID)
        aud_socket_close (&sap->socket);

    db_browse_sap_clear_sessions (sap, false);
    delete sap;
}

void db_browse_sap_set_context (db_sap_t* sap, void* context)
{
    if (sap != nullptr)
        sap->context = context;
}

void db_browse_sap_set_node_changed_callback (db_sap_t* sap, db_tree_node_changed_t callback, void* context)
{
    if (sap == nullptr)
        return;

    sap->nodeChanged = callback;
    sap->callbackContext = context;
}

// A failure after the socket is created returns with it still open; db_browse_sap_close or
// db_browse_sap_delete closes it.
aud_error_t db_browse_sap_open (db_sap_t* sap, uint32_t interfaceIndex, const char* group)
{
    if (sap == nullptr || group == nullptr || interfaceIndex == 0)
        return AUD_ERR_INVALIDPARAMETER;

    aud_sockaddr_t groupAddress, local;

    if (aud_sockaddr_from_text (&groupAddress, AF_INET, group, sap->port) != AUD_SUCCESS)
        return AUD_ERR_INVALIDPARAMETER;

    // The bind settles just the port; the group and the interface come from the join further down.
    aud_sockaddr_any (&local, AF_INET, sap->port);

    if (sap->socket == AUD_SOCKET_INVALID)
    {
        if (const auto error = aud_socket_open (&sap->socket, AF_INET))
        {
            aud_log (logOf (sap), AUD_LOG_ERROR, "%s: failed to create aes67 udp socket %d\n", name, (int) error);
            return error;
        }
    }

    // Both reuse options have to be set before the bind to affect it. Failing to set them is only
    // a warning, since the bind can still succeed when no other socket holds the port.
    if (const auto error = aud_socket_set_reuse_address (sap->socket, 1))
        aud_log (logOf (sap), AUD_LOG_WARNING, "%s: failed to setopt for reusing aes67 sap address : erronum (%d)\n",
                 name, (int) error);

    if (const auto error = aud_socket_set_reuse_port (sap->socket, 1))
        aud_log (logOf (sap), AUD_LOG_WARNING, "%s: failed to setopt for reusing aes67 sap port : erronum (%d)\n",
                 name, (int) error);

    if (const auto error = aud_socket_bind (sap->socket, &local))
    {
        aud_log (logOf (sap), AUD_LOG_ERROR, "%s: failed to listen bind() for aes67 %d\n", name, (int) error);
        return error;
    }

    aud_interface_t* interfaces = nullptr;
    unsigned int count = 0;

    if (const auto error = aud_interface_list_with_env (sap->env, &interfaces, &count))
    {
        aud_errbuf_t text;
        aud_log (logOf (sap), AUD_LOG_ERROR, "%s: failed to get interface list: %s (%d)\n", name,
                 aud_error_text (error, text), (int) error);
        return error;
    }

    // Stays NODEV when no interface has the index, which the check after the loop turns into its
    // own log line.
    aud_error_t result = AUD_ERR_NODEV;

    for (unsigned int i = 0; i < count; ++i)
    {
        if (interfaces[i].index != interfaceIndex)
            continue;

        result = aud_socket_join_group (sap->socket, &groupAddress, &interfaces[i]);

        if (result != AUD_SUCCESS)
        {
            aud_errbuf_t text;
            aud_log (logOf (sap), AUD_LOG_ERROR, "%s: failed to add membership to interface index %d, %s (%d)\n", name,
                     (int) interfaceIndex, aud_error_text (result, text), (int) result);
        }

        // Leaves the loop rather than the function, also after a failed join, so that the
        // interface list is freed below.
        break;
    }

    aud_free (interfaces);

    if (result == AUD_ERR_NODEV)
        aud_log (logOf (sap), AUD_LOG_ERROR, "%s: failed to get active interface index : %d\n", name, (int) interfaceIndex);

    return result;
}

aud_socket_t db_browse_sap_socket (const db_sap_t* sap)
{
    return sap != nullptr ? sap->socket : AUD_SOCKET_INVALID;
}

// Ignored and dropped packets return success as well, so the result does not tell whether the list
// changed.
aud_error_t db_browse_sap_process (aud_socket_t socket, db_sap_t* sap)
{
    if (sap == nullptr || socket == AUD_SOCKET_INVALID)
        return AUD_ERR_INVALIDPARAMETER;

    // Holds the buffer's capacity going in and the packet's size coming out.
    size_t length = sizeof (sap->buffer);
    aud_sockaddr_t source {};
    const auto received = aud_socket_recvfrom (socket, sap->buffer, &length, &source);

    // A longer packet is cut to the buffer, which then holds its start.
    if (received == AUD_ERR_MSGSIZE)
        length = sizeof (sap->buffer);
    else if (received != AUD_SUCCESS)
    {
        aud_log (logOf (sap), AUD_LOG_ERROR, "%s: failed to get aes67 socket data - errno - %d\n", name, (int) received);
        return received;
    }

    // Without this, a field missing from this packet would keep the value of the previous one.
    std::memset (&sap->parsed, 0, sizeof (sap->parsed));

    if (const auto parsed = get_sdp_parsed_structure (sap->buffer, length, &sap->parsed))
    {
        if (parsed == AUD_ERR_INVALIDDATA)
            aud_log (logOf (sap), AUD_LOG_ERROR, "%s : sanity check error\n", "get_sdp_parsed_structure");

        aud_log (logOf (sap), AUD_LOG_ERROR, "%s: failed to parse SAP + SDP packet\n", name);
        return AUD_ERR_INVALIDDATA;
    }

    // The search comes before the deletion test because a deletion names its session by the same
    // origin as an announcement.
    const auto at = std::find_if (sap->sessions.begin(), sap->sessions.end(),
                                  [sap] (const db_sap_session_t* s) { return sameOrigin (s->node.parsed, sap->parsed); });
    const bool deletion = sap->parsed.deletion != 0;
    const auto announcer = announcerOf (source);

    if (at != sap->sessions.end())
    {
        auto* session = *at;

        // A session is its announcer's: another host can neither change nor delete it.
        if (session->announcer != announcer)
        {
            aud_log (logOf (sap), AUD_LOG_WARNING, "%s: ignoring %s of a session from another source than its announcer\n", name,
                     deletion ? "a deletion" : "an announcement");
            return AUD_SUCCESS;
        }

        if (deletion)
        {
            removeSession (sap, session);
            return AUD_SUCCESS;
        }

        // Renewed before the hash is compared, so that an unchanged repeat also puts off the
        // expiry.
        session->lastAnnounced = now();

        if (session->node.parsed.hash != sap->parsed.hash)
        {
            // Copied in place, so a node pointer given out earlier now shows the new contents.
            session->node.parsed = sap->parsed;
            report (sap, session, DB_NODE_CHANGED);
        }

        return AUD_SUCCESS;
    }

    // Must come before makeRoomFor: a deletion of an unknown session would otherwise push out
    // another session and be added itself.
    if (deletion)
        return AUD_SUCCESS;

    if (! makeRoomFor (sap, announcer))
        return AUD_SUCCESS;

    auto* session = new (std::nothrow) db_sap_session_t {};

    if (session == nullptr)
        return AUD_ERR_NOMEMORY;

    session->lastAnnounced = now();
    session->announcer = announcer;
    session->node.context = sap->context;
    session->node.parsed = sap->parsed;

    // The list does not own the session until push_back succeeds, so a failure frees it here and
    // becomes an API code instead of an exception.
    try
    {
        sap->sessions.push_back (session);
    }
    catch (const std::bad_alloc&)
    {
        delete session;
        return AUD_ERR_NOMEMORY;
    }

    report (sap, session, DB_NODE_ADDED);
    return AUD_SUCCESS;
}

// The sessions stay in the list and can still expire or be cleared afterwards.
aud_error_t db_browse_sap_close (db_sap_t* sap)
{
    if (sap == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (sap->socket == AUD_SOCKET_INVALID)
        return AUD_ERR_SOCKTNOSUPPORT;

    return aud_socket_close (&sap->socket);
}

void db_browse_sap_clear_sessions (db_sap_t* sap, bool notify)
{
    if (sap == nullptr)
        return;

    // Taken out first, so that a callback looking at the listener finds an empty list rather than
    // pointers already freed.
    auto sessions = std::move (sap->sessions);
    sap->sessions.clear();

    for (auto* session : sessions)
    {
        if (notify)
            report (sap, session, DB_NODE_REMOVED);

        delete session;
    }
}

void db_browse_sap_expire (db_sap_t* sap)
{
    if (sap == nullptr)
        return;

    const auto time = now();

    // One time serves the whole pass. The index moves on only when a session is kept, as erasing
    // shifts the next one into its place; the callback must therefore leave the list alone.
    for (size_t i = 0; i < sap->sessions.size();)
    {
        auto* session = sap->sessions[i];

        // A session last announced at second 100 is kept at 3699 (3599 s of silence) and removed
        // at 3700 (3600 s).
        if (aud_timeval_subtract (time, session->lastAnnounced).seconds >= DB_SAP_EXPIRY_SECONDS)
        {
            report (sap, session, DB_NODE_REMOVED);
            sap->sessions.erase (sap->sessions.begin() + (long) i);
            delete session;
        }
        else
        {
            ++i;
        }
    }
}
