/*
 * Drives the TLS client against peers running in the test process, both through the C handle
 * functions, wrapped by RecordingClient, and through the TlsTcpClient class with a
 * RecordingListener. A typical test starts a TlsTestPeer, sets the trust, runs init, connects and
 * then pumps: it waits on the client's event socket, processes, and looks at the states, messages
 * and pins the callbacks stored. States 0, 1 and 2 mean closed, connecting and connected. The
 * order matters: trust is set before init, init comes before connect, and connect needs a closed
 * client. The CA and the localhost credential are made once and shared, while peers and clients
 * belong to a single test.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DapiRuntime.h"
#include "dante_api/TlsFrame.h"
#include "dante_api/TlsTcpClient.h"
#include "dante_api/TlsTcpClientHandle.h"

#include "DanteApiTestSupport.h"
#include "TlsTestPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace DanteApiTest;
using namespace TlsTest;

namespace
{
    using Bytes = std::vector<uint8_t>;

    Bytes frameOf (uint32_t type, const std::string& payload)
    {
        return dante_api::makeTlsFrame (type, (const uint8_t*) payload.data(), payload.size());
    }

    // The text must lie within one recorded line; a phrase spread over two lines is not found.
    bool logHas (const LogRecorder& log, const std::string& part)
    {
        for (const auto& line : log.lines)
            if (line.text.find (part) != std::string::npos)
                return true;

        return false;
    }

    // Joins the log for failure messages, so that a failed expectation shows what the client
    // reported. Lines are run together without a separator of their own.
    std::string allLines (const LogRecorder& log)
    {
        std::string text;

        for (const auto& line : log.lines)
            text += line.text;

        return text;
    }

    /**
        A tls_tcp_client handle whose callbacks record what they were told and
        on which thread, driven as the API's thread drives it: wait on the
        sockets it asks for, then process.
    */
    class RecordingClient
    {
    public:
        // Holds its own copy of the payload, so a test can look at it after the callback has
        // returned.
        struct Message
        {
            uint32_t type;
            std::string payload;
        };

        /** A client trusting the PEM (none when empty); init's result in initResult. */
        explicit RecordingClient (const std::string& caPem, bool pinOnFirstUse = false, const std::string& pinned = {})
        {
            // The environment and the log are members because the client is given their addresses;
            // they have to live at least as long as the handle.
            env.log = log.get();
            EXPECT_EQ (tls_tcp_client_new (&env, &client), AUD_SUCCESS);
            // The callbacks get this address back as their context and write through it, so the
            // object must stay where it was built and must not be copied or moved while the client
            // exists.
            tls_tcp_client_set_context (client, this);
            tls_tcp_client_set_state_callback (client, &RecordingClient::stateChanged);
            tls_tcp_client_set_message_callback (client, &RecordingClient::messageArrived);

            // The C strings point into the constructor's arguments, which may be gone once it
            // returns. An empty CA or pin is passed as an empty string, not as null.
            const tls_tcp_client_trust_t trust { caPem.c_str(), pinOnFirstUse ? 1 : 0, pinned.c_str(),
                                                 &RecordingClient::pinLearnt, this };
            EXPECT_EQ (tls_tcp_client_set_trust (client, &trust), AUD_SUCCESS);
            // Setting the trust has to come first, as it is refused after init. The result is kept
            // rather than checked here because one test expects init to fail.
            initResult = tls_tcp_client_init (client);
        }

        ~RecordingClient()
        {
            // This runs before the members are destroyed, so a callback made during deletion would
            // still find the vectors and the log alive.
            tls_tcp_client_delete (client);
        }

        /** Waits for the client's sockets (20 ms a turn) and processes, until the condition holds. */
        bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

            while (! condition())
            {
                if (std::chrono::steady_clock::now() >= deadline)
                    return false;

                // Starts from an empty set in each turn, because tls_tcp_client_get_sockets adds
                // to whatever the caller's set already holds.
                tls_tcp_client_sockets_t wanted {};
                tls_tcp_client_get_sockets (client, &wanted);

                dapi_sockets_t sockets;
                dapi_sockets_clear (&sockets);

                for (uint32_t i = 0; i < wanted.sockets.count; ++i)
                    aud_socket_array_add (&sockets.read, wanted.sockets.sockets[i]);

                // The sockets were added straight to the read set, so the total has to be brought
                // into line by hand before waiting.
                sockets.total = sockets.read.count;
                // The outcome of the wait is not looked at: the client is processed after a
                // timeout as well, and the loop's condition decides whether to go on.
                dapi_sockets_wait (&sockets, 20);
                tls_tcp_client_process (client);
            }

            return true;
        }

        // Looks at the last recorded state only, so it returns at once if that state is left over
        // from an earlier connection. After { 1, 2, 0 }, waiting for 0 again would succeed before
        // the new attempt has reported anything; such a test must wait on the number of states
        // instead.
        bool reachesState (int state)
        {
            return pumpUntil ([this, state] { return ! states.empty() && states.back() == state; });
        }

        /** Connects and pumps until connected. */
        bool connectTo (const std::string& host, uint16_t port)
        {
            return tls_tcp_client_connect (client, host.c_str(), port) == AUD_SUCCESS && reachesState (2);
        }

        // With no callback recorded the answer is false, so a test cannot pass merely because
        // nothing was called.
        bool allCallbacksOnThisThread() const
        {
            for (const auto& id : callbackThreads)
                if (id != std::this_thread::get_id())
                    return false;

            return ! callbackThreads.empty();
        }

        LogRecorder log;
        aud_env_t env {};
        tls_tcp_client_t* client = nullptr;
        aud_error_t initResult = -1;

        std::vector<int> states;
        std::vector<Message> messages;
        std::vector<std::string> pins;
        std::vector<std::thread::id> callbackThreads;

    private:
        // The C interface takes plain functions, so the callbacks are static and find their object
        // through the context pointer.
        static RecordingClient& self (void* context) { return *static_cast<RecordingClient*> (context); }

        static void stateChanged (tls_tcp_client_t*, int state, void* context)
        {
            self (context).states.push_back (state);
            self (context).callbackThreads.push_back (std::this_thread::get_id());
        }

        static void messageArrived (tls_tcp_client_t*, uint32_t type, const uint8_t* payload, size_t length, void* context)
        {
            // The string is built from pointer and length, so zero bytes inside a payload are
            // kept.
            self (context).messages.push_back ({ type, std::string ((const char*) payload, length) });
            self (context).callbackThreads.push_back (std::this_thread::get_id());
        }

        static void pinLearnt (const char* fingerprint, void* context)
        {
            self (context).pins.emplace_back (fingerprint);
            self (context).callbackThreads.push_back (std::this_thread::get_id());
        }
    };

    /** One CA for the suite: making keys is the slow part. */
    const TestAuthority& testAuthority()
    {
        static const TestAuthority authority ("Harborline Test CA");
        return authority;
    }

    const Credential& localhostServer()
    {
        static const Credential credential = testAuthority().issue ("localhost", { "localhost" });
        return credential;
    }

    // Port 0 stands for "some port": the address then matches if its port is not zero. This serves
    // the client's own end, whose port the system picks.
    bool sameAddress (const aud_sockaddr_t& address, const char* dotted, uint16_t port)
    {
        uint32_t expected = 0;
        aud_inet_aton (dotted, &expected);
        return address.in.family == AUD_AF_INET && address.in.address == expected
            && (port == 0 ? aud_sockaddr_get_port (&address) != 0 : aud_sockaddr_get_port (&address) == port);
    }
}

