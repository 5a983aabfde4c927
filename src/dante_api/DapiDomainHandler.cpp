/*
 * Keeps one TLS connection to a domain manager and the list of domains it reports, and follows the
 * current domain through changes to that list. The event loop drives it: socketReady lets the TLS
 * client process its input, the client's callbacks change the state or deliver messages, and
 * setState keeps timer, sockets and list in step with the state. A received list is read into
 * incomingList first, then replaces currentList or is merged into it. Changes gather in
 * changeFlags until notifyChanges reports them in one callback. Handler fields are used without
 * locks, so calls must not overlap.
 */
#include "dante_api/DapiDomainHandler.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudLog.h"
#include "dante_api/DdmDiscovery.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace
{
    constexpr const char* listFunction = "dapi_domain_handler_process_domain_list";
    constexpr uint32_t reservedRecords = 4;
    const uint8_t openingPayload[4] = {};

    // Maps internal states to the ones callers see. States 3, 4 and 5 all appear as 3, so a move
    // among them raises no state change in setState.
    uint32_t publicStateOf (uint32_t state)
    {
        switch (state)
        {
            case 0:  return 0;
            case 1:  return 1;
            case 2:  return 2;
            case 3:
            case 4:
            case 5:  return 3;
            case 6:  return DAPI_DOMAIN_PUBLIC_CONNECTED;
            default: return 5;
        }
    }

    // A range test, so it depends on the numeric order of the state constants: a state numbered
    // between these two counts as waiting on the sockets.
    bool waitsOnTls (uint32_t state)
    {
        return state >= DAPI_DOMAIN_STATE_CONNECTING && state <= DAPI_DOMAIN_STATE_CONNECTED;
    }

    //==============================================================================
    void socketReady (int cause, aud_socket_t, int, void* context);

    // Records the client's present sockets in h.sockets and watches them for reading. The record
    // is what unregisterSockets later works from, so it must not be refilled while sockets from an
    // earlier call are still registered.
    void registerSockets (dapi_domain_handler_t& h)
    {
        h.sockets.requested = 0;
        h.sockets.sockets.count = 0;

        if (const auto error = tls_tcp_client_get_sockets (h.tls, &h.sockets))
        {
            aud_errbuf_t text;
            aud_log (h.env->log, AUD_LOG_ERROR, "%s: No socket to wait on: %s\n", "dapi_domain_handler_register_sockets",
                     aud_error_text (error, text));
            return;
        }

        // One socket that fails is logged and the others are still registered.
        for (uint32_t i = 0; i < h.sockets.sockets.count; ++i)
        {
            const auto socket = h.sockets.sockets.sockets[i];
            const auto error = aud_event_loop_set_socket (h.env->loop, socket, AUD_INTEREST_READ, &socketReady, &h,
                                                          AUD_SOCKET_ADD_ONLY);

            if (error != AUD_SUCCESS)
            {
                aud_errbuf_t text;
                aud_log (h.env->log, AUD_LOG_ERROR, "%s: Failed to register socket %d: %s\n",
                         "dapi_domain_handler_register_sockets", (int) socket, aud_error_text (error, text));
            }
        }
    }

    // Takes the callback away from the sockets that registerSockets recorded. Clearing the count
    // makes a second call do nothing, so callers need not know whether sockets are registered.
    void unregisterSockets (dapi_domain_handler_t& h)
    {
        for (uint32_t i = 0; i < h.sockets.sockets.count; ++i)
            aud_event_loop_set_socket (h.env->loop, h.sockets.sockets.sockets[i], AUD_INTEREST_READ, nullptr, nullptr,
                                       AUD_SOCKET_MODIFY_ONLY);

        h.sockets.requested = 0;
        h.sockets.sockets.count = 0;
    }

    //==============================================================================
    void sendMessage (dapi_domain_handler_t& h, uint32_t type, const void* payload, size_t length)
    {
        tls_tcp_client_send (h.tls, type, payload, length);
        ++h.messagesSent;
        h.bytesSent += length;
    }

    // Reports the gathered flags once. While notifications are suppressed the flags are kept, and
    // a later call reports them together.
    void notifyChanges (dapi_domain_handler_t& h)
    {
        if (h.notificationsSuppressed || h.changeFlags == 0)
            return;

        // The flags are cleared only after the callback, so it can still read from the handler
        // what changed.
        if (h.changeCallback != nullptr)
            h.changeCallback (h.self);

        h.changeFlags = 0;
    }

    void tellDomainChanged (dapi_domain_handler_t& h)
    {
        if (h.callbacks.domainChanged != nullptr)
            h.callbacks.domainChanged (h.api);
    }

    /** Makes the record (the zero record for none) the current domain when
        its identity differs; else tells of a changed value. */
    void selectRecord (dapi_domain_handler_t& h, const dapi_domain_t* match)
    {
        // A copy, because match points into a list whose records are swapped or freed later.
        const dapi_domain_t chosen = match != nullptr ? *match : dapi_domain_t {};

        if (std::memcmp (chosen.id, h.currentDomain.id, DMSG_ID_SIZE) != 0)
        {
            h.changeFlags |= DAPI_DOMAIN_CHANGE_CURRENT;
            h.currentDomain = chosen;
            return;
        }

        if (chosen.value != h.currentDomain.value)
            tellDomainChanged (h);
    }

    // Looks for the identity of all 0xFF bytes or all zero bytes, as selectNone says. If the
    // current list has no such record, selectRecord receives null and chooses the zero record.
    void selectNoneDomain (dapi_domain_handler_t& h)
    {
        uint8_t id[DMSG_ID_SIZE];
        std::memset (id, h.selectNone ? 0xFF : 0, sizeof (id));
        selectRecord (h, dapi_domain_list_find_id (&h.currentList, id));
    }

    /** The incoming list becomes the current one; true when they differed. */
    bool replaceCurrentList (dapi_domain_handler_t& h)
    {
        // Records are compared place by place, so the same domains in another order count as a
        // change. Different counts settle it without comparing.
        bool changed = h.currentList.count != h.incomingList.count;

        for (uint32_t i = 0; ! changed && i < h.currentList.count; ++i)
            changed = ! dapi_domain_equal (&h.currentList.records[i], &h.incomingList.records[i]);

        // Swapping exchanges the two lists' storage instead of copying records. Afterwards
        // incomingList holds the old list and must be reset before it is filled again.
        std::swap (h.currentList, h.incomingList);
        return changed;
    }

    constexpr const char* handlerName = "dapi_domain_handler";

    bool isTimedPhase (uint32_t state)
    {
        return state == DAPI_DOMAIN_STATE_CONNECTING || state == DAPI_DOMAIN_STATE_AWAITING_LIST;
    }

    /** Each timed phase gets the whole time-out from its start. */
    void followTimedPhase (dapi_domain_handler_t& h, uint32_t state)
    {
        // There is no timer when the environment had no event loop at creation; the phases are
        // then not limited.
        if (h.connectTimer == nullptr)
            return;

        if (isTimedPhase (state))
        {
            // Splits milliseconds into seconds and microseconds: 2500 ms becomes 2 s and 500000
            // us.
            const aud_timeval_t delay { (int64_t) (h.connectTimeoutMs / 1000), (int32_t) (h.connectTimeoutMs % 1000) * 1000 };
            aud_timer_start_once (h.connectTimer, nullptr, &delay);
        }
        else
        {
            aud_timer_stop (h.connectTimer);
        }
    }

    void connectTimedOut (int cause, aud_timer_t* timer)
    {
        auto& h = *static_cast<dapi_domain_handler_t*> (aud_timer_get_context (timer));

        if (cause != AUD_TIMER_FIRED)
        {
            aud_log (h.env->log, AUD_LOG_DEBUG, "%s: connect timer finished (cause != FIRED)\n", handlerName);
            return;
        }

        // A firing that finds the handler already past the timed phases must not close a working
        // connection.
        if (! isTimedPhase (h.state))
            return;

        aud_log (h.env->log, AUD_LOG_ERROR,
                 h.state == DAPI_DOMAIN_STATE_CONNECTING ? "%s: the TLS handshake did not finish within %u ms\n"
                                                         : "%s: no domain list arrived within %u ms\n",
                 handlerName, (unsigned int) h.connectTimeoutMs);

        // The close reports state 0 at once, which leaves the handler disconnected with this reason.
        h.closeReason = AUD_ERR_TIMEDOUT;
        tls_tcp_client_close (h.tls);
    }

    // The one place that changes the state after creation. It raises flags but does not call
    // notifyChanges; that is left to the callers, so that several changes can go out together.
    void setState (dapi_domain_handler_t& h, uint32_t state)
    {
        const auto old = h.state;

        if (state == old)
            return;

        // Leaving the connected state drops the manager's domains: an emptied list takes the place
        // of the current one and the selection falls back to none. This comes before the callbacks
        // below, so they no longer see the old domains.
        if (old == DAPI_DOMAIN_STATE_CONNECTED
             && dapi_domain_list_reset (&h.incomingList, 0, true) == AUD_SUCCESS)
        {
            if (replaceCurrentList (h))
                h.changeFlags |= DAPI_DOMAIN_CHANGE_LIST;

            selectNoneDomain (h);
        }

        // Set before the timer, the sockets and modeChanged, so a callback that asks for the state
        // gets the new one.
        h.state = state;
        followTimedPhase (h, state);

        // Sockets are touched only when crossing the border of the waiting states; steps inside
        // that range keep their registration.
        if (waitsOnTls (state) && ! waitsOnTls (old))
            registerSockets (h);
        else if (waitsOnTls (old) && ! waitsOnTls (state))
            unregisterSockets (h);

        const auto oldPublic = publicStateOf (old);
        const auto newPublic = publicStateOf (state);

        // Called only when the connected state is entered or left, not for each public change. On
        // entering, it runs before the first domain list has been read.
        if ((oldPublic == DAPI_DOMAIN_PUBLIC_CONNECTED) != (newPublic == DAPI_DOMAIN_PUBLIC_CONNECTED)
             && h.callbacks.modeChanged != nullptr)
            h.callbacks.modeChanged (h.api);

        if (oldPublic != newPublic)
            h.changeFlags |= DAPI_DOMAIN_CHANGE_STATE;
    }

    //==============================================================================
    void socketReady (int cause, aud_socket_t, int, void* context)
    {
        if (cause != 0)
            return;

        auto& h = *static_cast<dapi_domain_handler_t*> (context);
        // May change the state through the callbacks below. The handler is used again afterwards,
        // so nothing called from here may delete it.
        tls_tcp_client_process (h.tls);
        // The client may have other sockets after processing, so the old set is dropped and the
        // present one registered. If setState has already unregistered them, this does nothing.
        unregisterSockets (h);

        if (waitsOnTls (h.state))
            registerSockets (h);
    }

    void tlsStateChanged (tls_tcp_client_t*, int state, void* context)
    {
        auto& h = *static_cast<dapi_domain_handler_t*> (context);

        // State 2 starts the exchange and state 1 changes nothing here; any other value is handled
        // as the end of the connection.
        if (state == 2)
        {
            // The opening message has to go out before the first payload. The state moves on in
            // between, which starts the time-out for the domain list.
            sendMessage (h, DAPI_DOMAIN_MESSAGE_OPENING, openingPayload, sizeof (openingPayload));
            setState (h, DAPI_DOMAIN_STATE_AWAITING_LIST);
            sendMessage (h, DAPI_DOMAIN_MESSAGE_FIRST_PAYLOAD, h.firstPayload.data(), h.firstPayload.size());
            // Sent once: a later connection sends only what has been put there since.
            h.firstPayload.clear();
        }
        else if (state != 1)
        {
            // Comes before the flags below, so that the fall back to the none domain and the loss
            // of the connection reach the change callback together.
            setState (h, DAPI_DOMAIN_STATE_DISCONNECTED);

            // A disconnect that was asked for is not reported as lost and leaves lastError alone.
            // Otherwise the error is the reason noted before the close, such as TIMEDOUT from the
            // timer, or NOTCONN when there is none.
            if (! h.disconnectRequested)
            {
                h.changeFlags |= DAPI_DOMAIN_CHANGE_CONNECTION_LOST;
                h.lastError = h.closeReason != AUD_SUCCESS ? h.closeReason : AUD_ERR_NOTCONN;
            }

            // Both belong to the connection that just ended; left set, they would colour the end
            // of the next one.
            h.disconnectRequested = false;
            h.closeReason = AUD_SUCCESS;
        }

        notifyChanges (h);
    }

    void tlsMessageReceived (tls_tcp_client_t*, uint32_t type, const uint8_t* payload, size_t length, void* context)
    {
        auto& h = *static_cast<dapi_domain_handler_t*> (context);
        // Counts each message that arrives, including those dropped below.
        ++h.messagesReceived;
        h.bytesReceived += length;

        if (type == DAPI_DOMAIN_MESSAGE_PACKET)
        {
            // Packets are passed on only while connected and only when the payload is aligned to
            // four bytes; others are dropped without a log entry.
            if (h.state == DAPI_DOMAIN_STATE_CONNECTED && ((uintptr_t) payload % 4) == 0 && h.callbacks.message != nullptr)
                h.callbacks.message (h.api, payload, length);
        }
        else if (type == DAPI_DOMAIN_MESSAGE_DOMAIN_LIST)
        {
            // The first domain list completes the connection. The next test reads the state again,
            // so this same list is also processed; a list arriving in any other state is ignored.
            if (h.state == DAPI_DOMAIN_STATE_AWAITING_LIST)
                setState (h, DAPI_DOMAIN_STATE_CONNECTED);

            if (h.state == DAPI_DOMAIN_STATE_CONNECTED)
                dapi_domain_handler_process_domain_list (&h, payload, length);
        }
    }

    //==============================================================================
    void logListFailure (const dapi_domain_handler_t& h, aud_error_t error)
    {
        const char* name = aud_error_get_name (error);
        aud_log (h.env->log, AUD_LOG_ERROR, "%s: Failed to read domain list message: %s (%d)\n", listFunction,
                 name != nullptr ? name : "", (int) error);
    }

    // The target must hold DAPI_DOMAIN_TEXT_SIZE bytes. At most one byte less is copied, so there
    // is room for the terminator, and longer text is cut. Null gives an empty text.
    void copyText (char* target, const char* text)
    {
        if (text == nullptr)
        {
            target[0] = 0;
            return;
        }

        const auto length = strnlen (text, DAPI_DOMAIN_TEXT_SIZE - 1);
        std::memcpy (target, text, length);
        target[length] = 0;
    }

    /** Reads the list's items into the incoming list, which the caller reset. */
    void readItems (dapi_domain_handler_t& h, const dmsg_block_t& block, const dmsg_domain_list_t& list)
    {
        dmsg_mask_pair_t defaultPair;
        dmsg_mask_pair_default (&defaultPair);

        for (uint16_t i = 0; i < list.count; ++i)
        {
            dmsg_domain_item_t item;

            // An unreadable item ends the reading, but the records added before it stay in the
            // incoming list and are still used.
            if (dmsg_read_domain_item (&block, dmsg_domain_list_item_offset (&list, i), &item) != AUD_SUCCESS)
            {
                aud_log (h.env->log, AUD_LOG_ERROR, "%s: Failed to read domain item in message.\n", listFunction);
                return;
            }

            // Starts from zero so that the bytes behind the copied texts are defined; copyText
            // writes nothing after the terminator.
            dapi_domain_t record {};
            record.index = item.index;
            std::memcpy (record.id, item.id, DMSG_ID_SIZE);

            if (item.label != nullptr && strnlen (item.label, DAPI_DOMAIN_TEXT_SIZE) >= DAPI_DOMAIN_TEXT_SIZE)
            {
                aud_log (h.env->log, AUD_LOG_ERROR, "%s: Domain label was longer than expected and was truncated.\n",
                         listFunction);
                continue;
            }

            copyText (record.label, item.label);
            record.value = item.value;
            std::memcpy (record.secondId, item.secondId, DMSG_ID_SIZE);
            // Combines the item's mask with the default pair, so the record holds the result and
            // not the mask as received.
            dmsg_mask_pair_combine (&item.mask, &defaultPair, &record.mask);
            copyText (record.secondText, item.secondText);

            if (dapi_domain_list_add (&h.incomingList, &record) != AUD_SUCCESS)
                return;
        }
    }

    /** Index order of the incoming records, so that each current record finds its partner quickly. */
    struct IncomingByIndex
    {
        explicit IncomingByIndex (const dapi_domain_list_t& incoming)
        {
            order.reserve (incoming.count);

            // Pairs each index with its position. Sorting then puts equal indexes side by side in
            // order of arrival: indexes 5, 3, 5 become (3,1), (5,0), (5,2).
            for (uint32_t i = 0; i < incoming.count; ++i)
                order.emplace_back (incoming.records[i].index, i);

            std::sort (order.begin(), order.end());
            used.assign (order.size(), 0);
        }

        /** The next unmatched incoming record with the index; -1 when none is left. */
        int64_t take (uint16_t index)
        {
            // Position 0 is the lowest possible, so this finds the start of the index's group, or
            // where it would be. In the example take(5) starts at 1 and gives position 0, then 2,
            // then -1; take(4) also starts at 1, finds index 5 there and gives -1.
            const auto group = std::lower_bound (order.begin(), order.end(), std::make_pair (index, uint32_t { 0 }));
            const auto start = (size_t) (group - order.begin());
            // The start equals the size when the index is above all others, so the counter may be
            // read only within bounds.
            const auto at = start + (start < used.size() ? used[start] : 0);

            if (at >= order.size() || order[at].first != index)
                return -1;

            ++used[start];
            return order[at].second;
        }

        std::vector<std::pair<uint16_t, uint32_t>> order;
        std::vector<uint32_t> used;     // per group start: how many of the group were taken
    };

    /** Merges a partial update of [first, last] into the current list; true when it changed. */
    bool mergePartialUpdate (dapi_domain_handler_t& h, uint16_t first, uint16_t last)
    {
        // Built beside the current list, which stays whole while it is being read. If the room
        // can't be reserved, the current list is left as it was and no change is reported.
        dapi_domain_list_t merged {};

        // Room for the largest result, with every current and every incoming record kept.
        if (dapi_domain_list_reserve (&merged, h.currentList.count + h.incomingList.count) != AUD_SUCCESS)
            return false;

        IncomingByIndex byIndex (h.incomingList);
        std::vector<bool> matched (h.incomingList.count, false);
        bool changed = false;

        for (uint32_t i = 0; i < h.currentList.count; ++i)
        {
            const auto& record = h.currentList.records[i];

            // The update says nothing about indexes outside its range, so those records are kept
            // as they are.
            if (record.index < first || record.index > last)
            {
                dapi_domain_list_add (&merged, &record);
                continue;
            }

            const auto partner = byIndex.take (record.index);

            // Inside the range, a current record without a partner is gone. With current indexes
            // 1, 2, 4 and an update of 2 to 3 that holds only 3, record 2 is dropped, 1 and 4 stay
            // and 3 is added at the end, giving 1, 4, 3.
            if (partner < 0)
            {
                changed = true;
                continue;
            }

            const auto& incoming = h.incomingList.records[partner];
            changed = changed || ! dapi_domain_equal (&record, &incoming);
            dapi_domain_list_add (&merged, &incoming);
            // Marks the partner as used, so that the loop below does not add it a second time.
            matched[(size_t) partner] = true;
        }

        for (uint32_t i = 0; i < h.incomingList.count; ++i)
        {
            // What is left is new and goes to the end, so a merged list is not necessarily in
            // index order. An unmatched record with index 0 is not added.
            if (! matched[i] && h.incomingList.records[i].index != 0)
            {
                dapi_domain_list_add (&merged, &h.incomingList.records[i]);
                changed = true;
            }
        }

        // After the swap merged holds the old records, and freeing it releases those.
        std::swap (h.currentList, merged);
        dapi_domain_list_free (&merged);
        return changed;
    }

    /** Follows the current domain into the new current list. */
    void followCurrentDomain (dapi_domain_handler_t& h)
    {
        // The domain is followed by identity and not by index, so it stays selected when the
        // manager numbers it differently.
        const auto* found = dapi_domain_list_find_id (&h.currentList, h.currentDomain.id);

        // The current domain is no longer listed: fall back to the none entry, or to index 0 when
        // that entry isn't included. If that is missing too, selectRecord takes the zero record.
        if (found == nullptr)
        {
            const uint16_t index = h.includeNone ? DAPI_DOMAIN_NONE_INDEX : 0;
            selectRecord (h, dapi_domain_list_find_index (&h.currentList, index));
            return;
        }

        // An all-zero identity names no particular domain, so there is no value or mask to follow.
        if (dapi_domain_id_is_zero (found->id))
            return;

        const bool valueDiffered = found->value != h.currentDomain.value;

        if (valueDiffered)
            h.currentDomain.value = found->value;

        const auto& mask = found->mask;
        const auto& stored = h.currentDomain.mask;
        const bool maskDiffered = mask.length != stored.length
                                  || std::memcmp (mask.mask, stored.mask, sizeof (mask.mask)) != 0
                                  || std::memcmp (mask.value, stored.value, sizeof (mask.value)) != 0;

        if (maskDiffered)
            h.currentDomain.mask = mask;

        // One call covers both differences, made after both are stored so that the callback finds
        // them up to date.
        if (maskDiffered || valueDiffered)
            tellDomainChanged (h);
    }
}

