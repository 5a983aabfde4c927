/*
 * Tests three TCP client connections: a plain one that reads a reply by count, end byte or frame
 * length, one that cuts the stream into messages by a framing description, and one that takes each
 * read as a message. The constructor connects to a local peer; after that, messages are read by a
 * direct call, by the connection's own thread after startThread, or by a poller given to
 * startServing. Failed writes, a missing reply and a peer's close make the connection inactive,
 * and later sends are refused. Tests wait for the peer to accept before it sends or closes, since
 * it can act only on accepted connections.
 */
#include "transport/XTCPClientConnection.h"
#include "transport/XTCPControllerClientConnection.h"
#include "transport/SocketPoller.h"
#include "transport/XTCPGenericClientConnection.h"
#include "transport/compact/XHalvoranMessage.h"

#include "XFakeRackDevice.h"
#include "XGenericTcpPeer.h"
#include "XLogCapture.h"
#include "XTCPClientTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <typeinfo>

namespace
{
    using namespace XTransportTest;
    using namespace XTCPClientTest;
    using Bytes = XGenericTcpPeer::Bytes;

    // The framing kinds under test; the value 3 is used further down as one that the connection
    // does not know.
    constexpr int startStop = XGenericProtocolFraming::XframeByStartAndStopBytes;
    constexpr int stopOnly = XGenericProtocolFraming::XframeByStopBytes;
    constexpr int wholeRead = XGenericProtocolFraming::XframeByDatagram;

    const juce::String loopback ("127.0.0.1");

    std::string hex (const Bytes& data)
    {
        return toHex (data.data(), (int) data.size());
    }

    // For tests that wait until a reply is overdue: 300 ms instead of the much longer default
    // limits. The other fields keep their defaults.
    TCPClientConnectionTiming shortTiming()
    {
        TCPClientConnectionTiming timing;
        timing.genericReplyTimeout = 300;
        timing.plainReplyTimeout = 300;
        return timing;
    }

    juce::String endpoint (int port)
    {
        return "127.0.0.1:" + juce::String (port);
    }

    /** One reader call: the message in hex, "0" for a dropped stop, "-" for none. */
    std::string readOnce (XTCPGenericClientConnection& connection, int timeoutMilliseconds)
    {
        // XreadNextMessage is not told the size of its destination, so the buffer has to hold the
        // largest message the frame buffer can deliver.
        std::vector<juce::uint8> destination ((size_t) GenericFrameBuffer::capacity);
        const int length = connection.XreadNextMessage (destination.data(), timeoutMilliseconds);

        if (length < 0)
            return "-";

        return length == 0 ? "0" : toHex (destination.data(), length);
    }

    // For messages of which only the beginning matters, where hasMessage would need the whole
    // text.
    bool anyMessageStartsWith (const XLogCapture& capture, const juce::String& start)
    {
        const auto messages = messagesFrom (capture);
        return std::any_of (messages.begin(), messages.end(), [&] (const juce::String& m) { return m.startsWith (start); });
    }
}

//==============================================================================
TEST (GenericClientConnection, CutsTheStreamIntoMessagesByItsFraming)
{
    struct Case
    {
        const char* name;
        int frameType;
        std::string start, stop;
        std::vector<std::string> steps;     // ">hex": the peer sends; else one read: hex, "0" or "-"
    };

    // With 0D 0A as stop bytes, 41 0D 0A 42 0D 0A is cut right after each 0D: the first message is
    // 41 0D, the left-over 0A leads the next one, 0A 42 0D, and the last 0A has no stop and is
    // never delivered. With start 02 and stop 03, the stop in front of the start in 41 03 02 42 03
    // costs a read of its own that returns 0, and the next read gives 02 42 03. If start and stop
    // are the same byte, the start already ends the message.
    const Case cases[] = {
        { "stop byte 0D, two messages arriving at once", stopOnly, "", "0D",
          { ">41 42 0D 43 44 0D", "41 42 0D", "43 44 0D", "-" } },
        { "stop bytes 0D 0A: the 0A begins the next message", stopOnly, "", "0D 0A",
          { ">41 0D 0A 42 0D 0A", "41 0D", "0A 42 0D", "-" } },
        { "bytes without their stop are dropped after the silence", stopOnly, "", "0D",
          { ">41 42", "-", ">43 0D", "43 0D" } },
        { "one read: two messages arriving together are one", wholeRead, "", "",
          { ">41 0D 42 0D", "41 0D 42 0D", "-" } },
        { "one read: a message split over two reads is two", wholeRead, "", "",
          { ">41 42", "41 42", ">43", "43" } },
        { "start and stop: bytes before the start are dropped", startStop, "02", "03",
          { ">00 02 41 03 02 42 03", "02 41 03", "02 42 03", "-" } },
        { "start and stop: stop directly before the start", startStop, "02", "03",
          { ">41 03 02 42 03", "0", "02 42 03" } },
        { "start and stop: stop two bytes before the start", startStop, "02", "03",
          { ">03 41 02 42 03", "0", "02 42 03" } },
        { "identical start and stop give the first byte", startStop, "23", "23",
          { ">41 23 42 23", "23", "23", "-" } },
        { "an empty start sequence delivers nothing", startStop, "", "03",
          { ">02 41 03", "-" } },
        { "an empty stop sequence delivers nothing", startStop, "02", "",
          { ">02 41 03", "-" } },
        { "stop framing without stop bytes delivers nothing", stopOnly, "", "",
          { ">41 0D", "-" } },
    };

    for (const auto& c : cases)
    {
        XGenericTcpPeer peer;
        ASSERT_TRUE (peer.isListening()) << c.name;
        // Declared before the connection, which keeps the pointer and looks at the framing again
        // at later reads, so the framing has to live longer.
        const TestFraming framing (c.frameType, c.start, c.stop);
        XTCPGenericClientConnection connection (loopback, peer.getPort(), &framing);
        ASSERT_TRUE (connection.XisActive()) << c.name;
        ASSERT_TRUE (peer.waitForAccepted (1)) << c.name;

        std::vector<std::string> reads, expected;

        for (const auto& step : c.steps)
        {
            if (step[0] == '>')
            {
                ASSERT_TRUE (peer.sendToAll (bytes (step.substr (1)))) << c.name;
                // Gives the bytes time to reach the client's socket, so that the next read finds
                // all of them together. This matters most where one read is one message, as bytes
                // that arrive apart would count as two.
                juce::Thread::sleep (20);
                continue;
            }

            expected.push_back (step);
            reads.push_back (readOnce (connection, 100));
        }

        // Comparing the whole list shows the order of the reads as well; a wrong cut early on
        // usually moves the later ones too.
        EXPECT_EQ (reads, expected) << c.name;
        // Neither a read that found nothing nor dropped bytes may inactivate the connection.
        EXPECT_TRUE (connection.XisActive()) << c.name;
    }
}

