#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudSockets.h"
#include "dante_api/ConmonClient.h"
#include "dante_api/ConmonClientLocal.h"
#include "dante_api/DapiHandle.h"
#include "dante_api/DapiRuntime.h"

#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "FakeConmonServer.h"
#include "XFreePort.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    using Bytes = FakeConmonServer::Bytes;
    using S = FakeConmonServer;

    // First word of the requests expected from the client and of most scripted replies; the test
    // with an older server replies with 0x1300 instead.
    constexpr uint16_t version = 0x1503;
    // Upper limit for one wait. A wait ends as soon as its condition holds, so only a failing test
    // spends the full time.
    constexpr int waitMilliseconds = 3000;
    // The device ids pair with a process id to identify an instance: this one goes with process 3
    // in the connect response, ampId with process 1.
    const uint8_t serverId[8] = { 0x00, 0x1D, 0xC1, 0x11, 0x22, 0x33, 0x00, 0x00 };
    const uint8_t ampId[8] = { 0x00, 0x1D, 0xC1, 0x44, 0x55, 0x66, 0x00, 0x01 };

    // One repeated byte is enough here: the identity only has to differ from the ad hoc one and
    // from a value-initialised one for the client to report managed mode.
    aud_id_t managedDomain()
    {
        aud_id_t identity;
        std::memset (identity.bytes, 0x42, sizeof (identity.bytes));
        return identity;
    }

    /** The domain provider's side of the API handle, as a test scripts it. */
    struct ScriptedDomain
    {
        // Selects the client's domain mode: the ad hoc identity is the default, managedDomain()
        // gives managed mode and a value-initialised identity gives undetermined. After the
        // provider exists, change it through setDomain() so that the provider is told.
        aud_id_t identity = aud_id_adhoc();
        uint32_t connectionState = 1;

        // The lambdas capture nothing, so they convert to plain C function pointers. Their void*
        // is the ScriptedDomain address given to the provider in SetUp, and they read its members
        // at call time, so a later change of identity is seen at the next query.
        static dapi_domain_provider_callbacks_t callbacks()
        {
            dapi_domain_provider_callbacks_t c {};
            c.getMode = [] (void*) { return 2; };
            c.getDomain = [] (void* d, aud_id_t* domainIdentity, uint32_t* domainStatus)
            {
                *domainIdentity = static_cast<ScriptedDomain*> (d)->identity;
                *domainStatus = 0;
            };
            c.getConnectionState = [] (void* d) { return static_cast<ScriptedDomain*> (d)->connectionState; };
            return c;
        }
    };

    // One call of onComplete. The request id is kept so that a test can compare it with the id
    // handed out when the request was made.
    struct Completion
    {
        conmon_client_request_id_t request;
        aud_error_t result;
    };

    // One call of onMonitoring. It owns its bytes and strings, so a test can inspect them after
    // the handler has returned.
    struct Monitored
    {
        uint16_t channelType;
        bool remote;
        Bytes message;
        uint8_t tag;
        // Looked up while the handler runs, because the name of a sender that is known only from
        // its message can no longer be found afterwards. Empty when the lookup gave null.
        std::string senderName;
    };

    class ConmonClientTest : public testing::Test
    {
    public:
        // Builds from the bottom up: the environment with its log recorder, then the runtime on
        // it, then the domain provider. The log is attached before the runtime is made so that
        // later messages are recorded. The client is left to makeClient(), since some tests must
        // alter config or domain before it is created.
        void SetUp() override
        {
            ASSERT_TRUE (server.isOpen());
            ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
            env->log = log.get();
            ASSERT_EQ (dapi_runtime_new (env, &runtime), AUD_SUCCESS);
            const auto callbacks = ScriptedDomain::callbacks();
            ASSERT_EQ (dapi_domain_provider_new (&callbacks, &domain, 1, &provider), AUD_SUCCESS);

            conmon_client_config_init (&config, "Tavrin Dante Console");
            // Aims the client at the port the fake server has opened, so the server must be open
            // before this runs.
            aud_sockaddr_from_text (&config.server_address, AUD_AF_INET, "127.0.0.1", server.getPort());
        }

        // Releases in the reverse order of creation, since the client was made from both the
        // environment and the provider. The client pointer is still null when a test made none.
        // The recorder is detached before the environment goes, so deleting the environment does
        // not log into it.
        void TearDown() override
        {
            conmon_client_delete (client);
            dapi_domain_provider_delete (provider);
            dapi_runtime_delete (runtime);
            env->log = nullptr;
            aud_env_delete (env);
        }

        // Call this once config and domain hold what the test needs, and before connecting,
        // because the slot count is fixed from the first connect on. The context must be set
        // before a callback can run, as of() depends on it.
        void makeClient()
        {
            ASSERT_EQ (conmon_client_new_in (env, provider, &config, &client), AUD_SUCCESS);
            conmon_client_set_context (client, this);
            conmon_client_set_max_requests (client, 100);
        }

        // The context was stored as a ConmonClientTest pointer and is cast back to that same type,
        // which stays correct although each test body runs in a class derived from the fixture.
        static ConmonClientTest& of (conmon_client_t* c)
        {
            return *static_cast<ConmonClientTest*> (conmon_client_get_context (c));
        }

        static void onComplete (conmon_client_t* c, conmon_client_request_id_t request, aud_error_t result)
        {
            of (c).completions.push_back ({ request, result });
        }

        // The domain tag and the sender's name belong to the message being handled, so both are
        // read here and stored rather than looked up later by the test.
        static void onMonitoring (conmon_client_t* c, uint16_t channelType, bool remote, const uint8_t* message, size_t length)
        {
            auto& self = of (c);
            conmon_instance_id_t sender {};
            conmon_message_get_source_id (message, length, &sender);
            const char* name = conmon_client_device_name_for_id (c, &sender);
            // The null check is needed because a std::string must not be built from a null
            // pointer.
            self.monitored.push_back ({ channelType, remote, Bytes (message, message + length),
                                        conmon_client_get_current_domain_tag (c), name != nullptr ? name : "" });
        }

        /** Pumps the client's loop until the server has a request, and takes it. */
        Bytes nextRequest()
        {
            // ASSERT macros work only in functions returning void, so a timeout is reported as
            // empty bytes. Callers check the size of the result before they read words from it.
            if (! DanteLoopPump::until (runtime, [this] { return server.poll(); }, waitMilliseconds))
                return {};

            return server.take();
        }

        // Returns false when the time runs out before the condition holds, so callers wrap it in
        // ASSERT_TRUE.
        bool pumpUntil (const std::function<bool()>& condition)
        {
            return DanteLoopPump::until (runtime, condition, waitMilliseconds);
        }

        /** Connects the client and answers its Connect as a 0x1503 server. */
        void connect()
        {
            ASSERT_EQ (conmon_client_connect (client, onComplete, nullptr), AUD_SUCCESS);
            const auto request = nextRequest();
            ASSERT_EQ (request.size(), 44u);
            // The word at offset 4 of the request is its sequence number. The reply has to repeat
            // it, or the client cannot match the two. The empty list means the server reports no
            // network interfaces.
            ASSERT_TRUE (server.send (S::connectResponse (version, S::word (request, 4), "host-dante", serverId, 3, {})));
            ASSERT_TRUE (pumpUntil ([this] { return ! completions.empty(); }));
            ASSERT_EQ (completions.back().result, AUD_SUCCESS);
            // Lets a test count its own completions from zero. The other records are kept, so
            // state changes raised by connecting stay visible to the test.
            completions.clear();
        }

        // The identity is stored before the provider is notified, because the provider gets it by
        // calling back into ScriptedDomain.
        void setDomain (const aud_id_t& identity)
        {
            domain.identity = identity;
            dapi_domain_provider_domain_changed (provider);
        }

        // Compares whole messages, not parts of them. An expected text must therefore end in a
        // newline exactly where the logged one does.
        bool logged (unsigned int level, const std::string& text) const
        {
            const auto texts = log.textsAt (level);
            return std::find (texts.begin(), texts.end(), text) != texts.end();
        }

        FakeConmonServer server;
        DanteApiTest::LogRecorder log;
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;
        // The provider holds this object's address as its callback context, so it has to outlive
        // the provider; TearDown deletes the provider while the fixture's members still exist.
        ScriptedDomain domain;
        dapi_domain_provider_t* provider = nullptr;
        conmon_client_config_t config {};
        conmon_client_t* client = nullptr;
        std::vector<Completion> completions;
        std::vector<Monitored> monitored;
        // One entry per devices-changed callback, holding the number of devices that callback
        // reported.
        std::vector<size_t> deviceReports;
        std::vector<uint32_t> stateChanges;
        int nameChanges = 0;
        int networkChanges = 0;
    };
}

