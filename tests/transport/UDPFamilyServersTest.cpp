/*
 * Runs the datagram servers for several message formats on loopback and checks which frames they
 * cut from the datagrams, and which sender each frame is credited to. Every scenario is run with
 * the server reading on its own thread and again on the shared poller, and has to give the same
 * result. For the framing tests a recorder stands in for the hand-over to the processor pool, so
 * frames are logged in the order they are cut. The controller tests keep the real processors,
 * which deliver in parallel, and therefore sort before they compare. The framing tests send first
 * and start reading afterwards, so the server finds its whole input waiting.
 */
#include "transport/SocketPoller.h"
#include "transport/XUDPControllerServer.h"
#include "transport/XUDPDravikServer.h"
#include "transport/XUDPHalvoranServer.h"
#include "transport/XUDPIP232Server.h"

#include "XFreePort.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace
{
    using namespace XTransportTest;

    /** Every server is tested reading on a thread of its own and on the process's poller. */
    enum class Reading { ownThread, poller };
    // Each test loops over this table, so a further way of reading is covered once it is added
    // here, in startReading and in describe.
    constexpr Reading readings[] = { Reading::ownThread, Reading::poller };

    const char* describe (Reading reading)
    {
        return reading == Reading::ownThread ? "on its own thread" : "on the poller";
    }

    // The result tells whether reading began. The server has to be bound by then, as its
    // constructor reports through the bound flag.
    bool startReading (XUDPServer& server, Reading reading)
    {
        return reading == Reading::ownThread ? server.startThread() : server.XstartServing (SocketPoller::getShared());
    }

    /** A family server that records, in order, the messages its framing hands to the pool. */
    template <typename Server>
    class FrameRecorder final : public Server
    {
    public:
        using Server::Server;

        // Reading has to end here, in the most derived destructor. By the time a base destructor
        // runs, the two logs are gone and the override below is no longer in effect, so a frame
        // arriving then would have nowhere to go.
        ~FrameRecorder() override { this->xstopServerThread(); }

        MessageLog frames;
        // Filled after frames for the same message, so a count reached in frames does not yet mean
        // that the source is there.
        MessageLog sources;    // "<frame> from <source>", a null source as ""

    protected:
        // Takes the place of the hand-over to a processor, so nothing is delivered to listeners.
        // Returning true tells the framing that the frame was accepted.
        bool xassignProcessor (const void* bytes, int length, const juce::IPAddress& source) override
        {
            frames.add (toHex (bytes, length));
            sources.add (toHex (bytes, length) + " from " + (source.isNull() ? std::string() : source.toString().toStdString()));
            return true;
        }
    };

    /** Sends each datagram from the peer at its address before the server runs. */
    template <typename Server>
    void sendFromThenRun (Server& server, int port, const std::vector<std::pair<std::string, std::string>>& datagrams,
                          Reading reading)
    {
        // One peer per address, made at its first datagram and used again for later ones, so
        // datagrams from the same address also come from the same socket. The server's socket must
        // already be bound to the port, since it is what holds the datagrams until reading starts.
        std::map<std::string, std::unique_ptr<XLoopbackUdpPeer>> peers;

        for (const auto& [address, datagram] : datagrams)
        {
            auto& peer = peers[address];

            if (peer == nullptr)
                peer = std::make_unique<XLoopbackUdpPeer> (address);

            // A failed ASSERT leaves only this helper, not the test that called it. The caller
            // carries on and then fails when its frames do not come.
            ASSERT_TRUE (peer->isReady()) << address;
            ASSERT_TRUE (peer->send (port, bytes (datagram)));
        }

        ASSERT_TRUE (startReading (server, reading));
    }

    /** Sends the datagrams before the server runs, so that each one follows the last at once. */
    template <typename Server>
    void sendThenRun (Server& server, int port, const std::vector<std::string>& datagrams, Reading reading)
    {
        // The peer may go out of scope when this returns: by then its datagrams are already
        // waiting at the server's socket.
        XLoopbackUdpPeer peer;
        ASSERT_TRUE (peer.isReady());

        for (const auto& datagram : datagrams)
            ASSERT_TRUE (peer.send (port, bytes (datagram)));

        ASSERT_TRUE (startReading (server, reading));
    }

    /** Sends each datagram from its address to a new server, runs it each way
        and expects each frame with the address of the datagram it came in. */
    template <typename Server>
    void expectFramesWithTheirSenders (const std::function<std::unique_ptr<FrameRecorder<Server>> (int, bool&)>& create,
                                       const std::vector<std::pair<std::string, std::string>>& datagrams,
                                       const std::vector<std::string>& expected)
    {
        for (const auto reading : readings)
        {
            SCOPED_TRACE (describe (reading));
            const int port = XFreePort::XpickFreeUdpPort();
            bool bound = false;
            // The server is made by a callback because the constructors differ in the order of
            // their port and bound arguments.
            auto server = create (port, bound);
            ASSERT_TRUE (bound);

            sendFromThenRun (*server, port, datagrams, reading);

            // The source is recorded after the frame: wait for it, not for the frame.
            ASSERT_TRUE (server->sources.waitForCount (expected.size()));
            EXPECT_EQ (server->sources.get(), expected);
            server->XstopServer();
        }
    }

    /** Waits for the expected frames, then a little longer for any that should not come. */
    std::vector<std::string> framesAfter (const MessageLog& frames, size_t expected)
    {
        // The result is not checked, because running out of time leaves a list that is too short
        // and the caller's comparison reports it. The pause afterwards is what lets a surplus
        // frame show up.
        frames.waitForCount (expected);
        juce::Thread::sleep (60);
        return frames.get();
    }

    class RecordingFilter final : public XMessageFilterListener
    {
    public:
        explicit RecordingFilter (bool skipFrames) : skip (skipFrames) {}

        // The message is recorded before the choice to skip it, so the log counts the calls in
        // both cases. When not skipping, the flag is left as the caller set it.
        void XfilterMessage (int mode, const juce::uint8* message, int length, bool& skipMessage) override
        {
            seen.add (std::to_string (mode) + ": " + toHex (message, length));

            if (skip)
                skipMessage = true;
        }

        MessageLog seen;

    private:
        bool skip;
    };
}