TEST (GenericClientConnection, AnUnknownFramingNeverReadsAndARequestTimesOutAtOnce)
{
    XGenericTcpPeer peer;
    // 3 is none of the known kinds. The framing is not const here because the test changes its
    // kind while the connection is using it.
    TestFraming framing (3, "02", "03");
    XTCPGenericClientConnection connection (loopback, peer.getPort(), &framing, shortTiming());
    ASSERT_TRUE (connection.XisActive());
    ASSERT_TRUE (peer.waitForAccepted (1));

    ASSERT_TRUE (peer.sendToAll (bytes ("41 42")));
    juce::Thread::sleep (20);
    EXPECT_EQ (readOnce (connection, 100), "-");

    // The bytes are still in the socket: the reader never touched it.
    framing.setFrameType (wholeRead);
    EXPECT_EQ (readOnce (connection, 100), "41 42");

    framing.setFrameType (3);
    // A reply is ready at the peer, so the failure below comes from the framing and not from a
    // silent peer.
    peer.queueReply (bytes ("02 41 03"));
    XLogCapture capture (1);
    const auto request = bytes ("51");
    std::vector<juce::uint8> reply (1024);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 1, reply.data(), (int) reply.size()), -1);
    // 200 ms is below the reply limit of 300 ms, so the request cannot have waited the limit out.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 200.0) << "no framing: no wait";
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!"));
    EXPECT_FALSE (connection.XisActive());
    EXPECT_TRUE (peer.waitForOpenCount (0)) << "the socket is closed";
}

TEST (GenericClientConnection, ARequestTakesTheNextMessageAndNeverWritesPastTheReplyBuffer)
{
    XGenericTcpPeer peer;
    const TestFraming framing (stopOnly, "", "0D");
    XTCPGenericClientConnection connection (loopback, peer.getPort(), &framing, shortTiming());
    ASSERT_TRUE (connection.XisActive());

    const auto request = bytes ("51 0D");
    // Filled with EE, a byte that no reply here contains, so that every byte written by the
    // connection can be seen.
    std::vector<juce::uint8> reply (8, 0xEE);
    // One answer with two messages. The first, 41 42 43 44 0D, takes the five bytes of room
    // exactly; the second, 45 0D, stays held in the connection for the next request.
    peer.queueReply (bytes ("41 42 43 44 0D 45 0D"));
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 2, reply.data(), 5), 5);
    EXPECT_EQ (hex (reply), "41 42 43 44 0D EE EE EE") << "a reply that just fits";

    // The next reply is the message held since: 45 0D.
    XLogCapture capture (1);
    std::fill (reply.begin(), reply.end(), 0xEE);
    // This answer is not the one the second request gets. The request takes the held 45 0D, whose
    // two bytes do not fit the room of one, while 46 47 48 0D waits for the request after it.
    peer.queueReply (bytes ("46 47 48 0D"));
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 2, reply.data(), 1), -1);
    EXPECT_EQ (hex (reply), "EE EE EE EE EE EE EE EE") << "a reply longer than the capacity is not copied";
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection->XsendMessageAndGetReply: Reply of 2 bytes does not "
                                     "fit the reply buffer of 1 bytes. Abort Read!"));
    EXPECT_TRUE (connection.XisActive()) << "the stream is still in step";

    // No answer is queued for this third request. It takes 46 47 48 0D, which shows that the
    // message that did not fit was used up and not offered again.
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 2, reply.data(), 4), 4);
    EXPECT_EQ (hex (reply), "46 47 48 0D EE EE EE EE");
    // Three requests of two bytes each: the one whose reply did not fit was sent as well.
    EXPECT_TRUE (peer.waitForReceivedBytes (6));
    EXPECT_EQ (hex (peer.getReceivedBytes()), "51 0D 51 0D 51 0D");
}

