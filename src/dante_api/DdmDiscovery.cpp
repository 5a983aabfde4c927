/*
 * Makes, stops and tears down the records that search for a domain manager. Teardown runs from the
 * outside in: deleting a URL discovery stops and deletes the DDM discovery it owns, which in turn
 * frees its sender, host lookup and supervision timer. An error on the way is logged and returned
 * but does not end the teardown, so the records are gone whatever the result.
 */
#include "dante_api/DdmDiscovery.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"

#include <new>

namespace
{
    aud_log_t* logOf (const aud_env_t* env)
    {
        return env != nullptr ? env->log : nullptr;
    }

    // Only writes a log line and changes no state; ddm_discovery_stop calls it whether or not
    // there was a lookup.
    void ddm_discovery_mark_dns_complete (ddm_discovery_t& discovery)
    {
        aud_log (logOf (discovery.env), AUD_LOG_INFO, "%s: DDM DNS discovery complete\n",
                 "ddm_discovery_mark_dns_complete");
    }

    void deleteSender (ddm_request_sender_t& sender, aud_env_t* env)
    {
        if (sender.socket != AUD_SOCKET_INVALID)
        {
            // The loop must let go of the socket before it is closed, or it could go on watching a
            // descriptor that is invalid or already reused.
            if (env != nullptr && env->loop != nullptr)
                aud_event_loop_set_socket (env->loop, sender.socket, AUD_INTEREST_READ, nullptr, nullptr,
                                           AUD_SOCKET_MODIFY_ONLY);

            aud_socket_close (&sender.socket);
        }

        if (sender.timer != nullptr)
            aud_timer_delete (sender.timer);

        delete[] sender.buffer;
        delete[] sender.pending;
        sender = {};
        // Clearing the record zeroes the socket too, and 0 can be a valid descriptor on POSIX, so
        // the mark for no socket is set again.
        sender.socket = AUD_SOCKET_INVALID;
    }
}

//==============================================================================
aud_error_t ddm_client_url_discovery_new (aud_env_t* env, ddm_discovery_t* discovery,
                                          ddm_client_url_discovery_t** urlDiscovery)
{
    if (urlDiscovery == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *urlDiscovery = new (std::nothrow) ddm_client_url_discovery_t { env, discovery, false };
    // On failure *urlDiscovery is null and the DDM discovery stays the caller's.
    return *urlDiscovery != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
}

aud_error_t ddm_discovery_new (aud_env_t* env, ddm_discovery_t** discovery)
{
    if (discovery == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *discovery = new (std::nothrow) ddm_discovery_t {};

    if (*discovery == nullptr)
        return AUD_ERR_NOMEMORY;

    (*discovery)->env = env;
    (*discovery)->sender.socket = AUD_SOCKET_INVALID;
    (*discovery)->state = DDM_DISCOVERY_STOPPED;
    return AUD_SUCCESS;
}

aud_error_t ddm_client_url_discovery_delete (ddm_client_url_discovery_t* discovery)
{
    if (discovery == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    constexpr const char* function = "ddm_client_url_discovery_delete";
    auto* log = logOf (discovery->env);
    aud_error_t result = AUD_SUCCESS;
    discovery->stopping = true;

    if (discovery->discovery != nullptr)
    {
        if ((result = ddm_discovery_stop (discovery->discovery)) != AUD_SUCCESS)
            aud_log (log, AUD_LOG_ERROR, "%s: Unable to stop URL discovery\n", function);

        // Freed even when it did not stop, so that nothing is left behind.
        if (const auto error = ddm_discovery_delete (discovery->discovery))
        {
            aud_log (log, AUD_LOG_ERROR, "%s: Unable to delete DDM discovery\n", function);

            // The first error wins: when stopping failed, a later deletion error is logged but not
            // returned.
            if (result == AUD_SUCCESS)
                result = error;
        }
    }

    delete discovery;
    return result;
}

aud_error_t ddm_discovery_stop (ddm_discovery_t* discovery)
{
    if (discovery == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_log (logOf (discovery->env), AUD_LOG_INFO, "%s: Stopping discovery\n", "ddm_discovery_stop");

    if (discovery->supervision != nullptr && aud_timer_is_running (discovery->supervision) != 0)
        aud_timer_stop (discovery->supervision);

    discovery->state = DDM_DISCOVERY_STOPPED;

    auto& sender = discovery->sender;

    // Entries are emptied in place and the count stays as it is; without an array the loop does
    // not run.
    for (uint32_t i = 0; sender.pending != nullptr && i < sender.pendingCount; ++i)
        if (sender.pending[i].discovery == discovery)
            sender.pending[i] = {};

    // The lookup is only stopped here; ddm_discovery_delete frees it.
    if (discovery->lookup != nullptr)
        dt_dnssd_ghbn_stop (discovery->lookup);

    ddm_discovery_mark_dns_complete (*discovery);
    return AUD_SUCCESS;
}

aud_error_t ddm_discovery_delete (ddm_discovery_t* discovery)
{
    if (discovery == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A discovery that ddm_client_url_discovery_delete has just stopped is already in this state,
    // so it is not stopped twice.
    if (discovery->state != DDM_DISCOVERY_STOPPED)
        ddm_discovery_stop (discovery);

    deleteSender (discovery->sender, discovery->env);
    aud_error_t result = AUD_SUCCESS;

    if (discovery->lookup != nullptr && (result = dt_dnssd_ghbn_delete (discovery->lookup)) != AUD_SUCCESS)
        aud_log (logOf (discovery->env), AUD_LOG_ERROR, "%s: Unable to delete mDNS discovery\n", "ddm_discovery_delete");

    discovery->lookup = nullptr;

    if (discovery->supervision != nullptr)
        aud_timer_delete (discovery->supervision);

    delete discovery;
    return result;
}
