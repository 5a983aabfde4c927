/*
 * Tests XDanteConmonProcessor: how it connects and reconnects, how it tracks outstanding requests,
 * what it puts in control messages and which notices it gives its listeners. ConmonFixture
 * supplies a processor, a device list holding "amp" and a recording listener, enough to call the
 * request table directly. ConmonWorld adds a real API handle and starts the processor against fake
 * servers on loopback ports. Control then alternates: a test calls the processor, turns the API
 * runtime until the fake server has the request, answers it, and turns the runtime again until the
 * listener or log shows the result. Timing rules run on an injected clock where possible, so waits
 * of seconds cost almost no real time.
 */
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteConmonProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/AudErrors.h"
#include "dante_api/ConmonBodyView.h"
#include "dante_api/CmmClient.h"
#include "dante_api/ConmonLocalMessages.h"
#include "dante_api/DapiHandle.h"

#include "DanteLoopPump.h"
#include "FakeCmmServer.h"
#include "FakeConmonServer.h"
#include "FakeDanteProcessors.h"
#include "RecordingDanteListeners.h"
#include "XLogCapture.h"
#include "XFreePort.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
    // The variable exists for its initialiser, which registers the environment before main runs
    // the tests. GoogleTest takes ownership of the object, so nothing here may delete it.
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    using Bytes = FakeConmonServer::Bytes;
    // Upper limit for a wait in real milliseconds, not a delay: a wait ends as soon as its
    // condition holds, so only a failing test spends the full time.
    constexpr int waitMs = 3000;
    const uint8_t serverId[8] = { 0x00, 0x1D, 0xC1, 0x11, 0x22, 0x33, 0x00, 0x00 };

    /** The processor's notices as lines, "operation device [value]". */
    class ConmonListener final : public XDanteProcessorListener, public RecordingDanteLines
    {
    public:
        // The tests compare these lines literally, so the wording and spacing here are part of
        // their expectations. A device "amp" reported with status 7 must read "detected amp 7".
        void XdanteConMonInitConnectionFailedHandler (const juce::String& text) override { add ("failed " + text); }
        void XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* d, bool ok) override { add ("keepAlive " + d->name + " " + juce::String ((int) ok)); }
        void XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* d, juce::uint16 s) override { add ("detected " + d->name + " " + juce::String (s)); }
        void XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* d, juce::int32 kind) override { add ("timeout " + d->name + " " + juce::String (kind)); }
        void XdanteDeviceTxChannelChangedHandler (XDanteProcessDevice* d) override { add ("txChannel " + d->name); }
        // The two numeric ids are left out of the line; only the three texts are recorded.
        void XdanteConmonManufacturerInfoChangedHandler (XDanteProcessDevice* d, const juce::String& v, juce::uint64, const juce::String& m,
                                                         juce::uint64, const juce::String& p) override { add ("manufacturer " + d->name + " [" + v + "] [" + m + "] " + p); }
        void XdanteConmonInterfaceAddressChangedHandler (XDanteProcessDevice* d, int i) override { add ("address " + d->name + " " + juce::String (i)); }
        void XdanteConmonInterfaceLinkChangedHandler (XDanteProcessDevice* d, int i, bool up, juce::uint32 speed) override
        {
            add ("link " + d->name + " " + juce::String (i) + " " + juce::String ((int) up) + " " + juce::String (speed));
        }
        void XdanteConmonInterfaceConfigChangedHandler (XDanteProcessDevice* d, int i) override { add ("config " + d->name + " " + juce::String (i)); }
        void XdanteConmonVersionsChangedHandler (XDanteProcessDevice* d) override { add ("versions " + d->name); }
        void XdanteConmonSampleRateChangedHandler (XDanteProcessDevice* d) override { add ("srate " + d->name); }
        void XdanteConmonEncodingChangedHandler (XDanteProcessDevice* d) override { add ("encoding " + d->name); }
        void XdanteConmonClockingChangedHandler (XDanteProcessDevice* d) override { add ("clocking " + d->name); }
        void XdanteConmonClockStateChangedHandler (XDanteProcessDevice* d, int p) override { add ("clockState " + d->name + " " + juce::String (p)); }
        void XdanteConmonInterfaceStatisticsChangedHandler (XDanteProcessDevice* d, int i) override { add ("ifstats " + d->name + " " + juce::String (i)); }
        void XdanteCMMActiveInterfaceChangedHandler (const juce::String& n) override { add ("active " + n); }
        void XdanteCMMInterfaceListChangedHandler (const juce::StringArray& n) override { add ("list " + n.joinIntoString (",")); }

    };

    /** What a processor says of the server's availability, and of a connection failure that would stop processing. */
    class AvailabilityListener final : public XDanteProcessorListener, public RecordingDanteLines
    {
    public:
        // Recording failures beside availability lets a test show that losing the server was
        // reported as unavailable monitoring and not as a failed initialisation.
        void XdanteConMonInitConnectionFailedHandler (const juce::String& text) override { add ("failed " + text); }
        void monitoringAvailabilityChanged (bool available) override { add ("monitoring " + juce::String ((int) available)); }
    };

    /** A processor with a process device list and a listener; no network. */
    class ConmonFixture : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture object for each test, so the processor starts with an
        // empty request table. The device list is a singleton and would outlive the test, which is
        // why TearDown deletes it.
        void SetUp() override
        {
            list = XDanteProcessDeviceList::XgetInstance();
            amp = list->XcreateProcessDevice ("amp");
            processor.XaddListener (&listener);
        }

        // The listener is declared after the processor and so is destroyed before it; removing it
        // here keeps the processor from holding a pointer to a dead listener. The singletons go
        // last so that the next test starts without their devices.
        void TearDown() override
        {
            processor.XremoveListener (&listener);
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
        }

        XDanteConmonProcessor processor;
        ConmonListener listener;
        XDanteProcessDeviceList* list = nullptr;
        // Belongs to the device list. The pointer is invalid once a test destroys "amp" by name or
        // TearDown deletes the list.
        XDanteProcessDevice* amp = nullptr;
    };

    /** The processor started on a real API handle against the loopback fakes. */
    class ConmonWorld : public ConmonFixture
    {
    protected:
        // The ports must be set before XinitializeConmonService, because that call starts the
        // clients on them. A failed assertion here makes GoogleTest skip the test body but still
        // run TearDown.
        void SetUp() override
        {
            ConmonFixture::SetUp();
            ASSERT_TRUE (conmonServer.isOpen());
            ASSERT_TRUE (cmmServer.isReady());
            ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);
            runtime = dapi_get_runtime (handle);
            processor.setServerPorts (conmonServer.getPort(), cmmServer.getPort());
            processor.XinitializeConmonService (handle);
        }

        // The processor's clients were started on the handle, so they are released before the
        // handle is deleted. The base fixture comes last because it deletes the device list.
        void TearDown() override
        {
            processor.releaseAtTeardown();
            dapi_delete (handle);
            ConmonFixture::TearDown();
        }

        // Turns the runtime while polling, since the client and the fake server share this thread
        // and neither gets on if the test merely blocks. An empty result means that no request
        // came within waitMs.
        Bytes nextRequest()
        {
            if (! DanteLoopPump::until (runtime, [this] { return conmonServer.poll(); }, waitMs))
                return {};

            return conmonServer.take();
        }

        bool pumpUntil (const std::function<bool()>& condition)
        {
            return DanteLoopPump::until (runtime, condition, waitMs);
        }

        // Runs a fixed number of turns with no condition. Tests use it before checking that
        // something did not happen, or that a second message was handled too, where there is no
        // event to wait for.
        void pump (int turns = 4)
        {
            for (int i = 0; i < turns; ++i)
                DanteLoopPump::turn (runtime, 10);
        }

        /** Answers the client's Connect; its request comes first. */
        void connect (uint16_t status = IPC_STATUS_RESPONSE)
        {
            const auto request = nextRequest();
            ASSERT_EQ (FakeConmonServer::word (request, 6), IPC_OP_CONNECT);
            // Both values are kept for later: tests read the client's name from the request, and
            // its first word is the protocol version that further messages from the fake server
            // must carry. Word 4 is echoed in the answer so that the client can match it to its
            // request.
            connectRequest = request;
            version = FakeConmonServer::word (request, 0);
            auto answer = FakeConmonServer::connectResponse (version, FakeConmonServer::word (request, 4), "host-server",
                                                            serverId, 1, {});
            // The response is built as a success and only its status word, at offset 8, is
            // overwritten, so an error answer is otherwise well formed.
            FakeConmonServer::putWord (answer, 8, status);
            ASSERT_TRUE (conmonServer.send (answer));
        }

        /** Connects and takes the six registrations and the global subscription. */
        std::vector<Bytes> connectAndTakeSetUp()
        {
            // Taking all seven requests off the queue matters even to tests that ignore them:
            // afterwards nextRequest returns the request the test itself caused. The loop stops at
            // the first one missing, so callers check for a size of 7 to know the set-up was
            // complete.
            connect();
            std::vector<Bytes> requests;

            for (int i = 0; i < 7; ++i)
            {
                auto request = nextRequest();

                if (request.empty())
                    break;

                requests.push_back (request);
            }

            return requests;
        }

        // Echoes word 4 and the opcode of the request, which is how the client pairs the answer
        // with what it sent. Needs connect() to have run, as that sets the version.
        void answer (const Bytes& request, uint16_t status)
        {
            auto reply = FakeConmonServer::message (version, 12, FakeConmonServer::word (request, 4),
                                                    FakeConmonServer::word (request, 6), status);
            ASSERT_TRUE (conmonServer.send (reply));
        }

        /** The body a Send Message carries, after the embedded 24-byte header. */
        static Bytes sentBody (const Bytes& request)
        {
            // The embedded message starts at offset 52, so 52 + 24 = 76 is the first body byte. A
            // request of 76 bytes or fewer carries no body and gives an empty result.
            return request.size() > 76 ? Bytes (request.begin() + 76, request.end()) : Bytes();
        }

        // Reads up to the next zero byte, so the offset has to be the start of a zero-terminated
        // name. An offset beyond the request gives an empty string.
        static juce::String textAt (const Bytes& request, size_t offset)
        {
            if (offset >= request.size())
                return {};

            return juce::String (reinterpret_cast<const char*> (request.data() + offset));
        }

        FakeConmonServer conmonServer;
        FakeCmmServer cmmServer;
        dapi_t* handle = nullptr;
        dapi_runtime_t* runtime = nullptr;
        Bytes connectRequest;
        // A starting value only; connect() replaces it with the version the client sent.
        uint16_t version = 0x1503;
    };

    // Measures real time on the steady clock, whatever clock the processor was given, and cuts the
    // result to whole milliseconds.
    long long millisecondsOf (const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    }
}

