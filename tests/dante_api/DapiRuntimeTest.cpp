/*
 * Checks what one pass of the runtime does: how long a caller may wait beforehand, which callbacks
 * run and in what order, which sockets are served and who owns the loop. Most tests hang a Step on
 * a socket, timer, event or deferred call; when it fires, its name goes into a journal that is
 * then compared as a list of strings. Time comes from a fake clock that the tests move by hand, so
 * due times are exact. The journal is a file-wide pointer that the fixture aims at its own vector,
 * so the callbacks may run only between SetUp and TearDown.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudSockets.h"
#include "dante_api/DapiRuntime.h"

#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "FakeDanteClock.h"
#include "XLoopbackUdpPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

using namespace DanteApiTest;

namespace
{
    /** Log of what ran, shared by every kind of callback below. */
    std::vector<std::string>* journal = nullptr;

    // Travels through the C callbacks as a raw context pointer, so it must outlive the
    // registration that carries it. An empty action means that only the name is logged.
    struct Step
    {
        std::string name;
        std::function<void()> action;
    };

    // The name is logged before the action runs, so anything the action sets off appears after it
    // in the journal. The step must not be null.
    void runStep (Step* step)
    {
        journal->push_back (step->name);

        if (step->action)
            step->action();
    }

    // Each kind of callback carries its Step differently: sockets and deferred calls get it as the
    // last argument, a timer gives it up through its accessor, and an event keeps it in its owner
    // field.
    void onSocket (int, aud_socket_t, int, void* context)     { runStep (static_cast<Step*> (context)); }
    void onTimer (int, aud_timer_t* timer)                    { runStep (static_cast<Step*> (aud_timer_get_context (timer))); }
    void onEvent (int, aud_event_t* event)                    { runStep (static_cast<Step*> (event->owner)); }
    void onCall (int, aud_event_loop_t*, uint32_t, void* context) { runStep (static_cast<Step*> (context)); }
    // Stands in for onCall where a call is queued with a null context, which runStep would
    // dereference.
    void ignoreCall (int, aud_event_loop_t*, uint32_t, void*)     {}

    class DapiRuntime : public testing::Test
    {
    protected:
        void SetUp() override
        {
            journal = &ran;
            // The loop is made with the environment, so the runtime only borrows it and the loop
            // pointer below holds until the environment is deleted.
            ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
            ASSERT_EQ (dapi_runtime_new (env, &runtime), AUD_SUCCESS);
            loop = env->loop;
        }

        void TearDown() override
        {
            // The runtime goes first, while the environment and the loop it uses still exist. Both
            // calls must succeed, so every test has to end with no pass under way.
            EXPECT_EQ (dapi_runtime_delete (runtime), AUD_SUCCESS);
            EXPECT_EQ (aud_env_delete (env), AUD_SUCCESS);
            journal = nullptr;
        }

        // Each Step has its own heap allocation, so the returned pointer stays good when the
        // vector grows. The steps live as long as the fixture, which outlasts the loop that refers
        // to them.
        Step* step (const std::string& name, std::function<void()> action = {})
        {
            steps.push_back (std::make_unique<Step> (Step { name, std::move (action) }));
            return steps.back().get();
        }

        aud_timeval_t waitNow()
        {
            // Minus one second is no valid wait, so a call that succeeded without writing its
            // result would show.
            aud_timeval_t wait { -1, 0 };
            EXPECT_EQ (dapi_runtime_get_sockets (runtime, nullptr, &wait), AUD_SUCCESS);
            return wait;
        }

        FakeDanteClock clock;
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;
        aud_event_loop_t* loop = nullptr;
        std::vector<std::string> ran;
        std::vector<std::unique_ptr<Step>> steps;
    };
}

