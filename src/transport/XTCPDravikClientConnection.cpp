#include "transport/XTCPDravikClientConnection.h"

#include "foundation/ThreadNaming.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "transport/XNetworkListeners.h"
#include "transport/XSocketWriting.h"
#include "transport/XThreadCancellation.h"

#include <sys/socket.h>


namespace
{
    constexpr int pollMilliseconds = 20;
    constexpr int writeWaitMilliseconds = 3000;
    constexpr int periodicReplyTimeoutMilliseconds = 3000;
    constexpr int threadStopMilliseconds = 15000;

    // A pass that finds the send lock taken comes back this much later.
    constexpr int retryMilliseconds = 20;

    // Reads of one pass at most, so that a device that never stops sending
    // leaves the pool's threads to the others now and then.
    constexpr int readsPerPass = 64;

    // A request's reply must be complete within this many silence time-outs after the send.
    constexpr double replyDeadlineFactor = 2.0;

    // How long a request waits for each answer still owed to a message sent without reply.
    constexpr int owedAnswerWaitMilliseconds = 1000;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    /** Whether an absolute deadline (a getMillisecondCounterHiRes time; 0: none) has passed. */
    bool hasPassed (double deadline)
    {
        return deadline > 0.0 && now() >= deadline;
    }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** A request's failure, which any host can cause by naming a peer that
        never answers: rate-limited per peer and kind. */
    void logRequestFailure (const juce::String& address, const char* kind, const juce::String& text)
    {
        XUtility::XlogNetworkError (XUtility::XlogError, address, kind, text);
    }
}

//==============================================================================
class XTCPDravikClientConnection::UseGuard
{
public:
    explicit UseGuard (XTCPDravikClientConnection& c) : connection (c) { connection.XacquireUse(); }
    ~UseGuard() { connection.XreleaseUse(); }

private:
    XTCPDravikClientConnection& connection;

    JUCE_DECLARE_NON_COPYABLE (UseGuard)
};

//==============================================================================
XTCPDravikClientConnection::XTCPDravikClientConnection (juce::uint64 id, const juce::String& remoteAddress,
                                                        int remotePort, bool isAsynchronous,
                                                        const void* periodic, int periodicLength,
                                                        const Timing& connectionTiming, Connect connect)
    : juce::Thread ("TCP_Dravik_" + juce::String (remotePort)),
      LendableConnection (remoteAddress, remotePort),
      deviceId (id),
      asynchronous (isAsynchronous),
      periodicMessage (periodic != nullptr && periodicLength > 0 ? juce::MemoryBlock (periodic, (size_t) periodicLength)
                                                                 : juce::MemoryBlock()),
      timing (connectionTiming)
{
    if (connect == Connect::onPoller)
        return;

    const juce::ScopedLock sl (sendLock);

    auto opened = std::make_unique<TCPClientSocket>();

    // A request's reply is read by blocking reads that give up after each poll step.
    if (opened->connect (address, port, timing.connectTimeout) && XUtility::setReceiveWait (*opened, pollMilliseconds))
    {
        const juce::ScopedLock socketGuard (socketLock);
        socket = std::move (opened);
    }
    else
    {
        logError (cannotConnectLine());
    }

    active = socket != nullptr && socket->isConnected();
    stop = ! active;
}

juce::String XTCPDravikClientConnection::cannotConnectLine() const
{
    return "XTCPDravikClientConnection->XTCPDravikClientConnection: Cannot form connection to remore host "
           + address + ":" + juce::String (port);
}

//==============================================================================
void XTCPDravikClientConnection::beginConnecting (std::shared_ptr<SocketPoller> toServeOn, ConnectEnding ending)
{
    auto opened = std::make_unique<TCPClientSocket>();
    const auto begun = connectAbandoned ? TCPClientSocket::Connect::failed : opened->beginConnect (address, port);

    if (begun == TCPClientSocket::Connect::failed || toServeOn == nullptr)
    {
        logRequestFailure (address, "connect", cannotConnectLine());
        ending (false);
        return;
    }

    {
        const juce::ScopedLock sl (sendLock);
        const juce::ScopedLock socketGuard (socketLock);
        socket = std::move (opened);
        connectEnding = std::move (ending);
        connectDeadline = now() + timing.connectTimeout;
        connecting = true;
    }

    // The first pass comes when the connect has ended, or at its time-out.
    seat.take (std::move (toServeOn), { connectDeadline, false, true });
}

