/*
 * Reads a TCP connection's byte stream, cuts it into messages and passes them to the listeners,
 * either from servePass on a poller or from run on a thread of its own. Both paths go through
 * XreadNextMessage, which picks a reader by frame type, and end up in readFramed, where pollOnce
 * fills the held buffer and a cutter takes messages out of it. The send lock guards that buffer
 * and keeps passes apart from XsendMessageAndGetReply, which reads its reply by the same route.
 * The stop flag ends loops and passes, and must be cleared by run or prepareFirstPass before
 * reading can begin.
 */
#include "transport/ThreadedTCPClientConnection.h"

#include "foundation/ThreadNaming.h"
#include "foundation/XLog.h"
#include "transport/GenericStreamCutter.h"
#include "transport/XThreadCancellation.h"

#include <array>
#include <cstring>

namespace
{
    constexpr int tcpTransport = 0;
    // Serves as the socket wait, the step by which silence is counted, the time-out of a
    // background read and the retry delay. Because step and time-out are equal, a background read
    // ends after one silent poll.
    constexpr int pollMilliseconds = 10;
    constexpr int passGapMilliseconds = 50;
    constexpr int threadStopMilliseconds = 15000;

    constexpr const char* ipReader = "xreadNextIPFramingMessage";
    constexpr const char* stopReader = "xreadNextStopFramingMessage";
    constexpr const char* startStopReader = "xreadNextStartStopFramingMessage";
}

//==============================================================================
class ThreadedTCPClientConnection::UseGuard
{
public:
    // Pairs the acquire with a release in the destructor, so the use count also drops when a
    // listener throws.
    explicit UseGuard (ThreadedTCPClientConnection& c) : connection (c) { connection.XacquireUse(); }
    ~UseGuard() { connection.XreleaseUse(); }

private:
    ThreadedTCPClientConnection& connection;

    JUCE_DECLARE_NON_COPYABLE (UseGuard)
};

//==============================================================================
ThreadedTCPClientConnection::ThreadedTCPClientConnection (const char* name, const juce::String& nameOfThread,
                                                          const juce::String& remoteAddress, int remotePort,
                                                          const XGenericProtocolFraming* protocolFraming,
                                                          const Timing& connectionTiming)
    : juce::Thread (nameOfThread),
      TCPClientConnectionCore (name, remoteAddress, remotePort, connectionTiming),
      framing (protocolFraming)
{
    const juce::ScopedLock sl (sendLock);

    // The base class has already tried to connect by now, so a connected socket without a framing
    // has to be inactivated here. Without a connected socket there is nothing to undo.
    if (framing == nullptr && hasConnectedSocket())
    {
        logError (className + "->XTCPClientConnection: Null framing type! Abort!");
        XinactivateConnection();
    }
}

ThreadedTCPClientConnection::~ThreadedTCPClientConnection()
{
    // Comes before the thread is stopped and the members go, since a pass uses the buffer, the
    // listeners and the socket.
    leavePoller();

    signalThreadShouldExit();
    notify();
    stopThread (threadStopMilliseconds);
}

void ThreadedTCPClientConnection::leavePoller()
{
    // Set before leaving, so that a read under way gives up at its next check and the wait for the
    // pass stays short.
    stop = true;
    seat.leave();
}

void ThreadedTCPClientConnection::XaddListener (XGenericProtocolListener* listener)
{
    listeners.add (listener);
}

void ThreadedTCPClientConnection::XremoveListener (XGenericProtocolListener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
void ThreadedTCPClientConnection::run()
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

    std::array<juce::uint8, (size_t) GenericFrameBuffer::capacity> message {};

    while (! threadShouldExit() && ! stop)
    {
        try
        {
            if (active)
            {
                int length = -1;

                {
                    // Held for the read alone: during the delivery other threads can send while a
                    // listener is still busy.
                    const juce::ScopedLock sl (sendLock);
                    length = XreadNextMessage (message.data(), pollMilliseconds);
                }

                // Counted in use only while delivering: a tick during a mere read
                // still counts the connection idle, so that it closes on time.
                if (length > 0)
                {
                    const UseGuard use (*this);
                    listeners.call (tcpTransport, address, port, message.data(), length);
                }
            }
        }
        catch (...)
        {
            // Comes first in the handler, so that a thread cancellation travelling as an exception
            // goes on up instead of being logged as a bad message.
            XUtility::rethrowThreadCancellation();
            logError (className + "->run: Exception detected! Skipping message...");
        }

        // The send lock is free during this gap, which gives waiting requests their turn. A notify
        // ends the wait early, so stopping need not sit out the 50 ms.
        if (! stop)
            wait (passGapMilliseconds);
    }
}

//==============================================================================
void ThreadedTCPClientConnection::logNotAbleToRun() const
{
    logError (className + "->run: Not able to run background processing Thread on TCP port " + juce::String (port));
}

