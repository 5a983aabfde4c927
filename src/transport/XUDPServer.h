#pragma once

#include "transport/LockedListenerList.h"
#include "transport/SocketPollerSeat.h"
#include "transport/XNetworkListeners.h"
#include "transport/XUDPProcessor.h"

#include <atomic>
#include <functional>
#include <memory>

/**
    The base of every UDP listener: one thread that owns one datagram socket
    bound to a local port on all local addresses (with address reuse), reads
    datagrams, cuts them into messages and hands each message to a pool of
    XUDPProcessor threads, which deliver it to the server's XServerListeners.
    A slow listener therefore blocks only its own processor; the server keeps
    reading and starts another processor for the next message.

    Reading and framing belong to the subclasses (their run loops); binding,
    the pool, delivery, idle retirement, sending from the same socket and
    stopping are common and live here. The pool holds at most
    XmaximumProcessors threads: when all are busy, further messages wait
    behind the one with least to do (XUDPProcessor::maximumWaitingMessages
    each), and only beyond that are they dropped with a debug line.

    Under load the socket is read in batches: one wait for the socket fetches
    every datagram waiting (up to XdatagramsPerRead), the run loop frames them
    one by one as if each had been read alone, and the messages they yield go
    to an idle processor together (or to the first processor, when the pool
    is empty) before the loop waits on the network again.
    When no processor is idle (listeners are slow), each message gets a new
    processor of its own, as far as the bound allows. A processor whose
    delivery is not held up may queue a new read's messages behind its own;
    messages that have waited 30 ms there, or wait behind a delivery that has
    lasted 30 ms, are moved on to processors of their own, one each. After a wait with nothing held, a steady stream
    of fewer than 1500 datagrams a second gathers for 15 ms before it is read;
    while such a stream keeps coming, the server only pauses between reads
    instead of also waking for each first datagram.
    A wake-up of the server and of a processor so serves many datagrams.

    A server that cuts each datagram on its own may instead read on a
    SocketPoller, which waits on many sockets at once (XstartServing): a pass
    reads what is waiting, in batches as above, and hands the messages over;
    the server then costs no thread of its own while it waits. While at
    least 200 datagrams a second keep coming (a large site's heartbeats), the
    next pass comes at the poller's next time step (50 ms) without waking for
    each datagram; a thinner stream wakes a pass per datagram, so that a
    reply is not held back. Held-up messages move on at the poller's next
    time step after their 30 ms.

    Ownership and life: a service (or a control-logic block) creates the
    server, registers its listeners, starts the thread (or the serving), and
    at the end calls XstopServer, stops the thread and deletes the server. A
    server whose binding failed has no socket: its thread only logs that it
    cannot run.

    Thread: the run loop runs on the server's thread; processors deliver on
    their own threads, several at a time; the network-timer tick retires idle
    processors on the message thread; XsendMessage and XstopServer may be
    called from any thread. Listeners and filters may be added and removed at
    any time, though not from inside a delivery or a filter call: once a
    removal has returned, the removed object is never called.
    Failures are returned as false and logged; nothing is thrown.
*/
class XUDPServer : public juce::Thread,
                   public XServerProcessListener,
                   public XNetworkTimerListener,
                   private SocketPollerSeat::Occupant
{
public:
    /** The largest datagram XsendMessage sends. */
    static constexpr int XmaximumDatagramSize = 2048;

    /** The most processor threads one server keeps. The listeners of a
        site's reports meet on their managers' locks: threads beyond a few
        only wait there (a thousand devices coming online once held 64 per
        server), while the messages wait just as well in the queues. */
    static constexpr int XmaximumProcessors = 2;

    /** The most datagrams one read of the socket takes. */
    static constexpr int XdatagramsPerRead = 64;

    /** Names the thread "UDP Server Thread :<port>", creates the socket and
        binds it to the port on all local addresses. outcome is true when the
        socket is bound; on failure an error line is logged and the server has
        no socket. With allowBroadcast, XsendMessage may send to a broadcast
        address. */
    XUDPServer (int port, bool& outcome, bool allowBroadcast = false);

    /** Cuts the processors' link (waiting for deliveries in progress) and
        closes the socket. The owner stops the thread first. */
    ~XUDPServer() override;

    //==============================================================================
    /** Sends one datagram of at most 2048 bytes from the server's socket to
        the peer, waiting up to 3000 ms for the socket to become writable.
        False, with error lines, when it is too long, there is no socket, the
        wait times out or the platform sends less. Any thread. */
    bool XsendMessage (const juce::String& address, int port, const void* bytes, int length);

    /** Reads on the poller instead of a thread of its own, from now until
        XstopServer. Only for a server that cuts each datagram on its own
        (xsetDatagramHandling), and instead of starting the thread; false
        otherwise, and (logged as the run loop logs it) without a socket. */
    bool XstartServing (std::shared_ptr<SocketPoller> poller);

    /** Whether the server reads on a poller. */
    bool XisServing() const noexcept  { return serving; }

    /** Hands every processor to the clean-up manager and tells the run loop to
        end (it notices within about 20 ms); a server reading on a poller
        leaves it, after a pass under way. Without a socket it only logs. */
    void XstopServer();

    /** Registers a listener for delivered messages; null and duplicates ignored. */
    void XaddServerListener (XServerListener* listener);

    /** Removes a listener, waiting for deliveries in progress on other threads. */
    void XremoveServerListener (XServerListener* listener);

    /** Registers a filter that sees each complete message before any processor
        does, when the filter flag is set; null and duplicates ignored. */
    void XaddMessageFilterListener (XMessageFilterListener* filter);

    /** Removes a filter, waiting for a filter call in progress. */
    void XremoveMessageFilterListener (XMessageFilterListener* filter);

    /** Sets the filter flag: from now on messages are offered to the filters. */
    void XenableMessageFilter();

    /** The port the socket is actually bound to: -1 when its handle is invalid
        or it is not bound, 0 when there is no socket. */
    int XgetBoundPort() const;

    /** The port given at construction. */
    int XgetPort() const noexcept { return serverPort; }

    /** Asks the system for a socket receive buffer of the given size, so that
        a burst of datagrams waits for the run loop instead of being dropped.
        The system may grant less (a process without the right to pass the
        system's limit gets that limit). Returns what the system reports it
        granted; 0 without a socket. Before the thread starts. */
    int XrequestReceiveBuffer (int bytes);

    /** Processors in the pool now (busy or idle). */
    int XgetProcessorCount() const;

    //==============================================================================
    /** A UDP server receives no TCP messages: logs an error line. */
    void XincomingTCPMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                     juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) override;

    /** Passes a delivered message to every server listener, last registered
        first. Called on processor threads. */
    void XincomingUDPMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    /** Idle retirement, once per tick: a processor quiet for more than ten
        seconds is signalled and handed to the clean-up manager. A tick that
        finds the pool in use passes its turn. */
    void XnetworkTimerCallback() override;

