// The lock-free hand-over of items to the message thread.

#include "foundation/MessageThreadHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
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

TEST (MessageThreadHandOver, AHeldDrainKeepsLaterPushesFromAskingUntilADrainFindsNothing)
{
    using Drained = MessageThreadHandOver<int>::Drained;
    MessageThreadHandOver<int> handOver;
    std::vector<int> handled;
    const auto take = [&] (int& item) { handled.push_back (item); };

    EXPECT_EQ (handOver.drainAndHold (1000.0, take), Drained::done) << "nothing waited";
    EXPECT_TRUE (handOver.push (1));
    EXPECT_EQ (handOver.drainAndHold (1000.0, take), Drained::held);

    // Held: these ask for no drain, and the next one hands them on.
    EXPECT_FALSE (handOver.push (2));
    EXPECT_FALSE (handOver.push (3));
    EXPECT_EQ (handOver.drainAndHold (1000.0, take), Drained::held);
    EXPECT_EQ (handled, std::vector<int> ({ 1, 2, 3 }));

    EXPECT_EQ (handOver.drainAndHold (1000.0, take), Drained::done);
    EXPECT_TRUE (handOver.push (4)) << "the hold ended";

    // Out of time with items left asks for another drain, held or not.
    EXPECT_FALSE (handOver.push (5));
    EXPECT_EQ (handOver.drainAndHold (0.0, take), Drained::more);
    EXPECT_EQ (handOver.drainAndHold (0.0, take), Drained::held);
    EXPECT_EQ (handled, std::vector<int> ({ 1, 2, 3, 4, 5 }));

    // A plain drain ends a hold as well.
    EXPECT_FALSE (handOver.drain (1000.0, take));
    EXPECT_TRUE (handOver.push (6));
}
