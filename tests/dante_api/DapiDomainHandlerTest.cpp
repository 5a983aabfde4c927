/*
 * Tests the handler that keeps a connection to a domain manager and the list of domains it learns
 * there. One group connects over loopback to a fake manager and pumps the event loop until the
 * handler has moved on; the other feeds domain list packets straight into the handler without a
 * connection. The handler reports through callbacks that the fixture counts or stores, and its log
 * lines go to a recorder. Handler, runtime and environment are built on one another, so the
 * fixture takes them down in the reverse order.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/DapiDomainHandler.h"
#include "dante_api/DapiRuntime.h"

#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "FakeDomainManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using Domain = FakeDomainManager::Domain;

    // Bounds each wait of pumpUntil, so that an event that does not come fails the test instead of
    // hanging it. It has to stay well above the time-outs of 300 ms that some tests set.
    constexpr int timeLimit = 5000;

    // An id is raw bytes without a terminator and may contain zeros, so the string is built from
    // its fixed size. As strings, two ids compare by content and not by address.
    std::string idText (const uint8_t* id)
    {
        return std::string (id, id + DMSG_ID_SIZE);
    }

    // The counterpart of FakeDomainManager::idOf for comparisons: domain (1, ...) is expected to
    // carry an id of 1 in each byte. 0xFF stands for the none entry and 0 for the empty answer to
    // a null handler.
    std::string idFilledWith (uint8_t value)
    {
        return std::string (DMSG_ID_SIZE, (char) value);
    }

    // Id and index are separate on purpose of the tests: the id says which domain is current,
    // while the index decides what a partial update replaces.
    Domain domain (uint8_t id, uint16_t index, const std::string& label, uint16_t value = 0)
    {
        Domain d;
        d.id = FakeDomainManager::idOf (id);
        d.index = index;
        d.label = label;
        d.value = value;
        return d;
    }

    /** A TCP listener on 127.0.0.1 that never accepts: a client's TCP connection
        completes in the backlog and its TLS handshake is never answered. */
    class StallingListener
    {
    public:
        // The address asks for port 0, so the system picks a free one and getsockname reads it
        // back. If a step fails, the later ones are skipped and port stays 0, which the test
        // checks before it connects.
        StallingListener()
        {
            descriptor = socket (AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            socklen_t size = sizeof (address);

            if (descriptor >= 0 && bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                && listen (descriptor, 4) == 0
                && getsockname (descriptor, reinterpret_cast<sockaddr*> (&address), &size) == 0)
                port = ntohs (address.sin_port);
        }

        ~StallingListener()
        {
            if (descriptor >= 0)
                close (descriptor);
        }

        uint16_t getPort() const noexcept { return port; }

    private:
        int descriptor = -1;
        uint16_t port = 0;
    };

    /** A handler on an environment and runtime of its own, recording what it tells the API. */
    class DapiDomainHandler : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
            // Set before the runtime and the handler exist, so that what they log reaches the
            // recorder.
            env->log = log.get();
            ASSERT_EQ (dapi_runtime_new (env, &runtime), AUD_SUCCESS);
        }

        void TearDown() override
        {
            // The handler goes first because it uses the environment's loop. It is null when a
            // test stopped before make, which the delete function accepts.
            dapi_domain_handler_delete (handler);
            EXPECT_EQ (dapi_runtime_delete (runtime), AUD_SUCCESS);
            // The recorder owns the logger and deletes it in its own destructor, so the
            // environment lets go of it before it is deleted itself.
            env->log = nullptr;
            EXPECT_EQ (aud_env_delete (env), AUD_SUCCESS);
        }

        // A test that opens no connection can leave the trust out.
        void make (const tls_tcp_client_trust_t* trust = nullptr)
        {
            const dapi_domain_handler_callbacks_t callbacks { &onMessage, &onDomainChanged, &onModeChanged };
            ASSERT_EQ (dapi_domain_handler_new (env, this, &callbacks, trust, &handler), AUD_SUCCESS);
            // Assigned after creation, so the change that creation itself makes does not appear in
            // changes; it waits in the handler's changeFlags.
            handler->changeCallback = &onChange;
        }

        /** Connects to the fake and waits for the two opening messages. */
        void connectTo (FakeDomainManager& fake)
        {
            make (&trust (fake));
            ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_SUCCESS);
            // The two messages mark the end of the handshake: the handler sends them without
            // having heard from the manager, then waits for its domain list.
            ASSERT_TRUE (pumpUntil ([&] { return fake.getFrames().size() >= 2; }));
        }

        void connectAndList (FakeDomainManager& fake, const std::vector<Domain>& domains)
        {
            connectTo (fake);
            fake.sendDomainList (domains);
            // 4 is the public state for connected, which the handler reaches with its first
            // complete list.
            ASSERT_TRUE (pumpUntil ([this] { return dapi_domain_handler_get_state (handler) == 4; }));
        }

        // The handler reacts to the network inside the event loop, so a test has to run the loop
        // through here before it looks for an effect.
        bool pumpUntil (const std::function<bool()>& condition)
        {
            return DanteLoopPump::until (runtime, condition, timeLimit);
        }

        // Keeps the record in the fixture, so that the pointer passed to make does not refer to a
        // temporary.
        const tls_tcp_client_trust_t& trust (const FakeDomainManager& fake)
        {
            trustRecord = fake.getTrust();
            return trustRecord;
        }

        /** What processing the packet wrote to the API's log; nothing may reach the standard error stream. */
        std::string process (const std::vector<uint8_t>& packet)
        {
            // Remembers how many lines there were, so that only those written by this packet are
            // returned. They are joined as they stand, each with its own newline, and a clean
            // packet gives an empty string.
            const auto before = log.lines.size();
            testing::internal::CaptureStderr();
            dapi_domain_handler_process_domain_list (handler, packet.data(), packet.size());
            EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

            std::string written;

            for (auto i = before; i < log.lines.size(); ++i)
                written += log.lines[i].text;

            return written;
        }

        // Searches for a part of a line, so the expected text needs no newline or surrounding
        // words.
        bool logged (const std::string& text) const
        {
            for (const auto& line : log.lines)
                if (line.text.find (text) != std::string::npos)
                    return true;

            return false;
        }

        // In list order. With the none entry included, the first label is the empty one.
        std::vector<std::string> currentLabels() const
        {
            std::vector<std::string> labels;

            for (uint32_t i = 0; i < handler->currentList.count; ++i)
                labels.emplace_back (handler->currentList.records[i].label);

            return labels;
        }

        // Looks into the loop's own read set. The handler's socket list says what it wants
        // watched; this says what the loop really watches.
        bool isWaitedOn (aud_socket_t socket) const
        {
            return aud_socket_array_contains (&env->loop->sockets->interests[AUD_INTEREST_READ].sockets, socket);
        }

        static DapiDomainHandler& self (void* api) { return *static_cast<DapiDomainHandler*> (api); }

        // Copies the payload, so that tests can compare it after the callback has returned.
        static void onMessage (void* api, const uint8_t* payload, size_t length)
        {
            self (api).messages.emplace_back (payload, payload + length);
        }

        static void onDomainChanged (void* api) { ++self (api).domainChanges; }
        static void onModeChanged (void* api)   { ++self (api).modeChanges; }

        // The flags have to be read during the callback: the handler collects changes in them and
        // has cleared them by the time the test looks again.
        static void onChange (dapi_domain_handler_t* h)
        {
            self (h->api).changes.push_back (h->changeFlags);
        }

        DanteApiTest::LogRecorder log;
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;
        dapi_domain_handler_t* handler = nullptr;
        tls_tcp_client_trust_t trustRecord {};
        std::vector<std::vector<uint8_t>> messages;
        std::vector<uint32_t> changes;
        int domainChanges = 0;
        int modeChanges = 0;
    };

    // One such line is written for each label that is too long.
    const std::string labelLine = "dapi_domain_handler_process_domain_list: Domain label was longer than expected "
                                  "and was truncated.\n";
}