protected:
    /** Hands one message to the first processor that accepts it, or to a new
        one. False, logged, when the pool is full or no thread can be started;
        the message is then dropped. While the run loop works through the
        datagrams of one read, the message is kept with the others of that
        read instead (true), and they are handed over together before the loop
        waits on the network again; one that then finds no processor is
        dropped with xlogSkipped's line. source is the address the message
        came from (null: unknown), which its listeners can read through
        DatagramSource. Called on the server's thread. */
    virtual bool xassignProcessor (const void* bytes, int length, const juce::IPAddress& source);

    /** Hands the messages kept from the last read over now. Server thread. */
    void xhandOverQueued();

    /** Retires one processor of the pool (null ignored). */
    void xremoveProcessor (XUDPProcessor* processor);

    /** Checks the socket, logs "<className>->run: Not able to run UDP Server
        Thread on port <port>" when there is none, otherwise clears the stop
        flag and registers with the network timer. False: end the run loop. */
    bool xbeginRun (const char* className);

    /** Unregisters from the network timer (when there still is one). */
    void xendRun();

    using DatagramHandler = std::function<void (const juce::uint8*, int)>;

    /** Makes the server one that cuts each datagram on its own: datagrams of
        at most bufferSize bytes, each passed to the handler (xgetLastSource
        tells its sender), on a poller (XstartServing) and in xrunDatagramLoop.
        From the subclass's constructor. */
    void xsetDatagramHandling (const char* className, int bufferSize, DatagramHandler handler);

    /** The run loop of such a server: reads and handles datagrams until the
        thread is asked to exit or the stop flag is set. An exception is
        logged with the class name and the loop goes on. */
    void xrunDatagramLoop();

    /** Takes the next datagram into the destination: one already fetched by
        the last read of the socket, else, having handed the queued messages
        over, one that is waiting or arrives within waitMilliseconds (-1: until
        one arrives or the server is stopped). Returns its size, or 0 when
        nothing arrived, the stop flag was set, or the datagram is larger than
        space (it is then dropped, as it would not fit). With sender given, the
        socket is read one datagram at a time and the sender's address is
        stored there. Either way the sender is kept (xgetLastSource). Server
        thread only. */
    int xreceiveDatagram (void* destination, int space, juce::String* sender = nullptr,
                          int waitMilliseconds = 20);

    /** The IPv4 address of the sender of the datagram xreceiveDatagram
        returned last (null when it returned nothing). Server thread only. */
    const juce::IPAddress& xgetLastSource() const noexcept { return lastSource; }

    /** Offers a complete message to the filters, last registered first;
        true when one of them asked to skip it. */
    bool xfilterMessage (const juce::uint8* message, int length);

    /** Logs "<className>->run: Error Processing UDP message. Skipped!" at debug level. */
    static void xlogSkipped (const char* className);

    /** The longest wait for the network when nothing is held: a stop ends it at once. */
    static constexpr int idleWaitMilliseconds = 1000;

    /** Logs "<className>->run: Exception detected! Skipping message..." at error level. */
    static void xlogException (const char* className);

    /** Leaves the poller (waiting for a pass under way), cuts the
        processors' link to the server (waiting for a delivery in progress),
        asks the thread to end and waits for it; for the destructors of the
        concrete servers, whose run loops use their own members. */
    void xstopServerThread();

    bool xhasSocket() const noexcept { return socket != nullptr; }
    bool xisStopping() const noexcept { return stopFlag; }
    bool xisFilterEnabled() const noexcept { return filterEnabled; }

    /** Clears the stop flag; for run loops that do not use xbeginRun. */
    void xclearStopFlag() noexcept { stopFlag = false; }

