/*
 * Checks LockedListenerList: which listeners a pass reaches, in what order, and what other threads
 * may do meanwhile. The tests fill a list with probes and run passes through pass(), which joins
 * the names reached into one string, so "c b a" stands for a whole pass in order. A probe's
 * whenCalled hook changes the list from inside a pass. The threaded tests tell call, which makes a
 * removal on another thread wait, from callOnCopy, during which another thread can add and remove.
 * The list is given plain pointers to local probes, so these must outlive its use of them.
 */
#include "transport/LockedListenerList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
    /** A listener that notes its name in the pass that reaches it and then does what it is told. */
    struct Probe
    {
        explicit Probe (std::string probeName) : name (std::move (probeName)) {}

        std::string name;
        // Left empty, the probe is just noted; pass() tests for that before calling it.
        std::function<void()> whenCalled;
    };

    using ProbeList = LockedListenerList<Probe>;

    /** One way of calling the listeners, by name for the failure messages. */
    struct Way
    {
        const char* name;
        std::function<void (const ProbeList&, const std::function<void (Probe&)>&)> call;
    };

    // std::function hides the two lambdas' own types, so both ways fit one array and a test can
    // loop over them.
    const Way bothWays[] = {
        { "call", [] (const ProbeList& list, const std::function<void (Probe&)>& callback) { list.call (callback); } },
        { "callOnCopy", [] (const ProbeList& list, const std::function<void (Probe&)>& callback) { list.callOnCopy (callback); } },
    };

    /** The names a pass reached, in order, each listener doing its part on the way. */
    std::string pass (const ProbeList& list, const Way& way = bothWays[0])
    {
        std::string reached;

        way.call (list, [&reached] (Probe& probe)
        {
            // The name goes in before the hook runs, so a probe that removes itself still shows in
            // the string. The space comes only once something is there: "c", then "c b", then "c b
            // a".
            reached += (reached.empty() ? "" : " ") + probe.name;

            if (probe.whenCalled)
                probe.whenCalled();
        });

        return reached;
    }

    // Tries the condition before it looks at the clock, so one that already holds returns true
    // without a sleep. False means that the time ran out.
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }
}

TEST (LockedListenerList, KeepsEachListenerOnceAndCallsTheLastAddedFirst)
{
    Probe a ("a"), b ("b"), c ("c");
    ProbeList list;

    // The second a and the null must leave no trace. The cast gives the null the same type as the
    // other elements, without which the braced list has no single type to deduce.
    for (auto* probe : { &a, &b, &a, static_cast<Probe*> (nullptr), &c })
        list.add (probe);

    for (const auto& way : bothWays)
        EXPECT_EQ (pass (list, way), "c b a") << way.name;

    // Removing b a second time, or removing null, must change nothing, which leaves "c a".
    list.remove (&b);
    list.remove (&b);
    list.remove (nullptr);

    for (const auto& way : bothWays)
        EXPECT_EQ (pass (list, way), "c a") << way.name;
}

TEST (LockedListenerList, ListenersRemovedDuringACallAreNotReachedAndTheOthersAreReachedOnce)
{
    struct Case { const char* what; const char* remover; std::vector<const char*> removed; const char* reached; };
    // The probes are added a to d, so an undisturbed pass reads "d c b a". A removal shows only
    // where its target was still to come: when c removes b the pass goes from c straight to a, "d
    // c a", while b removing c comes too late to alter anything.
    const Case cases[] = {
        { "itself",                       "b", { "b" },           "d c b a" },
        { "itself, called first",         "d", { "d" },           "d c b a" },
        { "itself, called last",          "a", { "a" },           "d c b a" },
        { "one already called",           "b", { "c" },           "d c b a" },
        { "the next one",                 "c", { "b" },           "d c a" },
        { "one further on",               "c", { "a" },           "d c b" },
        { "every other, called first",    "d", { "a", "b", "c" }, "d" },
        { "itself and one further on",    "c", { "c", "a" },      "d c b" },
    };

    for (const auto& c : cases)
    {
        Probe probes[] { Probe ("a"), Probe ("b"), Probe ("c"), Probe ("d") };
        ProbeList list;

        // Returns a reference into the array, because the list knows the probes by address and a
        // copy could not be removed. The last return is there for a name that matches no probe,
        // which the table does not contain.
        const auto named = [&probes] (const std::string& name) -> Probe&
        {
            for (auto& probe : probes)
                if (probe.name == name)
                    return probe;

            return probes[0];
        };

        for (auto& probe : probes)
            list.add (&probe);

        named (c.remover).whenCalled = [&]
        {
            for (const auto* name : c.removed)
                list.remove (&named (name));
        };

        EXPECT_EQ (pass (list), c.reached) << c.what;
    }
}

