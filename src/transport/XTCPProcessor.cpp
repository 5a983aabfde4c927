/*
 * Serves one accepted socket on a thread of its own: received bytes are cut into messages, each
 * goes to the server's listeners through the link, and the reply they leave is written back. Each
 * pass of run() first flushes pushed bytes, then cuts, and reads the socket only when no whole
 * message is held. The kinds share this loop and differ by their row of Rules. Other threads act
 * on it through the closed, busy and idle state and the outgoing queue, which have separate locks.
 * Once closed, a processor is reported for retirement by countIdleTick.
 */
#include "transport/XTCPProcessor.h"

#include "foundation/ThreadNaming.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "transport/XSocketWriting.h"
#include "transport/XThreadCancellation.h"

namespace
{
    // Added per call of countIdleTick, not measured, so idle times hold only when the server ticks
    // once a second.
    constexpr int tickMilliseconds = 1000;
    constexpr int threadStopMilliseconds = 10000;
    constexpr int controllerReplyLimit = 1024;
}

//==============================================================================
/** What sets one kind's thread body apart. */
struct XTCPProcessor::Rules
{
    const char* className;
    ProcessorFraming::Kind framing;
    int blockBytes;                 // receive and reply block at start
    int maximumMessageBytes;
    bool presetReplyToBlockSize;    // else the reply length starts at 0
    int fixedReplyLimit;            // above 0: the largest reply, whatever the block's size
    bool emptyReplyIsMissing;       // a reply length of 0 is logged as no reply
    bool busyDuringCall;
    bool idleRestartsWithFrameReads;    // before the call and with reads of a frame in progress, not after
    bool returnsReplyBlock;         // a changed reply block goes back to 1024 bytes after ten messages
    bool pauseEndsMessage;          // the peer's pause ends a message that has no end of its own
};

const XTCPProcessor::Rules& XTCPProcessor::rulesOf (Kind kind) noexcept
{
    // The rows are filled by position, so a new field of Rules needs its value at the same place
    // in all four. They are static because run() keeps a reference to its row.
    static const Rules compact { "XTCPHalvoranProcessor", ProcessorFraming::Kind::compactFrame, 2048,
                                 maximumFrameBytes, true, 0, true, false, true, true, false };
    static const Rules rack { "XTCPDravikProcessor", ProcessorFraming::Kind::rackFrame, 1024,
                              maximumLineBytes, true, 0, false, true, false, true, false };
    static const Rules controller { "XTCPControllerProcessor", ProcessorFraming::Kind::byteStream, 1024,
                                    1024, false, controllerReplyLimit, false, true, false, false, true };
    static const Rules line { "XTCPDravik3rdPartyControlProcessor", ProcessorFraming::Kind::textLine, 1024,
                              maximumLineBytes, true, 0, false, true, false, true, false };

    switch (kind)
    {
        case Kind::compact:                 return compact;
        case Kind::rack:                    return rack;
        case Kind::controller:              return controller;
        case Kind::rackThirdPartyControl:   return line;
    }

    return compact;
}

//==============================================================================
/** Marks the processor busy for the length of a message call, where its kind says so. */
class XTCPProcessor::BusyScope
{
public:
    BusyScope (XTCPProcessor& p, bool shouldMark) : processor (p), marked (shouldMark)
    {
        if (marked)
        {
            // Shares the lock with countIdleTick, so a tick that found the processor not busy
            // finishes its decision before the call is marked.
            const juce::ScopedLock sl (processor.lock);
            processor.busy = true;
        }
    }

    // Runs also when a listener throws; otherwise the flag would stay set and exempt the
    // connection from idle retirement for good.
    ~BusyScope()
    {
        if (marked)
        {
            const juce::ScopedLock sl (processor.lock);
            processor.busy = false;
        }
    }

private:
    XTCPProcessor& processor;
    const bool marked;

    JUCE_DECLARE_NON_COPYABLE (BusyScope)
};

//==============================================================================
XTCPProcessor::XTCPProcessor (Kind processorKind, std::unique_ptr<juce::StreamingSocket> acceptedSocket,
                              std::shared_ptr<ProcessListenerLink> linkToServer)
    : juce::Thread ("TCP Processor Thread"),
      kind (processorKind),
      className (rulesOf (processorKind).className),
      socket (std::move (acceptedSocket)),
      port (socket != nullptr ? socket->getPort() : 0),
      peerAddress (socket != nullptr ? socket->getHostName() : juce::String()),
      link (std::move (linkToServer))
{
}

