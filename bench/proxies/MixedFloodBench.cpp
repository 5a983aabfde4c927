// The application's memory and log under the mixed flood of reports it was
// met with (tests/support/XMixedFlood.h), for minutes: one host naming a new
// compact device at one of 16 addresses not its own 1,300 times a second, 64
// hosts reporting new compact devices at their own addresses and 64 forging
// heartbeats of new racks (about 5,000 a second of each kind), and 5,000
// malformed frames a second; then a minute without it. A genuine compact
// device and rack start 5 s into the flood and beat throughout. The services,
// proxy managers and registry run as the application starts them, logging to
// a file at its default level. The baseline is the same application with the
// genuine devices alone for the same time, run first in the same process.
// Reported, not judged (the flood run's, beside the baseline's):
//   rss_mb_<n>min          resident memory n minutes into the flood run
//                          (after its quiet minute: rss_mb_end)
//   rss_growth_mb_flood_second_half   what it grew by in the flood's second
//                          half: a plateau keeps it near 0
//   log_kb_<n>min, log_kb_end   the log's growth by then
//   baseline_rss_mb_end, baseline_log_kb_end   the same at the baseline's end
//   most_proxies           the most compact and rack proxies held at once
//   listed_ms_compact, listed_ms_rack   how soon the genuine devices were
//                          online and in the list file after they started
//                          (-1: not before the run's end)
// A brief run (the test command's) floods for 10 s at the rates of the load
// test (ServiceLoad), with a quiet second.

#include "ApplicationOnLoopback.h"

#include "support/BenchRunner.h"
#include "support/LoopbackBench.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XPhysicalDevice.h"

