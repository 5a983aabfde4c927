#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The far end of a TCP connection for tests of servers: a client socket
    connected to 127.0.0.1 on a given port that sends bytes, reads what comes
    back with a bounded wait, and closes in order or with a reset. It never
    talks to anything outside 127.0.0.0/8, and a write to a connection the
    server has dropped fails instead of raising SIGPIPE.

    Thread: one test thread at a time.
*/
class XLoopbackTcpClient
{
public:
    using Bytes = std::vector<juce::uint8>;

    /** Connects to 127.0.0.1:port, waiting up to 2 s. */
    explicit XLoopbackTcpClient (int port);

    bool isConnected() const noexcept { return connected; }

    /** Writes all bytes within 5 s; false when the connection took fewer. */
    bool send (const Bytes& bytes);

    /** Reads until count bytes have come, the peer has closed, or the time is up. */
    Bytes receive (size_t count, int timeoutMilliseconds = 2000);

    /** Reads whatever comes within the time (for replies that must not come). */
    Bytes receiveFor (int milliseconds);

    /** Reads until the server closes the connection: true when it did within
        the time. What arrives meanwhile is dropped. */
    bool waitForClose (int timeoutMilliseconds = 2000);

    /** Closes in order, or with a reset so that the server's next write fails. */
    void close (bool reset = false);

private:
    juce::StreamingSocket socket;
    bool connected = false;
    bool peerClosed = false;

    JUCE_DECLARE_NON_COPYABLE (XLoopbackTcpClient)
};
