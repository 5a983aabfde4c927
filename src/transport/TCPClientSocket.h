#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    The socket of an outgoing TCP connection, which can be connected without a
    thread waiting for the peer: beginConnect starts a non-blocking connect; the
    socket turns writable, or reports an error, once the connect has ended, and
    finishConnect then tells how it ended. connect does both, its caller
    waiting up to the time-out. Only dotted IPv4 addresses are connected to:
    no name is ever looked up.

    Connected, the socket blocks and has the options a juce::StreamingSocket
    gives its connections (64 KiB send and receive buffers, small writes sent
    at once); it offers the calls of one that its owner and the socket
    helpers (XSocketWriting.h) use.

    Thread: the owner serialises connecting and closing; the other calls may
    come from any thread while the socket is open.
*/
class TCPClientSocket
{
public:
    /** How a connect stands. */
    enum class Connect { connected, underWay, failed };

    TCPClientSocket() = default;

    /** Closes the socket. */
    ~TCPClientSocket();

    /** Starts connecting to the address and port without waiting: connected
        when that was done at once, failed when it cannot be done (the socket
        is then closed). */
    Connect beginConnect (const juce::String& dottedAddress, int port);

    /** Looks, without waiting, whether the connect begun has ended: once it
        has, connected or failed (the socket is then closed). */
    Connect finishConnect();

    /** Connects, waiting up to the time for the peer; false, with the socket
        closed, when it could not. */
    bool connect (const juce::String& dottedAddress, int port, int timeoutMilliseconds);

    bool isConnected() const noexcept           { return connected; }

    /** The handle; -1 once closed. */
    int getRawSocketHandle() const noexcept     { return handle; }

    /** Waits up to the time until the socket can be read or written: 1 when
        it can, 0 after the time-out, -1 when it is not connected or failed. */
    int waitUntilReady (bool forReading, int timeoutMilliseconds);

    /** Shuts the socket down and closes it. */
    void close();

private:
    /** Gives a socket whose connect has ended its connected form. */
    Connect takeConnected();

    std::atomic<int> handle { -1 };
    std::atomic<bool> connected { false };

    JUCE_DECLARE_NON_COPYABLE (TCPClientSocket)
};