void XTCPDravikClientConnection::abandonConnect()
{
    connectAbandoned = true;

    if (connecting)
        seat.wake();
}

SocketPoller::Next XTCPDravikClientConnection::serveConnect()
{
    auto progress = TCPClientSocket::Connect::failed;

    {
        const juce::ScopedLock sl (sendLock);
        const juce::ScopedLock socketGuard (socketLock);

        if (! connectAbandoned)
            progress = socket->finishConnect();

        if (progress == TCPClientSocket::Connect::underWay && now() < connectDeadline)
            return { connectDeadline, false, true };

        // A request's reply is read by blocking reads that give up after each poll step.
        if (progress == TCPClientSocket::Connect::connected && XUtility::setReceiveWait (*socket, pollMilliseconds))
        {
            active = true;
            stop = false;
        }
        else
        {
            // Out of the poller's wait before the handle can be reused.
            seat.unwatch();
            socket.reset();
        }

        connecting = false;
    }

    if (! active)
        logRequestFailure (address, "connect", cannotConnectLine());

    // Told without the locks: the ending enters the connection and lends it.
    const auto ending = std::move (connectEnding);
    connectEnding = nullptr;
    ending (active);

    // The periodic message goes out at once, as after startServing.
    return active ? SocketPoller::Next { now(), asynchronous } : SocketPoller::Next {};
}

XTCPDravikClientConnection::~XTCPDravikClientConnection()
{
    stop = true;

    seat.leave();

    signalThreadShouldExit();
    notify();
    stopThread (threadStopMilliseconds);

    // No pass comes any more: a request still waiting is told here.
    failRequest();

    const juce::ScopedLock sl (sendLock);
    const juce::ScopedLock socketGuard (socketLock);

    if (socket != nullptr)
        socket->close();

    socket.reset();
}