//==============================================================================
TEST (TlsTcpClient, APeerCertifiedByTheConfiguredCaForTheHostReachesStateTwoThroughTheEventQueue)
{
    TlsTestPeer peer (localhostServer());
    RecordingClient recorder (testAuthority().pem());
    ASSERT_EQ (recorder.initResult, AUD_SUCCESS);

    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_SUCCESS);
    // Nothing has been processed yet, so a finished handshake shows that the connection makes
    // progress without the API's thread. The short sleep then gives a premature callback time to
    // show itself before the states are checked.
    ASSERT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getNumHandshakes() == 1; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_TRUE (recorder.states.empty()) << "nothing is reported before the API's thread processes";

    ASSERT_TRUE (recorder.reachesState (2));
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE (recorder.allCallbacksOnThisThread());
    EXPECT_GE (peer.getLastVersion(), TLS1_2_VERSION);
    EXPECT_TRUE (recorder.pins.empty()) << "nothing is pinned without the first-use setting";
}

TEST (TlsTcpClient, PeersThatTheTrustDoesNotCoverAreRefused)
{
    const TestAuthority otherAuthority ("Another CA");

    // The reasons are the TLS library's own verification texts, so a change of its wording would
    // fail these cases although the peer is still refused.
    struct Case { const char* name; Credential server; std::string host; std::string reason; };

    const Case cases[] = {
        { "a self-signed peer", makeSelfSigned ("localhost", { "localhost" }), "localhost", "self-signed certificate" },
        { "a peer of another CA", otherAuthority.issue ("localhost", { "localhost" }), "localhost",
          "unable to get local issuer certificate" },
        { "a peer certified for another name", testAuthority().issue ("other", { "other.example" }), "localhost",
          "hostname mismatch" },
        { "a peer certified for a name, reached by address", localhostServer(), "127.0.0.1", "IP address mismatch" }
    };

    for (const auto& c : cases)
    {
        TlsTestPeer peer (c.server);
        RecordingClient recorder (testAuthority().pem());
        ASSERT_EQ (recorder.initResult, AUD_SUCCESS) << c.name;

        ASSERT_EQ (tls_tcp_client_connect (recorder.client, c.host.c_str(), peer.getPort()), AUD_SUCCESS) << c.name;
        ASSERT_TRUE (recorder.reachesState (0)) << c.name;
        // The list is compared whole, so that a client which was briefly connected, { 1, 2, 0 },
        // would fail.
        EXPECT_EQ (recorder.states, (std::vector<int> { 1, 0 })) << c.name;
        EXPECT_TRUE (logHas (recorder.log, c.reason)) << c.name << ": " << allLines (recorder.log);
        // The peer's own counts show that the client broke off during the handshake and not after
        // completing it.
        EXPECT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getNumFailedHandshakes() == 1; })) << c.name;
        EXPECT_EQ (peer.getNumHandshakes(), 0) << c.name;
        aud_sockaddr_t address {};
        EXPECT_EQ (tls_tcp_client_get_endpoint (recorder.client, 1, &address), AUD_ERR_NOTCONN) << c.name;
    }
}

