#include "dante_api/AudPlatform.h"

#include "dante_api/AudErrors.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

aud_error_t aud_platform_startup()
{
    std::srand ((unsigned int) std::time (nullptr));
    return AUD_SUCCESS;
}

aud_error_t aud_platform_shutdown()
{
    return AUD_SUCCESS;
}

aud_error_t aud_get_process_id (uint32_t* processId)
{
    if (processId == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *processId = (uint32_t) getpid();
    return AUD_SUCCESS;
}
