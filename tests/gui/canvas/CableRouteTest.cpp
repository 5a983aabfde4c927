/*
 * Checks the geometry of a cable route, a short list of bends between a source and a destination
 * point, without any canvas. Routes are built from literal bends, changed by inserting, moving or
 * simplifying, and compared bend by bend. The end points are not stored in the route, so calls
 * that need them take them as arguments. Runs are numbered from the source: run 0 ends at the
 * first bend, and the last run ends at the destination.
 */
#include "gui/canvas/CableRoute.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using P = juce::Point<int>;

    // Derives the state from the number of bends and leaves the selection flags at their defaults.
    // The list must fit into the route's fixed bends array, as the size is not checked here.
    CableRoute routeOf (std::initializer_list<P> bends)
    {
        CableRoute route;
        route.count = (int) bends.size();
        route.state = CableRoute::stateForCount (route.count);
        int i = 0;

        for (auto bend : bends)
            route.bends[(size_t) i++] = bend;

        return route;
    }

    // Copies only the first count entries, so leftovers in the unused slots never affect a
    // comparison.
    std::vector<P> bendsOf (const CableRoute& route)
    {
        std::vector<P> bends;

        for (int i = 0; i < route.count; ++i)
            bends.push_back (route.bends[(size_t) i]);

        return bends;
    }

    // Gives the index when exactly one flag is set and -1 when none is. It scans all maxBends
    // slots, so a flag left behind the last bend is noticed too.
    int onlySelected (const CableRoute& route)
    {
        int found = -1;

        for (int i = 0; i < CableRoute::maxBends; ++i)
            if (route.selected[(size_t) i])
                found = found < 0 ? i : -2;

        return found;
    }
}

TEST (CableRoute, DraggingARunInsertsTwoBendsWhereItIsCut)
{
    struct Case
    {
        const char* name;
        CableRoute route;
        // The cable is grabbed at press and dragged to the point to.
        P source, destination, press, to;
        std::vector<P> bends;
        int selected;
    };

    const P source { 100, 50 };

    // In the first case the straight cable is cut at x 150, the part beyond drops to y 90 up to x
    // 200, and a last bend returns it to y 50. The selected bend is the one at the drop point,
    // except when a vertical run is dragged away from the destination: there it is bend 1, at the
    // press point (200, 100).
    const Case cases[] {
        { "straight: four bends", routeOf ({}), source, { 300, 50 }, { 150, 50 }, { 200, 90 },
          { { 150, 50 }, { 150, 90 }, { 200, 90 }, { 200, 50 } }, 2 },
        { "first run", routeOf ({ { 200, 50 }, { 200, 150 } }), source, { 300, 150 }, { 150, 50 }, { 150, 80 },
          { { 150, 50 }, { 150, 80 }, { 200, 80 }, { 200, 150 } }, 1 },
        { "last run", routeOf ({ { 200, 50 }, { 200, 150 } }), source, { 300, 150 }, { 250, 150 }, { 250, 120 },
          { { 200, 50 }, { 200, 120 }, { 250, 120 }, { 250, 150 } }, 2 },
        { "vertical middle run, toward the destination", routeOf ({ { 200, 50 }, { 200, 150 } }), source, { 300, 150 },
          { 200, 100 }, { 240, 100 }, { { 200, 50 }, { 200, 100 }, { 240, 100 }, { 240, 150 } }, 2 },
        { "vertical middle run, away from it", routeOf ({ { 200, 50 }, { 200, 150 } }), source, { 300, 150 },
          { 200, 100 }, { 160, 100 }, { { 200, 50 }, { 200, 100 }, { 160, 100 }, { 160, 150 } }, 1 },
        { "horizontal middle run", routeOf ({ { 330, 250 }, { 330, 190 }, { 30, 190 }, { 30, 50 } }), { 300, 250 }, { 40, 50 },
          { 200, 190 }, { 200, 150 }, { { 330, 250 }, { 330, 190 }, { 200, 190 }, { 200, 150 }, { 30, 150 }, { 30, 50 } }, 3 },
    };

    for (const auto& c : cases)
    {
        auto route = c.route;
        // State 1 marks a cable that is routed but has no bends. It is set explicitly because an
        // unrouted cable has no bends either, and insertBend refuses that one.
        route.state = c.route.count == 0 ? 1 : c.route.state;
        ASSERT_TRUE (route.insertBend (c.source, c.destination, c.press, c.to)) << c.name;
        EXPECT_EQ (bendsOf (route), c.bends) << c.name;
        EXPECT_EQ (onlySelected (route), c.selected) << c.name;
        EXPECT_EQ (route.state, CableRoute::stateForCount (route.count)) << c.name;
    }
}

