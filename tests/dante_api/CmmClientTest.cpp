/*
 * Runs a CMM client against a fake manager on the loopback address, with a fake clock deciding
 * when its timers fall due. A test builds a CmmWorld, calls init, then usually connect, and from
 * there plays the manager by sending answers or events while the runtime's loop is pumped. The
 * client reports back through one event callback, which appends to a list, and through log lines;
 * the tests wait on one or the other because nothing arrives until the loop turns. The cases cover
 * connecting, configuration requests, keep-alives and timeouts, incoming message checks and loss
 * of the server.
 */
#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudPlatform.h"
#include "dante_api/AudSockets.h"
#include "dante_api/CmmClient.h"
#include "dante_api/DapiHandle.h"
#include "dante_api/DapiRuntime.h"

#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "FakeCmmServer.h"
#include "FakeDanteClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // One limit for both directions of waiting: the loop pump in pumpUntil and the fake server's
    // receives.
    constexpr int timeLimit = 3000;

    /** What the callbacks of a dgcp2 or CMM client reported. */
    struct Reported
    {
        // Flags of one callback; several changes can arrive combined in a single event, so tests
        // compare either the exact value or a subset through hasFlags.
        uint32_t flags;
        aud_error_t result;
        // Read from the client inside the callback, so it shows the state in force when the event
        // was raised, whatever transitions follow.
        uint32_t state;
    };

    /**
        A CMM client in an environment of its own, pointed at a fake manager:
        a recording logger, an event loop driven by a runtime on the fake
        clock, and a domain provider in mode 2.
    */
    class CmmWorld
    {
    public:
        // The mode is what the provider's first callback returns. With the default 2 a client is
        // created; with 3 the client pointer stays null, and such a world must not be initialised
        // or connected.
        explicit CmmWorld (int mode = 2)
            : providerMode (mode)
        {
            aud_env_new (AUD_ENV_CREATE_LOOP, &env);
            // Attached before the runtime and the client are created, so the recorder is in place
            // for whatever they log.
            env->log = log.get();
            dapi_runtime_new (env, &runtime);

            // The lambdas capture nothing, as C function pointers require, and reach their world
            // through the context pointer. The table itself holds no state of a world, so one
            // static copy serves them all and outlives each provider.
            static const dapi_domain_provider_callbacks_t callbacks {
                [] (void* context) { return static_cast<CmmWorld*> (context)->providerMode; },
                [] (void*, aud_id_t* id, uint32_t* status)
                {
                    *id = aud_id_adhoc();
                    *status = 0;
                },
                [] (void*) -> uint32_t { return 1; },
                [] (void*) -> void* { return nullptr; },
                [] (void*, uint16_t, const void*) -> aud_error_t { return AUD_ERR_NOTCONN; }
            };

            dapi_domain_provider_new (&callbacks, this, 1, &provider);
            client = cmm_client_new_common (env, provider);

            // A refused client is a valid outcome here, which the mode 3 test checks, so the setup
            // is skipped rather than treated as an error.
            if (client != nullptr)
            {
                // Must come before init, which connects the socket to this port.
                cmm_client_set_port (client, server.getPort());
                cmm_client_set_context (client, this);
                // The callback finds its world through the client's context, so the context has to
                // be set before any event can be raised.
                cmm_client_set_event_callback (client, [] (cmm_client_t* c, const cmm_client_event_t* event)
                {
                    auto& self = *static_cast<CmmWorld*> (cmm_client_get_context (c));
                    self.events.push_back ({ event->flags, event->result, cmm_client_get_state (c) });
                });
            }
        }

        // Deletes in the reverse order of creation: the client uses the provider and the
        // environment, and the runtime was made on the environment, which therefore goes last. The
        // logger, clock and server are members and outlive this body.
        ~CmmWorld()
        {
            cmm_client_delete (client);
            dapi_domain_provider_delete (provider);
            dapi_runtime_delete (runtime);
            env->log = nullptr;
            aud_env_delete (env);
        }

        bool init() { return cmm_client_init (client, "Conmon Manager Client") == AUD_SUCCESS; }

        // The condition is tested against state that changes while the loop runs, so callers
        // capture by reference; a captured copy would never change.
        bool pumpUntil (const std::function<bool()>& condition)
        {
            return DanteLoopPump::until (runtime, condition, timeLimit);
        }

        void pumpFor (int turns = 4)
        {
            for (int i = 0; i < turns; ++i)
                DanteLoopPump::turn (runtime, 20);
        }

        /** Moves the clock on in steps of a second, running the loop after each. */
        void advanceSeconds (int seconds)
        {
            // Single seconds let a timer run close to the moment it falls due. One jump over the
            // whole span would make timers late, which the client treats differently; the delayed
            // timer test relies on that.
            for (int i = 0; i < seconds; ++i)
            {
                clock.advance (1000);
                DanteLoopPump::turn (runtime, 0);
            }
        }

        /** Sends connect and answers it with the status (and system info when it succeeds). */
        bool connect (uint16_t status = DGCP2_STATUS_SUCCESS)
        {
            // True means that an answer was processed, not that the manager accepted: a refusal
            // with status 130 also returns true, and the caller has to check the event's result.
            // False means that the request could not be sent, did not arrive or was not answered
            // in time.
            if (cmm_client_connect (client) != AUD_SUCCESS)
                return false;

            const auto request = server.receiveOpcode (CMM_OPCODE_CONNECT, timeLimit);

            if (! request)
                return false;

            // The answer is built from the received request so that it matches the one the client
            // has outstanding; the request therefore has to be read from the server first.
            auto answer = FakeCmmServer::responseTo (*request, status);

            if (status == DGCP2_STATUS_SUCCESS)
                FakeCmmServer::writeSystemInfo (answer, 2);

            // Counted after the connect call, which has already raised its own event for the
            // connecting state. Counting earlier would let that event end the wait before the
            // answer was read.
            const auto before = events.size();
            return server.send (answer) && pumpUntil ([&] { return events.size() > before; });
        }

        /** Sends an event message and runs the loop until it has been read. */
        bool sendEvent (FakeCmmServer::Message& message)
        {
            // Waits for a log line instead of an event, because some messages rightly raise none:
            // a repeated interface list, or an event before the connection. The line count taken
            // first keeps an older, identical line from ending the wait. The text must match the
            // client's log message exactly.
            const auto linesBefore = log.lines.size();
            return server.send (message) && pumpUntil ([&] { return loggedSince (linesBefore, "dgcp2_client_process: read a message"); });
        }

        bool logged (const std::string& text) const { return loggedSince (0, text); }

        bool loggedSince (size_t first, const std::string& text) const
        {
            // The start is clamped to the number of lines, so a position past the end searches an
            // empty range and gives false instead of forming an invalid iterator.
            return std::any_of (log.lines.begin() + (long) std::min (first, log.lines.size()), log.lines.end(),
                                [&] (const DanteApiTest::LoggedLine& line) { return line.text.find (text) != std::string::npos; });
        }

        // Clock, recorder and server are declared first so that they exist when the constructor
        // body uses them, and they are destroyed after the destructor body has deleted the client.
        FakeDanteClock clock;
        DanteApiTest::LogRecorder log;
        FakeCmmServer server;
        int providerMode;
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;
        dapi_domain_provider_t* provider = nullptr;
        cmm_client_t* client = nullptr;
        std::vector<Reported> events;

    private:
        // The client and the provider hold this object's address as their context and the
        // destructor frees raw pointers, so a copy would share both and delete them twice.
        CmmWorld (const CmmWorld&) = delete;
        CmmWorld& operator= (const CmmWorld&) = delete;
    };

    FakeCmmServer::Message interfaceList (const std::vector<cmm_interface_t>& entries)
    {
        FakeCmmServer::Message message (CMM_EVENT_INTERFACES, DGCP2_STATUS_EVENT);
        FakeCmmServer::writeInterfaceList (message, entries);
        return message;
    }

    // With the defaults this is an unsolicited event. Passing the set-config opcode, a status and
    // the sequence of a received request turns the same record into the answer to that request.
    FakeCmmServer::Message systemRecord (const std::vector<cmm_process_t>& processes, uint16_t opcode = CMM_EVENT_SYSTEM,
                                         uint16_t status = DGCP2_STATUS_EVENT, uint16_t sequence = 0)
    {
        FakeCmmServer::Message message (opcode, status, sequence);
        cmm_config_t current {};
        current.count = 1;
        current.interfaces[0] = FakeCmmServer::makeInterface ("eth0", 1);
        FakeCmmServer::writeSystem (message, CMM_SYSTEM_STATUS_READY, "studio-host", current, nullptr, processes);
        return message;
    }

    // Carries the id of the running test process, which is how the client recognises its own
    // entry; the flag given here is the value that then appears in ownFlag.
    cmm_process_t ownProcess (uint32_t flag)
    {
        cmm_process_t process {};
        std::strcpy (process.name, "harborline");
        aud_get_process_id (&process.processId);
        process.flag = flag;
        return process;
    }

    // Its flag is 1 too, so a client that took the flag from any entry without comparing process
    // ids would fail the test that expects 0.
    cmm_process_t otherProcess()
    {
        cmm_process_t process {};
        std::strcpy (process.name, "other");
        process.processId = 1;
        process.flag = 1;
        return process;
    }

    // Needs all the requested bits and tolerates extra ones: event flags 5 satisfy a request for
    // 4, but not one for 6, since 5 & 6 is 4.
    bool hasFlags (const Reported& event, uint32_t flags) { return (event.flags & flags) == flags; }
}

