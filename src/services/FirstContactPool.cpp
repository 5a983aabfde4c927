#include "services/FirstContactPool.h"

#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>

namespace
{
    // How many sources a full queue looks at for a contact to drop.
    constexpr int sourcesLookedAtForRoom = 32;
}

//==============================================================================
/**
    The pool's state: the contacts waiting and under way, the sources'
    standing and the steps to run. Shared with the endings, so that one that
    comes after a stop (or after the pool is gone) finds it; a stop starts a
    new run, and endings of an earlier run change nothing.
*/
struct FirstContactPool::Books
{
    /** What counts against a source beyond its contacts waiting. */
    struct Record
    {
        int unanswered = 0;     // its recent contacts whose peer never answered
        int extraAsks = 0;      // its contacts asked for while another of it was pending
    };

    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    juce::uint64 run = 0;

    std::map<juce::String, std::deque<Queued>> waitingBySource;
    // Sources with contacts waiting and none under way, in the order they
    // came: in good standing, and in poor.
    std::deque<juce::String> goodTurns, poorTurns;
    juce::String lastLookedAt;                      // where dropForSource's last look ended
    std::map<juce::String, bool> underWayBySource;  // and whether the source was in poor standing when its contact began
    std::unordered_map<juce::String, Record> recordBySource;
    std::unordered_map<juce::String, int> pendingBySource;

    /** Who asked at an endpoint, about what, whether it is under way, and the
        endpoint's own report waiting behind another source's contact there. */
    struct EndpointAsk
    {
        juce::String source, subject;
        bool underWay = false;
        std::optional<Queued> parked;
    };

    std::unordered_map<juce::String, EndpointAsk> busyEndpoints;
    std::deque<std::function<void()>> steps;
    int numWaiting = 0;
    int numUnderWay = 0;
    int numPoorUnderWay = 0;
    int numParked = 0;

    //==============================================================================
    /** The standing of a source: lower goes first. */
    int getStanding (const juce::String& source) const
    {
        const auto waiting = waitingBySource.find (source);
        return (waiting != waitingBySource.end() ? (int) waiting->second.size() : 0) + getCountAgainst (source);
    }

    /** What counts against the source beyond its contacts waiting. */
    int getCountAgainst (const juce::String& source) const
    {
        const auto record = recordBySource.find (source);
        return record != recordBySource.end() ? record->second.unanswered + record->second.extraAsks : 0;
    }

    /** A source whose recent contacts went unanswered, or that asked for
        more than one at a time: it may not take the places kept for the others. */
    bool isInPoorStanding (const juce::String& source) const
    {
        return recordBySource.count (source) > 0;
    }

    bool mayBegin (bool poorStanding) const
    {
        return numUnderWay < maximumUnderWay
            && (! poorStanding || numPoorUnderWay < maximumUnderWay - reservedForGoodStanding);
    }

    /** Queues the source's turn, with the sources of its standing. */
    void pushTurn (const juce::String& source)
    {
        (isInPoorStanding (source) ? poorTurns : goodTurns).push_back (source);
    }

    void removeTurn (const juce::String& source)
    {
        for (auto* queue : { &goodTurns, &poorTurns })
            queue->erase (std::remove (queue->begin(), queue->end(), source), queue->end());
    }

    /** The source whose contact may begin next, taken out of the turns; none when none may. */
    std::optional<juce::String> takeNextTurn()
    {
        if (! mayBegin (false))
            return {};

        // One that has fallen into poor standing while it waited joins the others.
        while (! goodTurns.empty() && isInPoorStanding (goodTurns.front()))
        {
            poorTurns.push_back (goodTurns.front());
            goodTurns.pop_front();
        }

        // A source in good standing has one contact waiting and nothing
        // against it: its standing is the lowest, and they go in turn.
        if (! goodTurns.empty())
        {
            const auto source = goodTurns.front();
            goodTurns.pop_front();
            return source;
        }

        if (poorTurns.empty() || ! mayBegin (true))
            return {};

        // The lowest standing goes first; of equal ones, the first in turn.
        auto next = poorTurns.begin();
        int nextStanding = getStanding (*next);

        for (auto turn = std::next (next); turn != poorTurns.end(); ++turn)
        {
            const auto standing = getStanding (*turn);

            if (standing < nextStanding)
            {
                next = turn;
                nextStanding = standing;
            }
        }

        const auto source = *next;
        poorTurns.erase (next);
        return source;
    }