//==============================================================================
TEST_F (ConmonClientTest, ConnectsThroughConnectingToConnectedAndLogsEachStep)
{
    makeClient();
    conmon_client_request_id_t request = nullptr;
    ASSERT_EQ (conmon_client_connect (client, onComplete, &request), AUD_SUCCESS);
    // Connecting only sends the request. The answer is handled when the loop turns, so the state
    // can be checked here before the server has replied.
    EXPECT_EQ (conmon_client_local_get_state (client->local), CONMON_LOCAL_CONNECTING);
    EXPECT_TRUE (logged (AUD_LOG_INFO, "conmon_client_local_to_state_inner(conmon_client_local_connect_inner): "
                                       "NO_CONNECTION->CONNECTING (Connecting)\n"));

    // The second attempt is refused without disturbing the first, which is why exactly one
    // completion is expected further down.
    EXPECT_EQ (conmon_client_connect (client, onComplete, nullptr), AUD_ERR_INVALIDSTATE);
    EXPECT_TRUE (logged (AUD_LOG_WARNING, "conmon_client_local_connect: Invalid state (Already connecting / connected)"));

    const auto connect = nextRequest();
    ASSERT_EQ (connect.size(), 44u);
    EXPECT_EQ (S::word (connect, 0), version);
    // The client's name starts right after the 10-byte header.
    EXPECT_STREQ ((const char*) connect.data() + 10, "Tavrin Dante Console");
    // The server's name comes from the connect response, so there is none yet.
    EXPECT_EQ (conmon_client_get_server_name (client), nullptr);

    FakeConmonServer::Interface loopback;
    loopback.index = 1;
    ASSERT_TRUE (server.send (S::connectResponse (version, S::word (connect, 4), "host-dante", serverId, 3, { loopback })));
    ASSERT_TRUE (pumpUntil ([this] { return ! completions.empty(); }));

    ASSERT_EQ (completions.size(), 1u);
    EXPECT_EQ (completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (completions[0].request, request);
    EXPECT_EQ (conmon_client_local_get_state (client->local), CONMON_LOCAL_CONNECTED);
    ASSERT_NE (conmon_client_get_server_name (client), nullptr);
    EXPECT_STREQ (conmon_client_get_server_name (client), "host-dante");
    EXPECT_EQ (conmon_client_get_networks (client)->num_networks, 1);
    EXPECT_TRUE (logged (AUD_LOG_INFO, "conmon_client_local_to_state_inner(conmon_client_local_on_connect_response): "
                                       "CONNECTING->CONNECTED (manual connection completed)\n"));

    // The connect response also makes the server itself known as a device: its id together with
    // process 3 resolves to the name it sent.
    conmon_instance_id_t serverIdentity {};
    std::memcpy (serverIdentity.device_id, serverId, 8);
    serverIdentity.process_id = 3;
    ASSERT_NE (conmon_client_device_name_for_id (client, &serverIdentity), nullptr);
    EXPECT_STREQ (conmon_client_device_name_for_id (client, &serverIdentity), "host-dante");

    // Disconnecting tells the server with a message that is only a header, 10 bytes long.
    conmon_client_disconnect (client);
    const auto disconnect = nextRequest();
    EXPECT_EQ (disconnect.size(), 10u);
    EXPECT_EQ (S::word (disconnect, 6), IPC_OP_DISCONNECT);
    EXPECT_EQ (conmon_client_local_get_state (client->local), CONMON_LOCAL_NO_CONNECTION);
}

// The client takes the version from the refusal and sends Connect again in that version's layout.
// The caller's request stays open meanwhile and completes once, with the outcome of the second
// attempt.
TEST_F (ConmonClientTest, AnOlderServerAnsweringInvalidSizeGetsASecondConnectInItsVersion)
{
    makeClient();
    ASSERT_EQ (conmon_client_connect (client, onComplete, nullptr), AUD_SUCCESS);
    const auto first = nextRequest();
    ASSERT_EQ (first.size(), 44u);

    ASSERT_TRUE (server.send (S::message (0x1300, 10, S::word (first, 4), IPC_OP_CONNECT, IPC_STATUS_INVALID_SIZE)));
    const auto second = nextRequest();
    // In version 0x1300 the name is sent at its own length: a 10-byte header, 20 characters and
    // the terminator make 31 bytes, against 44 for the first request.
    ASSERT_EQ (second.size(), 10u + 20u + 1u);
    EXPECT_EQ (S::word (second, 0), 0x1300);
    EXPECT_EQ (S::word (second, 6), IPC_OP_CONNECT);
    EXPECT_TRUE (completions.empty());

    // This answers the second request, so it must carry that request's sequence number and not the
    // first one's.
    ASSERT_TRUE (server.send (S::connectResponse (0x1300, S::word (second, 4), "host-dante", serverId, 3, {})));
    ASSERT_TRUE (pumpUntil ([this] { return ! completions.empty(); }));
    ASSERT_EQ (completions.size(), 1u);
    EXPECT_EQ (completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (conmon_client_local_get_state (client->local), CONMON_LOCAL_CONNECTED);
}

// With UDP the send itself succeeds, and the refusal comes back later as a socket error. That is
// why connect returns success here and the failure arrives through the completion callback.
TEST_F (ConmonClientTest, ARefusedConnectEndsWithoutAConnection)
{
    const int closedPort = XFreePort::XpickFreeUdpPort();
    ASSERT_GT (closedPort, 0);
    // The address has to be replaced before makeClient(), which passes config to the new client.
    aud_sockaddr_from_text (&config.server_address, AUD_AF_INET, "127.0.0.1", (uint16_t) closedPort);
    makeClient();

    ASSERT_EQ (conmon_client_connect (client, onComplete, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (pumpUntil ([this] { return ! completions.empty(); }));

    // Which of the two errors appears depends on how the platform reports an unreachable UDP port.
    EXPECT_TRUE (completions[0].result == AUD_ERR_CONNREFUSED || completions[0].result == AUD_ERR_CONNRESET)
        << completions[0].result;
    EXPECT_EQ (conmon_client_local_get_state (client->local), CONMON_LOCAL_NO_CONNECTION);
    // The socket is closed along with the failed attempt, so a later connect starts with a fresh
    // one.
    EXPECT_FALSE (aud_socket_is_valid (client->local->socket));

    // And it can connect again.
    EXPECT_EQ (conmon_client_connect (client, onComplete, nullptr), AUD_SUCCESS);
}

TEST_F (ConmonClientTest, AKeepAliveIsAnsweredQuietlyAndAStoppedServerEndsTheConnection)
{
    makeClient();
    conmon_client_set_connection_changed_callback (client, [] (conmon_client_t* c, uint32_t flags)
    {
        of (c).stateChanges.push_back (flags);
    });
    EXPECT_EQ (conmon_client_send_keepalive (client), AUD_ERR_NOTCONN);
    connect();

    // A running server answers the keep-alive, a header-only NULL request.
    ASSERT_EQ (conmon_client_send_keepalive (client), AUD_SUCCESS);
    const auto keepAlive = nextRequest();
    ASSERT_EQ (keepAlive.size(), 10u);
    EXPECT_EQ (S::word (keepAlive, 6), IPC_OP_NULL);
    EXPECT_EQ (S::word (keepAlive, 8), IPC_STATUS_REQUEST);
    ASSERT_TRUE (server.send (S::message (version, 10, S::word (keepAlive, 4), IPC_OP_NULL, IPC_STATUS_RESPONSE)));
    // The condition never holds, so this turns the loop for the full 100 ms and gives the client
    // time to handle the reply before the log is searched.
    DanteLoopPump::until (runtime, [] { return false; }, 100);
    const auto infoLines = log.textsAt (AUD_LOG_INFO);
    // A reply that matches nothing is logged as unhandled. The answer to a keep-alive must be
    // recognised and leave no such line.
    EXPECT_TRUE (std::none_of (infoLines.begin(), infoLines.end(),
                               [] (const std::string& t) { return t.find ("Unhandled response") != std::string::npos; }));
    EXPECT_EQ (conmon_client_local_get_state (client->local), CONMON_LOCAL_CONNECTED);

    // Stopped, the server refuses the next one: the connection ends and the client says so.
    stateChanges.clear();
    server.stop();
    // Success means only that the datagram was sent. The refusal is noticed when the loop runs.
    ASSERT_EQ (conmon_client_send_keepalive (client), AUD_SUCCESS);
    ASSERT_TRUE (pumpUntil ([this] { return conmon_client_local_get_state (client->local) == CONMON_LOCAL_NO_CONNECTION; }));

    EXPECT_FALSE (aud_socket_is_valid (client->local->socket));
    EXPECT_EQ (conmon_client_get_server_name (client), nullptr);
    ASSERT_FALSE (stateChanges.empty());
    // The flag says that the connection state changed, not that a connection exists; the state
    // itself is read separately above.
    EXPECT_NE (stateChanges.back() & CONMON_CLIENT_CHANGED_CONNECTED, 0u);
    EXPECT_EQ (conmon_client_send_keepalive (client), AUD_ERR_NOTCONN);
    EXPECT_EQ (conmon_client_connect (client, onComplete, nullptr), AUD_SUCCESS) << "it can connect again";
}

//==============================================================================
TEST_F (ConmonClientTest, TheSlotCountChangesOnlyBeforeTheFirstConnect)
{
    makeClient();
    // The call returns the count in force, so a rejected value shows as the old one: 0 is turned
    // down at once, and 5 is turned down below because the client has already connected.
    EXPECT_EQ (conmon_client_set_max_requests (client, 0), 100u);
    connect();
    EXPECT_EQ (conmon_client_set_max_requests (client, 5), 100u);
}

// The channel mask is checked before the connection. This client never connects, yet the result is
// AUD_ERR_NOTINITIALISED and not the AUD_ERR_NOTCONN that a status subscription gets in the same
// situation.
TEST_F (ConmonClientTest, ChannelTypesOutsideTheMaskAreNotInitialised)
{
    makeClient();
    EXPECT_EQ (conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_METERING,
                                                           false, onMonitoring), AUD_ERR_NOTINITIALISED);
    EXPECT_TRUE (logged (AUD_LOG_ERROR, "conmon_client_register_monitoring_messages: not initialised"));
    EXPECT_EQ (conmon_client_subscribe (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_SERIAL, "amp-1"),
               AUD_ERR_NOTINITIALISED);
}

TEST_F (ConmonClientTest, AConfigurationOpeningChannelSocketsIsRefused)
{
    for (const uint32_t bit : { 1u, 5u, 7u })
    {
        // Each pass adds a single bit to the default mask, so a refusal can be traced to that bit.
        // The output pointer must still be null after it.
        config.channel_mask = CONMON_DEFAULT_CHANNEL_MASK | (1u << bit);
        conmon_client_t* refused = nullptr;
        EXPECT_EQ (conmon_client_new_in (env, provider, &config, &refused), AUD_ERR_NOTSUPPORTED) << bit;
        EXPECT_EQ (refused, nullptr);
    }
}

TEST_F (ConmonClientTest, SubscribingWhileTheDomainIsUndeterminedIsRefused)
{
    // Set before the client is made, so that it starts in the undetermined mode. Connecting still
    // works in this mode, which shows that the refusals below come from the domain and not from a
    // missing connection.
    domain.identity = {};
    makeClient();
    connect();
    EXPECT_EQ (conmon_client_get_domain_mode (client), CONMON_DOMAIN_MODE_UNDETERMINED);
    EXPECT_EQ (conmon_client_subscribe (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS, "amp-1"),
               AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS,
                                                           true, onMonitoring), AUD_ERR_INVALIDSTATE);
}

TEST_F (ConmonClientTest, RequestsWithoutAConnectionAreRefused)
{
    makeClient();
    EXPECT_EQ (conmon_client_subscribe (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS, "amp-1"), AUD_ERR_NOTCONN);
    const auto errors = log.textsAt (AUD_LOG_ERROR);
    aud_errbuf_t text;
    // The error's wording is taken from aud_error_text, so the test does not depend on the exact
    // text for that code.
    const std::string expected = std::string ("conmon_client_adhoc_subscribe: error sending message: ")
                               + aud_error_text (AUD_ERR_NOTCONN, text);
    EXPECT_NE (std::find (errors.begin(), errors.end(), expected), errors.end()) << expected;
}

TEST_F (ConmonClientTest, AResponseWithAnotherOpcodeCompletesItsRequestAsInvalidData)
{
    makeClient();
    connect();

    conmon_client_request_id_t request = nullptr;
    ASSERT_EQ (conmon_client_subscribe (client, onComplete, &request, CONMON_CHANNEL_TYPE_STATUS, "amp-1"), AUD_SUCCESS);
    const auto subscribe = nextRequest();
    ASSERT_EQ (subscribe.size(), 30u);

    // The sequence number matches the subscribe request but the opcode does not. The client ends
    // the request with an error instead of leaving it waiting, and frees its slot.
    ASSERT_TRUE (server.send (S::message (version, 10, S::word (subscribe, 4), IPC_OP_REGISTER, 1)));
    ASSERT_TRUE (pumpUntil ([this] { return ! completions.empty(); }));
    EXPECT_EQ (completions[0].result, AUD_ERR_INVALIDDATA);
    EXPECT_EQ (completions[0].request, request);
    EXPECT_EQ (client->requests_in_use, 0u);

    // The same answer again belongs to no request.
    char expected[80];
    // The text is 69 characters long with a four-digit sequence number, so it fits the 80-byte
    // buffer with its terminator.
    std::snprintf (expected, sizeof (expected), "process_local_message: Unhandled response seqnum=0x%04x opcode=0x0310",
                   S::word (subscribe, 4));
    // This time the opcode is the right one, but the request is already finished. The reply is
    // only logged and must not call onComplete a second time.
    ASSERT_TRUE (server.send (S::message (version, 10, S::word (subscribe, 4), IPC_OP_SUBSCRIBE, 1)));
    ASSERT_TRUE (pumpUntil ([&] { return logged (AUD_LOG_INFO, expected); }));
    EXPECT_EQ (completions.size(), 1u);
}

TEST_F (ConmonClientTest, DeviceListsReportEveryEntryTheyStore)
{
    makeClient();
    conmon_client_set_devices_changed_callback (client, [] (conmon_client_t* c, size_t count, const conmon_device_t* const*)
    {
        of (c).deviceReports.push_back (count);
    });
    connect();

    ASSERT_EQ (conmon_client_subscribe_global (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS), AUD_SUCCESS);
    const auto subscribe = nextRequest();
    // Five bytes fewer than the subscription to amp-1 in the previous test, which is the length of
    // that name.
    ASSERT_EQ (subscribe.size(), 25u);

    S::Subscription amp, stage;
    // The first device carries an id and a process, the second only a name, so the repeated list
    // below covers lookup both by identity and by name.
    amp.name = "amp-1";
    amp.hasIdentity = true;
    std::memcpy (amp.deviceId, ampId, 8);
    amp.process = 1;
    stage.name = "stage-box";
    ASSERT_TRUE (server.send (S::subscriptionList (version, S::word (subscribe, 4), IPC_OP_SUBSCRIBE, 1, { amp, stage })));
    ASSERT_TRUE (pumpUntil ([this] { return ! completions.empty(); }));
    EXPECT_EQ (completions[0].result, AUD_SUCCESS);
    // The braces make a vector with one element of value 2, meaning a single report of two
    // devices.
    EXPECT_EQ (deviceReports, std::vector<size_t> { 2 });

    // The same devices again (one renamed: found by its identity) are reported again and not added.
    amp.name = "amp-renamed";
    // A change event answers no request, so its sequence number is 0.
    ASSERT_TRUE (server.send (S::subscriptionList (version, 0, IPC_OP_SUBSCRIPTIONS_CHANGED, 2, { amp, stage })));
    ASSERT_TRUE (pumpUntil ([this] { return deviceReports.size() == 2; }));
    EXPECT_EQ (deviceReports[1], 2u);

    // The list can contain slots that are not in use, so its length proves nothing; only entries
    // with the in-use flag are counted.
    size_t inUse = 0;
    auto* list = conmon_client_get_remote_devices (client);
    for (size_t i = 0; i < aud_list_count (list); ++i)
        if ((conmon_device_list_get (list, i)->flags & CONMON_DEVICE_FLAGS_IN_USE) != 0)
            ++inUse;
    EXPECT_EQ (inUse, 2u);

    // A full message of 96 devices: all reported, the list full after it.
    std::vector<S::Subscription> many (96);
    // The names are all new, so none of them can reuse an entry. The two devices stored earlier
    // keep theirs, which leaves fewer free slots than the message has devices.
    for (size_t i = 0; i < many.size(); ++i)
        many[i].name = "device-" + std::to_string (i);
    ASSERT_TRUE (server.send (S::subscriptionList (version, 0, IPC_OP_SUBSCRIPTIONS_CHANGED, 2, many)));
    ASSERT_TRUE (pumpUntil ([this] { return deviceReports.size() == 3; }));
    EXPECT_EQ (deviceReports[2], 94u);   // the list had room for 94 of the 96 new devices
}

//==============================================================================
TEST_F (ConmonClientTest, AnUnchangedDeviceNameRaisesNoCallback)
{
    makeClient();
    conmon_client_set_device_name_changed_callback (client, [] (conmon_client_t* c) { ++of (c).nameChanges; });
    connect();

    // The first event repeats the name from the connect response and the second brings a new one.
    // Once the second has raised its callback, the first has been handled too, so a total of one
    // shows that the repeated name was ignored.
    ASSERT_TRUE (server.send (S::textEvent (version, IPC_OP_DEVICE_NAME_CHANGED, 42, "host-dante")));
    ASSERT_TRUE (server.send (S::textEvent (version, IPC_OP_DEVICE_NAME_CHANGED, 42, "host-renamed")));
    ASSERT_TRUE (pumpUntil ([this] { return nameChanges > 0; }));
    // Extra turns give an unexpected second callback the chance to arrive before the count is
    // checked.
    for (int turn = 0; turn < 3; ++turn)
        DanteLoopPump::turn (runtime);

    EXPECT_EQ (nameChanges, 1);
    EXPECT_STREQ (conmon_client_get_server_name (client), "host-renamed");
}

TEST_F (ConmonClientTest, ControlMessagesPassByTheirDomainTag)
{
    makeClient();
    connect();
    // The server does not answer this registration in the test, and messages are still delivered
    // to onMonitoring.
    ASSERT_EQ (conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_CONTROL,
                                                           true, onMonitoring), AUD_SUCCESS);
    const auto registration = nextRequest();
    ASSERT_EQ (registration.size(), 16u);
    EXPECT_EQ (S::word (registration, 12), 1);

    const auto conmon = S::conmonMessage (ampId, 1, Bytes (8, 0x11));

    // Ad hoc: tag 2 passes, tag 3 does not; other tags always.
    for (const uint8_t tag : { 3, 2, 0 })
        ASSERT_TRUE (server.send (S::channelMessage (version, CONMON_CHANNEL_TYPE_CONTROL, 1, tag, conmon)));

    ASSERT_TRUE (pumpUntil ([this] { return monitored.size() == 2; }));
    for (int turn = 0; turn < 3; ++turn)
        DanteLoopPump::turn (runtime);
    ASSERT_EQ (monitored.size(), 2u);
    EXPECT_EQ (monitored[0].tag, 2);
    EXPECT_EQ (monitored[1].tag, 0);
    EXPECT_EQ (monitored[0].message, conmon);
    EXPECT_TRUE (monitored[0].remote);

    // Managed: tag 3 passes, tag 2 does not.
    setDomain (managedDomain());
    // The mode changes within setDomain(), with no loop turn in between, so the next messages are
    // already filtered by the managed rule.
    ASSERT_EQ (conmon_client_get_domain_mode (client), CONMON_DOMAIN_MODE_MANAGED);
    monitored.clear();
    for (const uint8_t tag : { 2, 3 })
        ASSERT_TRUE (server.send (S::channelMessage (version, CONMON_CHANNEL_TYPE_CONTROL, 1, tag, conmon)));

    ASSERT_TRUE (pumpUntil ([this] { return ! monitored.empty(); }));
    for (int turn = 0; turn < 3; ++turn)
        DanteLoopPump::turn (runtime);
    ASSERT_EQ (monitored.size(), 1u);
    EXPECT_EQ (monitored[0].tag, 3);
}

TEST_F (ConmonClientTest, ANamedChannelMessageNamesItsSenderDuringItsHandler)
{
    makeClient();
    connect();
    // Registers without a completion callback, as the test only looks at the delivered message.
    ASSERT_EQ (conmon_client_register_monitoring_messages (client, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS,
                                                           true, onMonitoring), AUD_SUCCESS);

    ASSERT_TRUE (server.send (S::namedChannelMessage (version, CONMON_CHANNEL_TYPE_STATUS, 1, "amp-1",
                                                      S::conmonMessage (ampId, 1, Bytes (12, 0x22)))));
    ASSERT_TRUE (pumpUntil ([this] { return ! monitored.empty(); }));
    EXPECT_EQ (monitored[0].senderName, "amp-1");
    // The 12 bytes of body follow 24 bytes of message header.
    EXPECT_EQ (monitored[0].message.size(), 36u);

    conmon_instance_id_t amp {};
    std::memcpy (amp.device_id, ampId, 8);
    amp.process_id = 1;
    // The name that came with the message was available only during its handler. It does not enter
    // the device list, so the same id finds nothing now.
    EXPECT_EQ (conmon_client_device_name_for_id (client, &amp), nullptr);
}

//==============================================================================
TEST_F (ConmonClientTest, BodiesAboveTheLargestAreTruncatedInEachDomainMode)
{
    makeClient();
    connect();
    const Bytes body1449 (1449, 1), body1321 (1321, 1);

    EXPECT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                                   body1449.data(), body1449.size(), nullptr), AUD_ERR_TRUNCATED);
    EXPECT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                                   body1321.data(), body1321.size(), nullptr), AUD_SUCCESS);
    // The first request to reach the server is the 1321-byte one, so the body that was too long
    // was not sent in a shortened form.
    const auto sent = nextRequest();
    EXPECT_EQ (sent.size(), 76u + 1321u);

    setDomain (managedDomain());
    EXPECT_EQ (conmon_client_get_max_body_size (client), 1320u);
    EXPECT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                                   body1449.data(), body1449.size(), nullptr), AUD_ERR_TRUNCATED);
    EXPECT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                                   body1321.data(), body1321.size(), nullptr), AUD_ERR_TRUNCATED);
}

