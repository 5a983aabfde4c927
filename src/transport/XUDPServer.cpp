#include "transport/XUDPServer.h"

#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/PeerFaultLog.h"
#include "transport/XThreadCancellation.h"

#include "foundation/XLog.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace
{
    constexpr int pollMilliseconds = 20;
    constexpr int sendReadyMilliseconds = 3000;

    // After a wait with nothing held, the datagrams of this long are read
    // together: fewer wake-ups for a steady stream (heartbeats), and no frame
    // rule is touched, as nothing held waits on them.
    constexpr int gatherMilliseconds = 15;

    // The stream counts as steady but sparse (and is gathered) below 1500
    // datagrams a second: counted per 100 ms.
    constexpr int rateWindowMilliseconds = 100;
    constexpr int sparseDatagramsPerWindow = 150;

    // On a poller, a stream of at least 200 datagrams a second (a large
    // site's heartbeats) is read once per poller time step; a thinner one
    // wakes a pass per datagram, so that a reply is not held back.
    constexpr int denseDatagramsPerWindow = 20;

    // Every server reads datagrams of at most this size; a larger one is seen as too large and dropped.
    constexpr int slotBytes = XUDPServer::XmaximumDatagramSize;

    // Large enough for any UDP datagram, so that an oversized one is seen whole and dropped.
    constexpr int largestDatagram = 65536;

    // Full reads one pass of a server on a poller takes: a flood must not keep
    // a thread of the poller for itself (the socket, still readable, asks for
    // the next pass at once).
    constexpr int readsPerPass = 8;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    juce::String quoted (int value)
    {
        return "\"" + juce::String (value) + "\"";
    }
}

//==============================================================================
/**
    The datagrams one read of the socket fetched (recvmmsg), taken out one by
    one by the run loop. Also the server's wake-up handle, which a stop
    signals so that a wait for the network ends at once.
*/
class XUDPServer::Inbox
{
public:
    Inbox()
        : storage ((size_t) (XdatagramsPerRead * slotBytes)),
          vectors ((size_t) XdatagramsPerRead),
          senders ((size_t) XdatagramsPerRead),
          headers ((size_t) XdatagramsPerRead)
    {
        for (size_t i = 0; i < vectors.size(); ++i)
        {
            vectors[i].iov_base = storage + i * (size_t) slotBytes;
            vectors[i].iov_len = (size_t) slotBytes;
        }
    }

    ~Inbox()
    {
        if (wakeHandle >= 0)
            ::close (wakeHandle);
    }

    bool hasDatagram() const noexcept      { return next < count; }
    int size() const noexcept              { return count; }

    /** Whether the last fill took as many datagrams as it could: more may be waiting. */
    bool wasLastFillFull() const noexcept  { return count == XdatagramsPerRead; }

    /** Fetches the datagrams waiting on the socket, without waiting; how many. */
    int fill (int handle)
    {
        for (size_t i = 0; i < headers.size(); ++i)
        {
            headers[i] = {};
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
            headers[i].msg_hdr.msg_name = &senders[i];
            headers[i].msg_hdr.msg_namelen = sizeof (sockaddr_in);
        }

        const int got = ::recvmmsg (handle, headers.data(), (unsigned int) headers.size(), MSG_DONTWAIT, nullptr);
        count = juce::jmax (0, got);
        next = 0;
        return count;
    }

    /** Copies the next datagram to destination when it fits; its size, or 0
        when it does not (it is then dropped). Its sender's IPv4 address goes
        to source (null when it came otherwise). */
    int take (void* destination, int space, juce::IPAddress& source)
    {
        const auto& header = headers[(size_t) next];
        const auto& sender = senders[(size_t) next];
        const auto* bytes = static_cast<const juce::uint8*> (vectors[(size_t) next].iov_base);
        ++next;

        source = header.msg_hdr.msg_namelen == sizeof (sockaddr_in) && sender.sin_family == AF_INET
                     ? juce::IPAddress (reinterpret_cast<const juce::uint8*> (&sender.sin_addr.s_addr))
                     : juce::IPAddress();

        const int size = (int) header.msg_len;

        if ((header.msg_hdr.msg_flags & MSG_TRUNC) != 0 || size <= 0 || size > space)
            return 0;

        std::memcpy (destination, bytes, (size_t) size);
        return size;
    }