TEST (GenericClientConnection, ARequestWithoutReplyTimesOutAndInactivates)
{
    XGenericTcpPeer peer;
    const TestFraming framing (stopOnly, "", "0D");
    XTCPGenericClientConnection connection (loopback, peer.getPort(), &framing, shortTiming());
    ASSERT_TRUE (connection.XisActive());
    XLogCapture capture (1);

    const auto request = bytes ("51 0D");
    std::vector<juce::uint8> reply (1024);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 2, reply.data(), 1024), -1);
    // 280 instead of 300 leaves room for coarse timers. The point is that the connection waited
    // before it gave up.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 280.0);
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!"));
    EXPECT_FALSE (connection.XisActive());

    // The second request fails for another reason: it finds the connection inactive and is refused
    // with its own message.
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 2, reply.data(), 1024), -1);
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection->XsendMessageAndGetReply: Connective already "
                                     "inactive. Waiting for cleanup"));
}

//==============================================================================
TEST (GenericClientConnection, TheReaderThreadHandsEveryMessageToItsListenersLastRegisteredFirst)
{
    XGenericTcpPeer peer;
    const TestFraming framing (startStop, "02", "03");
    XTCPGenericClientConnection connection (loopback, peer.getPort(), &framing);
    EXPECT_EQ (connection.getThreadName(), "TCP_Generic_" + juce::String (peer.getPort()));

    MessageLog log;
    RecordingProtocolListener a ("A", log), b ("B", log);
    connection.XaddListener (&a);
    connection.XaddListener (&b);
    // The second registration of the same listener and the null one have to change nothing. The
    // expected list has A once per message and still behind B, so the repeat neither doubles it
    // nor moves it to the front.
    connection.XaddListener (&a);
    connection.XaddListener (nullptr);
    ASSERT_TRUE (connection.startThread());
    ASSERT_TRUE (peer.waitForAccepted (1));

    ASSERT_TRUE (peer.sendToAll (bytes ("02 41 03 02 42 03")));
    const auto from = " 0 127.0.0.1:" + std::to_string (peer.getPort()) + " ";
    // Both listeners get the first message before either gets the second, and within a message B,
    // registered last, comes first.
    const std::vector<std::string> expected { "B" + from + "02 41 03", "A" + from + "02 41 03",
                                              "B" + from + "02 42 03", "A" + from + "02 42 03" };
    EXPECT_TRUE (log.waitForCount (expected.size()));
    EXPECT_EQ (log.get(), expected);

    connection.XremoveListener (&b);
    ASSERT_TRUE (peer.sendToAll (bytes ("02 43 03")));
    EXPECT_TRUE (log.waitForCount (expected.size() + 1));
    // Gives a delivery to the removed listener time to show up, which the count below would then
    // catch.
    juce::Thread::sleep (100);
    EXPECT_EQ (log.get().back(), "A" + from + "02 43 03");
    EXPECT_EQ (log.size(), expected.size() + 1);
}

TEST (GenericClientConnection, ItsDeletionWaitsForAPassUnderWayBeforeAnyPartOfItIsDestroyed)
{
    XGenericTcpPeer peer;
    const TestFraming framing (stopOnly, "", "0D");
    // The poller runs the passes on its own threads, so the connection's reader thread is not
    // started here.
    auto poller = std::make_shared<SocketPoller> (1);
    auto connection = std::make_unique<XTCPGenericClientConnection> (loopback, peer.getPort(), &framing);

    MessageLog log;
    RecordingProtocolListener listener ("L", log);
    // With the gate closed, the listener holds the delivering pass inside its callback until
    // openGate is called.
    listener.closeGate();
    connection->XaddListener (&listener);
    connection->startServing (poller);
    ASSERT_TRUE (peer.waitForAccepted (1));

    // A pass of the poller stays inside the delivery while the connection is deleted.
    ASSERT_TRUE (peer.sendToAll (bytes ("41 0D")));
    ASSERT_TRUE (waitUntil ([&] { return listener.entered == 1; }));

    // The plain pointer is taken first because reset clears the owner before it deletes. While an
    // object is being destroyed, typeid gives the class whose destructor is running, so as long as
    // it names the most-derived class, no base destructor has begun.
    auto* const deleted = connection.get();
    // The deletion needs a thread of its own: it blocks until the pass ends, and the pass ends
    // only when this thread opens the gate.
    std::thread deleter ([&connection] { connection.reset(); });
    // Gives the destructor time to get as far as it can. A deletion that did not wait would have
    // reached a base class by then.
    juce::Thread::sleep (200);

    // While the pass runs, the deletion has not gone past the most-derived class.
    const bool wholeWhileDelivering = typeid (*deleted) == typeid (XTCPGenericClientConnection);
    // The gate has to open before the join. The deleter waits for the pass and the pass waits for
    // the gate, so the other order would never end.
    listener.openGate();
    deleter.join();

    EXPECT_TRUE (wholeWhileDelivering) << "a base destructor ran while a pass was inside the connection";
    EXPECT_EQ (log.size(), 1u);
}

