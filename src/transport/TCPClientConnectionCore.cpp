/*
 * Opens one TCP socket in the constructor, sends over it and shuts it down; nothing here connects
 * again after a failure. A send holds the send lock throughout and ends in inactivation when it
 * fails. Where both locks are held, the send lock is taken first and the socket lock second. An
 * interrupt takes just the second, so it gets through while a send is blocked, and leaves the
 * deletion to a later inactivation.
 */
#include "transport/TCPClientConnectionCore.h"

#include "foundation/XLog.h"
#include "transport/XSocketWriting.h"

//==============================================================================
TCPClientConnectionCore::TCPClientConnectionCore (const char* name, const juce::String& remoteAddress,
                                                  int remotePort, const Timing& connectionTiming)
    : LendableConnection (remoteAddress, remotePort),
      className (name),
      timing (connectionTiming)
{
    const juce::ScopedLock sl (sendLock);

    // Connected as a local and moved into the member on success, so a failed connect leaves the
    // member null and the socket lock is not held during the wait, 3000 ms by default.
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
    // The flags change before the shutdown: a thread woken by it finds stop set and active
    // cleared, which inactivateAfterPeerClose takes as the sign of an interrupt.
    stop = true;
    active = false;

    const juce::ScopedLock socketGuard (socketLock);

    // The pointer is not reset here, because a sender holding the send lock may still be using the
    // socket.
    if (socket != nullptr)
        XUtility::interruptSocket (*socket);
}

void TCPClientConnectionCore::inactivateAfterPeerClose (const juce::String& origin)
{
    // An interrupt shuts the socket down the same way; that is no news.
    const bool interrupted = stop && ! active;
    // Must follow the reading of the flags: it sets stop and clears active itself, so read
    // afterwards, every close would pass for an interrupt and go unlogged.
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

    // Even an empty send counts as use: with length 0 the idle time restarts and the result is
    // true, whatever the pointer.
    idleTime = 0;

    if (length <= 0)
        return true;

    if (bytes == nullptr)
        return false;

    if (socket != nullptr && XUtility::hasPeerClosed (*socket))
    {
        // Takes the send lock again on this thread, which works because the lock is re-entrant.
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
    const auto endpoint = [this] { return address + ":" + juce::String (port); };
    return XUtility::writeAllWithRetries (socket.get(), bytes, length,
                                          { className, endpoint, endpoint, timing.writeWait, timing.sendDeadline },
                                          stop);
}