    void clear() noexcept { count = next = 0; }

    const int wakeHandle = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

private:
    juce::HeapBlock<juce::uint8> storage;
    std::vector<iovec> vectors;
    std::vector<sockaddr_in> senders;
    std::vector<mmsghdr> headers;
    int count = 0;
    int next = 0;
};

XUDPServer::XUDPServer (int localPort, bool& outcome, bool allowBroadcast)
    : juce::Thread ("UDP Server Thread :" + juce::String (localPort)),
      serverPort (localPort),
      link (std::make_shared<ProcessListenerLink> (*this)),
      receiveScratch ((size_t) largestDatagram),
      inbox (std::make_unique<Inbox>())
{
    outcome = false;
    socket = std::make_unique<juce::DatagramSocket> (allowBroadcast);

    if (socket->getRawSocketHandle() >= 0
        && juce::isPositiveAndBelow (serverPort, 65536))
    {
        socket->setEnablePortReuse (true);
        outcome = socket->bindToPort (serverPort, {});
    }

    if (! outcome)
    {
        logError ("XUDPServer->XUDPServer: Cannot create datagram and bind to port " + juce::String (serverPort) + ". Abort!");
        socket.reset();
    }
}

int XUDPServer::XrequestReceiveBuffer (int bytes)
{
    if (socket == nullptr || socket->getRawSocketHandle() < 0)
        return 0;

    const int handle = socket->getRawSocketHandle();

    // Past the system's limit only with the right to; otherwise up to that limit.
    if (::setsockopt (handle, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof (bytes)) != 0)
        ::setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof (bytes));

    int granted = 0;
    socklen_t length = sizeof (granted);
    return ::getsockopt (handle, SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0 ? granted : 0;
}

XUDPServer::~XUDPServer()
{
    link->cut();
    jassert (! isThreadRunning());

    const juce::ScopedLock sl (poolLock);
    pool.clear();
}

//==============================================================================
bool XUDPServer::XsendMessage (const juce::String& address, int peerPort, const void* bytes, int length)
{
    if (length > XmaximumDatagramSize)
    {
        logError ("XUDPServer->XsendMessage: Message size " + quoted (length) + " exceed system maximum of "
                  + quoted (XmaximumDatagramSize));
        return false;
    }

    const auto peer = address + ":" + juce::String (peerPort);
    int result = 0;

    try
    {
        if (socket != nullptr && length >= 0 && (bytes != nullptr || length == 0)
            && juce::isPositiveAndBelow (peerPort, 65536))
        {
            // A busy read lock or an error does not stop the write; only a time-out does.
            const bool timedOut = socket->getRawSocketHandle() >= 0
                                  && socket->waitUntilReady (false, sendReadyMilliseconds) == 0;

            if (! timedOut)
            {
                // JUCE caches the last peer's address in the socket: one sender at a time.
                const juce::ScopedLock sl (sendLock);
                result = socket->write (address, peerPort, bytes, length);

                if (result == length)
                    return true;
            }
        }
        else if (socket != nullptr)
        {
            result = -1;
        }
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logError ("XUDPServer->XsendMessage: Exception writing UDP message to " + peer + " : error=" + juce::String (result));
        logError ("XUDPServer->XsendMessage: Error sending to UDP port " + peer);
        return false;
    }

    logError ("XUDPServer->XsendMessage: Error writing UDP message to " + peer + " : error=" + juce::String (result));
    logError ("XUDPServer->XsendMessage: Error sending to UDP port " + peer);
    return false;
}

void XUDPServer::XstopServer()
{
    {
        const juce::ScopedLock sl (poolLock);

        if (socket == nullptr)
        {
            logError ("XUDPServer->XstopServer: No socket to stop on port " + juce::String (serverPort));
            return;
        }

        // The clean-up manager's stop signals them.
        while (! pool.isEmpty())
            XNetworkThreadCleanupManager::handOver (std::unique_ptr<juce::Thread> (pool.removeAndReturn (0)));

        stopFlag = true;
        notify();
        wakeRunLoop();
    }

    // Outside the pool lock, which a pass under way may be waiting for.
    leavePoller();
}