//==============================================================================
TEST_F (ConmonWorld, StartsBothClientsThenRegistersSixChannelsAndSubscribesToAllStatus)
{
    // SetUp has already started both clients, so their connects are under way when the test body
    // begins.
    const auto cmmConnect = cmmServer.receiveOpcode (CMM_OPCODE_CONNECT, waitMs);
    ASSERT_TRUE (cmmConnect.has_value());
    const auto cmmBody = cmmConnect->body();
    // The length is given because the body is raw bytes; 21 is the number of characters in the
    // expected name.
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (cmmBody.data()), 21), "Conmon Manager Client");

    const auto requests = connectAndTakeSetUp();
    EXPECT_EQ (textAt (connectRequest, 10), "Tavrin Dante Console");
    ASSERT_EQ (requests.size(), 7u);

    struct Expected { uint16_t opcode, channel, scope; };
    // The order matters, as request i is compared with row i. The scope in the subscription's row
    // is a filler and is not compared.
    const Expected expected[] { { IPC_OP_REGISTER, 2, 0 }, { IPC_OP_REGISTER, 3, 0 }, { IPC_OP_REGISTER, 4, 0 },
                                { IPC_OP_REGISTER, 2, 1 }, { IPC_OP_REGISTER, 3, 1 }, { IPC_OP_REGISTER, 6, 1 },
                                { IPC_OP_SUBSCRIBE, 2, 0 } };

    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (FakeConmonServer::word (requests[i], 6), expected[i].opcode) << "request " << i;
        EXPECT_EQ (FakeConmonServer::word (requests[i], 10), expected[i].channel) << "request " << i;

        // Only a registration has its scope in word 12; a subscription uses the bytes around that
        // offset for other data, such as the device name.
        if (expected[i].opcode == IPC_OP_REGISTER)
        {
            EXPECT_EQ (FakeConmonServer::word (requests[i], 12), expected[i].scope) << "request " << i;
        }
    }

    // None of the seven requests has been answered at this point, and a pending answer must not
    // count as a failure.
    EXPECT_EQ (listener.count ("failed"), 0);
}