TEST (LockedListenerList, AListenerAddedDuringACallIsReachedFromTheNextCallOn)
{
    Probe a ("a"), b ("b"), late ("late");
    ProbeList list;
    list.add (&a);
    list.add (&b);
    // The pass under way must still end as "b a". The hook is cleared before the second pass,
    // where late, being the last added, comes first.
    b.whenCalled = [&] { list.add (&late); };

    EXPECT_EQ (pass (list), "b a");
    b.whenCalled = nullptr;
    EXPECT_EQ (pass (list), "late b a");
}

TEST (LockedListenerList, CallsOnSeveralThreadsRunSideBySide)
{
    // Each call waits inside its listener until the other thread's call is inside too.
    Probe probe ("shared");
    ProbeList list;
    list.add (&probe);
    // Counts arrivals and is never lowered, so a thread that polls slowly still sees 2 after the
    // other has left.
    std::atomic<int> inside { 0 };
    std::atomic<int> metTheOther { 0 };

    const auto callAndMeet = [&]
    {
        list.call ([&] (Probe&)
        {
            ++inside;

            // Were the calls to run one after the other, the first would give up after 5 seconds
            // at 1, and the second would then find 2 at once. That makes metTheOther 1 instead of
            // 2.
            if (waitUntil ([&] { return inside.load() == 2; }))
                ++metTheOther;
        });
    };

    std::thread first (callAndMeet), second (callAndMeet);
    first.join();
    second.join();

    EXPECT_EQ (metTheOther.load(), 2) << "one call waited for the other to end";
}

TEST (LockedListenerList, RemoveWaitsForACallUnderWayOnAnotherThreadAndNoCallReachesTheListenerAfterwards)
{
    Probe probe ("held");
    ProbeList list;
    list.add (&probe);
    juce::WaitableEvent entered, release;
    std::atomic<int> calls { 0 };

    std::thread caller ([&]
    {
        list.call ([&] (Probe&)
        {
            ++calls;
            entered.signal();
            // The limit lets the caller thread end even if the release never comes.
            release.wait (10000);
        });
    });

    // Only once the listener is inside its call does the removal start; otherwise it could win the
    // race and have nothing to wait for.
    ASSERT_TRUE (entered.wait (5000));
    std::atomic<bool> removed { false };
    // The flag is set after remove() returns, so it stays false for as long as the removal waits.
    std::thread remover ([&] { list.remove (&probe); removed = true; });

    // Nothing to await here: the removal must still be waiting a while later.
    juce::Thread::sleep (200);
    EXPECT_FALSE (removed.load()) << "removed while the listener was being called";

    release.signal();
    remover.join();
    caller.join();
    EXPECT_TRUE (removed.load());

    EXPECT_EQ (pass (list), "");
    EXPECT_EQ (calls.load(), 1);
}

TEST (LockedListenerList, CallOnCopyHoldsNoLockWhileItCalls)
{
    // A listener that has another thread add and remove listeners, and waits for it:
    // under the lock that thread would wait for the call to end.
    Probe waiting ("waiting"), added ("added");
    ProbeList list;
    list.add (&waiting);
    std::atomic<bool> otherThreadDone { false };
    bool doneDuringTheCall = false;
    std::thread other;

    waiting.whenCalled = [&]
    {
        // The new thread also removes the very listener that is being called. If that had to wait
        // for the call to end, waitUntil would give up after 5 seconds and doneDuringTheCall would
        // stay false.
        other = std::thread ([&] { list.add (&added); list.remove (&waiting); otherThreadDone = true; });
        doneDuringTheCall = waitUntil ([&] { return otherThreadDone.load(); });
    };

    EXPECT_EQ (pass (list, bothWays[1]), "waiting");
    other.join();
    EXPECT_TRUE (doneDuringTheCall);
    // Both changes made during the first pass show here: waiting is gone and added is reached.
    EXPECT_EQ (pass (list, bothWays[1]), "added");
}