bool XUDPServer::XstartServing (std::shared_ptr<SocketPoller> poller)
{
    // The seat is taken once: a server stopped is not started again.
    if (datagramHandler == nullptr || poller == nullptr || isThreadRunning() || servedBefore.exchange (true))
        return false;

    if (! xbeginRun (datagramClass))
        return false;

    passBuffer.allocate ((size_t) datagramBufferSize, false);
    serving = true;
    seat.take (std::move (poller), { 0.0, true });
    return true;
}

void XUDPServer::leavePoller()
{
    if (! serving.exchange (false))
        return;

    seat.leave();

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);
}

SocketPoller::Next XUDPServer::servePass (bool)
{
    if (stopFlag || socket == nullptr)
        return {};

    const int handle = socket->getRawSocketHandle();
    bool readSome = false;

    for (int read = 0; read < readsPerPass && ! stopFlag; ++read)
    {
        const int fetched = inbox->fill (handle);

        if (fetched <= 0)
            break;

        countDatagrams (fetched);
        readSome = true;

        // The messages of one read go to the processors together.
        gathering = true;

        while (inbox->hasDatagram())
        {
            const int size = inbox->take (passBuffer, datagramBufferSize, lastSource);

            try
            {
                if (size > 0)
                    datagramHandler (passBuffer, size);
            }
            catch (...)
            {
                xlogException (datagramClass);
            }
        }

        xhandOverQueued();

        if (! inbox->wasLastFillFull())
            break;
    }

    lastSource = {};
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (rebalanceAt > 0.0 && now >= rebalanceAt)
        rebalance();

    // While a dense stream keeps coming, the next pass reads what has
    // gathered meanwhile instead of waking for each datagram; after a pass
    // that found nothing, the first datagram wakes the next at once, and a
    // pass that left a burst waiting (still readable) comes back at once.
    if (readSome && ! inbox->wasLastFillFull() && datagramsInLastWindow >= denseDatagramsPerWindow)
    {
        const auto gathered = now + gatherMilliseconds;
        return { rebalanceAt > 0.0 ? juce::jmin (rebalanceAt, gathered) : gathered, false };
    }

    return { rebalanceAt, true };
}

int XUDPServer::getSocketHandle() const
{
    return socket != nullptr ? socket->getRawSocketHandle() : -1;
}

void XUDPServer::logNotAbleToRun() const
{
    logNotAbleToRunAs (datagramClass);
}

void XUDPServer::logNotAbleToRunAs (const char* className) const
{
    logError (juce::String (className) + "->run: Not able to run UDP Server Thread on port " + juce::String (serverPort));
}

void XUDPServer::wakeRunLoop()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (inbox->wakeHandle, &one, sizeof (one));
}

void XUDPServer::XaddServerListener (XServerListener* listener)
{
    listeners.add (listener);
}

void XUDPServer::XremoveServerListener (XServerListener* listener)
{
    listeners.remove (listener);
}

void XUDPServer::XaddMessageFilterListener (XMessageFilterListener* filter)
{
    filters.add (filter);
}

void XUDPServer::XremoveMessageFilterListener (XMessageFilterListener* filter)
{
    filters.remove (filter);
}

void XUDPServer::XenableMessageFilter()
{
    filterEnabled = true;
}

int XUDPServer::XgetBoundPort() const
{
    if (socket == nullptr)
        return 0;

    return socket->getBoundPort();
}

int XUDPServer::XgetProcessorCount() const
{
    const juce::ScopedLock sl (poolLock);
    return pool.size();
}

//==============================================================================
void XUDPServer::XincomingTCPMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&)
{
    logError ("XUDPServer->XincomingTCPMessageHandler: Unexpected TCP message");
}

void XUDPServer::XincomingUDPMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result)
{
    listeners.call ([&] (XServerListener& listener)
    {
        listener.XudpMessageHandler (message, length, result);
    });
}