// Each case runs its own processor through one first connect and three retries. However the server
// fails to accept, the result must be the same: monitoring is unavailable, the loss is announced
// and logged once, and no "failed" notice is given.
TEST_F (ConmonFixture, AConnectAnsweredWithAnErrorOrNotAtAllIsNoServerAndIsTriedAgainWithGrowingWaits)
{
    // Statuses a server of another version or another program on the port answers with; -1 answers nothing.
    struct Case { const char* name; int status; };
    const Case cases[] = {
        { "invalid version", IPC_STATUS_INVALID_VERSION },
        { "internal error",  IPC_STATUS_INTERNAL_ERROR },
        { "time-out",        IPC_STATUS_TIMEOUT },
        { "silent peer",     -1 },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, because the retry wait grows from try to try and would
        // otherwise carry over from the case before. The fixture's own processor stays unused.
        XDanteConmonProcessor tried;
        AvailabilityListener heard;
        tried.XaddListener (&heard);
        FakeConmonServer server;
        FakeCmmServer cmmServer;
        ASSERT_TRUE (server.isOpen());
        dapi_t* handle = nullptr;
        ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);
        auto* runtime = dapi_get_runtime (handle);
        juce::int64 clockMs = 0;
        // Time stands still unless the test adds to clockMs, so the retry limits can be checked to
        // the millisecond.
        tried.setClock ([&] { return clockMs; });
        tried.setServerPorts (server.getPort(), cmmServer.getPort());

        const auto pumpUntil = [&] (const std::function<bool()>& condition) { return DanteLoopPump::until (runtime, condition, waitMs); };

        // Takes the next Connect (false when none came) and answers it as the case says.
        const auto answerConnect = [&]
        {
            // A try disconnects the try before it first.
            Bytes request;

            // Each pass polls once and then empties the queue until it meets a Connect, dropping
            // the disconnect that may come before it. On success the request variable still holds
            // that Connect, which the answer below needs.
            if (! pumpUntil ([&]
                {
                    for (server.poll(); ! (request = server.take()).empty();)
                        if (FakeConmonServer::word (request, 6) == IPC_OP_CONNECT)
                            return true;

                    return false;
                }))
                return false;

            // For the silent peer nothing is sent, but the result is still true: it says that a
            // Connect came, not that it was answered.
            if (c.status >= 0)
            {
                auto answer = FakeConmonServer::connectResponse (FakeConmonServer::word (request, 0), FakeConmonServer::word (request, 4),
                                                                "host-server", serverId, 1, {});
                FakeConmonServer::putWord (answer, 8, (uint16_t) c.status);
                server.send (answer);
            }

            return true;
        };

        // Capturing starts before the first connect so that the count of loss lines covers the
        // whole case.
        XLogCapture log (3);
        tried.XinitializeConmonService (handle);
        ASSERT_TRUE (answerConnect()) << c.name;

        if (c.status >= 0)
        {
            // An error answer ends the try as soon as it is read; the clock does not have to move.
            ASSERT_TRUE (pumpUntil ([&] { return tried.getMonitoringState() == DanteMonitoringState::unavailable; })) << c.name;
        }
        else
        {
            // Checks both sides of the limit: one millisecond before answerWithinMs the processor
            // is still connecting, and exactly at answerWithinMs it gives up.
            clockMs += ConmonConnectionWatch::answerWithinMs - 1;
            tried.superviseConnection();
            EXPECT_EQ (DanteMonitoringState::connecting, tried.getMonitoringState()) << c.name;
            clockMs += 1;
            tried.superviseConnection();
            EXPECT_EQ (DanteMonitoringState::unavailable, tried.getMonitoringState()) << c.name;
        }

        // Tried again after one, then two, then four seconds, each try answered the same way.
        for (const juce::int64 wait : { 1000, 2000, 4000 })
        {
            // For a wait of 1000 the clock moves 999 and nothing may be sent, then 1 more and the
            // try must come. The clock does not move during a try, so the second and third waits
            // count from the try before.
            clockMs += wait - 1;
            tried.superviseConnection();
            // A short real wait is enough here, because the test expects silence and the
            // processor's clock is standing still.
            EXPECT_FALSE (DanteLoopPump::until (runtime, [&] { return server.poll(); }, 50)) << c.name << ": early at " << wait;
            // Empties the queue so that an old Connect cannot be taken for the new try.
            while (! server.take().empty()) {}
            clockMs += 1;
            tried.superviseConnection();
            ASSERT_TRUE (answerConnect()) << c.name << ": no try after " << wait;

            // Lets the client read the answer before the clock moves again; otherwise the next
            // supervision could run while the try still looked unanswered.
            for (int turn = 0; turn < 10; ++turn)
                DanteLoopPump::turn (runtime, 5);
        }

        EXPECT_EQ (DanteMonitoringState::unavailable, tried.getMonitoringState()) << c.name;
        EXPECT_EQ (0, heard.count ("failed")) << c.name << ": the processing would have stopped";
        // Four failed connects give one notice, because listeners hear of a change in availability
        // and not of each try.
        EXPECT_EQ (juce::StringArray ("monitoring 0"), heard.get()) << c.name;

        int lossLines = 0;

        // The opening bracket belongs to the match: the reason follows it and differs between the
        // cases.
        for (const auto& m : log.getMessages())
            lossLines += m.startsWith ("XDanteConmonProcessor: Dante monitoring is unavailable (") ? 1 : 0;

        EXPECT_EQ (1, lossLines) << c.name << "\n" << log.getMessages().joinIntoString ("\n");

        // The processor is released while the handle it was started on still exists.
        tried.XremoveListener (&heard);
        tried.releaseAtTeardown();
        dapi_delete (handle);
    }
}

