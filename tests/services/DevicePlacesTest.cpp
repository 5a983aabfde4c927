#include "services/DevicePlaces.h"

#include <gtest/gtest.h>

namespace
{
    using Verdict = DevicePlaces::Verdict;

    constexpr juce::uint64 device = 0x001DC1000001;
    const juce::String home ("10.0.0.5"), claimant ("10.0.0.66");

    /** Places judged on a clock the test moves. */
    struct Judge
    {
        Judge()     { places.setMillisecondClock ([this] { return time; }); }

        DevicePlaces::Judgement claim (const juce::String& listed, const juce::String& claimed)
        {
            return places.judgeClaim (device, listed, claimed);
        }

        DevicePlaces places;
        juce::int64 time = 1000000;
    };
}

TEST (DevicePlaces, AClaimIsTestedOnlyOnceTheDeviceIsSilentWhereItIsListedAndOneTestAtATime)
{
    Judge judge;
    ASSERT_FALSE (judge.places.noteHeard (device, home, home));

    // A short outage: claims meanwhile test nothing, however many hosts make them.
    for (int host = 0; host < 1000; ++host)
    {
        judge.time += 10;
        EXPECT_EQ (judge.claim (home, "10.1.0." + juce::String (host)).verdict, Verdict::ignoredHeardWhereListed) << host;
    }

    // Silent for longer: the first claim is tested, the others wait for it and then for the spacing.
    judge.time += DevicePlaces::awayMilliseconds;
    auto first = judge.claim (home, claimant);
    ASSERT_EQ (first.verdict, Verdict::testMove);
    ASSERT_NE (first.test, nullptr);
    EXPECT_EQ (first.home, home);

    for (int host = 0; host < 1000; ++host)
        EXPECT_EQ (judge.claim (home, "10.1.0." + juce::String (host)).verdict, Verdict::ignoredTestedLately) << host;

    first = {};
    judge.time += DevicePlaces::testSpacingMilliseconds - 1;
    EXPECT_EQ (judge.claim (home, claimant).verdict, Verdict::ignoredTestedLately);
    judge.time += 1;
    EXPECT_EQ (judge.claim (home, claimant).verdict, Verdict::testMove);

    // A test that answered where the device is listed counts as hearing it there.
    judge.time += DevicePlaces::testSpacingMilliseconds;
    judge.places.noteHeard (device, home, home);
    EXPECT_EQ (judge.claim (home, claimant).verdict, Verdict::ignoredHeardWhereListed);
    EXPECT_TRUE (judge.places.wasHeardLately (device, home));
    EXPECT_FALSE (judge.places.wasHeardLately (device, claimant));
}

TEST (DevicePlaces, ADeviceHeardAtItsHomeWhileListedElsewhereIsAskedThereAndItsReturnTested)
{
    Judge judge;
    judge.places.noteHeard (device, home, home);

    // A claimant took the listing while the device was away.
    judge.time += DevicePlaces::awayMilliseconds;
    ASSERT_EQ (judge.claim (home, claimant).verdict, Verdict::testMove);
    judge.places.noteMoved (device, claimant);
    EXPECT_TRUE (judge.places.wasHeardLately (device, claimant));

    // Heard at home again: asked there, once in a while.
    judge.time += DevicePlaces::testSpacingMilliseconds;
    EXPECT_TRUE (judge.places.noteHeard (device, claimant, home));
    EXPECT_FALSE (judge.places.noteHeard (device, claimant, home));
    judge.time += DevicePlaces::returnSpacingMilliseconds;
    EXPECT_TRUE (judge.places.noteHeard (device, claimant, home));

    // The claimant beating where it took the listing does not keep the device out of its home.
    judge.places.noteHeard (device, claimant, claimant);
    auto back = judge.claim (claimant, home);
    EXPECT_EQ (back.verdict, Verdict::testReturn);
    EXPECT_EQ (judge.claim (claimant, home).verdict, Verdict::ignoredTestedLately) << "two tests at once";
    back = {};
    EXPECT_EQ (judge.claim (claimant, home).verdict, Verdict::ignoredTestedLately) << "returns tested too often";

    // Back home, the claims of the other host test nothing while the device beats.
    judge.places.noteMoved (device, home);
    judge.time += DevicePlaces::returnSpacingMilliseconds;
    EXPECT_EQ (judge.claim (home, claimant).verdict, Verdict::ignoredHeardWhereListed);
    EXPECT_FALSE (judge.places.noteHeard (device, home, home)) << "asked where it is listed";
}

TEST (DevicePlaces, AListingMovedOnARoadOfItsOwnBecomesTheHomeAndOneMovedByAClaimDoesNot)
{
    Judge judge;
    judge.places.noteHeard (device, claimant, claimant);

    // The known-device list, read after a claimant's report, puts the device where it was known.
    judge.time += 10;
    const auto judgement = judge.claim (home, claimant);
    EXPECT_EQ (judgement.verdict, Verdict::testMove) << "where it is listed now has not been heard yet";
    EXPECT_EQ (judgement.home, home);
    EXPECT_FALSE (judge.places.wasHeardLately (device, home));

    // Moved by a claim, the home stays.
    judge.places.noteMoved (device, claimant);
    EXPECT_EQ (judge.claim (claimant, home).home, home);
}

