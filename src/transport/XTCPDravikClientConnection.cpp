#include "transport/XTCPDravikClientConnection.h"

#include "foundation/XLog.h"
#include "transport/XNetworkListeners.h"
#include "transport/XSocketWriting.h"
#include "transport/XThreadCancellation.h"


namespace
{
    constexpr int defaultBufferBytes = 1024;
    constexpr juce::int16 shrinkAfterMessages = 10;
    constexpr int pollMilliseconds = 20;
    constexpr int writeWaitMilliseconds = 3000;
    constexpr int writeAttempts = 3;
    constexpr int periodicReplyTimeoutMilliseconds = 3000;
    constexpr int threadStopMilliseconds = 15000;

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
                                                        const Timing& connectionTiming)
    : juce::Thread ("TCP_Dravik_" + juce::String (remotePort)),
      deviceId (id),
      address (remoteAddress),
      port (remotePort),
      asynchronous (isAsynchronous),
      periodicMessage (periodic != nullptr && periodicLength > 0 ? juce::MemoryBlock (periodic, (size_t) periodicLength)
                                                                 : juce::MemoryBlock()),
      timing (connectionTiming)
{
    const juce::ScopedLock sl (sendLock);

    auto connecting = std::make_unique<juce::StreamingSocket>();

    if (connecting->connect (address, port, timing.connectTimeout))
    {
        const juce::ScopedLock socketGuard (socketLock);
        socket = std::move (connecting);
    }
    else
    {
        logError ("XTCPDravikClientConnection->XTCPDravikClientConnection: Cannot form connection to remore host "
                  + address + ":" + juce::String (port));
    }

    active = socket != nullptr && socket->isConnected();
    stop = ! active;

}

XTCPDravikClientConnection::~XTCPDravikClientConnection()
{
    stop = true;
    signalThreadShouldExit();
    notify();
    stopThread (threadStopMilliseconds);

    const juce::ScopedLock sl (sendLock);
    const juce::ScopedLock socketGuard (socketLock);

    if (socket != nullptr)
        socket->close();

    socket.reset();
}

//==============================================================================
void XTCPDravikClientConnection::XacquireUse()
{
    const juce::ScopedLock sl (useLock);
    ++useCount;
}

void XTCPDravikClientConnection::XreleaseUse()
{
    const juce::ScopedLock sl (useLock);
    --useCount;
}

int XTCPDravikClientConnection::getUseCount() const
{
    const juce::ScopedLock sl (useLock);
    return useCount;
}

void XTCPDravikClientConnection::XaddListener (XDravikProtocolListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    XUtility::XaddListenerOnce (listeners, listener);
}

