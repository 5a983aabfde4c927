// How soon five rack DSP devices of the tests' farm (a heartbeat every
// 500 ms) are listed, online and in the list file, by the services, proxy
// managers and registry as the application starts them, while hosts on
// loopback addresses of their own forge rack heartbeats from before the racks
// start (tests/support/XForgingHosts.h): the figure the load tests once bound
// by a fixed time, which a busy machine overran. The baseline is the same
// racks with nobody forging, run alternately in each iteration. Reported, not
// judged (PairedTiming's names):
//   the iteration time          listed beside the forgers
//   baseline_ms, time_ratio     listed alone, and the ratio of the two
// The racks alone take about the list's write period however busy the
// machine is; the forgers' cost grows with the load, so the ratio does too.
//
// Cases (the forgers beat from 5 s before the racks start):
//   0  a thousand hosts, each naming a new device every beat, their peers
//      trickling, silent, closed or dropping (250 each)
//   1  a thousand hosts, each naming one device of its own, as a rack does,
//      peers of the four kinds
//   2  a thousand hosts with one silent device each, and a host for each
//      rack naming a new device every beat at the rack's own endpoint
//   3  a host for each rack claiming its identity, twenty beats a second
//   4  one host's burst of two thousand new devices just before the racks start
// A brief run (the test command's) takes case 0 with 64 hosts and 1 s of lead.

#include "ApplicationOnLoopback.h"

#include "support/BenchRunner.h"
#include "support/LoopbackBench.h"

#include "foundation/XAddressConversions.h"
#include "proxies/XPhysicalDevice.h"

#include "XFakeDeviceFarm.h"
#include "XForgingHosts.h"
#include "XKnownDeviceList.h"
#include "XLoopbackUdpPeer.h"

#include <functional>
#include <memory>
#include <string>

namespace
{
    using namespace ApplicationOnLoopback;
    using namespace XForgingHosts;

