#pragma once

#include "transport/GenericFrameBuffer.h"
#include "transport/GenericProtocolListeners.h"
#include "transport/SocketPollerSeat.h"
#include "transport/TCPClientConnectionCore.h"
#include "transport/XGenericProtocolFraming.h"

#include <memory>

template <typename Connection, typename Link>
class TCPClientTable;

/**
    What the generic and the controller TCP client connections share: a reader
    thread that cuts the incoming byte stream into messages by a protocol's
    framing and hands each to the listeners, the framing readers themselves,
    and the request with reply.

    A reader call runs 10 ms read passes until it has a message or its
    time-out has passed without arriving bytes; a call that ends without a
    message drops what it holds. Between requests the connection's reading
    runs on a SocketPoller, which waits on the sockets of all connections
    together (startServing): when the socket becomes readable, one reader call
    of 10 ms, the delivery of the message it got, and, while bytes are held,
    the next call 50 ms later. Started as a thread instead, the connection
    reads on its own: one call of 10 ms, a delivery, a wait of 50 ms. A readable socket that reads
    nothing means that the peer has closed the connection: it is inactivated.
    A framing other than the three known ones never reads from the socket.
    Messages are at most GenericFrameBuffer::capacity (1024) bytes.

    Ownership: created, lent out, retired and deleted by the variant's client;
    retired connections are stopped and deleted by the thread clean-up
    manager. It owns its socket and buffer; it owns neither its framing nor
    its listeners.

    Thread: the reader thread is started by the client when it first lends the
    connection. Every public function may be called from any thread; readers
    and requests hold the send lock, so a request's reply never also reaches
    the listeners. Listeners are called on the reader thread without the send
    lock but with the use count raised, so that the client does not retire the
    connection meanwhile; a read alone does not raise it, so the idle count
    goes on while the thread waits for bytes.
*/
class ThreadedTCPClientConnection : public juce::Thread,
                                    public TCPClientConnectionCore,
                                    private SocketPollerSeat::Occupant
{
public:
    /** Leaves the poller (when the derived class has not yet), stops the
        thread if it still runs, then closes the socket. */
    ~ThreadedTCPClientConnection() override;

    /** Hands the reading between requests to the poller (once; a later call
        changes nothing). Without a socket it logs that it cannot run. */
    void startServing (std::shared_ptr<SocketPoller> poller);

    /** The reader thread's body, for a connection started as a thread of its own. */
    void run() override;

    /** Adds a listener (null and duplicates ignored) or removes its first entry.
        A delivery already under way may still reach a listener just removed. */
    void XaddListener (XGenericProtocolListener* listener);
    void XremoveListener (XGenericProtocolListener* listener);

protected:
    /** Names the thread, connects (see TCPClientConnectionCore) and takes the
        framing (not owned). A null framing leaves the connection inactive. */
    ThreadedTCPClientConnection (const char* className, const juce::String& threadName, const juce::String& address,
                                 int port, const XGenericProtocolFraming* framing, const Timing& timing);

    //==============================================================================
    /** Reads one message by the framing into a destination of at least 1024
        bytes: its length, 0 when a stop sequence before the start was dropped,
        or -1 when none came within timeoutMilliseconds of silence. */
    int XreadNextMessage (juce::uint8* destination, int timeoutMilliseconds);

    /** The three readers, whatever the framing says. */
    int xreadNextIPFramingMessage (juce::uint8* destination, int timeoutMilliseconds);
    int xreadNextStopFramingMessage (juce::uint8* destination, int timeoutMilliseconds);
    int xreadNextStartStopFramingMessage (juce::uint8* destination, int timeoutMilliseconds);

    /** Sends and reads the next message as the reply (timing.genericReplyTimeout
        of silence at most). Its length; -1, with the connection inactivated,
        when the send fails or no message comes; -1 when the message is longer
        than replyCapacity (nothing is then copied). */
    int XsendMessageAndGetReply (const void* bytes, int length, juce::uint8* reply, int replyCapacity);

    /** Takes the connection off its poller, waiting for a pass under way on
        another thread. A pass calls into the whole object, virtual functions
        included, so the most-derived class calls this first thing in its
        destructor: no pass may run once any part of the object is being
        destroyed. */
    void leavePoller();

    const XGenericProtocolFraming* const framing;

private:
    template <typename Connection, typename Link>
    friend class TCPClientTable;

    class UseGuard;

    int readFramed (int frameType, const char* readerName, juce::uint8* destination, int timeoutMilliseconds);
    void pollOnce (int& elapsed, const char* readerName);

    SocketPoller::Next servePass (bool readable) override;
    void socketClosing() override;
    bool readsSocket() const noexcept;
    bool isServing() const noexcept { return inPass; }
    void stopServing();
    int getSocketHandle() const override;
    void logNotAbleToRun() const override;
    void prepareFirstPass() override;

    SocketPollerSeat seat { *this };
    std::atomic<bool> inPass { false };

    GenericFrameBuffer held;
    GenericProtocolListenerList listeners;

    // Keeps the client's forwarding link alive while this connection may deliver to it.
    std::shared_ptr<XGenericProtocolListener> ownerLink;

    JUCE_DECLARE_NON_COPYABLE (ThreadedTCPClientConnection)
};
