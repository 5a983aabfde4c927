// An installation of one device family on the application's path: 1000
// simulated devices (the test's device farm, on loopback) send a heartbeat
// once a second, spread over the second as independent devices do; the
// services, the proxy managers and the physical-device registry, started and
// stopped as the application does it, find them, bring them online and keep
// them there. One benchmark per family: rack DSP processors, rack panels,
// compact DSP processors and compact panels, each with a model of the shipped
// definitions. The devices answer what their discovery asks; reads of a DSP
// device's design they refuse, so its online read fails and is tried again.
//
// A benchmark fails unless every device came online, and, in a full run, when
// the application ran more than 16 threads meanwhile (a count, which a slow
// machine changes little). Reported, times not judged (the aims in brackets):
//   devices_online        the devices online at the end
//   online_periods        heartbeat periods until every device was online (at most 2)
//   cpu_percent           the process's share of one core from the first
//                         period to the end of the window, the threads of the
//                         farm and of the thread sampler left out (at most 5)
//   service_threads       the most threads the application ran meanwhile,
//                         sampled every 100 ms, the benchmark's own (main
//                         thread, farm, sampler) left out (at most 16)
//   poller_wakeups_per_second   how often the socket poller's waiting thread
//                         woke in that window
//
// The window covers the online reads of DSP devices and their two retries
// (five seconds apart) and the information every rack device is asked for
// again after ten seconds. A brief run (the test command's) takes 100 devices
// and a shorter window.

#include "ApplicationOnLoopback.h"

#include "support/BenchRunner.h"
#include "support/LoopbackBench.h"

#include "foundation/XAddressConversions.h"
#include "proxies/XPhysicalDevice.h"
#include "transport/SocketPoller.h"