// Seven is the largest size refused for this vendor id; the next test sends 8 bytes and succeeds.
// Too small gives AUD_ERR_MSGSIZE, whereas too large gives AUD_ERR_TRUNCATED.
TEST_F (ConmonClientTest, AnAudinateBodyOfSevenBytesIsTooSmall)
{
    makeClient();
    connect();
    const Bytes body (7, 0);
    EXPECT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                                   body.data(), body.size(), nullptr), AUD_ERR_MSGSIZE);
    EXPECT_TRUE (logged (AUD_LOG_ERROR, "conmon_client_send_control_message: message (body) size too small 7\n"));
}

TEST_F (ConmonClientTest, AnEmptyNameOrTheServersOwnTargetsTheLocalDevice)
{
    makeClient();
    connect();
    const Bytes body (8, 0x7E);
    const conmon_client_timeout_t timeout { 1, 3000000 };

    struct Case { const char* name; const char* target; const char* expected; };
    // An empty name, a null name and the name the server gave in connect() are all sent as an
    // empty target. Another device's name is sent unchanged.
    const Case cases[] = { { "empty", "", "" }, { "none", nullptr, "" }, { "the server's", "host-dante", "" },
                           { "a remote device", "amp-1", "amp-1" } };

    for (const auto& c : cases)
    {
        ASSERT_EQ (conmon_client_send_control_message (client, onComplete, nullptr, c.target, 0xFFFF,
                                                       CONMON_VENDOR_ID_AUDINATE, body.data(), body.size(), &timeout),
                   AUD_SUCCESS) << c.name;
        const auto sent = nextRequest();
        ASSERT_EQ (sent.size(), 76u + 8u) << c.name;
        // The target name is a terminated string at offset 20 of the request, and the 0xFFFF
        // passed in the call is found big-endian at offset 52.
        EXPECT_STREQ ((const char*) sent.data() + 20, c.expected) << c.name;
        EXPECT_EQ (aud_read_be16 (sent.data() + 52), 0xFFFF) << c.name;
    }
}