//==============================================================================
void XTCPDravikClientConnection::XaddListener (XDravikProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPDravikClientConnection::XremoveListener (XDravikProtocolListener* listener)
{
    listeners.remove (listener);
}

void XTCPDravikClientConnection::deliver (const juce::MemoryBlock& message, int length)
{
    listeners.callOnCopy ([&] (XDravikProtocolListener& listener)
    {
        listener.XdravikMessageHandler (deviceId, address, port, message, length);
    });
}

//==============================================================================
void XTCPDravikClientConnection::XinactivateConnection()
{
    const juce::ScopedLock sl (sendLock);

    stop = true;
    active = false;
    endPeriodicExchange();
    failRequest();

    // Out of the poller's wait before the handle can be reused.
    seat.unwatch();

    {
        const juce::ScopedLock socketGuard (socketLock);

        if (socket != nullptr && socket->isConnected())
            socket->close();

        socket.reset();
    }

    notify();
}

void XTCPDravikClientConnection::interrupt()
{
    abandonConnect();
    stop = true;
    active = false;

    {
        const juce::ScopedLock socketGuard (socketLock);

        if (socket != nullptr)
            XUtility::interruptSocket (*socket);
    }

    failRequest();
    notify();
}

//==============================================================================
bool XTCPDravikClientConnection::pollOnce (int& silence)
{
    // The socket stays open meanwhile: every close takes the send lock, which the reader holds.
    if (socket != nullptr)
    {
        const int got = XUtility::readWithinReceiveWait (*socket, frames.getFreeSpace(), frames.getNumFree());

        if (got > 0)
        {
            frames.addReceived (got);
            silence = 0;
            return true;
        }

        // The end of the stream, or a broken connection: no reply can come.
        if (got < 0)
        {
            peerClosed = true;
            return false;
        }
    }

    // Also when nothing could wait (no socket).
    silence += pollMilliseconds;
    return true;
}

bool XTCPDravikClientConnection::hasPeerClosed() const
{
    const juce::ScopedLock sl (sendLock);
    return peerClosed;
}

int XTCPDravikClientConnection::xreadNextStartStopFramingMessage (juce::MemoryBlock& destination, int& length,
                                                                  int timeoutMilliseconds)
{
    return readFrame (destination, length, timeoutMilliseconds, 0.0);
}

int XTCPDravikClientConnection::readFrame (juce::MemoryBlock& destination, int& length, int silenceLimit,
                                           double deadline)
{
    const juce::ScopedLock sl (sendLock);

    try
    {
        frames.reserve ((int) destination.getSize());

        if (stop)
        {
            frames.clear();
            return -1;
        }

        int silence = 0;

        while (! threadShouldExit() && silence < silenceLimit && ! hasPassed (deadline))
        {
            const auto taken = frames.takeFrame (destination, length);

            if (taken == RackFrameBuffer::Take::frame)
                return length;

            if (taken == RackFrameBuffer::Take::tooLong)
            {
                logError ("XTCPDravikClientConnection::xreadNextStartStopFramingMessage: Frame longer than "
                          + juce::String (XmaximumFrameBytes) + " bytes from " + address + ":" + juce::String (port)
                          + ". Dropping the connection.");
                frames.clear();
                XinactivateConnection();
                return -1;
            }

            if (! pollOnce (silence) || stop)
                break;
        }

        // A frame not complete in time is dropped with everything held.
        frames.clear();
        return -1;
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logError ("XTCPDravikClientConnection::xreadNextStartStopFramingMessage: Exception detected! Skipping message...");
        return -1;
    }
}

//==============================================================================
bool XTCPDravikClientConnection::XsendMessage (const void* bytes, int length)
{
    const juce::ScopedLock sl (sendLock);
    waitForPeriodicExchange();

    if (! writeAll (bytes, length))
        return false;

    // The device answers it all the same; the next request must not take that answer.
    if (! asynchronous && length > 0)
        ++answersOwed;

    return true;
}

bool XTCPDravikClientConnection::writeAll (const void* bytes, int length)
{
    const juce::ScopedLock sl (sendLock);

    if (! active)
    {
        logError ("XTCPDravikClientConnection->XsendMessage: Connective already inactive. Waiting for cleanup");
        return false;
    }

    idleTime = 0;

    if (length <= 0)
        return true;

    if (bytes == nullptr)
        return false;

    static const juce::String sender ("XTCPDravikClientConnection");
    const auto endpoint = [this] { return address + ":" + juce::String (port); };
    const XUtility::RetriedWrite how { sender,
                                       [this, endpoint] { return juce::String (deviceId) + "@" + endpoint(); },
                                       endpoint, writeWaitMilliseconds, timing.sendDeadline };

    if (XUtility::writeAllWithRetries (socket.get(), static_cast<const juce::uint8*> (bytes), length, how, stop))
        return true;

    XinactivateConnection();
    logError ("XTCPDravikClientConnection->XsendMessage: All retry failed writing TCP message to "
              + address + ":" + juce::String (port) + ". Inactivating the connection.");
    return false;
}

int XTCPDravikClientConnection::XsendMessageAndGetReply (const void* bytes, int length, juce::MemoryBlock& reply,
                                                         int& replyLength, int timeoutMilliseconds,
                                                         int totalMilliseconds)
{
    replyLength = 0;
    const auto callDeadline = totalMilliseconds > 0 ? now() + totalMilliseconds : 0.0;

    if (asynchronous)
    {
        logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Trying to send message and get reply on an "
                  "async connection. This operation is NOT supported. Abort send!");
        return -1;
    }

    const juce::ScopedLock sl (sendLock);
    waitForPeriodicExchange();

    if (! active)
    {
        logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Connection already inactive. Waiting for cleanup");
        return -1;
    }

    dropAnswersOwed (juce::jmin (owedAnswerWaitMilliseconds, timeoutMilliseconds));

    if (! writeAll (bytes, length))
    {
        XinactivateConnection();
        logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!");
        return -1;
    }

    try
    {
        auto deadline = now() + replyDeadlineFactor * timeoutMilliseconds;

        if (callDeadline > 0.0)
            deadline = juce::jmin (deadline, callDeadline);

        const int result = readFrame (reply, replyLength, timeoutMilliseconds, deadline);

        if (result > 0)
            return result;
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        XinactivateConnection();
        logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Read Exception: Abort Read!");
        return -1;
    }

    XinactivateConnection();
    logError (hasPeerClosed() ? "XTCPDravikClientConnection->XsendMessageAndGetReply: Connection closed by the device. Abort Read!"
                              : "XTCPDravikClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!");
    return -1;
}

