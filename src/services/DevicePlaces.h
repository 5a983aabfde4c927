#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

/**
    Where known devices have been heard, for judging reports that put one
    somewhere else: a claim that it moved. Anyone can send a device's
    reports from an address of its own and answer its tests there, so that
    nothing a claim tells can be trusted on its own; what counts is where the
    device has been heard, and where it was known first.

    A place is what the listing keeps of a device (compact devices: an
    address; racks: an address and a control port). A device is heard at a
    place when a report of it came from the place's address and names the
    place, or it answered a test there. Its home is where it was listed
    before any claim moved it: where it was listed when first looked at
    here, or where the listing was put since on a road of its own (the
    known-device list read, the device's first report); a claim that moves
    the listing (noteMoved, told before the listing follows) leaves the home
    where it was. A listing handed in at a place a claim moved the device
    away from was read before the move reached it: it is never followed, so
    that a report read just before a move neither undoes the move nor,
    with the next report, makes the claimant's place the home.

    A claim (the device listed at one place, a report from another naming
    that other) is judged so:
      - naming the device's home, it is a return: the home alone is tested,
        and a device answering there is listed there again, whoever else
        answers for it (at most one such test in returnSpacingMilliseconds);
      - while the device was heard where it is listed within
        awayMilliseconds, nothing is tested: a short outage never moves a
        device, and the claims cost it nothing;
      - otherwise the listed place and then the claimed one are tested, at
        most one test of a device at a time and one begun in
        testSpacingMilliseconds, whatever the number of claimants.
    A device that really moved (DHCP) is silent where it is listed: its own
    report from its new address is then tested and followed.

    Two hosts reporting or answering for one device are to be named once:
    takeConflictLine answers true once for each device and pair of places,
    up to maximumConflictsPerDevice pairs that name the device's home and as
    many that do not.

    Bounded: at most maximumDevices devices are remembered, those heard least
    lately forgotten first. Times come from a monotonic clock.

    Thread: every function from any thread.
*/
class DevicePlaces
{
public:
    static constexpr int awayMilliseconds = 15000;
    static constexpr int testSpacingMilliseconds = 20000;
    static constexpr int returnSpacingMilliseconds = 5000;
    static constexpr int maximumDevices = 4096;
    static constexpr int maximumConflictsPerDevice = 8;

    enum class Verdict
    {
        ignoredHeardWhereListed,    // heard where it is listed lately: nothing tested
        ignoredTestedLately,        // a test under way, or begun lately: nothing tested
        testMove,                   // test the listed place, then the claimed one
        testReturn                  // test the home alone
    };

    /** A test a verdict began: the device's next test may begin once the
        last copy of it is gone. */
    class Test
    {
    public:
        ~Test();

    private:
        friend class DevicePlaces;
        struct Books;

        Test (std::shared_ptr<Books> placeBooks, juce::uint64 deviceKey) : owner (std::move (placeBooks)), testedKey (deviceKey) {}

        const std::shared_ptr<Books> owner;
        const juce::uint64 testedKey;

        JUCE_DECLARE_NON_COPYABLE (Test)
    };

    struct Judgement
    {
        Verdict verdict = Verdict::ignoredTestedLately;
        std::shared_ptr<Test> test;     // for testMove and testReturn
        juce::String home;
    };

    using MillisecondClock = std::function<juce::int64()>;

    DevicePlaces();
    ~DevicePlaces();

    /** A report of the device came from the place's address, naming it.
        listed: where the listing has the device now (empty: it is not
        listed, and nothing is noted). True when it is time to ask it there
        for its report, at most once in returnSpacingMilliseconds: it is
        heard at its home while listed elsewhere (a return), or at another
        place while it was not heard where it is listed within
        awayMilliseconds (a move). */
    bool noteHeard (juce::uint64 key, const juce::String& listed, const juce::String& place);

    /** Judges a report from the claimed place naming it, of the device listed elsewhere. */
    Judgement judgeClaim (juce::uint64 key, const juce::String& listed, const juce::String& claimed);

    /** Whether the device was heard at the place within awayMilliseconds. */
    bool wasHeardLately (juce::uint64 key, const juce::String& place) const;

    /** A claim moved the device: it is listed at the place from now on, as it
        answered there now. Told once for each move, before the listing follows. */
    void noteMoved (juce::uint64 key, const juce::String& place);

    /** True the first time two places of the device are named together (in either order). */
    bool takeConflictLine (juce::uint64 key, const juce::String& first, const juce::String& second);

    /** Replaces the monotonic clock (tests). */
    void setMillisecondClock (MillisecondClock clock);

private:
    std::shared_ptr<Test::Books> books;

    JUCE_DECLARE_NON_COPYABLE (DevicePlaces)
};