bool ThreadedTCPClientConnection::readsSocket() const noexcept
{
    // Must accept the same types as the switch in XreadNextMessage. A type accepted here but not
    // read there would leave a watched socket readable with nobody emptying it.
    const int type = framing != nullptr ? framing->XgetFrameType() : 0;

    return type == XGenericProtocolFraming::XframeByStartAndStopBytes
        || type == XGenericProtocolFraming::XframeByStopBytes
        || type == XGenericProtocolFraming::XframeByDatagram;
}

void ThreadedTCPClientConnection::startServing (std::shared_ptr<SocketPoller> toServeOn)
{
    // A framing that never reads leaves the socket unwatched: its bytes would report themselves for ever.
    seat.take (std::move (toServeOn), { 0.0, readsSocket() });
}

int ThreadedTCPClientConnection::getSocketHandle() const
{
    // Takes the socket lock, not the send lock, which a request holds for as long as it waits for
    // its reply.
    const juce::ScopedLock socketGuard (socketLock);
    return socket != nullptr ? socket->getRawSocketHandle() : -1;
}

void ThreadedTCPClientConnection::prepareFirstPass()
{
    if (active)
        stop = false;
}

void ThreadedTCPClientConnection::stopServing()
{
    // Covers both ways of running: signal and notify reach a reader thread, the wake reaches the
    // poller. Unlike leavePoller, it does not take the connection off its seat.
    stop = true;
    signalThreadShouldExit();
    notify();

    seat.wake();
}

void ThreadedTCPClientConnection::socketClosing()
{
    // The system may give a closed socket's handle to a new one, so the watch has to end with the
    // socket.
    seat.unwatch();
}

SocketPoller::Next ThreadedTCPClientConnection::servePass (bool)
{
    if (stop)
        return {};

    inPass = true;
    bool retry = false;
    bool holding = false;

    try
    {
        if (active)
        {
            std::array<juce::uint8, (size_t) GenericFrameBuffer::capacity> message {};
            int length = -1;

            {
                // Only tries the lock, because blocking here for a request's whole reply time-out
                // would hold up the other connections on the same poller.
                const juce::ScopedTryLock sl (sendLock);

                // A request or send under way: the reading waits a moment.
                if (! sl.isLocked())
                    retry = true;
                else
                    length = XreadNextMessage (message.data(), pollMilliseconds);

                // The buffer may be looked at only under the send lock, hence the test for it
                // first. Bytes can remain here when one read brought more than the message just
                // cut.
                holding = sl.isLocked() && held.getNumHeld() > 0;
            }

            if (length > 0)
            {
                const UseGuard use (*this);
                listeners.call (tcpTransport, address, port, message.data(), length);
            }
        }
    }
    catch (...)
    {
        logError (className + "->run: Exception detected! Skipping message...");
    }

    // Reached after an exception too, since the handler above does not let it out.
    inPass = false;

    if (stop || ! active)
        return {};

    const auto time = juce::Time::getMillisecondCounterHiRes();

    // Held bytes do not make the socket readable, so they need a timed pass. At time 5000, a busy
    // lock gives 5010 with the socket unwatched, as its unread bytes would keep reporting; held
    // bytes give 5050 with the socket watched.
    if (retry || holding)
        return { time + (retry ? pollMilliseconds : passGapMilliseconds), ! retry };

    return { 0.0, readsSocket() };
}

//==============================================================================
int ThreadedTCPClientConnection::XreadNextMessage (juce::uint8* destination, int timeoutMilliseconds)
{
    switch (framing != nullptr ? framing->XgetFrameType() : 0)
    {
        case XGenericProtocolFraming::XframeByStartAndStopBytes:
            return xreadNextStartStopFramingMessage (destination, timeoutMilliseconds);

        case XGenericProtocolFraming::XframeByStopBytes:
            return xreadNextStopFramingMessage (destination, timeoutMilliseconds);

        case XGenericProtocolFraming::XframeByDatagram:
            return xreadNextIPFramingMessage (destination, timeoutMilliseconds);

        // Returns at once without waiting out the time-out, so a request on such a framing fails
        // straight after its send.
        default:
            return -1;
    }
}

int ThreadedTCPClientConnection::xreadNextIPFramingMessage (juce::uint8* destination, int timeoutMilliseconds)
{
    return readFramed (XGenericProtocolFraming::XframeByDatagram, ipReader, destination, timeoutMilliseconds);
}

int ThreadedTCPClientConnection::xreadNextStopFramingMessage (juce::uint8* destination, int timeoutMilliseconds)
{
    return readFramed (XGenericProtocolFraming::XframeByStopBytes, stopReader, destination, timeoutMilliseconds);
}

int ThreadedTCPClientConnection::xreadNextStartStopFramingMessage (juce::uint8* destination, int timeoutMilliseconds)
{
    return readFramed (XGenericProtocolFraming::XframeByStartAndStopBytes, startStopReader, destination,
                       timeoutMilliseconds);
}