TEST (RackServer, CutsFramesFromEscapeToCarriageReturn)
{
    for (const auto reading : readings)
    {
        SCOPED_TRACE (describe (reading));
        // The datagrams are what is sent, in order, and the frames are what must come out. The two
        // lists need not have the same length.
        struct Case { const char* name; std::vector<std::string> datagrams; std::vector<std::string> frames; };
        const Case cases[] = {
            { "two frames in one datagram", { "1B 41 0D 1B 42 0D" }, { "1B 41 0D", "1B 42 0D" } },
            { "bytes before the escape", { "78 79 1B 41 0D" }, { "1B 41 0D" } },
            { "no escape yet, more bytes at once", { "78 79", "1B 41 0D" }, { "1B 41 0D" } },
            { "escape without end, dropped with the next datagram", { "1B 41", "0D", "1B 42 0D" }, { "1B 42 0D" } },
            { "frames in consecutive datagrams", { "1B 41 0D", "1B 42 0D" }, { "1B 41 0D", "1B 42 0D" } },
        };

        for (const auto& c : cases)
        {
            // A new port and a new server for each case keep bytes held over from one case out of
            // the next.
            const int port = XFreePort::XpickFreeUdpPort();
            bool bound = false;
            FrameRecorder<XUDPDravikServer> server (bound, port);
            ASSERT_TRUE (bound) << c.name;

            sendThenRun (server, port, c.datagrams, reading);
            EXPECT_EQ (framesAfter (server.frames, c.frames.size()), c.frames) << c.name;

            server.XstopServer();
        }
    }
}

// Three datagrams give four frames' worth of input but only three frames: the first holds no
// escape, the second holds two frames that must both bear its sender, and the third comes again
// from the first sender, with a frame of its own.
TEST (RackServer, AFrameCarriesTheAddressOfTheDatagramItCameIn)
{
    // Bytes held from another sender do not lend it the frame that follows them.
    expectFramesWithTheirSenders<XUDPDravikServer> ([] (int port, bool& bound) { return std::make_unique<FrameRecorder<XUDPDravikServer>> (bound, port); },
                                                    { { "127.0.0.2", "78 79" },
                                                      { "127.0.0.3", "1B 41 0D 1B 42 0D" },
                                                      { "127.0.0.2", "1B 43 0D" } },
                                                    { "1B 41 0D from 127.0.0.3", "1B 42 0D from 127.0.0.3", "1B 43 0D from 127.0.0.2" });
}

