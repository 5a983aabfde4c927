/*
 * Runs a TCP listener whose accept thread turns each admitted connection into a processor with its
 * own thread, and relays the processors' messages to the registered listeners. The constructor
 * opens the listening socket; run polls it, and acceptOne checks the stop flag, the peer's share
 * and the total before it creates, announces and starts a processor. serverLock guards the
 * processor list; acceptLock, taken first where both are needed, keeps a stop out of an acceptance
 * in progress. Processors leave the list through xremoveProcessor, which tells the listeners, or
 * in bulk through XstopServer and the destructor, which do not.
 */
#include "transport/XTCPServer.h"

#include "foundation/ThreadNaming.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/XThreadCancellation.h"

namespace
{
    constexpr int listenAttempts = 3;
    // Bounds how long the idle accept loop takes to notice a stop: it looks at its flags between
    // two polls.
    constexpr int acceptPollMilliseconds = 100;
    constexpr int wakeUpConnectMilliseconds = 3000;
    constexpr int processorStopMilliseconds = 120000;
    constexpr int threadStopMilliseconds = 10000;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Accepts 1 to 65535. Port 0 would let the system pick a free port, while wakeAcceptLoop and
    // the log lines use the configured number.
    bool isValidPort (int port) noexcept
    {
        return port > 0 && port < 65536;
    }
}

//==============================================================================
XTCPServer::XTCPServer (int listenPort, int kind, bool& ok, const TCPServerSettings& settings)
    : juce::Thread ("TCP Server Thread :" + juce::String (listenPort)),
      port (listenPort),
      processorKind (kind),
      bindAddress (settings.bindAddress),
      maximumConnectionsPerPeer (settings.maximumConnectionsPerPeer),
      incompleteMessageMilliseconds (settings.incompleteMessageMilliseconds),
      messagePauseMilliseconds (settings.messagePauseMilliseconds),
      link (std::make_shared<ProcessListenerLink> (*this))
{
    logError ("XTCPServer->XTCPServer: In New XTCPServer before new Streaming Socket port : " + juce::String (port));
    ok = listen (settings);
}

XTCPServer::~XTCPServer()
{
    // Set before the thread is signalled, so that an acceptance already under way also sees it and
    // drops its connection.
    stop = true;
    signalThreadShouldExit();
    notify();
    // Must come before the socket is reset below: the accept loop uses the socket without taking
    // serverLock.
    stopThread (threadStopMilliseconds);

    // Retired processors still queued for the clean-up manager call nobody from now on.
    link->cut();

    juce::OwnedArray<XTCPProcessor> left;

    {
        const juce::ScopedLock sl (serverLock);
        // Only the swap needs the lock. The processors are deleted after it is released, so that
        // nobody waiting for serverLock has to wait for their destruction too.
        left.swapWith (processors);
    }

    left.clear();

    const juce::ScopedLock sl (serverLock);

    if (socket != nullptr)
        socket->close();

    socket.reset();
}

bool XTCPServer::listen (const TCPServerSettings& settings)
{
    auto listener = std::make_unique<juce::StreamingSocket>();
    bool ok = false;

    logError ("XTCPServer->XTCPServer: Trying to Listen on Port : " + juce::String (port));

    // Counts down, so the logged retry count reads 3, 2, 1. The pause follows the last failure as
    // well: with the default 1000 ms, a port that stays taken, or an invalid one such as 70000,
    // blocks the constructor for at least 3 s.
    for (int count = listenAttempts; count > 0 && ! ok; --count)
    {
        if (isValidPort (port) && listener->createListener (port, bindAddress))
        {
            logError ("XTCPServer->XTCPServer: Port listen successful on Port : " + juce::String (port));
            ok = true;
        }
        else
        {
            logError ("XTCPServer->XTCPServer: ****** Listen failed on Port : " + juce::String (port)
                      + "  retry count : " + juce::String (count));
            listener->close();
            juce::Thread::sleep (settings.listenRetryMilliseconds);
        }
    }

    logError ("XTCPServer->XTCPServer: Server setup completed on Port : " + juce::String (port)
              + (ok ? "  SUCCESSFUL" : " *** FAILED ***"));

    // A server that does not listen has no socket: its stop must not connect to
    // whoever else holds the port.
    const juce::ScopedLock sl (serverLock);

    if (ok)
        socket = std::move (listener);

    return ok;
}