//==============================================================================
TEST_F (DapiDomainHandler, AFreshHandlerIsInitialWithTheNoneEntryAndSendsNothing)
{
    make();

    // The handler has two sets of state numbers: the public one returned here and the finer
    // internal one in its state field.
    EXPECT_EQ (dapi_domain_handler_get_state (handler), 0u);
    EXPECT_EQ (handler->state, (uint32_t) DAPI_DOMAIN_STATE_INITIAL);

    const auto current = dapi_domain_handler_get_current_domain (handler);
    // This is what marks the none entry: an id of 0xFF bytes, index 0xFFFF, an empty label, and a
    // mask whose value equals its mask bytes.
    EXPECT_EQ (idText (current.id), idFilledWith (0xFF));
    EXPECT_EQ (current.index, 0xFFFF);
    EXPECT_EQ (current.label[0], 0);
    EXPECT_EQ (std::memcmp (current.mask.value, current.mask.mask, DMSG_MASK_SIZE), 0);
    EXPECT_EQ (handler->currentList.count, 1u);

    // Selecting the none entry at creation is collected like any later change.
    EXPECT_EQ (handler->changeFlags, (uint32_t) DAPI_DOMAIN_CHANGE_CURRENT);

    const uint8_t payload[4] = {};
    aud_sockaddr_t address {};
    EXPECT_EQ (dapi_domain_handler_send (handler, payload, sizeof (payload)), AUD_ERR_INVALIDSTATE);
    // The second argument picks the end: 1 is the remote address, 0 the local one. Neither exists
    // without a connection.
    EXPECT_EQ (dapi_domain_handler_get_endpoint (handler, 1, &address), AUD_ERR_NOTCONN);
    EXPECT_EQ (dapi_domain_handler_get_endpoint (handler, 0, &address), AUD_ERR_NOTCONN);
    EXPECT_EQ (handler->messagesSent, 0u);
    EXPECT_EQ (handler->sockets.sockets.count, 0u);

    // Null is accepted throughout: the state reads 0, the domain comes back zeroed, sending
    // reports a bad parameter and deleting does nothing.
    EXPECT_EQ (dapi_domain_handler_get_state (nullptr), 0u);
    EXPECT_EQ (idText (dapi_domain_handler_get_current_domain (nullptr).id), idFilledWith (0));
    EXPECT_EQ (dapi_domain_handler_send (nullptr, payload, sizeof (payload)), AUD_ERR_INVALIDPARAMETER);
    dapi_domain_handler_delete (nullptr);
}