TEST (ControllerClientConnection, EveryReadIsOneMessageForTheListeners)
{
    XGenericTcpPeer peer;
    XTCPControllerClientConnection connection (loopback, peer.getPort());
    EXPECT_EQ (connection.getThreadName(), "TCP_Controller_");
    EXPECT_TRUE (connection.XisConnected());

    MessageLog log;
    RecordingProtocolListener listener ("L", log);
    connection.XaddListener (&listener);
    ASSERT_TRUE (connection.startThread());
    ASSERT_TRUE (peer.waitForAccepted (1));

    const auto from = " 0 127.0.0.1:" + std::to_string (peer.getPort()) + " ";
    // The bytes include the start and stop values used with the other framings, to show that none
    // of them cuts the message here.
    ASSERT_TRUE (peer.sendToAll (bytes ("02 41 03 0D 0A")));
    EXPECT_TRUE (log.waitForCount (1));
    EXPECT_EQ (log.get(), std::vector<std::string> { "L" + from + "02 41 03 0D 0A" }) << "no framing but the read";

    const auto sent = bytes ("61 62");
    EXPECT_TRUE (connection.XsendMessage (sent.data(), 2));
    EXPECT_TRUE (peer.waitForReceivedBytes (2));
    EXPECT_EQ (hex (peer.getReceivedBytes()), "61 62");
}

//==============================================================================
namespace
{
    /** The three variants, each connected to a peer, behind one face. */
    struct GenericVariant
    {
        // Has to match the class name that the connection writes at the start of its log messages,
        // since the tests build the expected texts from it.
        static constexpr const char* name = "XTCPGenericClientConnection";
        // A member rather than a local of make, because the connection returned keeps a pointer to
        // it.
        const TestFraming framing { stopOnly, "", "0D" };
        std::unique_ptr<XTCPGenericClientConnection> make (int port, const TCPClientConnectionTiming& timing = {})
        {
            return std::make_unique<XTCPGenericClientConnection> (loopback, port, &framing, timing);
        }
    };

    struct ControllerVariant
    {
        static constexpr const char* name = "XTCPControllerClientConnection";
        std::unique_ptr<XTCPControllerClientConnection> make (int port, const TCPClientConnectionTiming& timing = {})
        {
            return std::make_unique<XTCPControllerClientConnection> (loopback, port, timing);
        }
    };

    struct PlainVariant
    {
        static constexpr const char* name = "XTCPClientConnection";
        std::unique_ptr<XTCPClientConnection> make (int port, const TCPClientConnectionTiming& timing = {})
        {
            return std::make_unique<XTCPClientConnection> (loopback, port, timing);
        }
    };

    template <typename Variant>
    class TCPClientConnectionVariants : public ::testing::Test
    {
    protected:
        // Part of the fixture, so it outlives the connections, which are locals of the test
        // bodies.
        Variant variant;
        const juce::String className { Variant::name };
    };

    using Variants = ::testing::Types<GenericVariant, ControllerVariant, PlainVariant>;
}

// Runs every test below once for each variant. The variants differ only in how make builds the
// connection and in the class name expected in the log, so the common behaviour has to be the same
// for all three.
TYPED_TEST_SUITE (TCPClientConnectionVariants, Variants);

TYPED_TEST (TCPClientConnectionVariants, AConnectThatFailsLeavesAnInactiveConnection)
{
    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);
    // The capture has to exist before the connection is made, as connecting, and logging that it
    // failed, happens in the constructor.
    XLogCapture capture (1);

    auto connection = this->variant.make (refusing.getPort());
    EXPECT_FALSE (connection->XisActive());
    EXPECT_TRUE (capture.hasMessage (this->className + "->XTCPClientConnection: Cannot form connection to remore host "
                                     + endpoint (refusing.getPort())));

    const auto message = bytes ("41");
    EXPECT_FALSE (connection->XsendMessage (message.data(), 1));
    EXPECT_TRUE (capture.hasMessage (this->className + "->XsendMessage: Connective already inactive. Waiting for cleanup"));
}

TYPED_TEST (TCPClientConnectionVariants, SendsToAPeerThatResetTheConnectionFailThreeTimesAndInactivate)
{
    XGenericTcpPeer peer;
    auto connection = this->variant.make (peer.getPort());
    ASSERT_TRUE (connection->XisActive());

    const auto message = bytes ("41 0D");
    // The first send shows that the connection works and, once its bytes have arrived, that the
    // peer has accepted it and has something to reset.
    ASSERT_TRUE (connection->XsendMessage (message.data(), 2));
    ASSERT_TRUE (peer.waitForReceivedBytes (2));
    // With true the peer resets the connection instead of closing it in order. The pause after it
    // lets the reset arrive, so that the first write already fails.
    peer.closeConnections (true);
    juce::Thread::sleep (50);

    XLogCapture capture (1);
    EXPECT_FALSE (connection->XsendMessage (message.data(), 2));

    const auto prefix = this->className + "->XsendMessage: Error writing TCP message to " + endpoint (peer.getPort())
                        + " : error =-1. Retry ";
    // The number in the text is the count of tries left: three failed writes log 2, 1 and 0, and
    // then one message ends the send. The whole list is compared, so a further try or message
    // would fail the test.
    EXPECT_EQ (messagesFrom (capture),
               juce::StringArray (prefix + "2...", prefix + "1...", prefix + "0...",
                                  this->className + "->XsendMessage: All retry failed writing TCP message to "
                                      + endpoint (peer.getPort()) + ". Inactivating the connection."));
    EXPECT_FALSE (connection->XisActive());

    EXPECT_FALSE (connection->XsendMessage (message.data(), 2));
    // Index 4 is the fifth message, behind the three tries and the one that gave up.
    EXPECT_EQ (messagesFrom (capture)[4], this->className + "->XsendMessage: Connective already inactive. Waiting for cleanup");
}