TEST_F (ConmonWorld, TheTeardownOfAConnectedClientIsNoLossOfMonitoring)
{
    ASSERT_EQ (connectAndTakeSetUp().size(), 7u);
    ASSERT_EQ (DanteMonitoringState::available, processor.getMonitoringState());

    // Begins only after the connection is up, so whatever it catches comes from the teardown.
    // TearDown calls releaseAtTeardown again, so this test also relies on the call being
    // repeatable.
    XLogCapture log (1);
    processor.releaseAtTeardown();
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
}

TEST_F (ConmonWorld, AFailedRegistrationTellsTheListeners)
{
    const auto requests = connectAndTakeSetUp();
    ASSERT_EQ (requests.size(), 7u);

    XLogCapture log (4);
    // The first two set-up requests are channels 2 and 3 of scope 0. One is refused and the other
    // accepted, so the test sees both result handlers and can show that only the refusal reaches
    // the listeners.
    answer (requests[0], IPC_STATUS_INVALID_DATA);
    answer (requests[1], IPC_STATUS_RESPONSE);
    ASSERT_TRUE (pumpUntil ([this] { return listener.count ("failed") > 0; }));
    // The wait above ends with the first failure, possibly before the second answer is read; these
    // turns let that one be handled and would expose a second "failed" notice.
    pump();

    EXPECT_EQ (listener.count ("failed"), 1);
    // The log text spells the class "Common" where the code has "Conmon". It is matched as it
    // stands, so a change to the log wording must be made here as well.
    EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains (
        "XDanteCommonProcessor->XdanteConmonStatusRegisterResultHandler: Failed to subscribe to ConMon status channel: "));
    EXPECT_TRUE (log.hasMessage ("XDanteCommonProcessor->XdanteConmonBroadcastRegisterResultHandler: Conmon broadcast channel registration successful."));
}

TEST_F (ConmonWorld, ControlMessagesGoToTheDeviceByNameWithTheirBodies)
{
    ASSERT_EQ (connectAndTakeSetUp().size(), 7u);

    // Each pair in bodies is a message type and its body size, in sending order. One call may send
    // several messages: the additional information query sends three, and the inner loop expects
    // one request for each.
    struct Case { const char* name; std::function<void()> send; std::vector<std::pair<uint16_t, size_t>> bodies; };
    const Case cases[] {
        { "query", [&] { processor.XsendConmonQuery (amp, 0x00C1); }, { { 0x00C1, 8 } } },
        { "additional information", [&] { processor.XqueryDeviceAdditionalInformation (amp); },
          { { 0x0081, 16 }, { 0x0083, 16 }, { 0x0021, 40 } } },
        { "identify", [&] { processor.XsendIdentify (amp); }, { { 0x0063, 8 } } },
        { "reset", [&] { processor.XsendSysReset (amp); }, { { 0x0090, 12 } } },
        { "ifstats query", [&] { processor.XqueryIfstats (amp); }, { { 0x0041, 20 } } },
        { "clear errors", [&] { processor.XclearIfstatErrors (amp); }, { { 0x0041, 40 } } }
    };

    // The two ifstats cases share type 0x0041, so only the size tells them apart: 20 bytes for the
    // query, 40 for clearing the errors.
    for (const auto& c : cases)
    {
        c.send();

        for (const auto& [type, size] : c.bodies)
        {
            const auto request = nextRequest();
            ASSERT_EQ (FakeConmonServer::word (request, 6), IPC_OP_SEND_MESSAGE) << c.name;
            EXPECT_EQ (textAt (request, 20), "amp") << c.name;
            // Offset 52 is the start of the embedded message, ahead of its body.
            EXPECT_EQ (dante_api::readBigEndian16 (request.data() + 52), 0xFFFF) << c.name;

            const auto body = sentBody (request);
            ASSERT_EQ (body.size(), size) << c.name;
            EXPECT_EQ (dante_api::readBigEndian16 (body.data() + 2), type) << c.name;

            // The reset body says in word 8 that a mode is given and in word 10 which one.
            // Checking both keeps an explicit mode 0 apart from a mode that was never set.
            if (type == 0x0090)
            {
                EXPECT_EQ (dante_api::readBigEndian16 (body.data() + 8), 1) << c.name << ": mode set";
                EXPECT_EQ (dante_api::readBigEndian16 (body.data() + 10), 0) << c.name << ": mode 0";
            }
        }
    }
}

