#pragma once

#include "transport/ProcessListenerLink.h"
#include "transport/ProcessorFraming.h"

#include <atomic>
#include <memory>

/**
    One accepted connection of an XTCPServer, served on its own thread
    ("TCP Processor Thread").

    The thread cuts the received bytes into messages by its kind's framing
    (ProcessorFraming), hands each to the server (its XServerProcessListener,
    reached through the server's ProcessListenerLink), which passes it to the
    server's listeners, and writes back the reply a listener left in the reply
    block. The kinds differ only in these rules:
      - XTCPHalvoranProcessor: compact-device frames; blocks of 2048 bytes;
        frames up to maximumFrameBytes; no busy flag; the idle time restarts
        before the call and with every read of a frame in progress; a reply
        length of 0 counts as missing;
      - XTCPDravikProcessor: rack-device frames from ESC to CR; blocks of 1024
        bytes; frames up to maximumLineBytes;
      - XTCPControllerProcessor: a byte stream, cut at line ends (CR, LF or
        CR LF, included) and, where none comes, where the peer pauses for
        setMessagePause or fills the 1024-byte block; blocks of 1024 bytes
        that never change; no reply unless a listener sets its length;
      - XTCPDravik3rdPartyControlProcessor: text lines ending in CR, leading
        CRs dropped; otherwise as the rack kind.
    Before each call the reply block is zero-filled and the reply length
    preset to its size (controller: 0), so a listener that leaves the length
    as it is sends the whole block, and never old bytes.

    A connection ends when it is stopped (the server's idle tick, the server's
    stop, the clean-up manager), when its peer has closed or reset it (a
    readable socket that reads nothing), when a message would exceed its
    kind's limit (logged; the peer is outside the system and may announce any
    size), when a message begun is not complete in time
    (setIncompleteMessageLimit), or when the peer does not take what is
    pushed to it (a full queue, or nothing taken for sendDeadlineMilliseconds).
    These peer faults are logged rate-limited. The processor is then closed;
    the server retires it.

    Ownership: the server creates and lists it and owns it until it is handed
    to the thread clean-up manager, or stopped and deleted by the server's
    stop. It owns its socket and closes it when deleted.

    Thread: the thread body runs listeners without any lock of the processor.
    XsendMessage, XstopProcessor, the idle tick and the connection ID may be
    used from any thread; the processor lock guards the closed, busy and idle
    state and is never held while another lock is taken. Pushed bytes are
    written by the thread alone, from the queue under its own lock. Failures are
    returned (false) or logged; nothing is thrown.
*/
class XTCPProcessor : public juce::Thread
{
public:
    /** Which rules the thread body follows. */
    enum class Kind
    {
        compact,
        rack,
        controller,
        rackThirdPartyControl
    };

    /** The largest rack frame or text line a processor takes. */
    static constexpr int maximumLineBytes = 1 << 20;

    /** The largest compact frame a processor takes. */
    static constexpr int maximumFrameBytes = 16 << 20;

    /** Waits of the thread body and of the sends, in milliseconds. */
    static constexpr int pollMilliseconds = 20;
    static constexpr int writeWaitMilliseconds = 3000;

    /** Pushed bytes wait in a queue of at most this size; a peer must take
        some of them every sendDeadlineMilliseconds. */
    static constexpr int maximumQueuedBytes = 1 << 20;
    static constexpr int sendDeadlineMilliseconds = 5000;

    /** A message whose first bytes came must be complete within this time (the default). */
    static constexpr int defaultIncompleteMessageMilliseconds = 10000;

    /** Sets that time; before the thread starts. */
    void setIncompleteMessageLimit (int milliseconds) noexcept  { incompleteMessageMilliseconds = milliseconds; }

    /** How long a controller's peer must pause to end a message that has no
        line end (the default). Longer than the gaps of a peer that trickles
        a byte now and then, whose bytes thus stay one message that must be
        complete in time; a peer that writes a message at once has it
        delivered this long after it came. */
    static constexpr int defaultMessagePauseMilliseconds = 2000;

    /** Sets that pause; before the thread starts. */
    void setMessagePause (int milliseconds) noexcept            { messagePauseMilliseconds = milliseconds; }

    /** Stops the thread if it still runs, then closes and deletes the socket. */
    ~XTCPProcessor() override;

    //==============================================================================
    /** Logs (debug), sets closed and wakes the thread, which then ends. */
    void XstopProcessor();

    /** Queues the bytes for the processor's thread, which writes them as the
        peer takes them; never waits for the peer. False when the connection
        is closed, or when the queue would exceed maximumQueuedBytes (the
        connection is then closed). Any thread. */
    bool XsendMessage (const void* bytes, int length);