TYPED_TEST (TCPClientConnectionVariants, ASendAfterThePeerHasClosedIsRefusedInsteadOfLost)
{
    XGenericTcpPeer peer;
    auto connection = this->variant.make (peer.getPort());
    ASSERT_TRUE (connection->XisActive());
    ASSERT_TRUE (peer.waitForAccepted (1));

    // An ordered close, unlike a reset, does not make the next write fail: the system would take
    // the bytes and the send would look successful although nobody reads them. The connection
    // therefore has to notice the close before it writes.
    peer.closeConnections (false);
    juce::Thread::sleep (50);

    XLogCapture capture (1);
    const auto message = bytes ("41 0D");
    EXPECT_FALSE (connection->XsendMessage (message.data(), 2));
    EXPECT_EQ (messagesFrom (capture), juce::StringArray (this->className + "->XsendMessage: Connection closed by "
                                                         "remote host " + endpoint (peer.getPort())
                                                         + ". Inactivating the connection."));
    EXPECT_FALSE (connection->XisActive());
}

TYPED_TEST (TCPClientConnectionVariants, ALargeSendGoesOutWholeAndOnceToAPeerThatReadsInSmallPieces)
{
    XFakeRackDevice slowReader (0, 4096);
    ASSERT_TRUE (slowReader.isListening());
    // Small reads keep the peer slower than the sender, so the send has to go on from where a
    // partial write stopped.
    slowReader.setReadPieceSize (4096);
    auto connection = this->variant.make (slowReader.getPort());
    ASSERT_TRUE (connection->XisActive());

    // Far beyond what the kernel buffers of both sides hold at once: writes come out partial.
    Bytes large (6 * 1024 * 1024);

    // Fills the data with letters in steps of 7, so it starts a, h, o. The i / 4093 part moves the
    // pattern on by one letter every 4093 bytes, so it does not just repeat every 26 bytes, and a
    // piece lost, doubled or out of place shows.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = (juce::uint8) ('a' + (i * 7 + i / 4093) % 26);

    EXPECT_TRUE (connection->XsendMessage (large.data(), (int) large.size()));
    ASSERT_TRUE (slowReader.waitForReceivedBytes (large.size(), 20000));
    // The wait above ends as soon as enough bytes have come. The pause lets surplus ones arrive
    // too, so that the size check catches a part sent twice.
    juce::Thread::sleep (50);
    const auto received = slowReader.getReceivedBytes();
    ASSERT_EQ (received.size(), large.size());
    EXPECT_TRUE (received == large) << "every byte once, in order";
}

TYPED_TEST (TCPClientConnectionVariants, TheIdleRuleRetiresAfterTheTimeOutAndNeverWhatIsInUse)
{
    XGenericTcpPeer peer;

    {
        auto connection = this->variant.make (peer.getPort());
        connection->XacquireUse();
        // A time-out of -1 retires a connection at the first check, so only the use that was
        // acquired can hold it back here.
        EXPECT_FALSE (connection->XcheckIdle (-1)) << "in use";
        connection->XreleaseUse();
        EXPECT_TRUE (connection->XcheckIdle (-1)) << "time-out -1";
        EXPECT_TRUE (connection->XisActive()) << "-1 retires without inactivating";
    }

    {
        auto connection = this->variant.make (peer.getPort());
        connection->XsetAutoClose (false);
        // Without auto-close even a time-out of 0 does not retire the connection, but once it is
        // inactive it is retired whatever the time-out.
        EXPECT_FALSE (connection->XcheckIdle (0)) << "kept open";
        connection->XsetInactive();
        EXPECT_TRUE (connection->XcheckIdle (2000)) << "inactive";
    }

    auto connection = this->variant.make (peer.getPort());
    // The third connection of this test: the two made in the blocks above have been accepted as
    // well but closed at the end of their scopes, which leaves one open.
    ASSERT_TRUE (peer.waitForAccepted (3));
    ASSERT_TRUE (peer.waitForOpenCount (1));
    // Each check counts as 1000 ms, whatever time has really passed. With a limit of 2000 the
    // first check reaches 1000; the send sets the count back to 0, and the next three reach 1000,
    // 2000 and 3000. Only the last is above the limit, so reaching it exactly does not yet retire
    // the connection.
    EXPECT_FALSE (connection->XcheckIdle (2000)) << "1000 ms";
    const auto message = bytes ("41");
    ASSERT_TRUE (connection->XsendMessage (message.data(), 1));
    EXPECT_FALSE (connection->XcheckIdle (2000)) << "a send starts the count again";
    EXPECT_FALSE (connection->XcheckIdle (2000)) << "2000 ms";
    EXPECT_TRUE (connection->XcheckIdle (2000)) << "3000 ms";
    EXPECT_FALSE (connection->XisActive());
    EXPECT_TRUE (peer.waitForOpenCount (0)) << "the idle rule closed the socket";
}