private:
    const int serverPort;
    std::unique_ptr<juce::DatagramSocket> socket;
    std::atomic<bool> stopFlag { true };
    std::atomic<bool> filterEnabled { false };

    LockedListenerList<XMessageFilterListener> filters;
    LockedListenerList<XServerListener> listeners;

    mutable juce::CriticalSection poolLock;
    juce::OwnedArray<XUDPProcessor> pool;
    std::shared_ptr<ProcessListenerLink> link;

    juce::CriticalSection sendLock;
    juce::HeapBlock<juce::uint8> receiveScratch;
    juce::IPAddress lastSource;

    class Inbox;
    std::unique_ptr<Inbox> inbox;
    UDPMessageBatch queued;
    bool gathering = false;     // the run loop works through one read's datagrams
    double rebalanceAt = 0.0;   // when to look for messages held up behind a slow listener
    double rateWindowStart = 0.0;
    int datagramsInWindow = 0;
    int datagramsInLastWindow = 0;
    double lastDatagramsAt = 0.0;   // when the last read brought datagrams
    const char* runningClass = "XUDPServer";

    // A server that cuts each datagram on its own, and its reading on a poller.
    const char* datagramClass = "XUDPServer";
    int datagramBufferSize = 0;
    DatagramHandler datagramHandler;
    juce::HeapBlock<juce::uint8> passBuffer;
    SocketPollerSeat seat { *this };
    std::atomic<bool> serving { false };
    std::atomic<bool> servedBefore { false };

    SocketPoller::Next servePass (bool readable) override;
    int getSocketHandle() const override;
    void logNotAbleToRun() const override;
    void prepareFirstPass() override  {}
    void leavePoller();
    void logNotAbleToRunAs (const char* className) const;

    int receiveOne (void* destination, int space, juce::String* sender, int waitMilliseconds);
    int waitForData (int waitMilliseconds);
    void pauseUnlessStopped (int milliseconds);
    bool assignBatch (UDPMessageBatch& batch, bool mayQueue);
    void rebalance();
    void countDatagrams (int count);
    bool isStreamSparse() const noexcept;
    bool isStreamFlowing() const noexcept;
    bool startProcessor (UDPMessageBatch& batch);

    /** Queues the batch behind the processor of the pool that has least
        waiting; false (logged) when every one is full. Under the pool lock. */
    bool queueBehindLeastBusy (UDPMessageBatch& batch);
    void wakeRunLoop();

    JUCE_DECLARE_NON_COPYABLE (XUDPServer)
};
