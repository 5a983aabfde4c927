#pragma once

#include "transport/LockedListenerList.h"
#include "transport/XNetworkListeners.h"
#include "transport/XTCPProcessor.h"

#include <atomic>
#include <memory>

/** Where an XTCPServer listens and how long it waits between listen attempts. */
struct TCPServerSettings
{
    /** The local address to listen on; empty: all local addresses. */
    juce::String bindAddress;

    /** The pause after each failed listen attempt. The system keeps 1000 ms; tests shorten it. */
    int listenRetryMilliseconds = 1000;

    /** The connections one peer address may hold at a time: a few of the
        server's slots, so that one host cannot take them all. */
    int maximumConnectionsPerPeer = 4;

    /** How long a connection's message may take from its first byte to its last. */
    int incompleteMessageMilliseconds = XTCPProcessor::defaultIncompleteMessageMilliseconds;

    /** The pause of a controller connection's peer that ends a message
        without line end. The system keeps the default; tests shorten it. */
    int messagePauseMilliseconds = XTCPProcessor::defaultMessagePauseMilliseconds;
};

//==============================================================================
/**
    Accepts TCP connections on one port and serves each on its own processor
    thread (XTCPProcessor) of the kind chosen at construction:
    0 XTCPHalvoranProcessor, 1 XTCPDravikProcessor, 4 XTCPControllerProcessor,
    5 XTCPDravik3rdPartyControlProcessor, any other value as 0. Processors hand
    their messages to the server, which passes them to its XServerListeners;
    the server tells them when a connection is created and removed, closes
    connections idle longer than its idle time-out, pushes bytes to one or
    all connections and stops them all on request.

    Whoever may reach the port may connect, as the control systems the server
    is for must: it listens on all local addresses unless the settings name
    one. What a peer can make it hold is bounded: at most maximumConnections
    connections (when that many are listed, closed ones are retired first; a
    connection beyond the limit is closed with an error line), of them at
    most the settings' maximumConnectionsPerPeer from one address, messages of at most the
    processor kind's limit that must be complete in time, and pushed bytes
    that a connection queues and its own thread writes (XTCPProcessor), so
    that a peer that does not read never holds the server lock. The lines
    every connection brings are rate-limited.

    Life: the creator constructs the server (it listens, with up to three
    attempts), adds its listeners, sets the idle time-out and starts the
    thread when ok is true; at the end it calls XstopServer, stops the thread
    and deletes the server. Retired processors may still be in the thread
    clean-up manager's queue then; they reach the server through a link the
    destructor cuts.

    Thread: the accept loop runs on the server's thread ("TCP Server Thread :"
    and the port), which also makes the "created" calls; processors call the
    listeners with messages on their own threads, several at a time; the
    network timer's tick (message thread) retires idle and closed processors
    and makes the "removed" calls under the server lock; pushes and the stop
    come from any thread. Listeners may be added and removed at any time,
    though not from inside their own calls. Failures are returned (false) and
    logged; nothing is thrown.
*/
class XTCPServer final : public juce::Thread,
                         public XServerProcessListener,
                         public XNetworkTimerListener
{
public:
    /** The most connections one server serves at a time. */
    static constexpr int maximumConnections = 64;

    /** The idle time-out a new server has. */
    static constexpr int defaultIdleTimeoutMilliseconds = 10000;

    /** Creates the listening socket on the port with up to three attempts
        (each failure logged, then a pause); ok tells whether it listens. The
        thread is not started. */
    XTCPServer (int port, int processorKind, bool& ok, const TCPServerSettings& settings = {});

    /** Stops the thread if it still runs, cuts the processors' link, stops and
        deletes the processors still listed and closes the listening socket. */
    ~XTCPServer() override;

    //==============================================================================
    /** Adds a listener (ignored when null or present) or removes its first entry. */
    void XaddListener (XServerListener* listener);
    void XremoveListener (XServerListener* listener);

    /** Milliseconds of silence after which a connection is closed; 0 or less
        turns idle handling off, so that not even closed connections are
        retired by the tick. */
    void XsetIdleTimeout (int milliseconds) noexcept   { idleTimeout = milliseconds; }
    int getIdleTimeout() const noexcept                { return idleTimeout; }

    /** Queues the bytes on every connection in list order (every one is
        tried; none waits for its peer); true when all took them, also with no
        connection. False, logged, without a listening socket. */
    bool XsendMessageToAllConnections (const void* bytes, int length);

    /** Queues the bytes on the first connection with the ID; false when there
        is none or no listening socket. */
    bool XsendMessageToConnection (int connectionId, const void* bytes, int length);

    /** Stops and deletes every processor (no "removed" calls), waiting up to
        120 s for each, and ends the accept loop. The processors are stopped
        outside the server lock, which the tick needs. */
    void XstopServer();

    //==============================================================================
    /** The accept loop. */
    void run() override;

    /** Passes a message to every listener, last registered first. Called on processor threads. */
    void XincomingTCPMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                     juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) override;

    /** A TCP server receives no UDP messages: logs an error line. */
    void XincomingUDPMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    /** The idle tick; the network timer calls it once a second, tests directly.
        When a push holds the server lock the tick passes its turn rather
        than wait on the message thread. */
    void XnetworkTimerCallback() override;

    //==============================================================================
    int getPort() const noexcept                { return port; }
    bool isListening() const;
    int getNumConnections() const;

    /** The listed processors; valid only while the caller knows none is retired. */
    juce::Array<XTCPProcessor*> getProcessors() const;

private:
    /** Creates the kind's processor for an accepted socket, lists it and tells
        the listeners; null (the socket then closed) when it cannot be made. */
    XTCPProcessor* xcreateProcessor (std::unique_ptr<juce::StreamingSocket> accepted);

    /** Unlists a processor, tells the listeners and hands it to the clean-up manager. */
    void xremoveProcessor (XTCPProcessor* processor);

    bool listen (const TCPServerSettings& settings);
    bool waitForConnection();
    void acceptOne();
    bool makeRoomForConnection();
    int countConnectionsFrom (const juce::String& peer) const;
    void startListedProcessor (XTCPProcessor* processor);
    void wakeAcceptLoop();

    const int port;
    const int processorKind;
    const juce::String bindAddress;
    const int maximumConnectionsPerPeer;
    const int incompleteMessageMilliseconds;
    const int messagePauseMilliseconds;
    std::atomic<int> idleTimeout { defaultIdleTimeoutMilliseconds };
    std::atomic<bool> stop { false };

    // Held by the accept thread for one whole acceptance, so that a stop never
    // deletes a processor that is still being created and started.
    juce::CriticalSection acceptLock;

    mutable juce::CriticalSection serverLock;   // the processor list and the listening socket
    std::unique_ptr<juce::StreamingSocket> socket;
    juce::OwnedArray<XTCPProcessor> processors;
    std::shared_ptr<ProcessListenerLink> link;

    LockedListenerList<XServerListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (XTCPServer)
};