void XUDPServer::XnetworkTimerCallback()
{
    // The receiving thread holds the pool lock while it hands a datagram on,
    // which waits for a busy processor: the tick (message thread) passes its
    // turn rather than wait for the network.
    const juce::ScopedTryLock sl (poolLock);

    if (! sl.isLocked())
        return;

    for (int i = 0; i < pool.size();)
    {
        auto* processor = pool.getUnchecked (i);

        if (processor->XcheckIdle())
        {
            processor->XsignalStop();
            XNetworkThreadCleanupManager::handOver (std::unique_ptr<juce::Thread> (pool.removeAndReturn (i)));
        }
        else
        {
            ++i;
        }
    }
}

//==============================================================================
bool XUDPServer::xassignProcessor (const void* bytes, int length, const juce::IPAddress& source)
{
    if (length < 0 || (bytes == nullptr && length > 0))
        return false;

    if (gathering)
    {
        queued.add (bytes, length, source);
        return true;
    }

    UDPMessageBatch one;
    one.add (bytes, length, source);
    return assignBatch (one, false);
}

void XUDPServer::xhandOverQueued()
{
    gathering = false;

    if (queued.isEmpty())
        return;

    // A batch of one that finds no processor is logged here; a larger one per message as it is dropped.
    const bool single = queued.size() == 1;

    if (! assignBatch (queued, true) && single)
        xlogSkipped (runningClass);

    queued.clear();

    if (rebalanceAt == 0.0)
        rebalanceAt = juce::Time::getMillisecondCounterHiRes() + XUDPProcessor::stuckMilliseconds;
}

void XUDPServer::rebalance()
{
    UDPMessageBatch moved;
    bool stillWaiting = false;

    {
        const juce::ScopedLock sl (poolLock);

        for (auto* processor : pool)
        {
            // With the pool full there is no processor of their own to go to.
            if (pool.size() < XmaximumProcessors)
                processor->takeHeldUpMessages (moved);

            stillWaiting = stillWaiting || processor->hasWaitingMessages();
        }
    }

    // Messages stuck behind a slow listener go to processors of their own,
    // one each, as when they find every processor busy.
    for (int i = 0; i < moved.size(); ++i)
    {
        UDPMessageBatch one;
        one.add (moved.getData (i), moved.getLength (i), moved.getSource (i));

        if (! assignBatch (one, false))
            xlogSkipped (runningClass);
    }

    rebalanceAt = stillWaiting ? juce::Time::getMillisecondCounterHiRes() + XUDPProcessor::stuckMilliseconds : 0.0;
}

bool XUDPServer::assignBatch (UDPMessageBatch& batch, bool mayQueue)
{
    const juce::ScopedLock sl (poolLock);

    // An idle processor takes them all, or (mayQueue) one whose delivery is
    // not held up queues them behind its own.
    for (auto* processor : pool)
        if (processor->assignMessages (batch, mayQueue))
            return true;

    // No processor yet: one new processor takes them all.
    if (pool.isEmpty())
    {
        const int count = batch.size();

        if (startProcessor (batch))
            return true;

        for (int i = 0; count > 1 && i < count; ++i)
            xlogSkipped (runningClass);

        batch.clear();
        return false;
    }

    // Every processor is busy (a listener is slow): one new processor per
    // message, so that none waits behind another's slow delivery; with the
    // pool full, the message waits behind the processor with least to do.
    bool allTaken = true;

    for (int i = 0; i < batch.size(); ++i)
    {
        UDPMessageBatch one;
        one.add (batch.getData (i), batch.getLength (i), batch.getSource (i));

        if (! (pool.size() < XmaximumProcessors ? startProcessor (one) : queueBehindLeastBusy (one)))
        {
            allTaken = false;

            if (batch.size() > 1)
                xlogSkipped (runningClass);
        }
    }

    batch.clear();
    return allTaken;
}

bool XUDPServer::queueBehindLeastBusy (UDPMessageBatch& batch)
{
    XUDPProcessor* leastBusy = nullptr;
    int fewest = XUDPProcessor::maximumWaitingMessages;

    for (auto* processor : pool)
    {
        const int waiting = processor->getNumWaitingMessages();

        if (waiting < fewest)
        {
            leastBusy = processor;
            fewest = waiting;
        }
    }

    if (leastBusy != nullptr && leastBusy->queueMessages (batch))
        return true;

    XUtility::XlogMessageString (XUtility::XlogDebug,
                                 "XUDPServer::xassignProcessor: All " + juce::String (XmaximumProcessors)
                                     + " processors are busy and full. Message dropped.");
    return false;
}

