// What judging where devices are heard costs the heartbeats: every compact
// heartbeat and every rack heartbeat from the address it names passes
// through DevicePlaces::noteHeard, for sites of 1000 devices and of the most
// devices it remembers (4096), each heard at the place it is listed, beside
// a plain table that keeps the time each device was last heard. Items per
// second are heartbeats noted; throughput_ratio the two divided.
//
// Reported, not judged. No sockets, no threads.

#include "support/PairedTiming.h"

#include "services/DevicePlaces.h"

#include <unordered_map>
#include <vector>

namespace
{
    void heartbeatsNoted (benchmark::State& state)
    {
        const auto devices = (int) state.range (0);
        PairedTiming timing (state);
        DevicePlaces places;
        std::unordered_map<juce::uint64, juce::int64> lastHeard;
        std::vector<juce::String> addresses;

        for (int device = 0; device < devices; ++device)
            addresses.push_back ("10.4." + juce::String (device / 250) + "." + juce::String (device % 250 + 1));

        for (auto _ : state)
        {
            timing.baseline ([&]
            {
                for (int device = 0; device < devices; ++device)
                    lastHeard[(juce::uint64) device] = (juce::int64) juce::Time::getMillisecondCounterHiRes();
            });

            timing.measure ([&]
            {
                for (int device = 0; device < devices; ++device)
                {
                    const auto& address = addresses[(size_t) device];
                    benchmark::DoNotOptimize (places.noteHeard ((juce::uint64) device, address, address));
                }
            });
        }

        state.SetItemsProcessed (state.iterations() * devices);
        timing.reportThroughput ((double) devices);
    }
}

// 1000 devices, and as many as are remembered.
const HarborlineBench::Registration devicePlacesRegistration ([] (bool brief)
{
    auto* cases = benchmark::RegisterBenchmark ("heartbeatsNoted", heartbeatsNoted);
    cases->UseManualTime();

    for (const auto devices : HarborlineBench::casesFor (brief, { 1000, DevicePlaces::maximumDevices }))
        cases->Arg (devices);
});