// Each datagram holds one complete frame, and the two differ in one byte, so a mixed-up sender
// shows in the recorded text.
TEST (CompactServer, AFrameCarriesItsSendersAddress)
{
    expectFramesWithTheirSenders<XUDPHalvoranServer> ([] (int port, bool& bound) { return std::make_unique<FrameRecorder<XUDPHalvoranServer>> (port, bound); },
                                                      { { "127.0.0.4", "04 00 03 AA 05" }, { "127.0.0.5", "04 00 03 BB 05" } },
                                                      { "04 00 03 AA 05 from 127.0.0.4", "04 00 03 BB 05 from 127.0.0.5" });
}

TEST (CompactServer, DeliversTheFrameAndDropsMalformedDatagramsWithALine)
{
    for (const auto reading : readings)
    {
        SCOPED_TRACE (describe (reading));
        const int port = XFreePort::XpickFreeUdpPort();
        bool bound = false;
        FrameRecorder<XUDPHalvoranServer> server (port, bound);
        ASSERT_TRUE (bound);
        // Made before the server starts to read, so that the lines about the dropped datagrams are
        // caught.
        XLogCapture capture (4);

        // A frame's size is its third byte plus 2: 03 gives 5 bytes, so the FF in the first entry
        // lies outside, and 05 gives 7, more than the 5 that came. The last entry is well formed
        // and shows that the server still works after the four refusals.
        sendThenRun (server, port, {
            "04 00 03 AA 05 FF",    // bytes after the end byte are not part of the frame
            "04 00 05 AA 05",       // announces 7 bytes
            "84 00 03 AA 05",       // wrong start byte
            "04 00 03 AA 06",       // no end byte where the length puts it
            "04",                   // too short to hold a length
            "04 00 03 BB 05",
        }, reading);

        const std::vector<std::string> expected { "04 00 03 AA 05", "04 00 03 BB 05" };
        EXPECT_EQ (framesAfter (server.frames, 2), expected);

        // The start byte is logged as a signed number: 0x84 is 132, and 132 - 256 is -124. The
        // entry ending in 06 is logged with 5 for both sizes.
        for (const auto* line : { "XUDPHalvoranServer->run: Message buffer \"5\" shorter than expected message size \"7\". Ignore message.",
                                  "XUDPHalvoranServer->run: Invalid Start Byte Read \"-124\". Ignore message.",
                                  "XUDPHalvoranServer->run: Message buffer \"5\" shorter than expected message size \"5\". Ignore message.",
                                  "XUDPHalvoranServer->run: Message buffer \"1\" shorter than expected message size \"3\". Ignore message." })
            EXPECT_TRUE (capture.hasMessage (line)) << line;

        server.XstopServer();
    }
}

TEST (CompactServer, FiltersSeeEveryFrameOnlyWhenEnabledAndCanSkipIt)
{
    for (const auto reading : readings)
    {
        SCOPED_TRACE (describe (reading));
        // The number of filter calls depends on enabled alone, while the frames that get through
        // depend on both flags.
        struct Case { bool enabled; bool skip; std::vector<std::string> frames; size_t filterCalls; };
        const Case cases[] = {
            { true,  true,  {},                                      2 },
            { true,  false, { "04 00 03 AA 05", "04 00 03 BB 05" }, 2 },
            { false, true,  { "04 00 03 AA 05", "04 00 03 BB 05" }, 0 },
        };

        for (const auto& c : cases)
        {
            const int port = XFreePort::XpickFreeUdpPort();
            bool bound = false;
            FrameRecorder<XUDPHalvoranServer> server (port, bound);
            ASSERT_TRUE (bound);

            RecordingFilter filter (c.skip);
            server.XaddMessageFilterListener (&filter);

            if (c.enabled)
                server.XenableMessageFilter();

            sendThenRun (server, port, { "04 00 03 AA 05 FF", "04 00 03 BB 05" }, reading);
            // The filter's log is waited for first, because in the skipping case no frame arrives
            // that could show the datagrams have been read.
            filter.seen.waitForCount (c.filterCalls);
            const auto frames = framesAfter (server.frames, c.frames.size());

            const auto context = std::string ("filter ") + (c.enabled ? "enabled" : "disabled") + (c.skip ? ", skipping" : "");
            EXPECT_EQ (frames, c.frames) << context;
            ASSERT_EQ (filter.seen.size(), c.filterCalls) << context;

            // Calling front on an empty list is undefined, and the list is empty when the filter
            // is disabled.
            if (c.filterCalls > 0)
            {
                EXPECT_EQ (filter.seen.get().front(), "0: 04 00 03 AA 05") << "the filter gets mode 0 and the frame without trailing bytes";
            }

            server.XstopServer();
            // The filter is destroyed before the server, being declared after it. The thread is
            // therefore stopped and the filter removed while it still exists.
            server.stopThread (2000);
            server.XremoveMessageFilterListener (&filter);
        }
    }
}