//==============================================================================
TEST_F (ConmonClientTest, LeavingAManagedDomainClearsTheServersRemoteState)
{
    makeClient();
    conmon_client_set_connection_changed_callback (client, [] (conmon_client_t* c, uint32_t f)
    {
        of (c).stateChanges.push_back (f);
    });
    connect();
    // Connecting raises one callback with both flags joined, not one callback for each flag.
    EXPECT_EQ (stateChanges, (std::vector<uint32_t> { CONMON_CLIENT_CHANGED_CONNECTED | CONMON_CLIENT_CHANGED_READY }));
    stateChanges.clear();

    // Entering a managed domain from ad hoc sends nothing to the server.
    setDomain (managedDomain());
    EXPECT_EQ (conmon_client_get_domain_mode (client), CONMON_DOMAIN_MODE_MANAGED);
    // The callbacks run inside setDomain(), so both are there without turning the loop. The first
    // reports the client as it is about to switch, the second that the switch is done and the body
    // limit has changed.
    ASSERT_EQ (stateChanges.size(), 2u);
    EXPECT_EQ (stateChanges[0], CONMON_CLIENT_CHANGED_BEFORE_DOMAIN | CONMON_CLIENT_CHANGED_READY);
    EXPECT_EQ (stateChanges[1], CONMON_CLIENT_CHANGED_AFTER_DOMAIN | CONMON_CLIENT_CHANGED_MAX_BODY);

    // Leaving it does: CLEAR_REMOTE, header only.
    setDomain (aud_id_adhoc());
    // Had entering the managed domain sent something, that message would be taken here in place of
    // CLEAR_REMOTE.
    const auto clear = nextRequest();
    ASSERT_EQ (clear.size(), 10u);
    EXPECT_EQ (S::word (clear, 6), IPC_OP_CLEAR_REMOTE);
    EXPECT_EQ (conmon_client_get_max_body_size (client), CONMON_LOCAL_MAX_BODY_SIZE);
    EXPECT_EQ (stateChanges.back() & CONMON_CLIENT_CHANGED_READY, CONMON_CLIENT_CHANGED_READY);
    // Leaving the domain sends this one message and no other.
    EXPECT_FALSE (server.poll());
}