bool XUDPServer::startProcessor (UDPMessageBatch& batch)
{
    if (pool.size() >= XmaximumProcessors)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug,
                                     "XUDPServer::xassignProcessor: All " + juce::String (XmaximumProcessors)
                                         + " processors are busy. Message dropped.");
        return false;
    }

    try
    {
        auto processor = std::make_unique<XUDPProcessor> (link);

        if (processor->assignMessages (batch) && processor->startThread())
        {
            pool.add (processor.release());
            return true;
        }
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
    }

    logError ("XUDPServer::xassignProcessor: Cannot create thread. Current pool size:" + juce::String (pool.size()));
    return false;
}

void XUDPServer::xremoveProcessor (XUDPProcessor* processor)
{
    if (processor == nullptr)
        return;

    processor->XsignalStop();

    const juce::ScopedLock sl (poolLock);
    const int index = pool.indexOf (processor);

    if (index >= 0)
        XNetworkThreadCleanupManager::handOver (std::unique_ptr<juce::Thread> (pool.removeAndReturn (index)));
}

bool XUDPServer::xbeginRun (const char* className)
{
    if (socket == nullptr)
    {
        logNotAbleToRunAs (className);
        return false;
    }

    stopFlag = false;
    runningClass = className;

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XaddListener (this);

    return true;
}

void XUDPServer::xendRun()
{
    xhandOverQueued();

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);
}

void XUDPServer::xsetDatagramHandling (const char* className, int bufferSize, DatagramHandler handler)
{
    datagramClass = className;
    datagramBufferSize = bufferSize;
    datagramHandler = std::move (handler);
}

void XUDPServer::xrunDatagramLoop()
{
    if (datagramHandler == nullptr || ! xbeginRun (datagramClass))
        return;

    juce::HeapBlock<juce::uint8> buffer ((size_t) datagramBufferSize);

    while (! threadShouldExit() && ! stopFlag)
    {
        try
        {
            const int received = xreceiveDatagram (buffer, datagramBufferSize, nullptr, idleWaitMilliseconds);

            if (received > 0)
                datagramHandler (buffer, received);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            xlogException (datagramClass);
        }
    }

    xendRun();
}

int XUDPServer::xreceiveDatagram (void* destination, int space, juce::String* sender, int waitMilliseconds)
{
    lastSource = {};

    if (sender == nullptr && inbox->hasDatagram())
    {
        gathering = true;
        return inbox->take (destination, space, lastSource);
    }

    const bool gatherAllowed = waitMilliseconds >= idleWaitMilliseconds;

    // Nothing is left of the last read: its messages go out before any wait.
    xhandOverQueued();

    if (rebalanceAt > 0.0)
    {
        const auto untilRebalance = rebalanceAt - juce::Time::getMillisecondCounterHiRes();

        if (untilRebalance <= 0.0)
            rebalance();
        else if (waitMilliseconds < 0 || untilRebalance < waitMilliseconds)
            waitMilliseconds = juce::jmax (1, juce::roundToInt (untilRebalance));
    }

    if (socket == nullptr || socket->getRawSocketHandle() < 0)
    {
        wait (pollMilliseconds);
        return 0;
    }

    if (stopFlag)
        return 0;

    if (sender != nullptr)
        return receiveOne (destination, space, sender, waitMilliseconds);

    const int handle = socket->getRawSocketHandle();

    const bool gather = gatherAllowed && isStreamSparse();
    int fetched = 0;

    // Under load datagrams are usually waiting already: they are taken
    // without the readiness wait. A sparse stream still flowing is read
    // after one pause, without waking for the readiness first.
    if (inbox->wasLastFillFull())
        fetched = inbox->fill (handle);
    else if (gather && isStreamFlowing())
    {
        pauseUnlessStopped (gatherMilliseconds);
        fetched = stopFlag ? 0 : inbox->fill (handle);
    }

    if (fetched == 0)
    {
        const int ready = waitForData (waitMilliseconds);

        if (ready > 0 && gather)
            pauseUnlessStopped (gatherMilliseconds);

        if (ready <= 0 || stopFlag || inbox->fill (handle) == 0)
            return 0;
    }

    countDatagrams (inbox->size());
    gathering = true;
    return inbox->take (destination, space, lastSource);
}