    /** The number a listener gave the connection; -1 until then. */
    void XsetConnectionID (int connectionId) noexcept   { connectionID = connectionId; }
    int XgetConnectionID() const noexcept               { return connectionID; }

    /** The accepted socket's port: the server's listening port. */
    int XgetPort() const noexcept                       { return port; }

    /** The peer's address text. */
    const juce::String& getPeerAddress() const noexcept { return peerAddress; }

    Kind getKind() const noexcept                       { return kind; }
    bool isClosed() const;
    bool isBusy() const noexcept                        { return busy; }
    int getIdleTime() const;

    /** The server's idle tick for this processor, under the processor lock:
        true when it is to be retired now (it is closed, or it was not busy
        and has now been idle longer than idleTimeoutMilliseconds, in which
        case it is stopped here). A busy processor is never retired. */
    bool countIdleTick (int idleTimeoutMilliseconds);

    /** The thread body: framing, message calls and replies until stopped. */
    void run() override final;

protected:
    /** Takes the accepted socket (its port becomes the processor's port) and a
        share of the server's link. Connection ID -1, idle time 0. */
    XTCPProcessor (Kind kind, std::unique_ptr<juce::StreamingSocket> socket, std::shared_ptr<ProcessListenerLink> link);

private:
    struct Rules;
    class BusyScope;

    static const Rules& rulesOf (Kind kind) noexcept;

    /** One wait for the socket and one read; lastBytesAt is set when bytes
        came. False when the peer has gone. */
    bool pollOnce (ProcessorFraming& framing, const Rules& rules, double& lastBytesAt);

    /** Writes what the peer takes of the queue now; false when it has taken
        nothing for sendDeadlineMilliseconds (logged). */
    bool flushOutgoing();
    void handleMessage (ProcessorFraming& framing, juce::MemoryBlock& reply, BlockShrinkCountdown& replyCountdown,
                        const Rules& rules);
    void writeReply (const juce::MemoryBlock& reply, int replyLength, const Rules& rules);
    void resetIdleTime();
    void setClosed();
    void logDebug (const juce::String& text) const;
    void logError (const juce::String& text) const;

    const Kind kind;
    const juce::String className;
    std::unique_ptr<juce::StreamingSocket> socket;
    const int port;
    const juce::String peerAddress;
    std::atomic<int> connectionID { -1 };
    std::shared_ptr<ProcessListenerLink> link;

    mutable juce::CriticalSection lock;
    bool closed = false;
    std::atomic<bool> busy { false };
    int idleTime = 0;

    std::atomic<int> incompleteMessageMilliseconds { defaultIncompleteMessageMilliseconds };
    std::atomic<int> messagePauseMilliseconds { defaultMessagePauseMilliseconds };

    juce::CriticalSection outgoingLock;     // the queue and its progress time
    juce::MemoryBlock outgoing;
    double lastSendProgress = 0.0;

    JUCE_DECLARE_NON_COPYABLE (XTCPProcessor)
};

//==============================================================================
/** Compact-device frames (server kind 0, and any unknown kind). */
class XTCPHalvoranProcessor final : public XTCPProcessor
{
public:
    XTCPHalvoranProcessor (std::unique_ptr<juce::StreamingSocket> accepted, std::shared_ptr<ProcessListenerLink> toServer)
        : XTCPProcessor (Kind::compact, std::move (accepted), std::move (toServer)) {}
};

/** Rack-device frames from ESC to CR (server kind 1). */
class XTCPDravikProcessor final : public XTCPProcessor
{
public:
    XTCPDravikProcessor (std::unique_ptr<juce::StreamingSocket> accepted, std::shared_ptr<ProcessListenerLink> toServer)
        : XTCPProcessor (Kind::rack, std::move (accepted), std::move (toServer)) {}
};

/** A byte stream cut at line ends and pauses, for the control-logic TCP input block (server kind 4). */
class XTCPControllerProcessor final : public XTCPProcessor
{
public:
    XTCPControllerProcessor (std::unique_ptr<juce::StreamingSocket> accepted, std::shared_ptr<ProcessListenerLink> toServer)
        : XTCPProcessor (Kind::controller, std::move (accepted), std::move (toServer)) {}
};

/** CR-terminated text lines from external control systems (server kind 5). */
class XTCPDravik3rdPartyControlProcessor final : public XTCPProcessor
{
public:
    XTCPDravik3rdPartyControlProcessor (std::unique_ptr<juce::StreamingSocket> accepted,
                                        std::shared_ptr<ProcessListenerLink> toServer)
        : XTCPProcessor (Kind::rackThirdPartyControl, std::move (accepted), std::move (toServer)) {}
};