TEST_F (ConmonClientTest, ANetworksChangedEventIsReportedOnlyWhenItChangesSomething)
{
    makeClient();
    conmon_client_set_networks_changed_callback (client, [] (conmon_client_t* c) { ++of (c).networkChanges; });
    connect();

    // Builds the event by hand: 16 bytes up to the first entry, then one entry of 36 bytes, 52 in
    // total.
    auto event = S::message (version, 16 + 36, 0, IPC_OP_NETWORKS_CHANGED, IPC_STATUS_EVENT);
    // The three words after the header give the number of entries (1), the size of an entry (36)
    // and the offset of the first one (16).
    S::putWord (event, 10, 1);
    S::putWord (event, 12, 36);
    S::putWord (event, 14, 16);
    S::putWord32 (event, 16, 1);
    S::putWord32 (event, 16 + 24, 0x0100007F);

    ASSERT_TRUE (server.send (event));
    // An identical copy. The client had no networks after connecting, so the first event is a
    // change and this one is not, which leaves the counter at 1.
    ASSERT_TRUE (server.send (event));
    ASSERT_TRUE (pumpUntil ([this] { return networkChanges > 0; }));
    for (int turn = 0; turn < 3; ++turn)
        DanteLoopPump::turn (runtime);

    EXPECT_EQ (networkChanges, 1);
    ASSERT_EQ (conmon_client_get_networks (client)->num_networks, 1);
    EXPECT_EQ (conmon_client_get_networks (client)->networks[0].ip_address, 0x0100007Fu);
}