TEST (SerialBridgeServer, DeliversOnlyDatagramsOfExactly35Bytes)
{
    for (const auto reading : readings)
    {
        SCOPED_TRACE (describe (reading));
        const int port = XFreePort::XpickFreeUdpPort();
        bool bound = false;
        FrameRecorder<XUDPIP232Server> server (bound, port);
        ASSERT_TRUE (bound);

        // Writes the same byte length times as hex text, so length 3 with "01" gives "01 01 01".
        auto ofLength = [] (int length, const char* fill)
        {
            std::string text;

            for (int i = 0; i < length; ++i)
                text += (i > 0 ? " " : "") + std::string (fill);

            return text;
        };

        // The lengths just below and just above 35 go first. Once the good datagram has come
        // through, the other two have already been read, and the different fill bytes would tell
        // which one had slipped in.
        sendThenRun (server, port, { ofLength (34, "01"), ofLength (36, "02"), ofLength (35, "03") }, reading);
        EXPECT_EQ (framesAfter (server.frames, 1), std::vector<std::string> { ofLength (35, "03") });

        server.XstopServer();
    }
}

TEST (ControllerServer, ListenersReadEachDatagramsSenderWhileItIsDelivered)
{
    for (const auto reading : readings)
    {
        SCOPED_TRACE (describe (reading));
        ListenedControllerServer controller;
        ASSERT_TRUE (controller.bound);
        ASSERT_TRUE (startReading (controller.server, reading));

        XLoopbackUdpPeer first ("127.0.0.6"), second ("127.0.0.7");
        ASSERT_TRUE (first.send (controller.port, { 0x01 }));
        ASSERT_TRUE (second.send (controller.port, { 0x02 }));
        // The first sender speaks again after the second, so a source kept per server instead of
        // per message would show up as a wrong pairing.
        ASSERT_TRUE (first.send (controller.port, { 0x03 }));

        // The sources are what is looked at: the delivery logs them after the message.
        ASSERT_TRUE (controller.listener.sources.waitForCount (3));
        auto seen = controller.listener.sources.get();
        // Each entry begins with its own message byte, so sorting puts them in the order of
        // sending whichever processor finished first.
        std::sort (seen.begin(), seen.end());
        EXPECT_EQ (seen, (std::vector<std::string> { "01 from 127.0.0.6", "02 from 127.0.0.7", "03 from 127.0.0.6" }));
        // This thread delivers nothing, so it must not see the source of a delivery made on
        // another thread.
        EXPECT_TRUE (DatagramSource::current().isNull()) << "a source outside a delivery";

        controller.server.XstopServer();
        EXPECT_TRUE (controller.server.stopThread (2000));
    }
}

TEST (ControllerServer, DeliversEveryDatagramThatFitsWholeToTheListeners)
{
    for (const auto reading : readings)
    {
        SCOPED_TRACE (describe (reading));
        ListenedControllerServer controller;
        ASSERT_TRUE (controller.bound);
        ASSERT_TRUE (startReading (controller.server, reading));

        XLoopbackUdpPeer peer;
        // 1024 bytes is the largest size delivered and 1025 the first that is not. The fill bytes
        // differ, so a cut form of the larger one could not pass for the other.
        std::vector<juce::uint8> largest (1024, 0x5A), tooLarge (1025, 0x33);
        ASSERT_TRUE (peer.send (controller.port, tooLarge));
        ASSERT_TRUE (peer.send (controller.port, { 0x01 }));
        ASSERT_TRUE (peer.send (controller.port, largest));

        ASSERT_TRUE (controller.listener.log.waitForCount (2));
        // Two messages are already in. The pause gives a third, unwanted one the time to arrive
        // before the list is read.
        juce::Thread::sleep (60);

        // Processors deliver in parallel: compare without order.
        auto seen = controller.listener.log.get();
        std::sort (seen.begin(), seen.end());
        std::vector<std::string> expected { "01", toHex (largest.data(), (int) largest.size()) };
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (seen, expected) << "the 1025-byte datagram must not arrive, cut or whole";

        controller.server.XstopServer();
        EXPECT_TRUE (controller.server.stopThread (2000));
    }
}
