/*
 * Checks the life of environment records made in two ways: a shared one, counted by acquire and
 * release, and private ones made by aud_env_new and ended by aud_env_delete. The two pairs do not
 * mix, and the tests cross them on purpose to see the refusal. Whether the platform runs is
 * process-wide state tied to the shared count, so a test that acquires must release as often, or a
 * later test starts with the platform already running.
 */
#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudPlatform.h"

#include <gtest/gtest.h>

#include <string>

TEST (AudEnv, ReleasingAnEnvironmentMadeByNewOnlyWritesAnError)
{
    aud_env_t* env = nullptr;
    ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOG | AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
    // A copy taken before the release, so that the log and loop pointers can be shown to be the
    // same afterwards, neither cleared nor replaced.
    const aud_env_t before = *env;

    testing::internal::CaptureStderr();
    aud_env_release (env);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "Error: This env cannot be cleaned up using aud_env_release!\n");

    EXPECT_EQ (env->log, before.log);
    EXPECT_EQ (env->loop, before.loop);
    EXPECT_EQ (env->references, 1u);
    EXPECT_EQ (env->flags, before.flags);
    EXPECT_FALSE (aud_platform_is_started());
    EXPECT_EQ (aud_env_delete (env), AUD_SUCCESS);
}

TEST (AudEnv, ThePlatformStartsAtTheFirstSharedAcquireAndStopsAtTheLastRelease)
{
    ASSERT_FALSE (aud_platform_is_started());

    aud_env_t* first = nullptr;
    ASSERT_EQ (aud_env_acquire_shared (&first), AUD_SUCCESS);
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (aud_platform_is_started());
    EXPECT_NE (first->log, nullptr);
    EXPECT_EQ (first->flags, AUD_ENV_OWNS_LOG);
    EXPECT_EQ (first->references, 1u);

    aud_env_t* second = nullptr;
    ASSERT_EQ (aud_env_acquire_shared (&second), AUD_SUCCESS);
    EXPECT_EQ (second, first);
    EXPECT_EQ (first->references, 2u);

    aud_env_release (second);
    EXPECT_TRUE (aud_platform_is_started());
    EXPECT_NE (first->log, nullptr);

    aud_env_release (first);
    EXPECT_FALSE (aud_platform_is_started());
    // The record is read after its last release, so its storage has to outlive the count reaching
    // zero.
    EXPECT_EQ (first->log, nullptr);
    EXPECT_EQ (first->flags, 0u);
    EXPECT_EQ (first->references, 0u);

    // One release too many changes nothing; the next acquire starts again.
    aud_env_release (first);
    EXPECT_EQ (first->references, 0u);
    ASSERT_EQ (aud_env_acquire_shared (&second), AUD_SUCCESS);
    EXPECT_TRUE (aud_platform_is_started());
    EXPECT_NE (second->log, nullptr);
    aud_env_release (second);
    EXPECT_FALSE (aud_platform_is_started());

    EXPECT_EQ (aud_env_acquire_shared (nullptr), AUD_ERR_INVALIDPARAMETER);
    aud_env_release (nullptr);
}

TEST (AudEnv, NewMakesWhatItsFlagsAskFor)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t expectedFlags;
        bool log;
        bool loop;
    };

    // The expected flags are sums: 9 is there whatever was asked for, a logger adds 2 and an event
    // loop adds 4, so both give 9 + 2 + 4 = 15.
    const Case cases[] = {
        { "nothing", 0, 9, false, false },
        { "a logger", AUD_ENV_CREATE_LOG, 11, true, false },
        { "an event loop", AUD_ENV_CREATE_LOOP, 13, false, true },
        { "both", AUD_ENV_CREATE_LOG | AUD_ENV_CREATE_LOOP, 15, true, true },
    };

    for (const auto& c : cases)
    {
        aud_env_t* env = nullptr;
        ASSERT_EQ (aud_env_new (c.flags, &env), AUD_SUCCESS) << c.name;
        EXPECT_EQ (env->flags, c.expectedFlags) << c.name;
        EXPECT_EQ (env->references, 1u) << c.name;
        EXPECT_EQ (env->log != nullptr, c.log) << c.name;
        EXPECT_EQ (env->loop != nullptr, c.loop) << c.name;
        EXPECT_EQ (aud_env_delete (env), AUD_SUCCESS) << c.name;
    }

    EXPECT_EQ (aud_env_new (0, nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST (AudEnv, DeleteTakesOnlyEnvironmentsMadeByNew)
{
    // This record is on the stack and did not come from aud_env_new, so the delete has to refuse
    // it before freeing anything.
    aud_env_t own {};
    EXPECT_EQ (aud_env_delete (&own), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_env_delete (nullptr), AUD_ERR_INVALIDPARAMETER);

    aud_env_t* shared = nullptr;
    ASSERT_EQ (aud_env_acquire_shared (&shared), AUD_SUCCESS);
    EXPECT_EQ (aud_env_delete (shared), AUD_ERR_INVALIDPARAMETER);
    // The refused delete leaves the reference in place, so this release is still needed to stop
    // the platform.
    aud_env_release (shared);

    // A record of the caller's own is not counted: releasing it does nothing.
    testing::internal::CaptureStderr();
    aud_env_release (&own);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
}
