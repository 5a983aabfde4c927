#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudSockets.h"
#include "dante_api/CmmClient.h"
#include "dante_api/DapiRuntime.h"
#include "dante_api/Dgcp2Client.h"

#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "FakeCmmServer.h"
#include "FakeDanteClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /**
        A dgcp2 client with one request slot in an environment of its own on
        the fake clock, whose socket is connected to a fake manager; its
        events are recorded.
    */
    class Dgcp2World
    {
    public:
        // Builds from the bottom up: the runtime and the client need the environment, and the
        // later init call needs the connected socket. The log recorder is hooked in before the
        // runtime is made.
        Dgcp2World()
        {
            aud_env_new (AUD_ENV_CREATE_LOOP, &env);
            env->log = log.get();
            dapi_runtime_new (env, &runtime);

            aud_sockaddr_t address {};
            aud_sockaddr_from_text (&address, AUD_AF_INET, "127.0.0.1", server.getPort());
            aud_socket_open_connected (&socket, &address);
            aud_socket_set_nonblocking (socket, 0);

            dgcp2_client_new (env, 2, 1, &client);
            // The callback is a plain function without captures, so the context is its one way
            // back to this world.
            dgcp2_client_set_context (client, this);
            dgcp2_client_set_event_callback (client, [] (dgcp2_client_t* c, const dgcp2_event_t* event)
            {
                // A copy is stored, so the test can read the event's fields after the callback has
                // returned.
                static_cast<Dgcp2World*> (dgcp2_client_get_context (c))->events.push_back (*event);
            });
        }

        ~Dgcp2World()
        {
            // Takes down in reverse: the client goes before the socket it was given, and the
            // runtime before its environment.
            dgcp2_client_delete (client);
            aud_socket_close (&socket);
            dapi_runtime_delete (runtime);
            env->log = nullptr;
            aud_env_delete (env);
        }

        // Moves in steps of 1000 with a loop turn after each, so a timer fires in the second it
        // falls due and not after one big jump.
        void advanceSeconds (int seconds)
        {
            for (int i = 0; i < seconds; ++i)
            {
                clock.advance (1000);
                DanteLoopPump::turn (runtime, 0);
            }
        }

        FakeDanteClock clock;
        DanteApiTest::LogRecorder log;
        FakeCmmServer server;
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;
        aud_socket_t socket = AUD_SOCKET_INVALID;
        dgcp2_client_t* client = nullptr;
        std::vector<dgcp2_event_t> events;

    private:
        // A copy would hold the same handles and delete them twice.
        Dgcp2World (const Dgcp2World&) = delete;
        Dgcp2World& operator= (const Dgcp2World&) = delete;
    };
}

