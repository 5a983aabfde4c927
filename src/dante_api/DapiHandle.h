#pragma once

#include "dante_api/DapiDomainDispatcher.h"
#include "dante_api/DapiDomainHandler.h"
#include "dante_api/DapiDomainWatchers.h"
#include "dante_api/DapiRuntime.h"

/**
    The Dante API handle: the single root of the API. It holds a reference
    on the process-wide shared environment and owns its own environment (a
    logger and an event loop), the domain provider with which browsing,
    control and monitoring and routing register their domain watchers, the
    runtime through which the application drives every socket and timer,
    the domain handler that would connect to a Dante domain manager, and the
    dispatcher that routes the manager's packets to the watchers through a
    1,500-byte packet buffer.

    What the handle tells the provider: mode 2 (managed domains as well as
    ad hoc); the current domain of the handler (all 0xFF and status 3
    without one); the manager connection, 2 while the handler's public
    state is 4, else 1; its dispatcher; and sends through the handler
    (NOTCONN without one). When the handler's mode or current domain
    changes, the provider tells its watchers.

    Ownership and thread: the creator owns the handle and deletes it after
    everything made on it. Every operation and callback runs on the thread
    that calls dapi_runtime_process_sockets. Creation fails with the code of
    the step that failed, undoing what was built.
*/

struct dapi_t
{
    aud_env_t* sharedEnv;
    aud_env_t* env;
    dapi_domain_provider_t* provider;
    dapi_runtime_t* runtime;
    dapi_domain_handler_t* domainHandler;
    dapi_domain_dispatcher_t* dispatcher;
    uint8_t* packetBuffer;
};

constexpr size_t DAPI_PACKET_BUFFER_SIZE = 1500;

/** The value the provider's watcher ids start from (and the id it keeps back). */
constexpr uint16_t DAPI_FIRST_WATCHER_ID = 1;

//==============================================================================
/** A new handle whose domain handler trusts nothing (the system opens no
    domain manager connection). INVALIDPARAMETER for a null out. */
aud_error_t dapi_new (dapi_t** handle);

/** A new handle whose domain handler's TLS client takes the trust (null: none). */
aud_error_t dapi_new_with_trust (const tls_tcp_client_trust_t* domainTrust, dapi_t** handle);

/** Frees everything the handle owns and gives back its shared reference; null is ignored. */
void dapi_delete (dapi_t* handle);

/** The members; null for a null handle. The core is the domain provider. */
dapi_runtime_t* dapi_get_runtime (const dapi_t* handle);
dapi_domain_handler_t* dapi_get_domain_handler (const dapi_t* handle);
dapi_domain_provider_t* dapi_get_core (const dapi_t* handle);
aud_env_t* dapi_get_env (const dapi_t* handle);

//==============================================================================
// The callbacks the handle gives its provider, the context being the handle.

/** Always 2. */
int dapi_mode_callback (void* handle);

/** The handler's current domain identity and value; all 0xFF and 3 without a handler. */
void dapi_current_domain_callback (void* handle, aud_id_t* identity, uint32_t* status);

/** 2 while the handler's public state is 4, else 1. */
uint32_t dapi_connection_state_callback (void* handle);

/** The handle's dispatcher. */
void* dapi_dispatcher_callback (void* handle);

/** Sends a watcher's message (a dapi_domain_message_t) through the
    dispatcher and the handler; NOTCONN without a handler. */
aud_error_t dapi_domain_send_callback (void* handle, uint16_t watcherId, const void* message);