    /** Counts of the contacts that may begin now, in good and in poor standing. */
    int countBeginnable() const
    {
        const auto places = juce::jmax (0, maximumUnderWay - numUnderWay);
        const auto poorPlaces = juce::jmax (0, maximumUnderWay - reservedForGoodStanding - numPoorUnderWay);
        return juce::jmin (places, (int) goodTurns.size() + juce::jmin ((int) poorTurns.size(), poorPlaces));
    }

    /** The next contact that may begin, counted as under way, and whether it
        begins in good standing while others wait for their turn; false when
        there is none. */
    bool takeNext (Queued& contact, bool& poorStanding, bool& crowded)
    {
        const auto next = takeNextTurn();

        if (! next.has_value())
            return false;

        const auto& source = *next;
        poorStanding = isInPoorStanding (source);

        auto found = waitingBySource.find (source);
        contact = std::move (found->second.front());
        found->second.pop_front();
        --numWaiting;

        if (found->second.empty())
            waitingBySource.erase (found);

        // The source's next contact waits for this one.
        underWayBySource[source] = poorStanding;
        ++numUnderWay;
        numPoorUnderWay += poorStanding ? 1 : 0;
        busyEndpoints[contact.endpoint].underWay = true;
        crowded = ! poorStanding && (! goodTurns.empty() || ! poorTurns.empty());
        return true;
    }

    /** Takes the source's waiting contact for the endpoint out of the queue into dropped; false when it has none. */
    bool takeWaiting (const juce::String& endpoint, const juce::String& source, std::vector<Queued>& dropped)
    {
        const auto found = waitingBySource.find (source);

        if (found == waitingBySource.end())
            return false;

        auto& contacts = found->second;
        const auto contact = std::find_if (contacts.begin(), contacts.end(),
                                           [&endpoint] (const Queued& q) { return q.endpoint == endpoint; });

        if (contact == contacts.end())
            return false;

        dropped.push_back (std::move (*contact));
        contacts.erase (contact);
        --numWaiting;
        release (endpoint, source);

        if (contacts.empty())
        {
            waitingBySource.erase (found);
            removeTurn (source);
        }

        return true;
    }

    /** Queues the contact that waited behind another source's at its endpoint (its source counted already). */
    void queueParked (Queued parked)
    {
        busyEndpoints[parked.endpoint] = EndpointAsk { parked.source, parked.subject, false, {} };
        auto& contacts = waitingBySource[parked.source];

        if (contacts.empty() && underWayBySource.count (parked.source) == 0)
            pushTurn (parked.source);

        contacts.push_back (std::move (parked));
        ++numWaiting;
        --numParked;
    }

    /** Drops the newest waiting contact of the source in the worst standing
        among a few looked at, when its standing is more than one above the
        given source's; false when none's is. Every report of a flood meets a
        full queue: the sources are looked at a few at a time, each look
        going on from where the last one ended. */
    bool dropForSource (const juce::String& source, std::vector<Queued>& dropped)
    {
        auto worst = waitingBySource.end();
        int worstStanding = getStanding (source) + 1;
        auto look = waitingBySource.upper_bound (lastLookedAt);

        for (int looked = 0; looked < juce::jmin (sourcesLookedAtForRoom, (int) waitingBySource.size()); ++looked)
        {
            if (look == waitingBySource.end())
                look = waitingBySource.begin();

            if (const auto standing = (int) look->second.size() + getCountAgainst (look->first); standing > worstStanding)
            {
                worst = look;
                worstStanding = standing;
            }

            lastLookedAt = look->first;
            ++look;
        }

        if (worst == waitingBySource.end())
            return false;

        const auto victim = worst->first;
        release (worst->second.back().endpoint, victim);
        dropped.push_back (std::move (worst->second.back()));
        worst->second.pop_back();
        --numWaiting;

        if (worst->second.empty())
        {
            waitingBySource.erase (worst);
            removeTurn (victim);
        }

        return true;
    }

