#include "services/DevicePlaces.h"

#include <algorithm>
#include <limits>

namespace
{
    // Long enough ago for every interval, and far enough from the type's end to subtract from.
    constexpr juce::int64 never = std::numeric_limits<juce::int64>::min() / 4;

    // The places a device's claims moved it away from, the latest kept.
    constexpr size_t maximumPlacesLeft = 8;
}

//==============================================================================
struct DevicePlaces::Test::Books
{
    struct Entry
    {
        juce::String home, listed;
        juce::int64 heardAtHome = never, heardAtListed = never;
        juce::int64 lastTest = never, lastReturnTest = never, lastReturnAsk = never;
        bool testUnderWay = false;
        std::vector<std::pair<juce::String, juce::String>> conflicts;
        std::vector<juce::String> leftByClaims;     // the places claims moved the listing away from
        std::list<juce::uint64>::iterator recency;
    };

    std::mutex mutex;
    MillisecondClock clock;
    std::unordered_map<juce::uint64, Entry> entries;
    std::list<juce::uint64> byRecency;     // the most lately heard first

    juce::int64 now() const
    {
        return clock != nullptr ? clock() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }

    Entry* find (juce::uint64 key)
    {
        const auto found = entries.find (key);
        return found != entries.end() ? &found->second : nullptr;
    }

    /** The device's entry, made with the listed place as its home when
        absent, and heard of now; the listing is followed where it moved on a
        road of its own. */
    Entry& enter (juce::uint64 key, const juce::String& listed)
    {
        auto& entry = find (key) != nullptr ? touch (key) : make (key, listed);
        follow (entry, listed);
        return entry;
    }

    Entry& touch (juce::uint64 key)
    {
        auto& entry = *find (key);
        byRecency.splice (byRecency.begin(), byRecency, entry.recency);
        return entry;
    }

    Entry& make (juce::uint64 key, const juce::String& listed)
    {
        if ((int) entries.size() >= maximumDevices)
        {
            entries.erase (byRecency.back());
            byRecency.pop_back();
        }

        auto& entry = entries[key];
        entry.home = listed;
        entry.listed = listed;
        byRecency.push_front (key);
        entry.recency = byRecency.begin();
        return entry;
    }

    /** The listing moved on a road of its own (the known-device list read
        after a report, the device's own report): where it is now is where
        the device was known before any claim, its home, not heard yet. A
        listing at a place a claim moved the device away from was read
        before that move reached it: it is not followed. */
    static void follow (Entry& entry, const juce::String& listed)
    {
        if (listed.isEmpty() || listed == entry.listed
             || std::find (entry.leftByClaims.begin(), entry.leftByClaims.end(), listed) != entry.leftByClaims.end())
            return;

        entry.leftByClaims.clear();

        if (listed != entry.home)
        {
            entry.home = listed;
            entry.heardAtHome = never;
        }

        entry.listed = listed;
        entry.heardAtListed = entry.heardAtHome;
    }

    std::shared_ptr<Test> beginTest (const std::shared_ptr<Books>& self, juce::uint64 key, Entry& entry)
    {
        entry.testUnderWay = true;
        return std::shared_ptr<Test> (new Test (self, key));
    }
};

DevicePlaces::Test::~Test()
{
    const std::lock_guard<std::mutex> guard (owner->mutex);

    if (auto* entry = owner->find (testedKey))
        entry->testUnderWay = false;
}

//==============================================================================
DevicePlaces::DevicePlaces() : books (std::make_shared<Test::Books>())
{
}

DevicePlaces::~DevicePlaces() = default;

bool DevicePlaces::noteHeard (juce::uint64 key, const juce::String& listed, const juce::String& place)
{
    if (listed.isEmpty() || place.isEmpty())
        return false;

    auto& b = *books;
    const std::lock_guard<std::mutex> guard (b.mutex);
    const auto time = b.now();
    auto& entry = b.enter (key, listed);

    if (place == entry.listed)
        entry.heardAtListed = time;

    if (place == entry.home)
        entry.heardAtHome = time;

    // Where it is listed there is nothing to ask; elsewhere it is asked when
    // that may be its return home, or a move while it is silent where listed.
    const bool askable = place != entry.listed
                          && (place == entry.home || time - entry.heardAtListed >= awayMilliseconds);

    if (! askable || time - entry.lastReturnAsk < returnSpacingMilliseconds)
        return false;

    entry.lastReturnAsk = time;
    return true;
}

