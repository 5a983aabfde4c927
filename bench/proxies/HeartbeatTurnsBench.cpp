// The bookkeeping every rack heartbeat passes through: duplicates and
// information turns kept per device and sending host, beside the per-device
// times it replaced. A site of 1000 racks beats once a second, each from its
// own host, with one host in ten also claiming its neighbour's device.

#include "support/PairedTiming.h"

#include "proxies/HeartbeatTurns.h"

#include <unordered_map>

namespace
{
    constexpr int devices = 1000, rounds = 20;
    constexpr juce::int64 duplicateTime = 100, interval = 10000, start = 1700000000000;

    /** What a heartbeat cost before: the device's last heartbeat and last due time. */
    struct PerDeviceTimes
    {
        bool take (juce::uint64 device, juce::int64 time, bool& due)
        {
            const auto last = lastHeartbeat.find (device);

            if (last != lastHeartbeat.end() && time - last->second < duplicateTime)
                return false;

            lastHeartbeat[device] = time;
            auto& lastDue = lastReport[device];
            due = time - lastDue > interval;

            if (due)
                lastDue = time;

            return true;
        }

        std::unordered_map<juce::uint64, juce::int64> lastHeartbeat, lastReport;
    };

    template <typename Beat>
    int beatSite (Beat&& beat)
    {
        int taken = 0;

        for (int round = 0; round < rounds; ++round)
        {
            const auto time = start + 1000 * round;

            for (int device = 0; device < devices; ++device)
            {
                taken += beat ((juce::uint64) device, 0x7F020000u + (juce::uint32) device, time + device % 1000) ? 1 : 0;

                if (device % 10 == 0)
                    taken += beat ((juce::uint64) device + 1, 0x7F060000u + (juce::uint32) device, time + device % 1000) ? 1 : 0;
            }
        }

        return taken;
    }

    void rackHeartbeatTurns (benchmark::State& state)
    {
        PairedTiming timing (state);
        int beats = 0;

        for (auto _ : state)
        {
            PerDeviceTimes before;
            HeartbeatTurns turns (duplicateTime, interval);
            int baselineBeats = 0;

            timing.baseline ([&]
            {
                baselineBeats = beatSite ([&] (juce::uint64 device, juce::uint32, juce::int64 time)
                {
                    bool due = false;
                    return before.take (device, time, due);
                });
            });

            timing.measure ([&]
            {
                beats = beatSite ([&] (juce::uint64 device, juce::uint32 host, juce::int64 time)
                {
                    if (! turns.take (device, host, time))
                        return false;

                    benchmark::DoNotOptimize (turns.takeInformationTurn (device, host, time));
                    return true;
                });
            });

            benchmark::DoNotOptimize (baselineBeats);

            if (beats == 0)
                return HarborlineBench::failBenchmark (state, "no heartbeat was taken");
        }

        state.SetItemsProcessed (state.iterations() * beats);
        timing.reportThroughput ((double) beats);
    }
}

BENCHMARK (rackHeartbeatTurns)->UseManualTime()->Unit (benchmark::kMillisecond);