//==============================================================================
TEST (GenericClientConnection, ThePeersCloseInactivatesTheConnectionAfterWhatItSentBefore)
{
    XGenericTcpPeer peer;
    const TestFraming framing (stopOnly, "", "0D");
    XTCPGenericClientConnection connection (loopback, peer.getPort(), &framing);
    MessageLog log;
    RecordingProtocolListener listener ("L", log);
    connection.XaddListener (&listener);
    ASSERT_TRUE (connection.startThread());
    ASSERT_TRUE (peer.waitForAccepted (1));

    XLogCapture capture (1);
    ASSERT_TRUE (peer.sendToAll (bytes ("41 0D 42 0D")));
    // The close follows the two messages directly, so the reader may find both and the end of the
    // stream together. It has to deliver the messages and not drop them because of the close.
    peer.closeConnections (false);

    EXPECT_TRUE (waitUntil ([&] { return ! connection.XisActive(); }, 2000));
    // The connection may turn inactive while a delivery is still going on, so the messages are
    // waited for separately.
    EXPECT_TRUE (log.waitForCount (2));
    const auto from = " 0 127.0.0.1:" + std::to_string (peer.getPort()) + " ";
    EXPECT_EQ (log.get(), (std::vector<std::string> { "L" + from + "41 0D", "L" + from + "42 0D" }));
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection::xreadNextStopFramingMessage: Connection closed by "
                                     "remote host " + endpoint (peer.getPort()) + ". Inactivating the connection."));
    // Nobody stops the thread here: it has to leave its loop by itself once the connection is
    // inactive.
    EXPECT_TRUE (waitUntil ([&] { return ! connection.isThreadRunning(); }, 2000)) << "the reader thread ends";

    const auto message = bytes ("43 0D");
    EXPECT_FALSE (connection.XsendMessage (message.data(), 2));
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection->XsendMessage: Connective already inactive. "
                                     "Waiting for cleanup"));
}

TEST (GenericClientConnection, WithoutADescriptionOrASocketNothingRuns)
{
    XGenericTcpPeer peer;
    XLogCapture capture (1);

    // The constructor connects before it looks at the description, so the peer does see a
    // connection, which is then closed again.
    XTCPGenericClientConnection withoutDescription (loopback, peer.getPort(), nullptr);
    EXPECT_FALSE (withoutDescription.XisActive());
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection->XTCPClientConnection: Null framing type! Abort!"));
    EXPECT_TRUE (peer.waitForAccepted (1));
    EXPECT_TRUE (peer.waitForOpenCount (0)) << "the socket is closed again";

    // Starting the thread succeeds even so. It is the thread's own run that finds nothing to work
    // on, logs that and ends.
    ASSERT_TRUE (withoutDescription.startThread());
    EXPECT_TRUE (waitUntil ([&] { return ! withoutDescription.isThreadRunning(); }));
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClientConnection->run: Not able to run background processing Thread "
                                     "on TCP port " + juce::String (peer.getPort())));

    std::vector<juce::uint8> destination (1024);
    EXPECT_EQ (withoutDescription.XreadNextMessage (destination.data(), 50), -1);
}