TEST_F (DapiRuntime, TheWaitIsSixtySecondsAtMostAndShorterForWhatFallsDueSooner)
{
    struct Case
    {
        const char* name;
        std::function<void (aud_event_loop_t*)> setUp;
        aud_timeval_t expected;
    };

    // The inner function captures the delay by value and reads the clock only when the case runs.
    // A negative delay gives a due time in the past.
    const auto timerIn = [this] (int64_t milliseconds)
    {
        return [this, milliseconds] (aud_event_loop_t* l)
        {
            aud_timer_t* timer = nullptr;
            const auto due = clock.fromNow (milliseconds);
            ASSERT_EQ (aud_timer_new_once (l, &onTimer, &due, nullptr, nullptr, &timer), AUD_SUCCESS);
        };
    };

    // The wait is the time to the earliest due item, held between 0 and 60 s: 2500 ms becomes 2 s
    // and 500000 us, 70 s is cut to 60, and a timer 1.5 s late gives 0 rather than a negative
    // wait.
    const Case cases[] = {
        { "nothing pending", [] (aud_event_loop_t*) {}, { 60, 0 } },
        { "a timer due in 2.5 s", timerIn (2500), { 2, 500000 } },
        { "a timer due in 70 s", timerIn (70000), { 60, 0 } },
        { "an overdue timer", timerIn (-1500), { 0, 0 } },
        { "a stopped timer", [] (aud_event_loop_t* l)
            {
                aud_timer_t* timer = nullptr;
                ASSERT_EQ (aud_timer_new_stopped (l, &onTimer, nullptr, &timer), AUD_SUCCESS);
            }, { 60, 0 } },
        { "a deferred call queued", [timerIn] (aud_event_loop_t* l)
            {
                // The timer alone would allow 2.5 s. The expected zero shows that a queued call
                // overrides it, since the call can run at once.
                timerIn (2500) (l);
                ASSERT_EQ (aud_deferred_call_add (&l->deferred, nullptr, &ignoreCall, nullptr), AUD_SUCCESS);
            }, { 0, 0 } },
        { "an event with an interval of 300 ms", [] (aud_event_loop_t* l)
            {
                const aud_timeval_t interval { 0, 300000 };
                aud_event_t* event = nullptr;
                ASSERT_EQ (aud_event_list_add (l, &onEvent, nullptr, &interval, &event), AUD_SUCCESS);
            }, { 0, 300000 } },
        { "an event without an interval", [] (aud_event_loop_t* l)
            {
                aud_event_t* event = nullptr;
                // Such an event runs in every pass but does not ask for one, so the wait keeps its
                // full length.
                ASSERT_EQ (aud_event_list_add (l, &onEvent, nullptr, nullptr, &event), AUD_SUCCESS);
            }, { 60, 0 } },
    };

    for (const auto& c : cases)
    {
        // A fresh environment for each case keeps pending items apart; a leftover overdue timer
        // would force every later wait to zero.
        aud_env_t* own = nullptr;
        dapi_runtime_t* ownRuntime = nullptr;
        ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &own), AUD_SUCCESS);
        ASSERT_EQ (dapi_runtime_new (own, &ownRuntime), AUD_SUCCESS);
        c.setUp (own->loop);

        aud_timeval_t wait { -1, 0 };
        EXPECT_EQ (dapi_runtime_get_sockets (ownRuntime, nullptr, &wait), AUD_SUCCESS) << c.name;
        EXPECT_EQ (wait.seconds, c.expected.seconds) << c.name;
        EXPECT_EQ (wait.microseconds, c.expected.microseconds) << c.name;

        // Nothing runs here: pending calls are released with the loop.
        EXPECT_EQ (dapi_runtime_delete (ownRuntime), AUD_SUCCESS) << c.name;
        EXPECT_EQ (aud_env_delete (own), AUD_SUCCESS) << c.name;
    }
}

