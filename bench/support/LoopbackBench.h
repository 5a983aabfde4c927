#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

/**
    What the network benchmarks share: loopback sockets, CPU clocks of the
    process and of single threads, room for many descriptors, a socket with a
    thread of its own, the plain reader that is their baseline and the sender
    that plays the devices' datagram streams. Loopback only: every socket is
    bound to 127.0.0.1 and sends there alone.
*/
namespace LoopbackBench
{
    using Bytes = std::vector<juce::uint8>;

    inline double cpuSecondsOf (clockid_t clock)
    {
        timespec t {};
        ::clock_gettime (clock, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    inline double threadCpuSeconds (pthread_t thread)
    {
        clockid_t clock {};
        return ::pthread_getcpuclockid (thread, &clock) == 0 ? cpuSecondsOf (clock) : 0.0;
    }

    inline double threadCpuSeconds (std::thread& thread)
    {
        return threadCpuSeconds (thread.native_handle());
    }

    inline sockaddr_in loopback (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return address;
    }

    inline int boundPortOf (int handle)
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        return ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0 ? ntohs (address.sin_port) : 0;
    }

    /** Raises the descriptor limit to at least the number, within the hard limit. */
    inline bool ensureDescriptors (rlim_t needed)
    {
        rlimit limit {};
        ::getrlimit (RLIMIT_NOFILE, &limit);

        if (limit.rlim_cur >= needed)
            return true;

        limit.rlim_cur = std::min (needed, limit.rlim_max);
        return ::setrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= needed;
    }

    /** The share of one core, in percent, that the clock advances by over the seconds. */
    inline double measureCpuPercent (const std::function<double()>& cpuNow, int seconds)
    {
        using Clock = std::chrono::steady_clock;
        const auto cpuBefore = cpuNow();
        const auto wallBefore = Clock::now();
        std::this_thread::sleep_for (std::chrono::seconds (seconds));
        const auto wall = std::chrono::duration<double> (Clock::now() - wallBefore).count();
        return 100.0 * (cpuNow() - cpuBefore) / wall;
    }

    //==============================================================================
    /** A UDP socket bound to a port the system picks on 127.0.0.1, and one
        thread that runs a loop on it from start() until this goes. Reads time
        out after 50 ms, so that a loop waiting in recv sees the stop flag soon.

        The thread ends before the socket closes. An owner whose loop reads its
        other members declares this one after them, so that it goes first.
        The loop runs on the thread; everything else on the owner's. A socket
        that could not be bound reports port 0.
    */
    class LoopbackSocketThread
    {
    public:
        using Loop = std::function<void (int handle, const std::atomic<bool>& stop)>;

        LoopbackSocketThread()
        {
            const timeval pollTime { 0, 50000 };
            ::setsockopt (handle, SOL_SOCKET, SO_RCVTIMEO, &pollTime, sizeof (pollTime));
            auto address = loopback (0);

            if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
                port = boundPortOf (handle);
        }

        ~LoopbackSocketThread()
        {
            stop = true;

            if (thread.joinable())
                thread.join();

            ::close (handle);
        }

        /** Starts the thread; call it once. */
        void start (Loop loop)
        {
            thread = std::thread ([this, loop = std::move (loop)] { loop (handle, stop); });
        }

        int getPort() const noexcept  { return port; }
        double cpuSeconds()           { return threadCpuSeconds (thread); }

    private:
        const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
        int port = 0;
        std::atomic<bool> stop { false };
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (LoopbackSocketThread)
    };

    //==============================================================================
    /** The baseline of the CPU figures: a thread that only reads a stream of datagrams. */
    class PlainReader
    {
    public:
        PlainReader()
        {
            socket.start ([] (int handle, const std::atomic<bool>& stop)
            {
                std::vector<juce::uint8> buffer (2048);

                while (! stop)
                    ::recv (handle, buffer.data(), buffer.size(), 0);
            });
        }

        int getPort() const noexcept  { return socket.getPort(); }
        double cpuSeconds()           { return socket.cpuSeconds(); }

    private:
        LoopbackSocketThread socket;
    };

    //==============================================================================
    /** Plays many devices' datagrams to 127.0.0.1:toPort from one thread: each
        datagram in turn, over and over, spread evenly over the period, or as
        fast as the socket takes them when the period is zero. Stops when it
        goes; with no datagrams it sends nothing. */
    class DatagramSender
    {
    public:
        DatagramSender (std::vector<Bytes> datagramsToSend, int toPort, std::chrono::microseconds period)
            : datagrams (std::move (datagramsToSend))
        {
            if (! datagrams.empty())
                socket.start ([this, toPort, period] (int handle, const std::atomic<bool>& stop) { send (handle, toPort, period, stop); });
        }

        double cpuSeconds()          { return socket.cpuSeconds(); }

        /** The datagrams the socket took so far. Any thread. */
        long getSent() const         { return sent; }

    private:
        void send (int handle, int toPort, std::chrono::microseconds period, const std::atomic<bool>& stop)
        {
            const auto address = loopback (toPort);
            const auto step = period / (int) datagrams.size();
            auto next = std::chrono::steady_clock::now();

            for (size_t i = 0; ! stop; i = (i + 1) % datagrams.size())
            {
                if (::sendto (handle, datagrams[i].data(), datagrams[i].size(), 0,
                              reinterpret_cast<const sockaddr*> (&address), sizeof (address)) > 0)
                    ++sent;

                if (period.count() > 0)
                {
                    next += step;
                    std::this_thread::sleep_until (next);
                }
            }
        }

        const std::vector<Bytes> datagrams;
        std::atomic<long> sent { 0 };
        LoopbackSocketThread socket;   // last: its thread ends before the datagrams go
    };
}