//==============================================================================
TEST (PlainClientConnection, ARequestReadsItsReplyByCountOrEndByte)
{
    struct Case
    {
        const char* name;
        bool inactive;
        std::string stale;          // sent by the peer before the request
        bool drainFirst;
        int capacity;
        bool useEndByte;
        std::string reply;          // the peer's answer to the request
        int expected;
        std::string expectedReply;
        juce::String expectedLog;   // empty: none
        bool activeAfter;
    };

    const juce::String timeoutText = "XTCPClientConnection->XsendMessageAndGetReply: Timeout on waiting for remote reply. Only ";
    // Without an end byte only a full buffer ends a reply in time: 7 bytes in a room of 16 leave
    // the request waiting for 9 more until the limit, after which it returns 7 and inactivates the
    // connection. With a room of 4, six bytes sent give 4 and the connection stays active. Stale
    // bytes count as part of the reply unless they are drained: EE EE and then 41 0D give 4 bytes.
    const Case cases[] = {
        { "inactive connection", true, "", false, 8, false, "41", 0, "",
          "XTCPClientConnection->XsendMessageAndGetReply: Connective already inactive. Waiting for cleanup", false },
        { "capacity 0: the send only", false, "", false, 0, false, "41", 0, "", {}, true },
        { "the capacity is filled", false, "", false, 4, false, "41 42 43 44 45 46", 4, "41 42 43 44", {}, true },
        { "stops at the end byte", false, "", false, 16, true, "41 42 0D", 3, "41 42 0D", {}, true },
        { "an incomplete reply", false, "", false, 16, false, "41 42 43 44 45 46 47", 7, "41 42 43 44 45 46 47",
          timeoutText + "7 bytes read", false },
        { "an end byte that never comes", false, "", false, 16, true, "41 42", 2, "41 42", timeoutText + "2 bytes read", false },
        { "silence", false, "", false, 16, true, "", 0, "", timeoutText + "0 bytes read", false },
        { "drain first discards stale bytes", false, "EE EE", true, 16, true, "41 0D", 2, "41 0D", {}, true },
        { "without drain stale bytes lead the reply", false, "EE EE", false, 16, true, "41 0D", 4, "EE EE 41 0D", {}, true },
    };

    for (const auto& c : cases)
    {
        XGenericTcpPeer peer;
        XTCPClientConnection connection (loopback, peer.getPort(), shortTiming());
        ASSERT_TRUE (connection.XisActive()) << c.name;
        ASSERT_TRUE (peer.waitForAccepted (1)) << c.name;

        if (c.inactive)
            connection.XsetInactive();

        if (! c.stale.empty())
        {
            ASSERT_TRUE (peer.sendToAll (bytes (c.stale))) << c.name;
            // The stale bytes have to be in the client's socket before the request starts, or the
            // drain would find nothing to discard.
            juce::Thread::sleep (30);
        }

        peer.queueReply (bytes (c.reply));
        XLogCapture capture (1);
        const auto request = bytes ("51 0D");
        // The buffer is as large as the largest capacity in the table, so what lies behind the
        // capacity can be checked without leaving it.
        std::vector<juce::uint8> reply (16, 0xCC);

        const int result = connection.XsendMessageAndGetReply (request.data(), 2, reply.data(), c.capacity,
                                                               c.drainFirst, c.useEndByte, 0x0D);
        EXPECT_EQ (result, c.expected) << c.name;
        // A negative result would be no valid length, so it is raised to 0 before the bytes are
        // read.
        EXPECT_EQ (toHex (reply.data(), juce::jmax (0, result)), c.expectedReply) << c.name;
        // With capacity 0 this covers the whole buffer: such a request sends its bytes and must
        // not write a single one back.
        EXPECT_EQ (toHex (reply.data() + c.capacity, 16 - c.capacity),
                   hex (Bytes ((size_t) (16 - c.capacity), 0xCC))) << c.name << ": nothing behind the capacity";
        EXPECT_EQ (messagesFrom (capture), c.expectedLog.isEmpty() ? juce::StringArray() : juce::StringArray (c.expectedLog))
            << c.name;
        EXPECT_EQ (connection.XisActive(), c.activeAfter) << c.name;

        // An inactive connection refuses the request before sending, so there would be no bytes to
        // wait for.
        if (! c.inactive)
        {
            EXPECT_TRUE (peer.waitForReceivedBytes (2)) << c.name;
            EXPECT_EQ (hex (peer.getReceivedBytes()), "51 0D") << c.name;
        }
    }
}

TEST (PlainClientConnection, AnEndByteEndingAReadEndsTheReplyAtOnce)
{
    XGenericTcpPeer peer;
    XTCPClientConnection connection (loopback, peer.getPort(), shortTiming());
    peer.queueReply (bytes ("41 0D"));

    const auto request = bytes ("51");
    std::vector<juce::uint8> reply (16);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 1, reply.data(), 16, false, true, 0x0D), 2);
    // The two bytes do not fill the room of 16, so only the end byte can have ended the read
    // before the limit of 300 ms.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 200.0);

    // The rest of a longer reply comes later and waits for whoever reads next.
    ASSERT_TRUE (peer.sendToAll (bytes ("42 43 0D")));
    juce::Thread::sleep (20);
    peer.queueReply (bytes ("44 0D"));
    // The reply to this second request is what was already waiting, 42 43 0D. Its own 0D ends it
    // at 3 bytes, and the 44 0D that the peer answers with is not waited for.
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 1, reply.data(), 16, false, true, 0x0D), 3);
    EXPECT_EQ (toHex (reply.data(), 3), "42 43 0D");
}

TEST (PlainClientConnection, APeerThatClosedEndsTheRequestWithoutWaiting)
{
    struct Case { const char* name; bool drainFirst; int expected; juce::String log; };
    // The log shows who noticed the close. With the drain, the request itself finds it while it
    // empties the socket; without it, the check made by the send does. Either way the request
    // returns -1.
    const Case cases[] = {
        { "closed before the request, with drain", true, -1,
          "XTCPClientConnection->XsendMessageAndGetReply: Connection closed by remote host " },
        { "closed before the request, without drain", false, -1,
          "XTCPClientConnection->XsendMessage: Connection closed by remote host " },
    };

    for (const auto& c : cases)
    {
        XGenericTcpPeer peer;
        // This connection has the default limits and not the short ones, so returning within 500
        // ms shows that no reply was waited for.
        XTCPClientConnection connection (loopback, peer.getPort());
        ASSERT_TRUE (peer.waitForAccepted (1)) << c.name;
        peer.closeConnections (false);
        juce::Thread::sleep (50);

        XLogCapture capture (1);
        const auto request = bytes ("51");
        std::vector<juce::uint8> reply (16);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 1, reply.data(), 16, c.drainFirst, true, 0x0D),
                   c.expected) << c.name;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 500.0) << c.name;
        EXPECT_TRUE (anyMessageStartsWith (capture, c.log + endpoint (peer.getPort()))) << c.name;
        EXPECT_TRUE (capture.hasMessage ("XTCPClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!")) << c.name;
        EXPECT_FALSE (connection.XisActive()) << c.name;
    }

    // Closed while the reply is awaited: what came is returned at once. The
    // peer closes once it has answered the request, and only a connection it
    // has accepted: a close before the accept would close nothing, and the
    // client would rightly wait out its whole limit.
    XGenericTcpPeer peer;
    XTCPClientConnection connection (loopback, peer.getPort());
    ASSERT_TRUE (peer.waitForAccepted (1));
    peer.queueReply (bytes ("41 42"));
    std::thread closer ([&]
    {
        // The request is the sign to close: waiting for its byte keeps the closer from ending the
        // connection before the send, which would repeat the cases above.
        if (peer.waitForReceivedBytes (1))
            peer.closeConnections (false);
    });

    XLogCapture capture (1);
    const auto request = bytes ("51");
    std::vector<juce::uint8> reply (16);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Neither the end byte nor the full room was reached, yet the two bytes that came are returned
    // and not -1, which stands for a request that could not be sent.
    EXPECT_EQ (connection.XsendMessageAndGetReply (request.data(), 1, reply.data(), 16, false, true, 0x0D), 2);
    closer.join();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "not the 55000 ms";
    EXPECT_TRUE (capture.hasMessage ("XTCPClientConnection->XsendMessageAndGetReply: Connection closed by remote host "
                                     + endpoint (peer.getPort()) + ". Inactivating the connection."));
    EXPECT_TRUE (capture.hasMessage ("XTCPClientConnection->XsendMessageAndGetReply: Timeout on waiting for remote "
                                     "reply. Only 2 bytes read"));
    EXPECT_FALSE (connection.XisActive());
}