int ThreadedTCPClientConnection::readFramed (int frameType, const char* readerName, juce::uint8* destination,
                                             int timeoutMilliseconds)
{
    // Callers such as servePass and XsendMessageAndGetReply already hold this lock; it is
    // re-entrant, so taking it again on the same thread is fine.
    const juce::ScopedLock sl (sendLock);

    try
    {
        if (stop || destination == nullptr)
        {
            held.clear();
            return -1;
        }

        const GenericStreamCutter cutter (frameType,
                                          framing != nullptr ? framing->XgetStartBytes() : juce::MemoryBlock(),
                                          framing != nullptr ? framing->XgetStopBytes() : juce::MemoryBlock());

        // One read is one message: nothing another framing kept belongs to it.
        if (cutter.takesWholeReads())
            held.clear();

        // Counts silence in poll steps, not clock time. With a time-out of 30, a silent poll makes
        // 10, arriving bytes set it back to 0, and three more silent polls end the call.
        int elapsed = 0;
        bool stopPhase = false;

        while (! threadShouldExit() && elapsed < timeoutMilliseconds)
        {
            pollOnce (elapsed, readerName);

            int length = 0;
            // Runs after a silent poll as well, so a message already complete in the held bytes is
            // found without new ones arriving.
            const auto cut = cutter.cut (held, destination, length);

            // Cut before looking at the stop flag: what came before a peer's close still counts.
            if (cut == GenericStreamCutter::Cut::message)
                return length;

            if (cut == GenericStreamCutter::Cut::dropped)
                return 0;

            if (stop || cut == GenericStreamCutter::Cut::full)
                break;

            // The stop sequence gets the whole time-out of its own.
            if (cut == GenericStreamCutter::Cut::needStop && ! stopPhase)
            {
                // Remembers that the restart was granted. Without it each round still lacking the
                // stop sequence would reset the count, and the loop would not time out.
                stopPhase = true;
                elapsed = 0;
            }
        }

        // A message not complete in time is dropped with everything held.
        held.clear();
        return -1;
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logError (className + "::" + readerName + ": Exception detected! Skipping message...");
        return -1;
    }
}

void ThreadedTCPClientConnection::pollOnce (int& elapsed, const char* readerName)
{
    auto* s = socket.get();

    // Free space is required because a read of zero bytes would return 0 and look like a closed
    // peer.
    if (s != nullptr && s->isConnected()
         && s->waitUntilReady (true, pollMilliseconds) == 1
         && s->isConnected() && held.getNumFree() > 0)
    {
        // Non-blocking: takes what has arrived instead of waiting until the free space is filled.
        const int got = s->read (held.getFreeSpace(), held.getNumFree(), false);

        if (got > 0)
        {
            held.addReceived (got);
            elapsed = 0;
            return;
        }

        // Readable yet empty: the peer has gone.
        inactivateAfterPeerClose (className + "::" + readerName);
    }

    // Also counted when nothing was waited for, as with a closed socket or a full buffer, so that
    // the caller's loop still comes to its end.
    elapsed += pollMilliseconds;
}

//==============================================================================
int ThreadedTCPClientConnection::XsendMessageAndGetReply (const void* bytes, int length, juce::uint8* reply,
                                                          int replyCapacity)
{
    const juce::ScopedLock sl (sendLock);

    if (! active)
    {
        logError (className + "->XsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        return -1;
    }

    if (! XsendMessage (bytes, length))
    {
        XinactivateConnection();
        logError (className + "->XsendMessageAndGetReply: Send Failure: Abort Read!");
        return -1;
    }

    try
    {
        // The readers need room for a full-capacity message, which the caller's buffer may not
        // have, so the reply lands here first.
        std::array<juce::uint8, (size_t) GenericFrameBuffer::capacity> message {};
        const int received = XreadNextMessage (message.data(), timing.genericReplyTimeout);

        if (received > 0)
        {
            // The connection stays active here, as the reply was read completely. For example, 300
            // bytes for a capacity of 256 give -1 and leave the caller's buffer untouched.
            if (reply == nullptr || received > replyCapacity)
            {
                logError (className + "->XsendMessageAndGetReply: Reply of " + juce::String (received)
                          + " bytes does not fit the reply buffer of " + juce::String (reply == nullptr ? 0 : replyCapacity)
                          + " bytes. Abort Read!");
                return -1;
            }

            std::memcpy (reply, message.data(), (size_t) received);
            return received;
        }
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        XinactivateConnection();
        logError (className + "->XsendMessageAndGetReply: Read Exception: Abort Read!");
        return -1;
    }

    // A dropped stop sequence (length 0) ends here just like silence. Inactivating keeps a late
    // reply from being taken as the answer to a later request.
    XinactivateConnection();
    logError (className + "->XsendMessageAndGetReply: Timeout on Read. Abort Read!");
    return -1;
}
