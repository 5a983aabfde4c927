/*
 * Checks that platform startup and shutdown succeed when repeated, and that the process id matches
 * the system's and needs somewhere to go.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudPlatform.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (AudPlatform, StartsAndShutsDownAnyNumberOfTimes)
{
    EXPECT_EQ (aud_platform_startup(), AUD_SUCCESS);
    EXPECT_EQ (aud_platform_startup(), AUD_SUCCESS);
    EXPECT_EQ (aud_platform_shutdown(), AUD_SUCCESS);
    EXPECT_EQ (aud_platform_shutdown(), AUD_SUCCESS);
}

TEST (AudPlatform, GivesTheProcessId)
{
    // Starts as 0, which getpid does not return for the calling process.
    uint32_t processId = 0;
    EXPECT_EQ (aud_get_process_id (&processId), AUD_SUCCESS);
    EXPECT_EQ (processId, (uint32_t) getpid());
    EXPECT_EQ (aud_get_process_id (nullptr), AUD_ERR_INVALIDPARAMETER);
}