void XTCPDravikClientConnection::dropAnswersOwed (int waitMilliseconds)
{
    const juce::ScopedLock sl (sendLock);
    juce::MemoryBlock discarded;

    // Devices answer every frame in order: each answer owed comes before the
    // reply to the next request. One that does not come in time is given up.
    for (; answersOwed > 0; --answersOwed)
    {
        int length = 0;

        if (readFrame (discarded, length, waitMilliseconds, now() + waitMilliseconds) <= 0)
            break;
    }

    answersOwed = 0;

    // Whatever else arrived before the request is not its reply either.
    frames.clear();
}

//==============================================================================
void XTCPDravikClientConnection::logNotAbleToRun() const
{
    logError ("XTCPDravikClientConnection->run: Not able to run background processing Thread on TCP port "
              + juce::String (port));
}

void XTCPDravikClientConnection::startServing (std::shared_ptr<SocketPoller> toServeOn)
{
    // The periodic message goes out at once.
    seat.take (std::move (toServeOn), { now(), asynchronous });
}

int XTCPDravikClientConnection::getSocketHandle() const
{
    const juce::ScopedLock socketGuard (socketLock);
    return socket != nullptr ? socket->getRawSocketHandle() : -1;
}

void XTCPDravikClientConnection::prepareFirstPass()
{
    if (active)
        stop = false;
}

void XTCPDravikClientConnection::stopServing()
{
    stop = true;
    signalThreadShouldExit();
    notify();

    seat.wake();
}

void XTCPDravikClientConnection::run()
{
    // Its name is longer than the system keeps: cut, not left as its creator's.
    XUtility::nameCurrentThread (getThreadName());

    {
        const juce::ScopedLock sl (sendLock);

        if (socket == nullptr)
        {
            logNotAbleToRun();
            return;
        }

        stop = false;
    }

    bool readable = false;

    while (! threadShouldExit() && ! stop)
    {
        const auto next = servePass (readable);
        const int untilDue = next.dueAt > 0.0 ? juce::jlimit (0, pollMilliseconds, juce::roundToInt (next.dueAt - now()))
                                              : pollMilliseconds;
        readable = false;

        if (stop)
            break;

        if (next.watchReadable)
        {
            const juce::ScopedLock socketGuard (socketLock);
            readable = socket != nullptr && socket->waitUntilReady (true, untilDue) == 1;
        }
        else if (untilDue > 0)
        {
            wait (untilDue);
        }
    }
}

//==============================================================================
SocketPoller::Next XTCPDravikClientConnection::servePass (bool readable)
{
    if (connecting)
        return serveConnect();

    if (stop)
    {
        failRequest();
        return {};
    }

    inPass = true;
    const auto time = now();
    retrySoon = false;

    try
    {
        const UseGuard use (*this);

        readWanted = readWanted || readable;

        if (active && asynchronous && (readWanted || lastBytesAt > 0.0))
            readPushedFrames (time);
        else if (active && ! asynchronous)
            readPeriodicReply (time);

        serveRequest (time);
        sendPeriodicIfDue (time);
        deliverReady();
    }
    catch (...)
    {
        ready.clear();
        logError ("XTCPDravikClientConnection->run: Exception detected! Skipping message...");
    }

    const auto next = nextPass (time);
    inPass = false;
    return next;
}