TEST_F (DapiDomainHandler, ConnectingSendsTheOpeningMessageThenTheFirstPayloadAndAwaitsTheDomainList)
{
    FakeDomainManager fake;
    make (&trust (fake));
    handler->firstPayload = { 7, 8, 9 };

    ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_SUCCESS);
    // The public state is 3 as soon as connect returns and is still 3 while the list is awaited,
    // so it does not tell the handshake from the wait. A second connect is refused meanwhile.
    EXPECT_EQ (dapi_domain_handler_get_state (handler), 3u);
    EXPECT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_ERR_INVALIDSTATE);
    // The socket is registered by connect itself, before the loop has run.
    ASSERT_EQ (handler->sockets.sockets.count, 1u);
    EXPECT_TRUE (isWaitedOn (handler->sockets.sockets.sockets[0]));

    ASSERT_TRUE (pumpUntil ([&] { return fake.getFrames().size() >= 2; }));
    const auto frames = fake.getFrames();
    ASSERT_EQ (frames.size(), 2u);
    // The order matters here: first type 5 with four zero bytes, then type 1 with the first
    // payload. The payload is used up by sending it.
    EXPECT_EQ (frames[0].type, 5u);
    EXPECT_EQ (frames[0].payload, (std::vector<uint8_t> { 0, 0, 0, 0 }));
    EXPECT_EQ (frames[1].type, 1u);
    EXPECT_EQ (frames[1].payload, (std::vector<uint8_t> { 7, 8, 9 }));
    EXPECT_TRUE (handler->firstPayload.empty());

    EXPECT_EQ (handler->state, (uint32_t) DAPI_DOMAIN_STATE_AWAITING_LIST);
    EXPECT_EQ (dapi_domain_handler_get_state (handler), 3u);
    // The mode callback stays silent until the handler is truly connected, and packets cannot be
    // sent before that either.
    EXPECT_EQ (modeChanges, 0);

    const uint8_t payload[4] = {};
    aud_sockaddr_t address {};
    EXPECT_EQ (dapi_domain_handler_send (handler, payload, sizeof (payload)), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (dapi_domain_handler_get_endpoint (handler, 1, &address), AUD_ERR_NOTCONN);
}