//==============================================================================
aud_error_t dapi_domain_handler_new (aud_env_t* env, void* api, const dapi_domain_handler_callbacks_t* callbacks,
                                     const tls_tcp_client_trust_t* trust, dapi_domain_handler_t** handler)
{
    // api and callbacks may be null, and so may trust; each is used only when given. The output is
    // cleared below, so a failure leaves it null.
    if (env == nullptr || handler == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *handler = nullptr;
    auto* h = new (std::nothrow) dapi_domain_handler_t {};

    if (h == nullptr)
        return AUD_ERR_NOMEMORY;

    h->env = env;
    h->api = api;

    // The callback table is copied, so the caller's need not outlive this call.
    if (callbacks != nullptr)
        h->callbacks = *callbacks;

    // Each step runs only if the ones before it succeeded, and the first error is the one
    // returned. Trust is set before the client is initialised.
    auto error = tls_tcp_client_new (env, &h->tls);

    if (error == AUD_SUCCESS && trust != nullptr)
        error = tls_tcp_client_set_trust (h->tls, trust);

    if (error == AUD_SUCCESS)
        error = tls_tcp_client_init (h->tls);

    if (error == AUD_SUCCESS)
        error = dapi_domain_list_reserve (&h->currentList, reservedRecords);

    if (error == AUD_SUCCESS)
        error = dapi_domain_list_reserve (&h->incomingList, reservedRecords);

    if (error == AUD_SUCCESS)
        error = tls_tcp_client_set_context (h->tls, h);

    h->connectTimeoutMs = DAPI_DOMAIN_DEFAULT_CONNECT_TIMEOUT_MS;

    if (error == AUD_SUCCESS && env->loop != nullptr)
        error = aud_timer_new_stopped (env->loop, &connectTimedOut, h, &h->connectTimer);

    if (error == AUD_SUCCESS)
    {
        // The callbacks are attached only once everything they use has been created.
        tls_tcp_client_set_state_callback (h->tls, &tlsStateChanged);
        tls_tcp_client_set_message_callback (h->tls, &tlsMessageReceived);

        h->self = h;
        h->includeNone = true;
        h->selectNone = true;
        error = dapi_domain_list_reset (&h->currentList, 0, true);
    }

    if (error != AUD_SUCCESS)
    {
        // Delete copes with a half-built handler: fields not reached are zero, so there are no
        // sockets to unregister and no timer to delete.
        dapi_domain_handler_delete (h);
        return error;
    }

    // Needs the list that was reset above; before that there would be no none entry to find.
    selectNoneDomain (*h);
    *handler = h;
    return AUD_SUCCESS;
}

void dapi_domain_handler_delete (dapi_domain_handler_t* handler)
{
    if (handler == nullptr)
        return;

    // The order matters: the loop's socket callbacks, the timer and the TLS client all hold a
    // pointer to this handler, so each is detached before the lists and the handler itself are
    // freed.
    unregisterSockets (*handler);

    if (handler->connectTimer != nullptr)
        aud_timer_delete (handler->connectTimer);

    tls_tcp_client_delete (handler->tls);

    if (handler->urlDiscovery != nullptr)
        ddm_client_url_discovery_delete (handler->urlDiscovery);

    dapi_domain_list_free (&handler->currentList);
    dapi_domain_list_free (&handler->incomingList);
    delete handler;
}

uint32_t dapi_domain_handler_get_state (const dapi_domain_handler_t* handler)
{
    return handler != nullptr ? publicStateOf (handler->state) : 0;
}

dapi_domain_t dapi_domain_handler_get_current_domain (const dapi_domain_handler_t* handler)
{
    if (handler == nullptr)
        return {};

    // Looks the record up in the list instead of returning the stored copy, because
    // followCurrentDomain refreshes only value and mask there. Label and index thus come from the
    // latest list; an unlisted domain gives the zero record.
    const auto* found = dapi_domain_list_find_id (&handler->currentList, handler->currentDomain.id);
    return found != nullptr ? *found : dapi_domain_t {};
}

aud_error_t dapi_domain_handler_get_endpoint (const dapi_domain_handler_t* handler, int remote,
                                              aud_sockaddr_t* address)
{
    if (handler == nullptr || handler->state != DAPI_DOMAIN_STATE_CONNECTED)
        return AUD_ERR_NOTCONN;

    return tls_tcp_client_get_endpoint (handler->tls, remote, address);
}

aud_error_t dapi_domain_handler_send (dapi_domain_handler_t* handler, const void* payload, size_t length)
{
    if (handler == nullptr || (payload == nullptr && length > 0))
        return AUD_ERR_INVALIDPARAMETER;

    // Packets are refused until the first domain list has arrived, even though the TLS link is
    // already up by then.
    if (handler->state != DAPI_DOMAIN_STATE_CONNECTED)
        return AUD_ERR_INVALIDSTATE;

    sendMessage (*handler, DAPI_DOMAIN_MESSAGE_PACKET, payload, length);
    return AUD_SUCCESS;
}

void dapi_domain_handler_process_domain_list (dapi_domain_handler_t* handler, const uint8_t* packet, size_t length)
{
    if (handler == nullptr)
        return;

    auto& h = *handler;
    dmsg_packet_t opened;

    // Failures here and below return before the current list is touched, so an unreadable message
    // leaves the known domains in place.
    if (packet == nullptr || dmsg_packet_open (&opened, packet, length) != AUD_SUCCESS)
    {
        aud_log (h.env->log, AUD_LOG_ERROR, "%s: Failed to read domain list packet.\n", listFunction);
        return;
    }

    dmsg_block_t block;
    dmsg_domain_list_t list;
    auto error = dmsg_first_block (&opened, &block);

    if (error == AUD_SUCCESS)
        error = dmsg_read_domain_list (&block, &list);

    if (error != AUD_SUCCESS)
    {
        logListFailure (h, error);
        return;
    }

    // Sized only now that the codec found the whole domain array inside the block.
    const bool partial = list.lastIndex != 0;

    if ((error = dapi_domain_list_reset (&h.incomingList, list.count, ! partial && h.includeNone)) != AUD_SUCCESS)
    {
        logListFailure (h, error);
        return;
    }

    readItems (h, block, list);

    // With nothing to merge into, a partial update is taken as the whole list.
    const bool changed = partial && h.currentList.count > 0 ? mergePartialUpdate (h, list.firstIndex, list.lastIndex)
                                                            : replaceCurrentList (h);

    if (changed)
        h.changeFlags |= DAPI_DOMAIN_CHANGE_LIST;

    // Comes after the new list is in place, because it searches there, and before the
    // notification, so that one callback covers both list and selection.
    followCurrentDomain (h);
    notifyChanges (h);
}

aud_error_t dapi_domain_handler_connect (dapi_domain_handler_t* handler, const char* host, uint16_t port)
{
    if (handler == nullptr || host == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A running or half-open connection must end before another can be started.
    if (handler->state != DAPI_DOMAIN_STATE_INITIAL && handler->state != DAPI_DOMAIN_STATE_DISCONNECTED)
        return AUD_ERR_INVALIDSTATE;

    // Comes before the state change, because setState asks the client for its sockets. On an error
    // the state stays as it was, and the call may be repeated.
    if (const auto error = tls_tcp_client_connect (handler->tls, host, port))
        return error;

    setState (*handler, DAPI_DOMAIN_STATE_CONNECTING);
    return AUD_SUCCESS;
}

void dapi_domain_handler_set_connect_timeout (dapi_domain_handler_t* handler, uint32_t milliseconds)
{
    if (handler != nullptr)
        handler->connectTimeoutMs = std::max<uint32_t> (milliseconds, 1);
}

uint32_t dapi_domain_handler_get_connect_timeout (const dapi_domain_handler_t* handler)
{
    return handler != nullptr ? handler->connectTimeoutMs : 0;
}