TEST_F (ConmonWorld, AStaticAddressOfTheBaseGoesOutInNetworkOrderThenTheDeviceIsReset)
{
    ASSERT_EQ (connectAndTakeSetUp().size(), 7u);

    // 192.168.1.10 as a host-order number.
    XDanteBase::XgetInstance()->XconfigDeviceInterfaceStatic ("amp", 1, 0xC0A8010A, 0xFFFFFF00, 0xC0A80101, 0xC0A801FE);

    // The two requests are taken in sending order: the new address has to go out before the reset
    // that follows it.
    const auto control = sentBody (nextRequest());
    const auto reset = nextRequest();
    // Deleted before the assertions, because a failing ASSERT leaves the test at once and the
    // singleton would then live on into the next one.
    XDanteBase::XdeleteInstance();

    ASSERT_EQ (control.size(), 44u);
    EXPECT_EQ (dante_api::readBigEndian16 (control.data() + 2), 0x0013);
    // The four numbers stand one after another from offset 20, most significant byte first:
    // 0xC0A8010A must appear as C0 A8 01 0A whatever the byte order of the host.
    EXPECT_EQ (Bytes (control.begin() + 20, control.begin() + 36),
               (Bytes { 0xC0, 0xA8, 0x01, 0x0A, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01, 0xC0, 0xA8, 0x01, 0xFE }));

    EXPECT_EQ (textAt (reset, 20), "amp");
    const auto resetBody = sentBody (reset);
    ASSERT_EQ (resetBody.size(), 12u);
    EXPECT_EQ (dante_api::readBigEndian16 (resetBody.data() + 2), 0x0090);
    EXPECT_EQ (dante_api::readBigEndian16 (resetBody.data() + 10), 0);
}

TEST_F (ConmonWorld, AnAnswerAfterTheDeviceWasClearedTouchesNoRecord)
{
    ASSERT_EQ (connectAndTakeSetUp().size(), 7u);
    processor.XsendIdentify (amp);
    const auto request = nextRequest();
    ASSERT_FALSE (request.empty());

    // The slot is given up before the device is destroyed, while the conmon client still awaits
    // the answer. When the answer comes, its id matches no slot, and the handler must stop there
    // without following a pointer to the destroyed device.
    processor.XclearOutstandingDeviceRequest (amp);
    list->XdestroyProcessDevice ("amp");

    XLogCapture log (4);
    answer (request, IPC_STATUS_RESPONSE);
    // Waits for the later of the two log lines, so that both are present when the messages are
    // copied.
    ASSERT_TRUE (pumpUntil ([&] { return log.getMessages().joinIntoString ("\n").contains ("Unknown request ID"); }));

    const auto messages = log.getMessages();
    // -1 stands for not found. The assertion after the loop has to be fatal, because the next
    // check uses this index plus one: the two lines must follow each other directly.
    int notFound = -1;

    for (int i = 0; i < messages.size() && notFound < 0; ++i)
        if (messages[i].startsWith ("XDanteConmonProcessor::xclearOutstandingRequest: **** NOT FOUND ID:0x"))
            notFound = i;

    ASSERT_GE (notFound, 0);
    EXPECT_TRUE (messages[notFound + 1].startsWith ("XDanteCommonProcessor->XdanteConmonSendMessageResultHandler: Unknown request ID. Not handled! ID:"));
    EXPECT_TRUE (listener.get().isEmpty());
}

TEST_F (ConmonWorld, KeepAliveSubscribesChannelSixOfTheNameAndReportsAFailedAnswer)
{
    ASSERT_EQ (connectAndTakeSetUp().size(), 7u);
    processor.XregisterDeviceKeepAliveMessage (amp);
    const auto request = nextRequest();
    ASSERT_EQ (FakeConmonServer::word (request, 6), IPC_OP_SUBSCRIBE);
    EXPECT_EQ (FakeConmonServer::word (request, 10), CONMON_CHANNEL_TYPE_KEEPALIVE);
    // The name is accepted at either of two offsets, so the test does not depend on where exactly
    // the subscription places it.
    EXPECT_TRUE (textAt (request, 12) == "amp" || textAt (request, 14) == "amp");

    XLogCapture log (4);
    answer (request, IPC_STATUS_NOT_FOUND);
    ASSERT_TRUE (pumpUntil ([this] { return listener.count ("keepAlive") > 0; }));

    EXPECT_EQ (listener.get(), juce::StringArray ({ "keepAlive amp 0" }));
    EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains (
        "XDanteCommonProcessor->XdanteConmonKeepAliveResultHandler: Failed to subscribe to Device:amp ConMon Keep Alive channel error: "));
    // The failed answer must also free the request's slot. It was the only one taken, so the mark
    // falls back to 0.
    EXPECT_EQ (processor.getHighWaterMark(), 0);
}

