// What hosts forging device reports cost the first contacts of a genuine
// device: the rack and compact services' FirstContactPool with N forging
// hosts (250 or 1000), each naming a new device at its peer every round for
// five rounds, as forged heartbeats do, whose peers never answer (their
// contacts hold their places until the run ends), then one device heard for
// the first time. Each iteration measures
// from the device's report until its contact begins, one forged contact having
// ended to free a place; the baseline is the same device in an idle pool.
//
// Reported, not judged:
//   queue_us_per_forged_host   the pool's own time for one round of a host's
//                              report (the bookkeeping grows with the hosts)
//   baseline_ms, time_ratio    the genuine device's wait, idle pool beside
//                              the forged one (see PairedTiming)
//
// No sockets: the contacts stand for the services' requests on the poller.

#include "support/PairedTiming.h"

#include "services/FirstContactPool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int rounds = 5;

    /** Contacts that keep their endings until told, as contacts waiting for silent peers do. */
    class HeldEndings
    {
    public:
        FirstContactPool::Contact contact()
        {
            return [this] (FirstContactPool::Ending ending)
            {
                const std::lock_guard<std::mutex> guard (lock);
                endings.push_back (std::move (ending));
            };
        }

        /** Ends the oldest held contact, unanswered; false when none is held. */
        bool endOne()
        {
            std::unique_lock<std::mutex> guard (lock);

            if (endings.empty())
                return false;

            auto ending = std::move (endings.front());
            endings.pop_front();
            guard.unlock();
            ending (false);
            return true;
        }

        size_t size() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return endings.size();
        }

    private:
        mutable std::mutex lock;
        std::deque<FirstContactPool::Ending> endings;
    };

    /** A contact that tells when it began. */
    class Beginning
    {
    public:
        FirstContactPool::Contact contact()
        {
            return [this] (FirstContactPool::Ending ending)
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    begun = true;
                }

                changed.notify_all();
                ending (true);
            };
        }

        /** Waits up to the time; whether it began. */
        bool waitFor (std::chrono::milliseconds time)
        {
            std::unique_lock<std::mutex> guard (lock);
            return changed.wait_for (guard, time, [this] { return begun; });
        }

    private:
        std::mutex lock;
        std::condition_variable changed;
        bool begun = false;
    };

    juce::String hostOf (int host)
    {
        return "10.5." + juce::String (host / 250) + "." + juce::String (host % 250 + 1);
    }

    void firstContactBesideForgingHosts (benchmark::State& state)
    {
        const auto hosts = (int) state.range (0);
        PairedTiming timing (state);
        double queueSeconds = 0.0;
        int iteration = 0;

        // The baseline's pool has its worker already, as the forged one has.
        FirstContactPool idle;
        idle.start();
        Beginning warmUp;
        idle.queue ("192.168.2.1:4000", "192.168.2.1", warmUp.contact());
        warmUp.waitFor (std::chrono::seconds (5));

        for (auto _ : state)
        {
            const auto genuine = "192.168.1." + juce::String (iteration % 250 + 1);
            const auto endpoint = genuine + ":" + juce::String (4000 + iteration++);

            timing.baseline ([&]
            {
                Beginning beginning;
                idle.queue (endpoint, genuine, beginning.contact());
                beginning.waitFor (std::chrono::seconds (5));
            });

            FirstContactPool pool;
            HeldEndings forged;
            pool.start();

            const auto queueStart = Clock::now();

            for (int round = 0; round < rounds; ++round)
                for (int host = 0; host < hosts; ++host)
                    pool.queue (hostOf (host) + ":4000", hostOf (host), forged.contact(), "device " + juce::String (round));

            queueSeconds += std::chrono::duration<double> (Clock::now() - queueStart).count();

            // Every place the forged contacts may hold is held before the device reports.
            const auto settled = Clock::now() + std::chrono::seconds (5);

            while (pool.getNumUnderWay() < juce::jmin (hosts, FirstContactPool::maximumUnderWay) && Clock::now() < settled)
                std::this_thread::yield();

            Beginning beginning;
            bool begun = false;

            timing.measure ([&]
            {
                pool.queue (endpoint, genuine, beginning.contact());
                forged.endOne();
                begun = beginning.waitFor (std::chrono::seconds (5));
            });

            pool.stop();

            if (! begun)
                return HarborlineBench::failBenchmark (state, "the genuine device's contact never began");
        }

        idle.stop();
        state.counters["queue_us_per_forged_host"] = 1.0e6 * queueSeconds / ((double) state.iterations() * rounds * hosts);
        timing.reportTime();
    }
}

// 250 and 1000 forging hosts.
const HarborlineBench::Registration firstContactRegistration ([] (bool brief)
{
    auto* cases = benchmark::RegisterBenchmark ("firstContactBesideForgingHosts", firstContactBesideForgingHosts);
    cases->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (brief ? 1 : 5);

    for (const auto hosts : HarborlineBench::casesFor (brief, { 250, 1000 }))
        cases->Arg (hosts);
});