    /** The source's record, made when absent. Bounded: past the bound the
        memory starts afresh, as after a quiet time. */
    Record& recordOf (const juce::String& source)
    {
        if ((int) recordBySource.size() >= maximumRememberedSources && recordBySource.count (source) == 0)
            recordBySource.clear();

        return recordBySource[source];
    }

    /** Remembers that the source asked for a contact while another of it was pending, for its standing. */
    void noteExtraAsk (const juce::String& source)
    {
        auto& record = recordOf (source);
        record.extraAsks = juce::jmin (record.extraAsks + 1, maximumPendingPerSource);
    }

    /** Frees the endpoint and the source's count. */
    void release (const juce::String& endpoint, const juce::String& source)
    {
        busyEndpoints.erase (endpoint);

        if (auto pending = pendingBySource.find (source); pending != pendingBySource.end() && --pending->second <= 0)
            pendingBySource.erase (pending);
    }

    /** Remembers whether a contact's peer answered, for its source's standing. */
    void noteOutcome (const juce::String& source, bool answered)
    {
        if (answered)
        {
            recordBySource.erase (source);
            return;
        }

        auto& record = recordOf (source);
        record.unanswered = juce::jmin (record.unanswered + 1, maximumPendingPerSource);
    }

    /** A contact under way of the run ended. */
    void end (juce::uint64 ofRun, const juce::String& endpoint, const juce::String& source, bool answered)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);

            if (ofRun != run)
                return;

            if (const auto ran = underWayBySource.find (source); ran != underWayBySource.end())
            {
                numPoorUnderWay -= ran->second ? 1 : 0;
                underWayBySource.erase (ran);
            }

            --numUnderWay;

            // The endpoint's own report, held back while this one was under way, goes next.
            std::optional<Queued> parked;

            if (const auto busy = busyEndpoints.find (endpoint); busy != busyEndpoints.end() && busy->second.source == source)
                parked = std::move (busy->second.parked);

            release (endpoint, source);
            noteOutcome (source, answered);

            if (waitingBySource.count (source) > 0)
                pushTurn (source);

            if (parked.has_value())
                queueParked (std::move (*parked));
        }

        // A contact may have waited for this one's place or source.
        changed.notify_all();
    }
};

//==============================================================================
struct FirstContactPool::Ending::State
{
    State (std::shared_ptr<Books> poolBooks, juce::uint64 ofRun, juce::String contactEndpoint, juce::String contactSource,
           bool begunCrowded)
        : books (std::move (poolBooks)), run (ofRun), endpoint (std::move (contactEndpoint)),
          source (std::move (contactSource)), crowded (begunCrowded)
    {
    }

    ~State()    { end (false); }

    void end (bool answered)
    {
        if (! ended.exchange (true))
            books->end (run, endpoint, source, answered);
    }

    const std::shared_ptr<Books> books;
    const juce::uint64 run;
    const juce::String endpoint, source;
    const bool crowded;
    std::atomic<bool> ended { false };
};

void FirstContactPool::Ending::operator() (bool answered) const
{
    state->end (answered);
}

int FirstContactPool::Ending::getTimeLimit (int configuredMilliseconds) const
{
    return state->crowded ? juce::jmin (configuredMilliseconds, crowdedTimeLimitMilliseconds) : configuredMilliseconds;
}

//==============================================================================
FirstContactPool::FirstContactPool (int idleMilliseconds, juce::String logName)
    : workerIdleTime (idleMilliseconds),
      name (std::move (logName)),
      books (std::make_shared<Books>())
{
}

FirstContactPool::~FirstContactPool()
{
    stop();
}

void FirstContactPool::start()
{
    const std::lock_guard<std::mutex> guard (books->mutex);
    books->running = true;
}