#include "XDeviceHosts.h"
#include "XFreePort.h"
#include "XMixedFlood.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
    using namespace ApplicationOnLoopback;

    constexpr int floodMinutes = 3, quietSeconds = 60;
    constexpr int briefFloodSeconds = 10, briefQuietSeconds = 1;
    constexpr int genuineLeadMilliseconds = 5000;
    constexpr int sampleMilliseconds = 1000;
    constexpr int periodMilliseconds = 500;
    constexpr juce::uint64 compactKey = 0x02DD03000001ULL, rackKey = 0x02DE03000001ULL;
    constexpr const char* ownMac = "02-00-00-00-00-01";

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    double residentMegabytes()
    {
        long pages = 0, resident = 0;

        if (auto* file = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
                resident = 0;

            std::fclose (file);
        }

        return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    /** The bytes of this run's log file and those kept beside it: what the log holds. */
    juce::int64 logBytes()
    {
        auto total = XUtility::XgetLogFile().getSize();

        for (int age = 1; age <= XUtility::numKeptLogFiles; ++age)
            total += XUtility::XgetKeptLogFile (age).getSize();

        return total;
    }

    /** The log opened in a folder of its own for the whole process, written at the default level while it lives. */
    class LogToFile
    {
    public:
        LogToFile()
        {
            auto& settings = XSystemSettings::XgetSystemSettings();
            previousLogToFile = settings.logToFile.load();
            settings.logToFile = true;

            if (XUtility::XgetLogFile() == juce::File())
            {
                static const juce::File folder = []
                {
                    auto created = juce::File::createTempFile ("harborline_bench_log");
                    created.createDirectory();
                    return created;
                }();

                const auto applicationFolder = settings.applicationDataFolder;
                settings.applicationDataFolder = folder.getFullPathName();
                XUtility::XopenLogFile();
                settings.applicationDataFolder = applicationFolder;
            }
        }

        ~LogToFile()
        {
            XSystemSettings::XgetSystemSettings().logToFile = previousLogToFile;
        }

    private:
        bool previousLogToFile = false;
    };

    bool isOnlineAndListed (juce::uint64 key)
    {
        auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
        auto* device = registry != nullptr ? registry->findDevice (key) : nullptr;

        if (device == nullptr || ! device->XisDeviceOnline())
            return false;

        const auto root = juce::parseXML (XPhysicalDeviceManager::getDeviceListFile());

        if (root != nullptr)
            for (auto* list : root->getChildWithTagNameIterator ("DEVICES"))
                for (auto* element : list->getChildIterator())
                    if ((juce::uint64) element->getStringAttribute ("ID").getLargeIntValue() == key)
                        return true;

        return false;
    }

    /** What one run measured. */
    struct Figures
    {
        std::vector<double> residentByMinute, logKilobytesByMinute;
        double residentAtEnd = 0.0, logKilobytesAtEnd = 0.0;
        double residentMidFlood = 0.0, residentEndOfFlood = 0.0;
        int mostProxies = 0;
        std::map<juce::uint64, double> listedAfter;
        bool ready = false;
    };

    /** The application for the time, the genuine devices starting after the
        lead and, when flooding, the mixed flood from the start for
        floodSeconds; sampled every second on the message thread. */
    Figures run (bool flooding, bool brief, int floodSeconds, int quiet)
    {
        Figures figures;
        Environment environment;
        LogToFile logging;

        if (! environment.isReady())
            return figures;

        XHalvoranDeviceID identity;
        setComputerIdentity (identity, ownMac);

        const auto ports = XFreePort::pickFreeUdpPorts (7);
        const auto tcpPort = XFreePort::pickFreeTcpPort();

        if (ports.size() < 7 || tcpPort <= 0)
            return figures;

        ServiceNetworkSettings settings;
        settings.compactServicePort = ports[0];
        settings.compactValuePort = ports[1];
        settings.compactExtraPort = ports[2];
        settings.rackServiceLocalPort = ports[3];
        settings.serialBridgeLocalPort = ports[4];
        settings.compactDevicePort = ports[5];
        settings.serialBridgePort = settings.rackDevicePort = ports[6];
        settings.compactDeviceTcpPort = tcpPort;

        // The computer's information requests reach the genuine compact device, as a broadcast would.
        settings.broadcastAddress = "127.0.16.1";

        const auto setupOf = [&settings] (XDeviceHosts::Family family)
        {
            XDeviceHosts::Setup setup;
            setup.family = family;
            setup.servicePort = family == XDeviceHosts::Family::compact ? settings.compactServicePort : settings.rackServiceLocalPort;
            setup.deviceUdpPort = settings.compactDevicePort;
            setup.deviceTcpPort = settings.compactDeviceTcpPort;
            setup.computerMac = ownMac;
            setup.model = family == XDeviceHosts::Family::compact ? XFakeDeviceModels().compact : XFakeDeviceModels().rack;
            setup.periodMilliseconds = periodMilliseconds;
            return setup;
        };

        XDeviceHosts genuineCompact (setupOf (XDeviceHosts::Family::compact), { { "127.0.16.1", compactKey, true, false } });
        XDeviceHosts genuineRack (setupOf (XDeviceHosts::Family::rack), { { "127.0.16.2", rackKey, true, false } });

        if (! genuineCompact.isReady() || ! genuineRack.isReady())
            return figures;

        Application application (settings, identity);
        const auto residentAtStart = residentMegabytes();
        const auto logAtStart = logBytes();
        std::unique_ptr<XMixedFlood> flood;

        if (flooding)
        {
            XMixedFlood::Setup setup;
            setup.compactServicePort = settings.compactServicePort;
            setup.rackServicePort = settings.rackServiceLocalPort;
            setup.compactDeviceTcpPort = settings.compactDeviceTcpPort;
            setup.namingFramesPerSecond = brief ? 300 : 1300;
            setup.compactFramesPerHostPerSecond = brief ? 2 : 78;
            setup.rackFramesPerHostPerSecond = brief ? 1 : 78;
            setup.malformedFramesPerSecond = brief ? 500 : 5000;
            setup.seconds = floodSeconds;
            flood = std::make_unique<XMixedFlood> (setup);

            if (! flood->isReady())
                return figures;
        }

        const auto started = now();
        const auto floodEnd = started + 1000.0 * floodSeconds;
        const auto end = floodEnd + 1000.0 * quiet;
        double genuineStart = 0.0, nextSample = started + sampleMilliseconds;
        int minute = 1;

        while (now() < end)
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

            if (genuineStart == 0.0 && now() >= started + genuineLeadMilliseconds)
            {
                genuineStart = now();
                genuineCompact.start();
                genuineRack.start();
            }

            if (flood != nullptr && now() >= floodEnd)
                flood.reset();

            if (now() < nextSample)
                continue;

            nextSample += sampleMilliseconds;
            const auto proxies = (int) (XHalvoranDeviceProxyManager::XgetInstance()->getProxySnapshot().size()
                                        + XDravikDeviceProxyManager::XgetInstance()->getProxySnapshot().size());
            figures.mostProxies = juce::jmax (figures.mostProxies, proxies);

            if (genuineStart > 0.0)
                for (const auto key : { compactKey, rackKey })
                    if (figures.listedAfter.count (key) == 0 && isOnlineAndListed (key))
                        figures.listedAfter[key] = now() - genuineStart;

            if (figures.residentMidFlood == 0.0 && now() >= started + 500.0 * floodSeconds)
                figures.residentMidFlood = residentMegabytes() - residentAtStart;

            if (figures.residentEndOfFlood == 0.0 && now() >= floodEnd)
                figures.residentEndOfFlood = residentMegabytes() - residentAtStart;

            if (now() >= started + 60000.0 * minute)
            {
                figures.residentByMinute.push_back (residentMegabytes());
                figures.logKilobytesByMinute.push_back ((double) (logBytes() - logAtStart) / 1024.0);
                ++minute;
            }
        }

        figures.residentAtEnd = residentMegabytes();
        figures.logKilobytesAtEnd = (double) (logBytes() - logAtStart) / 1024.0;
        figures.ready = true;
        return figures;
    }

    void mixedFlood (benchmark::State& state)
    {
        const bool brief = HarborlineBench::isBriefRun();
        const int floodSeconds = brief ? briefFloodSeconds : 60 * floodMinutes;
        const int quiet = brief ? briefQuietSeconds : quietSeconds;

        // The flood's hosts and peers, the forged racks' connections, the application's own.
        if (! LoopbackBench::ensureDescriptors (8192))
            return HarborlineBench::failBenchmark (state, "too few file descriptors for the flooding hosts");

        for (auto _ : state)
        {
            const auto baseline = run (false, brief, floodSeconds, quiet);
            const auto flooded = run (true, brief, floodSeconds, quiet);

            if (! baseline.ready || ! flooded.ready)
                return HarborlineBench::failBenchmark (state, "the application, the devices or the flood could not start");

            const auto listedAfter = [] (const Figures& figures, juce::uint64 key)
            {
                const auto found = figures.listedAfter.find (key);
                return found != figures.listedAfter.end() ? found->second : -1.0;
            };

            state.SetIterationTime ((floodSeconds + quiet) / 1.0);

            for (size_t m = 0; m < flooded.residentByMinute.size(); ++m)
            {
                const auto name = std::to_string (m + 1) + "min";
                state.counters["rss_mb_" + name] = flooded.residentByMinute[m];
                state.counters["log_kb_" + name] = flooded.logKilobytesByMinute[m];
            }

            state.counters["rss_mb_end"] = flooded.residentAtEnd;
            state.counters["log_kb_end"] = flooded.logKilobytesAtEnd;
            state.counters["rss_growth_mb_flood_second_half"] = flooded.residentEndOfFlood - flooded.residentMidFlood;
            state.counters["baseline_rss_mb_end"] = baseline.residentAtEnd;
            state.counters["baseline_log_kb_end"] = baseline.logKilobytesAtEnd;
            state.counters["baseline_rss_growth_mb_second_half"] = baseline.residentEndOfFlood - baseline.residentMidFlood;
            state.counters["most_proxies"] = flooded.mostProxies;
            state.counters["listed_ms_compact"] = listedAfter (flooded, compactKey);
            state.counters["listed_ms_rack"] = listedAfter (flooded, rackKey);
            state.counters["baseline_listed_ms_compact"] = listedAfter (baseline, compactKey);
            state.counters["baseline_listed_ms_rack"] = listedAfter (baseline, rackKey);
        }
    }
}

BENCHMARK (mixedFlood)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