TEST (PlainClientConnection, AFramedReplyEndsWhereItsOwnLengthSaysNotWhenTheBufferIsFull)
{
    // A compact acknowledgement: L = 24, 26 bytes; the extended form puts FF FF
    // in the length field and the length at bytes 21-24.
    Bytes acknowledgement (26, 0x00);
    // The length field is bytes 1 and 2 with the high byte first, so 24 goes into byte 2. It
    // leaves out two bytes of the frame: 24 + 2 = 26, the size of the vector.
    acknowledgement[0] = 0x04;
    acknowledgement[2] = 24;
    acknowledgement[25] = 0x05;

    Bytes extended (30, 0x00);
    extended[0] = 0x04;
    extended[1] = extended[2] = 0xFF;
    // Byte 24 is the lowest of the four length bytes 21 to 24. The same rule holds as above: 28 +
    // 2 = 30 bytes in all.
    extended[24] = 28;
    extended[29] = 0x05;

    struct Case
    {
        const char* name;
        Bytes first;                // the peer's answer to the request
        Bytes later;                // sent 60 ms after it (empty: nothing)
        int expected;
        bool complete;              // false: the receive gives up, the connection inactivated
    };

    // The cuts are placed where the length is not yet known: two bytes end in the middle of the
    // short length field, and 22 bytes hold only the first of the four extended length bytes. The
    // reader has to ask again as more comes in. The last case sends 20 of 26 bytes and nothing
    // more, so the request waits out its limit and returns 20.
    const Case cases[] = {
        { "whole at once", acknowledgement, {}, 26, true },
        { "in two pieces", Bytes (acknowledgement.begin(), acknowledgement.begin() + 2),
          Bytes (acknowledgement.begin() + 2, acknowledgement.end()), 26, true },
        { "the extended form", Bytes (extended.begin(), extended.begin() + 22),
          Bytes (extended.begin() + 22, extended.end()), 30, true },
        { "not a frame: what came is all", bytes ("41 42 43"), {}, 3, true },
        { "shorter than its length", Bytes (acknowledgement.begin(), acknowledgement.begin() + 20), {}, 20, false },
    };

    // A reply that is whole ends the read at once: a client waiting for the
    // buffer or for silence would take the whole, long, limit. Only the reply
    // that stays short is given a short one to wait out.
    TCPClientConnectionTiming patient;
    patient.plainReplyTimeout = 10000;

    for (const auto& c : cases)
    {
        XGenericTcpPeer peer;
        XTCPClientConnection connection (loopback, peer.getPort(), c.complete ? patient : shortTiming());
        ASSERT_TRUE (connection.XisActive()) << c.name;
        peer.queueReply (c.first);

        // The rest follows the first piece: once the request has arrived, the first piece has been sent.
        std::thread rest ([&]
        {
            // Does nothing for the cases without a second piece. The pause sets the pieces apart,
            // so the client is likely to read the first one alone.
            if (! c.later.empty() && peer.waitForReceivedBytes (1))
            {
                juce::Thread::sleep (60);
                peer.sendToAll (c.later);
            }
        });

        const auto request = bytes ("51");
        std::vector<juce::uint8> reply (2048);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // The room of 2048 bytes is far more than any of these frames needs, so a full buffer
        // cannot end the read. The function passed in tells from the bytes so far how long the
        // frame is.
        const int result = connection.sendAndReadFrame (request.data(), 1, reply.data(), (int) reply.size(),
                                                        HalvoranFrame::frameLengthOf);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
        // The thread uses the peer and the case by reference, so it has to end before this round
        // of the loop does.
        rest.join();

        EXPECT_EQ (result, c.expected) << c.name;
        EXPECT_EQ (connection.XisActive(), c.complete) << c.name;

        if (c.complete)
        {
            // Half of the 10000 ms limit is 5000 ms, far above the 60 ms between the pieces but
            // well below a read that waited for silence.
            EXPECT_LT (elapsed, patient.plainReplyTimeout / 2.0) << c.name << ": waited for the buffer or the silence limit";
        }
    }
}
