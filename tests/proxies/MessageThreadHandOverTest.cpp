// The lock-free hand-over of items to the message thread, and the relay that
// carries proxies' action messages sent from other threads through it.

#include "proxies/MessageThreadHandOver.h"
#include "proxies/ProxyActionRelay.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    struct Numbered
    {
        int thread;
        int number;
    };

    class Recorder final : public juce::ActionListener
    {
    public:
        void actionListenerCallback (const juce::String& message) override   { messages.add (message); }

        juce::StringArray messages;
    };

    /** A broadcaster as a proxy holds it: a listener recording what arrives,
        and the relay's sender for it. */
    struct RelayedBroadcaster
    {
        RelayedBroadcaster()    { broadcaster.addActionListener (&listener); }

        juce::ActionBroadcaster broadcaster;
        Recorder listener;
        const std::shared_ptr<ProxyActionRelay::Sender> sender = std::make_shared<ProxyActionRelay::Sender> (broadcaster);
    };
}

TEST (MessageThreadHandOver, ItemsFromSeveralThreadsAllArriveEachThreadsInOrderAndOnlyTheFirstPushAsksForADrain)
{
    constexpr int threads = 4, perThread = 2000;
    MessageThreadHandOver<Numbered> handOver;
    std::atomic<int> drainRequests { 0 };
    std::vector<std::thread> pushers;

    for (int t = 0; t < threads; ++t)
        pushers.emplace_back ([&, t]
        {
            for (int n = 0; n < perThread; ++n)
                if (handOver.push ({ t, n }))
                    ++drainRequests;
        });

    for (auto& pusher : pushers)
        pusher.join();

    // Nothing was drained yet: one request stands for all the items.
    EXPECT_EQ (drainRequests.load(), 1);

    std::map<int, int> next;
    int received = 0;
    bool inOrder = true;

    while (handOver.drain (1000.0, [&] (Numbered& item)
                           {
                               inOrder = inOrder && item.number == next[item.thread]++;
                               ++received;
                           }))
    {
    }

    EXPECT_TRUE (inOrder);
    EXPECT_EQ (received, threads * perThread);
    EXPECT_TRUE (handOver.isEmpty());

    // Drained dry, the next push asks for a drain again.
    EXPECT_TRUE (handOver.push ({ 0, 0 }));
    EXPECT_FALSE (handOver.push ({ 0, 1 }));
}

TEST (MessageThreadHandOver, ADrainStopsWhenItsTimeIsUpButAlwaysHandsOnOneItem)
{
    MessageThreadHandOver<int> handOver;

    for (int i = 0; i < 3; ++i)
        handOver.push (i);

    std::vector<int> handled;
    const auto take = [&] (int& item) { handled.push_back (item); };

    EXPECT_TRUE (handOver.drain (0.0, take));
    EXPECT_EQ (handled, std::vector<int> ({ 0 }));
    EXPECT_TRUE (handOver.drain (0.0, take));

    // The last item: nothing is left to post another drain for.
    EXPECT_FALSE (handOver.drain (0.0, take));
    EXPECT_EQ (handled, std::vector<int> ({ 0, 1, 2 }));
    EXPECT_FALSE (handOver.drain (0.0, take));
    EXPECT_EQ (handled.size(), 3u);
}

TEST (ProxyActionRelay, MessagesSentFromAnotherThreadArriveInOrderAndThoseOfADetachedSenderAreDropped)
{
    juce::MessageManager::getInstance();

    RelayedBroadcaster kept, leaving;

    std::thread sender ([&]
    {
        for (int i = 0; i < 50; ++i)
            ProxyActionRelay::send (kept.sender, "k" + juce::String (i));

        ProxyActionRelay::send (leaving.sender, "gone");
    });

    sender.join();

    // Sent on the message thread while others wait: it queues behind them.
    ProxyActionRelay::send (kept.sender, "last");

    // What a proxy's destructor does before it goes.
    leaving.sender->detach();

    for (int i = 0; i < 100 && kept.listener.messages.size() < 51; ++i)
        dispatchPendingMessages();

    ASSERT_EQ (kept.listener.messages.size(), 51);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (kept.listener.messages[i], "k" + juce::String (i));

    EXPECT_EQ (kept.listener.messages[50], "last");
    EXPECT_TRUE (leaving.listener.messages.isEmpty());
}

TEST (ProxyActionRelay, ACodeItsSenderStillHasWaitingIsNotQueuedAgainButValuesAndCodesSentLaterAre)
{
    juce::MessageManager::getInstance();

    RelayedBroadcaster first, second;

    const auto fromAnotherThread = [] (std::function<void()> sending)
    {
        std::thread sender (std::move (sending));
        sender.join();
    };

    const auto dispatchUntil = [] (Recorder& listener, int count)
    {
        for (int i = 0; i < 100 && listener.messages.size() < count; ++i)
            dispatchPendingMessages();

        // Anything sent beyond the count would have arrived with the rest.
        dispatchPendingMessages();
    };

    fromAnotherThread ([&]
    {
        ProxyActionRelay::sendChangeCode (first.sender, "f");
        ProxyActionRelay::sendChangeCode (first.sender, "c");
        ProxyActionRelay::sendChangeCode (first.sender, "f");
        ProxyActionRelay::sendChangeCode (second.sender, "f");
        ProxyActionRelay::send (first.sender, "l@5");
        ProxyActionRelay::send (first.sender, "l@5");
    });

    dispatchUntil (first.listener, 4);
    EXPECT_EQ (first.listener.messages, juce::StringArray ({ "f", "c", "l@5", "l@5" }));
    EXPECT_EQ (second.listener.messages, juce::StringArray ("f")) << "another sender's code is its own";

    fromAnotherThread ([&] { ProxyActionRelay::sendChangeCode (first.sender, "f"); });

    dispatchUntil (first.listener, 5);
    EXPECT_EQ (first.listener.messages, juce::StringArray ({ "f", "c", "l@5", "l@5", "f" })) << "sent again once the first went";
}
