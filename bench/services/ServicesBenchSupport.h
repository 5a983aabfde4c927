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
    What the service benchmarks share: loopback sockets, CPU clocks of the
    process and of single threads, room for many descriptors, and the plain
    reader that is their baseline. Loopback only.
*/
namespace ServicesBench
{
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

    inline int pickFreeUdpPort()
    {
        const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
        auto address = loopback (0);
        const int port = ::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0 ? boundPortOf (handle) : 0;
        ::close (handle);
        return port;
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

    /** The baseline of the CPU figures: a thread that only reads a stream of datagrams. */
    class PlainReader
    {
    public:
        PlainReader()
        {
            const timeval pollTime { 0, 50000 };
            ::setsockopt (handle, SOL_SOCKET, SO_RCVTIMEO, &pollTime, sizeof (pollTime));
            auto address = loopback (0);

            if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
                port = boundPortOf (handle);

            thread = std::thread ([this]
            {
                std::vector<juce::uint8> buffer (2048);

                while (! stop)
                    ::recv (handle, buffer.data(), buffer.size(), 0);
            });
        }

        ~PlainReader()
        {
            stop = true;
            thread.join();
            ::close (handle);
        }

        int getPort() const noexcept  { return port; }
        double cpuSeconds()           { return threadCpuSeconds (thread); }

    private:
        const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
        int port = 0;
        std::atomic<bool> stop { false };
        std::thread thread;
    };
}
