// One turn of the Dante API's event loop as the Dante processing thread runs
// it every 50 ms, without the wait itself: collect the registered sockets and
// the longest wait, then a processing pass over the few found ready. Beside
// it, the plain way: a hash map of handlers, its keys copied out and the
// ready ones looked up and called.

#include "support/PairedTiming.h"

#include "dante_api/DapiRuntime.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace
{
    constexpr int registeredSockets = 256;
    constexpr int readySockets = 8;
    constexpr int timers = 16;
    constexpr aud_socket_t firstSocket = 1000;

    void countCall (int, aud_socket_t, int, void* context)
    {
        ++*static_cast<long*> (context);
    }

    void neverFires (int, aud_timer_t*) {}

    void eventLoopTurn (benchmark::State& state)
    {
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;

        if (aud_env_new (AUD_ENV_CREATE_LOOP, &env) != 0 || dapi_runtime_new (env, &runtime) != 0)
            return HarborlineBench::failBenchmark (state, "cannot make the runtime");

        long calls = 0;

        for (aud_socket_t socket = firstSocket; socket < firstSocket + registeredSockets; ++socket)
            aud_event_loop_set_socket (env->loop, socket, AUD_INTEREST_READ, &countCall, &calls, AUD_SOCKET_ADD_ONLY);

        const aud_timeval_t hour { 3600, 0 };

        for (int i = 0; i < timers; ++i)
        {
            aud_timer_t* timer = nullptr;
            aud_timer_new_recurring (env->loop, &neverFires, nullptr, &hour, nullptr, &timer);
        }

        std::unordered_map<int, std::function<void()>> handlers;
        long plainCalls = 0;

        for (int socket = firstSocket; socket < firstSocket + registeredSockets; ++socket)
            handlers.emplace (socket, [&plainCalls] { ++plainCalls; });

        std::vector<int> keys;
        keys.reserve (handlers.size());

        dapi_sockets_t sockets;
        PairedTiming timing (state);

        for (auto _ : state)
        {
            timing.baseline ([&]
            {
                keys.clear();

                for (const auto& entry : handlers)
                    keys.push_back (entry.first);

                for (int i = 0; i < readySockets; ++i)
                    handlers[firstSocket + i * 31]();

                benchmark::DoNotOptimize (keys.data());
            });

            timing.measure ([&]
            {
                dapi_sockets_clear (&sockets);
                aud_timeval_t wait {};
                dapi_runtime_get_sockets (runtime, &sockets, &wait);

                // What the wait would have found ready.
                sockets.read.count = readySockets;

                for (int i = 0; i < readySockets; ++i)
                    sockets.read.sockets[i] = firstSocket + i * 31;

                dapi_runtime_process_sockets (runtime, &sockets);
                benchmark::DoNotOptimize (wait);
            });
        }

        if (calls != plainCalls)
            return HarborlineBench::failBenchmark (state, "the loop served other sockets than the plain way");

        state.SetItemsProcessed (state.iterations() * readySockets);
        timing.reportTime();

        dapi_runtime_delete (runtime);
        aud_env_delete (env);
    }
}

BENCHMARK (eventLoopTurn)->UseManualTime();