// The mapping is not one to one: an unsupported family and an unsupported socket type share one
// API code.
TEST (ConmonClientResolver, ResolverErrorsMapToApiCodes)
{
    struct Case { const char* name; int error; aud_error_t expected; };
    const Case cases[] = { { "no name", EAI_NONAME, AUD_ERR_NODATA }, { "again", EAI_AGAIN, AUD_ERR_TRYAGAIN },
                           { "fail", EAI_FAIL, AUD_ERR_FAULT }, { "memory", EAI_MEMORY, AUD_ERR_NOMEMORY },
                           { "family", EAI_FAMILY, AUD_ERR_NOTSUPPORTED }, { "socket type", EAI_SOCKTYPE, AUD_ERR_NOTSUPPORTED },
                           { "service", EAI_SERVICE, AUD_ERR_NOTFOUND } };

    for (const auto& c : cases)
        EXPECT_EQ (aud_error_from_resolver (c.error), c.expected) << c.name;

    aud_sockaddr_t address {};
    // Host and port are both numeric, so no name server is needed. The address is kept in network
    // byte order, hence the htonl, while the port getter returns host order.
    ASSERT_EQ (aud_resolve_host_address ("127.0.0.1", "8900", AUD_AF_INET, &address), AUD_SUCCESS);
    EXPECT_EQ (aud_sockaddr_get_port (&address), 8900);
    EXPECT_EQ (address.in.address, htonl (INADDR_LOOPBACK));
}