TEST_F (DapiDomainHandler, TheFirstCompleteListConnectsWithTheNoneEntryFirst)
{
    FakeDomainManager fake;
    connectTo (fake);
    // Drops the changes reported while connecting, so that the count below covers the list alone.
    changes.clear();

    fake.sendDomainList ({ domain (1, 10, "first"), domain (2, 11, "second", 5) });
    // Three records: the none entry, which the handler puts in front, and the two that were sent.
    ASSERT_TRUE (pumpUntil ([this] { return handler->currentList.count == 3; }));

    EXPECT_EQ (handler->state, (uint32_t) DAPI_DOMAIN_STATE_CONNECTED);
    EXPECT_EQ (dapi_domain_handler_get_state (handler), 4u);
    EXPECT_EQ (modeChanges, 1);
    EXPECT_EQ (currentLabels(), (std::vector<std::string> { "", "first", "second" }));
    EXPECT_EQ (handler->currentList.records[0].index, 0xFFFF);
    EXPECT_EQ (idText (handler->currentList.records[1].id), idFilledWith (1));
    EXPECT_EQ (handler->currentList.records[2].value, 5u);
    // New state and new list are reported in one callback with both flags set, after which the
    // collected flags are back to 0.
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0], (uint32_t) (DAPI_DOMAIN_CHANGE_STATE | DAPI_DOMAIN_CHANGE_LIST));
    EXPECT_EQ (handler->changeFlags, 0u);

    // Still ad hoc: the none entry stays the current domain.
    EXPECT_EQ (idText (dapi_domain_handler_get_current_domain (handler).id), idFilledWith (0xFF));

    aud_sockaddr_t remote {}, local {};
    EXPECT_EQ (dapi_domain_handler_get_endpoint (handler, 1, &remote), AUD_SUCCESS);
    EXPECT_EQ (dapi_domain_handler_get_endpoint (handler, 0, &local), AUD_SUCCESS);
    // The remote port has to be the fake's, which shows that 1 and 0 are not mixed up; the local
    // one is chosen by the system.
    EXPECT_EQ (aud_sockaddr_get_port (&remote), fake.getPort());
    EXPECT_NE (aud_sockaddr_get_port (&local), 0);

    const std::vector<uint8_t> packet { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_EQ (dapi_domain_handler_send (handler, packet.data(), packet.size()), AUD_SUCCESS);
    // The third frame, after the two opening ones. Type 2 carries domain packets, with the payload
    // unchanged.
    ASSERT_TRUE (pumpUntil ([&] { return fake.getFrames().size() == 3; }));
    EXPECT_EQ (fake.getFrames()[2].type, 2u);
    EXPECT_EQ (fake.getFrames()[2].payload, packet);
}

TEST_F (DapiDomainHandler, TheConnectTimeOutIsTenSecondsUnlessSet)
{
    make();
    // In milliseconds.
    EXPECT_EQ (dapi_domain_handler_get_connect_timeout (handler), 10000u);
    dapi_domain_handler_set_connect_timeout (handler, 250);
    EXPECT_EQ (dapi_domain_handler_get_connect_timeout (handler), 250u);
}

TEST_F (DapiDomainHandler, AStalledHandshakeEndsAfterTheTimeOutAndTheHandlerCanConnectAgain)
{
    StallingListener stalling;
    FakeDomainManager fake;
    ASSERT_NE (stalling.getPort(), 0);
    // Trusts the fake and not the stalling listener, which presents no certificate because it does
    // not answer the handshake.
    make (&trust (fake));
    dapi_domain_handler_set_connect_timeout (handler, 300);

    ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", stalling.getPort()), AUD_SUCCESS);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (pumpUntil ([this] { return dapi_domain_handler_get_state (handler) == 2; }));
    const auto waited = std::chrono::steady_clock::now() - started;

    // The clock is read only after connect has returned, so the measured wait may fall a little
    // short of the 300 ms. The 50 ms of slack allow for that.
    EXPECT_GE (waited, std::chrono::milliseconds (250));
    EXPECT_EQ (handler->lastError, AUD_ERR_TIMEDOUT);
    EXPECT_TRUE (logged ("dapi_domain_handler: the TLS handshake did not finish within 300 ms"));

    // Disconnected, it connects again, this time to a manager that answers.
    ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_SUCCESS);
    fake.sendDomainList ({ domain (1, 10, "first") });
    EXPECT_TRUE (pumpUntil ([this] { return dapi_domain_handler_get_state (handler) == 4; }));
}

