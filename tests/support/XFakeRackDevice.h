#pragma once

#include "XFakeAnswering.h"
#include "XLoopbackUdpPeer.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/**
    A scripted stand-in for a rack device's TCP side, for tests of the rack
    TCP client and of what is built on it (services, proxies).

    It listens on 127.0.0.1 (on a free port unless one is given), accepts any
    number of connections and cuts what each sends into frames from ESC (0x1B)
    to the next CR (0x0D), recording the frames, their arrival times and every
    byte received. A test scripts the answers:
      - an answerer that reads the frame (e.g. an XFakeRackStore);
      - a standing reply per command word (e.g. "Ok" to every "KeepAlive");
      - otherwise the queued replies, one per received frame, in order; an
        empty reply keeps the device silent for that frame; with the queue
        empty it stays silent;
      - pushes to every connection at any time, closing (orderly or by reset),
        reading in small pieces or slowly, not reading at all, and hanging up
        on a chosen frame.
    Its UDP side, a socket on a free 127.0.0.1 port, sends heartbeats and
    other datagrams to a service and receives what the service broadcasts.
    It never talks to anything outside 127.0.0.0/8, and every wait is bounded.

    Thread: one thread of its own accepts, reads and replies; every public
    function may be called from the test's thread at any time.
*/
class XFakeRackDevice final : private juce::Thread
{
public:
    using Bytes = std::vector<juce::uint8>;

    /** Starts listening. receiveBufferBytes above 0 gives every accepted
        connection a kernel receive buffer of about that size, so that a peer
        sending much fills it quickly. */
    explicit XFakeRackDevice (int port = 0, int receiveBufferBytes = 0);
    ~XFakeRackDevice() override;

    bool isListening() const noexcept { return listening; }
    int getPort() const noexcept { return port; }

    //==============================================================================
    /** The reply to the next frame that no standing reply answers; empty: stay silent for it. */
    void queueReply (Bytes reply);

    /** Answers every frame whose command word is this with the reply. */
    void setStandingReply (const juce::String& commandWord, Bytes reply);

    using Answerer = std::function<Bytes (const Bytes& frame)>;
    using Answering = XFakeAnswerSlot<Answerer>::Answering;

    /** Asks the answerer first about every frame (on the device's thread) for
        as long as the Answering returned lives (see XFakeAnswerSlot): keep it
        beside what the answerer reads, made after it. An empty answer leaves
        the frame to the standing and queued replies. */
    [[nodiscard]] Answering answerWith (Answerer answerer);

    /** A frame whose text (behind ESC) starts so is never answered: the
        device drops the connection it came on with a reset, as a device
        that fails in the middle of a transfer does. Empty: none. */
    void hangUpOnFramesStarting (const juce::String& frameStart);

    /** Reads at most this many bytes at a time (65536 at start). */
    void setReadPieceSize (int bytes);

    /** Reads each connection at most once per this many milliseconds (0, the
        start value: as fast as bytes come). With a piece size of 1 and 1000
        it reads one byte a second. */
    void setReadInterval (int milliseconds);

    /** Stops or resumes reading; unread bytes pile up in the kernel buffers. */
    void setReading (bool shouldRead);

    /** Sends the bytes on every open connection; false when one of them did
        not take them all within 5 s. */
    bool sendToAll (const Bytes& bytes);

    /** Closes every open connection; with reset the peer gets a TCP reset. */
    void closeConnections (bool reset);

    //==============================================================================
    /** Received frames in arrival order, ESC and CR included. */
    std::vector<Bytes> getFrames() const;

    /** juce::Time::getMillisecondCounterHiRes at each frame's arrival. */
    std::vector<double> getFrameTimes() const;

    /** Every byte received, in arrival order, over all connections. */
    Bytes getReceivedBytes() const;

    int getAcceptedCount() const;
    int getOpenCount() const;

    bool waitForFrames (size_t count, int timeoutMilliseconds = 5000) const;
    bool waitForReceivedBytes (size_t count, int timeoutMilliseconds = 5000) const;
    bool waitForAccepted (int count, int timeoutMilliseconds = 5000) const;
    bool waitForOpenCount (int count, int timeoutMilliseconds = 5000) const;

