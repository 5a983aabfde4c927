/*
 * Runs the Dante control stack through a device's whole life against scripted network services. An
 * advert from the DNS-SD fake creates a device record, ConMon messages identify it, the routing
 * device answers the open and the channel queries, and the resulting notices reach a recording
 * network listener. The tests advance this by calling runUntil(), which alternates one pass of the
 * processing loop with the fakes' answers and can move the clock. One test has a ConMon server
 * from the start and ends with the device falling silent; the other lets the server appear after
 * the device is online.
 */
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteConmonProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante/XDanteRouteProcessor.h"
#include "dante_api/AudErrors.h"
#include "dante_api/ConmonBodyView.h"
#include "dante_api/ConmonLocalMessages.h"
#include "dante_api/DapiHandle.h"
#include "dante_api/DrDevices.h"

#include "FakeCmmServer.h"
#include "FakeConmonServer.h"
#include "FakeDnsSd.h"
#include "RecordingDanteListeners.h"
#include "ScriptedRoutingDevice.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Registered during static initialisation, ahead of the test run; GoogleTest takes ownership.
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    using Bytes = FakeConmonServer::Bytes;

    const uint8_t serverId[8] = { 0x00, 0x1D, 0xC1, 0x11, 0x22, 0x33, 0x00, 0x00 };
    // The first six bytes are the MAC that interfaceStatus() reports as well, and which becomes
    // the device key 0x001DC1102030.
    const uint8_t ampId[8] = { 0x00, 0x1D, 0xC1, 0x10, 0x20, 0x30, 0x00, 0x01 };

    // Both helpers write big-endian and enlarge the buffer with zeros when the field would pass
    // its end: put16 (b, 2, 0x00C0) puts 00 at offset 2 and C0 at offset 3.
    void put16 (Bytes& b, size_t at, uint16_t v) { if (b.size() < at + 2) b.resize (at + 2); dante_api::writeBigEndian16 (b.data() + at, v); }
    void put32 (Bytes& b, size_t at, uint32_t v) { if (b.size() < at + 4) b.resize (at + 4); dante_api::writeBigEndian32 (b.data() + at, v); }

    Bytes manfStatus()
    {
        // The size follows from the last field, four bytes at offset 308. Because the buffer
        // starts as zeros, the space behind the two copied texts needs no further filling.
        Bytes b (312, 0);
        put16 (b, 0, 0x0704);
        put16 (b, 2, 0x00C0);
        put32 (b, 8, 0x11223344);
        std::strcpy (reinterpret_cast<char*> (b.data() + 52), "Harbor");
        std::strcpy (reinterpret_cast<char*> (b.data() + 180), "Amp 8");
        put32 (b, 308, 0x0203000A);
        return b;
    }

    /** One interface, MAC 00:1D:C1:10:20:30, 127.0.0.1. */
    Bytes interfaceStatus()
    {
        // A head of 12 bytes is followed by one interface entry of 28, matching the count of 1 at
        // offset 8. Another interface would need both a higher count and 28 more bytes.
        Bytes b (12 + 28, 0);
        put16 (b, 0, 0x0100);
        put16 (b, 2, 0x0011);
        put16 (b, 8, 1);
        put32 (b, 12, 1000);
        put16 (b, 16, 1);
        const uint8_t mac[6] { 0x00, 0x1D, 0xC1, 0x10, 0x20, 0x30 };
        std::memcpy (b.data() + 18, mac, 6);
        put32 (b, 24, 0x7F000001);
        put32 (b, 28, 0xFF000000);
        return b;
    }

    // Builds DNS TXT data, where a length byte stands before each item: "arcp_vers=2.7.41" has 16
    // characters and so becomes 0x10 followed by the text. The length is a single byte, so an item
    // may have at most 255 characters.
    std::vector<uint8_t> txtRecord (std::initializer_list<std::string> items)
    {
        std::vector<uint8_t> bytes;

        for (const auto& item : items)
        {
            bytes.push_back ((uint8_t) item.size());
            bytes.insert (bytes.end(), item.begin(), item.end());
        }

        return bytes;
    }

    /** Dante control as the processing thread runs it, but each iteration
        driven by the test: the real base and processors on a real API
        handle, the scripted DNS-SD library, ConMon and CMM servers and a
        routing device on loopback. The ConMon server answers every request
        it gets; the clocks move only when the test moves them. */
    class LifeCycle : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (conmonServer.isOpen());

            // Where no local server runs, the client's datagrams to its port are refused.
            if (! serverAtStart)
                conmonServer.stop();

            ASSERT_TRUE (cmmServer.isReady());
            ASSERT_TRUE (routingDevice.isReady());

            // The singletons get their clocks, ports and listeners before any service starts, so
            // that the first packet already goes to the fakes and the first event already finds
            // the base listening.
            base = XDanteBase::XgetInstance();
            // The clock functions capture the fixture, so the instances holding them must be
            // deleted before it is; TearDown does that.
            base->setClock ([this] { return wallMs; });
            base->XaddNetworkListener (&network);

            browse = XDanteBrowseProcessor::XgetInstance();
            browse->setClock ([this] { return monotonicMs; });
            conmon = XDanteConmonProcessor::XgetInstance();
            conmon->setServerPorts (conmonServer.getPort(), cmmServer.getPort());
            // Unlike the other two clocks, this one advances by a second at every reading and is
            // shared with the route processor. A gap of up to a second between sends has thus
            // passed whenever it is checked, and requests are not held back while the other clocks
            // stand still.
            conmon->setClock ([this] { return spacingMs += 1000; });
            route = XDanteRouteProcessor::XgetInstance();
            route->setClock ([this] { return spacingMs += 1000; });

            browse->XaddListener (base);
            conmon->XaddListener (base);
            route->XaddListener (base);

            ASSERT_EQ (AUD_SUCCESS, dapi_new (&handle));
            // Routing, ConMon and browsing share this one handle, and browsing also gets its
            // runtime.
            route->XinitializeRoutingService (handle);
            conmon->XinitializeConmonService (handle);
            browse->createBrowse (handle, dapi_get_runtime (handle));
            ASSERT_NE (nullptr, browse->getBrowse());
        }

        // Takes things down from the outside in: listeners first, so that deleting a processor
        // cannot call back into the base, then the processors and the device list, then the base.
        // The API handle goes last because the processors were set up with it.
        void TearDown() override
        {
            base->XremoveNetworkListener (&network);
            browse->XremoveListener (base);
            conmon->XremoveListener (base);
            route->XremoveListener (base);
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteConmonProcessor::XdeleteInstance();
            XDanteRouteProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            XDanteBase::XdeleteInstance();

            if (handle != nullptr)
                dapi_delete (handle);
        }

        /** Answers what the ConMon server got: the Connect with a server, everything else with success. */
        void serveConmon()
        {
            // One pass can leave several requests waiting, so the queue is emptied before the loop
            // continues.
            while (conmonServer.poll())
            {
                const auto request = conmonServer.take();

                // The fields read below lie within a 12-byte header, so anything shorter is
                // neither counted nor answered.
                if (request.size() < 12)
                    continue;

                // The version stands at offset 0, the request id at 4 and the opcode at 6. Replies
                // repeat the version and the id, by which the client can match them to its
                // request.
                const auto version = FakeConmonServer::word (request, 0);
                const auto requestId = FakeConmonServer::word (request, 4);
                const auto opcode = FakeConmonServer::word (request, 6);
                conmonRequests.push_back (request);

                if (opcode == IPC_OP_CONNECT)
                {
                    // Remembered for sendStatus(), whose messages nobody asked for and which
                    // therefore have no request to copy the version from.
                    conmonVersion = version;
                    conmonServer.send (FakeConmonServer::connectResponse (version, requestId, "host-server", serverId, 1, {}));
                }
                else if (opcode == IPC_OP_SUBSCRIBE)
                {
                    conmonServer.send (FakeConmonServer::subscriptionList (version, requestId, opcode, IPC_STATUS_RESPONSE, {}));
                }
                else
                {
                    // A bare 12-byte header with the response status is enough as a success for
                    // the remaining opcodes.
                    conmonServer.send (FakeConmonServer::message (version, 12, requestId, opcode, IPC_STATUS_RESPONSE));
                }
            }
        }

        /** A status message of "amp" on its remote status channel. */
        void sendStatus (const Bytes& body)
        {
            // The assertion sits in a helper, so a failure here ends the helper and marks the test
            // as failed, but the calling test continues to its next wait.
            ASSERT_TRUE (conmonServer.send (FakeConmonServer::namedChannelMessage (conmonVersion, 2, 1, "amp",
                                                                                 FakeConmonServer::conmonMessage (ampId, 1, body))));
        }

        /** Iterations of the loop, serving the fakes, until the condition holds (at most maxIterations). */
        bool runUntil (const std::function<bool()>& condition, int maxIterations = 200, juce::int64 clockStepMs = 0)
        {
            // The condition is checked before each pass and once after the last, so the result of
            // the final pass still counts. Passes wait for no real time; with clockStepMs at 1000,
            // the default 200 passes cover at most 200 simulated seconds.
            for (int i = 0; i < maxIterations; ++i)
            {
                if (condition())
                    return true;

                // The clock moves before the pass so that timers due at the new time fire in it.
                // The fakes answer afterwards, which means an answer is picked up by the following
                // pass.
                monotonicMs += clockStepMs;
                browse->runIteration();
                serveConmon();
                routingDevice.serveAll();
            }

            return condition();
        }

        // The condition never holds, so all passes are made, and the clock stays where it is.
        void runFor (int iterations)
        {
            runUntil ([] { return false; }, iterations);
        }

        int conmonRequestsOf (uint16_t opcode) const
        {
            int n = 0;

            for (const auto& r : conmonRequests)
                n += FakeConmonServer::word (r, 6) == opcode ? 1 : 0;

            return n;
        }

        // Finds the first operation of this kind still in use whose type starts with the prefix,
        // or null. Starting at a count saved earlier leaves out older operations, which matters
        // because the advert's resolve and the open's resolve have the same type.
        FakeDnsSd::Operation* findOperation (FakeDnsSd::Kind kind, const std::string& regTypePrefix, size_t from = 0)
        {
            for (size_t i = from; i < dns.operations.size(); ++i)
            {
                auto& op = *dns.operations[i];

                if (op.kind == kind && ! op.released && op.regType.rfind (regTypePrefix, 0) == 0)
                    return &op;
            }

            return nullptr;
        }

        FakeDnsSd dns;
        // Read in SetUp, which runs after the constructors, so a derived fixture can still change
        // it in its own.
        bool serverAtStart = true;
        FakeConmonServer conmonServer;
        FakeCmmServer cmmServer;
        ScriptedRoutingDevice routingDevice { "amp" };
        RecordingNetworkListener network;
        std::vector<Bytes> conmonRequests;
        // Used for status messages until a Connect request brings the client's own version.
        uint16_t conmonVersion = 0x1503;

        XDanteBase* base = nullptr;
        XDanteBrowseProcessor* browse = nullptr;
        XDanteConmonProcessor* conmon = nullptr;
        XDanteRouteProcessor* route = nullptr;
        dapi_t* handle = nullptr;
        juce::int64 wallMs = 1700000000000;
        juce::int64 monotonicMs = 0;
        juce::int64 spacingMs = 0;
    };

    /** Without a local ConMon server until the test starts one. */
    class LifeCycleWithoutServer : public LifeCycle
    {
    protected:
        // The server object is still created and then stopped in SetUp, which leaves a port number
        // to give to the client.
        LifeCycleWithoutServer() { serverAtStart = false; }
    };
}

