#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/**
    The first contacts a device's report starts (fetching a new device's
    identity, asking a known device at its old address): many under way at
    once, each waiting for its peer on the socket poller rather than on a
    thread, so that peers that never answer cannot hold up a genuine device.

    A contact is begun on one of a few worker threads, which hand its
    request over (its connection is formed, and its reply waited for, on the
    socket poller); it then ends by itself, on whatever thread its reply
    comes, by calling the Ending it was given. The steps that follow a reply
    (telling listeners, opening connections) are posted back to the workers,
    never run on the thread the reply came on.

    Anyone on the network can start contacts, so they are bounded, and
    counted by the source that started them (the address a report came from):
      - one contact per endpoint at a time (one for an endpoint already
        waiting or under way is dropped), except that a report from the
        endpoint's own address is never dropped for another source's contact
        there: one waiting makes way for it, and behind one under way it
        waits for that to end;
      - one contact of a source under way at a time; at most
        maximumPendingPerSource of a source waiting or under way, at most
        maximumQueued waiting in all: a full queue lets a source in better
        standing in by dropping the newest of the source in the worst of a
        few looked at (the look goes round them all, report by report), so
        that hosts forging reports cannot keep others out;
      - at most maximumUnderWay under way in all;
      - a source in good standing goes first: its standing is the number of
        its contacts waiting, plus the number of its recent contacts whose
        peer never answered, plus the number of contacts it asked for while
        another of it was waiting or under way, or about another subject at
        an endpoint where one of it was (each counted up to
        maximumPendingPerSource; remembered for up to maximumRememberedSources
        sources, and forgotten once one of its peers answers). A genuine
        device reports from an address of its own, asks for itself once at a
        time and answers; a host forging reports keeps asking for more, so
        that it stands behind a device heard for the first time even before
        any of its peers has been tried;
      - the sources of one standing take turns;
      - contacts of sources in poor standing (one of whose recent peers
        never answered, or that asked for more than one at a time) hold at most
        maximumUnderWay - reservedForGoodStanding places, so that a device
        of a host in good standing is asked at once whatever forged reports
        keep under way.
    Each contact bounds its own time (the services give their requests a
    total deadline), and one begun in good standing while others wait for
    their turn takes at most crowdedTimeLimitMilliseconds of it
    (Ending::getTimeLimit): a device answers its first contact within a
    moment, and hosts not tried yet whose peers never answer must not keep a
    device heard after them waiting for their whole time-out. Once tried,
    they stand behind, and their contacts take the whole time again within
    the places left to them. A contact the pool drops for another, or that it drops
    because another holds its place, is named in the log (each kind of drop
    limited, XlogNetworkError). Workers are made as work finds none idle, up
    to numWorkers, and a worker idle for workerIdleMilliseconds ends.

    Life: start lets contacts in; stop drops the contacts and steps still
    waiting, forgets those under way (their endings change nothing any more)
    and waits for the workers. A pool may be started again after a stop.
    Thread: every function from any thread; contacts begin and steps run on
    the workers.
*/
class FirstContactPool
{
public:
    static constexpr int numWorkers = 3;
    static constexpr int workerIdleMilliseconds = 10000;
    static constexpr int maximumUnderWay = 256;
    static constexpr int reservedForGoodStanding = 32;
    static constexpr int maximumQueued = 1024;
    static constexpr int maximumPendingPerSource = 16;
    static constexpr int maximumRememberedSources = 1024;
    static constexpr int crowdedTimeLimitMilliseconds = 1000;

    //==============================================================================
    /** Ends the contact it was given to. Copies share one ending: the first
        call counts, and a contact whose last copy goes without a call ends as
        unanswered. Any thread. */
    class Ending
    {
    public:
        /** answered: the contact's peer answered. */
        void operator() (bool answered) const;

        /** The time the contact may take of the one configured: all of it,
            or crowdedTimeLimitMilliseconds when it began in good standing
            while others waited. */
        int getTimeLimit (int configuredMilliseconds) const;

    private:
        friend class FirstContactPool;
        struct State;

        explicit Ending (std::shared_ptr<State> endingState) : state (std::move (endingState)) {}

        std::shared_ptr<State> state;
    };

    /** Begins a contact, on a worker; it ends through the Ending. */
    using Contact = std::function<void (Ending)>;

    /** A worker idle for the time given ends (tests shorten it); logName
        begins the pool's log lines. */
    explicit FirstContactPool (int idleMilliseconds = workerIdleMilliseconds,
                               juce::String logName = "FirstContactPool");
    ~FirstContactPool();

    void start();
    void stop();

    /** Queues the contact of the source (empty: unknown, which counts as one
        source) unless the endpoint has one already, the source is full, the
        queue has no room for it (see above), or the pool is not running;
        false when it was dropped. subject: what the contact asks about (the
        device a report named); asking about another at an endpoint that has
        a contact counts as asking for one more. fromEndpoint: the report came
        from the endpoint's own address, which no other source's contact
        there keeps out. */
    bool queue (const juce::String& endpoint, const juce::String& source, Contact contact,
                const juce::String& subject = {}, bool fromEndpoint = false);

    /** Runs a step of a contact under way on a worker, before any contact
        that has not begun; false, with the step dropped, when the pool is not
        running. */
    bool post (std::function<void()> step);

    /** Contacts waiting or under way. */
    int getNumPending() const;

    /** Contacts under way. */
    int getNumUnderWay() const;

    /** Workers there are now. */
    int getNumWorkers() const;

private:
    struct Books;

    struct Queued
    {
        juce::String endpoint, source, subject;
        Contact begin;
    };

    /** A contact dropped, or a report's contact not taken: the kind of drop, whose, where, about what, and why. */
    struct DropLine
    {
        const char* kind;
        juce::String source, endpoint, subject, reason;
    };

    void logDrops (const std::vector<DropLine>& lines) const;

    void work();

    /** Makes a worker when more work could run now than workers are idle. Under the lock. */
    void addWorkerWhenNeeded();

    /** Joins the workers that ended by themselves. Under the lock. */
    void joinEndedWorkers();

    const int workerIdleTime;
    const juce::String name;

    // Shared with the endings, which may outlive a run of the pool.
    std::shared_ptr<Books> books;

    std::vector<std::thread> workers;
    std::vector<std::thread::id> endedWorkers;
    int idleWorkers = 0;
    int startingWorkers = 0;    // made, not yet waiting for work

    JUCE_DECLARE_NON_COPYABLE (FirstContactPool)
};