TEST (TlsTcpClient, APeerCertifiedForAnAddressIsReachedByThatAddress)
{
    // The certificate carries no host name, only the address, so the connection can succeed only
    // through a match on the address.
    TlsTestPeer peer (testAuthority().issue ("loopback", {}, { "127.0.0.1" }));
    RecordingClient recorder (testAuthority().pem());

    EXPECT_TRUE (recorder.connectTo ("127.0.0.1", peer.getPort())) << allLines (recorder.log);
}

TEST (TlsTcpClient, WithoutATrustAnchorInitSucceedsAndEveryHandshakeFails)
{
    TlsTestPeer peer (localhostServer());
    // No CA, no first use and no pin: that is a valid setup for init, and the refusal comes later,
    // when the peer's certificate is verified.
    RecordingClient recorder ("");
    ASSERT_EQ (recorder.initResult, AUD_SUCCESS);

    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_SUCCESS);
    ASSERT_TRUE (recorder.reachesState (0));
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 0 }));
    EXPECT_TRUE (logHas (recorder.log, "certificate verify failed")) << allLines (recorder.log);
}

TEST (TlsTcpClient, ABadCaPemFailsInitWithTheExceptionTextOnStandardError)
{
    struct Case { const char* name; std::string pem; };

    const Case cases[] = {
        { "text without a certificate", "not a certificate\n" },
        { "a certificate whose body is not base64",
          "-----BEGIN CERTIFICATE-----\n@@@@ not base64 @@@@\n-----END CERTIFICATE-----\n" }
    };

    for (const auto& c : cases)
    {
        // The capture has to start before the client is built, since its constructor runs init and
        // the message is written there.
        testing::internal::CaptureStderr();
        aud_error_t result = -1;

        {
            // The inner scope deletes the client before the captured text is fetched. A failed
            // init leaves the handle usable but uninitialised, so processing reports that instead
            // of running.
            RecordingClient recorder (c.pem);
            result = recorder.initResult;
            EXPECT_EQ (tls_tcp_client_process (recorder.client), AUD_ERR_NOTINITIALISED) << c.name;
        }

        const auto written = testing::internal::GetCapturedStderr();
        EXPECT_EQ (result, AUD_ERR_FAULT) << c.name;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // output begins with the fixed text. The rest, the reason itself, is left open.
        EXPECT_EQ (written.rfind ("Failed to initialise tls_tcp_client: the configured CA certificate cannot be read: ", 0), 0u)
            << c.name << ": " << written;
    }
}

TEST (TlsTcpClient, OnlyTls12OrLaterIsOffered)
{
    TlsTestPeer peer (localhostServer(), TLS1_1_VERSION);
    // A plain client first proves that this peer can complete a TLS 1.1 handshake. The failure
    // below is then due to the client's minimum version and not to a broken peer.
    ASSERT_TRUE (plainClientCompletesHandshake (peer.getPort(), TLS1_1_VERSION)) << "the peer offers TLS 1.1";

    RecordingClient recorder (testAuthority().pem());
    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_SUCCESS);
    ASSERT_TRUE (recorder.reachesState (0));
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 0 }));
    EXPECT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getNumFailedHandshakes() == 1; }));
}

