#pragma once

#include "transport/LendableConnection.h"
#include "transport/LockedListenerList.h"
#include "transport/RackFrameBuffer.h"
#include "transport/SocketPollerSeat.h"
#include "transport/TCPClientSocket.h"
#include "transport/rack/XDravikProtocolListener.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

template <typename Connection, typename Link>
class TCPClientTable;

/** The waits and periods of a rack-device connection, in milliseconds. The
    defaults are the system's; tests shorten them. */
struct RackConnectionTiming
{
    int connectTimeout = 3000;      // one connect
    int keepAlivePeriod = 5000;     // between two periodic messages
    int sendDeadline = 30000;       // one whole send, all its attempts together
    int frameSilenceLimit = 55000;  // a pushed frame begun waits this long for its next piece
};

//==============================================================================
/**
    One outgoing TCP connection to one rack-device endpoint (device ID,
    address, port).

    The byte stream is cut into frames from an ESC (0x1B) to the next CR
    (0x0D); bytes before an ESC are dropped. The periodic message (the
    service's keep-alive) goes out at once and then once every keep-alive
    period (5000 ms, see Timing). An asynchronous connection also takes every
    frame the device pushes and hands it to the listeners; request and reply
    is refused there. On a synchronous connection only requests read: the
    reply is the next complete frame, and the reply to the periodic message
    goes to the listeners.

    Its work between requests (pushed frames, the periodic message and its
    reply) runs in passes on a SocketPoller, which waits on the sockets of
    all connections together: startServing hands it over. Started as a
    thread instead ("TCP_Dravik_<port>"), the connection serves itself.

    A request started with startRequest is sent, and its reply read, by the
    passes instead of its caller, so that no thread waits for the device; so
    is a connect begun with beginConnecting.

    Reads wait for silence, not for a total time: a request's reply is given
    up when the device pauses longer than the time-out between two pieces of
    it, and must be complete within twice the time-out after the request went
    out. A pushed frame keeps what has come of it while its pieces arrive
    within the frame silence limit (55000 ms; TCP splits frames as it likes).
    A frame that would need more than XmaximumFrameBytes of buffer drops the
    connection. A send writes all bytes, continuing after a partial write
    where it stopped, with up to three failed attempts of at most 3000 ms
    each, and gives up when the whole send is not done by the send deadline
    (30000 ms, see Timing): a peer that reads a byte now and then would hold
    it for ever. A connection whose send fails for good is inactivated.

    Ownership: created, lent out (use count), retired and deleted by
    XTCPDravikClient; retired connections are deleted by the thread clean-up
    manager. It owns its socket, its buffers and a copy of the periodic
    message; it does not own its listeners.

    Thread: every public function may be called from any thread. The re-entrant
    send lock serialises sends, requests, reads and the periodic exchange on
    the socket; a pass never waits for it, it comes back a little later.
    Requests and sends wait while the reply to the periodic message is
    awaited. Listener calls run on the pass (or the connection's thread)
    without the send lock, except the delivery of a synchronous keep-alive
    reply. A listener may call the owner from there, so the owner never waits
    for a send lock while it holds a lock of its own; its interrupt breaks a
    blocked send or read without the send lock.
    Failures are returned (false, -1) with an error line; frame bytes are
    never logged.
*/
class XTCPDravikClientConnection final : public juce::Thread,
                                          public LendableConnection,
                                          private SocketPollerSeat::Occupant
{
public:
    /** The largest receive buffer a frame may need (8 MiB). */
    static constexpr int XmaximumFrameBytes = 8 * 1024 * 1024;

    using Timing = RackConnectionTiming;

    /** How a connection connects: in its constructor, which waits for the
        peer, or on a poller (beginConnecting), which nobody waits for. */
    enum class Connect { waiting, onPoller };

    /** Connects to address:port (timing.connectTimeout) without starting the
        thread, or, onPoller, leaves the connect to beginConnecting. A failed
        connect is logged; the connection is then inactive and has no socket.
        periodicMessage (copied) may be empty. */
    XTCPDravikClientConnection (juce::uint64 deviceId, const juce::String& address, int port, bool asynchronous,
                                const void* periodicMessage, int periodicLength, const Timing& timing = {},
                                Connect connect = Connect::waiting);

    /** How a connect begun by beginConnecting ended: told once, connected or not. */
    using ConnectEnding = std::function<void (bool connected)>;

    /** Begins the connect of a connection made to connect onPoller (once) and
        leaves the wait for it to the poller, within timing.connectTimeout:
        the ending is told on the pass that finds the connect ended, or at
        once when it cannot begin. Until then the connection is inactive.
        Connected, it goes on serving on the poller from that pass, as after
        startServing; not connected, it logs that it cannot form the
        connection (one line per peer now and then: anyone can name a peer
        that never answers). interrupt ends a connect under way as failed.
        The ending must not delete the connection. */
    void beginConnecting (std::shared_ptr<SocketPoller> poller, ConnectEnding ending);

    /** Stops the thread if it still runs, then closes the socket. */
    ~XTCPDravikClientConnection() override;

    /** Hands the connection's work between requests to the poller (once; a
        later call changes nothing). Without a socket it logs that it cannot
        run and does nothing. */
    void startServing (std::shared_ptr<SocketPoller> poller);

    /** The thread body, for a connection started as a thread of its own: the
        same work as on a poller. */
    void run() override;

    //==============================================================================
    /** Reads the next frame into destination (grown when smaller) and returns
        its length, also stored in length; -1 when the connection is stopped,
        the device stays silent for timeoutMilliseconds before a frame is
        complete (everything held is then dropped), or the frame is too long
        (the connection is then inactivated). Bytes behind the frame are kept
        for the next read. */
    int xreadNextStartStopFramingMessage (juce::MemoryBlock& destination, int& length, int timeoutMilliseconds);

    /** Writes all bytes. False on an inactive connection, or when three
        attempts failed or the send deadline passed (the connection is then
        inactivated). */
    bool XsendMessage (const void* bytes, int length);

    /** Sends the bytes and reads the next frame as the reply. The answers still
        owed to messages sent without reply on a synchronous connection are read
        and dropped first (waiting up to a second, or the time-out when shorter,
        for each), and so is whatever
        arrived before the request. Returns the reply length, also stored in replyLength; -1, with the
        connection inactivated, when the send fails, or no frame comes within
        the silence time-out or is complete within twice that time after the
        send, or within totalMilliseconds (when above 0) of the call, whichever
        ends first. Refused with -1 on an asynchronous connection. */
    int XsendMessageAndGetReply (const void* bytes, int length, juce::MemoryBlock& reply, int& replyLength,
                                 int timeoutMilliseconds, int totalMilliseconds = 0);

    /** What a request started with startRequest is told, once: the reply's
        length and the reply, or -1 and an empty block. */
    using ReplyHandler = std::function<void (int length, const juce::MemoryBlock& reply)>;

    /** The request of XsendMessageAndGetReply without a thread waiting for
        the device: it returns at once, and the connection's passes send the
        request and read its reply. The request goes out once notBefore (a
        juce::Time::getMillisecondCounterHiRes time; 0: at once) has come and
        no periodic exchange is under way, after the answers still owed, each
        given up to a second as there; the periodic message waits for its end.
        Its reply is given up, and the connection inactivated, as there: on a
        silence longer than the time-out, when it is not complete within twice
        the time-out after the send or by callDeadline (a time as notBefore;
        0: none), when the device closes the connection, or when the
        connection is inactivated, interrupted, stopped or deleted first.
        The handler is called once, on a pass or on the thread that ends the
        connection, possibly under the send lock: it must not wait for this
        connection. False, without calling the handler, on an inactive or
        asynchronous connection, or while another such request is under way. */
    bool startRequest (const void* bytes, int length, int timeoutMilliseconds, double callDeadline, double notBefore,
                       ReplyHandler handler);

    //==============================================================================
    /** Stops the thread's loop, clears the active flag, closes and deletes the socket. */
    void XinactivateConnection();

    /** Whether the device closed the connection (or it broke) rather than
        staying silent: a request that failed tells which from this. */
    bool hasPeerClosed() const;

    /** Adds a listener (null and duplicates ignored) or removes its first entry.
        A delivery already under way may still reach a listener just removed. */
    void XaddListener (XDravikProtocolListener* listener);
    void XremoveListener (XDravikProtocolListener* listener);

    juce::uint64 XgetDeviceId() const noexcept { return deviceId; }

private:
    template <typename Connection, typename Link>
    friend class TCPClientTable;

    class UseGuard;

    /** A request started with startRequest. The handler and the slot are
        guarded by the request lock; the rest belongs to the passes. */
    struct Request
    {
        juce::MemoryBlock bytes;
        ReplyHandler handler;
        int timeout = 0;
        double callDeadline = 0.0, notBefore = 0.0;
        bool sent = false, draining = false;
        double drainEnd = 0.0, silenceEnd = 0.0, replyDeadline = 0.0;
    };

    SocketPoller::Next servePass (bool readable) override;

    /** The pass of a connect under way: ends it once it has ended or its time is up. */
    SocketPoller::Next serveConnect();

    /** Ends a connect under way as failed at its next pass, which it asks for. */
    void abandonConnect();

    /** The line a failed connect writes. */
    juce::String cannotConnectLine() const;

    /** Takes what the socket holds now into the frame buffer, without
        waiting; true when bytes came. Under the send lock. */
    bool receiveAvailable();

    /** Moves the complete frames held to ready; false when a frame is too
        long (the connection is then dropped). Under the send lock. */
    bool takeHeldFrames (bool firstOnly);

    void readPushedFrames (double time);
    void readPeriodicReply (double time);
    void serveRequest (double time);
    void sendRequest (Request& current, double time);
    bool drainAnswersOwed (Request& current, double time);
    void readRequestReply (const std::shared_ptr<Request>& current, double time);

    /** One read of what the socket holds now, without waiting: the count, 0
        at the end of the stream (peerClosed is set), -1 when nothing came.
        Under the send lock, with a socket. */
    int receiveOnce();
    void sendPeriodicIfDue (double time);

    /** Whether a periodic exchange or a request's reads the socket now. */
    bool isExchangeUnderWay() const noexcept { return awaitingPeriodicReply || requestUnderWay; }

    /** Takes the request out of its slot, if it is still the one there, and
        tells its handler; with null, whatever request is there. */
    void finishRequest (const std::shared_ptr<Request>& request, int length, const juce::MemoryBlock& reply);
    void failRequest()   { finishRequest (nullptr, -1, {}); }
    SocketPoller::Next nextPass (double time) const;
    void waitForPeriodicExchange();
    void endPeriodicExchange();
    bool isServing() const noexcept { return inPass; }
    void stopServing();
    int getSocketHandle() const override;
    void logNotAbleToRun() const override;
    void prepareFirstPass() override;

    /** Sets the stop flag, clears the active flag and shuts the socket down
        without the send lock, so that a send, request or read blocked on the
        socket ends at once. The socket is closed when the connection is
        inactivated or deleted. Never waits for the network. */
    void interrupt();

    /** XsendMessage without counting an owed answer. */
    bool writeAll (const void* bytes, int length);

    /** Reads and drops the answers owed, waiting up to the time for each, and
        every byte held. Under the send lock. */
    void dropAnswersOwed (int waitMilliseconds);

    int readFrame (juce::MemoryBlock& destination, int& length, int silenceLimit, double deadline);

    /** Takes what comes within one receive wait, counting the silence; false
        when the peer closed the connection or it broke: nothing more comes. */
    bool pollOnce (int& silence);
    void deliver (const juce::MemoryBlock& message, int length);
    void deliverReady();

    const juce::uint64 deviceId;
    const bool asynchronous;
    const juce::MemoryBlock periodicMessage;
    const Timing timing;

    // Guarded by the send lock; the socket pointer also by the socket lock, so
    // that an interrupt may reach the socket without the send lock.
    mutable juce::CriticalSection sendLock;
    RackFrameBuffer frames { XmaximumFrameBytes };
    std::unique_ptr<TCPClientSocket> socket;
    juce::CriticalSection socketLock;
    int answersOwed = 0;        // messages sent without reply on a synchronous connection, not yet answered

    std::atomic<bool> stop { true };

    // A connect begun on the poller, until its pass tells the ending.
    std::atomic<bool> connecting { false }, connectAbandoned { false };
    ConnectEnding connectEnding;
    double connectDeadline = 0.0;

    // The work between requests; the state of the passes, which never overlap.
    SocketPollerSeat seat { *this };
    std::atomic<bool> inPass { false };
    std::vector<juce::MemoryBlock> ready;
    double nextPeriodicSend = 0.0;
    double lastBytesAt = 0.0;
    std::atomic<bool> peerClosed { false };     // also set by a request's reader, under the send lock
    bool readWanted = false;
    bool retrySoon = false;

    // Set under the send lock: the reply to the periodic message is awaited.
    std::atomic<bool> awaitingPeriodicReply { false };
    double periodicSilenceEnd = 0.0;
    double periodicDeadline = 0.0;

    // A request started with startRequest, until its handler is told.
    std::mutex requestLock;
    std::shared_ptr<Request> request;
    std::atomic<bool> requestUnderWay { false };
    double requestDueAt = 0.0;      // pass only: when its passes want to look again

    // Signalled whenever an exchange on the passes ends.
    juce::WaitableEvent exchangeEnded { true };

    LockedListenerList<XDravikProtocolListener> listeners;

    // Keeps the owner's forwarding link alive while this connection may deliver to it.
    std::shared_ptr<XDravikProtocolListener> ownerLink;

    JUCE_DECLARE_NON_COPYABLE (XTCPDravikClientConnection)
};
