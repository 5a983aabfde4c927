#include "transport/TCPClientConnectionCore.h"

#include "foundation/XLog.h"
#include "transport/XSocketWriting.h"
#include "transport/XThreadCancellation.h"

namespace
{
    constexpr int writeAttempts = 3;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

//==============================================================================
TCPClientConnectionCore::TCPClientConnectionCore (const char* name, const juce::String& remoteAddress,
                                                  int remotePort, const Timing& connectionTiming)
    : LendableConnection (remoteAddress, remotePort),
      className (name),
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
        logError (className + "->XTCPClientConnection: Cannot form connection to remore host "
                  + address + ":" + juce::String (port));
    }

    active = hasConnectedSocket();
    stop = ! active;
}

TCPClientConnectionCore::~TCPClientConnectionCore()
{
    const juce::ScopedLock sl (sendLock);
    const juce::ScopedLock socketGuard (socketLock);

    if (socket != nullptr)
        socket->close();

    socket.reset();
}

void TCPClientConnectionCore::logError (const juce::String& text) const
{
    XUtility::XlogMessageString (XUtility::XlogError, text);
}

bool TCPClientConnectionCore::hasConnectedSocket() const
{
    const juce::ScopedLock socketGuard (socketLock);
    return socket != nullptr && socket->isConnected();
}

//==============================================================================
bool TCPClientConnectionCore::XcheckIdle (int idleTimeoutMilliseconds)
{
    const auto verdict = applyIdleRule (idleTimeoutMilliseconds);

    if (verdict == IdleVerdict::expired)
        XinactivateConnection();

    return verdict != IdleVerdict::keep;
}

//==============================================================================
void TCPClientConnectionCore::XinactivateConnection()
{
    const juce::ScopedLock sl (sendLock);

    stop = true;
    active = false;
    socketClosing();

    const juce::ScopedLock socketGuard (socketLock);

    if (socket != nullptr && socket->isConnected())
        socket->close();

    socket.reset();
}

void TCPClientConnectionCore::interrupt()
{
    stop = true;
    active = false;

    const juce::ScopedLock socketGuard (socketLock);

    if (socket != nullptr)
        XUtility::interruptSocket (*socket);
}

void TCPClientConnectionCore::inactivateAfterPeerClose (const juce::String& origin)
{
    // An interrupt shuts the socket down the same way; that is no news.
    const bool interrupted = stop && ! active;
    XinactivateConnection();

    if (! interrupted)
        logError (origin + ": Connection closed by remote host " + address + ":" + juce::String (port)
                  + ". Inactivating the connection.");
}

//==============================================================================
bool TCPClientConnectionCore::XsendMessage (const void* bytes, int length)
{
    const juce::ScopedLock sl (sendLock);

    if (! active)
    {
        logError (className + "->XsendMessage: Connective already inactive. Waiting for cleanup");
        return false;
    }

    idleTime = 0;

    if (length <= 0)
        return true;

    if (bytes == nullptr)
        return false;

    if (socket != nullptr && XUtility::hasPeerClosed (*socket))
    {
        inactivateAfterPeerClose (className + "->XsendMessage");
        return false;
    }

    if (writeAll (static_cast<const juce::uint8*> (bytes), length))
        return true;

    XinactivateConnection();
    logError (className + "->XsendMessage: All retry failed writing TCP message to "
              + address + ":" + juce::String (port) + ". Inactivating the connection.");
    return false;
}

bool TCPClientConnectionCore::writeAll (const juce::uint8* bytes, int length)
{
    const auto deadline = now() + timing.sendDeadline;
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
                const int wait = juce::jmin (timing.writeWait, juce::roundToInt (deadline - now()));

                if (wait <= 0 || socket->waitUntilReady (false, wait) == 0)
                    break;

                lastResult = XUtility::XwriteAvailableBytes (*socket, bytes + written, length - written);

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

        logError (className + "->XsendMessage: "
                  + (threw ? "Exception writing TCP message to " : "Error writing TCP message to ")
                  + address + ":" + juce::String (port) + " : error =" + juce::String (lastResult)
                  + ". Retry " + juce::String (attemptsLeft) + "...");

        // Neither a stopped connection nor one past its deadline gets another attempt.
        if (stop || now() >= deadline)
        {
            if (! stop)
                logError (className + "->XsendMessage: Send to " + address + ":" + juce::String (port)
                          + " not done within " + juce::String (timing.sendDeadline) + " ms. No further retry.");

            return false;
        }
    }

    return false;
}
