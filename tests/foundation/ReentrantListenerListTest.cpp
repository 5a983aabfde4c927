/*
 * Pins down what a notification does when a listener changes the list while it is being called. A
 * test puts an action in a listener's duringCall, and notify then runs the list and returns the
 * ids in the order they were heard. That order shows whether someone was skipped, repeated or
 * called after removal. Calls go from the last added to the first, so an undisturbed Fixture gives
 * 4, 3, 2, 1.
 */
#include "foundation/ReentrantListenerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    struct Listener
    {
        int id = 0;
        std::function<void()> duringCall;

        void hear (juce::Array<int>& order)
        {
            order.add (id);

            // The action is taken out before it runs, so it happens once even if it starts a
            // nested call that reaches this listener again.
            if (auto action = std::exchange (duringCall, nullptr))
                action();
        }
    };

    using List = ReentrantListenerList<Listener>;

    juce::Array<int> notify (List& list)
    {
        juce::Array<int> order;
        list.call ([&] (Listener& l) { l.hear (order); });
        return order;
    }

    /** Four listeners 1 to 4, added in that order. */
    struct Fixture
    {
        Fixture()
        {
            for (auto& l : listeners)
                list.add (&l);
        }

        // Takes an id from 1 to 4, not an array index.
        Listener& operator[] (int id)  { return listeners[id - 1]; }

        Listener listeners[4] { { 1, {} }, { 2, {} }, { 3, {} }, { 4, {} } };
        List list;
    };
}

TEST (ReentrantListenerList, KeepsNoDuplicatesNorNullsAndCallsFromLastToFirst)
{
    Listener a { 1, {} }, b { 2, {} }, c { 3, {} };
    List list;
    list.add (&a);
    list.add (&b);
    list.add (&a);
    list.add (nullptr);
    list.add (&c);
    list.remove (nullptr);

    // The second add of a and the null leave no entry, and removing null changes nothing.
    EXPECT_EQ (3, list.size());
    EXPECT_EQ ((juce::Array<int> { 3, 2, 1 }), notify (list));
}

TEST (ReentrantListenerList, RemovalDuringACallSkipsTheRemovedAndRepeatsNone)
{
    struct Case
    {
        const char* name;
        int remover;
        juce::Array<int> removed;
        juce::Array<int> expected;
    };

    // Listeners already heard stay in the expected order even when removed. In the sixth case 4
    // and 3 are heard, 3 removes itself and 2, and the call must still find 1.
    const Case cases[] {
        { "the last removes itself",                 4, { 4 },    { 4, 3, 2, 1 } },
        { "a middle one removes itself",             3, { 3 },    { 4, 3, 2, 1 } },
        { "the first removes itself",                1, { 1 },    { 4, 3, 2, 1 } },
        { "the last removes one not yet called",     4, { 2 },    { 4, 3, 1 } },
        { "a middle one removes one already called", 2, { 4 },    { 4, 3, 2, 1 } },
        { "one removes itself and the next",         3, { 3, 2 }, { 4, 3, 1 } },
        { "one removes all the others",              3, { 1, 2, 4 }, { 4, 3 } },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        f[c.remover].duringCall = [&]
        {
            for (auto id : c.removed)
                f.list.remove (&f[id]);
        };

        EXPECT_EQ (c.expected, notify (f.list)) << c.name;
        EXPECT_EQ (4 - c.removed.size(), f.list.size()) << c.name;

        for (auto id : c.removed)
            EXPECT_FALSE (f.list.contains (&f[id])) << c.name;
    }
}

TEST (ReentrantListenerList, OneAddedDuringACallWaitsForTheNext)
{
    Fixture f;
    Listener late { 9, {} };
    f[3].duringCall = [&] { f.list.add (&late); };

    // Listener 9 is added while 3 is being called and stays silent in that round. As the last
    // added it comes first in the next.
    EXPECT_EQ ((juce::Array<int> { 4, 3, 2, 1 }), notify (f.list));
    EXPECT_EQ ((juce::Array<int> { 9, 4, 3, 2, 1 }), notify (f.list));
}

TEST (ReentrantListenerList, ANestedCallAndItsRemovalsKeepTheOuterCallInStep)
{
    Fixture f;
    juce::Array<int> inner;
    // The outer call hears 4 and 3, then 3 starts the inner one. That hears 4, 3 and 2, where 2
    // removes 1. Back in the outer call, 2 is heard with its action used up, and 1 is gone.
    f[3].duringCall = [&]
    {
        f[2].duringCall = [&] { f.list.remove (&f[1]); };
        f.list.call ([&] (Listener& l) { l.hear (inner); });
    };

    EXPECT_EQ ((juce::Array<int> { 4, 3, 2 }), notify (f.list));
    EXPECT_EQ ((juce::Array<int> { 4, 3, 2 }), inner);
}

TEST (ReentrantListenerList, AListenerMayDeleteTheOwnerOfTheList)
{
    Listener a { 1, {} }, b { 2, {} }, c { 3, {} };
    auto list = std::make_unique<List>();
    list->add (&a);
    list->add (&b);
    list->add (&c);
    b.duringCall = [&] { list.reset(); };

    juce::Array<int> order;
    // The call goes through a plain pointer because list becomes null halfway. After b has
    // destroyed the list, the call must end without reaching a.
    auto* raw = list.get();
    raw->call ([&] (Listener& l) { l.hear (order); });

    EXPECT_EQ ((juce::Array<int> { 3, 2 }), order);
    EXPECT_EQ (nullptr, list);
}

TEST (ReentrantListenerList, TakesAMemberFunction)
{
    struct Counter
    {
        void bump()  { ++count; }
        int count = 0;
    };

    Counter one, two;
    ReentrantListenerList<Counter> list;
    list.add (&one);
    list.add (&two);
    list.call (&Counter::bump);
    // Only the second round misses one, hence the counts 1 and 2.
    list.remove (&one);
    list.call (&Counter::bump);

    EXPECT_EQ (1, one.count);
    EXPECT_EQ (2, two.count);
}
