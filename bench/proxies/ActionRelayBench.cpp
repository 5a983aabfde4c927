// Action messages that proxies send from service threads, carried to the
// message thread by the relay, beside the framework's own road (each message
// posted straight to the message queue, one per listener): four threads send
// 1000 messages each to two listeners, and the time runs until the message
// thread has delivered every one.

#include "support/PairedTiming.h"

#include "proxies/ProxyActionRelay.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
    // The framework's own step of its dispatch loop (Linux messaging code).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr int senders = 4, messagesPerSender = 1000, listenersPerBroadcaster = 2;
    constexpr int deliveriesPerRound = senders * messagesPerSender * listenersPerBroadcaster;

    class Counter final : public juce::ActionListener
    {
    public:
        void actionListenerCallback (const juce::String&) override   { ++delivered; }

        int delivered = 0;
    };

    /** Sends from the threads with send, then dispatches until everything arrived;
        false when it did not within ten seconds. */
    template <typename Send>
    bool deliverRound (std::vector<Counter>& counters, Send&& send)
    {
        for (auto& counter : counters)
            counter.delivered = 0;

        std::vector<std::thread> threads;

        for (int t = 0; t < senders; ++t)
            threads.emplace_back ([&send]
            {
                for (int i = 0; i < messagesPerSender; ++i)
                    send ("c");
            });

        const auto total = [&counters]
        {
            int sum = 0;

            for (auto& counter : counters)
                sum += counter.delivered;

            return sum;
        };

        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (total() < deliveriesPerRound && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::yield();

        for (auto& thread : threads)
            thread.join();

        return total() == deliveriesPerRound;
    }

    void proxyActionRelay (benchmark::State& state)
    {
        juce::ActionBroadcaster broadcaster;
        const auto sender = std::make_shared<ProxyActionRelay::Sender>();
        std::vector<Counter> counters (listenersPerBroadcaster);

        for (auto& counter : counters)
        {
            broadcaster.addActionListener (&counter);
            sender->addListener (&counter);
        }
        PairedTiming timing (state);
        bool complete = true;

        for (auto _ : state)
        {
            timing.baseline ([&] { complete = deliverRound (counters, [&] (const char* m) { broadcaster.sendActionMessage (m); }); });
            timing.measure ([&] { complete = complete && deliverRound (counters, [&] (const char* m) { ProxyActionRelay::send (sender, m); }); });

            if (! complete)
                return HarborlineBench::failBenchmark (state, "not every action message arrived");
        }

        sender->detach();
        state.SetItemsProcessed (state.iterations() * senders * messagesPerSender);
        timing.reportTime();
    }
}

BENCHMARK (proxyActionRelay)->UseManualTime()->Unit (benchmark::kMillisecond);
