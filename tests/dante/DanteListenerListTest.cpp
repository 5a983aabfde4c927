/*
 * Checks a listener list that may change while it is calling its listeners. The notify helper
 * records the ids in call order and runs each listener's own hook, through which a case removes a
 * listener or holds a call open. Together the cases fix the order, last added first, and the rule
 * that a removal from another thread returns only after the running call has ended.
 */
#include "dante/DanteListenerList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    struct Listener
    {
        int id = 0;
        std::function<void()> duringCall;
    };

    using List = DanteListenerList<Listener>;

    juce::Array<int> notify (List& list)
    {
        juce::Array<int> order;
        list.call ([&] (Listener& l)
        {
            // The id is noted before the hook runs, so a listener that removes itself still shows
            // up in the order.
            order.add (l.id);

            if (l.duringCall)
                l.duringCall();
        });
        return order;
    }
}

TEST (DanteListenerList, KeepsNoDuplicatesNorNullsAndCallsFromLastToFirst)
{
    Listener a { 1, {} }, b { 2, {} }, c { 3, {} };
    List list;
    list.add (&a);
    list.add (&b);
    // The repeated add does not move the first listener to the end: the order stays 3, 2, 1 and
    // does not become 1, 3, 2.
    list.add (&a);
    list.add (nullptr);
    list.add (&c);

    EXPECT_EQ (3, list.size());
    EXPECT_EQ ((juce::Array<int> { 3, 2, 1 }), notify (list));
}

TEST (DanteListenerList, SurvivesRemovalDuringANotification)
{
    struct Case
    {
        const char* name;
        int remover;               // the listener (by id) that removes
        int removed;               // the one it removes
        juce::Array<int> expected; // who is called, in order
    };

    // When 3 removes 1, that one is skipped, leaving 3, 2. When 2 removes 3, the list shrinks on
    // the side already called, and 1 must still get its call.
    const Case cases[] {
        { "the last removes itself", 3, 3, { 3, 2, 1 } },
        { "a middle one removes itself", 2, 2, { 3, 2, 1 } },
        { "the first removes itself", 1, 1, { 3, 2, 1 } },
        { "the last removes one not yet called", 3, 1, { 3, 2 } },
        { "a middle one removes one already called", 2, 3, { 3, 2, 1 } },
    };

    for (const auto& c : cases)
    {
        Listener listeners[3] { { 1, {} }, { 2, {} }, { 3, {} } };
        List list;

        for (auto& l : listeners)
            list.add (&l);

        // The hook runs inside the notification, on the same thread, so this removal must not wait
        // for the call to end.
        listeners[c.remover - 1].duringCall = [&] { list.remove (&listeners[c.removed - 1]); };

        EXPECT_EQ (c.expected, notify (list)) << c.name;
        EXPECT_FALSE (list.contains (&listeners[c.removed - 1])) << c.name;
        EXPECT_EQ (2, list.size()) << c.name;
    }
}

TEST (DanteListenerList, RemovalFromAnotherThreadWaitsForTheCallInProgress)
{
    Listener slow { 1, {} };
    std::atomic<bool> inCall { false }, callEnded { false };
    juce::WaitableEvent release;

    slow.duringCall = [&]
    {
        inCall = true;
        // The time limit lets the call end even if the release never comes.
        release.wait (2000);
        callEnded = true;
    };

    List list;
    list.add (&slow);

    std::thread notifier ([&] { notify (list); });

    // The removal may start only once the listener is inside its call; earlier there would be
    // nothing to wait for.
    while (! inCall)
        std::this_thread::yield();

    std::atomic<bool> removed { false };
    std::thread remover ([&]
    {
        list.remove (&slow);
        removed = true;
        EXPECT_TRUE (callEnded.load());
    });

    juce::Thread::sleep (50);
    EXPECT_FALSE (removed.load());
    release.signal();

    remover.join();
    notifier.join();
    EXPECT_TRUE (removed.load());
}