//==============================================================================
TEST (CmmClient, IsMadeOnlyOnAHandleWhoseModeAllowsIt)
{
    EXPECT_EQ (cmm_client_new (nullptr), nullptr);

    // Same setup as the other worlds apart from the mode, so the mode alone accounts for the
    // missing client.
    CmmWorld refused (3);
    EXPECT_EQ (refused.client, nullptr);

    dapi_t* handle = nullptr;
    ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);
    // Uses the public constructor on a full handle, where CmmWorld goes through
    // cmm_client_new_common with a provider of its own.
    auto* client = cmm_client_new (handle);
    EXPECT_NE (client, nullptr);
    // The config exists from creation on, for the caller to fill in, whereas the system record is
    // null until the manager has sent one.
    EXPECT_NE (cmm_client_get_config (client), nullptr);
    EXPECT_EQ (cmm_client_get_system (client), nullptr);
    cmm_client_delete (client);
    dapi_delete (handle);

    EXPECT_EQ (cmm_client_init (nullptr, "x"), AUD_ERR_INVALIDPARAMETER);
}

TEST (CmmClient, InitConnectsToTheServerPortWithAZeroIdAndItsLocalPort)
{
    CmmWorld world;
    ASSERT_TRUE (world.server.isReady());
    ASSERT_TRUE (world.init());
    EXPECT_TRUE (world.logged ("cmm_client_init: opened cmm client socket"));

    sockaddr_in peer {};
    socklen_t size = sizeof (peer);
    // getpeername fails on an unconnected socket, so success alone shows that init connects it.
    // The expected address 0x7F000001 is 127.0.0.1.
    ASSERT_EQ (getpeername (world.client->socket, reinterpret_cast<sockaddr*> (&peer), &size), 0);
    EXPECT_EQ (ntohl (peer.sin_addr.s_addr), 0x7F000001u);
    EXPECT_EQ (ntohs (peer.sin_port), world.server.getPort());

    aud_sockaddr_t local {};
    ASSERT_EQ (aud_socket_get_local_name (world.client->socket, &local), AUD_SUCCESS);
    const uint8_t zero[8] {};
    // The client identifies itself by port rather than by address: the eight id bytes stay zero
    // and idPort holds the socket's own local port.
    EXPECT_EQ (std::memcmp (world.client->dgcp2->idBytes, zero, 8), 0);
    EXPECT_EQ (world.client->dgcp2->idPort, aud_sockaddr_get_port (&local));
    // A connected socket is not yet a session with the manager; that takes the connect request and
    // its answer.
    EXPECT_EQ (cmm_client_get_state (world.client), CMM_CLIENT_STATE_DISCONNECTED);
}