TEST_F (DapiDomainHandler, AManagerThatSendsNoDomainListIsLeftAfterTheTimeOutAndCanBeReachedAgain)
{
    FakeDomainManager fake;
    make (&trust (fake));
    dapi_domain_handler_set_connect_timeout (handler, 300);
    ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_SUCCESS);
    // Waits until the handshake is done, so that the time-out seen next is the one for the list.
    // The log text below tells the two apart.
    ASSERT_TRUE (pumpUntil ([this] { return handler->state == DAPI_DOMAIN_STATE_AWAITING_LIST; }));

    ASSERT_TRUE (pumpUntil ([this] { return dapi_domain_handler_get_state (handler) == 2; }));
    EXPECT_EQ (handler->lastError, AUD_ERR_TIMEDOUT);
    EXPECT_TRUE (logged ("dapi_domain_handler: no domain list arrived within 300 ms"));
    EXPECT_TRUE (handler->sockets.sockets.count == 0) << "nothing is waited on once disconnected";

    ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_SUCCESS);
    ASSERT_TRUE (pumpUntil ([this] { return handler->state == DAPI_DOMAIN_STATE_AWAITING_LIST; }));
    fake.sendDomainList ({ domain (1, 10, "first") });
    EXPECT_TRUE (pumpUntil ([this] { return dapi_domain_handler_get_state (handler) == 4; }));
    // Nothing is left over from the first attempt: the list holds the none entry and the one
    // domain just sent.
    EXPECT_EQ (currentLabels(), (std::vector<std::string> { "", "first" }));
}

TEST_F (DapiDomainHandler, APinLearntOnFirstUseReachesTheCallerToBeStored)
{
    FakeDomainManager fake;
    std::vector<std::string> stored;
    // The lambda captures nothing, so it converts to a plain C function pointer; the vector
    // reaches it as the context instead.
    const tls_tcp_client_trust_t firstUse { nullptr, 1, nullptr,
                                            [] (const char* fingerprint, void* context)
                                            {
                                                static_cast<std::vector<std::string>*> (context)->emplace_back (fingerprint);
                                            },
                                            &stored };
    make (&firstUse);

    ASSERT_EQ (dapi_domain_handler_connect (handler, "127.0.0.1", fake.getPort()), AUD_SUCCESS);
    ASSERT_TRUE (pumpUntil ([&] { return ! stored.empty(); }));
    // The pin is reported once and is the fingerprint of the certificate the fake uses.
    EXPECT_EQ (stored, (std::vector<std::string> { fake.getFingerprint() }));
}

TEST_F (DapiDomainHandler, DomainPacketsReachTheApiOnlyOnceConnected)
{
    FakeDomainManager fake;
    connectTo (fake);

    const std::vector<uint8_t> early { 1, 1, 1, 1 }, late { 2, 2, 2, 2 };
    // Sent ahead of the list, so it arrives while the handler is not yet connected: it is counted
    // as received but not passed on.
    fake.sendFrame (2, early);
    fake.sendDomainList ({ domain (1, 10, "first") });
    fake.sendFrame (2, late);
    fake.sendFrame (9, late);
    // All four frames count: the early packet, the list, the late packet and the one of type 9.
    // Only the late one is a domain packet that arrives while connected, so it alone reaches the
    // API.
    ASSERT_TRUE (pumpUntil ([this] { return handler->messagesReceived == 4; }));

    EXPECT_EQ (messages, (std::vector<std::vector<uint8_t>> { late }));
    const auto listBytes = FakeDomainManager::domainListPacket ({ domain (1, 10, "first") }).size();
    // Counts payloads without their framing: three of 4 bytes, which is 12, plus the list packet.
    EXPECT_EQ (handler->bytesReceived, 3 * 4 + listBytes);
    EXPECT_EQ (handler->currentList.count, 2u);
}