TEST_F (ConmonWorld, RemoteDeviceRecordsReachTheListenersForKnownNamesOnly)
{
    conmon_device_t known {}, unknown {};
    std::strcpy (known.name, "amp");
    known.status = 7;
    std::strcpy (unknown.name, "ghost");
    unknown.status = 9;
    const conmon_device_t* records[] { &unknown, &known };

    // Calls the handler directly instead of sending a message. The unknown device comes first to
    // show that it is skipped and does not end the walk through the records.
    XDanteConmonProcessor::KeepAliveHandler (processor.getConmonClient(), 2, records);

    EXPECT_EQ (listener.get(), juce::StringArray ({ "detected amp 7" }));
}

//==============================================================================
TEST_F (ConmonFixture, ANewRequestTakesTheHighWaterMarkNotAFreedSlotBelowIt)
{
    auto* other = list->XcreateProcessDevice ("other");
    // A requested stop ends the spacing wait between requests, so the table can be filled without
    // real delays.
    processor.requestStop();

    // Slots 0 to 4 are taken in order, with slot 2 going to the other device so that clearing it
    // leaves a gap in the middle.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (processor.xaddOutstandingRequest (i == 2 ? other : amp, XDanteConmonProcessor::controlMessage), i);

    processor.XclearOutstandingDeviceRequest (other);
    EXPECT_EQ (processor.getSlotKind (2), XDanteConmonProcessor::slotFree);
    // The mark stays at 5 because slots 3 and 4 above the gap are still taken. The next request
    // therefore gets 5, although slot 2 is free.
    EXPECT_EQ (processor.getHighWaterMark(), 5);
    EXPECT_EQ (processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage), 5);
}

TEST_F (ConmonFixture, AFullTableRefusesAtOnce)
{
    // Without the stop, filling the table would take about 50 ms for each slot.
    processor.requestStop();

    for (int i = 0; i < XDanteConmonProcessor::maxRequests; ++i)
        ASSERT_EQ (processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage), i);

    XLogCapture log (4);
    const juce::uint8 body[8] {};
    // Starts as success so that the check below proves the call itself returned an error.
    aud_error_t result = AUD_SUCCESS;
    const auto took = millisecondsOf ([&] { result = processor.xsendConMonControlMessage (amp, body, 8); });

    EXPECT_NE (result, AUD_SUCCESS);
    // The limit is generous for a slow machine, yet short enough to show that a full table is
    // refused and not waited on until a slot frees up.
    EXPECT_LT (took, 500);
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor->xsendConMonControlMessage: Too many outstanding requests! Abort!"));
}

TEST_F (ConmonFixture, RequestsLeaveAtLeastFiftyMillisecondsApart)
{
    const auto took = millisecondsOf ([&]
    {
        processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage);
        processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage);
        processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage);
    });

    // Three requests have two gaps between them, so 2 x 50 = 100 ms are due; 95 leaves a little
    // room for rounding.
    EXPECT_GE (took, 95);
}

TEST_F (ConmonFixture, TheSpacingWaitEndsOnStopEvenWhenTheClockStands)
{
    // With the clock fixed at 1000 no time ever seems to pass, so the second request cannot become
    // due by the clock. The wait must notice the stop instead of looping on elapsed time alone.
    processor.setClock ([] { return (juce::int64) 1000; });
    processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage);

    std::thread stopper ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (100)); processor.requestStop(); });
    const auto took = millisecondsOf ([&] { processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage); });
    // Joined before the test ends, because the thread uses the processor and local variables by
    // reference.
    stopper.join();

    EXPECT_LT (took, 2000);
}

TEST_F (ConmonFixture, AnUnansweredRequestTimesOutOnTheEleventhPass)
{
    processor.requestStop();
    auto* gone = list->XcreateProcessDevice ("gone");
    processor.xaddOutstandingRequest (amp, XDanteConmonProcessor::controlMessage);
    processor.xaddOutstandingRequest (gone, XDanteConmonProcessor::keepAliveSubscription);
    // The slot of "gone" stays taken while its device no longer exists, so the timeout pass must
    // not follow the old pointer.
    list->XdestroyProcessDevice ("gone");

    for (int pass = 1; pass <= 10; ++pass)
        processor.xcheckOutstandingRequestTimeout();

    EXPECT_TRUE (listener.get().isEmpty());
    // Ten passes leave both slots, 0 and 1, in place, so the mark is still 2.
    EXPECT_EQ (processor.getHighWaterMark(), 2);

    // The eleventh pass frees both slots but reports only "amp", since the other device has no
    // record left to report. The 1 in the line is the request kind handed to the listener.
    processor.xcheckOutstandingRequestTimeout();
    EXPECT_EQ (listener.get(), juce::StringArray ({ "timeout amp 1" }));
    EXPECT_EQ (processor.getHighWaterMark(), 0);
}

TEST_F (ConmonFixture, AnUnknownAnswerIsLoggedWithItsId)
{
    XLogCapture log (4);
    // The id is a made-up number and points at nothing, so the lookup may compare and log it but
    // must not dereference it. An id that is not in the table gives an empty name.
    const auto name = processor.xclearOutstandingRequest (reinterpret_cast<conmon_client_request_id_t> (0x1234));

    EXPECT_TRUE (name.isEmpty());
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor::xclearOutstandingRequest: **** NOT FOUND ID:0x1234"));
}