TEST (CmmClient, ConnectGoesThroughConnectingToConnectedAndKeepsTheSystemInfo)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_EQ (cmm_client_connect (world.client), AUD_SUCCESS);
    // The first event is raised inside the connect call itself, before the loop has turned once.
    ASSERT_EQ (world.events.size(), 1u);
    EXPECT_EQ (world.events[0].flags, CMM_EVENT_STATE_CHANGED);
    EXPECT_EQ (world.events[0].state, CMM_CLIENT_STATE_CONNECTING);

    EXPECT_EQ (cmm_client_connect (world.client), AUD_ERR_INVALIDSTATE) << "a second connect before the answer";

    const auto request = world.server.receiveOpcode (CMM_OPCODE_CONNECT, timeLimit);
    ASSERT_TRUE (request.has_value());
    EXPECT_EQ (request->protocol, 0x1001);
    EXPECT_EQ (request->status, 0);
    // The length field counts the whole message including its header, so it equals the number of
    // bytes received.
    EXPECT_EQ (request->length, request->bytes.size());
    // Bytes 10 and 11 of the header hold the client's port in big-endian order.
    EXPECT_EQ (aud_read_be16 (request->bytes.data() + 10), world.client->dgcp2->idPort);
    const auto body = request->body();
    const std::string name = "Conmon Manager Client";
    // The body is the name, a terminating zero and, where needed, one byte of padding to an even
    // size. The name here has 21 characters, so with the zero it takes 22 bytes and needs no
    // padding; a name of 20 would take 21 and be padded to 22.
    ASSERT_EQ (body.size(), name.size() + 1 + ((name.size() + 1) & 1));
    EXPECT_EQ (std::string (body.begin(), body.begin() + (long) name.size()), name);
    EXPECT_EQ (body[name.size()], 0);

    // The request has reached the server but is unanswered, so there is nothing to report yet.
    EXPECT_EQ (cmm_client_get_system_info (world.client), nullptr);
    auto answer = FakeCmmServer::responseTo (*request, DGCP2_STATUS_SUCCESS);
    FakeCmmServer::writeSystemInfo (answer, 2);
    ASSERT_TRUE (world.server.send (answer));
    ASSERT_TRUE (world.pumpUntil ([&] { return world.events.size() == 2; }));

    // One event both completes the request and announces the new state, so a handler must test the
    // flags separately rather than expect two calls.
    EXPECT_TRUE (hasFlags (world.events[1], CMM_EVENT_REQUEST_COMPLETED | CMM_EVENT_STATE_CHANGED));
    EXPECT_EQ (world.events[1].result, AUD_SUCCESS);
    EXPECT_EQ (cmm_client_get_state (world.client), CMM_CLIENT_STATE_CONNECTED);
    ASSERT_NE (cmm_client_get_system_info (world.client), nullptr);
    EXPECT_EQ (cmm_system_info_get_max_interfaces (cmm_client_get_system_info (world.client)), 2u);
}

