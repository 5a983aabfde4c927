/*
 * Runs a generic UDP server on a loopback port and checks which messages it cuts from datagrams,
 * who receives them and which senders it accepts. FakeFraming supplies the frame type and the
 * sequences, and GenericFixture binds the server to a free port. Some tests call the reader
 * directly on their own thread, which makes every read result visible in order. The listener test
 * starts the server's thread instead and collects the deliveries in a shared log.
 */
#include "transport/XUDPGenericServer.h"

#include "XFreePort.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace XTransportTest;

    // Tests declare the framing before the fixture, so it is still alive when the server is
    // destroyed.
    class FakeFraming final : public XGenericProtocolFraming
    {
    public:
        FakeFraming (int type, const std::string& startHex, const std::string& stopHex)
            : frameType (type), start (block (startHex)), stop (block (stopHex)) {}

        int XgetFrameType() const override { return frameType; }
        juce::MemoryBlock XgetStartBytes() const override { return start; }
        juce::MemoryBlock XgetStopBytes() const override { return stop; }

    private:
        static juce::MemoryBlock block (const std::string& hex)
        {
            const auto data = bytes (hex);
            return { data.data(), data.size() };
        }

        int frameType;
        juce::MemoryBlock start, stop;
    };

    // Turns the message into text during the callback, so no pointer to the server's bytes is
    // kept. Listeners that share one log reveal the order in which they were called. The log is
    // held by reference and must outlive the listener.
    class RecordingProtocolListener final : public XGenericProtocolListener
    {
    public:
        explicit RecordingProtocolListener (std::string listenerName, MessageLog& sharedLog)
            : name (std::move (listenerName)), log (sharedLog) {}

        void XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                      const juce::uint8* message, int length) override
        {
            log.add (name + " " + std::to_string (transport) + " " + address.toStdString() + ":"
                     + std::to_string (port) + " " + toHex (message, length));
        }

    private:
        std::string name;
        MessageLog& log;
    };

    /** Lets a test call the readers on its own thread: only the run loop clears the stop flag. */
    class ReadableGenericServer final : public XUDPGenericServer
    {
    public:
        using XUDPGenericServer::XUDPGenericServer;

        void allowReadingWithoutTheThread() { xclearStopFlag(); }
    };

    struct GenericFixture
    {
        explicit GenericFixture (const FakeFraming& framing, const juce::String& deviceAddress = "127.0.0.1")
            : port (XFreePort::XpickFreeUdpPort()),
              server (deviceAddress, port, framing, bound)
        {
            server.allowReadingWithoutTheThread();
        }

        /** Calls XreadNextMessage the given number of times; "-" stands for no message. */
        std::vector<std::string> read (int calls)
        {
            std::vector<std::string> results;
            juce::HeapBlock<juce::uint8> destination (1024);

            for (int i = 0; i < calls; ++i)
            {
                // A negative length means that this call produced no message, though it may have
                // removed bytes.
                const int length = server.XreadNextMessage (destination);
                results.push_back (length < 0 ? "-" : toHex (destination, length));
            }

            return results;
        }

        // The order of these members matters, because they are initialised as declared: the server
        // needs the port and reports through bound whether binding worked. Were bound declared
        // after the server, its initialiser would overwrite that result with false.
        int port;
        bool bound = false;
        ReadableGenericServer server;
    };
}

