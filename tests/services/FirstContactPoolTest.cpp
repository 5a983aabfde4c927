#include "services/FirstContactPool.h"

#include "foundation/XNetworkErrorLog.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    juce::String numbered (const char* prefix, int n)
    {
        return prefix + juce::String (n);
    }

    /** Contacts that record that they began and keep their endings, as
        contacts waiting for a peer on the poller do, until the test ends them.
        Made before the pool, so that a test that ends early stops the pool's
        workers before its contacts go. */
    class HeldContacts
    {
    public:
        FirstContactPool::Contact contact (const std::string& name)
        {
            return [this, name] (FirstContactPool::Ending ending)
            {
                const std::lock_guard<std::mutex> guard (lock);
                begun.push_back (name);
                endings.emplace (name, std::move (ending));
            };
        }

        std::vector<std::string> getBegun() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return begun;
        }

        /** Ends the contact of the name; false when it has not begun. */
        bool end (const std::string& name, bool answered)
        {
            std::optional<FirstContactPool::Ending> ending;

            {
                const std::lock_guard<std::mutex> guard (lock);
                const auto found = endings.find (name);

                if (found == endings.end())
                    return false;

                ending.emplace (found->second);
                endings.erase (found);
            }

            (*ending) (answered);
            return true;
        }

        void endAll (bool answered)
        {
            std::multimap<std::string, FirstContactPool::Ending> ending;

            {
                const std::lock_guard<std::mutex> guard (lock);
                ending.swap (endings);
            }

            for (auto& entry : ending)
                entry.second (answered);
        }

    private:
        mutable std::mutex lock;
        std::vector<std::string> begun;
        std::multimap<std::string, FirstContactPool::Ending> endings;
    };

    /** A contact that ends at once, as one whose peer refuses does. */
    FirstContactPool::Contact endingAtOnce (bool answered)
    {
        return [answered] (FirstContactPool::Ending ending) { ending (answered); };
    }

    /** Leaves the source in poor standing: one contact of it whose peer never answered. */
    void leaveInPoorStanding (FirstContactPool& pool, const juce::String& source)
    {
        ASSERT_TRUE (pool.queue (source + ":silent", source, endingAtOnce (false)));
        ASSERT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    }
}

TEST (FirstContactPool, ManyContactsAreUnderWayAtOnceOnePerSourceAndHoldNoWorker)
{
    HeldContacts held;
    FirstContactPool pool;
    pool.start();

    // A hundred hosts, each naming a peer that does not answer, and one host naming two.
    for (int host = 0; host < 100; ++host)
        ASSERT_TRUE (pool.queue (numbered ("10.1.0.", host) + ":1", numbered ("10.1.0.", host), held.contact ("host")));

    ASSERT_TRUE (pool.queue ("10.2.0.1:1", "10.2.0.1", held.contact ("first of two")));
    ASSERT_TRUE (pool.queue ("10.2.0.1:2", "10.2.0.1", held.contact ("second of two")));

    ASSERT_TRUE (waitUntil ([&] { return held.getBegun().size() == 101; }));
    juce::Thread::sleep (50);
    EXPECT_EQ (held.getBegun().size(), 101u) << "one contact of a host under way at a time";
    EXPECT_EQ (pool.getNumUnderWay(), 101);
    EXPECT_EQ (pool.getNumPending(), 102);
    EXPECT_LE (pool.getNumWorkers(), FirstContactPool::numWorkers);

    // The host's second contact begins once its first has ended.
    ASSERT_TRUE (held.end ("first of two", true));
    EXPECT_TRUE (waitUntil ([&] { const auto begun = held.getBegun(); return begun.back() == "second of two"; }));

    held.endAll (false);
    EXPECT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    pool.stop();
}