//==============================================================================
void XTCPServer::XaddListener (XServerListener* listener)
{
    listeners.add (listener);
}

void XTCPServer::XremoveListener (XServerListener* listener)
{
    listeners.remove (listener);
}

// Tells whether the constructor got its port. It stays true after XstopServer, because only the
// destructor resets the socket.
bool XTCPServer::isListening() const
{
    const juce::ScopedLock sl (serverLock);
    return socket != nullptr;
}

int XTCPServer::getNumConnections() const
{
    const juce::ScopedLock sl (serverLock);
    return processors.size();
}

juce::Array<XTCPProcessor*> XTCPServer::getProcessors() const
{
    const juce::ScopedLock sl (serverLock);
    juce::Array<XTCPProcessor*> listed;

    for (auto* processor : processors)
        listed.add (processor);

    return listed;
}

//==============================================================================
bool XTCPServer::XsendMessageToAllConnections (const void* bytes, int length)
{
    // Held for the whole round, so that no processor can be unlisted and handed over while the
    // loop still uses it.
    const juce::ScopedLock sl (serverLock);

    if (socket == nullptr)
    {
        logError ("XTCPServer->XsendMessageToAllConnections: No socket to send on port " + juce::String (port));
        return false;
    }

    bool allSent = true;

    // The send stands to the left of &&, so an earlier failure does not skip it: with results
    // true, false, true all three connections are tried and the method returns false.
    for (auto* processor : processors)
        allSent = processor->XsendMessage (bytes, length) && allSent;

    return allSent;
}

bool XTCPServer::XsendMessageToConnection (int connectionId, const void* bytes, int length)
{
    const juce::ScopedLock sl (serverLock);

    if (socket == nullptr)
        return false;

    for (auto* processor : processors)
        if (processor->XgetConnectionID() == connectionId)
            return processor->XsendMessage (bytes, length);

    return false;
}

// Empties the list in one step and then stops the processors one after the other, so the waits add
// up: three that each use their full 120 s take 360 s. A second call finds an empty list and only
// repeats the wake-up.
void XTCPServer::XstopServer()
{
    juce::OwnedArray<XTCPProcessor> stopping;

    {
        // The same order as in acceptOne, which takes serverLock while it holds acceptLock; the
        // reverse order here could deadlock. Waiting for acceptLock also lets a running acceptance
        // finish, so its processor is listed and gets stopped below.
        const juce::ScopedLock al (acceptLock);
        const juce::ScopedLock sl (serverLock);

        if (socket == nullptr)
        {
            logError ("XTCPServer->XstopServer: No socket to stop on port " + juce::String (port));
            return;
        }

        stop = true;
        // From here neither the tick nor a push finds these processors, so this method alone
        // decides when they are deleted.
        stopping.swapWith (processors);
    }

    // Outside the server lock: a processor may take up to 120 s, and the tick needs the lock.
    for (auto* processor : stopping)
    {
        processor->XstopProcessor();
        processor->stopThread (processorStopMilliseconds);
    }

    stopping.clear();
    // Needed only for an accept that blocks in waitForNextConnection. A loop that is still polling
    // sees the stop flag by itself.
    wakeAcceptLoop();
}

void XTCPServer::wakeAcceptLoop()
{
    // A listener on all addresses is reached through loopback, as the wildcard is no proper
    // destination. One bound to a specific address has to be called there, because it does not
    // answer on loopback.
    const auto address = bindAddress.isEmpty() || bindAddress == "0.0.0.0" ? juce::String ("127.0.0.1") : bindAddress;

    juce::StreamingSocket wakeUp;

    // The connection itself does the work: it makes the blocked accept return, after which
    // acceptOne sees the stop flag and discards it. No data is sent, and a failed connect is
    // ignored.
    if (wakeUp.connect (address, port, wakeUpConnectMilliseconds))
        wakeUp.close();
}