TEST (GenericServer, CutsMessagesByTheFramingOfTheProtocol)
{
    constexpr int startStop = 1, stopOnly = 2, datagram = 4;

    struct Case
    {
        const char* name;
        int frameType;
        std::string start, stop;
        std::vector<std::string> datagrams;
        std::vector<std::string> reads;
    };

    // Each entry in reads is one call. For 03 02 41 03 the first call gives "-" because it only
    // discards the 03 before the start, the second gives 02 41 03, and the third finds nothing
    // left. With equal sequences the stop is searched behind the start, so 23 41 23 23 42 23
    // divides into two messages of three bytes. Under the datagram framing, two datagrams sent
    // together still come out as two messages.
    const Case cases[] = {
        { "stop bytes: a longer stop sequence begins the next message",
          stopOnly, "", "0D 0A", { "AB 0D 0A CD 0D 0A" }, { "AB 0D", "0A CD 0D", "-" } },
        { "stop bytes: two messages in one datagram",
          stopOnly, "", "0A", { "41 0A 42 0A" }, { "41 0A", "42 0A", "-" } },
        { "stop bytes: none found",
          stopOnly, "", "0A", { "41 42" }, { "-", "-" } },
        { "start and stop: bytes before the start dropped",
          startStop, "02", "03", { "00 02 41 03" }, { "02 41 03", "-" } },
        { "start and stop: two messages in one datagram",
          startStop, "02", "03", { "02 41 03 02 42 03" }, { "02 41 03", "02 42 03", "-" } },
        { "start and stop: no start",
          startStop, "02", "03", { "41 42 03" }, { "-", "-" } },
        { "start and stop: stop directly before the start",
          startStop, "02", "03", { "03 02 41 03" }, { "-", "02 41 03", "-" } },
        { "start and stop: stop two bytes before the start",
          startStop, "02", "03", { "03 00 02 41 03" }, { "-", "02 41 03", "-" } },
        { "start and stop: sequences of two bytes",
          startStop, "AA BB", "CC DD", { "00 AA BB 01 CC DD" }, { "AA BB 01 CC", "-" } },
        { "equal start and stop bytes",
          startStop, "23", "23", { "23 41 23" }, { "23 41 23", "-" } },
        { "equal start and stop bytes: two messages in one datagram",
          startStop, "23", "23", { "23 41 23 23 42 23" }, { "23 41 23", "23 42 23", "-" } },
        { "one datagram per message",
          datagram, "", "", { "01 02", "03" }, { "01 02", "03", "-" } },
        { "FRAME_TYPE 3 frames nothing",
          3, "02", "03", { "02 41 03" }, { "-", "-" } },
        { "FRAME_TYPE 0 frames nothing",
          0, "02", "03", { "02 41 03" }, { "-" } },
    };

    for (const auto& c : cases)
    {
        const FakeFraming framing (c.frameType, c.start, c.stop);
        GenericFixture f (framing);
        ASSERT_TRUE (f.bound) << c.name;

        XLoopbackUdpPeer peer;

        // All datagrams are sent before the first read, so they are queued at the socket and
        // reading needs no second thread.
        for (const auto& bytesToSend : c.datagrams)
            ASSERT_TRUE (peer.send (f.port, bytes (bytesToSend))) << c.name;

        EXPECT_EQ (f.read ((int) c.reads.size()), c.reads) << c.name;
    }
}

TEST (GenericServer, DeliversEveryMessageOfADatagramToItsListenersLastRegisteredFirst)
{
    struct Case { const char* name; int frameType; std::string start, stop; };
    const Case cases[] = {
        { "stop bytes", 2, "", "03" },
        { "start and stop bytes", 1, "02", "03" },
    };

    for (const auto& c : cases)
    {
        const FakeFraming framing (c.frameType, c.start, c.stop);
        GenericFixture f (framing);
        ASSERT_TRUE (f.bound) << c.name;

        MessageLog log;
        RecordingProtocolListener a ("A", log), b ("B", log);
        f.server.XaddGenericProtocolListener (&a);
        f.server.XaddGenericProtocolListener (&b);
        // Registering A again must neither deliver twice nor move it ahead of B, and the null
        // listener after it must be ignored. The expected log therefore has B before A, once each
        // per message.
        f.server.XaddGenericProtocolListener (&a);
        f.server.XaddGenericProtocolListener (nullptr);
        ASSERT_TRUE (f.server.startThread());

        XLoopbackUdpPeer peer;
        // Both framings cut these bytes into the same two messages, so one expected list serves
        // both cases.
        ASSERT_TRUE (peer.send (f.port, bytes ("02 41 03 02 42 03")));

        const auto from = " 1 127.0.0.1:" + std::to_string (f.port) + " ";
        const std::vector<std::string> expected { "B" + from + "02 41 03", "A" + from + "02 41 03",
                                                  "B" + from + "02 42 03", "A" + from + "02 42 03" };
        // Delivery happens on the server's thread, so the log is read after the four entries have
        // had time to arrive.
        log.waitForCount (expected.size());
        EXPECT_EQ (log.get(), expected) << c.name;

        // The log and the listeners were declared after the fixture and are destroyed before it,
        // so the thread has to end here, while they still exist.
        f.server.XstopServer();
        EXPECT_TRUE (f.server.waitForThreadToExit (2000)) << c.name;
    }
}

TEST (GenericServer, DropsDatagramsThatDoNotComeFromTheDevice)
{
    const FakeFraming framing (2, "", "0A");
    GenericFixture f (framing, "127.0.0.1");
    ASSERT_TRUE (f.bound);
    XLogCapture capture (4);

    XLoopbackUdpPeer stranger ("127.0.0.2"), device ("127.0.0.1");
    ASSERT_TRUE (stranger.isReady());
    ASSERT_TRUE (stranger.send (f.port, bytes ("41 0A")));
    ASSERT_TRUE (device.send (f.port, bytes ("42 0A")));

    std::vector<std::string> messages;

    // Empty results are skipped, so the test does not depend on which call discards the stranger's
    // datagram. Three calls leave one to spare for two datagrams.
    for (const auto& result : f.read (3))
        if (result != "-")
            messages.push_back (result);

    EXPECT_EQ (messages, std::vector<std::string> { "42 0A" });
    EXPECT_TRUE (capture.hasMessage ("XUDPGenericServer->run: Message from 127.0.0.2 is not from device 127.0.0.1. Ignore message."))
        << capture.getMessages().joinIntoString ("\n");
}