TEST_F (ConmonFixture, WithoutAClientNothingIsSentAndNoSlotStaysTaken)
{
    // This fixture never calls XinitializeConmonService, so there is no client to send with. A
    // slot taken for such a request must be given back at once, as no answer will ever clear it.
    processor.requestStop();
    processor.XsendIdentify (amp);
    processor.XregisterDeviceKeepAliveMessage (amp);

    EXPECT_EQ (processor.getHighWaterMark(), 0);
}

TEST_F (ConmonWorld, StatusMessagesOfKnownDevicesAreHandledAndOthersDropped)
{
    ASSERT_EQ (connectAndTakeSetUp().size(), 7u);
    const uint8_t ampId[8] = { 0x00, 0x1D, 0xC1, 0x44, 0x55, 0x66, 0x00, 0x01 };
    const uint8_t ghostId[8] = { 0x00, 0x1D, 0xC1, 0x77, 0x88, 0x99, 0x00, 0x01 };

    Bytes body (48, 0);
    body[0] = 0x07;
    body[1] = 0x01;
    body[3] = 0x60;
    body[8] = 1;
    body[9] = 2;
    body[11] = 3;

    // The unknown device is sent first, so by the time the notice for "amp" arrives the other
    // message has normally been handled as well. The extra turns below would show a late notice.
    ASSERT_TRUE (conmonServer.send (FakeConmonServer::namedChannelMessage (version, 2, 1, "ghost",
                                                                         FakeConmonServer::conmonMessage (ghostId, 1, body))));
    ASSERT_TRUE (conmonServer.send (FakeConmonServer::namedChannelMessage (version, 2, 1, "amp",
                                                                         FakeConmonServer::conmonMessage (ampId, 1, body))));
    ASSERT_TRUE (pumpUntil ([this] { return listener.count ("versions") > 0; }));
    pump();

    EXPECT_EQ (listener.get(), juce::StringArray ({ "versions amp" }));
    EXPECT_EQ (amp->softwareVersion, "1.2.3.0");
}

TEST_F (ConmonWorld, CmmEventsKeepTheInterfacesAndSelectingOneSendsItsMac)
{
    const auto request = cmmServer.receiveOpcode (CMM_OPCODE_CONNECT, waitMs);
    ASSERT_TRUE (request.has_value());
    // The connect is answered first and the events are sent only once the client reports itself
    // connected.
    auto answer = FakeCmmServer::responseTo (*request, DGCP2_STATUS_SUCCESS);
    FakeCmmServer::writeSystemInfo (answer, 2);
    ASSERT_TRUE (cmmServer.send (answer));
    ASSERT_TRUE (pumpUntil ([this] { return cmm_client_get_state (processor.getCmmClient()) == CMM_CLIENT_STATE_CONNECTED; }));

    FakeCmmServer::Message interfaces (CMM_EVENT_INTERFACES, DGCP2_STATUS_EVENT);
    // The number given to each interface becomes the last byte of its MAC address, which the
    // checks on the sent configuration read back.
    FakeCmmServer::writeInterfaceList (interfaces, { FakeCmmServer::makeInterface ("eth0", 1), FakeCmmServer::makeInterface ("eth1", 2) });
    ASSERT_TRUE (cmmServer.send (interfaces));
    ASSERT_TRUE (pumpUntil ([this] { return listener.count ("list") > 0; }));

    FakeCmmServer::Message system (CMM_EVENT_SYSTEM, DGCP2_STATUS_EVENT);
    cmm_config_t current {};
    current.count = 1;
    current.interfaces[0] = FakeCmmServer::makeInterface ("eth0", 1);
    FakeCmmServer::writeSystem (system, CMM_SYSTEM_STATUS_READY, "studio-host", current, nullptr, {});
    ASSERT_TRUE (cmmServer.send (system));
    ASSERT_TRUE (pumpUntil ([this] { return listener.count ("active") > 0; }));

    EXPECT_EQ (listener.get(), juce::StringArray ({ "list eth0,eth1", "active eth0" }));
    EXPECT_EQ (processor.XgetConmonActiveInterfaceName(), "eth0");

    // Both bits: the list is rebuilt, the active interface left alone.
    listener.clear();
    // Handled directly, with the interface data the client already holds from the two events
    // above.
    const cmm_client_event_t both { CMM_EVENT_INTERFACES_CHANGED | CMM_EVENT_SYSTEM_CHANGED, AUD_SUCCESS };
    XDanteConmonProcessor::xhandleCMMEvent (processor.getCmmClient(), &both);
    EXPECT_EQ (listener.get(), juce::StringArray ({ "list eth0,eth1" }));

    XLogCapture log (4);
    // Two interfaces are known, with indexes 0 and 1, so 2 is the first invalid index. The refusal
    // also logs the valid ones.
    processor.XsetConmonManagerInterface (2);
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor::XsetConmonManagerInterface: invalid interface index : 2"));
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor::XsetConmonManagerInterface: interface index : 0 - name : eth0"));
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor::XsetConmonManagerInterface: interface index : 1 - name : eth1"));

    processor.XsetConmonManagerInterface (0);
    EXPECT_TRUE (log.hasMessage ("XDanteConmonProcessor::XsetConmonManagerInterface: interface name : eth0 is already active. No need to set interface!"));
    // Expects silence, so it waits only 100 ms: choosing the interface that is already active must
    // send nothing.
    EXPECT_FALSE (cmmServer.receiveOpcode (CMM_OPCODE_SET_CONFIG, 100).has_value());

    processor.XsetConmonManagerInterface (1);
    const auto* config = cmm_client_get_config (processor.getCmmClient());
    // The configuration has two entries: the first carries the MAC of eth1, ending in 2, and the
    // second is left zero, so the old interface is not kept as another choice.
    ASSERT_EQ (config->count, 2);
    EXPECT_EQ (config->interfaces[0].mac[5], 2);
    EXPECT_EQ (config->interfaces[1].mac[5], 0);
    EXPECT_TRUE (cmmServer.receiveOpcode (CMM_OPCODE_SET_CONFIG, waitMs).has_value());
}

