// What the compact-device service spends on what 1000 devices send it.
//
// compactHeartBeats: every device sends a heartbeat once a second to the
// service's port; it fails unless every device was heard. Reported, not judged:
//   devices_heard         the devices whose heartbeats reached the listener
//   service_cpu_percent   the process's share of one core while it hears them,
//                         the sender's own share taken out (the aim: under 5)
//   baseline_cpu_percent  a plain thread reading the same stream
//   cpu_ratio             the two CPU figures divided
//
// compactHeartBeatHandling: the service's own part of that load, the frame
// handler on the heartbeats of the 1000 devices, beside reading their
// command; core_percent_per_1000 is the share of one core a second's worth
// of heartbeats costs in the handler.
//
// compactValueFilter: the value port's filter on DSP value frames of 1000
// devices, half of them polled, beside the least any filter does (reading the
// sender's key); items per second are frames filtered (the aim: at least
// 50,000), throughput_ratio the filter against that baseline.
//
// compactValuePort: the same frames sent as fast as the socket takes them to
// the value port of a started service; frames_per_second counts the frames
// the server filtered (both halves), from the polled half that reached the
// listener.
//
// Loopback only: the service listens on ports picked free, and every
// datagram goes to 127.0.0.1.

#include "support/LoopbackBench.h"
#include "support/PairedTiming.h"

#include "services/XHalvoranService.h"

#include "identity/XHalvoranDeviceID.h"
#include "transport/compact/XHalvoranCPUMessage.h"

