#pragma once

#include "dante_api/AudTypes.h"

/**
    Process-wide start-up and shutdown of the Dante API's platform layer, and
    the process id.

    Here the socket layer needs no start-up and there is no event log, sleep
    window or debugger output to register: start-up only seeds the runtime
    library's random generator with the current time, and shutdown has
    nothing to release. Both succeed every time and may be called again.
    Call them on the thread that runs the API.
*/

/** Prepares the platform layer; 0. */
aud_error_t aud_platform_startup();

/** Releases what start-up took; 0. */
aud_error_t aud_platform_shutdown();

/** The current process id. */
aud_error_t aud_get_process_id (uint32_t* processId);