#include "XFakeDeviceFarm.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ApplicationOnLoopback;
    using namespace LoopbackBench;
    using Clock = std::chrono::steady_clock;

    constexpr int periodMilliseconds = 1000;
    constexpr int onlineLimitPeriods = 30;
    constexpr double windowSeconds = 12.5, briefWindowSeconds = 3.0;
    constexpr int fullDevices = 1000, briefDevices = 100;
    constexpr int threadSampleMilliseconds = 100;
    constexpr int mostServiceThreads = 16;
    constexpr const char* ownMac = "02-00-00-00-00-01";

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    /** One read of the status file: listing the task folder looks at every
        thread's entry, on the process's clock that the benchmark measures. */
    int threadCount()
    {
        std::ifstream status ("/proc/self/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("Threads:", 0) == 0)
                return std::atoi (line.c_str() + 8);

        return 0;
    }

    /** The process's threads by name, the most common first: "name x count, ...".
        The system keeps 15 characters of a name; a thread whose name is
        longer goes by its creator's. */
    std::string threadNames()
    {
        std::map<std::string, int> counts;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            ++counts[task.getChildFile ("comm").loadFileAsString().trim().toStdString()];

        std::vector<std::pair<int, std::string>> sorted;

        for (const auto& [name, count] : counts)
            sorted.emplace_back (-count, name);

        std::sort (sorted.begin(), sorted.end());
        std::string text;

        for (const auto& [count, name] : sorted)
            text += (text.empty() ? "" : ", ") + name + " x" + std::to_string (-count);

        return text;
    }

    /** Runs the message loop (blocking between messages, so that the loop
        itself costs nothing) until the time, or until the condition holds,
        which is asked at most once per checkEvery milliseconds. */
    void runMessagesUntil (double end, const std::function<bool()>& condition = {}, double checkEvery = 0.0)
    {
        double nextCheck = 0.0;

        while (now() < end)
        {
            if (condition && now() >= nextCheck)
            {
                if (condition())
                    return;

                nextCheck = now() + checkEvery;
            }

            juce::dispatchNextMessageOnSystemQueue (false);
        }
    }

    /** Counts the process's threads every 100 ms on a thread of its own, and
        wakes the message loop at each count: runMessagesUntil blocks until a
        message comes, and a quiet second would otherwise pass unlooked at.
        Its time is the benchmark's, not the application's: the window leaves
        it out as it leaves out the farm's (a timer of the message loop would
        run the framework's timer thread on the application's clock). */
    class ThreadSampler
    {
    public:
        /** otherThreads: the benchmark's own threads besides this one and those counted before. */
        ThreadSampler (int threadsBefore, int otherThreads)
            : ownThreads (threadsBefore + otherThreads + 1),
              thread ([this] { run(); })
        {
        }

        ~ThreadSampler()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                stopping = true;
            }

            stopped.notify_all();
            thread.join();
        }

        double getCpuSeconds()  { return LoopbackBench::threadCpuSeconds (thread.native_handle()); }

        /** Threads are counted from now on; before, the sampler only wakes the loop. */
        void countFromNow()     { counting = true; }

        /** The most threads counted so far besides the benchmark's, and their names then. */
        int getMostThreads()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return mostThreads;
        }

        std::string getMostThreadNames()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return mostThreadNames;
        }

    private:
        void run()
        {
            std::unique_lock<std::mutex> guard (lock);

            while (! stopped.wait_for (guard, std::chrono::milliseconds (threadSampleMilliseconds), [this] { return stopping; }))
            {
                guard.unlock();
                const int threads = counting ? threadCount() - ownThreads : 0;
                const auto names = threads > mostThreads ? threadNames() : std::string();
                juce::MessageManager::callAsync ([] {});
                guard.lock();

                if (threads > mostThreads)
                {
                    mostThreads = threads;
                    mostThreadNames = names;
                }
            }
        }

        const int ownThreads;
        std::atomic<bool> counting { false };
        std::mutex lock;
        std::condition_variable stopped;
        bool stopping = false;
        int mostThreads = 0;
        std::string mostThreadNames;
        std::thread thread;
    };

    int onlineDevices (bool racks, int count)
    {
        auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
        int online = 0;

        for (int i = 0; i < count && registry != nullptr; ++i)
        {
            const auto key = racks ? XFakeDeviceFarm::rackKey (i) : XFakeDeviceFarm::compactKey (i);

            if (auto* device = registry->findDevice (key); device != nullptr && device->XisDeviceOnline())
                ++online;
        }

        return online;
    }

    //==============================================================================
    void deviceFamily (benchmark::State& state, bool racks, const char* model)
    {
        const bool brief = HarborlineBench::isBriefRun();
        const int devices = brief ? briefDevices : fullDevices;
        const double window = 1000.0 * (brief ? briefWindowSeconds : windowSeconds);

        // Every device's sockets in the farm, two connections each in the application.
        if (! ensureDescriptors ((rlim_t) (devices * 6 + 512)))
            return HarborlineBench::failBenchmark (state, "too few file descriptors for the devices");

        for (auto _ : state)
        {
            Environment environment;

            if (! environment.isReady())
                return HarborlineBench::failBenchmark (state, "cannot load the device definitions");

            XHalvoranDeviceID identity;
            setComputerIdentity (identity, ownMac);

            const int threadsBefore = threadCount();
            XFakeDeviceFarm farm (racks ? devices : 0, racks ? 0 : devices, ownMac,
                                  racks ? XFakeDeviceModels { model, {} } : XFakeDeviceModels { {}, model });

            if (! farm.isReady())
                return HarborlineBench::failBenchmark (state, "cannot open the devices' loopback sockets");

            ServiceNetworkSettings settings;

            if (! LoopbackServiceSetup::pickServicePorts (settings))
                return HarborlineBench::failBenchmark (state, "too few free ports for the services");

            settings.compactDevicePort = settings.serialBridgePort = settings.rackDevicePort = farm.getCompactPort();
            settings.compactDeviceTcpPort = farm.getCompactTcpPort();

            int online = 0, mostThreads = 0;
            std::string mostThreadNames;
            double onlineAfter = -1.0, cpuPercent = 0.0, wakeUpsPerSecond = 0.0;

            {
                Application application (settings, identity);

                if (! application.isOnline())
                    return HarborlineBench::failBenchmark (state, "the services did not start");

                // The rack services' connections wait on the process's one poller.
                const auto poller = SocketPoller::getShared();
                ThreadSampler sampler (threadsBefore, 1);
                const auto started = now();
                farm.start (settings.rackServiceLocalPort, settings.compactServicePort, periodMilliseconds);

                // The first period: discovery begins.
                runMessagesUntil (started + periodMilliseconds);

                const auto cpuBefore = cpuSecondsOf (CLOCK_PROCESS_CPUTIME_ID) - farm.getCpuSeconds() - sampler.getCpuSeconds();
                const auto wakeUpsBefore = poller->getNumWakeUps();
                const auto windowStart = now();
                sampler.countFromNow();
                const auto limit = started + onlineLimitPeriods * periodMilliseconds;

                // The window, and past it until every device is online or the limit passes.
                for (double lookAt = windowStart; now() < limit;)
                {
                    runMessagesUntil (juce::jmin (lookAt, limit));
                    lookAt = now() + threadSampleMilliseconds;

                    if (onlineAfter < 0.0 && onlineDevices (racks, devices) == devices)
                        onlineAfter = now() - started;

                    if (now() - windowStart >= window && onlineAfter >= 0.0)
                        break;
                }

                const auto windowLength = now() - windowStart;
                cpuPercent = 100.0 * (cpuSecondsOf (CLOCK_PROCESS_CPUTIME_ID) - farm.getCpuSeconds()
                                      - sampler.getCpuSeconds() - cpuBefore)
                                 / (windowLength / 1000.0);
                mostThreads = sampler.getMostThreads();
                mostThreadNames = sampler.getMostThreadNames();
                wakeUpsPerSecond = (double) (poller->getNumWakeUps() - wakeUpsBefore) / (windowLength / 1000.0);
                online = onlineDevices (racks, devices);
            }

            if (online < devices)
                return HarborlineBench::failBenchmark (state, "only " + std::to_string (online) + " of "
                                                                  + std::to_string (devices) + " devices came online");

            // The failure names the other figures, which it keeps from the report.
            if (! brief && mostThreads > mostServiceThreads)
                return HarborlineBench::failBenchmark (state, "the application ran " + std::to_string (mostThreads)
                                                                  + " threads, more than " + std::to_string (mostServiceThreads)
                                                                  + " (all online after " + std::to_string (onlineAfter / periodMilliseconds)
                                                                  + " periods, " + std::to_string (cpuPercent) + " % of a core, "
                                                                  + std::to_string (wakeUpsPerSecond) + " poller wake-ups a second; "
                                                                  + "the process's threads then: " + mostThreadNames + ")");

            state.SetIterationTime (onlineAfter / 1000.0);
            state.counters["devices_online"] = online;
            state.counters["online_periods"] = onlineAfter / periodMilliseconds;
            state.counters["cpu_percent"] = cpuPercent;
            state.counters["service_threads"] = mostThreads;
            state.counters["poller_wakeups_per_second"] = wakeUpsPerSecond;
        }
    }

    void rackDSPDevices (benchmark::State& state)        { deviceFamily (state, true, "DRAVIK_1U"); }
    void rackPanels (benchmark::State& state)            { deviceFamily (state, true, "LUMORA"); }
    void compactDSPDevices (benchmark::State& state)     { deviceFamily (state, false, "HALVORAN_0808"); }
    void compactPanels (benchmark::State& state)         { deviceFamily (state, false, "MINI_S4K1"); }
}

BENCHMARK (rackDSPDevices)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (rackPanels)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (compactDSPDevices)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (compactPanels)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
