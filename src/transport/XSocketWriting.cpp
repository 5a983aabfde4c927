/*
 * Works on connected TCP sockets largely through their raw handle: sending what fits, waiting for
 * room or for a reply, peeking for the end of the stream and shutting down. writeAllWithRetries is
 * built on top of XwriteAvailableBytes, going on until nothing more fits and then waiting for
 * room. setReceiveWait has to come before readWithinReceiveWait, because the read takes its time
 * limit from the option stored in the socket. No function here takes a lock of its own, so callers
 * must order their reads and writes. The templates are instantiated at the end for both socket
 * types.
 */
#include "transport/XSocketWriting.h"
#include "transport/TCPClientSocket.h"

#include "foundation/XLog.h"
#include "transport/XThreadCancellation.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <sys/types.h>
#endif

namespace XUtility
{
    template <typename Socket>
    int XwriteAvailableBytes (Socket& socket, const void* bytes, int length)
    {
        if (! socket.isConnected() || bytes == nullptr || length < 0)
            return -1;

        // Comes after the connection check, so an empty write on an unconnected socket still gives
        // -1.
        if (length == 0)
            return 0;

       #if JUCE_WINDOWS
        return socket.write (bytes, length);
       #else
        const int handle = socket.getRawSocketHandle();

        if (handle < 0)
            return -1;

        // Makes only this call non-blocking and leaves the descriptor's mode alone, so a blocking
        // read on the same socket keeps its behaviour.
        int flags = MSG_DONTWAIT;
        #ifdef MSG_NOSIGNAL
        flags |= MSG_NOSIGNAL;
        #endif

        for (;;)
        {
            const auto sent = ::send (handle, bytes, (size_t) length, flags);

            if (sent >= 0)
                return (int) sent;

            // A signal that interrupts the send before any byte moved leaves nothing to undo, so
            // the same call is repeated. A full send buffer ends here as -1 like a broken
            // connection; the caller tells them apart by waiting for room.
            if (errno != EINTR)
                return -1;
        }
       #endif
    }

    template <typename Socket>
    void interruptSocket (Socket& socket)
    {
        const int handle = socket.getRawSocketHandle();

        // The result of the shutdown below is ignored, so a second call on the same socket is
        // harmless.
        if (handle < 0)
            return;

       #if JUCE_WINDOWS
        ::shutdown ((SOCKET) handle, SD_BOTH);
       #else
        ::shutdown (handle, SHUT_RDWR);
       #endif
    }

