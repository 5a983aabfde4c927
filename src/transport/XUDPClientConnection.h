#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/**
    One bound, broadcast-capable datagram socket that an XUDPClient lends to
    senders for one combination of destination, local interface and ports.

    A connection is active once its socket is bound. A failed send takes it out
    of service (inactive) for good: the client's next tick removes it and the
    next send binds a fresh one. While its use count is above 0 it never
    expires.

    Ownership: the client owns its connections and deletes them only when
    XisExpired has said so under the client's lock.

    Thread: any thread may send; the socket lock serialises sends, expiry and
    deactivation, the use-count lock the use count. Lock order: the client's
    lock, then the socket lock, then the use-count lock.

    Failures are returned as false with error lines; nothing is thrown.
*/
class XUDPClientConnection
{
public:
    /** The largest datagram a connection sends. */
    static constexpr int XmaximumDatagramSize = 2048;

    /** Creates the socket (broadcasting allowed) and binds it, with address
        reuse, to the local port (0: the system chooses) on the local interface
        address, or on every local address when that is empty. A failed bind
        leaves the connection inactive and logs an error line. */
    XUDPClientConnection (const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                          int destinationPort, int localPort);

    ~XUDPClientConnection();

    //==============================================================================
    /** Sends one datagram of at most 2048 bytes to the destination, waiting up
        to 3000 ms for the socket to become writable. A datagram that is too
        long fails without touching the connection; a send that fails or times
        out deactivates the connection. */
    bool XsendMessage (const void* bytes, int length);

    /** One tick of expiry (and the client's stop, with limit 0): false while in
        use; an active connection ages by 1000 ms and is deactivated and
        expired once its idle time exceeds the limit; an inactive one is
        expired. Called under the client's lock. */
    bool XisExpired (int limitMilliseconds);

    /** Deletes the socket and takes the connection out of service. */
    void Xdeactivate();

    /** Deletes the socket only. */
    void XcloseSocket();

    void XacquireUse();
    void XreleaseUse();

    bool XisActive() const noexcept { return active; }

    /** The local port the socket is bound to; -1 without a bound socket. */
    int getBoundPort() const;

private:
    /** The send once the length is known to fit: the result of the write, or
        0 when the socket never became writable. */
    int writeDatagram (const void* bytes, int length);

    juce::String describeRoute() const;

    const juce::String destinationAddress;
    const juce::String localInterfaceAddress;
    const int destinationPort;
    std::unique_ptr<juce::DatagramSocket> socket;
    int idleTime = 0;
    int useCount = 0;
    std::atomic<bool> active { false };

    juce::CriticalSection socketLock;
    juce::CriticalSection useCountLock;

    JUCE_DECLARE_NON_COPYABLE (XUDPClientConnection)
};
