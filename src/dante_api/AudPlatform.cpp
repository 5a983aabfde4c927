/*
 * Seeds the C library's random generator at start-up and keeps one process-wide flag for whether
 * start-up or shutdown ran last; the process id query depends on neither.
 */
#include "dante_api/AudPlatform.h"

#include "dante_api/AudErrors.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace
{
    // Atomic, so one thread may ask while another starts up or shuts down.
    std::atomic<bool> started { false };
}

aud_error_t aud_platform_startup()
{
    std::srand ((unsigned int) std::time (nullptr));
    started = true;
    return AUD_SUCCESS;
}

aud_error_t aud_platform_shutdown()
{
    started = false;
    return AUD_SUCCESS;
}

bool aud_platform_is_started()
{
    return started;
}

aud_error_t aud_get_process_id (uint32_t* processId)
{
    if (processId == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *processId = (uint32_t) getpid();
    return AUD_SUCCESS;
}