void FirstContactPool::stop()
{
    std::vector<std::thread> ending;
    std::map<juce::String, std::deque<Queued>> droppedContacts;
    std::deque<std::function<void()>> droppedSteps;

    {
        auto& b = *books;
        const std::lock_guard<std::mutex> guard (b.mutex);
        b.running = false;
        ++b.run;

        droppedContacts.swap (b.waitingBySource);
        droppedSteps.swap (b.steps);

        for (auto& busy : b.busyEndpoints)
            if (busy.second.parked.has_value())
                droppedContacts[busy.second.source].push_back (std::move (*busy.second.parked));

        b.goodTurns.clear();
        b.poorTurns.clear();
        b.underWayBySource.clear();
        b.pendingBySource.clear();
        b.busyEndpoints.clear();
        b.numWaiting = b.numUnderWay = b.numPoorUnderWay = b.numParked = 0;

        ending.swap (workers);
        endedWorkers.clear();
    }

    books->changed.notify_all();

    for (auto& worker : ending)
        worker.join();

    // Dropped without the lock: a step holds an ending, which takes it when it goes.
    droppedSteps.clear();
    droppedContacts.clear();
}

bool FirstContactPool::queue (const juce::String& endpoint, const juce::String& source, Contact contact,
                              const juce::String& subject, bool fromEndpoint)
{
    std::vector<Queued> dropped;
    std::vector<DropLine> lines;
    bool queued = false;

    {
        auto& b = *books;
        const std::lock_guard<std::mutex> guard (b.mutex);
        const auto pending = b.pendingBySource.find (source);
        const auto pendingCount = pending != b.pendingBySource.end() ? pending->second : 0;
        auto busy = b.busyEndpoints.find (endpoint);

        // Anyone may name a device's endpoint: the device's own report is
        // never dropped for another host's contact there.
        if (b.running && fromEndpoint && busy != b.busyEndpoints.end() && busy->second.source != source)
        {
            const auto other = busy->second.source;

            if (! busy->second.underWay)
            {
                if (b.takeWaiting (endpoint, other, dropped))
                    lines.push_back ({ "made way", other, endpoint, dropped.back().subject,
                                       "a report from the endpoint itself came" });

                busy = b.busyEndpoints.end();
            }
            else if (busy->second.parked.has_value())
            {
                // It waits there already.
                return false;
            }
            else if (pendingCount < maximumPendingPerSource)
            {
                busy->second.parked = Queued { endpoint, source, subject, std::move (contact) };
                ++b.pendingBySource[source];
                ++b.numParked;
                return true;
            }
        }

        const bool mayQueue = b.running && busy == b.busyEndpoints.end();

        // A device asks for itself, once at a time; a host forging reports
        // asks for ever more (other endpoints, or other devices at one),
        // whether there is room for them or not. An endpoint another host
        // named costs nothing: anyone may name a device's endpoint.
        if (b.running && (mayQueue ? pendingCount > 0 : busy->second.source == source && busy->second.subject != subject))
            b.noteExtraAsk (source);

        const auto droppedBefore = dropped.size();

        if (mayQueue && pendingCount < maximumPendingPerSource
             && (b.numWaiting < maximumQueued || b.dropForSource (source, dropped)))
        {
            for (auto made = droppedBefore; made < dropped.size(); ++made)
                lines.push_back ({ "made room", dropped[made].source, dropped[made].endpoint, dropped[made].subject,
                                   "the queue was full and " + source + " stands better" });

            b.busyEndpoints.emplace (endpoint, Books::EndpointAsk { source, subject, false, {} });
            ++b.pendingBySource[source];
            ++b.numWaiting;
            auto& contacts = b.waitingBySource[source];

            if (contacts.empty() && b.underWayBySource.count (source) == 0)
                b.pushTurn (source);

            contacts.push_back ({ endpoint, source, subject, std::move (contact) });
            addWorkerWhenNeeded();
            queued = true;
        }
        else if (b.running && (busy == b.busyEndpoints.end() || busy->second.source != source || busy->second.subject != subject))
        {
            // A report asking again for what waits already loses nothing.
            if (busy != b.busyEndpoints.end())
                lines.push_back ({ "endpoint taken", source, endpoint, subject,
                                   busy->second.source == source ? "its contact about " + busy->second.subject + " is pending there"
                                                                 : busy->second.source + " asked there first" });
            else if (pendingCount >= maximumPendingPerSource)
                lines.push_back ({ "source full", source, endpoint, subject,
                                   source + " has " + juce::String (pendingCount) + " pending" });
            else
                lines.push_back ({ "queue full", source, endpoint, subject, "the queue is full of hosts standing as well" });
        }
    }

    logDrops (lines);

    // One contact more: one worker may begin it.
    if (queued)
        books->changed.notify_one();

    return queued;
}

