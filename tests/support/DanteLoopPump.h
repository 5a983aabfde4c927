#pragma once

#include "dante_api/DapiRuntime.h"

#include <chrono>
#include <functional>

/**
    Drives a Dante API runtime as the Dante processing thread does: collect
    the sockets, wait for them (at most 50 ms a turn), run a processing
    pass; until a condition holds or a real-time deadline passes. For tests
    whose API objects talk over real loopback sockets.

    Header-only: tests that use it link harborline_dante_api. Call it on the
    thread that runs the API.
*/
namespace DanteLoopPump
{
    constexpr int turnMilliseconds = 50;

    /** One turn: collect, wait up to waitMilliseconds, process. The first error, else 0. */
    inline aud_error_t turn (dapi_runtime_t* runtime, int waitMilliseconds = turnMilliseconds)
    {
        dapi_sockets_t sockets;
        dapi_sockets_clear (&sockets);

        auto error = dapi_runtime_get_sockets (runtime, &sockets, nullptr);

        if (error == 0)
            error = dapi_sockets_wait (&sockets, waitMilliseconds);

        if (error == 0)
            error = dapi_runtime_process_sockets (runtime, &sockets);

        return error;
    }

    /** Turns until the condition holds (true) or timeoutMilliseconds of real
        time have passed, or a turn fails (false). The condition is checked
        before the first turn. */
    inline bool until (dapi_runtime_t* runtime, const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= deadline || turn (runtime) != 0)
                return false;
        }

        return true;
    }
}