TEST_F (ConmonFixture, WithoutALocalServerMonitoringIsUnavailableNotFatalUntilOneAnswersAndAgainWhenItStops)
{
    // The port is picked but not held, so a connect to it is refused until the test opens its own
    // server there later.
    const auto port = (uint16_t) XFreePort::XpickFreeUdpPort();
    ASSERT_NE (0, port);
    FakeCmmServer cmmServer;
    dapi_t* handle = nullptr;
    ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);
    auto* runtime = dapi_get_runtime (handle);
    juce::int64 clockMs = 0;
    processor.setClock ([&] { return clockMs; });
    processor.setServerPorts (port, cmmServer.getPort());

    const auto pumpUntil = [&] (const std::function<bool()>& condition) { return DanteLoopPump::until (runtime, condition, waitMs); };
    // The state is copied into the returned function because the parameter is gone by the time
    // that function is called.
    const auto stateIs = [&] (DanteMonitoringState state) { return [&, state] { return processor.getMonitoringState() == state; }; };
    // Counts by the start of the line, as the end of a loss line varies. The two texts differ at
    // "unavailable" and "available", so neither count includes the other's lines.
    const auto countOf = [] (const XLogCapture& log, const juce::String& start)
    {
        int n = 0;

        for (const auto& m : log.getMessages())
            n += m.startsWith (start) ? 1 : 0;

        return n;
    };
    const juce::String lossLine = "XDanteConmonProcessor: Dante monitoring is unavailable";
    const juce::String recoveryLine = "XDanteConmonProcessor: Dante monitoring is available again";

    // Absent: the connect is refused, which leaves monitoring unavailable but stops nothing.
    XLogCapture log (3);
    processor.XinitializeConmonService (handle);
    ASSERT_TRUE (pumpUntil (stateIs (DanteMonitoringState::unavailable)));
    EXPECT_EQ (0, listener.count ("failed"));

    // Still absent at the tries after one and then two more seconds: nothing more is logged.
    for (const juce::int64 wait : { 1000, 2000 })
    {
        // On the injected clock the loss is at 0 and the tries come at 1000 and 3000. Both are
        // refused, so the next wait is 4000 and the next try is due at 7000.
        clockMs += wait;
        processor.superviseConnection();

        for (int turn = 0; turn < 10; ++turn)
            DanteLoopPump::turn (runtime, 10);
    }

    EXPECT_EQ (1, countOf (log, lossLine));

    // Started: nothing tries before four more seconds have passed, then the try connects.
    FakeConmonServer server (port);
    ASSERT_TRUE (server.isOpen());
    // Moves the clock from 3000 to 6999, one millisecond short of the next try; even with a server
    // now listening, nothing may be sent yet.
    clockMs += 3999;
    processor.superviseConnection();
    EXPECT_FALSE (DanteLoopPump::until (runtime, [&] { return server.poll(); }, 100));

    clockMs += 1;
    processor.superviseConnection();
    ASSERT_TRUE (pumpUntil ([&] { return server.poll(); }));
    const auto request = server.take();
    ASSERT_EQ (FakeConmonServer::word (request, 6), IPC_OP_CONNECT);
    ASSERT_TRUE (server.send (FakeConmonServer::connectResponse (FakeConmonServer::word (request, 0),
                                                                 FakeConmonServer::word (request, 4), "host-server", serverId, 1, {})));
    ASSERT_TRUE (pumpUntil (stateIs (DanteMonitoringState::available)));
    EXPECT_EQ (1, countOf (log, recoveryLine));
    // The Connect has already been taken off the queue, so a further message shows that the client
    // went on to its set-up after the reconnect.
    ASSERT_TRUE (pumpUntil ([&] { server.poll(); return server.take().size() > 0; })) << "the channels are registered again";

    // Stopped: the next keep-alive is refused and monitoring is unavailable again, logged once more.
    server.stop();
    // Moving the clock by exactly one keep-alive interval makes this supervision send one; with
    // the server stopped, the refusal of that message reveals the loss.
    clockMs += ConmonConnectionWatch::keepAliveEveryMs;
    processor.superviseConnection();
    ASSERT_TRUE (pumpUntil (stateIs (DanteMonitoringState::unavailable)));
    // Two losses give two lines, although the first was followed by several failed tries.
    EXPECT_EQ (2, countOf (log, lossLine));
    EXPECT_EQ (1, countOf (log, recoveryLine));
    EXPECT_EQ (0, listener.count ("failed"));

    // The base fixture's TearDown knows nothing of this handle, so the test itself releases the
    // processor and then deletes the handle, in that order.
    processor.releaseAtTeardown();
    dapi_delete (handle);
}