void FirstContactPool::logDrops (const std::vector<DropLine>& lines) const
{
    for (const auto& line : lines)
    {
        const auto kind = name + ": first contact dropped, " + line.kind;
        XUtility::XlogNetworkError (XUtility::XlogError, line.source, kind,
                                    name + ": the first contact of " + (line.source.isEmpty() ? juce::String ("an unknown host")
                                                                                             : line.source)
                                        + " with " + line.endpoint
                                        + (line.subject.isNotEmpty() ? " about " + line.subject : juce::String())
                                        + " was dropped: " + line.reason);
    }
}

bool FirstContactPool::post (std::function<void()> step)
{
    {
        const std::lock_guard<std::mutex> guard (books->mutex);

        if (! books->running)
            return false;

        books->steps.push_back (std::move (step));
        addWorkerWhenNeeded();
    }

    books->changed.notify_one();
    return true;
}

void FirstContactPool::addWorkerWhenNeeded()
{
    joinEndedWorkers();

    const auto runnable = (int) books->steps.size() + books->countBeginnable();

    if (runnable <= idleWorkers + startingWorkers || (int) workers.size() >= numWorkers)
        return;

    ++startingWorkers;
    workers.emplace_back ([this]
                          {
                              juce::Thread::setCurrentThreadName ("First Contact");
                              work();
                          });
}

void FirstContactPool::joinEndedWorkers()
{
    for (const auto id : endedWorkers)
    {
        const auto ended = std::find_if (workers.begin(), workers.end(), [id] (const std::thread& t) { return t.get_id() == id; });

        // It has let go of the lock for good: the join waits only for its return.
        if (ended != workers.end())
        {
            ended->join();
            workers.erase (ended);
        }
    }

    endedWorkers.clear();
}

int FirstContactPool::getNumWorkers() const
{
    const std::lock_guard<std::mutex> guard (books->mutex);
    return (int) (workers.size() - endedWorkers.size());
}

int FirstContactPool::getNumPending() const
{
    const std::lock_guard<std::mutex> guard (books->mutex);
    return (int) books->busyEndpoints.size() + books->numParked;
}

int FirstContactPool::getNumUnderWay() const
{
    const std::lock_guard<std::mutex> guard (books->mutex);
    return books->numUnderWay;
}

//==============================================================================
void FirstContactPool::work()
{
    auto& b = *books;
    std::unique_lock<std::mutex> guard (b.mutex);
    --startingWorkers;

    for (;;)
    {
        Queued contact;
        std::function<void()> step;
        bool poorStanding = false, crowded = false;

        ++idleWorkers;
        const bool woken = b.changed.wait_for (guard, std::chrono::milliseconds (workerIdleTime), [&]
        {
            if (! b.running)
                return true;

            if (! b.steps.empty())
            {
                step = std::move (b.steps.front());
                b.steps.pop_front();
                return true;
            }

            return b.takeNext (contact, poorStanding, crowded);
        });
        --idleWorkers;

        if (! b.running)
            return;

        if (! woken)
        {
            // Contacts waiting for a source or a place: a contact's end needs a worker to begin them.
            if (b.numWaiting > 0 || b.numParked > 0)
                continue;

            // Idle too long: the next work that finds no worker makes one.
            endedWorkers.push_back (std::this_thread::get_id());
            return;
        }

        const auto ofRun = b.run;
        guard.unlock();

        if (step != nullptr)
        {
            step();
            step = nullptr;
        }
        else
        {
            contact.begin (Ending (std::make_shared<Ending::State> (books, ofRun, contact.endpoint, contact.source, crowded)));
            contact.begin = nullptr;
        }

        guard.lock();
    }
}