void XTCPDravikClientConnection::XremoveListener (XDravikProtocolListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void XTCPDravikClientConnection::deliver (const juce::MemoryBlock& message, int length)
{
    juce::Array<XDravikProtocolListener*> receivers;

    {
        const juce::ScopedLock sl (listenerLock);
        receivers = listeners;
    }

    XUtility::XcallFromLastToFirst (receivers, [&] (XDravikProtocolListener& listener)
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
    stop = true;
    active = false;

    {
        const juce::ScopedLock socketGuard (socketLock);

        if (socket != nullptr)
            XUtility::interruptSocket (*socket);
    }

    notify();
}

void XTCPDravikClientConnection::XsetInactive()
{
    active = false;
}

//==============================================================================
void XTCPDravikClientConnection::pollOnce (int& silence)
{
    if (socket != nullptr && socket->isConnected()
         && socket->waitUntilReady (true, pollMilliseconds) == 1
         && socket->isConnected())
    {
        const int got = socket->read (frames.getFreeSpace(), frames.getNumFree(), false);

        if (got > 0)
        {
            frames.addReceived (got);
            silence = 0;
            return;
        }
    }

    // Also when nothing could wait (no socket, or a closed peer that reads as 0 at once).
    silence += pollMilliseconds;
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

            pollOnce (silence);

            if (stop)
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

    const auto deadline = now() + timing.sendDeadline;
    auto* data = static_cast<const juce::uint8*> (bytes);
    int lastResult = 0;
    int written = 0;

    for (int attemptsLeft = writeAttempts; attemptsLeft > 0;)
    {
        --attemptsLeft;
        bool threw = false;

        try
        {
            // A partial write is progress, not a failure: the rest follows where it stopped.
            while (socket != nullptr && socket->isConnected())
            {
                const int wait = juce::jmin (writeWaitMilliseconds, juce::roundToInt (deadline - now()));

                if (wait <= 0 || socket->waitUntilReady (false, wait) == 0)
                    break;

                lastResult = XUtility::XwriteAvailableBytes (*socket, data + written, length - written);

                if (lastResult <= 0)
                    break;

                written += lastResult;

                if (written == length)
                    return true;
            }
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            threw = true;
        }

        logError (juce::String ("XTCPDravikClientConnection->XsendMessage: ")
                  + (threw ? "Exception writing TCP message to " : "Error writing TCP message to ")
                  + juce::String (deviceId) + "@" + address + ":" + juce::String (port)
                  + " : error =" + juce::String (lastResult) + ". Retry " + juce::String (attemptsLeft) + "...");

        // Neither a stopped connection nor one past its deadline gets another attempt.
        if (stop || hasPassed (deadline))
        {
            if (! stop)
                logError ("XTCPDravikClientConnection->XsendMessage: Send to " + address + ":" + juce::String (port)
                          + " not done within " + juce::String (timing.sendDeadline) + " ms. No further retry.");

            break;
        }
    }

    XinactivateConnection();
    logError ("XTCPDravikClientConnection->XsendMessage: All retry failed writing TCP message to "
              + address + ":" + juce::String (port) + ". Inactivating the connection.");
    return false;
}

int XTCPDravikClientConnection::XsendMessageAndGetReply (const void* bytes, int length, juce::MemoryBlock& reply,
                                                         int& replyLength, int timeoutMilliseconds)
{
    replyLength = 0;

    if (asynchronous)
    {
        logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Trying to send message and get reply on an "
                  "async connection. This operation is NOT supported. Abort send!");
        return -1;
    }

    const juce::ScopedLock sl (sendLock);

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
        const auto deadline = now() + replyDeadlineFactor * timeoutMilliseconds;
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
    logError ("XTCPDravikClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!");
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
void XTCPDravikClientConnection::run()
{
    juce::MemoryBlock local (defaultBufferBytes);
    int localCountdown = -1;

    {
        const juce::ScopedLock sl (sendLock);

        if (socket == nullptr)
        {
            logError ("XTCPDravikClientConnection->run: Not able to run background processing Thread on TCP port "
                      + juce::String (port));
            return;
        }

        stop = false;
    }

    double nextPeriodicSend = 0.0;

    const auto noteLocalSize = [&local, &localCountdown] (size_t sizeBefore)
    {
        if (local.getSize() != sizeBefore)
            localCountdown = shrinkAfterMessages;
    };

    while (! threadShouldExit() && ! stop)
    {
        const auto passStart = now();
        bool arrived = false;

        try
        {
            if (asynchronous && active)
            {
                const UseGuard use (*this);
                const auto sizeBefore = local.getSize();
                int length = 0;
                int result = -1;

                {
                    const juce::ScopedLock sl (sendLock);
                    result = xreadNextStartStopFramingMessage (local, length, pollMilliseconds);
                }

                noteLocalSize (sizeBefore);

                if (result > 0)
                {
                    deliver (local, result);
                    arrived = true;
                }
            }

            if (passStart > nextPeriodicSend && periodicMessage.getSize() > 0)
            {
                nextPeriodicSend = passStart + timing.keepAlivePeriod;

                if (active)
                {
                    const UseGuard use (*this);
                    const juce::ScopedLock sl (sendLock);

                    if (asynchronous)
                    {
                        XsendMessage (periodicMessage.getData(), (int) periodicMessage.getSize());
                    }
                    else
                    {
                        const auto sizeBefore = local.getSize();
                        int length = 0;
                        const int result = XsendMessageAndGetReply (periodicMessage.getData(),
                                                                    (int) periodicMessage.getSize(),
                                                                    local, length, periodicReplyTimeoutMilliseconds);
                        noteLocalSize (sizeBefore);

                        if (result > 0)
                            deliver (local, result);
                    }
                }
            }

            if (localCountdown >= 0)
                --localCountdown;

            if (local.getSize() > (size_t) defaultBufferBytes && localCountdown == 0)
            {
                local.setSize (defaultBufferBytes);
                localCountdown = -1;
            }
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            logError ("XTCPDravikClientConnection->run: Exception detected! Skipping message...");
        }

        if (! arrived && ! stop)
            wait (pollMilliseconds);
    }
}