//==============================================================================
void XTCPServer::run()
{
    // Its name is longer than the system keeps: cut, not left as its creator's.
    XUtility::nameCurrentThread (getThreadName());

    if (! isListening())
    {
        logError ("XTCPServer->run: Not able to run TCP Server Thread on port " + juce::String (port));
        return;
    }

    // The stop flag is not cleared here: a stop made before the thread got this far still counts.
    logError ("XTCPServer->run: starting TCP Server processing for port " + juce::String (port));

    // The tick that retires idle connections reaches this server only from here until the loop has
    // ended.
    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XaddListener (this);

    // Either flag ends the loop: the thread's own exit signal comes from stopThread, the stop flag
    // from XstopServer, which does not signal the thread.
    while (! threadShouldExit() && ! stop)
    {
        try
        {
            // Every connection brings this line: a peer that connects and leaves in a loop must not flood the log.
            XUtility::XlogNetworkError (XUtility::XlogError, "TCP port " + juce::String (port), "waiting",
                                        "XTCPServer->run: waiting for new connection from port " + juce::String (port));

            if (waitForConnection())
                acceptOne();
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            // An ordinary exception costs only the current acceptance; the loop goes on with the
            // next connection.
            logError ("XTCPServer->run: Exception detected! Skipping message...");
        }
    }

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);

    logError ("XTCPServer->run: Stopped TCP Server Thread on port " + juce::String (port));
}

bool XTCPServer::waitForConnection()
{
    // The listening socket changes only in the destructor, after this thread has ended.
    while (! threadShouldExit() && ! stop)
    {
        // JUCE returns 1 when a connection is pending, 0 when the time is up and -1 on an error.
        const int ready = socket->waitUntilReady (true, acceptPollMilliseconds);

        if (ready == 1)
            return true;

        // An error may come back at once, without using up the poll time. This pause keeps the
        // loop from spinning, and notify can cut it short.
        if (ready < 0)
            wait (acceptPollMilliseconds);
    }

    return false;
}

// Takes one pending connection through all admission checks. Until it is moved into a processor
// the local unique_ptr owns the socket, so each early return closes the connection.
void XTCPServer::acceptOne()
{
    // Not under the accept lock: should the connection vanish before it is
    // taken, the accept waits until the stop's wake-up connection arrives.
    std::unique_ptr<juce::StreamingSocket> accepted (socket->waitForNextConnection());
    XUtility::XlogNetworkError (XUtility::XlogError, "TCP port " + juce::String (port), "detected",
                                "XTCPServer->run: detected new connection from port " + juce::String (port));

    if (accepted == nullptr)
        return;

    const juce::ScopedLock al (acceptLock);

    // Tested under acceptLock, where XstopServer sets it: a connection that gets past this point
    // is listed before the stop can empty the list. The stop's own wake-up connection ends here.
    if (stop)
        return;

    const auto peer = accepted->getHostName();

    // With a limit of 4, a peer holding 3 open connections gets its fourth, and the next one is
    // refused.
    if (countConnectionsFrom (peer) >= maximumConnectionsPerPeer)
    {
        XUtility::XlogNetworkError (XUtility::XlogError, peer, "connections per peer",
                                    "XTCPServer->run: " + peer + " holds " + juce::String (maximumConnectionsPerPeer)
                                        + " connections on port " + juce::String (port) + " already. Connection closed.");
        return;
    }

    if (! makeRoomForConnection())
    {
        logError ("XTCPServer->run: Connection limit of " + juce::String (maximumConnections)
                  + " reached on port " + juce::String (port) + ". Connection from "
                  + accepted->getHostName() + " closed.");
        return;
    }

    auto* processor = xcreateProcessor (std::move (accepted));

    if (processor == nullptr)
    {
        logError ("XTCPServer->run: Cannot create TCP Processor on port " + juce::String (port));
        return;
    }

    // Comes after the "created" calls made in xcreateProcessor, so listeners know the connection
    // before its thread starts.
    startListedProcessor (processor);
}

// Skips connections that are closed but not yet retired, so a peer that reconnects is not held
// back by its own dead entries.
int XTCPServer::countConnectionsFrom (const juce::String& peer) const
{
    const juce::ScopedLock sl (serverLock);
    int count = 0;

    for (auto* processor : processors)
        if (! processor->isClosed() && processor->getPeerAddress() == peer)
            ++count;

    return count;
}

// Retires closed processors only when the list is full. With 64 listed and 2 of them closed, 62
// remain and there is room; with 64 open ones the answer is false.
bool XTCPServer::makeRoomForConnection()
{
    const juce::ScopedLock sl (serverLock);

    if (processors.size() < maximumConnections)
        return true;

    // Runs backwards because a removal shifts only the entries behind it, which have been checked
    // already. xremoveProcessor locks serverLock again, which JUCE's re-entrant CriticalSection
    // allows.
    for (int i = processors.size(); --i >= 0;)
        if (processors.getUnchecked (i)->isClosed())
            xremoveProcessor (processors.getUnchecked (i));

    return processors.size() < maximumConnections;
}