XTCPProcessor::~XTCPProcessor()
{
    // Closed is set first so that XsendMessage refuses further bytes; notify() cuts short a wait
    // in pollOnce.
    setClosed();
    signalThreadShouldExit();
    notify();
    // JUCE ends a thread by force when it has not left in time, so a listener call has at most 10
    // seconds to return. The socket goes only afterwards, since the loop uses it without a lock.
    stopThread (threadStopMilliseconds);

    const juce::ScopedLock sl (lock);

    if (socket != nullptr)
        socket->close();

    socket.reset();
}

//==============================================================================
void XTCPProcessor::XstopProcessor()
{
    logDebug ("XTCPProcessor->XstopProcessor: Stopping TCP Processor Thread.");
    // This only asks: the thread is not joined, and a listener call in progress still finishes and
    // has its reply written before the loop sees the flag.
    setClosed();
    notify();
}

bool XTCPProcessor::XsendMessage (const void* bytes, int length)
{
    if (socket == nullptr || ! socket->isConnected() || isClosed() || length < 0 || (bytes == nullptr && length > 0))
        return false;

    {
        // A message is queued whole or not at all: with 1048000 bytes waiting, 576 more just fit
        // into 1048576, while 577 close the connection.
        const juce::ScopedLock sl (outgoingLock);

        // A peer that does not read would make the queue grow for ever.
        if (outgoing.getSize() + (size_t) length > (size_t) maximumQueuedBytes)
        {
            XUtility::XlogNetworkError (XUtility::XlogError, peerAddress, "send queue full",
                                        className + "->XsendMessage: " + peerAddress + " does not read what is sent."
                                            + " Connection closed.");
            XUtility::interruptSocket (*socket);
            // Takes the processor lock inside outgoingLock, so code that holds the processor lock
            // must not take outgoingLock, or two threads could block each other.
            setClosed();
            return false;
        }

        // Only an empty queue restarts the clock: time with nothing to send does not count against
        // the peer, and pushing more to a stalled peer does not extend its deadline.
        if (outgoing.isEmpty())
            lastSendProgress = juce::Time::getMillisecondCounterHiRes();

        outgoing.append (bytes, (size_t) length);
    }

    notify();
    return true;
}

bool XTCPProcessor::flushOutgoing()
{
    const juce::ScopedLock sl (outgoingLock);

    if (outgoing.isEmpty())
        return true;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    // Writing is tried before the deadline is judged, so a peer that was ready while a long
    // listener call kept the thread away is not blamed for the delay. The wait of 0 keeps senders
    // from being held up by the lock.
    if (XUtility::waitUntilWritable (*socket, 0) == 1)
    {
        const int written = XUtility::XwriteAvailableBytes (*socket, outgoing.getData(), (int) outgoing.getSize());

        if (written > 0)
        {
            // The peer may take a part: of 3000 bytes with 1200 written, 1800 stay queued and a
            // new 5000 ms begins. A result of 0 or less changes neither queue nor clock.
            outgoing.removeSection (0, (size_t) written);
            lastSendProgress = now;
        }
    }

    if (outgoing.isEmpty() || now - lastSendProgress < sendDeadlineMilliseconds)
        return true;

    XUtility::XlogNetworkError (XUtility::XlogError, peerAddress, "send deadline",
                                className + "->run: " + peerAddress + " took nothing for "
                                    + juce::String (sendDeadlineMilliseconds) + " ms. Connection closed.");
    return false;
}

bool XTCPProcessor::isClosed() const
{
    const juce::ScopedLock sl (lock);
    return closed;
}

int XTCPProcessor::getIdleTime() const
{
    const juce::ScopedLock sl (lock);
    return idleTime;
}

bool XTCPProcessor::countIdleTick (int idleTimeoutMilliseconds)
{
    const juce::ScopedLock sl (lock);

    if (closed)
        return true;

    if (busy)
        return false;

    idleTime += tickMilliseconds;

    // With a time-out of 2000 the ticks give 1000, 2000 and 3000, and the third stops the
    // connection; reaching the limit exactly is not enough.
    if (idleTime <= idleTimeoutMilliseconds)
        return false;

    // Takes the same lock again, which works because juce::CriticalSection is re-entrant.
    XstopProcessor();
    return true;
}