    template <typename Socket>
    bool hasPeerClosed (Socket& socket)
    {
        // A wait of 0 is a mere poll; comparing with 1 also turns its error result into false.
        if (! socket.isConnected() || socket.waitUntilReady (true, 0) != 1)
            return false;

        const int handle = socket.getRawSocketHandle();

        if (handle < 0)
            return false;

        char next = 0;

       #if JUCE_WINDOWS
        // Readable, so the peek does not wait.
        return ::recv ((SOCKET) handle, &next, 1, MSG_PEEK) == 0;
       #else
        // Peeking leaves the byte queued. 1 means unread data and -1 an error such as a reset, so
        // only 0 is an orderly close.
        return ::recv (handle, &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
       #endif
    }

    template <typename Socket>
    bool hasPeerGone (Socket& socket)
    {
        const int handle = socket.getRawSocketHandle();

        if (! socket.isConnected() || handle < 0)
            return false;

        char next = 0;

       #if JUCE_WINDOWS
        u_long numWaiting = 0;

        // A peek of a socket with nothing waiting would block there.
        if (::ioctlsocket ((SOCKET) handle, FIONREAD, &numWaiting) != 0)
            return true;

        // Unread bytes settle the answer: the peer may have closed, but its data must be read
        // first.
        if (numWaiting > 0)
            return false;

        const int peeked = ::recv ((SOCKET) handle, &next, 1, MSG_PEEK);
        // Would-block means a live peer with nothing to read; other errors count as gone, unlike
        // in hasPeerClosed.
        return peeked == 0 || (peeked < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK);
       #else
        for (;;)
        {
            const auto peeked = ::recv (handle, &next, 1, MSG_PEEK | MSG_DONTWAIT);

            if (peeked >= 0)
                return peeked == 0;

            if (errno == EINTR)
                continue;

            // Nothing to read yet gives false; a reset gives true. A byte waiting returned 1 above
            // and so false, an orderly close 0 and so true.
            return errno != EAGAIN && errno != EWOULDBLOCK;
        }
       #endif
    }

    template <typename Socket>
    int waitUntilWritable (Socket& socket, int timeoutMilliseconds)
    {
        const int handle = socket.getRawSocketHandle();

        if (! socket.isConnected() || handle < 0)
            return -1;

       #if JUCE_WINDOWS
        fd_set writable, failed;
        FD_ZERO (&writable);
        FD_ZERO (&failed);
        FD_SET ((SOCKET) handle, &writable);
        FD_SET ((SOCKET) handle, &failed);

        // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
        timeval timeout { timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000 };
        const int result = ::select (handle + 1, nullptr, &writable, &failed, &timeout);

        // The failed set is looked at before the count, so a socket reported both writable and
        // failed gives -1.
        if (result < 0 || FD_ISSET ((SOCKET) handle, &failed))
            return -1;

        return result > 0 ? 1 : 0;
       #else
        pollfd descriptor { handle, POLLOUT, 0 };
        // A fixed deadline keeps signals from stretching the wait: with 500 ms and an interruption
        // after 200, the next poll gets about 300. Negative time-outs become 0, as poll would take
        // them as no limit at all.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMilliseconds);

        for (;;)
        {
            const int remaining = juce::jmax (0, juce::roundToInt (deadline - juce::Time::getMillisecondCounterHiRes()));
            const int result = ::poll (&descriptor, 1, remaining);

            // poll reports errors and hang-ups unasked. Alone they give -1; together with POLLOUT
            // the answer is 1 and the next write meets the error.
            if (result > 0)
                return (descriptor.revents & POLLOUT) != 0 && (descriptor.revents & POLLNVAL) == 0 ? 1 : -1;

            if (result == 0)
                return 0;

            if (errno != EINTR)
                return -1;
        }
       #endif
    }

    template <typename Socket>
    bool setReceiveWait (Socket& socket, int milliseconds)
    {
        const int handle = socket.getRawSocketHandle();

        if (! socket.isConnected() || handle < 0)
            return false;

        // A receive time-out of 0 would mean waiting without limit, so the shortest wait is 1 ms.
        milliseconds = juce::jmax (1, milliseconds);

       #if JUCE_WINDOWS
        const DWORD wait = (DWORD) milliseconds;
        u_long nonBlocking = 0;
        // Blocking mode has to be restored as well, because the receive time-out has no effect on
        // a non-blocking socket.
        return ::ioctlsocket ((SOCKET) handle, FIONBIO, &nonBlocking) == 0
            && ::setsockopt ((SOCKET) handle, SOL_SOCKET, SO_RCVTIMEO, (const char*) &wait, sizeof (wait)) == 0;
       #else
        const int flags = ::fcntl (handle, F_GETFL);
        const timeval wait { milliseconds / 1000, (milliseconds % 1000) * 1000 };

        // The steps stop at the first failure, so false can come after the socket was already made
        // blocking. The mode is written only when it has to change.
        return flags >= 0
            && ((flags & O_NONBLOCK) == 0 || ::fcntl (handle, F_SETFL, flags & ~O_NONBLOCK) == 0)
            && ::setsockopt (handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof (wait)) == 0;
       #endif
    }

    template <typename Socket>
    int readWithinReceiveWait (Socket& socket, void* buffer, int size)
    {
        const int handle = socket.getRawSocketHandle();

        // A size of 0 is refused because recv would return 0 for it, which is read below as the
        // end of the stream.
        if (! socket.isConnected() || handle < 0 || buffer == nullptr || size <= 0)
            return -1;

       #if JUCE_WINDOWS
        const int got = ::recv ((SOCKET) handle, static_cast<char*> (buffer), size, 0);

        if (got > 0)
            return got;

        return got < 0 && ::WSAGetLastError() == WSAETIMEDOUT ? 0 : -1;
       #else
        ssize_t got = 0;

        // Each repeat after a signal starts a fresh receive wait, so interruptions can lengthen
        // the total.
        do
            got = ::recv (handle, buffer, (size_t) size, 0);
        while (got < 0 && errno == EINTR);

        if (got > 0)
            return (int) got;

        // The wait ran out with nothing come; 0 bytes is the end of the stream.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
       #endif
    }

    template <typename Socket>
    bool writeAllWithRetries (Socket* socket, const juce::uint8* bytes, int length,
                              const RetriedWrite& how, const std::atomic<bool>& stop)
    {
        constexpr int writeAttempts = 3;
        const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
        // One deadline covers all attempts; a retry does not renew it.
        const auto deadline = now() + how.sendDeadline;
        int lastResult = 0;
        // Kept across attempts so that a retry never resends bytes: after 600 of 1000, the next
        // write starts at offset 600 with 400 left.
        int written = 0;

        for (int attemptsLeft = writeAttempts; attemptsLeft > 0;)
        {
            // Counted down first, so the log lines show 2, 1 and 0 attempts left.
            --attemptsLeft;
            bool threw = false;

            try
            {
                // A partial write is progress, not a failure: the rest follows where it stopped.
                // A socket with room takes the bytes at once; only when none went
                // is it waited on, once, before the attempt counts as failed.
                bool waited = false;

                while (socket != nullptr && socket->isConnected())
                {
                    lastResult = XwriteAvailableBytes (*socket, bytes + written, length - written);

                    if (lastResult > 0)
                    {
                        written += lastResult;
                        // Progress earns a new wait, so a slow peer uses up attempts only when it
                        // takes nothing for a whole wait.
                        waited = false;

                        if (written == length)
                            return true;

                        continue;
                    }

                    // With 1200 ms to the deadline and a writeWait of 3000, the wait is 1200. This
                    // is also where the deadline stops a send that keeps making small progress.
                    const int wait = juce::jmin (how.writeWait, juce::roundToInt (deadline - now()));

                    // Only a time-out (0) ends the attempt here. An error result goes round once
                    // more, so that the write itself reports the failure in lastResult.
                    if (waited || wait <= 0 || socket->waitUntilReady (false, wait) == 0)
                        break;

                    waited = true;
                }
            }
            catch (...)
            {
                // Has to come first, or a cancellation would be logged and retried like a failed
                // write.
                rethrowThreadCancellation();
                threw = true;
            }

            // After an exception lastResult is still that of the last write that returned, or 0 if
            // there was none.
            XlogMessageString (XlogError, how.sender + "->XsendMessage: "
                               + (threw ? "Exception writing TCP message to " : "Error writing TCP message to ")
                               + how.peer() + " : error =" + juce::String (lastResult)
                               + ". Retry " + juce::String (attemptsLeft) + "...");

            // Neither a stopped connection nor one past its deadline gets another attempt.
            if (stop || now() >= deadline)
            {
                if (! stop)
                    XlogMessageString (XlogError, how.sender + "->XsendMessage: Send to " + how.endpoint() + " not done within "
                                       + juce::String (how.sendDeadline) + " ms. No further retry.");

                return false;
            }
        }

        return false;
    }

    //==============================================================================
    template int XwriteAvailableBytes (juce::StreamingSocket&, const void*, int);
    template void interruptSocket (juce::StreamingSocket&);
    template bool hasPeerClosed (juce::StreamingSocket&);
    template bool hasPeerGone (juce::StreamingSocket&);
    template int waitUntilWritable (juce::StreamingSocket&, int);
    template bool setReceiveWait (juce::StreamingSocket&, int);
    template int readWithinReceiveWait (juce::StreamingSocket&, void*, int);
    template bool writeAllWithRetries (juce::StreamingSocket*, const juce::uint8*, int, const RetriedWrite&,
                                       const std::atomic<bool>&);

    // Both lists must stay alike: a helper missing from one compiles here, but its callers in
    // other files fail to link.
    template int XwriteAvailableBytes (TCPClientSocket&, const void*, int);
    template void interruptSocket (TCPClientSocket&);
    template bool hasPeerClosed (TCPClientSocket&);
    template bool hasPeerGone (TCPClientSocket&);
    template int waitUntilWritable (TCPClientSocket&, int);
    template bool setReceiveWait (TCPClientSocket&, int);
    template int readWithinReceiveWait (TCPClientSocket&, void*, int);
    template bool writeAllWithRetries (TCPClientSocket*, const juce::uint8*, int, const RetriedWrite&,
                                       const std::atomic<bool>&);
}