int XUDPServer::waitForData (int waitMilliseconds)
{
    pollfd handles[2] {};
    handles[0].fd = socket->getRawSocketHandle();
    handles[0].events = POLLIN;
    handles[1].fd = inbox->wakeHandle;
    handles[1].events = POLLIN;

    const int limit = waitMilliseconds < 0 ? idleWaitMilliseconds : juce::jmin (waitMilliseconds, idleWaitMilliseconds);
    const int result = ::poll (handles, 2, limit);

    if ((handles[1].revents & POLLIN) != 0)
    {
        std::uint64_t drained = 0;
        [[maybe_unused]] const auto read = ::read (inbox->wakeHandle, &drained, sizeof (drained));
    }

    if (result < 0)
    {
        wait (pollMilliseconds);
        return -1;
    }

    return (handles[0].revents & (POLLIN | POLLERR)) != 0 ? 1 : 0;
}

void XUDPServer::countDatagrams (int count)
{
    const auto time = juce::Time::getMillisecondCounterHiRes();

    if (time - rateWindowStart >= rateWindowMilliseconds)
    {
        // A window cut by a pause of the stream says nothing of its rate: the last one stands.
        if (time - rateWindowStart < 2 * rateWindowMilliseconds)
            datagramsInLastWindow = datagramsInWindow;

        datagramsInWindow = 0;
        rateWindowStart = time;
    }

    datagramsInWindow += count;
    lastDatagramsAt = time;
}

bool XUDPServer::isStreamFlowing() const noexcept
{
    return juce::Time::getMillisecondCounterHiRes() - lastDatagramsAt < 2 * gatherMilliseconds;
}

bool XUDPServer::isStreamSparse() const noexcept
{
    return datagramsInLastWindow < sparseDatagramsPerWindow;
}

void XUDPServer::pauseUnlessStopped (int milliseconds)
{
    pollfd wakeUp {};
    wakeUp.fd = inbox->wakeHandle;
    wakeUp.events = POLLIN;
    ::poll (&wakeUp, 1, milliseconds);
}

int XUDPServer::receiveOne (void* destination, int space, juce::String* sender, int waitMilliseconds)
{
    juce::String senderAddress;
    int senderPort = 0;

    const auto readWaiting = [&]
    {
        return socket->read (receiveScratch, largestDatagram, false, senderAddress, senderPort);
    };

    int received = readWaiting();

    if (received <= 0)
    {
        const int ready = socket->waitUntilReady (true, juce::jmax (0, waitMilliseconds));

        if (ready < 0)
        {
            // The read lock is busy with a send's wait (or the socket failed): don't spin.
            wait (pollMilliseconds);
            return 0;
        }

        if (ready == 0 || stopFlag)
            return 0;

        received = readWaiting();
    }

    if (received <= 0 || received > space)
        return 0;

    std::memcpy (destination, receiveScratch, (size_t) received);
    *sender = senderAddress;
    lastSource = juce::IPAddress (senderAddress);
    return received;
}

bool XUDPServer::xfilterMessage (const juce::uint8* message, int length)
{
    bool skip = false;

    filters.call ([&] (XMessageFilterListener& filter)
    {
        filter.XfilterMessage (0, message, length, skip);
    });

    return skip;
}

void XUDPServer::xlogSkipped (const char* className)
{
    XUtility::XlogMessageString (XUtility::XlogDebug, juce::String (className) + "->run: Error Processing UDP message. Skipped!");
}

void XUDPServer::xlogException (const char* className)
{
    PeerFaultLog::logError (juce::String (className) + "->run: Exception detected! Skipping message...");
}

void XUDPServer::xstopServerThread()
{
    leavePoller();

    // Processors retired to the clean-up manager may still be delivering:
    // they must be done with this server before its destructors run.
    link->cut();
    signalThreadShouldExit();
    notify();
    wakeRunLoop();
    stopThread (10000);
}