TEST_F (DapiDomainHandler, ADisconnectionReturnsToTheNoneEntryWithTheConnectionLost)
{
    FakeDomainManager fake;
    connectAndList (fake, { domain (1, 10, "first") });
    // Taken now, because the handler's socket list is emptied by the disconnection.
    const auto socket = handler->sockets.sockets.sockets[0];
    changes.clear();

    fake.closeClient();
    ASSERT_TRUE (pumpUntil ([this] { return dapi_domain_handler_get_state (handler) == 2; }));

    EXPECT_EQ (handler->state, (uint32_t) DAPI_DOMAIN_STATE_DISCONNECTED);
    EXPECT_EQ (handler->lastError, AUD_ERR_NOTCONN);
    // One call for connecting and one for losing the connection.
    EXPECT_EQ (modeChanges, 2);
    ASSERT_EQ (changes.size(), 1u);
    // The current domain flag is absent: the none entry was current before the loss and still is.
    EXPECT_EQ (changes[0], (uint32_t) (DAPI_DOMAIN_CHANGE_CONNECTION_LOST | DAPI_DOMAIN_CHANGE_STATE
                                       | DAPI_DOMAIN_CHANGE_LIST));
    EXPECT_EQ (currentLabels(), (std::vector<std::string> { "" }));
    EXPECT_EQ (idText (dapi_domain_handler_get_current_domain (handler).id), idFilledWith (0xFF));
    EXPECT_FALSE (isWaitedOn (socket));

    const uint8_t payload[4] = {};
    EXPECT_EQ (dapi_domain_handler_send (handler, payload, sizeof (payload)), AUD_ERR_INVALIDSTATE);
}

//==============================================================================
TEST_F (DapiDomainHandler, ALabelOf128CharactersSkipsThatDomainOnly)
{
    // No connection is needed from here on. The packets go straight to the list parser, which
    // reports its changes before it returns, so nothing has to be pumped.
    make();
    // The longest label that is accepted. With 128 or 300 characters the whole domain is left out,
    // not kept under a shortened label, and its neighbours stay.
    const std::string longest (127, 'a');

    const auto written = process (FakeDomainManager::domainListPacket ({
        domain (1, 1, longest), domain (2, 2, std::string (128, 'b')), domain (3, 3, "third"),
        domain (4, 4, std::string (300, 'c')) }));

    EXPECT_EQ (written, labelLine + labelLine);
    EXPECT_EQ (currentLabels(), (std::vector<std::string> { "", longest, "third" }));
}

TEST_F (DapiDomainHandler, APartialUpdateReplacesOnlyTheIndexesOfItsRange)
{
    make();
    process (FakeDomainManager::domainListPacket ({
        domain (1, 1, "one"), domain (5, 5, "five"), domain (6, 6, "six"), domain (7, 7, "seven"),
        domain (9, 9, "nine") }));
    changes.clear();

    auto renamedFive = domain (5, 5, "FIVE");
    auto eight = domain (8, 8, "eight");
    // The 5 and 7 are the first and last index that the update speaks for. One and nine lie
    // outside and stay although the update does not list them.
    EXPECT_EQ (process (FakeDomainManager::domainListPacket ({ renamedFive, domain (7, 7, "seven"), eight }, 5, 7)),
               "");

    // Six had no partner and is dropped; eight matched nothing and is appended.
    EXPECT_EQ (currentLabels(), (std::vector<std::string> { "", "one", "FIVE", "seven", "nine", "eight" }));
    EXPECT_EQ (changes, (std::vector<uint32_t> { DAPI_DOMAIN_CHANGE_LIST }));

    changes.clear();
    // Repeats what the handler already has for 5 to 7. Eight has index 8, outside the range, so it
    // survives, and an update without a difference calls nobody.
    process (FakeDomainManager::domainListPacket ({ renamedFive, domain (7, 7, "seven") }, 5, 7));
    EXPECT_EQ (currentLabels(), (std::vector<std::string> { "", "one", "FIVE", "seven", "nine", "eight" }));
    EXPECT_TRUE (changes.empty());
}