    //==============================================================================
    /** The port of the device's UDP socket on 127.0.0.1. */
    int getUdpPort() const                                   { return udp.getPort(); }

    /** Sends one datagram to 127.0.0.1:toPort from the UDP socket. */
    bool sendDatagram (int toPort, const Bytes& bytes)       { return udp.send (toPort, bytes); }

    /** A heartbeat to 127.0.0.1:toPort from the device with the MAC text,
        naming 127.0.0.1 and the device's TCP port as its control port. */
    bool sendHeartBeat (int toPort, const juce::String& macText, int status = 0);

    /** Waits up to timeoutMilliseconds for one datagram to the UDP socket;
        empty when none came. */
    Bytes receiveDatagram (int timeoutMilliseconds)          { return udp.receive (timeoutMilliseconds); }

    //==============================================================================
    /** ESC, the command word, a blank, the body's UTF-8 bytes and CR. */
    static Bytes frame (const juce::String& commandWord, const juce::String& body = {});

    using Segments = std::vector<std::pair<juce::String, juce::String>>;

    /** A frame with text values: ESC, the word, a blank, the segments joined
        by ';' (each the target, ':', the value and a zero byte), and CR. */
    static Bytes textFrame (const juce::String& commandWord, const Segments& segments);

    /** The segments of a heartbeat of the device with the MAC text, addressed
        to every computer, in the order devices send them: "/Int/SrcMac",
        "/Int/DestMac", "/Sys/Ip", "/Sys/CtrlPort", "/Sys/Status",
        "/Dev/Model", "/Sys/Gateway", "/Sys/Subnet", "/Sys/Dhcp". */
    static Segments heartBeatSegments (const juce::String& macText, const juce::String& ipText, int controlPort,
                                       int status = 0);

private:
    struct Connection
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        bool open = true;
        Bytes pending;
        size_t scanFrom = 1;
        double nextRead = 0.0;
    };

    void run() override;
    void xreadFrom (Connection& connection, juce::uint8* buffer);
    void xtakeFrames (Connection& connection);
    void xanswer (Connection& connection, const Bytes& received);
    static void xclose (Connection& connection, bool reset);

    juce::StreamingSocket listener;
    XLoopbackUdpPeer udp;
    bool listening = false;
    int port = 0;

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<Connection>> connections;
    std::deque<Bytes> queuedReplies;
    std::map<juce::String, Bytes> standingReplies;
    const std::shared_ptr<XFakeAnswerSlot<Answerer>> answers = std::make_shared<XFakeAnswerSlot<Answerer>>();
    juce::String hangUpStart;
    int readPieceSize = 65536;
    int readInterval = 0;
    bool reading = true;

    std::vector<Bytes> frames;
    std::vector<double> frameTimes;
    Bytes receivedBytes;
    int acceptedCount = 0;

    JUCE_DECLARE_NON_COPYABLE (XFakeRackDevice)
};

//==============================================================================
/**
    A loopback TCP port on which every connect is refused while the object
    holds it: the port is bound on 127.0.0.1 but nobody listens. release()
    frees it, so that a fake device can then listen there.
*/
class XRefusingTcpPort
{
public:
    XRefusingTcpPort();
    ~XRefusingTcpPort();

    /** The port, or 0 when none could be bound. */
    int getPort() const noexcept { return port; }

    void release();

private:
    int handle = -1;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (XRefusingTcpPort)
};

//==============================================================================
/**
    A loopback TCP port whose listener never accepts and whose backlog is full:
    a connect there hangs until its own time-out, as to a device that has gone
    silent or an address routed to no host (the system drops every handshake
    unanswered). The object holds the listener and the one connection that
    fills the backlog. On 127.0.0.1 unless another 127.x.y.z is given.
*/
class XUnacceptingTcpPort
{
public:
    explicit XUnacceptingTcpPort (const juce::String& loopbackAddress = "127.0.0.1");
    ~XUnacceptingTcpPort();

    /** The port, or 0 when the listener or its filling connection could not be made. */
    int getPort() const noexcept { return port; }

    /** How many connects to the port wait for a handshake that never comes, as the
        kernel lists them (sockets in SYN-SENT towards the port). */
    int countConnectsUnderWay() const;

private:
    int listener = -1;
    int filler = -1;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (XUnacceptingTcpPort)
};