//==============================================================================
TEST (TlsTcpClient, FirstUsePinsTheFirstCertificateAndRefusesADifferentOneLater)
{
    // Both certificates are self-signed and valid for localhost, so the host name cannot tell the
    // peers apart and the refusal must come from the pin.
    const auto first = makeSelfSigned ("manager", { "localhost" });
    const auto second = makeSelfSigned ("impostor", { "localhost" });
    TlsTestPeer firstPeer (first);
    TlsTestPeer secondPeer (second);

    RecordingClient recorder ("", true);
    ASSERT_EQ (recorder.initResult, AUD_SUCCESS);

    ASSERT_TRUE (recorder.connectTo ("localhost", firstPeer.getPort())) << allLines (recorder.log);
    EXPECT_EQ (recorder.pins, (std::vector<std::string> { first.fingerprint() })) << "handed back to be stored";

    // The client has to be closed before the next connect, which would otherwise return
    // AUD_ERR_ISCONN.
    firstPeer.closeClient();
    ASSERT_TRUE (recorder.reachesState (0));

    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", secondPeer.getPort()), AUD_SUCCESS);
    // The third state is already 0, so waiting for a last state of 0 alone could end too early.
    // Five entries mean that the second attempt has reported both its 1 and its 0.
    ASSERT_TRUE (recorder.pumpUntil ([&] { return recorder.states.size() == 5 && recorder.states.back() == 0; }));
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 2, 0, 1, 0 }));
    EXPECT_TRUE (logHas (recorder.log, "does not match the pinned fingerprint")) << allLines (recorder.log);

    // The failed attempt must not have replaced the pin: the first peer still matches, and as its
    // fingerprint was learnt before, the pin callback is not called a second time.
    ASSERT_TRUE (recorder.connectTo ("localhost", firstPeer.getPort())) << "the pinned peer is taken again";
    EXPECT_EQ (recorder.pins.size(), 1u);
    EXPECT_TRUE (recorder.allCallbacksOnThisThread());
}

TEST (TlsTcpClient, AStoredPinTakesOnlyItsCertificateInEitherMode)
{
    const auto known = testAuthority().issue ("manager", { "localhost" });
    TlsTestPeer knownPeer (known);
    TlsTestPeer otherPeer (localhostServer());

    // The pin is handed over in upper case and must still match the known certificate.
    std::string upperCase = known.fingerprint();
    for (auto& c : upperCase)
        c = (char) std::toupper ((unsigned char) c);

    for (const bool firstUse : { true, false })
    {
        RecordingClient recorder (testAuthority().pem(), firstUse, upperCase);
        ASSERT_EQ (recorder.initResult, AUD_SUCCESS);

        // This peer would pass both the CA and the host check, so the stored pin is the one thing
        // that refuses it.
        ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", otherPeer.getPort()), AUD_SUCCESS);
        ASSERT_TRUE (recorder.reachesState (0));
        EXPECT_EQ (recorder.states, (std::vector<int> { 1, 0 })) << "a CA-certified peer is not the pinned one, first use "
                                                                  << firstUse;
        EXPECT_TRUE (logHas (recorder.log, "does not match the pinned fingerprint")) << allLines (recorder.log);

        ASSERT_TRUE (recorder.connectTo ("localhost", knownPeer.getPort())) << allLines (recorder.log);
        // Nothing is learnt when a pin was given from the start, even with first use switched on.
        EXPECT_TRUE (recorder.pins.empty());
    }
}

TEST (TlsTcpClient, AStoredPinWithoutACaTakesItsOwnSelfSignedPeer)
{
    const auto known = makeSelfSigned ("manager", { "localhost" });
    TlsTestPeer knownPeer (known);
    TlsTestPeer otherPeer (makeSelfSigned ("impostor", { "localhost" }));

    // With no CA the pin alone carries the trust: the self-signed certificate that matches it is
    // accepted, while another one for the same host is refused.
    RecordingClient recorder ("", false, known.fingerprint());
    ASSERT_EQ (recorder.initResult, AUD_SUCCESS);

    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", otherPeer.getPort()), AUD_SUCCESS);
    ASSERT_TRUE (recorder.reachesState (0));
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 0 }));

    EXPECT_TRUE (recorder.connectTo ("localhost", knownPeer.getPort())) << allLines (recorder.log);
}

TEST (TlsTcpClient, FirstUseWithACaStillChecksTheCaAndTheHostBeforePinning)
{
    const TestAuthority otherAuthority ("Another CA");

    // The first three servers would be pinned if first use simply took what it met. With a CA
    // configured they must fail its checks first, and no fingerprint may be handed out.
    struct Case { const char* name; Credential server; bool taken; std::string reason; };
    const Case cases[] = {
        { "a self-signed peer", makeSelfSigned ("localhost", { "localhost" }), false, "self-signed certificate" },
        { "a peer of another CA", otherAuthority.issue ("localhost", { "localhost" }), false,
          "unable to get local issuer certificate" },
        { "a peer of the CA for another name", testAuthority().issue ("other", { "other.example" }), false,
          "hostname mismatch" },
        { "a peer of the CA for the host", localhostServer(), true, "" },
    };

    for (const auto& c : cases)
    {
        TlsTestPeer peer (c.server);
        RecordingClient recorder (testAuthority().pem(), true);
        ASSERT_EQ (recorder.initResult, AUD_SUCCESS) << c.name;

        ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_SUCCESS) << c.name;
        // Waits for two states rather than a particular one, because a case may end in 2 or in 0.
        ASSERT_TRUE (recorder.pumpUntil ([&] { return recorder.states.size() == 2; })) << c.name;

        if (c.taken)
        {
            EXPECT_EQ (recorder.states, (std::vector<int> { 1, 2 })) << c.name;
            EXPECT_EQ (recorder.pins, (std::vector<std::string> { c.server.fingerprint() })) << c.name;
        }
        else
        {
            EXPECT_EQ (recorder.states, (std::vector<int> { 1, 0 })) << c.name;
            EXPECT_TRUE (recorder.pins.empty()) << c.name;
            EXPECT_TRUE (logHas (recorder.log, c.reason)) << c.name << ": " << allLines (recorder.log);
        }
    }
}

