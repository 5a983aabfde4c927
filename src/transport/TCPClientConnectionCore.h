#pragma once

#include "transport/LendableConnection.h"

#include <atomic>
#include <memory>

/** The waits of a generic, controller or plain TCP client connection, in
    milliseconds. The defaults are the system's; tests shorten them. */
struct TCPClientConnectionTiming
{
    int connectTimeout = 3000;          // one connect
    int writeWait = 3000;               // one send attempt's wait until the socket takes bytes
    int sendDeadline = 30000;           // one whole send, all its attempts together
    int genericReplyTimeout = 10000;    // generic request: silence after which the reply is given up
    int plainReplyTimeout = 55000;      // plain request: the receive's count of 20 ms steps, in ms
};

//==============================================================================
/**
    What the generic, controller and plain TCP client connections share: one
    outgoing TCP socket to one endpoint (an address and a port) and sending
    with retries; the lending state is LendableConnection's.

    A send writes all bytes, continuing after a partial write where it
    stopped, with up to three failed attempts (each waits up to
    timing.writeWait for the socket to take bytes), and gives up when the
    whole send is not done by timing.sendDeadline: a peer that reads a byte
    now and then would otherwise hold it for ever. Before writing it looks
    whether the peer has closed the connection: a message written into such a
    socket would be lost though the write succeeds. A failed send inactivates
    the connection. The log texts carry the variant's class name.

    Ownership: the base of each connection variant, which its client creates,
    lends (use count), retires and deletes. It owns its socket.

    Thread: every public function may be called from any thread. The
    re-entrant send lock guards the socket and whatever the variant reads
    into; the socket lock guards the socket pointer alone, so that interrupt
    reaches the socket without the send lock.
    Failures are returned (false) with an error line; message bytes are never
    logged.
*/
class TCPClientConnectionCore : public LendableConnection
{
public:
    using Timing = TCPClientConnectionTiming;

    //==============================================================================
    /** Writes all bytes. False on an inactive connection, when the peer has
        closed it, or when three attempts failed or the send deadline passed
        (the connection is then inactivated). */
    bool XsendMessage (const void* bytes, int length);

    /** Sets the stop flag, clears the active flag, closes and deletes the socket. */
    void XinactivateConnection();

    /** The idle rule, once per network timer tick: true when the connection is
        to be retired now (it is not in use, and it is inactive, the time-out is
        -1, or it has now been idle longer than the time-out, in which case it
        is inactivated here). */
    bool XcheckIdle (int idleTimeoutMilliseconds);

    /** Sets the stop flag, clears the active flag and shuts the socket down
        without the send lock, so that a send, request or read blocked on the
        socket ends at once. The socket is closed on inactivation or deletion.
        Never waits for the network. */
    void interrupt();

protected:
    /** Connects to address:port (timing.connectTimeout). A failed connect is
        logged; the connection is then inactive and has no socket. */
    TCPClientConnectionCore (const char* className, const juce::String& address, int port, const Timing& timing);

    /** Closes the socket under the send lock. */
    virtual ~TCPClientConnectionCore();

    /** Called under the send lock just before inactivation closes the socket. */
    virtual void socketClosing() {}

    /** True when the socket exists and is connected. Takes the socket lock. */
    bool hasConnectedSocket() const;

    /** Inactivates the connection after a readable socket read nothing, and
        logs the peer's close unless an interrupt shut the socket; origin is
        the class and function that noticed it. */
    void inactivateAfterPeerClose (const juce::String& origin);

    void logError (const juce::String& text) const;

    const juce::String className;
    const Timing timing;

    // Guarded by the send lock; the socket pointer also by the socket lock.
    juce::CriticalSection sendLock;
    std::unique_ptr<juce::StreamingSocket> socket;
    mutable juce::CriticalSection socketLock;

    std::atomic<bool> stop { true };

private:
    bool writeAll (const juce::uint8* bytes, int length);

    JUCE_DECLARE_NON_COPYABLE (TCPClientConnectionCore)
};