TEST (FirstContactPool, ASourceHoldsAFewPendingContactsAndAnEndpointOne)
{
    HeldContacts held;
    FirstContactPool pool;
    pool.start();

    for (int i = 0; i < FirstContactPool::maximumPendingPerSource; ++i)
        ASSERT_TRUE (pool.queue (numbered ("10.0.0.1:", i), "192.168.1.9", held.contact ("x"))) << i;

    EXPECT_FALSE (pool.queue ("10.0.0.1:999", "192.168.1.9", held.contact ("x"))) << "the source is full";
    EXPECT_TRUE (pool.queue ("10.0.0.2:1", "192.168.1.10", held.contact ("y"))) << "another source is not";
    EXPECT_FALSE (pool.queue ("10.0.0.2:1", "192.168.1.11", held.contact ("z"))) << "the endpoint has a contact";

    // Ended one by one as they begin.
    EXPECT_TRUE (waitUntil ([&] { held.endAll (true); return pool.getNumPending() == 0; }));

    // Its contacts done, the source may queue again.
    EXPECT_TRUE (pool.queue ("10.0.0.1:999", "192.168.1.9", endingAtOnce (true)));
    pool.stop();
    EXPECT_FALSE (pool.queue ("10.0.0.1:1000", "192.168.1.9", endingAtOnce (true))) << "a stopped pool takes nothing";
    EXPECT_FALSE (pool.post ([] {})) << "nor a step";
}

TEST (FirstContactPool, AContactWhoseEndingGoesUncalledEndsUnansweredAndOneEndingCounts)
{
    HeldContacts held;
    FirstContactPool pool;
    pool.start();

    // Dropped without a call, as a reply handler that is never run is.
    ASSERT_TRUE (pool.queue ("10.0.0.1:1", "10.0.0.1", [] (FirstContactPool::Ending) {}));
    ASSERT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));

    // Called twice, by copies: the second changes nothing.
    ASSERT_TRUE (pool.queue ("10.0.0.2:1", "10.0.0.2", [] (FirstContactPool::Ending ending)
    {
        auto copy = ending;
        ending (true);
        copy (false);
    }));
    ASSERT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    EXPECT_EQ (pool.getNumUnderWay(), 0);
    pool.stop();
}

TEST (FirstContactPool, StepsRunOnAWorkerBeforeContactsThatHaveNotBegun)
{
    HeldContacts held;
    FirstContactPool pool;
    pool.start();
    std::mutex lock;
    std::vector<std::string> order;
    std::atomic<bool> onCallersThread { false };
    const auto caller = std::this_thread::get_id();

    // Every worker busy beginning nothing: contacts of one source wait behind its first.
    ASSERT_TRUE (pool.queue ("10.0.0.1:1", "10.0.0.1", held.contact ("first")));
    ASSERT_TRUE (waitUntil ([&] { return held.getBegun().size() == 1; }));
    ASSERT_TRUE (pool.queue ("10.0.0.1:2", "10.0.0.1", [&] (FirstContactPool::Ending ending)
    {
        const std::lock_guard<std::mutex> guard (lock);
        order.push_back ("contact");
        ending (true);
    }));

    ASSERT_TRUE (pool.post ([&]
    {
        onCallersThread = std::this_thread::get_id() == caller;
        const std::lock_guard<std::mutex> guard (lock);
        order.push_back ("step");

        // The step of the first contact ends it, as a reply's step does.
        held.endAll (true);
    }));

    ASSERT_TRUE (waitUntil ([&] { const std::lock_guard<std::mutex> guard (lock); return order.size() == 2; }));
    EXPECT_EQ (order, (std::vector<std::string> { "step", "contact" }));
    EXPECT_FALSE (onCallersThread.load());
    pool.stop();
}