TEST (TlsTcpClient, TheTrustIsSetBeforeInitWithAWellFormedPin)
{
    tls_tcp_client_t* client = nullptr;
    ASSERT_EQ (tls_tcp_client_new (nullptr, &client), AUD_SUCCESS);

    // A malformed pin is refused as soon as the trust is set, not at the first handshake, and the
    // refusal does not keep init from succeeding afterwards.
    const tls_tcp_client_trust_t badPin { nullptr, 1, "abc123", nullptr, nullptr };
    EXPECT_EQ (tls_tcp_client_set_trust (client, &badPin), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (tls_tcp_client_set_trust (nullptr, &badPin), AUD_ERR_INVALIDPARAMETER);

    ASSERT_EQ (tls_tcp_client_init (client), AUD_SUCCESS);
    // An empty trust has nothing in it to reject, so the error can come only from setting it after
    // init.
    const tls_tcp_client_trust_t none { nullptr, 0, nullptr, nullptr, nullptr };
    EXPECT_EQ (tls_tcp_client_set_trust (client, &none), AUD_ERR_INVALIDSTATE);
    tls_tcp_client_delete (client);
}

//==============================================================================
TEST (TlsTcpClient, SendsAreFramedAndWrittenInOrderAndDroppedWithoutAConnection)
{
    TlsTestPeer peer (localhostServer());
    RecordingClient recorder (testAuthority().pem());

    // Sending on a null handle must be harmless, and a message sent before connect must be dropped
    // rather than kept for later: type 9 may not turn up in the bytes the peer receives.
    tls_tcp_client_send (nullptr, 2, "abc", 3);
    tls_tcp_client_send (recorder.client, 9, "lost", 4);

    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_SUCCESS);

    // Sent while connecting: they wait for the handshake.
    tls_tcp_client_send (recorder.client, 2, "abc", 3);
    // A payload made of zero bytes shows that the length argument decides what is sent, not a
    // terminator in the data.
    const uint8_t zeros[4] = {};
    tls_tcp_client_send (recorder.client, 5, zeros, sizeof (zeros));
    ASSERT_TRUE (recorder.reachesState (2));
    // Null with length 0 is a valid message and yields a bare header of 12 bytes.
    tls_tcp_client_send (recorder.client, 1, nullptr, 0);

    // Written out as literal bytes, 15 + 16 + 12 = 43 in all, so the check does not lean on
    // makeTlsFrame.
    const Bytes expected {
        0xB9, 0x1A, 0x37, 0x26, 0, 0, 0, 2, 0, 0, 0, 3, 'a', 'b', 'c',
        0xB9, 0x1A, 0x37, 0x26, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 0,
        0xB9, 0x1A, 0x37, 0x26, 0, 0, 0, 1, 0, 0, 0, 0
    };

    ASSERT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getReceived().size() >= expected.size(); }));
    // The wait ends once enough bytes are there; the pause lets surplus bytes arrive too, so that
    // the comparison would catch the dropped message or a frame sent twice.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (peer.getReceived(), expected);
}

TEST (TlsTcpClient, ManySendsArriveWholeAndInOrder)
{
    TlsTestPeer peer (localhostServer());
    RecordingClient recorder (testAuthority().pem());
    ASSERT_TRUE (recorder.connectTo ("localhost", peer.getPort()));

    Bytes expected;

    // Payloads grow by 7 bytes a message, from empty to 1393, and their letter changes each time,
    // so a lost, cut or swapped frame alters the stream. With 200 headers that makes 139300 + 2400
    // = 141700 bytes.
    for (uint32_t i = 0; i < 200; ++i)
    {
        const std::string payload (i * 7 % 1500, (char) ('a' + i % 26));
        tls_tcp_client_send (recorder.client, i, payload.data(), payload.size());
        const auto frame = frameOf (i, payload);
        expected.insert (expected.end(), frame.begin(), frame.end());
    }

    ASSERT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getReceived().size() >= expected.size(); }));
    EXPECT_TRUE (peer.getReceived() == expected);
}