TEST_F (DapiRuntime, TheWaitShrinksAsTheClockMovesTowardsTheFirstTimer)
{
    aud_timer_t* timer = nullptr;
    const auto due = clock.fromNow (2500);
    ASSERT_EQ (aud_timer_new_once (loop, &onTimer, &due, nullptr, step ("timer"), &timer), AUD_SUCCESS);

    // Of the 2500 ms, 500 are left, which is 0 s and 500000 us.
    clock.advance (2000);
    EXPECT_EQ (waitNow().seconds, 0);
    EXPECT_EQ (waitNow().microseconds, 500000);

    // The clock is now at 2600 ms, 100 past the due time, and the wait stops at zero.
    clock.advance (600);
    EXPECT_EQ (waitNow().microseconds, 0);
    EXPECT_EQ (dapi_runtime_process_sockets (runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ (ran, (std::vector<std::string> { "timer" }));
    // The timer fires once and is then gone, so the wait returns to its maximum.
    EXPECT_EQ (waitNow().seconds, 60);
}

TEST_F (DapiRuntime, TimersFollowTheMonotonicClockWhateverTheWallClockDoes)
{
    aud_timer_t* timer = nullptr;
    const aud_timeval_t second { 1, 0 };
    // With no absolute due time, the one second counts from the current monotonic time.
    ASSERT_EQ (aud_timer_new_once (loop, &onTimer, nullptr, &second, step ("timer"), &timer), AUD_SUCCESS);

    // The system's time is set an hour on, then two hours back.
    clock.wall.seconds += 3600;
    EXPECT_EQ (dapi_runtime_process_sockets (runtime, nullptr), AUD_SUCCESS);
    EXPECT_TRUE (ran.empty());
    EXPECT_EQ (waitNow().seconds, 1);

    // The wall clock now stands an hour behind its start, while the monotonic clock has moved
    // exactly one second. Being due at that very second is enough to fire.
    clock.wall.seconds -= 7200;
    clock.monotonic.seconds += 1;
    EXPECT_EQ (waitNow().seconds, 0);
    EXPECT_EQ (dapi_runtime_process_sockets (runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ (ran, (std::vector<std::string> { "timer" }));
}

TEST_F (DapiRuntime, APassDispatchesFinishesThenRunsDeferredCallsTimersEventsAndDeferredCallsAgain)
{
    SocketPair readable;
    SocketPair writable;
    ASSERT_TRUE (readable.isOpen() && writable.isOpen());
    // Only the first pair needs a datagram: a socket with room in its send buffer is writable as
    // it is.
    ASSERT_TRUE (readable.sendToNear());

    const auto registrations = [this]
    {
        return loop->sockets->interests[AUD_INTEREST_READ].registrations.count
               + loop->sockets->interests[AUD_INTEREST_WRITE].registrations.count;
    };

    // Both socket callbacks clear their own registration while the dispatch is still going through
    // the list. The entry can therefore be freed only once dispatch has finished, which the
    // deferred step checks through the count.
    ASSERT_EQ (aud_event_loop_set_socket (loop, readable.near(), AUD_INTEREST_READ, &onSocket, step ("read", [&]
    {
        aud_event_loop_set_socket (loop, readable.near(), AUD_INTEREST_READ, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);
    }), AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);

    ASSERT_EQ (aud_event_loop_set_socket (loop, writable.near(), AUD_INTEREST_WRITE, &onSocket, step ("write", [&]
    {
        aud_event_loop_set_socket (loop, writable.near(), AUD_INTEREST_WRITE, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);
    }), AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);

    ASSERT_EQ (aud_deferred_call_add (&loop->deferred, nullptr, &onCall, step ("deferred", [&]
    {
        // The end of dispatch has freed both registrations.
        EXPECT_EQ (registrations(), 0u);
    })), AUD_SUCCESS);

    aud_timer_t* timer = nullptr;
    // Due exactly now, so it fires in this pass.
    ASSERT_EQ (aud_timer_new_once (loop, &onTimer, &clock.monotonic, nullptr, step ("timer", [&]
    {
        // Queued after the first round of deferred calls has run. It still runs in the same pass
        // because a second round follows the events.
        aud_deferred_call_add (&loop->deferred, nullptr, &onCall, step ("deferred again"));
    }), &timer), AUD_SUCCESS);

    aud_event_t* event = nullptr;
    ASSERT_EQ (aud_event_list_add (loop, &onEvent, step ("event"), nullptr, &event), AUD_SUCCESS);

    dapi_sockets_t sockets;
    // Collecting adds to what the set already holds, so the set has to start empty.
    dapi_sockets_clear (&sockets);
    ASSERT_EQ (dapi_runtime_get_sockets (runtime, &sockets, nullptr), AUD_SUCCESS);
    EXPECT_EQ (sockets.total, 2u);
    // The wait narrows the set to the sockets that are ready. Both are, so the total stays at two.
    ASSERT_EQ (dapi_sockets_wait (&sockets, 1000), AUD_SUCCESS);
    EXPECT_EQ (sockets.total, 2u);

    EXPECT_EQ (dapi_runtime_process_sockets (runtime, &sockets), AUD_SUCCESS);
    EXPECT_EQ (ran, (std::vector<std::string> { "read", "write", "deferred", "timer", "event", "deferred again" }));
    EXPECT_FALSE (aud_deferred_calls_pending (&loop->deferred));

    // The event runs in every pass; nothing else is left.
    ran.clear();
    EXPECT_EQ (dapi_runtime_process_sockets (runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ (ran, (std::vector<std::string> { "event" }));
    EXPECT_EQ (aud_event_list_remove (event), AUD_SUCCESS);
}

TEST_F (DapiRuntime, APassCannotStartInsideAnother)
{
    aud_timer_t* timer = nullptr;
    // From inside a callback, a second pass and both deletions are refused. The refusals must
    // leave everything intact, because TearDown expects the same deletions to succeed.
    ASSERT_EQ (aud_timer_new_once (loop, &onTimer, &clock.monotonic, nullptr, step ("nested", [&]
    {
        EXPECT_EQ (dapi_runtime_process_sockets (runtime, nullptr), AUD_ERR_INVALIDSTATE);
        EXPECT_EQ (dapi_runtime_delete (runtime), AUD_ERR_INVALIDSTATE);
        EXPECT_EQ (aud_env_delete (env), AUD_ERR_INVALIDSTATE);
    }), &timer), AUD_SUCCESS);

    EXPECT_EQ (dapi_runtime_process_sockets (runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ (ran.size(), 1u);

    EXPECT_EQ (dapi_runtime_process_sockets (nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dapi_runtime_get_sockets (nullptr, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    // Deleting a null runtime is an error with its own code, not a silent success.
    EXPECT_EQ (dapi_runtime_delete (nullptr), AUD_ERR_NOTINITIALISED);
}

TEST_F (DapiRuntime, ServesOnlyTheSocketsTheWaitFoundReady)
{
    SocketPair quiet;
    SocketPair busy;
    ASSERT_TRUE (quiet.isOpen() && busy.isOpen());

    // The lambda copies the pointer, as the loop variable is gone by the time the callback runs.
    for (const auto* pair : { &quiet, &busy })
        ASSERT_EQ (aud_event_loop_set_socket (loop, pair->near(), AUD_INTEREST_READ, &onSocket,
                                              step (pair == &quiet ? "quiet" : "busy", [pair] { pair->receiveAtNear(); }),
                                              AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);

    dapi_sockets_t sockets;
    dapi_sockets_clear (&sockets);
    ASSERT_EQ (dapi_runtime_get_sockets (runtime, &sockets, nullptr), AUD_SUCCESS);
    // Collecting a second time into the same set must not list a socket twice: the total stays at
    // two.
    ASSERT_EQ (dapi_runtime_get_sockets (runtime, &sockets, nullptr), AUD_SUCCESS);
    EXPECT_EQ (sockets.total, 2u);
    EXPECT_EQ (sockets.read.count, 2u);

    // The wait overwrites the set it is given. Without this copy the idle wait would leave nothing
    // for the second one to watch.
    auto nothingReady = sockets;
    ASSERT_EQ (dapi_sockets_wait (&nothingReady, 10), AUD_SUCCESS);
    EXPECT_EQ (nothingReady.total, 0u);

    ASSERT_TRUE (busy.sendToNear());
    ASSERT_EQ (dapi_sockets_wait (&sockets, 1000), AUD_SUCCESS);
    EXPECT_EQ (sockets.total, 1u);
    ASSERT_EQ (sockets.read.count, 1u);
    // Ready sockets are moved to the front: "busy" was registered second but now has index 0.
    EXPECT_EQ (sockets.read.sockets[0], busy.near());

    EXPECT_EQ (dapi_runtime_process_sockets (runtime, &sockets), AUD_SUCCESS);
    EXPECT_EQ (ran, (std::vector<std::string> { "busy" }));
}

TEST_F (DapiRuntime, WaitsOnSocketsNumberedPastTheSelectLimit)
{
    rlimit limit {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &limit), 0);
    const rlimit previous = limit;

    // Only the soft limit is raised, and only if the hard limit allows it. A limit of 1200 leaves
    // room for a descriptor from 1100 up.
    if (limit.rlim_cur < 1200)
    {
        if (limit.rlim_max < 1200)
        {
            GTEST_SKIP() << "the process may not open descriptors past 1200";
        }

        limit.rlim_cur = 1200;
        ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &limit), 0);
    }

    SocketPair pair;
    ASSERT_TRUE (pair.isOpen());
    // F_DUPFD returns the lowest free descriptor that is at least 1100, beyond the usual 1024 of
    // an fd_set. It shares the socket of the pair, so a datagram sent to the pair makes it
    // readable too.
    const int high = fcntl (pair.near(), F_DUPFD, 1100);
    ASSERT_GE (high, 1100);

    ASSERT_EQ (aud_event_loop_set_socket (loop, high, AUD_INTEREST_READ, &onSocket, step ("high"), AUD_SOCKET_ADD_ONLY),
               AUD_SUCCESS);
    ASSERT_TRUE (pair.sendToNear());
    EXPECT_TRUE (DanteLoopPump::until (runtime, [this] { return ! ran.empty(); }, 2000));
    // The step never reads the datagram, so the socket stays readable and the callback may run
    // more than once. Hence only the first entry is compared.
    EXPECT_EQ (ran.front(), "high");

    // The registration goes before the descriptor is closed, so the loop never watches a closed
    // number that the system could hand out again.
    aud_event_loop_set_socket (loop, high, AUD_INTEREST_READ, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);
    close (high);
    setrlimit (RLIMIT_NOFILE, &previous);
}

TEST_F (DapiRuntime, ALoopPumpDeliversALoopbackDatagram)
{
    aud_socket_t socket = AUD_SOCKET_INVALID;
    ASSERT_EQ (aud_socket_open (&socket, AUD_AF_INET), AUD_SUCCESS);
    aud_sockaddr_t address {};
    // Port 0 lets the system pick a free port at bind; the local name read back afterwards tells
    // which one.
    ASSERT_EQ (aud_sockaddr_from_text (&address, AUD_AF_INET, "127.0.0.1", 0), AUD_SUCCESS);
    ASSERT_EQ (aud_socket_bind (socket, &address), AUD_SUCCESS);
    ASSERT_EQ (aud_socket_get_local_name (socket, &address), AUD_SUCCESS);

    std::string received;
    ASSERT_EQ (aud_event_loop_set_socket (loop, socket, AUD_INTEREST_READ, &onSocket, step ("datagram", [&]
    {
        char buffer[64];
        // Holds the capacity on the way in and the number of bytes received on the way out.
        size_t length = sizeof (buffer);

        if (aud_socket_recv (socket, buffer, &length) == AUD_SUCCESS)
            received.assign (buffer, length);
    }), AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);

    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());
    // The address keeps its port in network byte order, while the peer is given it in host order.
    ASSERT_TRUE (peer.send (ntohs (address.in.port), { 'h', 'i' }));

    EXPECT_TRUE (DanteLoopPump::until (runtime, [&] { return ! received.empty(); }, 2000));
    EXPECT_EQ (received, "hi");

    aud_event_loop_set_socket (loop, socket, AUD_INTEREST_READ, nullptr, nullptr, AUD_SOCKET_MODIFY_ONLY);
    aud_socket_close (&socket);
}

TEST (DapiRuntimeEnvironment, MakesALoopForAnEnvironmentWithoutOneAndFreesIt)
{
    // This environment has no loop, so the runtime makes one and stores it there. Having made it,
    // the runtime also frees it and sets the pointer back to null.
    aud_env_t bare {};
    dapi_runtime_t* runtime = nullptr;
    ASSERT_EQ (dapi_runtime_new (&bare, &runtime), AUD_SUCCESS);
    ASSERT_NE (bare.loop, nullptr);
    EXPECT_EQ (runtime->loop, bare.loop);
    EXPECT_EQ (dapi_runtime_delete (runtime), AUD_SUCCESS);
    EXPECT_EQ (bare.loop, nullptr);

    aud_env_t* env = nullptr;
    ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
    auto* loop = env->loop;
    ASSERT_EQ (dapi_runtime_new (env, &runtime), AUD_SUCCESS);
    EXPECT_EQ (runtime->loop, loop);
    EXPECT_EQ (dapi_runtime_delete (runtime), AUD_SUCCESS);
    // A loop that was there before the runtime survives it and is left to the environment.
    EXPECT_EQ (env->loop, loop);
    EXPECT_EQ (aud_env_delete (env), AUD_SUCCESS);

    EXPECT_EQ (dapi_runtime_new (nullptr, &runtime), AUD_ERR_INVALIDPARAMETER);
}