TEST (FirstContactPool, WorkersAreMadeForTheWorkAndEndWhenIdle)
{
    FirstContactPool pool (100);
    pool.start();
    EXPECT_EQ (pool.getNumWorkers(), 0);

    // Contacts that wait on their worker, as a connect to a peer that drops it does.
    std::atomic<bool> letGo { false };
    std::atomic<int> begun { 0 };

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (pool.queue (numbered ("10.0.0.", i) + ":1", numbered ("10.0.0.", i), [&] (FirstContactPool::Ending)
        {
            ++begun;
            waitUntil ([&] { return letGo.load(); });
        }));

    ASSERT_TRUE (waitUntil ([&] { return begun == FirstContactPool::numWorkers; }));
    EXPECT_EQ (pool.getNumWorkers(), FirstContactPool::numWorkers);

    letGo = true;
    ASSERT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    EXPECT_TRUE (waitUntil ([&] { return pool.getNumWorkers() == 0; }, 3000)) << "idle workers end";

    // New work finds none and gets one.
    std::atomic<bool> ran { false };
    ASSERT_TRUE (pool.post ([&] { ran = true; }));
    EXPECT_TRUE (waitUntil ([&] { return ran.load(); }));
    pool.stop();
}

TEST (FirstContactPool, HostsInPoorStandingNeverTakeThePlacesKeptForOthers)
{
    HeldContacts forged, genuine;
    FirstContactPool pool;
    pool.start();

    // Forging hosts whose peers have not answered before, more of them than they may have under way.
    constexpr int poorPlaces = FirstContactPool::maximumUnderWay - FirstContactPool::reservedForGoodStanding;

    for (int host = 0; host < poorPlaces + 10; ++host)
        leaveInPoorStanding (pool, numbered ("10.8.", host / 200) + numbered (".", host % 200));

    for (int host = 0; host < poorPlaces + 10; ++host)
    {
        const auto source = numbered ("10.8.", host / 200) + numbered (".", host % 200);
        ASSERT_TRUE (pool.queue (source + ":2", source, forged.contact ("forged")));
    }

    ASSERT_TRUE (waitUntil ([&] { return forged.getBegun().size() == (size_t) poorPlaces; }));
    juce::Thread::sleep (50);
    EXPECT_EQ (forged.getBegun().size(), (size_t) poorPlaces) << "the places kept for others were taken";

    // Hosts in good standing are asked at once, while the forged reports still wait.
    for (int host = 0; host < 5; ++host)
        ASSERT_TRUE (pool.queue (numbered ("192.168.1.", host) + ":4000", numbered ("192.168.1.", host),
                                 genuine.contact ("genuine")));

    EXPECT_TRUE (waitUntil ([&] { return genuine.getBegun().size() == 5; }, 2000));
    EXPECT_EQ (forged.getBegun().size(), (size_t) poorPlaces);

    genuine.endAll (true);
    EXPECT_TRUE (waitUntil ([&] { forged.endAll (false); return pool.getNumPending() == 0; }));
    pool.stop();
}

TEST (FirstContactPool, WhenNoPlaceIsFreeTheHostInBetterStandingGoesFirst)
{
    HeldContacts held, waiting;
    FirstContactPool pool;
    pool.start();
    leaveInPoorStanding (pool, "10.9.0.1");

    for (int host = 0; host < FirstContactPool::maximumUnderWay; ++host)
    {
        const auto source = numbered ("10.7.", host / 200) + numbered (".", host % 200);
        ASSERT_TRUE (pool.queue (source + ":1", source, held.contact (source.toStdString())));
    }

    // The contacts' own starts, not the pool's count, which rises before each runs.
    ASSERT_TRUE (waitUntil ([&] { return held.getBegun().size() == (size_t) FirstContactPool::maximumUnderWay; }));

    // The host whose peer never answered reports first, a fresh one after it.
    ASSERT_TRUE (pool.queue ("10.9.0.1:7", "10.9.0.1", waiting.contact ("from the silent host")));
    ASSERT_TRUE (pool.queue ("192.168.1.20:4000", "192.168.1.20", waiting.contact ("from another host")));
    juce::Thread::sleep (50);
    EXPECT_TRUE (waiting.getBegun().empty()) << "begun without a place";

    ASSERT_TRUE (held.end ("10.7.0.0", true));
    ASSERT_TRUE (waitUntil ([&] { return waiting.getBegun().size() == 1; }));
    ASSERT_TRUE (held.end ("10.7.0.1", true));
    ASSERT_TRUE (waitUntil ([&] { return waiting.getBegun().size() == 2; }));
    EXPECT_EQ (waiting.getBegun(), (std::vector<std::string> { "from another host", "from the silent host" }));

    held.endAll (true);
    waiting.endAll (true);
    EXPECT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    pool.stop();
}