SocketPoller::Next XTCPDravikClientConnection::nextPass (double time) const
{
    if (stop || ! active)
        return {};

    double due = 0.0;

    // A time this pass could not act on (the send lock was taken) is already
    // due: asked for as it is, it would start the next pass at once, and so on
    // for as long as the lock stays taken. Such work comes back after the retry pause.
    const auto earliest = time + retryMilliseconds;

    const auto consider = [&due, earliest] (double at)
    {
        if (at <= 0.0)
            return;

        at = juce::jmax (at, earliest);

        if (due == 0.0 || at < due)
            due = at;
    };

    const bool awaitingPeriodic = awaitingPeriodicReply;
    const bool awaiting = awaitingPeriodic || requestUnderWay;

    // While a reply is awaited, the next periodic message waits for its end.
    if (periodicMessage.getSize() > 0 && ! awaiting)
        consider (nextPeriodicSend);

    if (retrySoon)
        consider (time + retryMilliseconds);

    if (lastBytesAt > 0.0)
        consider (lastBytesAt + timing.frameSilenceLimit);

    if (awaitingPeriodic)
        consider (juce::jmin (periodicSilenceEnd, periodicDeadline));

    if (requestUnderWay)
        consider (requestDueAt);

    // A synchronous socket is read only for the periodic reply; bytes left
    // in it would otherwise report themselves again and again.
    return { due, ! peerClosed && ! retrySoon && (asynchronous || awaiting) };
}

bool XTCPDravikClientConnection::receiveAvailable()
{
    bool received = false;

    for (int reads = 0; reads < readsPerPass && socket != nullptr; ++reads)
    {
        if (frames.getNumFree() == 0 && ! takeHeldFrames (false))
            return received;

        const auto requested = (size_t) frames.getNumFree();
        const auto got = ::recv (socket->getRawSocketHandle(), frames.getFreeSpace(), requested, MSG_DONTWAIT);

        if (got == 0)
            peerClosed = true;

        if (got <= 0)
            break;

        frames.addReceived ((int) got);
        received = true;

        // Less than there was room for: the socket is drained, and the poller
        // watches it again after the pass.
        if ((size_t) got < requested)
            break;
    }

    return received;
}

bool XTCPDravikClientConnection::takeHeldFrames (bool firstOnly)
{
    for (;;)
    {
        juce::MemoryBlock frame;
        int length = 0;
        const auto taken = frames.takeFrame (frame, length);

        if (taken == RackFrameBuffer::Take::needMore)
            return true;

        if (taken == RackFrameBuffer::Take::tooLong)
        {
            logError ("XTCPDravikClientConnection::xreadNextStartStopFramingMessage: Frame longer than "
                      + juce::String (XmaximumFrameBytes) + " bytes from " + address + ":" + juce::String (port)
                      + ". Dropping the connection.");
            frames.clear();
            XinactivateConnection();
            return false;
        }

        frame.setSize ((size_t) length);
        ready.push_back (std::move (frame));

        if (firstOnly)
            return true;
    }
}

void XTCPDravikClientConnection::readPushedFrames (double time)
{
    const juce::ScopedTryLock sl (sendLock);

    // A send under way: the frames wait a moment.
    if (! sl.isLocked())
    {
        retrySoon = true;
        return;
    }

    readWanted = false;

    if (receiveAvailable())
        lastBytesAt = time;

    if (! takeHeldFrames (false))
        return;

    // A frame begun waits for its rest until the device has been silent too long.
    if (frames.getNumHeld() == 0)
        lastBytesAt = 0.0;
    else if (time - lastBytesAt >= timing.frameSilenceLimit)
    {
        frames.clear();
        lastBytesAt = 0.0;
    }
}

void XTCPDravikClientConnection::readPeriodicReply (double time)
{
    if (! awaitingPeriodicReply)
        return;

    const juce::ScopedTryLock sl (sendLock);

    if (! sl.isLocked())
    {
        retrySoon = true;
        return;
    }

    if (! awaitingPeriodicReply)
        return;

    if (receiveAvailable())
        periodicSilenceEnd = time + periodicReplyTimeoutMilliseconds;

    if (! takeHeldFrames (true))
        return;

    if (! ready.empty())
    {
        // Delivered under the send lock: nothing else reaches the socket first.
        deliverReady();
        endPeriodicExchange();
        return;
    }

    if (peerClosed || time >= periodicSilenceEnd || time >= periodicDeadline)
    {
        frames.clear();
        XinactivateConnection();
        logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!");
    }
}

