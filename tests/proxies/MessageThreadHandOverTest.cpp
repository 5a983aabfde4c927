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

    juce::ActionBroadcaster kept, leaving;
    Recorder keptListener, leavingListener;
    kept.addActionListener (&keptListener);
    leaving.addActionListener (&leavingListener);
    const auto keptSender = std::make_shared<ProxyActionRelay::Sender> (kept);
    const auto leavingSender = std::make_shared<ProxyActionRelay::Sender> (leaving);

    std::thread sender ([&]
    {
        for (int i = 0; i < 50; ++i)
            ProxyActionRelay::send (keptSender, "k" + juce::String (i));

        ProxyActionRelay::send (leavingSender, "gone");
    });

    sender.join();

    // Sent on the message thread while others wait: it queues behind them.
    ProxyActionRelay::send (keptSender, "last");

    // What a proxy's destructor does before it goes.
    leavingSender->detach();

    for (int i = 0; i < 100 && keptListener.messages.size() < 51; ++i)
        dispatchPendingMessages();

    ASSERT_EQ (keptListener.messages.size(), 51);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (keptListener.messages[i], "k" + juce::String (i));

    EXPECT_EQ (keptListener.messages[50], "last");
    EXPECT_TRUE (leavingListener.messages.isEmpty());
}

TEST (ProxyActionRelay, ACodeItsSenderStillHasWaitingIsNotQueuedAgainButValuesAndCodesSentLaterAre)
{
    juce::MessageManager::getInstance();

    juce::ActionBroadcaster first, second;
    Recorder firstListener, secondListener;
    first.addActionListener (&firstListener);
    second.addActionListener (&secondListener);
    const auto firstSender = std::make_shared<ProxyActionRelay::Sender> (first);
    const auto secondSender = std::make_shared<ProxyActionRelay::Sender> (second);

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
        ProxyActionRelay::sendChangeCode (firstSender, "f");
        ProxyActionRelay::sendChangeCode (firstSender, "c");
        ProxyActionRelay::sendChangeCode (firstSender, "f");
        ProxyActionRelay::sendChangeCode (secondSender, "f");
        ProxyActionRelay::send (firstSender, "l@5");
        ProxyActionRelay::send (firstSender, "l@5");
    });

    dispatchUntil (firstListener, 4);
    EXPECT_EQ (firstListener.messages, juce::StringArray ({ "f", "c", "l@5", "l@5" }));
    EXPECT_EQ (secondListener.messages, juce::StringArray ("f")) << "another sender's code is its own";

    fromAnotherThread ([&] { ProxyActionRelay::sendChangeCode (firstSender, "f"); });

    dispatchUntil (firstListener, 5);
    EXPECT_EQ (firstListener.messages, juce::StringArray ({ "f", "c", "l@5", "l@5", "f" })) << "sent again once the first went";
}