TEST (FirstContactPool, AFullQueueLetsAHostWithFewerWaitingInAtTheCostOfTheHostWithMost)
{
    HeldContacts held;
    FirstContactPool pool;
    pool.start();

    // Hosts forging many reports each fill the queue: one contact of each under way, the rest waiting.
    int waitingInAll = 0;

    for (int host = 0; waitingInAll < FirstContactPool::maximumQueued; ++host)
    {
        const auto source = numbered ("10.6.0.", host);

        for (int i = 0; i < FirstContactPool::maximumPendingPerSource && waitingInAll < FirstContactPool::maximumQueued; ++i)
        {
            ASSERT_TRUE (pool.queue (source + numbered (":", i), source, held.contact (source.toStdString())));
            ASSERT_TRUE (waitUntil ([&] { return held.getBegun().size() == (size_t) host + 1; }));
            waitingInAll += i > 0 ? 1 : 0;
        }
    }

    const auto pendingBefore = pool.getNumPending();

    // A genuine host still gets its report in; one forged report waiting makes way for it.
    ASSERT_TRUE (pool.queue ("192.168.1.20:4000", "192.168.1.20", held.contact ("genuine")));
    EXPECT_TRUE (waitUntil ([&] { const auto begun = held.getBegun(); return begun.back() == "genuine"; }));
    EXPECT_EQ (pool.getNumPending(), pendingBefore);

    held.endAll (true);
    EXPECT_TRUE (waitUntil ([&] { held.endAll (true); return pool.getNumPending() == 0; }));
    pool.stop();
}

TEST (FirstContactPool, HostsNamingNewDevicesWhileTheirFirstWaitsStandBehindAHostHeardForTheFirstTime)
{
    HeldContacts forged, genuine;
    FirstContactPool pool;
    pool.start();

    // A thousand hosts, each naming a new device at its peer every second,
    // none of them tried yet: every place holds one of them, and the others wait.
    constexpr int hosts = 1000;
    const auto sourceOf = [] (int host) { return numbered ("10.5.", host / 250) + numbered (".", host % 250); };

    for (int round = 0; round < 3; ++round)
        for (int host = 0; host < hosts; ++host)
            pool.queue (sourceOf (host) + ":4000", sourceOf (host), forged.contact ("forged"), numbered ("device ", round));

    ASSERT_TRUE (waitUntil ([&] { return forged.getBegun().size() == (size_t) FirstContactPool::maximumUnderWay; }));

    // A device heard for the first time, beating again meanwhile, takes the first place that frees.
    ASSERT_TRUE (pool.queue ("192.168.1.20:4000", "192.168.1.20", genuine.contact ("genuine"), "device 1"));
    EXPECT_FALSE (pool.queue ("192.168.1.20:4000", "192.168.1.20", genuine.contact ("genuine"), "device 1"));
    juce::Thread::sleep (20);
    ASSERT_TRUE (forged.end ("forged", false));

    EXPECT_TRUE (waitUntil ([&] { return genuine.getBegun().size() == 1; }, 2000));
    EXPECT_EQ (forged.getBegun().size(), (size_t) FirstContactPool::maximumUnderWay) << "an untried forging host went first";

    genuine.endAll (true);
    pool.stop();
}