void XTCPDravikClientConnection::sendPeriodicIfDue (double time)
{
    if (periodicMessage.getSize() == 0 || time <= nextPeriodicSend)
        return;

    if (! active)
    {
        nextPeriodicSend = time + timing.keepAlivePeriod;
        return;
    }

    const juce::ScopedTryLock sl (sendLock);

    if (isExchangeUnderWay())
        return;

    // A request or send under way: the periodic message follows it.
    if (! sl.isLocked())
    {
        retrySoon = true;
        return;
    }

    nextPeriodicSend = time + timing.keepAlivePeriod;

    if (asynchronous)
    {
        XsendMessage (periodicMessage.getData(), (int) periodicMessage.getSize());
        return;
    }

    // The passes that follow read its reply: the next request owes nothing to it.
    if (! writeAll (periodicMessage.getData(), (int) periodicMessage.getSize()))
    {
        XinactivateConnection();
        logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!");
        return;
    }

    // Its reply is read by the passes that follow; requests wait for it.
    awaitingPeriodicReply = true;
    exchangeEnded.reset();
    periodicSilenceEnd = time + periodicReplyTimeoutMilliseconds;
    periodicDeadline = time + replyDeadlineFactor * periodicReplyTimeoutMilliseconds;
}

//==============================================================================
bool XTCPDravikClientConnection::startRequest (const void* bytes, int length, int timeoutMilliseconds,
                                               double callDeadline, double notBefore, ReplyHandler handler)
{
    if (asynchronous || bytes == nullptr || length <= 0 || handler == nullptr)
        return false;

    {
        const std::lock_guard<std::mutex> guard (requestLock);

        if (! active || stop || request != nullptr)
            return false;

        request = std::make_shared<Request>();
        request->bytes.replaceAll (bytes, (size_t) length);
        request->handler = std::move (handler);
        request->timeout = juce::jmax (1, timeoutMilliseconds);
        request->callDeadline = callDeadline;
        request->notBefore = notBefore;
        requestUnderWay = true;
        exchangeEnded.reset();
    }

    // Its passes do the rest; a connection serving itself looks at once.
    seat.wake();
    notify();
    return true;
}

void XTCPDravikClientConnection::finishRequest (const std::shared_ptr<Request>& finished, int length,
                                                const juce::MemoryBlock& reply)
{
    ReplyHandler handler;

    {
        const std::lock_guard<std::mutex> guard (requestLock);

        if (request == nullptr || (finished != nullptr && request != finished))
            return;

        handler = std::move (request->handler);
        request.reset();
        requestUnderWay = false;
    }

    exchangeEnded.signal();

    if (handler != nullptr)
        handler (length, reply);
}

void XTCPDravikClientConnection::serveRequest (double time)
{
    std::shared_ptr<Request> current;

    {
        const std::lock_guard<std::mutex> guard (requestLock);
        current = request;
    }

    requestDueAt = 0.0;

    if (current == nullptr)
        return;

    if (! active)
    {
        finishRequest (current, -1, {});
        return;
    }

    // The periodic exchange under way ends first.
    if (awaitingPeriodicReply)
        return;

    const juce::ScopedTryLock sl (sendLock);

    if (! sl.isLocked())
    {
        retrySoon = true;
        return;
    }

    if (socket == nullptr)
        finishRequest (current, -1, {});
    else if (current->sent)
        readRequestReply (current, time);
    else
        sendRequest (*current, time);
}

int XTCPDravikClientConnection::receiveOnce()
{
    const auto got = ::recv (socket->getRawSocketHandle(), frames.getFreeSpace(), (size_t) frames.getNumFree(),
                             MSG_DONTWAIT);

    if (got == 0)
        peerClosed = true;

    if (got > 0)
        frames.addReceived ((int) got);

    return (int) got;
}