//==============================================================================
TEST (Dgcp2Client, ThirtyOneSecondsOfSilenceReachTheCallbackAsFlagsThreeWithTimedOut)
{
    Dgcp2World world;
    ASSERT_EQ (dgcp2_client_init (world.client, nullptr, nullptr, world.socket, true, false, nullptr), AUD_SUCCESS);
    const aud_timeval_t interval { 10, 0 }, timeout { 31, 0 };
    EXPECT_EQ (dgcp2_client_set_keepalives (world.client, 0, &interval, &timeout), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dgcp2_client_set_keepalives (world.client, CMM_PROTOCOL, nullptr, &timeout), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ (dgcp2_client_set_keepalives (world.client, CMM_PROTOCOL, &interval, &timeout), AUD_SUCCESS);

    // 30 seconds are still inside the 31-second timeout, although three 10-second intervals have
    // passed without an answer.
    world.advanceSeconds (30);
    EXPECT_TRUE (world.events.empty());

    world.advanceSeconds (1);
    ASSERT_EQ (world.events.size(), 1u);
    EXPECT_EQ (world.events[0].flags, 3u);
    EXPECT_EQ (world.events[0].error, AUD_ERR_TIMEDOUT);
    EXPECT_EQ (dgcp2_client_get_state (world.client), DGCP2_STATE_DISCONNECTED);
}

TEST (Dgcp2Client, RequestsAreCheckedAgainstTheConnectionState)
{
    struct Case
    {
        const char* name;
        bool connectRequired;
        uint32_t state;
        uint16_t opcode;
        aud_error_t expected;
    };

    // Where a connect is required, the state decides and a mismatch gives AUD_ERR_INVALIDSTATE.
    // Where it is not, the connect and disconnect opcodes are themselves wrong and give
    // AUD_ERR_INVALIDPARAMETER.
    const Case cases[] {
        { "disconnected, not a connect", true, DGCP2_STATE_DISCONNECTED, CMM_OPCODE_SET_CONFIG, AUD_ERR_INVALIDSTATE },
        { "connecting, not a disconnect", true, DGCP2_STATE_CONNECTING, DGCP2_OPCODE_CONNECT, AUD_ERR_INVALIDSTATE },
        { "disconnecting, a request", true, DGCP2_STATE_DISCONNECTING, CMM_OPCODE_SET_CONFIG, AUD_ERR_INVALIDSTATE },
        { "connected, a second connect", true, DGCP2_STATE_CONNECTED, DGCP2_OPCODE_CONNECT, AUD_ERR_INVALIDSTATE },
        { "no exchange, a connect", false, DGCP2_STATE_CONNECTED, DGCP2_OPCODE_CONNECT, AUD_ERR_INVALIDPARAMETER },
        { "no exchange, a disconnect", false, DGCP2_STATE_DISCONNECTED, DGCP2_OPCODE_DISCONNECT, AUD_ERR_INVALIDPARAMETER },
        { "connected, a request", true, DGCP2_STATE_CONNECTED, CMM_OPCODE_SET_CONFIG, AUD_SUCCESS },
    };

    for (const auto& c : cases)
    {
        Dgcp2World world;
        ASSERT_EQ (dgcp2_client_init (world.client, nullptr, nullptr, world.socket, c.connectRequired, false, nullptr),
                   AUD_SUCCESS) << c.name;
        // Set by hand, which spares the exchange with the server that would lead to this state.
        world.client->state = c.state;

        dgcp2_request_t* request = nullptr;
        ASSERT_EQ (dgcp2_client_acquire_request (world.client, &request), AUD_SUCCESS) << c.name;
        // The opcode sits at bytes 6 and 7 of the header, high byte first.
        aud_write_be16 (request->message + 6, c.opcode);
        EXPECT_EQ (dgcp2_client_send_request (world.client, request), c.expected) << c.name;
        // A refused request must not reach the server either; the long wait is for the accepted
        // one.
        EXPECT_EQ (world.server.receive (c.expected == AUD_SUCCESS ? 2000 : 0).has_value(), c.expected == AUD_SUCCESS) << c.name;
    }
}

TEST (Dgcp2Client, TheOneRequestSlotIsTakenOnceAndAClientWithoutSlotsHasNone)
{
    Dgcp2World world;
    dgcp2_request_t* request = nullptr;
    ASSERT_EQ (dgcp2_client_acquire_request (world.client, &request), AUD_SUCCESS);
    dgcp2_request_t* second = nullptr;
    // A taken slot gives AUD_ERR_NOBUFS, a shortage that a release ends, while a client made with
    // 0 slots gives AUD_ERR_NOTFOUND below.
    EXPECT_EQ (dgcp2_client_acquire_request (world.client, &second), AUD_ERR_NOBUFS);
    dgcp2_client_release_request (world.client, request);
    EXPECT_EQ (dgcp2_client_acquire_request (world.client, &second), AUD_SUCCESS);
    EXPECT_EQ (second, request);

    dgcp2_client_t* slotless = nullptr;
    ASSERT_EQ (dgcp2_client_new (world.env, 1, 0, &slotless), AUD_SUCCESS);
    EXPECT_EQ (dgcp2_client_acquire_request (slotless, &request), AUD_ERR_NOTFOUND);
    dgcp2_client_delete (slotless);

    EXPECT_EQ (dgcp2_client_new (world.env, 3, 1, &slotless), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dgcp2_client_init (world.client, nullptr, nullptr, AUD_SOCKET_INVALID, true, false, nullptr),
               AUD_ERR_INVALIDPARAMETER);
}

TEST (Dgcp2Client, MessagesFromAnyoneButTheServerRecordAreDropped)
{
    Dgcp2World world;
    aud_sockaddr_t server {}, stranger {};
    aud_sockaddr_from_text (&server, AUD_AF_INET, "127.0.0.1", world.server.getPort());
    // Same host, next port: a different port alone is enough to make the sender a stranger.
    aud_sockaddr_from_text (&stranger, AUD_AF_INET, "127.0.0.1", (uint16_t) (world.server.getPort() + 1));
    ASSERT_EQ (dgcp2_client_init (world.client, nullptr, nullptr, world.socket, false, false, &server), AUD_SUCCESS);
    world.client->state = DGCP2_STATE_CONNECTED;

    FakeCmmServer::Message event (CMM_EVENT_INTERFACES, DGCP2_STATUS_EVENT);
    const auto bytes = event.wire();
    // Handing the bytes over directly lets the test pick the sender, which the connected socket
    // would fix.
    dgcp2_client_process_message (world.client, bytes.data(), bytes.size(), &stranger);
    EXPECT_TRUE (world.events.empty());

    dgcp2_client_process_message (world.client, bytes.data(), bytes.size(), &server);
    ASSERT_EQ (world.events.size(), 1u);
    EXPECT_EQ (world.events[0].flags, (uint32_t) DGCP2_EVENT_MESSAGE);
    EXPECT_EQ (world.events[0].length, bytes.size());
}