// The pointer may be stale by now. The contains test compares addresses without touching the
// object, and the lock keeps the processor listed until startThread returns.
void XTCPServer::startListedProcessor (XTCPProcessor* processor)
{
    const juce::ScopedLock sl (serverLock);

    // The tick may have retired it meanwhile.
    if (processors.contains (processor) && ! processor->startThread())
        xremoveProcessor (processor);
}

XTCPProcessor* XTCPServer::xcreateProcessor (std::unique_ptr<juce::StreamingSocket> accepted)
{
    std::unique_ptr<XTCPProcessor> created;

    try
    {
        switch (processorKind)
        {
            case 1:  created = std::make_unique<XTCPDravikProcessor> (std::move (accepted), link); break;
            case 4:  created = std::make_unique<XTCPControllerProcessor> (std::move (accepted), link); break;
            case 5:  created = std::make_unique<XTCPDravik3rdPartyControlProcessor> (std::move (accepted), link); break;
            default: created = std::make_unique<XTCPHalvoranProcessor> (std::move (accepted), link); break;
        }
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        return nullptr;
    }

    auto* processor = created.get();
    // Both limits are set before the processor is listed and its thread started, so it never runs
    // with other values.
    processor->setIncompleteMessageLimit (incompleteMessageMilliseconds);
    processor->setMessagePause (messagePauseMilliseconds);

    {
        const juce::ScopedLock sl (serverLock);
        // Ownership passes to the list here; the raw pointer taken above is what the rest of the
        // method uses.
        processors.add (created.release());
    }

    // Called after serverLock is released and with the processor listed, so a handler already
    // finds it through getProcessors.
    listeners.call ([processor] (XServerListener& listener)
    {
        listener.XtcpConnectionCreatedHandler (processor, processor->XgetPort());
    });

    return processor;
}

void XTCPServer::xremoveProcessor (XTCPProcessor* processor)
{
    XUtility::XlogMessage (XUtility::XlogDebug, "XTCPServer->xremoveProcessor: Removing processor from TCP Server");

    std::unique_ptr<juce::Thread> removed;

    {
        const juce::ScopedLock sl (serverLock);
        const int index = processors.indexOf (processor);

        // Someone else has retired it already. Returning here keeps the "removed" calls to one
        // round per processor.
        if (index < 0)
            return;

        // Takes the processor out of the list without deleting it, so it is still alive for the
        // listener calls below.
        removed.reset (processors.removeAndReturn (index));
    }

    listeners.call ([processor] (XServerListener& listener)
    {
        listener.XtcpConnectionRemovedHandler (processor, processor->XgetPort());
    });

    // Has to be last: ownership goes to the clean-up manager, and the pointer must not be used
    // afterwards.
    XNetworkThreadCleanupManager::handOver (std::move (removed));
}

//==============================================================================
void XTCPServer::XincomingTCPMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result)
{
    // Takes no serverLock, so a handler at work does not hold up accepts or pushes. Every listener
    // gets the same reply, replyLength and result, so a later one meets what an earlier one left
    // there.
    listeners.call ([&] (XServerListener& listener)
    {
        listener.XtcpMessageHandler (connectionId, message, length, reply, replyLength, result);
    });
}

void XTCPServer::XincomingUDPMessageHandler (const juce::MemoryBlock&, int, juce::uint8&)
{
    logError ("XTCPServer->XincomingUDPMessageHandler: Unexpected UDP message");
}

void XTCPServer::XnetworkTimerCallback()
{
    // Read once, so that the test and the whole round use one value even if XsetIdleTimeout is
    // called meanwhile.
    const int timeout = idleTimeout;

    if (timeout <= 0)
        return;

    const juce::ScopedTryLock sl (serverLock);

    if (! sl.isLocked())
        return;

    // A removal moves the next processor into its place: that one is looked at on the next tick.
    for (int i = 0; i < processors.size(); ++i)
    {
        auto* processor = processors.getUnchecked (i);

        if (processor->countIdleTick (timeout))
            xremoveProcessor (processor);
    }
}
