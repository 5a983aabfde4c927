// Periodic sending for many generic-protocol devices: 200 devices on
// loopback, each registered with two 1000 ms periodic UDP messages, sent in
// the generic DSP service's steps on the shared socket poller.
//
// Reported, not judged:
//   late_percent          intervals between two sends of one message that
//                         miss 1000 ms by more than one 200 ms cycle (the aim: 0)
//   worst_miss_ms         the largest such miss
//   service_cpu_percent   the process's share of one core while the service
//                         sends, the farm's thread left out (the aim: under 5)
//   baseline_cpu_percent  a plain thread sending the same datagrams on the same beat
//   cpu_ratio             the two CPU figures divided
//
// Loopback only: every device listens on 127.0.0.1 on a port the system picks.

#include "support/BenchRunner.h"
#include "support/LoopbackBench.h"

#include "services/XGenericDSPService.h"

#include "XFakeGenericProtocolEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using namespace LoopbackBench;
    using Clock = std::chrono::steady_clock;

    // Every device sends two messages each 1000 ms, so the 4 s window should hold about four
    // arrivals per message, or three intervals: roughly 200 * 2 * 3 = 1200 intervals to judge.
    constexpr int devices = 200;
    constexpr int messagesPerDevice = 2;
    constexpr int periodMilliseconds = 1000;
    // Longer than one period, so the first sends after the start fall outside the recorded window.
    constexpr int warmUpMilliseconds = 1500;
    constexpr int measureSeconds = 4;

    //==============================================================================
    /** The devices: one UDP socket each, read by one poll loop that notes when
        each device's messages arrive. */
    class DeviceFarm
    {
    public:
        // On the first socket that fails, the constructor returns with ready still false and no
        // thread started; the destructor closes the sockets already kept. The thread starts last
        // because serve() reads handles and arrivals without checking that they are filled.
        DeviceFarm()
        {
            for (int i = 0; i < devices; ++i)
            {
                const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
                auto address = loopback (0);
                socklen_t length = sizeof (address);

                // Binding to port 0 lets the system choose, so getsockname must follow to learn
                // the port the senders will aim at.
                if (handle < 0 || ::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
                    || ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
                {
                    if (handle >= 0)
                        ::close (handle);

                    return;
                }

                handles.push_back (handle);
                ports.push_back (ntohs (address.sin_port));
            }

            // One list per message, at device * 2 plus 0 for A or 1 for B: device 3's B is list 7.
            arrivals.resize ((size_t) (devices * messagesPerDevice));
            ready = true;
            thread = std::thread ([this] { serve(); });
        }

        // The join comes before the closes, so the loop never polls a descriptor that is already
        // closed. The thread is not joinable when the constructor gave up early.
        ~DeviceFarm()
        {
            stop = true;

            if (thread.joinable())
                thread.join();

            for (const int handle : handles)
                ::close (handle);
        }

        bool isReady() const noexcept  { return ready; }

        double cpuSeconds()             { return threadCpuSeconds (thread); }
        // Valid for 0 to devices - 1, and only once isReady() is true, since a failed start leaves
        // the list short.
        int getPort (int device) const { return ports[(size_t) device]; }

        /** Starts recording arrivals afresh. */
        void startRecording()
        {
            const std::lock_guard<std::mutex> lock (mutex);

            // Empties the inner lists but keeps their number, because serve() indexes them without
            // a bounds check.
            for (auto& times : arrivals)
                times.clear();

            recording = true;
        }

        // Returns a copy made while the lock is held; datagrams that arrive afterwards are still
        // read off the sockets but not recorded.
        std::vector<std::vector<double>> takeArrivals()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            recording = false;
            return arrivals;
        }

    private:
        void serve()
        {
            std::vector<pollfd> polled;

            // Same order as handles, so an index into polled is also the device number.
            for (const int handle : handles)
                polled.push_back ({ handle, POLLIN, 0 });

            char buffer[2048];

            while (! stop)
            {
                // The 50 ms timeout bounds how long the destructor waits for stop to be noticed;
                // timeouts and errors both just go round again.
                if (::poll (polled.data(), (nfds_t) polled.size(), 50) <= 0)
                    continue;

                // One time serves every socket found ready in this pass. It comes from the steady
                // clock in milliseconds, so differences compare directly with periodMilliseconds.
                const auto now = std::chrono::duration<double, std::milli> (Clock::now().time_since_epoch()).count();

                for (size_t i = 0; i < polled.size(); ++i)
                {
                    if ((polled[i].revents & POLLIN) == 0)
                        continue;

                    // Takes one datagram per socket per pass. If A and B are both waiting, poll
                    // reports the socket again at once and the next pass reads the second.
                    const auto got = ::recv (polled[i].fd, buffer, sizeof (buffer), 0);

                    // An empty datagram would leave buffer[0] holding an older message's name, so
                    // it is skipped.
                    if (got <= 0)
                        continue;

                    // The message name, "A" or "B", comes first.
                    const size_t message = i * messagesPerDevice + (buffer[0] == 'B' ? 1 : 0);
                    const std::lock_guard<std::mutex> lock (mutex);

                    if (recording)
                        arrivals[message].push_back (now);
                }
            }
        }

        std::vector<int> handles, ports;
        // Guards arrivals and recording, which the benchmark's thread and serve() share; handles
        // and ports are settled before the thread starts.
        std::mutex mutex;
        std::vector<std::vector<double>> arrivals;
        bool recording = false;
        std::atomic<bool> stop { false };
        bool ready = false;
        std::thread thread;
    };

    /** The baseline: one thread sending every device's two datagrams on a
        200 ms beat, once every fifth beat, from one socket. */
    class PlainSender
    {
    public:
        // The thread keeps a reference to the farm, so the farm must outlive this sender.
        explicit PlainSender (const DeviceFarm& farm)
        {
            thread = std::thread ([this, &farm]
            {
                const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
                const char* texts[] = { "A|||0|", "B|||0|" };
                auto next = Clock::now();

                for (int beat = 0; ! stop; ++beat)
                {
                    // Sends on beats 0, 5, 10 and so on, the first at once; the four beats between
                    // only wake and sleep again.
                    if (beat % 5 == 0)
                    {
                        for (int device = 0; device < devices; ++device)
                        {
                            const auto address = loopback (farm.getPort (device));

                            for (const char* text : texts)
                                ::sendto (handle, text, std::strlen (text), 0,
                                          reinterpret_cast<const sockaddr*> (&address), sizeof (address));
                        }
                    }

                    // Advances from the previous due time, not from now, so the time spent sending
                    // does not add up to a drift.
                    next += std::chrono::milliseconds (XGenericDSPService::cycleMilliseconds);
                    std::this_thread::sleep_until (next);
                }

                ::close (handle);
            });
        }

        ~PlainSender()
        {
            stop = true;
            thread.join();
        }

        double cpuSeconds() { return threadCpuSeconds (thread.native_handle()); }

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    //==============================================================================
    void genericPeriodicSends (benchmark::State& state)
    {
        if (! ensureDescriptors ((rlim_t) (devices * 3 + 256)))
            return HarborlineBench::failBenchmark (state, "too few file descriptors for the devices");

        for (auto _ : state)
        {
            // Declared first in the pass, so its sockets are still open while the sender, and
            // later the service, send to them.
            DeviceFarm farm;

            if (! farm.isReady())
                return HarborlineBench::failBenchmark (state, "cannot open the devices' loopback sockets");

            double baselinePercent = 0.0;

            {
                // The inner block joins the sender before the service starts; otherwise its CPU
                // time would be counted in the process clock read below. Its datagrams reach the
                // farm while recording is off.
                PlainSender sender (farm);
                baselinePercent = measureCpuPercent ([&] { return sender.cpuSeconds(); }, measureSeconds);
            }

            XFakeGenericProtocolEngine engine;
            auto& service = XGenericDSPService::getInstance();
            service.setProtocolEngine (&engine);
            service.createClients();

            std::vector<std::unique_ptr<XGenericProtocolDescription>> descriptions;
            int registered = 0;

            for (int device = 0; device < devices; ++device)
            {
                // The names must start with A and B, as serve() sorts by the first byte. The 1000
                // in the text must change together with periodMilliseconds, which the misses are
                // measured against.
                const juce::String text = "<DEFINITION FRAME_TYPE=\"4\" TRANSPORT=\"1\" REMOTE_PORT=\""
                                          + juce::String (farm.getPort (device)) + "\">"
                                          "<MSG ID=\"1\" NAME=\"A\" IN_OUT=\"0\"/><MSG ID=\"2\" NAME=\"B\" IN_OUT=\"0\"/>"
                                          "<UDP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\" PERIODIC_TIME=\"1000\"/>"
                                          "<OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"1000\"/></UDP_PERIODIC_MESSAGE>"
                                          "</DEFINITION>";
                auto description = std::make_unique<XGenericProtocolDescription>();

                if (auto element = juce::parseXML (text))
                    description->XloadXML (*element);

                juce::String errorText;

                // Failures are only counted here and judged after deleteInstance(), so no early
                // return leaves the service alive with pointers to a destroyed engine and
                // descriptions.
                if (service.XregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, errorText))
                    ++registered;

                // Moving the unique_ptr leaves the description at the same address, so the raw
                // pointer just given to the service stays good.
                descriptions.push_back (std::move (description));
            }

            service.startThread();
            std::this_thread::sleep_for (std::chrono::milliseconds (warmUpMilliseconds));

            farm.startRecording();
            // The steps run on the poller's threads: what the process spends beside the farm.
            const auto servicePercent = measureCpuPercent ([&]
            {
                // The process clock covers every thread, the farm's included. If the process used
                // 0.30 s and the farm 0.10 s over the 4 s, 0.20 s is left, 5 percent of one core.
                return cpuSecondsOf (CLOCK_PROCESS_CPUTIME_ID) - farm.cpuSeconds();
            }, measureSeconds);
            const auto arrivals = farm.takeArrivals();

            // Must come before the engine, descriptions and farm go out of scope; the service
            // reference is not to be used after it.
            XGenericDSPService::deleteInstance();

            if (registered < devices)
                return HarborlineBench::failBenchmark (state, "only " + std::to_string (registered) + " of "
                                                                  + std::to_string (devices) + " devices registered");

            int intervals = 0, late = 0;
            double worstMiss = 0.0;

            for (const auto& times : arrivals)
            {
                // Starts at 1 to pair each arrival with the one before; a message heard once or
                // not at all adds no interval.
                for (size_t i = 1; i < times.size(); ++i)
                {
                    // Early and late count alike: arrivals at 0, 1150 and 2000 ms give intervals
                    // of 1150 and 850, each a miss of 150 and within one 200 ms cycle. A lost
                    // datagram shows as an interval near 2000, a miss of about 1000.
                    const auto miss = std::abs (times[i] - times[i - 1] - periodMilliseconds);
                    ++intervals;
                    worstMiss = std::max (worstMiss, miss);

                    if (miss > XGenericDSPService::cycleMilliseconds)
                        ++late;
                }
            }

            // Also keeps the late_percent division from dividing by zero.
            if (intervals == 0)
                return HarborlineBench::failBenchmark (state, "no periodic message arrived twice");

            // Manual timing needs a time for each pass; this one is the fixed window, so the
            // results are in the counters, not in the reported time.
            state.SetIterationTime ((double) measureSeconds);
            state.counters["late_percent"] = 100.0 * late / intervals;
            state.counters["worst_miss_ms"] = worstMiss;
            state.counters["service_cpu_percent"] = servicePercent;
            state.counters["baseline_cpu_percent"] = baselinePercent;
            state.counters["cpu_ratio"] = baselinePercent > 0.0 ? servicePercent / baselinePercent : 0.0;
        }
    }
}

BENCHMARK (genericPeriodicSends)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
