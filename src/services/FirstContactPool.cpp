#include "services/FirstContactPool.h"

#include <algorithm>
#include <chrono>

//==============================================================================
/**
    The pool's state: the contacts waiting and under way, the sources'
    standing and the steps to run. Shared with the endings, so that one that
    comes after a stop (or after the pool is gone) finds it; a stop starts a
    new run, and endings of an earlier run change nothing.
*/
struct FirstContactPool::Books
{
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    juce::uint64 run = 0;

    std::map<juce::String, std::deque<Queued>> waitingBySource;
    std::deque<juce::String> turns;                 // sources with contacts waiting and none under way, in the order they came
    std::map<juce::String, bool> underWayBySource;  // and whether the source was in poor standing when its contact began
    std::map<juce::String, int> unansweredBySource;
    std::map<juce::String, int> pendingBySource;
    std::set<juce::String> busyEndpoints;
    std::deque<std::function<void()>> steps;
    int numWaiting = 0;
    int numUnderWay = 0;
    int numPoorUnderWay = 0;

    //==============================================================================
    /** The standing of a source: lower goes first. */
    int getStanding (const juce::String& source) const
    {
        const auto waiting = waitingBySource.find (source);
        const auto unanswered = unansweredBySource.find (source);
        return (waiting != waitingBySource.end() ? (int) waiting->second.size() : 0)
             + (unanswered != unansweredBySource.end() ? unanswered->second : 0);
    }

    /** A source whose recent contacts went unanswered: it may not take the places kept for the others. */
    bool isInPoorStanding (const juce::String& source) const
    {
        return unansweredBySource.count (source) > 0;
    }

    bool mayBegin (bool poorStanding) const
    {
        return numUnderWay < maximumUnderWay
            && (! poorStanding || numPoorUnderWay < maximumUnderWay - reservedForGoodStanding);
    }

    /** Where in turns the source whose contact may begin next stands; turns.end() for none. */
    std::deque<juce::String>::iterator findNextTurn()
    {
        auto next = turns.end();
        int nextStanding = 0;

        // The lowest standing goes first; of equal ones, the first in turn.
        for (auto turn = turns.begin(); turn != turns.end(); ++turn)
        {
            const auto standing = getStanding (*turn);

            if (mayBegin (isInPoorStanding (*turn)) && (next == turns.end() || standing < nextStanding))
            {
                next = turn;
                nextStanding = standing;
            }
        }

        return next;
    }

    /** Counts of the contacts that may begin now, in good and in poor standing. */
    int countBeginnable() const
    {
        int good = 0, poor = 0;

        for (const auto& source : turns)
            (isInPoorStanding (source) ? poor : good)++;

        const auto places = juce::jmax (0, maximumUnderWay - numUnderWay);
        const auto poorPlaces = juce::jmax (0, maximumUnderWay - reservedForGoodStanding - numPoorUnderWay);
        return juce::jmin (places, good + juce::jmin (poor, poorPlaces));
    }

    /** The next contact that may begin, counted as under way; false when there is none. */
    bool takeNext (Queued& contact, bool& poorStanding)
    {
        const auto turn = findNextTurn();

        if (turn == turns.end())
            return false;

        const auto source = *turn;
        poorStanding = isInPoorStanding (source);
        turns.erase (turn);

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
        return true;
    }

    /** Drops the newest waiting contact of the source with the most waiting
        when it has more than one more than the given source; false when none does. */
    bool dropForSource (const juce::String& source, std::vector<Queued>& dropped)
    {
        const auto own = waitingBySource.find (source);
        const auto ownCount = own != waitingBySource.end() ? own->second.size() : 0;
        auto most = waitingBySource.end();

        for (auto it = waitingBySource.begin(); it != waitingBySource.end(); ++it)
            if (most == waitingBySource.end() || it->second.size() > most->second.size())
                most = it;

        if (most == waitingBySource.end() || most->second.size() <= ownCount + 1)
            return false;

        release (most->second.back().endpoint, most->second.back().source);
        dropped.push_back (std::move (most->second.back()));
        most->second.pop_back();
        --numWaiting;
        return true;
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
            unansweredBySource.erase (source);
            return;
        }

        // Bounded: past the bound the memory starts afresh, as after a quiet time.
        if ((int) unansweredBySource.size() >= maximumRememberedSources && unansweredBySource.count (source) == 0)
            unansweredBySource.clear();

        auto& unanswered = unansweredBySource[source];
        unanswered = juce::jmin (unanswered + 1, maximumPendingPerSource);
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
            release (endpoint, source);
            noteOutcome (source, answered);

            if (waitingBySource.count (source) > 0)
                turns.push_back (source);
        }

        // A contact may have waited for this one's place or source.
        changed.notify_all();
    }
};

//==============================================================================
struct FirstContactPool::Ending::State
{
    State (std::shared_ptr<Books> poolBooks, juce::uint64 ofRun, juce::String contactEndpoint, juce::String contactSource)
        : books (std::move (poolBooks)), run (ofRun), endpoint (std::move (contactEndpoint)), source (std::move (contactSource))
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
    std::atomic<bool> ended { false };
};

void FirstContactPool::Ending::operator() (bool answered) const
{
    state->end (answered);
}

//==============================================================================
FirstContactPool::FirstContactPool (int idleMilliseconds)
    : workerIdleTime (idleMilliseconds),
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
        b.turns.clear();
        b.underWayBySource.clear();
        b.pendingBySource.clear();
        b.busyEndpoints.clear();
        b.numWaiting = b.numUnderWay = b.numPoorUnderWay = 0;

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

bool FirstContactPool::queue (const juce::String& endpoint, const juce::String& source, Contact contact)
{
    std::vector<Queued> dropped;
    bool queued = false;

    {
        auto& b = *books;
        const std::lock_guard<std::mutex> guard (b.mutex);
        const auto pending = b.pendingBySource.find (source);
        const auto pendingCount = pending != b.pendingBySource.end() ? pending->second : 0;

        if (b.running && pendingCount < maximumPendingPerSource && b.busyEndpoints.count (endpoint) == 0
             && (b.numWaiting < maximumQueued || b.dropForSource (source, dropped)))
        {
            b.busyEndpoints.insert (endpoint);
            ++b.pendingBySource[source];
            ++b.numWaiting;
            auto& contacts = b.waitingBySource[source];

            if (contacts.empty() && b.underWayBySource.count (source) == 0)
                b.turns.push_back (source);

            contacts.push_back ({ endpoint, source, std::move (contact) });
            addWorkerWhenNeeded();
            queued = true;
        }
    }

    if (queued)
        books->changed.notify_all();

    return queued;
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
    return (int) books->busyEndpoints.size();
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
        bool poorStanding = false;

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

            return b.takeNext (contact, poorStanding);
        });
        --idleWorkers;

        if (! b.running)
            return;

        if (! woken)
        {
            // Contacts waiting for a source or a place: a contact's end needs a worker to begin them.
            if (b.numWaiting > 0)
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
            contact.begin (Ending (std::make_shared<Ending::State> (books, ofRun, contact.endpoint, contact.source)));
            contact.begin = nullptr;
        }

        guard.lock();
    }
}