bool XTCPDravikClientConnection::drainAnswersOwed (Request& current, double time)
{
    const auto answerWait = juce::jmin (owedAnswerWaitMilliseconds, current.timeout);

    if (! current.draining)
    {
        current.draining = true;
        current.drainEnd = time + answerWait;
    }

    juce::MemoryBlock discarded;
    int length = 0;

    while (answersOwed > 0)
    {
        const auto taken = frames.takeFrame (discarded, length);

        if (taken == RackFrameBuffer::Take::frame)
        {
            --answersOwed;
            current.drainEnd = time + answerWait;
        }
        else if (taken == RackFrameBuffer::Take::tooLong || receiveOnce() <= 0)
        {
            break;
        }
    }

    if (answersOwed > 0 && time < current.drainEnd && ! peerClosed)
    {
        requestDueAt = current.drainEnd;
        return false;
    }

    // One that does not come in time is given up.
    answersOwed = 0;
    return true;
}

void XTCPDravikClientConnection::sendRequest (Request& current, double time)
{
    // Each failure is logged before the inactivation tells the handler.
    if (hasPassed (current.callDeadline))
    {
        logRequestFailure (address, "request time-out",
                           "XTCPDravikClientConnection->startRequest: Timeout before sending. Abort request!");
        XinactivateConnection();
        return;
    }

    if (time < current.notBefore)
    {
        requestDueAt = current.notBefore;
        return;
    }

    if (answersOwed > 0 && ! drainAnswersOwed (current, time))
        return;

    // Whatever else arrived before the request is not its reply either.
    frames.clear();

    if (! writeAll (current.bytes.getData(), (int) current.bytes.getSize()))
    {
        logRequestFailure (address, "request send", "XTCPDravikClientConnection->startRequest: Send Failure: Abort Read!");
        XinactivateConnection();
        return;
    }

    current.sent = true;
    current.silenceEnd = time + current.timeout;
    current.replyDeadline = time + replyDeadlineFactor * current.timeout;

    if (current.callDeadline > 0.0)
        current.replyDeadline = juce::jmin (current.replyDeadline, current.callDeadline);

    requestDueAt = juce::jmin (current.silenceEnd, current.replyDeadline);
}

void XTCPDravikClientConnection::readRequestReply (const std::shared_ptr<Request>& current, double time)
{
    for (int reads = 0; reads <= readsPerPass; ++reads)
    {
        juce::MemoryBlock reply;
        int length = 0;
        const auto taken = frames.takeFrame (reply, length);

        if (taken == RackFrameBuffer::Take::frame)
        {
            reply.setSize ((size_t) length);
            finishRequest (current, length, reply);
            return;
        }

        if (taken == RackFrameBuffer::Take::tooLong)
        {
            logRequestFailure (address, "frame too long",
                               "XTCPDravikClientConnection::startRequest: Frame longer than "
                                   + juce::String (XmaximumFrameBytes) + " bytes from " + address + ":"
                                   + juce::String (port) + ". Dropping the connection.");
            frames.clear();
            XinactivateConnection();
            return;
        }

        if (receiveOnce() <= 0)
            break;

        current->silenceEnd = time + current->timeout;
    }

    if (peerClosed || time >= current->silenceEnd || time >= current->replyDeadline)
    {
        frames.clear();
        const bool closed = peerClosed;
        logRequestFailure (address, closed ? "request closed" : "request time-out",
                           closed ? "XTCPDravikClientConnection->startRequest: Connection closed by the device. Abort Read!"
                                  : "XTCPDravikClientConnection->startRequest: Timeout on Read. Abort Read!");
        XinactivateConnection();
        return;
    }

    requestDueAt = juce::jmin (current->silenceEnd, current->replyDeadline);
}

void XTCPDravikClientConnection::waitForPeriodicExchange()
{
    // Under the send lock, which the pass reading the reply needs: given up while waiting.
    while (isExchangeUnderWay() && ! stop)
    {
        const juce::ScopedUnlock unlocked (sendLock);
        exchangeEnded.wait (pollMilliseconds);
    }
}

void XTCPDravikClientConnection::endPeriodicExchange()
{
    awaitingPeriodicReply = false;
    exchangeEnded.signal();
}

void XTCPDravikClientConnection::deliverReady()
{
    std::vector<juce::MemoryBlock> frameList;
    frameList.swap (ready);

    for (const auto& frame : frameList)
        deliver (frame, (int) frame.getSize());
}