void XTCPProcessor::resetIdleTime()
{
    const juce::ScopedLock sl (lock);
    idleTime = 0;
}

void XTCPProcessor::setClosed()
{
    const juce::ScopedLock sl (lock);
    closed = true;
}

void XTCPProcessor::logDebug (const juce::String& text) const
{
    XUtility::XlogMessageString (XUtility::XlogDebug, text);
}

void XTCPProcessor::logError (const juce::String& text) const
{
    XUtility::XlogMessageString (XUtility::XlogError, text);
}

//==============================================================================
void XTCPProcessor::run()
{
    // Its name is longer than the system keeps: cut, not left as its creator's.
    XUtility::nameCurrentThread (getThreadName());

    const auto& rules = rulesOf (kind);

    // Without a socket the loop condition would dereference null; setting closed lets the next
    // idle tick retire the processor.
    if (socket == nullptr)
    {
        logError (className + "->run: Cannot Start TCP Server Thread. Socket is null");
        setClosed();
        return;
    }

    logDebug (className + "->run: Start TCP Server Thread");

    ProcessorFraming framing (rules.framing, rules.blockBytes, rules.maximumMessageBytes);
    juce::MemoryBlock reply ((size_t) rules.blockBytes, true);
    BlockShrinkCountdown replyCountdown;

    double frameStarted = 0.0;
    double lastBytesAt = 0.0;

    while (! threadShouldExit() && ! isClosed() && socket->isConnected())
    {
        if (! flushOutgoing())
        {
            XUtility::interruptSocket (*socket);
            break;
        }

        ProcessorFraming::Cut cut = ProcessorFraming::Cut::needMore;

        try
        {
            cut = framing.cut();
        }
        catch (...)
        {
            // Comes first because a thread cancellation that arrives as an exception must pass
            // through, not be taken for a failed allocation.
            XUtility::rethrowThreadCancellation();
            logError (className + "->run: Cannot allocate " + juce::String (framing.getNumNeeded())
                      + " bytes for a message on port " + juce::String (port) + ". Connection closed.");
            XUtility::interruptSocket (*socket);
            break;
        }

        if (cut == ProcessorFraming::Cut::tooLong)
        {
            logError (className + "->run: Message of at least " + juce::String (framing.getNumNeeded())
                      + " bytes exceeds the limit of " + juce::String (rules.maximumMessageBytes)
                      + " bytes on port " + juce::String (port) + ". Connection closed.");

            // Shut down now, closed when the server retires the processor: a push may still hold the socket.
            XUtility::interruptSocket (*socket);
            break;
        }

        if (cut == ProcessorFraming::Cut::needMore)
        {
            // A message begun must be complete in time: a peer sending a
            // byte now and then would otherwise hold its slot for good.
            const auto now = juce::Time::getMillisecondCounterHiRes();

            // A byte stream without line ends: what came before the peer paused is the message.
            if (rules.pauseEndsMessage && framing.getNumHeld() > 0
                 && now - lastBytesAt >= messagePauseMilliseconds.load() && framing.takeHeldAsMessage())
                continue;

            // The clock starts when held bytes are first seen without a whole message, and later
            // bytes do not move it. With the defaults, a controller peer sending one byte every
            // 1500 ms, without a line end, never reaches the 2000 ms pause and is closed after
            // 10000 ms.
            if (framing.getNumHeld() == 0)
                frameStarted = 0.0;
            else if (frameStarted == 0.0)
                frameStarted = now;
            else if (now - frameStarted > incompleteMessageMilliseconds.load())
            {
                XUtility::XlogNetworkError (XUtility::XlogError, peerAddress, "incomplete message",
                                            className + "->run: A message from " + peerAddress + " was not complete within "
                                                + juce::String (incompleteMessageMilliseconds.load()) + " ms. Connection closed.");
                XUtility::interruptSocket (*socket);
                break;
            }

            if (! pollOnce (framing, rules, lastBytesAt))
                break;

            continue;
        }

        // Bytes of the next message may already be held; they get a time limit of their own.
        frameStarted = 0.0;

        try
        {
            handleMessage (framing, reply, replyCountdown, rules);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            logError (className + "->run: Exception in Message Processing");

            // Handled once: the same message must not reach the listeners again.
            framing.consumeMessage();
        }
    }

    setClosed();
    logDebug (className + "->run: Stopped TCP Server Thread");
}