    constexpr int racks = 5;
    constexpr int periodMilliseconds = 500;
    constexpr int leadMilliseconds = 5000, briefLeadMilliseconds = 1000;
    constexpr int listingLimitMilliseconds = 30000;
    constexpr int burst = 2000;
    constexpr const char* ownMac = "02-00-00-00-00-01";

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    /** Runs the message loop until the time, or until the condition holds. */
    void runMessagesUntil (double end, const std::function<bool()>& condition = {})
    {
        while (now() < end && ! (condition && condition()))
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    bool areRacksOnlineAndListed()
    {
        auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
        const auto listed = readKnownDeviceKeys (XPhysicalDeviceManager::getDeviceListFile());

        for (int i = 0; i < racks; ++i)
        {
            auto* device = registry != nullptr ? registry->findDevice (XFakeDeviceFarm::rackKey (i)) : nullptr;

            if (device == nullptr || ! device->XisDeviceOnline() || listed.count (XFakeDeviceFarm::rackKey (i)) == 0)
                return false;
        }

        return true;
    }

    /** What beats beside the racks in a case: forging hosts, or a burst sent once. */
    struct Forgers
    {
        std::function<std::unique_ptr<ForgingHosts> (int servicePort, const XFakeDeviceFarm& farm)> make;
        bool burstBeforeStart = false;
        bool endpointForgers = false;
    };

    Forgers forgersOf (int caseIndex, bool brief)
    {
        using Kind = ForgedPeers::Kind;
        const auto hosts = brief ? 64 : 1000;
        const auto allKinds = { Kind::trickling, Kind::silent, Kind::closed, Kind::dropping };

        const auto running = [] (Forging forging)
        {
            return [forging] (int servicePort, const XFakeDeviceFarm&) { return std::make_unique<ForgingHosts> (forging, servicePort); };
        };

        switch (caseIndex)
        {
            case 0:  return { running (newDevicesFrom (hosts, allKinds)) };
            case 1:  return { running (oneDeviceEach (hosts, allKinds)) };
            case 2:  return { running (oneDeviceEach (hosts, { Kind::silent })), false, true };
            case 3:  return { running (impostorsOf (racks, 20)) };
            default: return { {}, true };
        }
    }

    /** The milliseconds from the racks' start until every one is online and
        listed, the forgers (when given) beating from the lead before; a
        negative time when they were not within the limit. */
    double listRacks (const Forgers* forgers, int lead)
    {
        Environment environment;

        if (! environment.isReady())
            return -1.0;

        XHalvoranDeviceID identity;
        setComputerIdentity (identity, ownMac);

        XFakeDeviceFarm farm (racks, 0, ownMac);
        ServiceNetworkSettings settings;

        if (! farm.isReady() || ! LoopbackServiceSetup::pickServicePorts (settings))
            return -1.0;

        settings.compactDevicePort = settings.serialBridgePort = settings.rackDevicePort = farm.getCompactPort();

        Application application (settings, identity);
        std::unique_ptr<ForgingHosts> hosts, endpointHosts;
        std::unique_ptr<ForgedPeers> burstPeer;

        if (forgers != nullptr && forgers->make != nullptr)
            hosts = forgers->make (settings.rackServiceLocalPort, farm);

        if (forgers != nullptr && forgers->endpointForgers)
            endpointHosts = std::make_unique<ForgingHosts> (endpointsOfRacks (racks), settings.rackServiceLocalPort, [&farm] (int rack)
            {
                return ForgingHosts::Endpoint { XFakeDeviceFarm::rackAddress (rack), farm.getRackPort (rack) };
            });

        if ((hosts != nullptr && ! hosts->isReady()) || (endpointHosts != nullptr && ! endpointHosts->isReady()))
            return -1.0;

        runMessagesUntil (now() + lead);

        if (forgers != nullptr && forgers->burstBeforeStart)
        {
            burstPeer = std::make_unique<ForgedPeers> (juce::StringArray { "127.0.5.2" }, std::vector<ForgedPeers::Kind> { ForgedPeers::Kind::silent });
            XLoopbackUdpPeer host ("127.0.5.1");

            if (! burstPeer->isReady() || ! host.isReady())
                return -1.0;

            for (int n = 0; n < burst; ++n)
                host.send (settings.rackServiceLocalPort, forgedHeartbeat (n & 0xFF, n >> 8, "127.0.5.2", burstPeer->getPort (0)));
        }

        const auto started = now();
        farm.start (settings.rackServiceLocalPort, settings.compactServicePort, periodMilliseconds);
        double lastLook = 0.0;

        // The list is read now and then, not after every message.
        runMessagesUntil (started + listingLimitMilliseconds, [&]
        {
            if (now() - lastLook < 50.0)
                return false;

            lastLook = now();
            return areRacksOnlineAndListed();
        });

        return areRacksOnlineAndListed() ? now() - started : -1.0;
    }

    void forgedHeartbeats (benchmark::State& state)
    {
        const bool brief = HarborlineBench::isBriefRun();
        const auto forgers = forgersOf ((int) state.range (0), brief);
        const auto lead = brief ? briefLeadMilliseconds : leadMilliseconds;

        // Every forging host's socket and peer, and their connections.
        if (! LoopbackBench::ensureDescriptors (8192))
            return HarborlineBench::failBenchmark (state, "too few file descriptors for the forging hosts");

        double aloneTotal = 0.0, forgedTotal = 0.0;

        for (auto _ : state)
        {
            // Alternately, so that both meet the machine as busy as it is.
            const auto alone = listRacks (nullptr, lead);
            const auto forged = listRacks (&forgers, lead);

            if (alone < 0.0 || forged < 0.0)
                return HarborlineBench::failBenchmark (state, alone < 0.0 ? "the racks alone were not listed"
                                                                          : "the racks were not listed beside the forgers");

            // The listings themselves, without the set-up and the lead.
            state.SetIterationTime (forged / 1000.0);
            aloneTotal += alone;
            forgedTotal += forged;
        }

        state.counters["baseline_ms"] = aloneTotal / (double) state.iterations();
        state.counters["time_ratio"] = forgedTotal / aloneTotal;
    }
}

const HarborlineBench::Registration forgedHeartbeatsRegistration ([] (bool brief)
{
    auto* cases = benchmark::RegisterBenchmark ("forgedHeartbeats", forgedHeartbeats);
    cases->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (brief ? 1 : 3);

    for (const auto index : HarborlineBench::casesFor (brief, { 0, 1, 2, 3, 4 }))
        cases->Arg (index);
});
