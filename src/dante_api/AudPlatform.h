#pragma once

#include "dante_api/AudTypes.h"

/**
    Process-wide start-up and shutdown of the Dante API's platform layer, and
    the process id.

    Here the socket layer needs no start-up and there is no event log, sleep
    window or debugger output to register: start-up only seeds the runtime
    library's random generator with the current time, and shutdown has
    nothing to release. Both succeed every time and may be called again;
    aud_platform_is_started tells which ran last. The shared environment
    (AudEnv.h) calls them at its first acquire and its last release.
*/

/** Prepares the platform layer; 0. */
aud_error_t aud_platform_startup();

/** Releases what start-up took; 0. */
aud_error_t aud_platform_shutdown();

/** True after a start-up until the next shutdown. */
bool aud_platform_is_started();

/** The current process id. */
aud_error_t aud_get_process_id (uint32_t* processId);