bool XTCPProcessor::pollOnce (ProcessorFraming& framing, const Rules& rules, double& lastBytesAt)
{
    const int wanted = framing.getNumWanted();

    if (wanted > 0 && socket->waitUntilReady (true, pollMilliseconds) == 1)
    {
        // Asked before addReceived, since the new bytes may end the frame and change the answer.
        const bool awaitingFrameEnd = framing.isAwaitingFrameEnd();
        const int got = socket->read (framing.getFreeSpace(), wanted, false);

        if (got > 0)
        {
            framing.addReceived (got);
            lastBytesAt = juce::Time::getMillisecondCounterHiRes();

            if (rules.idleRestartsWithFrameReads && awaitingFrameEnd)
                resetIdleTime();

            return true;
        }

        // Readable yet empty: the peer has closed or reset the connection.
        if (XUtility::hasPeerGone (*socket))
        {
            logDebug (className + "->run: Connection closed by peer " + peerAddress);
            return false;
        }
    }

    // The notify() of a send or a stop ends this wait. One given during the socket wait above is
    // remembered by the thread's event, so a push need not sit out both waits.
    if (! isClosed())
        wait (pollMilliseconds);

    return true;
}

void XTCPProcessor::handleMessage (ProcessorFraming& framing, juce::MemoryBlock& reply,
                                   BlockShrinkCountdown& replyCountdown, const Rules& rules)
{
    // A reply the listener leaves as it is must not carry the bytes of an earlier one.
    reply.fillWith (0);

    // Taken before the call because a listener may resize the block, and the preset length does
    // not follow. If 2048 bytes become 4096 and the length is left alone, 2048 are sent; if they
    // become 100, writeReply refuses the reply.
    const auto replySizeBefore = reply.getSize();
    int replyLength = rules.presetReplyToBlockSize ? (int) replySizeBefore : 0;
    juce::uint8 result = 0;

    // This kind is not marked busy, so ticks go on counting from here while the listener runs.
    if (rules.idleRestartsWithFrameReads)
        resetIdleTime();

    {
        const BusyScope busyDuringCall (*this, rules.busyDuringCall);
        link->deliverTCPMessage (connectionID, framing.getBlock(), framing.getMessageLength(), reply, replyLength, result);
    }

    if (! rules.idleRestartsWithFrameReads)
        resetIdleTime();

    writeReply (reply, replyLength, rules);
    framing.consumeMessage();

    if (rules.framing == ProcessorFraming::Kind::compactFrame && framing.getNumHeld() > 0)
        logDebug (className + "->run: Still has data in buffer size " + juce::String (framing.getNumHeld()));

    if (rules.returnsReplyBlock)
    {
        if (reply.getSize() != replySizeBefore)
            replyCountdown.restart();

        if (replyCountdown.countMessage())
        {
            // The next call presets its length from the new size, so a compact block that began
            // with 2048 bytes then presets 1024.
            if (reply.getSize() > (size_t) ProcessorFraming::ordinaryBytes)
                reply.setSize ((size_t) ProcessorFraming::ordinaryBytes);

            replyCountdown.stop();
        }
    }
}

void XTCPProcessor::writeReply (const juce::MemoryBlock& reply, int replyLength, const Rules& rules)
{
    const int limit = rules.fixedReplyLimit > 0 ? rules.fixedReplyLimit : (int) reply.getSize();

    // Except for the compact kind, a length of 0 is a listener's way to send nothing and is not
    // logged.
    if (replyLength == 0 && ! rules.emptyReplyIsMissing)
        return;

    // The block's real size is checked too because the controller's limit is fixed: a length of
    // 800 is within 1024, but with a block cut to 500 bytes the write would read past its end.
    if (replyLength <= 0 || replyLength > limit || (size_t) replyLength > reply.getSize())
    {
        logDebug (className + "->run: No reply message generated!");
        return;
    }

    if (! socket->isConnected())
        return;

    // A time-out drops the reply silently.
    if (XUtility::waitUntilWritable (*socket, writeWaitMilliseconds) != 1)
        return;

    if (XUtility::XwriteAvailableBytes (*socket, reply.getData(), replyLength) != replyLength)
        logDebug (className + "->run: Error writing response back! ignore");
}
