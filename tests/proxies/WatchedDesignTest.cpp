/*
 * Checks how a watch judges the design hashes reported to it: unchanged, lost or regained. The
 * first test walks a table in which each row gets a new watch and feeds it reports in order, so a
 * later report meets the state the earlier ones left. The second takes one object through load,
 * start, reload and stop, where each step builds on the one before.
 */
#include "proxies/WatchedDesign.h"

#include <gtest/gtest.h>

namespace
{
    using Hashes = WatchedDesign::Hashes;
    using Change = WatchedDesign::Change;

    const Hashes designA { "aaaa", "a-schematic" };
    const Hashes designB { "bbbb", "b-schematic" };
    // Shares its first hash with designA and its second with designB, so a comparison of the first
    // hash alone would miss the change.
    const Hashes otherSchematic { "aaaa", "b-schematic" };
    const Hashes none;

    struct Report
    {
        Hashes reported;
        Change change;
        // Stays true on repeated reports of a loss, although change is then none: the state lasts,
        // the announcement does not.
        bool lostAfter;
    };

    struct Case
    {
        const char* name;
        bool watch;
        Hashes atStart;
        std::vector<Report> reports;
    };
}

TEST (WatchedDesign, JudgesEachReportAgainstTheDesignTheWatchBeganWith)
{
    const Case cases[] = {
        { "the same design again", true, designA, { { designA, Change::none, false } } },
        { "no design: restarted empty", true, designA, { { none, Change::lost, true } } },
        { "another design: replaced", true, designA, { { designB, Change::lost, true } } },
        { "another schematic alone", true, designA, { { otherSchematic, Change::lost, true } } },
        { "lost once, told once", true, designA, { { none, Change::lost, true }, { none, Change::none, true },
                                                  { designB, Change::none, true } } },
        { "the design back", true, designA, { { none, Change::lost, true }, { designA, Change::regained, false } } },
        { "nothing watched", true, none, { { designB, Change::none, false }, { none, Change::none, false } } },
        { "not watching", false, designA, { { none, Change::none, false } } },
    };

    for (const auto& c : cases)
    {
        WatchedDesign watched;

        if (c.watch)
            watched.start (c.atStart);

        EXPECT_EQ (watched.isWatched(), c.watch) << c.name;

        for (size_t i = 0; i < c.reports.size(); ++i)
        {
            EXPECT_EQ (watched.judge (c.reports[i].reported), c.reports[i].change) << c.name << ", report " << i;
            EXPECT_EQ (watched.isLost(), c.reports[i].lostAfter) << c.name << ", report " << i;
        }
    }
}

TEST (WatchedDesign, ALoadWatchesTheDesignItPutAndAStopForgetsEverything)
{
    WatchedDesign watched;
    watched.loaded (designA);
    EXPECT_EQ (watched.judge (none), Change::none) << "a load before the watch sets nothing";

    watched.start (designA);
    // Fatal on failure, because the load below can show that it clears the lost state only if the
    // design was lost first.
    ASSERT_EQ (watched.judge (none), Change::lost);

    watched.loaded (designB);
    EXPECT_FALSE (watched.isLost()) << "the load put a design back";
    EXPECT_EQ (watched.judge (designB), Change::none);
    // designA began this watch, yet it now counts as a loss, since the load made designB the
    // reference.
    EXPECT_EQ (watched.judge (designA), Change::lost) << "the loaded design is the one watched now";

    watched.stop();
    EXPECT_FALSE (watched.isWatched());
    EXPECT_FALSE (watched.isLost());
    EXPECT_EQ (watched.judge (none), Change::none);
}