DevicePlaces::Judgement DevicePlaces::judgeClaim (juce::uint64 key, const juce::String& listed, const juce::String& claimed)
{
    auto& b = *books;
    const std::lock_guard<std::mutex> guard (b.mutex);
    const auto time = b.now();
    auto& entry = b.enter (key, listed);
    Judgement judgement;
    judgement.home = entry.home;

    // A test begins unless one of its kind began within the spacing.
    const auto test = [&] (Verdict verdict, juce::int64& lastBegun, int spacing)
    {
        if (time - lastBegun < spacing)
            return judgement;

        lastBegun = time;
        judgement.verdict = verdict;
        judgement.test = b.beginTest (books, key, entry);
        return judgement;
    };

    if (entry.testUnderWay)
        return judgement;

    if (claimed == entry.home && claimed != entry.listed)
        return test (Verdict::testReturn, entry.lastReturnTest, returnSpacingMilliseconds);

    if (time - entry.heardAtListed < awayMilliseconds)
    {
        judgement.verdict = Verdict::ignoredHeardWhereListed;
        return judgement;
    }

    return test (Verdict::testMove, entry.lastTest, testSpacingMilliseconds);
}

bool DevicePlaces::wasHeardLately (juce::uint64 key, const juce::String& place) const
{
    auto& b = *books;
    const std::lock_guard<std::mutex> guard (b.mutex);
    const auto* entry = b.find (key);

    if (entry == nullptr || place.isEmpty())
        return false;

    const auto heard = place == entry->listed ? entry->heardAtListed : place == entry->home ? entry->heardAtHome : never;
    return b.now() - heard < awayMilliseconds;
}

void DevicePlaces::noteMoved (juce::uint64 key, const juce::String& place)
{
    if (place.isEmpty())
        return;

    auto& b = *books;
    const std::lock_guard<std::mutex> guard (b.mutex);
    const auto time = b.now();

    // A claim moved it: the home stays where it was, and a listing still at
    // the place it left is one read before the move reached it.
    auto& entry = b.find (key) != nullptr ? b.touch (key) : b.make (key, place);
    auto& left = entry.leftByClaims;
    left.erase (std::remove (left.begin(), left.end(), place), left.end());

    if (entry.listed != place)
    {
        if (left.size() >= maximumPlacesLeft)
            left.erase (left.begin());

        left.push_back (entry.listed);
    }

    entry.listed = place;
    entry.heardAtListed = time;

    if (place == entry.home)
        entry.heardAtHome = time;
}

bool DevicePlaces::takeConflictLine (juce::uint64 key, const juce::String& first, const juce::String& second)
{
    auto& b = *books;
    const std::lock_guard<std::mutex> guard (b.mutex);
    auto* entry = b.find (key);

    if (entry == nullptr)
        return true;

    const auto pair = first < second ? std::make_pair (first, second) : std::make_pair (second, first);

    // Pairs naming the home have places of their own: claimants named while
    // the device was away leave room for the line of its return.
    const auto namesHome = [entry] (const std::pair<juce::String, juce::String>& p)
    {
        return p.first == entry->home || p.second == entry->home;
    };

    const auto alike = std::count_if (entry->conflicts.begin(), entry->conflicts.end(),
                                      [&] (const auto& p) { return namesHome (p) == namesHome (pair); });

    if (alike >= maximumConflictsPerDevice
         || std::find (entry->conflicts.begin(), entry->conflicts.end(), pair) != entry->conflicts.end())
        return false;

    entry->conflicts.push_back (pair);
    return true;
}

void DevicePlaces::setMillisecondClock (MillisecondClock clock)
{
    auto& b = *books;
    const std::lock_guard<std::mutex> guard (b.mutex);
    b.clock = std::move (clock);
}