TEST (FirstContactPool, AHostNamingAnotherHostsEndpointCostsThatHostNoStanding)
{
    HeldContacts claim, fillers, genuine, other;
    FirstContactPool pool;
    pool.start();

    // A forging host names the rack's endpoint with another device first: its contact is under way there.
    const juce::String rackEndpoint ("192.168.1.20:4000"), rack ("192.168.1.20");
    ASSERT_TRUE (pool.queue (rackEndpoint, "10.9.0.1", claim.contact ("claim"), "forged device"));
    ASSERT_TRUE (waitUntil ([&] { return claim.getBegun().size() == 1; }));

    // Meanwhile the rack beats, naming itself there.
    for (int beat = 0; beat < 3; ++beat)
        EXPECT_FALSE (pool.queue (rackEndpoint, rack, genuine.contact ("rack"), "rack"));

    // Every other place is taken; once the claim ends, one more host takes its place.
    const auto fillerOf = [] (int host) { return numbered ("10.8.", host / 250) + numbered (".", host % 250); };

    for (int host = 1; host <= FirstContactPool::maximumUnderWay; ++host)
    {
        if (host == FirstContactPool::maximumUnderWay)
            ASSERT_TRUE (claim.end ("claim", false));

        ASSERT_TRUE (pool.queue (fillerOf (host) + ":4000", fillerOf (host), fillers.contact ("filler")));
    }

    ASSERT_TRUE (waitUntil ([&] { return fillers.getBegun().size() == (size_t) FirstContactPool::maximumUnderWay; }));

    // The rack, and a host asking for two devices at once, wait for the next place.
    ASSERT_TRUE (pool.queue (rackEndpoint, rack, genuine.contact ("rack"), "rack"));
    ASSERT_TRUE (pool.queue ("10.6.0.1:4000", "10.6.0.1", other.contact ("other"), "a"));
    ASSERT_TRUE (pool.queue ("10.6.0.1:4001", "10.6.0.1", other.contact ("other"), "b"));
    ASSERT_TRUE (fillers.end ("filler", false));

    EXPECT_TRUE (waitUntil ([&] { return genuine.getBegun().size() == 1; }, 2000))
        << "the rack stood behind a host asking for two, as if the endpoint another host named were its own asks";
    EXPECT_TRUE (other.getBegun().empty());

    for (auto* held : { &claim, &fillers, &genuine, &other })
        held->endAll (true);

    pool.stop();
}

TEST (FirstContactPool, AReportFromTheEndpointItselfIsNeverDroppedForAnotherHostsContactThere)
{
    // A host reporting a new device every beat at a rack's endpoint once kept the rack out for minutes.
    for (const bool underWay : { false, true })
    {
        SCOPED_TRACE (underWay ? "the other host's contact under way" : "the other host's contact waiting");
        XUtility::XresetNetworkErrorLog();
        const XLogCapture log (1);
        HeldContacts fillers, forged, rack;
        FirstContactPool pool;
        pool.start();

        const juce::String endpoint ("192.168.1.20:4000"), rackAddress ("192.168.1.20");

        // Every place taken but one, unless the forger's contact is to get it.
        const int fillerCount = FirstContactPool::maximumUnderWay - (underWay ? 1 : 0);

        for (int host = 0; host < fillerCount; ++host)
        {
            const auto source = numbered ("10.8.", host / 250) + numbered (".", host % 250);
            ASSERT_TRUE (pool.queue (source + ":1", source, fillers.contact ("filler")));
        }

        // Every contact that got a place has begun: the pool counts one under way before its worker begins it.
        ASSERT_TRUE (pool.queue (endpoint, "10.9.0.1", forged.contact ("forged"), "forged device"));
        ASSERT_TRUE (waitUntil ([&]
        {
            return fillers.getBegun().size() == (size_t) fillerCount && forged.getBegun().size() == (underWay ? 1u : 0u);
        }));
        ASSERT_EQ (pool.getNumUnderWay(), FirstContactPool::maximumUnderWay);

        // The rack beats from its own address: queued, whatever the forger holds; its next beats add nothing.
        EXPECT_TRUE (pool.queue (endpoint, rackAddress, rack.contact ("rack"), "rack", true));
        EXPECT_FALSE (pool.queue (endpoint, rackAddress, rack.contact ("rack"), "rack", true));
        EXPECT_FALSE (pool.queue (endpoint, "10.9.0.1", forged.contact ("forged"), "another forged device"))
            << "the forger took the endpoint back";

        // The place that frees goes to the rack.
        if (underWay)
            ASSERT_TRUE (forged.end ("forged", false));
        else
            ASSERT_TRUE (fillers.end ("filler", false));

        EXPECT_TRUE (waitUntil ([&] { return rack.getBegun().size() == 1; }, 2000));
        EXPECT_EQ (forged.getBegun().size(), underWay ? 1u : 0u);

        // What was dropped is named.
        const auto lines = log.getMessages().joinIntoString ("\n");

        const auto dropped = "FirstContactPool: the first contact of 10.9.0.1 with 192.168.1.20:4000 about ";

        if (underWay)
        {
            EXPECT_TRUE (lines.contains (dropped + juce::String ("another forged device was dropped: its contact about "
                                                                 "forged device is pending there"))) << lines;
        }
        else
        {
            EXPECT_TRUE (lines.contains (dropped + juce::String ("forged device was dropped: a report from the endpoint "
                                                                 "itself came"))) << lines;
            EXPECT_TRUE (lines.contains (dropped + juce::String ("another forged device was dropped: 192.168.1.20 "
                                                                 "asked there first"))) << lines;
        }

        EXPECT_FALSE (lines.contains ("the first contact of 192.168.1.20")) << "the rack's own report was dropped";

        for (auto* held : { &fillers, &forged, &rack })
            held->endAll (true);

        EXPECT_TRUE (waitUntil ([&] { fillers.endAll (true); return pool.getNumPending() == 0; }));
        pool.stop();
    }

    XUtility::XresetNetworkErrorLog();
}