TEST (TlsTcpClient, EndpointsAreGivenOnlyWhileConnected)
{
    // A null handle counts as not connected, and the null address is not reported as a bad
    // parameter.
    EXPECT_EQ (tls_tcp_client_get_endpoint (nullptr, 1, nullptr), AUD_ERR_NOTCONN);

    TlsTestPeer peer (localhostServer());
    RecordingClient recorder (testAuthority().pem());
    aud_sockaddr_t address {};

    EXPECT_EQ (tls_tcp_client_get_endpoint (recorder.client, 1, &address), AUD_ERR_NOTCONN);
    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_SUCCESS);
    EXPECT_EQ (tls_tcp_client_get_endpoint (recorder.client, 0, &address), AUD_ERR_NOTCONN) << "connecting";

    ASSERT_TRUE (recorder.reachesState (2));
    // Index 1 gives the peer's end and index 0 the client's own, whose port is not known
    // beforehand; hence the 0 passed to sameAddress below.
    ASSERT_EQ (tls_tcp_client_get_endpoint (recorder.client, 1, &address), AUD_SUCCESS);
    EXPECT_TRUE (sameAddress (address, "127.0.0.1", peer.getPort()));
    ASSERT_EQ (tls_tcp_client_get_endpoint (recorder.client, 0, &address), AUD_SUCCESS);
    EXPECT_TRUE (sameAddress (address, "127.0.0.1", 0));

    // A close by the peer ends the endpoints as well: once state 0 has been processed, the last
    // known address is no longer given out.
    peer.closeClient();
    ASSERT_TRUE (recorder.reachesState (0));
    EXPECT_EQ (tls_tcp_client_get_endpoint (recorder.client, 1, &address), AUD_ERR_NOTCONN);
    EXPECT_TRUE (logHas (recorder.log, "reading failed")) << allLines (recorder.log);
}

//==============================================================================
TEST (TlsTcpClient, FramesFromThePeerReachTheMessageCallbackInOrder)
{
    TlsTestPeer peer (localhostServer());
    RecordingClient recorder (testAuthority().pem());
    ASSERT_TRUE (recorder.connectTo ("localhost", peer.getPort()));

    // Three frames go out in one write of 23 + 12 + 5012 bytes. They must come back as three
    // callbacks, including one for the empty payload in the middle.
    auto bytes = frameOf (3, "domain list");
    const auto second = frameOf (2, "");
    const auto third = frameOf (2, std::string (5000, 'r'));
    bytes.insert (bytes.end(), second.begin(), second.end());
    bytes.insert (bytes.end(), third.begin(), third.end());
    peer.sendToClient (bytes);

    ASSERT_TRUE (recorder.pumpUntil ([&] { return recorder.messages.size() == 3; }));
    EXPECT_EQ (recorder.messages[0].type, 3u);
    EXPECT_EQ (recorder.messages[0].payload, "domain list");
    EXPECT_EQ (recorder.messages[1].type, 2u);
    EXPECT_EQ (recorder.messages[1].payload, "");
    EXPECT_EQ (recorder.messages[2].payload, std::string (5000, 'r'));
    EXPECT_TRUE (recorder.allCallbacksOnThisThread());
}

TEST (TlsTcpClient, AFrameWithoutTheMagicOrAboveTheLimitClosesTheConnection)
{
    struct Case { const char* name; Bytes bytes; const char* reason; };

    // Bytes 8 to 11 of a frame hold the length, so setting bytes 9 and 11 turns it into 00 01 00
    // 01, one above the largest allowed payload.
    auto tooLong = frameOf (2, "");
    tooLong[9] = 0x01;                          // 65,537 bytes announced
    tooLong[11] = 0x01;

    auto badMagic = frameOf (2, "abc");
    // Byte 3 is the last of the magic number; changing 0x26 to 0x27 leaves the rest of the frame
    // valid.
    badMagic[3] = 0x27;

    const Case cases[] = {
        { "another magic number", badMagic, "without the magic number" },
        { "a payload above 64 KiB", tooLong, "above the payload limit" }
    };

    for (const auto& c : cases)
    {
        TlsTestPeer peer (localhostServer());
        RecordingClient recorder (testAuthority().pem());
        ASSERT_TRUE (recorder.connectTo ("localhost", peer.getPort())) << c.name;

        // A good frame goes ahead of the bad one. It must still be delivered, so a refused frame
        // ends the connection without taking back what was read before it.
        auto bytes = frameOf (3, "before");
        bytes.insert (bytes.end(), c.bytes.begin(), c.bytes.end());
        peer.sendToClient (bytes);

        ASSERT_TRUE (recorder.reachesState (0)) << c.name;
        EXPECT_TRUE (logHas (recorder.log, c.reason)) << c.name << ": " << allLines (recorder.log);
        // State 0 has been processed by now, so a message queued before the closing must have
        // reached its callback already.
        ASSERT_EQ (recorder.messages.size(), 1u) << c.name;
        EXPECT_EQ (recorder.messages[0].payload, "before") << c.name;
        EXPECT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getNumClosedConnections() == 1; })) << c.name;
    }
}