TEST (CableRoute, NoInsertionOffTheCableOnASixBendCableOrBeforeRouting)
{
    auto straight = routeOf ({});
    straight.state = 1;
    EXPECT_FALSE (straight.insertBend ({ 100, 50 }, { 300, 50 }, { 150, 60 }, { 200, 90 })) << "off the run";

    auto six = routeOf ({ { 130, 50 }, { 130, 80 }, { 160, 80 }, { 160, 100 }, { 200, 100 }, { 200, 150 } });
    // The press lies on the first run, from (100, 50) to (130, 50), so the refusal comes from the
    // six bends already there.
    EXPECT_FALSE (six.insertBend ({ 100, 50 }, { 300, 150 }, { 110, 50 }, { 110, 70 }));
    EXPECT_EQ (six.count, 6);

    CableRoute unrouted;
    // Same end points as the straight cable above and a press right on the line; only the missing
    // state makes this fail.
    EXPECT_FALSE (unrouted.insertBend ({ 100, 50 }, { 300, 50 }, { 150, 50 }, { 200, 90 }));
}

TEST (CableRoute, ASelectedBendTakesThePartnersOfItsRunsAndTheEndBendsKeepTheirHeights)
{
    auto route = routeOf ({ { 150, 50 }, { 150, 90 }, { 200, 90 }, { 200, 50 } });
    // Offsets count from this snapshot, while the selection is read from the route itself: the
    // snapshot is taken before any flag is set.
    const auto start = route;
    route.selected[2] = true;

    // Bend 2 goes from (200, 90) to (220, 120). Bend 1 shares its horizontal run and takes y 120;
    // bend 3 shares its vertical run and takes x 220 but stays at y 50, so the runs remain
    // straight.
    ASSERT_TRUE (route.moveSelectedBends (start, 20, 30));
    EXPECT_EQ (bendsOf (route), std::vector<P> ({ { 150, 50 }, { 150, 120 }, { 220, 120 }, { 220, 50 } }));

    route = start;
    route.selected = {};
    route.selected[0] = true;
    ASSERT_TRUE (route.moveSelectedBends (start, 20, 30));
    EXPECT_EQ (bendsOf (route), std::vector<P> ({ { 170, 50 }, { 170, 90 }, { 200, 90 }, { 200, 50 } }))
        << "the first bend stays at the source height";

    route = start;
    route.selectAll (true);
    // With everything selected, each bend shifts once: bend 1 ends at (160, 100), not a further 10
    // along for being a partner as well. The end bends still move only sideways.
    ASSERT_TRUE (route.moveSelectedBends (start, 10, 10));
    EXPECT_EQ (bendsOf (route), std::vector<P> ({ { 160, 50 }, { 160, 100 }, { 210, 100 }, { 210, 50 } }))
        << "selected partners move by themselves";

    route = start;
    route.selected = {};
    EXPECT_FALSE (route.moveSelectedBends (start, 10, 10));
}

TEST (CableRoute, SimplifyingDropsBendsInLineAndAllBendsOfALevelCable)
{
    // Both end points and all bends lie at y 50, so no bend is needed, repeated points included.
    auto level = routeOf ({ { 150, 50 }, { 150, 50 }, { 200, 50 }, { 200, 50 } });
    ASSERT_TRUE (level.simplify ({ 100, 50 }, { 300, 50 }));
    EXPECT_EQ (level.count, 0);
    EXPECT_EQ (level.state, 1);

    auto inLine = routeOf ({ { 130, 50 }, { 130, 80 }, { 130, 120 }, { 250, 120 } });
    ASSERT_TRUE (inLine.simplify ({ 100, 50 }, { 300, 120 }));
    EXPECT_EQ (bendsOf (inLine), std::vector<P> ({ { 130, 50 }, { 250, 120 } }));
    EXPECT_EQ (inLine.state, 2);

    // The cable really turns at both bends, so nothing is dropped and the result is false.
    auto needed = routeOf ({ { 130, 50 }, { 130, 120 } });
    EXPECT_FALSE (needed.simplify ({ 100, 50 }, { 300, 120 }));
    EXPECT_EQ (needed.count, 2);
}

TEST (CableRoute, FindsTheRunUnderAPointAndWhetherItIsACorner)
{
    const auto route = routeOf ({ { 130, 50 }, { 130, 120 } });
    const P source { 100, 50 }, destination { 300, 120 };
    bool corner = false;

    // A run of -1 means that no run is near enough to the point.
    struct Case { P p; int run; bool corner; };

    // A point 3 pixels off a run still hits and one 4 pixels off misses. At (131, 54) run 0 is 4
    // away but run 1 only 1, and the bend at (130, 50) is near enough to make it a corner. The
    // last point lies 2 past the destination and still counts.
    for (const auto& c : { Case { { 110, 53 }, 0, false }, Case { { 110, 54 }, -1, false }, Case { { 133, 90 }, 1, false },
                           Case { { 134, 90 }, -1, false }, Case { { 131, 54 }, 1, true }, Case { { 200, 120 }, 2, false },
                           Case { { 302, 120 }, 2, false } })
    {
        corner = false;
        EXPECT_EQ (route.findRunAt (source, destination, c.p, &corner), c.run) << c.p.toString();

        // The corner flag is compared only when a run was found.
        if (c.run >= 0)
        {
            EXPECT_EQ (corner, c.corner) << c.p.toString();
        }
    }
}