//==============================================================================
TEST_F (LifeCycle, ADeviceIsFoundOpenedAndReportedThenDroppedWhenItFallsSilent)
{
    auto* list = XDanteProcessDeviceList::XgetInstance();

    // The local ConMon server connects and takes the registrations.
    ASSERT_TRUE (runUntil ([&] { return conmonRequestsOf (IPC_OP_SUBSCRIBE) >= 1; }));

    // Advert: the routing service of "amp" is browsed and resolved.
    auto* adverts = findOperation (FakeDnsSd::Kind::browse, "_netaudio-arc._udp");
    // The browse has to be running before an advert can be delivered; without it there is no
    // operation to reply to.
    ASSERT_NE (nullptr, adverts);
    dns.replyToBrowse (*adverts, dante_api::dnssdFlagAdd, 1, 0, "amp", adverts->regType, "local.");
    ASSERT_TRUE (runUntil ([&] { return dns.last().kind == FakeDnsSd::Kind::resolve; }));
    dns.replyToResolve (dns.last(), 0, 1, 0, "amp._netaudio-arc._udp.local.", "amp.local.", routingDevice.getPort(), {});

    // This wait must come before the next one, whose condition uses the record without checking it
    // for null.
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp") != nullptr; }));
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp")->keepAliveRegistered; }));
    EXPECT_GE (conmonRequestsOf (IPC_OP_SEND_MESSAGE), 1) << "the manufacturer query went out";

    // MANF_VERSIONS_STATUS, then INTERFACE_STATUS: re-keyed under the MAC, a timed open queued.
    sendStatus (manfStatus());
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp")->manufacturerInfoReceived; }));

    // Saved before the message that leads to the open, so that the search further down finds the
    // open's resolve and not the one made for the advert.
    const auto operationsBeforeOpen = dns.operations.size();
    sendStatus (interfaceStatus());
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp")->deviceId == 0x001DC1102030ULL; }));
    // Lookup by name and by key give the same record, so the new key has not produced a second
    // one.
    EXPECT_EQ (list->XgetProcessDevice ("amp"), list->getProcessDeviceByID (0x001DC1102030ULL));

    // Open: the routing device resolves the name over DNS-SD to the scripted device.
    monotonicMs += 100;
    FakeDnsSd::Operation* resolve = nullptr;
    // The assignment inside the condition keeps the operation that ended the wait, ready for the
    // reply below.
    ASSERT_TRUE (runUntil ([&] { return (resolve = findOperation (FakeDnsSd::Kind::resolve, "_netaudio-arc._udp", operationsBeforeOpen)) != nullptr; }));
    EXPECT_EQ ("amp", resolve->name);
    EXPECT_TRUE (list->XgetProcessDevice ("amp")->openPending);

    // Taken before the reply, since the address query is recognised by the list growing beyond
    // this count.
    const auto beforeQuery = dns.operations.size();
    dns.replyToResolve (*resolve, 0, 0, 0, "amp._netaudio-arc._udp.local.", "amp.local.", routingDevice.getPort(),
                        txtRecord ({ "arcp_vers=2.7.41", "router_vers=4.1.2" }));
    ASSERT_TRUE (runUntil ([&] { return dns.operations.size() > beforeQuery; }));
    ASSERT_EQ (FakeDnsSd::Kind::query, dns.last().kind);
    dns.replyToQuery (dns.last(), 0, 0, 0, "amp.local.", { 127, 0, 0, 1 }, 120);

    // RESOLVED queues the capabilities query 100 ms on; its answer opens the device and pings it.
    ASSERT_TRUE (runUntil ([&] { return dr_device_get_state (list->XgetProcessDevice ("amp")->routingDevice) == DR_DEVICE_STATE_RESOLVED; }));
    monotonicMs += 100;
    ASSERT_TRUE (runUntil ([&] { return network.get().contains ("online amp 1"); }));
    // Fetched after the record has received its final key, and used for the checks up to the point
    // where the device disappears.
    auto* amp = list->XgetProcessDevice ("amp");
    EXPECT_TRUE (amp->opened);
    EXPECT_FALSE (amp->openPending);
    EXPECT_TRUE (amp->online);

    // Idle passes refresh the channels: their notices reach the network listeners.
    ASSERT_TRUE (runUntil ([&] { return route->getBackgroundQueue().empty() && route->getNumRequestsOf (amp) == 0; }));
    const auto notices = network.get();
    EXPECT_TRUE (notices.contains ("io amp 2 4"));
    // Indexes count from 0 while the scripted names count from 1, so index 0 is "out1" and index 1
    // is "in2". The trailing space belongs to the expected text, where the field after it is
    // empty.
    EXPECT_TRUE (notices.contains ("txName amp 0 out1 "));
    EXPECT_TRUE (notices.contains ("rxName amp 1 in2"));
    // One subscription is taken off for the registration made when the server connected, before
    // the device was known. The total is therefore 2.
    EXPECT_EQ (1, conmonRequestsOf (IPC_OP_SUBSCRIBE) - 1) << "one keepalive subscription";

    // The device falls silent: a node event starts a ping sequence that is never answered.
    routingDevice.silent = true;
    // Cleared so that the count below covers the pings sent after the device went silent, not the
    // one that was part of opening it.
    routingDevice.opcodes.clear();
    XLogCapture log (1);
    base->XdanteDeviceNodeChangedHandler ("amp", 1);
    // Moving the clock a second per pass lets the unanswered pings time out. Afterwards the record
    // is no longer in the list, so the remaining checks look it up by name or key and do not go
    // through amp.
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp") == nullptr; }, 200, 1000));

    // Eleven is the first ping plus ten repeats; a changed retry limit changes this number.
    EXPECT_EQ (11, (int) std::count (routingDevice.opcodes.begin(), routingDevice.opcodes.end(), DR_OPCODE_PING));
    EXPECT_TRUE (log.hasMessage ("XDanteBase::XdanteDeviceRequestTimeOutHandler: ping fail after retry!!!!"));
    EXPECT_EQ (juce::String ("online amp 0"), network.get()[network.get().size() - 1]);
    // The keepalive subscription of the device is withdrawn, while the registration made at
    // connect stays.
    EXPECT_EQ (1, conmonRequestsOf (IPC_OP_UNSUBSCRIBE));

    // Nothing of it is left.
    runFor (3);
    EXPECT_EQ (0u, route->getDevices()->devices.count);
    EXPECT_EQ (0, route->getHighWaterMark());
    EXPECT_TRUE (route->getBackgroundQueue().empty());
    EXPECT_EQ (0, conmon->getHighWaterMark());
    // The return value false says that no deferred request was left to process.
    EXPECT_FALSE (browse->xprocessNextDeferredRequest());
    EXPECT_EQ (0, list->getNumProcessDevices());
    EXPECT_EQ (nullptr, list->getProcessDeviceByID (0x001DC1102030ULL));
}