// Here the client takes its environment and domain from a dapi_t instead of the fixture's own
// objects. No server is involved, because the checks need no connection.
TEST (ConmonClientOnTheApiHandle, TakesTheHandlesEnvironmentAndDomain)
{
    dapi_t* api = nullptr;
    ASSERT_EQ (dapi_new (&api), AUD_SUCCESS);
    conmon_client_config_t config;
    conmon_client_config_init (&config, "Tavrin Dante Console");

    conmon_client_t* client = nullptr;
    // A missing handle and a missing configuration are each refused as an invalid parameter,
    // before the valid call creates the client.
    EXPECT_EQ (conmon_client_new (nullptr, &config, &client), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (conmon_client_new (api, nullptr, &client), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ (conmon_client_new (api, &config, &client), AUD_SUCCESS);
    EXPECT_EQ (conmon_client_get_domain_mode (client), CONMON_DOMAIN_MODE_ADHOC);
    EXPECT_EQ (conmon_client_get_max_body_size (client), CONMON_LOCAL_MAX_BODY_SIZE);
    EXPECT_EQ (conmon_client_set_max_requests (client, 100), 100u);

    // The client uses the handle's environment and domain, so it has to be deleted before the
    // handle.
    conmon_client_delete (client);
    dapi_delete (api);
}