TEST (CmmClient, ARefusedConnectCompletesWithItsStatusNotWithSuccess)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    // The helper returns true because the refusal was processed; the assertions below look at what
    // it led to.
    ASSERT_TRUE (world.connect (130));

    const auto& last = world.events.back();
    EXPECT_TRUE (hasFlags (last, CMM_EVENT_REQUEST_COMPLETED | CMM_EVENT_STATE_CHANGED));
    // Status 130 arrives as AUD_ERR_NOBUFS, and the client falls back from connecting to
    // disconnected without storing any system info.
    EXPECT_EQ (last.result, AUD_ERR_NOBUFS);
    EXPECT_EQ (last.state, CMM_CLIENT_STATE_DISCONNECTED);
    EXPECT_EQ (cmm_client_get_system_info (world.client), nullptr);

    EXPECT_TRUE (world.connect()) << "the request slot is free again";
    EXPECT_EQ (cmm_client_get_state (world.client), CMM_CLIENT_STATE_CONNECTED);
}

//==============================================================================
TEST (CmmClient, ConfigsTakeAtMostTwoKnownInterfaces)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());

    // Three interfaces are offered to a config that holds two, so the limit is met while known
    // interfaces are still left over.
    auto list = interfaceList ({ FakeCmmServer::makeInterface ("eth0", 1), FakeCmmServer::makeInterface ("eth1", 2),
                                 FakeCmmServer::makeInterface ("eth2", 3) });
    ASSERT_TRUE (world.sendEvent (list));
    const auto* interfaces = cmm_client_get_interfaces (world.client);
    ASSERT_NE (interfaces, nullptr);
    EXPECT_EQ (world.events.back().flags, CMM_EVENT_INTERFACES_CHANGED);
    EXPECT_EQ (cmm_interfaces_num_interfaces (interfaces), 3);
    // The lookup compares the whole name and returns the entry inside the list, not a copy; the
    // prefix "eth" finds nothing.
    EXPECT_EQ (cmm_interfaces_find_by_name (interfaces, u"eth1"), cmm_interfaces_get_interface (interfaces, 1));
    EXPECT_EQ (cmm_interfaces_find_by_name (interfaces, u"eth"), nullptr);
    // With three entries the valid indices are 0 to 2, and the first one beyond gives null.
    EXPECT_EQ (cmm_interfaces_get_interface (interfaces, 3), nullptr);

    auto* config = cmm_client_get_config (world.client);
    cmm_config_clear_interfaces (config);
    const uint8_t unknown[6] { 0, 0, 0, 0, 0, 9 };
    // An address missing from the list gives INVALIDDATA, whereas a full config gives
    // INVALIDPARAMETER, so callers can tell the two apart.
    EXPECT_EQ (cmm_config_add_interface (config, interfaces, unknown), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (cmm_config_add_interface (config, interfaces, cmm_interface_get_mac_address (&interfaces->interfaces[2])),
              AUD_SUCCESS);
    // An empty interface takes up a slot like a real one, which fills the config.
    EXPECT_EQ (cmm_config_add_empty_interface (config), AUD_SUCCESS);
    // This address is in the list, so the refusal can come only from the config being full.
    EXPECT_EQ (cmm_config_add_interface (config, interfaces, interfaces->interfaces[0].mac), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (cmm_config_add_empty_interface (config), AUD_ERR_INVALIDPARAMETER);
    // The failed calls left no trace: the count is 2, and slot 0 holds eth2 although an unknown
    // address was tried before it.
    EXPECT_EQ (config->count, 2);
    EXPECT_EQ (std::u16string (config->interfaces[0].name), u"eth2");
}

TEST (CmmClient, SetConfigAnsweredWithInvalidStateCompletesWithFiveAndStoresTheRecord)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());
    // The config takes interfaces by looking them up in the client's list, so the list has to
    // arrive first.
    auto list = interfaceList ({ FakeCmmServer::makeInterface ("eth0", 1) });
    ASSERT_TRUE (world.sendEvent (list));

    cmm_config_request_t request {};
    request.flags = CMM_CONFIG_REQUEST_CONFIG;
    ASSERT_EQ (cmm_config_add_interface (&request.config, cmm_client_get_interfaces (world.client),
                                         world.client->interfaces.interfaces[0].mac), AUD_SUCCESS);
    // A null request is refused without occupying the request slot, as the successful call that
    // follows shows.
    EXPECT_EQ (cmm_client_set_system_config (world.client, nullptr), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ (cmm_client_set_system_config (world.client, &request), AUD_SUCCESS);
    // One request may be outstanding at a time, so the second is refused until the first is
    // answered.
    EXPECT_EQ (cmm_client_set_system_config (world.client, &request), AUD_ERR_INVALIDSTATE);
    EXPECT_TRUE (world.logged ("cmm_client_set_system_config: Sending SET CONFIG request with config:"));

    const auto sent = world.server.receiveOpcode (CMM_OPCODE_SET_CONFIG, timeLimit);
    ASSERT_TRUE (sent.has_value());
    auto bytes = sent->bytes;
    // Views the received bytes as a message whose body starts after the 20-byte header.
    dgcp2_message_t body { bytes.data(), 20, (uint16_t) (bytes.size() - 20) };
    dgcp2_array16_t root {};
    // The body begins with an array of 16-bit values: element 0 holds the request flags and
    // element 1 the position from which the config is read.
    ASSERT_EQ (dgcp2_body_get_array16 (&body, 0, &root), AUD_SUCCESS);
    EXPECT_EQ (dgcp2_array16_get (&root, 0), CMM_CONFIG_REQUEST_CONFIG);
    cmm_config_t config {};
    ASSERT_EQ (cmm_read_config (&body, dgcp2_array16_get (&root, 1), &config), AUD_SUCCESS);
    // Both configs start zeroed, so slots that were not filled compare equal too and the whole
    // record can be compared at once.
    EXPECT_EQ (std::memcmp (&config, &request.config, sizeof (config)), 0);

    // Reuses the sequence of the sent request; without a match the client would ignore the answer
    // as belonging to no active request. Status 258 is the one the client logs as Invalid State.
    auto answer = systemRecord ({ otherProcess() }, CMM_OPCODE_SET_CONFIG, 258, sent->sequence);
    const auto before = world.events.size();
    ASSERT_TRUE (world.server.send (answer));
    ASSERT_TRUE (world.pumpUntil ([&] { return world.events.size() > before; }));

    EXPECT_TRUE (hasFlags (world.events.back(), CMM_EVENT_REQUEST_COMPLETED | CMM_EVENT_SYSTEM_CHANGED));
    // The request fails, yet the record that came with the answer is stored and reported, so an
    // error result does not mean that the system data is unchanged.
    EXPECT_EQ (world.events.back().result, AUD_ERR_INVALIDSTATE);
    EXPECT_TRUE (world.logged ("cmm_client_on_event: SET_CONFIG response status=Invalid State"));
    const auto* system = cmm_client_get_system (world.client);
    ASSERT_NE (system, nullptr);
    EXPECT_EQ (std::string (system->deviceName), "studio-host");
    EXPECT_NE (cmm_system_get_current_config (system), nullptr);
}