TEST (DevicePlaces, TwoPlacesOfADeviceAreNamedOnceAndOnlyAFewPairsPerDevice)
{
    Judge judge;
    judge.places.noteHeard (device, home, home);

    // A claim moved the listing; the claimants are named against it, a few of them.
    judge.places.noteMoved (device, claimant);
    int others = 0;

    for (int host = 0; host < 100; ++host)
        others += judge.places.takeConflictLine (device, claimant, "10.2.0." + juce::String (host)) ? 1 : 0;

    EXPECT_EQ (others, DevicePlaces::maximumConflictsPerDevice);

    // They leave room for the line of the device's return home, named once in either order.
    EXPECT_TRUE (judge.places.takeConflictLine (device, home, claimant));
    EXPECT_FALSE (judge.places.takeConflictLine (device, home, claimant));
    EXPECT_FALSE (judge.places.takeConflictLine (device, claimant, home));

    int named = 1;

    for (int host = 0; host < 100; ++host)
        named += judge.places.takeConflictLine (device, home, "10.1.0." + juce::String (host)) ? 1 : 0;

    EXPECT_EQ (named, DevicePlaces::maximumConflictsPerDevice);
}

TEST (DevicePlaces, OnlyTheDevicesHeardMostLatelyAreRemembered)
{
    Judge judge;
    judge.places.noteHeard (device, home, home);

    for (int other = 1; other <= DevicePlaces::maximumDevices; ++other)
        judge.places.noteHeard (device + (juce::uint64) other, "10.2.0.1", "10.2.0.1");

    // Forgotten, the device starts anew: where it is listed now is its home.
    EXPECT_FALSE (judge.places.wasHeardLately (device, home));
    EXPECT_EQ (judge.claim ("10.0.0.7", claimant).home, "10.0.0.7");
    EXPECT_TRUE (judge.places.wasHeardLately (device + DevicePlaces::maximumDevices, "10.2.0.1"));
}

TEST (DevicePlaces, AListingReadJustBeforeAConfirmedMoveReachedItNeitherMakesTheClaimantTheHomeNorKeepsTheDeviceOut)
{
    // A confirmed move notes the claimant's place, then the listing follows;
    // a beat that read the listing just before that comes in after it, then
    // the claimant's next beat, which reads the new listing.
    struct Case
    {
        const char* name;
        bool claimantFallsSilent;   // before the device returns
    };

    const Case cases[] = { { "while the claimant keeps beating", false }, { "once the claimant fell silent too", true } };

    for (const auto& c : cases)
    {
        Judge judge;
        judge.places.noteHeard (device, home, home);
        judge.time += DevicePlaces::awayMilliseconds;
        auto moved = judge.claim (home, claimant);
        ASSERT_EQ (moved.verdict, Verdict::testMove) << c.name;
        moved = {};

        judge.places.noteMoved (device, claimant);
        judge.places.noteHeard (device, home, claimant);
        judge.places.noteHeard (device, claimant, claimant);

        if (c.claimantFallsSilent)
            judge.time += DevicePlaces::awayMilliseconds;

        // The genuine device answers at home again: its return is tested there.
        const auto back = judge.claim (claimant, home);
        EXPECT_EQ (back.home, home) << c.name;
        EXPECT_EQ (back.verdict, Verdict::testReturn) << c.name;
    }
}

TEST (DevicePlaces, AListingAClaimMovedTheDeviceFromIsNeverFollowedAndOneAtAThirdPlaceIs)
{
    Judge judge;
    judge.places.noteHeard (device, home, home);
    judge.time += DevicePlaces::awayMilliseconds;
    ASSERT_EQ (judge.claim (home, claimant).verdict, Verdict::testMove);
    judge.places.noteMoved (device, claimant);

    // Reads of the listing from before the move, before and after the listing shows it.
    judge.places.noteHeard (device, home, "10.0.0.70");
    judge.places.noteHeard (device, claimant, claimant);
    judge.places.noteHeard (device, home, "10.0.0.70");
    EXPECT_TRUE (judge.places.wasHeardLately (device, claimant)) << "the move was undone";
    EXPECT_EQ (judge.claim (claimant, home).home, home);

    // The device returned home by a test: a read from before that return is not followed either.
    judge.places.noteMoved (device, home);
    judge.time += DevicePlaces::awayMilliseconds;
    judge.places.noteHeard (device, claimant, claimant);
    EXPECT_FALSE (judge.places.wasHeardLately (device, claimant)) << "the claimant's place was taken for the listing";

    // The known-device list put it somewhere else: that is its home from now on.
    const juce::String elsewhere ("10.0.0.7");
    judge.time += DevicePlaces::returnSpacingMilliseconds;
    EXPECT_EQ (judge.claim (elsewhere, home).home, elsewhere);
}

TEST (DevicePlaces, ADeviceHeardElsewhereIsAskedThereOnlyOnceSilentWhereItIsListedAndAFewTimesAMinute)
{
    Judge judge;
    const juce::String moved ("10.0.0.9");
    judge.places.noteHeard (device, home, home);

    // Beating where it is listed: a report from elsewhere is no reason to ask.
    judge.time += DevicePlaces::awayMilliseconds - 1;
    EXPECT_FALSE (judge.places.noteHeard (device, home, moved));

    // Silent there for longer, it may have moved: asked where it is heard, once in a while.
    judge.time += 1;
    EXPECT_TRUE (judge.places.noteHeard (device, home, moved));
    EXPECT_FALSE (judge.places.noteHeard (device, home, claimant)) << "asked again within the spacing";
    judge.time += DevicePlaces::returnSpacingMilliseconds;
    EXPECT_TRUE (judge.places.noteHeard (device, home, moved));
}