namespace
{
    // The counterpart of RecordingClient for tests that use the class directly. It keeps the
    // message types but not the payloads.
    class RecordingListener : public dante_api::ITlsTcpClientListener
    {
    public:
        void tlsStateChanged (int state) override { states.push_back (state); }
        void tlsMessageReceived (uint32_t type, std::vector<uint8_t>) override { types.push_back (type); }

        std::vector<int> states;
        std::vector<uint32_t> types;
    };

    // With 0 milliseconds this only asks whether something is waiting. A timeout and a failed poll
    // both give false.
    bool waitReadable (aud_socket_t socket, int milliseconds)
    {
        pollfd entry { socket, POLLIN, 0 };
        return poll (&entry, 1, milliseconds) > 0;
    }
}

TEST (TlsTcpClient, ClosingDropsTheEventsStillQueued)
{
    TlsTestPeer peer (localhostServer());
    dante_api::TlsTcpClient client (nullptr);
    // The test keeps its own shared pointer so that it can read the record after the client has
    // closed.
    auto listener = std::make_shared<RecordingListener>();
    client.setListener (listener);

    dante_api::TlsTrust trust;
    trust.caPem = testAuthority().pem();
    client.setTrust (trust);
    client.init();

    ASSERT_EQ (client.connect ("localhost", peer.getPort()), AUD_SUCCESS);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    // Processes only after the socket became readable, and gives up at the deadline, so a failed
    // connection ends in the assertion below instead of a hang.
    while (client.getState() != 2 && std::chrono::steady_clock::now() < deadline)
        if (waitReadable (client.getEventSocket(), 20))
            client.processEvents();

    ASSERT_EQ (client.getState(), 2);

    peer.sendToClient (frameOf (3, "pending"));
    // The event is deliberately left unprocessed: the socket is readable, but the listener has not
    // been told of the message yet.
    ASSERT_TRUE (waitReadable (client.getEventSocket(), 5000)) << "the message event is queued";

    // Closing calls the listener from within the call, so state 0 is there without another
    // processEvents. Events queued earlier must not follow it, as the listener would then get a
    // message on a closed connection.
    client.close();
    EXPECT_EQ (listener->states, (std::vector<int> { 1, 2, 0 })) << "closing reports state 0 at once";
    // If the wake-up stayed behind, a caller waiting on this socket would wake for events that no
    // longer exist.
    EXPECT_FALSE (waitReadable (client.getEventSocket(), 0)) << "its wake-up is read away";

    client.processEvents();
    EXPECT_TRUE (listener->types.empty()) << "the queued message is dropped";
    EXPECT_EQ (client.getState(), 0);

    client.close();
    EXPECT_EQ (listener->states.size(), 3u) << "closing a closed client reports nothing";
    EXPECT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getNumClosedConnections() == 1; }));
}

TEST (TlsTcpClient, ClosingAConnectionThePeerBrokeNeverThrows)
{
    // Checked at compile time; std::declval supplies a client for the expression without building
    // one.
    static_assert (noexcept (std::declval<dante_api::TlsTcpClient&>().close()), "closing never throws");

    // Held by pointer so that the peer can be destroyed in the middle of the test while the client
    // lives on.
    auto peer = std::make_unique<TlsTestPeer> (localhostServer());
    dante_api::TlsTcpClient client (nullptr);
    auto listener = std::make_shared<RecordingListener>();
    client.setListener (listener);

    dante_api::TlsTrust trust;
    trust.caPem = testAuthority().pem();
    client.setTrust (trust);
    client.init();
    ASSERT_EQ (client.connect ("localhost", peer->getPort()), AUD_SUCCESS);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (client.getState() != 2 && std::chrono::steady_clock::now() < deadline)
        if (waitReadable (client.getEventSocket(), 20))
            client.processEvents();

    ASSERT_EQ (client.getState(), 2);

    peer.reset();
    // The broken connection is known to the queue but not yet processed, so the client still
    // counts as connected when it is closed.
    ASSERT_TRUE (waitReadable (client.getEventSocket(), 5000)) << "the closed report is queued";

    // Because close is noexcept, an exception leaving it would end the process, so getting past
    // this line is part of the proof. The closing must also report state 0 once, not a second time
    // for the queued report.
    EXPECT_NO_THROW (client.close());
    EXPECT_EQ (client.getState(), 0);
    EXPECT_EQ (listener->states, (std::vector<int> { 1, 2, 0 }));
}