//==============================================================================
TEST (CmmClient, KeepAlivesAreHeaderOnlyEveryTenSecondsAndAnswersKeepTheConnection)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());

    // Five rounds cover 50 seconds, well past the 31 seconds of silence that end a connection, so
    // the answers must be what keeps it alive.
    for (int round = 0; round < 5; ++round)
    {
        world.advanceSeconds (9);
        // Nothing may have been sent after nine seconds; the tenth brings the keep-alive. This
        // also shows that the interval restarts in each round.
        EXPECT_FALSE (world.server.receive (0).has_value()) << "round " << round;
        world.advanceSeconds (1);

        const auto keepalive = world.server.receive (timeLimit);
        ASSERT_TRUE (keepalive.has_value()) << "round " << round;
        // Twenty bytes is the header alone, without a body.
        EXPECT_EQ (keepalive->bytes.size(), 20u);
        EXPECT_EQ (keepalive->length, 20);
        EXPECT_EQ (keepalive->protocol, 0x1001);
        EXPECT_EQ (keepalive->opcode, 0);
        EXPECT_EQ (keepalive->status, 0);

        // The same text is logged in every round, so the search starts at the lines written since
        // this point.
        const auto linesBefore = world.log.lines.size();
        ASSERT_TRUE (world.server.send (FakeCmmServer::responseTo (*keepalive, DGCP2_STATUS_SUCCESS)));
        ASSERT_TRUE (world.pumpUntil ([&] { return world.loggedSince (linesBefore, "Got a keepalive response"); }));
    }

    EXPECT_EQ (cmm_client_get_state (world.client), CMM_CLIENT_STATE_CONNECTED);
    EXPECT_FALSE (world.logged ("server has disappeared"));
}