TEST_F (DapiDomainHandler, TheCurrentDomainVanishingFromACompleteListSelectsTheNoneEntry)
{
    make();

    // Without the none entry, a list selects its domain of index 0.
    handler->includeNone = false;
    // Domain 1 has index 0 and becomes current at once. List and selection are reported together
    // in one callback.
    process (FakeDomainManager::domainListPacket ({ domain (1, 0, "zero", 3), domain (2, 4, "four") }));
    EXPECT_EQ (idText (handler->currentDomain.id), idFilledWith (1));
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0], (uint32_t) (DAPI_DOMAIN_CHANGE_LIST | DAPI_DOMAIN_CHANGE_CURRENT));

    // A new value of the current domain is told as a domain change, not as a new current domain.
    changes.clear();
    // The same id with its value raised from 3 to 4: the handler recognises the current domain by
    // its id and takes over the new value.
    process (FakeDomainManager::domainListPacket ({ domain (1, 0, "zero", 4), domain (2, 4, "four") }));
    EXPECT_EQ (domainChanges, 1);
    EXPECT_EQ (handler->currentDomain.value, 4u);
    EXPECT_EQ (changes, (std::vector<uint32_t> { DAPI_DOMAIN_CHANGE_LIST }));

    // Switched back on so that there is a none entry to fall back to when the next list no longer
    // has domain 1. Domain 2 has index 4 and is not chosen in its place.
    handler->includeNone = true;
    changes.clear();
    process (FakeDomainManager::domainListPacket ({ domain (2, 4, "four") }));

    EXPECT_EQ (idText (handler->currentDomain.id), idFilledWith (0xFF));
    EXPECT_EQ (handler->currentDomain.index, 0xFFFF);
    EXPECT_EQ (changes, (std::vector<uint32_t> { DAPI_DOMAIN_CHANGE_LIST | DAPI_DOMAIN_CHANGE_CURRENT }));
    // Still 1: losing the current domain is told by the flag for a new selection, not by the
    // domain callback.
    EXPECT_EQ (domainChanges, 1);
}

TEST_F (DapiDomainHandler, MalformedListsAreLoggedAndWhatWasReadIsKept)
{
    make();
    const std::string function = "dapi_domain_handler_process_domain_list: ";

    auto secondItemMissing = FakeDomainManager::domainListPacket ({ domain (1, 1, "one"), domain (2, 2, "two") });
    // The record starts after two headers of 8 bytes. Its bytes 2 and 3 hold the big-endian offset
    // of the array, counted from byte 8, where the block starts.
    const size_t recordAt = 8 + 8;
    const size_t arrayAt = 8 + (size_t) ((secondItemMissing[recordAt + 2] << 8) | secondItemMissing[recordAt + 3]);
    // Bytes 6 and 7 of the array are the offset of the second item; 0 means that there is none.
    secondItemMissing[arrayAt + 6] = 0;
    secondItemMissing[arrayAt + 7] = 0;

    auto wrongVersion = FakeDomainManager::domainListPacket ({ domain (1, 1, "one") });
    // Byte 3 of the header is the version, which is 1 in a valid packet.
    wrongVersion[3] = 2;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> packet;
        std::string written;
        std::vector<std::string> labels;
    };

    // The first three packets fail before an item is read, so the none entry remains alone. In the
    // last, the first item is good and is kept although the second one fails.
    const Case cases[] = {
        { "shorter than a header", { 0, 8, 0 }, function + "Failed to read domain list packet.\n", { "" } },
        { "of another version", wrongVersion, function + "Failed to read domain list message: INVALIDDATA (4)\n",
          { "" } },
        { "without a block", { 0, 8, 0, 1, 0x10, 0, 0, 0 },
          function + "Failed to read domain list message: NOTFOUND (11)\n", { "" } },
        { "with an item offset of 0", secondItemMissing, function + "Failed to read domain item in message.\n",
          { "", "one" } },
    };

    for (const auto& c : cases)
    {
        // A complete list without domains takes the handler back to the none entry, so no case
        // sees the labels of the one before.
        EXPECT_EQ (process (FakeDomainManager::domainListPacket ({})), "") << c.name;
        EXPECT_EQ (process (c.packet), c.written) << c.name;
        EXPECT_EQ (currentLabels(), c.labels) << c.name;
    }
}

TEST_F (DapiDomainHandler, AnArrayClaimingMoreThanItsBlockIsRefusedBeforeTheListIsSized)
{
    make();
    // The incoming list is the one filled while a packet is read; its capacity would show an early
    // allocation.
    const auto capacity = handler->incomingList.capacity;

    // The packet claims 65535 entries that its block does not hold.
    EXPECT_EQ (process (FakeDomainManager::domainListClaiming (0xFFFF)),
               "dapi_domain_handler_process_domain_list: Failed to read domain list message: INVALIDDATA (4)\n");

    // Unchanged, so the count was checked against the block before memory was set aside for it.
    EXPECT_EQ (handler->incomingList.capacity, capacity);
    EXPECT_EQ (currentLabels(), (std::vector<std::string> { "" }));

    // The same layout holding what it claims is read.
    EXPECT_EQ (process (FakeDomainManager::domainListClaiming (0)), "");
}
