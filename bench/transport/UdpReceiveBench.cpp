// Datagrams per second through a UDP server, its processor pool and a
// listener, beside a plain blocking receive loop on a second socket. Loopback
// only: both sockets are bound to ports the system picks, and the sender
// writes to 127.0.0.1 alone, a bounded number of datagrams per iteration.

#include "support/PairedTiming.h"

#include "transport/XUDPControllerServer.h"
#include "transport/XUDPDravikServer.h"
#include "transport/rack/XDravikMessage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    constexpr int datagramsPerBatch = 2000;

    // Datagrams sent but not yet seen by the receiver. Small enough that no
    // socket buffer overflows and the pool's queues never fill (at most
    // XUDPServer::XmaximumProcessors processors, each holding up to
    // XUDPProcessor::maximumWaitingMessages), so every datagram arrives and
    // the rate is the receiver's own.
    constexpr int window = 32;

    constexpr auto stallLimit = std::chrono::seconds (2);

    /** A socket descriptor that closes itself. */
    struct OwnedSocket
    {
        OwnedSocket() : handle (::socket (AF_INET, SOCK_DGRAM, 0)) {}
        ~OwnedSocket() { if (handle >= 0) ::close (handle); }

        const int handle;

        JUCE_DECLARE_NON_COPYABLE (OwnedSocket)
    };

    sockaddr_in loopbackAddress (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return address;
    }

    /** A heartbeat-sized rack frame, as devices send them many times a second. */
    std::vector<juce::uint8> makeFrame()
    {
        XDravikStringMessage message;
        message.XinitializeMessage (XdravikCommandHeartBeat);
        message.XaddSegment (XdravikCommandHeartBeat, 0, juce::String ("DVK-4800 rack 17 online"));
        return { message.XgetOutputBuffer(), message.XgetOutputBuffer() + message.XgetUsedLength() };
    }

    /** Sends a batch to 127.0.0.1:port, keeping at most a window of datagrams
        unseen, and waits for the last. False when the receiver stalls. */
    bool sendBatch (const OwnedSocket& sender, int port, const std::vector<juce::uint8>& frame,
                    const std::atomic<int>& arrivedSoFar)
    {
        const auto address = loopbackAddress (port);
        const int start = arrivedSoFar.load();
        auto lastProgress = std::chrono::steady_clock::now();
        int lastArrived = 0;

        for (int sent = 0; sent < datagramsPerBatch || lastArrived < datagramsPerBatch;)
        {
            const int arrived = arrivedSoFar.load() - start;

            if (arrived != lastArrived)
            {
                lastArrived = arrived;
                lastProgress = std::chrono::steady_clock::now();
            }

            if (sent < datagramsPerBatch && sent - arrived < window
                 && ::sendto (sender.handle, frame.data(), frame.size(), 0,
                              reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == (ssize_t) frame.size())
            {
                ++sent;
                continue;
            }

            if (std::chrono::steady_clock::now() - lastProgress > stallLimit)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    /** The baseline: one thread reading a blocking socket and counting. */
    class PlainReceiver
    {
    public:
        PlainReceiver()
        {
            // The time-out only lets the loop see the stop flag.
            const timeval pollTime { 0, 50000 };
            ::setsockopt (socket.handle, SOL_SOCKET, SO_RCVTIMEO, &pollTime, sizeof (pollTime));

            auto address = loopbackAddress (0);

            if (::bind (socket.handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
            {
                socklen_t length = sizeof (address);
                ::getsockname (socket.handle, reinterpret_cast<sockaddr*> (&address), &length);
                port = ntohs (address.sin_port);
                thread = std::thread ([this] { receiveLoop(); });
            }
        }

        ~PlainReceiver()
        {
            stop = true;

            if (thread.joinable())
                thread.join();
        }

        int getPort() const noexcept { return port; }

        std::atomic<int> arrived { 0 };

    private:
        void receiveLoop()
        {
            std::vector<juce::uint8> buffer (65536);

            while (! stop)
                if (::recv (socket.handle, buffer.data(), buffer.size(), 0) > 0)
                    ++arrived;
        }

        OwnedSocket socket;
        int port = 0;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    class CountingListener final : public XServerListener
    {
    public:
        void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
        void XtcpMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override {}

        void XudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8&) override
        {
            ++arrived;
        }

        std::atomic<int> arrived { 0 };
    };

    template <typename Server>
    std::unique_ptr<Server> makeServer (bool& bound);

    template <>
    std::unique_ptr<XUDPDravikServer> makeServer (bool& bound)
    {
        return std::make_unique<XUDPDravikServer> (bound, 0);
    }

    template <>
    std::unique_ptr<XUDPControllerServer> makeServer (bool& bound)
    {
        return std::make_unique<XUDPControllerServer> (0, bound);
    }

    template <typename Server>
    void udpReceive (benchmark::State& state)
    {
        const auto frame = makeFrame();
        const OwnedSocket sender;
        PlainReceiver plain;
        CountingListener listener;

        bool bound = false;
        auto server = makeServer<Server> (bound);

        if (sender.handle < 0 || plain.getPort() <= 0 || ! bound || server->XgetBoundPort() <= 0)
            return HarborlineBench::failBenchmark (state, "cannot open the loopback sockets");

        server->XaddServerListener (&listener);
        server->startThread();

        const auto stopServer = [&]
        {
            server->XstopServer();
            server->XremoveServerListener (&listener);
            server.reset();
        };

        // The first batch starts the pool's threads; that is not the steady rate.
        if (! sendBatch (sender, server->XgetBoundPort(), frame, listener.arrived)
             || ! sendBatch (sender, plain.getPort(), frame, plain.arrived))
        {
            stopServer();
            return HarborlineBench::failBenchmark (state, "datagrams were lost while warming up");
        }

        PairedTiming timing (state);
        bool complete = true;

        for (auto _ : state)
        {
            timing.baseline ([&] { complete = sendBatch (sender, plain.getPort(), frame, plain.arrived); });

            if (complete)
                timing.measure ([&] { complete = sendBatch (sender, server->XgetBoundPort(), frame, listener.arrived); });

            if (! complete)
            {
                stopServer();
                return HarborlineBench::failBenchmark (state, "datagrams were lost: the receiver stalled");
            }
        }

        state.counters["processors"] = server->XgetProcessorCount();
        stopServer();

        state.SetItemsProcessed (state.iterations() * datagramsPerBatch);
        timing.reportThroughput ((double) datagramsPerBatch);
    }
}

BENCHMARK_TEMPLATE (udpReceive, XUDPDravikServer)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (udpReceive, XUDPControllerServer)->UseManualTime()->Unit (benchmark::kMillisecond);