TEST (CmmClient, ThirtyOneSecondsOfSilenceDisconnectWithTimedOut)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());
    // The interface list and a system record with the own process are set up first, so that the
    // disconnect has something to clear and to report.
    auto list = interfaceList ({ FakeCmmServer::makeInterface ("eth0", 1) });
    ASSERT_TRUE (world.sendEvent (list));
    auto record = systemRecord ({ ownProcess (1) });
    ASSERT_TRUE (world.sendEvent (record));
    const auto before = world.events.size();

    // Keep-alives go out during these seconds and stay unanswered. Thirty seconds is still within
    // the limit; the next second crosses it.
    world.advanceSeconds (30);
    EXPECT_FALSE (world.logged ("server has disappeared, disconnecting!"));
    EXPECT_EQ (cmm_client_get_state (world.client), CMM_CLIENT_STATE_CONNECTED);

    world.advanceSeconds (1);
    EXPECT_TRUE (world.logged ("dgcp2_client_on_rx_timer: server has disappeared, disconnecting!"));
    // All the losses come in one event, after the lists have been dropped, rather than in one
    // event for each.
    ASSERT_EQ (world.events.size(), before + 1);
    EXPECT_EQ (world.events.back().flags, CMM_EVENT_STATE_CHANGED | CMM_EVENT_INTERFACES_CHANGED
                                          | CMM_EVENT_SYSTEM_CHANGED | CMM_EVENT_OWN_FLAG_CHANGED);
    EXPECT_EQ (world.events.back().result, AUD_ERR_TIMEDOUT);
    EXPECT_EQ (cmm_client_get_state (world.client), CMM_CLIENT_STATE_DISCONNECTED);
    EXPECT_EQ (cmm_client_get_interfaces (world.client), nullptr);
    EXPECT_EQ (cmm_client_get_system (world.client), nullptr);
}