TEST (FirstContactPool, AContactBegunWhileOthersWaitGetsTheCrowdedTimeLimit)
{
    std::mutex lock;
    std::vector<int> limits;
    std::vector<FirstContactPool::Ending> kept;
    HeldContacts held;
    FirstContactPool pool;
    pool.start();

    // Each keeps its place until the test ends.
    const auto recordingLimit = [&] (FirstContactPool::Ending ending)
    {
        const std::lock_guard<std::mutex> guard (lock);
        limits.push_back (ending.getTimeLimit (5000));
        kept.push_back (ending);
    };

    // Alone: the whole time configured.
    ASSERT_TRUE (pool.queue ("10.0.0.1:1", "10.0.0.1", recordingLimit));
    ASSERT_TRUE (waitUntil ([&] { const std::lock_guard<std::mutex> guard (lock); return limits.size() == 1; }));

    // Every place taken: the contacts that waited for one begin with others still waiting.
    for (int host = 1; host < FirstContactPool::maximumUnderWay; ++host)
    {
        const auto source = numbered ("10.8.", host / 250) + numbered (".", host % 250);
        ASSERT_TRUE (pool.queue (source + ":1", source, held.contact ("filler")));
    }

    ASSERT_TRUE (waitUntil ([&] { return held.getBegun().size() == (size_t) FirstContactPool::maximumUnderWay - 1; }));
    ASSERT_TRUE (pool.queue ("10.0.0.2:1", "10.0.0.2", recordingLimit));
    ASSERT_TRUE (pool.queue ("10.0.0.3:1", "10.0.0.3", recordingLimit));
    ASSERT_TRUE (held.end ("filler", false));
    ASSERT_TRUE (waitUntil ([&] { const std::lock_guard<std::mutex> guard (lock); return limits.size() == 2; }));
    ASSERT_TRUE (held.end ("filler", false));
    ASSERT_TRUE (waitUntil ([&] { const std::lock_guard<std::mutex> guard (lock); return limits.size() == 3; }));

    EXPECT_EQ (limits, (std::vector<int> { 5000, FirstContactPool::crowdedTimeLimitMilliseconds, 5000 }))
        << "the last one began with nobody waiting behind it";
    EXPECT_EQ (FirstContactPool::crowdedTimeLimitMilliseconds, 1000);

    held.endAll (true);

    for (auto& ending : kept)
        ending (true);

    EXPECT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    pool.stop();
}