#include "XFakeAddressedParameter.h"
#include "XFreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
    using namespace LoopbackBench;
    using Clock = std::chrono::steady_clock;

    constexpr int numDevices = 1000;
    constexpr int steadySeconds = 2;
    constexpr int blastMilliseconds = 500;

    Bytes macOf (int device)
    {
        return { 0x02, 0xDE, 0x00, 0x00, (juce::uint8) (device >> 8), (juce::uint8) device };
    }

    juce::uint64 keyOf (int device)
    {
        return 0x02DE00000000ull | (juce::uint64) device;
    }

    Bytes frame (int device, juce::uint8 payloadType, const Bytes& payload)
    {
        const auto length = (int) (18 + payload.size());
        Bytes bytes { 0x04, (juce::uint8) (length >> 8), (juce::uint8) length, 0, 2 };
        const auto mac = macOf (device);
        bytes.insert (bytes.end(), mac.begin(), mac.end());
        bytes.insert (bytes.end(), 6, 0xFF);
        bytes.push_back (payloadType);
        bytes.push_back (0);
        bytes.insert (bytes.end(), payload.begin(), payload.end());
        bytes.push_back (0x05);
        return bytes;
    }

    Bytes heartBeat (int device)
    {
        return frame (device, 1, { 0x80, 0x00, 0, 0, 0, 1 });
    }

    Bytes dspValue (int device)
    {
        return frame (device, 0, { 'G', 'a', 'i', 'n', 'A', 0, 0, 0, 3, 0x81, 0x02, 4, 5, 6, 0, 0, 1, 2 });
    }

    //==============================================================================
    /** Counts what reaches it; wants nothing else. */
    class CountingListener final : public XHalvoranDeviceServiceListener,
                                   public XHalvoranDSPServiceListener
    {
    public:
        void XDeviceHeartBeatReceived (juce::uint64 key, juce::uint16) override
        {
            ++heartBeats;
            const std::lock_guard<std::mutex> guard (heardLock);
            heard.insert (key);
        }

        int getNumDevicesHeard() const
        {
            const std::lock_guard<std::mutex> guard (heardLock);
            return (int) heard.size();
        }
        void XDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}
        void XDeviceInfoReceived (juce::uint64, const XDeviceID*, bool) override {}
        void XDeviceValuesChanged (juce::uint64) override {}
        void XDeviceReadRequestReceived (juce::uint64) override {}
        void XPCConfigReceived() override {}
        void XControlFirmwareReceived() override {}
        void XFrontPanelFlashRequest (bool) override {}
        void XDeviceUdpTestReplyReceived (juce::uint64) override {}

        void XDSPHalvoranDataUpdated (juce::uint64, DSPParameterView*, juce::uint32) override   { ++values; }
        void XisDeviceValueWanted (juce::uint64, bool&) override {}

        std::atomic<long> heartBeats { 0 }, values { 0 };

    private:
        mutable std::mutex heardLock;
        std::set<juce::uint64> heard;
    };

    /** A started service on free ports, with the listener and a parameter maker; stopped and deleted at the end. */
    class StartedService
    {
    public:
        explicit StartedService (CountingListener& listenerToAdd) : listener (listenerToAdd)
        {
            const juce::uint8 mac[6] = { 0x02, 0, 0, 0, 0, 0x01 };
            identity.XsetMACAddress (mac);

            // Distinct ports: the system may hand out one free port twice in a row.
            const auto ports = XFreePort::pickFreeUdpPorts (4);

            if (ports.size() < 4)
                return;

            ServiceNetworkSettings settings;
            settings.broadcastAddress = "127.0.0.1";
            settings.compactServicePort = ports[0];
            settings.compactValuePort = ports[1];
            settings.compactExtraPort = ports[2];
            settings.compactDevicePort = ports[3];
            servicePort = settings.compactServicePort;
            valuePort = settings.compactValuePort;

            auto& service = XHalvoranService::getInstance();
            service.setNetworkSettings (settings);
            service.setParameterMaker ([] { return std::make_unique<XFakeAddressedParameter>(); });
            service.XaddDeviceServiceListener (&listener);
            service.XaddDSPServiceListener (&listener);
            service.XstartClients();

            juce::Array<int> failedPorts;
            started = service.XstartService (&identity, failedPorts);
        }

        ~StartedService()
        {
            auto& service = XHalvoranService::getInstance();
            service.XremoveDeviceServiceListener (&listener);
            service.XremoveDSPServiceListener (&listener);
            XHalvoranService::deleteInstance();
            XHalvoranMessage::XsetOwnDeviceID (nullptr);
        }

        bool started = false;
        int servicePort = 0, valuePort = 0;

    private:
        CountingListener& listener;
        XHalvoranDeviceID identity;
    };

    std::vector<Bytes> framesOfAllDevices (const std::function<Bytes (int)>& make)
    {
        std::vector<Bytes> frames;

        for (int i = 0; i < numDevices; ++i)
            frames.push_back (make (i));

        return frames;
    }

    //==============================================================================
    void compactHeartBeats (benchmark::State& state)
    {
        const auto heartBeats = framesOfAllDevices (heartBeat);

        for (auto _ : state)
        {
            double baselinePercent = 0.0;

            {
                PlainReader reader;
                DatagramSender sender (heartBeats, reader.getPort(), std::chrono::seconds (1));
                baselinePercent = measureCpuPercent ([&] { return reader.cpuSeconds(); }, steadySeconds);
            }

            CountingListener listener;
            double servicePercent = 0.0;

            {
                StartedService service (listener);

                if (! service.started)
                    return HarborlineBench::failBenchmark (state, "cannot bind the service's UDP ports");

                DatagramSender sender (heartBeats, service.servicePort, std::chrono::seconds (1));
                std::this_thread::sleep_for (std::chrono::milliseconds (200));
                servicePercent = measureCpuPercent ([&] { return cpuSecondsOf (CLOCK_PROCESS_CPUTIME_ID) - sender.cpuSeconds(); }, steadySeconds);
            }

            const int heard = listener.getNumDevicesHeard();

            if (heard < numDevices)
                return HarborlineBench::failBenchmark (state, "heard only " + std::to_string (heard) + " of "
                                                                  + std::to_string (numDevices) + " devices");

            state.SetIterationTime (steadySeconds);
            state.counters["devices_heard"] = heard;
            state.counters["service_cpu_percent"] = servicePercent;
            state.counters["baseline_cpu_percent"] = baselinePercent;
            state.counters["cpu_ratio"] = baselinePercent > 0.0 ? servicePercent / baselinePercent : 0.0;
        }
    }

    void compactHeartBeatHandling (benchmark::State& state)
    {
        std::vector<juce::MemoryBlock> blocks;

        for (const auto& f : framesOfAllDevices (heartBeat))
            blocks.emplace_back (f.data(), f.size());

        CountingListener listener;
        auto& service = XHalvoranService::getInstance();
        service.XaddDeviceServiceListener (&listener);
        PairedTiming timing (state);
        double handlerSeconds = 0.0;

        for (auto _ : state)
        {
            timing.baseline ([&]
            {
                int sum = 0;

                for (const auto& b : blocks)
                    sum += XHalvoranCPUMessage::XgetCPUCommand (static_cast<const juce::uint8*> (b.getData()),
                                                                (int) b.getSize() - 2);

                benchmark::DoNotOptimize (sum);
            });

            timing.measure ([&]
            {
                const auto start = Clock::now();
                juce::uint8 result = 0;

                for (const auto& b : blocks)
                    service.XudpMessageHandler (b, (int) b.getSize(), result);

                handlerSeconds += std::chrono::duration<double> (Clock::now() - start).count();
            });
        }

        service.XremoveDeviceServiceListener (&listener);
        XHalvoranService::deleteInstance();

        if (listener.heartBeats != (long) state.iterations() * numDevices)
            return HarborlineBench::failBenchmark (state, "not every heartbeat reached the listener");

        state.SetItemsProcessed ((juce::int64) state.iterations() * numDevices);
        // Each iteration is one second's worth of heartbeats.
        state.counters["core_percent_per_1000"] = 100.0 * handlerSeconds / (double) state.iterations();
        timing.reportThroughput (numDevices);
    }

    void compactValueFilter (benchmark::State& state)
    {
        const auto frames = framesOfAllDevices (dspValue);
        auto& service = XHalvoranService::getInstance();

        for (int i = 0; i < numDevices; i += 2)
            service.XaddDSPPollDevice (keyOf (i));

        PairedTiming timing (state);
        long passed = 0;

        for (auto _ : state)
        {
            timing.baseline ([&]
            {
                juce::uint64 sum = 0;

                for (const auto& f : frames)
                    sum += XHalvoranMessage::XgetDeviceID (f.data(), (int) f.size());

                benchmark::DoNotOptimize (sum);
            });

            timing.measure ([&]
            {
                for (const auto& f : frames)
                {
                    bool skip = false;
                    service.XfilterMessage (0, f.data(), (int) f.size(), skip);
                    passed += skip ? 0 : 1;
                }
            });
        }

        XHalvoranService::deleteInstance();

        if (passed * 2 != (long) state.iterations() * numDevices)
            return HarborlineBench::failBenchmark (state, "the filter did not pass exactly the polled half");

        state.SetItemsProcessed ((juce::int64) state.iterations() * numDevices);
        timing.reportThroughput (numDevices);
    }

    void compactValuePort (benchmark::State& state)
    {
        const auto frames = framesOfAllDevices (dspValue);

        for (auto _ : state)
        {
            CountingListener listener;
            StartedService service (listener);

            if (! service.started)
                return HarborlineBench::failBenchmark (state, "cannot bind the service's UDP ports");

            for (int i = 0; i < numDevices; i += 2)
                XHalvoranService::getInstance().XaddDSPPollDevice (keyOf (i));

            long sent = 0;
            const auto started = Clock::now();

            {
                DatagramSender sender (frames, service.valuePort, std::chrono::microseconds::zero());
                std::this_thread::sleep_for (std::chrono::milliseconds (blastMilliseconds));
                sent = sender.getSent();
            }

            // Let the processors finish what the server handed them.
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            const auto seconds = std::chrono::duration<double> (Clock::now() - started).count();
            const auto filtered = 2.0 * (double) listener.values;

            if (listener.values == 0)
                return HarborlineBench::failBenchmark (state, "no polled value reached the listener");

            state.SetIterationTime (seconds);
            state.counters["frames_per_second"] = filtered / seconds;
            state.counters["sent_per_second"] = (double) sent / seconds;
        }
    }
}

BENCHMARK (compactHeartBeats)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (compactHeartBeatHandling)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (compactValueFilter)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (compactValuePort)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