TEST (CmmClient, ASilentServerReleasesTheOutstandingRequest)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_EQ (cmm_client_connect (world.client), AUD_SUCCESS);

    // The connect request was never answered. The receive timeout must complete it, or its slot
    // would stay taken and no further request could be sent.
    world.advanceSeconds (31);
    EXPECT_TRUE (hasFlags (world.events.back(), CMM_EVENT_REQUEST_COMPLETED | CMM_EVENT_STATE_CHANGED));
    EXPECT_EQ (world.events.back().result, AUD_ERR_TIMEDOUT);
    EXPECT_EQ (cmm_client_connect (world.client), AUD_SUCCESS) << "a new request can be sent";
}

TEST (CmmClient, ADelayedReceiveTimerDoesNotDisconnect)
{
    // The clock is moved in one jump below because advanceSeconds would run the timer on time at
    // 31 seconds and end the connection.
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());

    // The process stalls: the timer due at 31 s runs at 37 s.
    world.clock.advance (37000);
    // The timer runs 37 - 31 = 6 seconds late. After such a stall, answers may simply not have
    // been read yet, so the elapsed time does not prove that the server is gone.
    DanteLoopPump::turn (world.runtime, 0);

    EXPECT_TRUE (world.logged ("dgcp2_client_on_rx_timer: keepalive timer was excessively delayed and therefore "
                               "unreliable. Not disconnecting."));
    EXPECT_FALSE (world.logged ("server has disappeared"));
    EXPECT_EQ (cmm_client_get_state (world.client), CMM_CLIENT_STATE_CONNECTED);

    // Restarted: 31 s of real silence from now still ends it.
    world.advanceSeconds (31);
    EXPECT_TRUE (world.logged ("server has disappeared"));
}

//==============================================================================
TEST (CmmClient, AnIdenticalInterfaceListRaisesNoCallback)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());
    auto list = interfaceList ({ FakeCmmServer::makeInterface ("eth0", 1) });
    ASSERT_TRUE (world.sendEvent (list));
    const auto before = world.events.size();

    // Sends the same message again. It is read, as the log line shows, but compares equal to the
    // stored list and raises no event.
    ASSERT_TRUE (world.sendEvent (list));
    EXPECT_EQ (world.events.size(), before);

    // Keeps the name and changes only the number passed to makeInterface, so a comparison by name
    // alone would miss the difference.
    auto changed = interfaceList ({ FakeCmmServer::makeInterface ("eth0", 7) });
    ASSERT_TRUE (world.sendEvent (changed));
    ASSERT_EQ (world.events.size(), before + 1);
    EXPECT_EQ (world.events.back().flags, CMM_EVENT_INTERFACES_CHANGED);
}

