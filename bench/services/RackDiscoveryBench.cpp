// Discovery of many rack devices at once: 1000 simulated devices on loopback
// each broadcast a heartbeat once a second; the rack-device service fetches
// every device's information over TCP and opens its update connection.
//
// Reported, not judged:
//   fetch_periods        heartbeat periods until every device was fetched
//                        (the aim: within two)
//   service_cpu_percent  the service's share of one core in the steady state
//                        that follows, every connection open (the aim: under 5)
//   service_threads      the threads the service (and what it started) runs in
//                        that steady state (the aim: at most 16, whatever the
//                        number of devices)
//   baseline_cpu_percent a plain thread reading the same heartbeat stream
//   cpu_ratio            the two CPU figures divided
//
// The steady state begins once the discovery's extra UDP processors have
// retired, as they do after ten quiet seconds (the thread count then stays
// put): the main thread runs the message loop meanwhile, so that the network
// timer ticks as in the application, also while the CPU is measured; the
// figure leaves the message thread out, as it did when nothing ran there.
//
// Loopback only: the devices listen on 127.0.0.1 on ports the system picks,
// and every datagram goes to 127.0.0.1.

#include "support/BenchRunner.h"
#include "support/LoopbackBench.h"

#include "services/XDravikService.h"

#include "identity/XDeviceID.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace juce
{
    // The framework's own step of its dispatch loop (its Linux messaging code).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace LoopbackBench;
    using Clock = std::chrono::steady_clock;

    constexpr std::chrono::milliseconds heartBeatPeriod { 1000 };
    constexpr int fetchLimitSeconds = 30;
    constexpr int steadySeconds = 3;
    constexpr int quietSeconds = 11;        // the processors' idle limit and one tick
    constexpr int settleLimitSeconds = 40;
    constexpr const char* ownMac = "02-00-00-00-00-01";

    Bytes textFrame (int command, const std::vector<std::pair<juce::String, juce::String>>& segments)
    {
        XDravikStringMessage message;
        message.XinitializeMessage (command);

        for (const auto& segment : segments)
            message.XaddSegment (command, segment.first.toRawUTF8(), (int) segment.first.getNumBytesAsUTF8(), segment.second);

        return { message.XgetOutputBuffer(), message.XgetOutputBuffer() + message.XgetUsedLength() };
    }

    /** Runs the message loop on this (the message) thread for the time given. */
    void runMessageLoopFor (std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;

        while (Clock::now() < end)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    /** measureCpuPercent with the message loop running meanwhile. */
    double measureCpuPercentWithMessages (const std::function<double()>& cpuNow, int seconds)
    {
        const auto cpuBefore = cpuNow();
        const auto wallBefore = Clock::now();
        runMessageLoopFor (std::chrono::seconds (seconds));
        const auto wall = std::chrono::duration<double> (Clock::now() - wallBefore).count();
        return 100.0 * (cpuNow() - cpuBefore) / wall;
    }

    /** Threads the process runs now. */
    int countThreads()
    {
        int count = 0;

        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
            ++count;

        return count;
    }

    /** Runs the message loop until the discovery's processors have retired:
        at least the quiet time, then until the thread count holds for two
        seconds (at most the settle limit). */
    void settle()
    {
        runMessageLoopFor (std::chrono::seconds (quietSeconds));

        for (int waited = quietSeconds, before = countThreads(); waited < settleLimitSeconds; waited += 2)
        {
            runMessageLoopFor (std::chrono::seconds (2));
            const int now = countThreads();

            if (now == before)
                return;

            before = now;
        }
    }

    juce::String macOf (int device)
    {
        return "02-DE-00-00-" + juce::String::toHexString ((device >> 8) & 0xFF).paddedLeft ('0', 2).toUpperCase()
             + "-" + juce::String::toHexString (device & 0xFF).paddedLeft ('0', 2).toUpperCase();
    }

    //==============================================================================
    /** The devices' TCP side: one listening socket per device, every
        connection served by one poll loop. Answers "DevInfo" with the device's
        information and every keep-alive with a keep-alive. */
    class DeviceFarm
    {
    public:
        explicit DeviceFarm (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                const int handle = ::socket (AF_INET, SOCK_STREAM, 0);
                auto address = loopback (0);

                if (handle < 0 || ::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
                     || ::listen (handle, 16) != 0)
                {
                    if (handle >= 0)
                        ::close (handle);

                    return;
                }

                const auto port = juce::String (boundPortOf (handle));
                listeners.push_back ({ handle, boundPortOf (handle),
                                       textFrame (XdravikCommandDevInfo, { { "/Int/SrcMac", macOf (i) }, { "/Int/DestMac", ownMac },
                                                               { "/Sys/Ip", "127.0.0.1" }, { "/Sys/CtrlPort", port },
                                                               { "/Sys/UpdatePort", port }, { "/Dev/Model", "DVK-4800" } }) });
            }

            ready = true;
            thread = std::thread ([this] { serve(); });
        }

        ~DeviceFarm()
        {
            stop = true;

            if (thread.joinable())
                thread.join();

            for (auto& c : connections)
                ::close (c.handle);

            for (auto& l : listeners)
                ::close (l.handle);
        }

        bool isReady() const noexcept        { return ready; }
        int getPort (int device) const       { return listeners[(size_t) device].port; }
        double cpuSeconds()                  { return threadCpuSeconds (thread); }

    private:
        struct Listener { int handle; int port; Bytes infoReply; };
        struct Connection { int handle; int device; Bytes pending; };

        void serve()
        {
            const Bytes keepAlive { 0x1B, 'K', 'e', 'e', 'p', 'A', 'l', 'i', 'v', 'e', ' ', 0x0D };
            std::vector<pollfd> polled;
            std::vector<juce::uint8> buffer (65536);

            while (! stop)
            {
                polled.clear();

                for (auto& l : listeners)
                    polled.push_back ({ l.handle, POLLIN, 0 });

                for (auto& c : connections)
                    polled.push_back ({ c.handle, POLLIN, 0 });

                if (::poll (polled.data(), (nfds_t) polled.size(), 50) <= 0)
                    continue;

                const auto numListeners = listeners.size();
                std::vector<size_t> closed;

                for (size_t i = 0; i < polled.size(); ++i)
                {
                    if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                        continue;

                    if (i < numListeners)
                    {
                        const int accepted = ::accept (listeners[i].handle, nullptr, nullptr);

                        if (accepted >= 0)
                            connections.push_back ({ accepted, (int) i, {} });

                        continue;
                    }

                    auto& c = connections[i - numListeners];
                    const auto got = ::recv (c.handle, buffer.data(), buffer.size(), 0);

                    if (got <= 0)
                    {
                        closed.push_back (i - numListeners);
                        continue;
                    }

                    c.pending.insert (c.pending.end(), buffer.begin(), buffer.begin() + got);
                    answer (c, keepAlive);
                }

                for (auto it = closed.rbegin(); it != closed.rend(); ++it)
                {
                    ::close (connections[*it].handle);
                    connections.erase (connections.begin() + (std::ptrdiff_t) *it);
                }
            }
        }

        void answer (Connection& c, const Bytes& keepAlive)
        {
            for (;;)
            {
                const auto start = std::find (c.pending.begin(), c.pending.end(), (juce::uint8) 0x1B);
                const auto end = std::find (start, c.pending.end(), (juce::uint8) 0x0D);

                if (end == c.pending.end())
                {
                    c.pending.erase (c.pending.begin(), start);
                    return;
                }

                const std::string word (start + 1, std::find (start, end, (juce::uint8) ' '));
                c.pending.erase (c.pending.begin(), end + 1);

                const Bytes* reply = word == "DevInfo"   ? &listeners[(size_t) c.device].infoReply
                                   : word == "KeepAlive" ? &keepAlive
                                                         : nullptr;

                if (reply != nullptr)
                    ::send (c.handle, reply->data(), reply->size(), MSG_NOSIGNAL);
            }
        }

        std::vector<Listener> listeners;
        std::vector<Connection> connections;
        std::atomic<bool> stop { false };
        bool ready = false;
        std::thread thread;
    };

    //==============================================================================
    /** Every device's heartbeat, to be sent once a period; each names its device's port. */
    std::vector<Bytes> heartBeats (const DeviceFarm& farm, int count)
    {
        std::vector<Bytes> frames;

        for (int i = 0; i < count; ++i)
            frames.push_back (textFrame (XdravikCommandHeartBeat, { { "/Int/SrcMac", macOf (i) }, { "/Int/DestMac", "00-00-00-00-00-00" },
                                                                    { "/Sys/Ip", "127.0.0.1" },
                                                                    { "/Sys/CtrlPort", juce::String (farm.getPort (i)) },
                                                                    { "/Sys/Status", "0" }, { "/Dev/Model", "DVK-4800" } }));

        return frames;
    }

    //==============================================================================
    /** Wants every device's information until it has it, as the proxy manager does for new devices. */
    class FetchingListener final : public XDravikDeviceServiceListener
    {
    public:
        void XDeviceHeartBeatReceived (juce::uint64 id, bool&, bool&, bool& fetch) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            fetch = fetched.count (id) == 0;
        }

        void XDeviceInfoReceived (juce::uint64 id, const XDravikDeviceID*, bool) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            fetched.insert (id);
            count = (int) fetched.size();
        }

        void XDeviceNetworkInfoReceived (juce::uint64, const juce::String&, const juce::String&, const juce::String&,
                                         const juce::String&, bool) override {}
        void XDeviceInfoRequestFailed (juce::uint64, const juce::String&, const juce::String&, const juce::String&, bool) override {}
        void XDeviceStatusReceived (juce::uint64, juce::int32) override {}
        void XDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}
        void XDeviceUdpTestResponse (juce::uint64) override {}
        void XDeviceUpdateReceived (juce::uint64) override {}

        std::atomic<int> count { 0 };

    private:
        std::mutex mutex;
        std::set<juce::uint64> fetched;
    };

    void rackDiscovery (benchmark::State& state)
    {
        const int devices = (int) state.range (0);

        // Room for every socket: two per device in the service, three in the farm.
        if (! ensureDescriptors ((rlim_t) (devices * 6 + 256)))
            return HarborlineBench::failBenchmark (state, "too few file descriptors for the devices");

        for (auto _ : state)
        {
            double baselinePercent = 0.0;
            DeviceFarm farm (devices);

            if (! farm.isReady())
                return HarborlineBench::failBenchmark (state, "cannot open the devices' loopback sockets");

            {
                PlainReader reader;
                DatagramSender sender (heartBeats (farm, devices), reader.getPort(), heartBeatPeriod);
                baselinePercent = measureCpuPercent ([&] { return reader.cpuSeconds(); }, steadySeconds);
            }

            XDeviceID identity;
            juce::uint8 mac[6] = { 0x02, 0, 0, 0, 0, 0x01 };
            identity.XsetMACAddress (mac);

            ServiceNetworkSettings settings;
            settings.broadcastAddress = "127.0.0.1";
            settings.rackServiceLocalPort = pickFreeUdpPort();
            settings.rackDevicePort = pickFreeUdpPort();

            const int threadsBefore = countThreads();
            int serviceThreads = 0;

            auto& service = XDravikService::getInstance();
            service.setNetworkSettings (settings);
            service.createClients();
            juce::Array<int> failedPorts;
            FetchingListener listener;
            service.XaddDeviceServiceListener (&listener);

            if (! service.XstartService (&identity, failedPorts))
            {
                service.XremoveDeviceServiceListener (&listener);
                XDravikService::deleteInstance();
                return HarborlineBench::failBenchmark (state, "cannot bind the service's UDP port");
            }

            double fetchSeconds = 0.0, servicePercent = 0.0;

            {
                const auto started = Clock::now();
                DatagramSender sender (heartBeats (farm, devices), service.getServerPort(), heartBeatPeriod);

                while (listener.count < devices && Clock::now() - started < std::chrono::seconds (fetchLimitSeconds))
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));

                fetchSeconds = std::chrono::duration<double> (Clock::now() - started).count();

                if (listener.count == devices)
                {
                    settle();

                    // The message thread (the network timer's ticks) is left out, as before the settling.
                    const auto mainThread = pthread_self();
                    const auto othersCpu = [&] { return farm.cpuSeconds() + sender.cpuSeconds() + threadCpuSeconds (mainThread); };
                    servicePercent = measureCpuPercentWithMessages ([&] { return cpuSecondsOf (CLOCK_PROCESS_CPUTIME_ID) - othersCpu(); },
                                                                    steadySeconds);

                    // The sender's thread is the only one added beside the service's.
                    serviceThreads = countThreads() - threadsBefore - 1;
                }
            }

            const int fetched = listener.count;
            service.XremoveDeviceServiceListener (&listener);
            XDravikService::deleteInstance();

            if (fetched < devices)
                return HarborlineBench::failBenchmark (state, "only " + std::to_string (fetched) + " of "
                                                                  + std::to_string (devices) + " devices were fetched");

            state.SetIterationTime (fetchSeconds);
            state.counters["fetch_periods"] = fetchSeconds * 1000.0 / (double) heartBeatPeriod.count();
            state.counters["service_cpu_percent"] = servicePercent;
            state.counters["service_threads"] = serviceThreads;
            state.counters["baseline_cpu_percent"] = baselinePercent;
            state.counters["cpu_ratio"] = baselinePercent > 0.0 ? servicePercent / baselinePercent : 0.0;
        }
    }
}

BENCHMARK (rackDiscovery)->Arg (1000)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
