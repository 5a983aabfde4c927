#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/*
    The helpers take a connected socket of either kind the transport uses:
    a juce::StreamingSocket or a TCPClientSocket.
*/
namespace XUtility
{
    /** How a send with retries names its sender and peer in its error lines, and its limits.
        The peer's names are made only for a line that is written: most sends write none. */
    struct RetriedWrite
    {
        juce::String sender;                     // the class: its lines begin "<sender>->XsendMessage: "
        std::function<juce::String()> peer;      // the peer in the line of each failed attempt
        std::function<juce::String()> endpoint;  // the peer in the line of a missed deadline, "address:port"
        int writeWait = 3000;                    // one attempt's wait until the socket takes bytes, in ms
        int sendDeadline = 30000;                // the whole send, all its attempts together, in ms
    };

    /**
        Writes all bytes to a TCP socket (null: nothing to write to), going on
        after a partial write where it stopped, with up to three failed
        attempts. Each attempt waits up to how.writeWait for the socket to take
        bytes. It gives up when the whole send is not done by how.sendDeadline,
        or once stop is set: a peer that reads a byte now and then would
        otherwise hold it for ever. True when every byte went.

        Each failed attempt is logged as an error ("<sender>->XsendMessage: ", "Error writing TCP
        message to " or "Exception writing TCP message to ", peer, the last
        write result and the attempts left), and a missed deadline once more;
        message bytes never are. A thread's cancellation passes through.
        The caller serialises writes to the socket.
    */
    template <typename Socket>
    bool writeAllWithRetries (Socket* socket, const juce::uint8* bytes, int length,
                              const RetriedWrite& how, const std::atomic<bool>& stop);

    /**
        Writes as much of the bytes as the socket takes now, without waiting,
        and returns how many it took (possibly fewer than length), or -1 when
        the socket is not connected or the write failed (a full send buffer
        included). Wait for writability before calling it.

        Unlike juce::StreamingSocket::write it never blocks, whatever state
        earlier reads left the socket in, and a peer that has gone away gives
        -1 instead of a process-ending SIGPIPE. The caller serialises writes to
        one socket.
    */
    template <typename Socket>
    int XwriteAvailableBytes (Socket& socket, const void* bytes, int length);

    /**
        Shuts both directions of a connected socket down without closing it: a
        wait, read or write on it, in any thread, ends at once and every later
        one fails. Unlike juce::StreamingSocket::close it keeps the handle, so
        another thread still using the socket never reaches a reused handle;
        the owner closes it later. Any thread.
    */
    template <typename Socket>
    void interruptSocket (Socket& socket);

    /**
        True when the peer of a connected socket has closed its side in order:
        the socket is readable and the next read would find the end of the
        stream. Takes no bytes and never waits; bytes still unread, a reset
        and an unconnected socket all give false. The caller serialises reads
        of the socket.
    */
    template <typename Socket>
    bool hasPeerClosed (Socket& socket);

    /**
        True when the peer of a connected socket has gone: it closed its side
        in order or reset the connection, so the next read would find the end
        of the stream or an error. For a socket that waitUntilReady found
        readable but whose read brought nothing. Takes no bytes and never
        waits; bytes still unread, nothing to read yet and an unconnected
        socket all give false. The caller serialises reads of the socket.
    */
    template <typename Socket>
    bool hasPeerGone (Socket& socket);

    /**
        Waits up to timeoutMilliseconds until a connected socket takes bytes:
        1 when it does, 0 after the time-out, -1 when it is not connected or
        has failed. Unlike juce::StreamingSocket::waitUntilReady it takes no
        lock of the socket, so a reader waiting on another thread does not
        cut the wait short. Any thread.
    */
    template <typename Socket>
    int waitUntilWritable (Socket& socket, int timeoutMilliseconds);

    /**
        Makes a blocking read of the socket wait at most the milliseconds for
        its first byte, and the socket blocking. False when the socket is not
        connected or refuses the setting.
    */
    template <typename Socket>
    bool setReceiveWait (Socket& socket, int milliseconds);

    /**
        Reads what has come on a connected socket, up to size bytes, waiting
        at most the socket's receive wait (setReceiveWait) for the first byte:
        the number read, 0 when none came in time, -1 when the socket is not
        connected, has failed or its peer has gone. One system call where a
        wait and a read take two, for the reply every request waits on. The
        caller serialises reads of the socket and keeps it open meanwhile.
    */
    template <typename Socket>
    int readWithinReceiveWait (Socket& socket, void* buffer, int size);
}