TEST (TlsTcpClient, DeletingAConnectedClientClosesItsConnection)
{
    TlsTestPeer peer (localhostServer());
    auto recorder = std::make_unique<RecordingClient> (testAuthority().pem());
    ASSERT_TRUE (recorder->connectTo ("localhost", peer.getPort()));

    // Destroying the recorder deletes the handle without a close beforehand; the peer must still
    // see its connection end.
    recorder.reset();
    EXPECT_TRUE (TlsTestPeer::waitFor ([&] { return peer.getNumClosedConnections() == 1; }));
}

TEST (TlsTcpClient, ConnectingNeedsInitAClosedClientAndAHostAndPort)
{
    tls_tcp_client_t* client = nullptr;
    ASSERT_EQ (tls_tcp_client_new (nullptr, &client), AUD_SUCCESS);
    // Port 1 is never contacted here, since these calls are turned down before a connection
    // starts: first for the missing init, then for an empty host, a zero port and a null handle.
    EXPECT_EQ (tls_tcp_client_connect (client, "localhost", 1), AUD_ERR_NOTINITIALISED);
    ASSERT_EQ (tls_tcp_client_init (client), AUD_SUCCESS);
    EXPECT_EQ (tls_tcp_client_connect (client, "", 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (tls_tcp_client_connect (client, "localhost", 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (tls_tcp_client_connect (nullptr, "localhost", 1), AUD_ERR_INVALIDPARAMETER);
    tls_tcp_client_delete (client);

    TlsTestPeer peer (localhostServer());
    RecordingClient recorder (testAuthority().pem());
    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_SUCCESS);
    // The client counts as in use from the moment connect succeeds, so a second call is refused
    // while connecting just as it is when connected.
    EXPECT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_ERR_ISCONN);
    ASSERT_TRUE (recorder.reachesState (2));
    EXPECT_EQ (tls_tcp_client_connect (recorder.client, "localhost", peer.getPort()), AUD_ERR_ISCONN);
}

TEST (TlsTcpClient, ARefusedPortClosesTheConnection)
{
    int port = 0;

    {
        // Borrows a port from a peer that is gone at the end of this scope, which leaves a port
        // number with no listener behind it.
        TlsTestPeer gone (localhostServer());
        port = gone.getPort();
    }

    RecordingClient recorder (testAuthority().pem());
    // Connect itself succeeds because it only starts the attempt. The refusal arrives later, as
    // state 0 and a line in the log.
    ASSERT_EQ (tls_tcp_client_connect (recorder.client, "127.0.0.1", (uint16_t) port), AUD_SUCCESS);
    ASSERT_TRUE (recorder.reachesState (0));
    EXPECT_TRUE (logHas (recorder.log, "cannot connect")) << allLines (recorder.log);
}

//==============================================================================
TEST (TlsTcpClient, TheEventSocketJoinsTheCallersSetOnce)
{
    tls_tcp_client_t* client = nullptr;
    ASSERT_EQ (tls_tcp_client_new (nullptr, &client), AUD_SUCCESS);

    tls_tcp_client_sockets_t sockets {};
    EXPECT_EQ (tls_tcp_client_get_sockets (client, &sockets), AUD_ERR_NOTINITIALISED);
    EXPECT_EQ (tls_tcp_client_process (client), AUD_ERR_NOTINITIALISED);
    EXPECT_EQ (tls_tcp_client_process (nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (tls_tcp_client_set_context (nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);

    ASSERT_EQ (tls_tcp_client_init (client), AUD_SUCCESS);
    ASSERT_EQ (tls_tcp_client_get_sockets (client, &sockets), AUD_SUCCESS);
    // Asking twice with the same structure must leave one socket and one request, so a caller may
    // pass a set that already contains the event socket.
    ASSERT_EQ (tls_tcp_client_get_sockets (client, &sockets), AUD_SUCCESS);
    EXPECT_EQ (sockets.sockets.count, 1u);
    EXPECT_EQ (sockets.requested, 1u);
    EXPECT_GE (sockets.sockets.sockets[0], 0);

    // The set is filled with made-up descriptors, high enough to stay clear of the event socket's
    // own number. They are never waited on.
    tls_tcp_client_sockets_t full {};
    for (uint32_t i = 0; i < AUD_SOCKET_SET_SIZE; ++i)
        full.sockets.sockets[i] = 100000 + (aud_socket_t) i;
    full.sockets.count = AUD_SOCKET_SET_SIZE;

    // A full set is not an error: the call succeeds, and a caller can tell from the requested
    // count that a socket was asked for but had no room.
    ASSERT_EQ (tls_tcp_client_get_sockets (client, &full), AUD_SUCCESS);
    EXPECT_EQ (full.sockets.count, AUD_SOCKET_SET_SIZE) << "a full set takes no more";
    EXPECT_EQ (full.requested, 1u) << "but the socket is counted as asked for";

    tls_tcp_client_delete (client);
    // Deleting null is allowed, so clean-up code need not check the handle first.
    tls_tcp_client_delete (nullptr);
}