TEST_F (LifeCycleWithoutServer, ABrowsedDeviceIsOpenedReadAndOnlineAndAServerThatComesLaterTakesOver)
{
    auto* list = XDanteProcessDeviceList::XgetInstance();

    // The connect is refused: monitoring is unavailable, which stops nothing.
    ASSERT_TRUE (runUntil ([] { return XDanteBase::isMonitoringUnavailable(); }));

    // Advert: "amp" is browsed; without a server browsing itself queues the open.
    auto* adverts = findOperation (FakeDnsSd::Kind::browse, "_netaudio-arc._udp");
    ASSERT_NE (nullptr, adverts);
    dns.replyToBrowse (*adverts, dante_api::dnssdFlagAdd, 1, 0, "amp", adverts->regType, "local.");
    ASSERT_TRUE (runUntil ([&] { return dns.last().kind == FakeDnsSd::Kind::resolve; }));
    // Saved earlier than in the test with a server: here the resolved advert itself leads to the
    // open, so the count must be taken before that reply.
    const auto operationsBeforeOpen = dns.operations.size();
    dns.replyToResolve (dns.last(), 0, 1, 0, "amp._netaudio-arc._udp.local.", "amp.local.", routingDevice.getPort(), {});
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp") != nullptr; }));
    // The record exists, but the keepalive subscription needs a server.
    EXPECT_FALSE (list->XgetProcessDevice ("amp")->keepAliveRegistered);

    monotonicMs += 100;
    FakeDnsSd::Operation* resolve = nullptr;
    // With the clock 100 ms on, the queued open is due. That it appears without any status message
    // shows that opening does not wait for monitoring.
    ASSERT_TRUE (runUntil ([&] { return (resolve = findOperation (FakeDnsSd::Kind::resolve, "_netaudio-arc._udp", operationsBeforeOpen)) != nullptr; }));
    EXPECT_TRUE (list->XgetProcessDevice ("amp")->openPending);

    const auto beforeQuery = dns.operations.size();
    dns.replyToResolve (*resolve, 0, 0, 0, "amp._netaudio-arc._udp.local.", "amp.local.", routingDevice.getPort(),
                        txtRecord ({ "arcp_vers=2.7.41", "router_vers=4.1.2" }));
    ASSERT_TRUE (runUntil ([&] { return dns.operations.size() > beforeQuery; }));
    dns.replyToQuery (dns.last(), 0, 0, 0, "amp.local.", { 127, 0, 0, 1 }, 120);
    ASSERT_TRUE (runUntil ([&] { return dr_device_get_state (list->XgetProcessDevice ("amp")->routingDevice) == DR_DEVICE_STATE_RESOLVED; }));
    monotonicMs += 100;

    // Opened, online, and its channels read, as with a server.
    ASSERT_TRUE (runUntil ([&] { return network.get().contains ("online amp 1"); }));
    auto* amp = list->XgetProcessDevice ("amp");
    ASSERT_TRUE (runUntil ([&] { return route->getBackgroundQueue().empty() && route->getNumRequestsOf (amp) == 0; }));
    const auto notices = network.get();
    EXPECT_TRUE (notices.contains ("io amp 2 4"));
    EXPECT_TRUE (notices.contains ("txName amp 0 out1 "));
    EXPECT_TRUE (notices.contains ("rxName amp 1 in2"));
    EXPECT_TRUE (conmonRequests.empty()) << "nothing was sent to an absent server";
    // The limit is 2 to the power of 48, one more than the largest 6-byte MAC value, so a
    // provisional key at or above it can never equal a real device key.
    EXPECT_GE (amp->deviceId, 0x0001000000000000ULL) << "no device key without a server";

    // A server starts: the next try connects, subscribes the device's keepalive and asks for its manufacturer.
    const auto routingDeviceBefore = amp->routingDevice;
    const auto operationsBeforeServer = dns.operations.size();
    ASSERT_TRUE (conmonServer.start());
    // The client keeps the port it got in SetUp. Its next attempt depends on time, hence the step
    // of a second per pass and the higher limit of 400 passes.
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp")->keepAliveRegistered; }, 400, 1000));
    EXPECT_FALSE (XDanteBase::isMonitoringUnavailable());
    EXPECT_GE (conmonRequestsOf (IPC_OP_SEND_MESSAGE), 1) << "the manufacturer query went out";

    sendStatus (manfStatus());
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp")->manufacturerInfoReceived; }));
    sendStatus (interfaceStatus());
    ASSERT_TRUE (runUntil ([&] { return list->XgetProcessDevice ("amp")->deviceId == 0x001DC1102030ULL; }));
    // The long number is the new key in decimal: 0x001DC1102030 is 127793111088. The address comes
    // from the interface message.
    EXPECT_TRUE (network.get().contains ("address amp 127793111088 1 0 001dc1102030 127.0.0.1"));

    // The open device stays as it was: no second open.
    monotonicMs += 100;
    // Moves past the delay an open would be queued with and gives it twenty passes to show itself.
    // The same handle, no new resolve and a device count of 1 then prove that none was made.
    runFor (20);
    EXPECT_EQ (routingDeviceBefore, list->XgetProcessDevice ("amp")->routingDevice);
    EXPECT_EQ (nullptr, findOperation (FakeDnsSd::Kind::resolve, "_netaudio-arc._udp", operationsBeforeServer));
    EXPECT_EQ (1u, route->getDevices()->devices.count);
}