TEST (CmmClient, ASystemRecordWithoutTheOwnProcessClearsItsFlag)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());

    // The own entry comes second, so the search has to go past the first process.
    auto withOwn = systemRecord ({ otherProcess(), ownProcess (1) });
    ASSERT_TRUE (world.sendEvent (withOwn));
    EXPECT_EQ (world.events.back().flags, CMM_EVENT_SYSTEM_CHANGED | CMM_EVENT_OWN_FLAG_CHANGED);
    EXPECT_EQ (world.client->ownFlag, 1u);

    auto withoutOwn = systemRecord ({ otherProcess() });
    // Absence counts as flag 0: ownFlag goes from 1 to 0 and is reported as changed, although the
    // remaining entry still carries flag 1.
    ASSERT_TRUE (world.sendEvent (withoutOwn));
    EXPECT_EQ (world.events.back().flags, CMM_EVENT_SYSTEM_CHANGED | CMM_EVENT_OWN_FLAG_CHANGED);
    EXPECT_EQ (world.client->ownFlag, 0u);
}

TEST (CmmClient, IntakeDropsMessagesThatAreCutOrMisdeclaredOrUnexpected)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());
    const auto before = world.events.size();

    auto list = interfaceList ({ FakeCmmServer::makeInterface ("eth0", 1) });
    auto longer = list.wire();
    // Bytes 2 and 3 are the length field. It now claims two bytes more than are sent, as if the
    // end had been cut off.
    aud_write_be16 (longer.data() + 2, (uint16_t) (longer.size() + 2));
    ASSERT_TRUE (world.server.sendRaw (longer));
    const auto declared = std::to_string (longer.size() + 2);
    const auto received = std::to_string (longer.size());
    ASSERT_TRUE (world.pumpUntil ([&] {
        return world.logged ("dgcp2_client_process: invalid size in message (msg=" + declared + ", recved=" + received + ")");
    }));

    // Twelve bytes whose length field also says 12, so the size check passes and the message is
    // refused for being shorter than the 20-byte header.
    ASSERT_TRUE (world.server.sendRaw ({ 0x10, 0x01, 0, 12, 0, 0, 1, 0, 0, 2, 0, 0 }));
    ASSERT_TRUE (world.pumpUntil ([&] { return world.logged ("dgcp2_client_process: message too small (12 < 20)"); }));

    // Well formed, but no request with this sequence is outstanding. Event messages are exempt
    // from that check, which is why the status here is that of a response.
    FakeCmmServer::Message stray (CMM_OPCODE_SET_CONFIG, DGCP2_STATUS_SUCCESS, 0x4242);
    ASSERT_TRUE (world.server.send (stray));
    ASSERT_TRUE (world.pumpUntil ([&] {
        return world.logged ("No active request for non-event message with seqnum 0x4242: ignoring message");
    }));

    // None of the three messages may have raised an event or stored a list.
    EXPECT_EQ (world.events.size(), before);
    EXPECT_EQ (cmm_client_get_interfaces (world.client), nullptr);
}

TEST (CmmClient, EventsBeforeTheConnectionAreDropped)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    auto list = interfaceList ({ FakeCmmServer::makeInterface ("eth0", 1) });

    // The server learns the client's address from its first keep-alive.
    world.advanceSeconds (10);
    ASSERT_TRUE (world.server.receive (timeLimit).has_value());
    // Succeeds although the message is dropped, because sendEvent waits for the reading of the
    // message and not for its effect.
    ASSERT_TRUE (world.sendEvent (list));
    EXPECT_TRUE (world.events.empty());
    EXPECT_EQ (cmm_client_get_interfaces (world.client), nullptr);
}

TEST (CmmClient, AResetSocketEndsTheConnection)
{
    CmmWorld world;
    ASSERT_TRUE (world.init());
    ASSERT_TRUE (world.connect());
    world.server.close();

    // The next keep-alive meets the closed port.
    world.advanceSeconds (10);
    // The refusal comes back after the send and surfaces when the loop reads the socket, so it has
    // to be pumped for. Only ten seconds have passed, so the receive timeout cannot be the cause.
    ASSERT_TRUE (world.pumpUntil ([&] { return cmm_client_get_state (world.client) == CMM_CLIENT_STATE_DISCONNECTED; }));
    EXPECT_TRUE (world.logged ("dgcp2_client_process: error recving (CONNRESET): disconnecting"));
    EXPECT_TRUE (hasFlags (world.events.back(), CMM_EVENT_STATE_CHANGED));
    EXPECT_EQ (world.events.back().result, AUD_ERR_CONNRESET);
}
