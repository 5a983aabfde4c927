/*
 * Edits the bend list of a right-angled cable and answers hit tests on it. The end anchors are not
 * stored: callers pass them in, and getPathPoints joins them with the bends. insertBend adds bends
 * in pairs, moveSelectedBends shifts them against a snapshot, and simplify takes them out through
 * removeBends. Working in pairs keeps the meaning of even and odd indices, on which the partner
 * arithmetic relies.
 */
#include "gui/canvas/CableRoute.h"

namespace
{
    bool within (int value, int a, int b, int slack) noexcept
    {
        return value >= juce::jmin (a, b) - slack && value <= juce::jmax (a, b) + slack;
    }

    bool isNear (juce::Point<int> a, juce::Point<int> b, int distance) noexcept
    {
        // The distance is tested per axis, so the area is a square: with distance 5, an offset of
        // (5, 5) still counts.
        return std::abs (a.x - b.x) <= distance && std::abs (a.y - b.y) <= distance;
    }
}

juce::Array<juce::Point<int>> CableRoute::getPathPoints (juce::Point<int> source, juce::Point<int> destination) const
{
    juce::Array<juce::Point<int>> points { source };

    for (int i = 0; i < count; ++i)
        points.add (bends[(size_t) i]);

    points.add (destination);
    return points;
}

int CableRoute::findRunAt (juce::Point<int> source, juce::Point<int> destination, juce::Point<int> p, bool* corner) const
{
    const auto points = getPathPoints (source, destination);
    int found = -1;

    for (int r = 0; r + 1 < points.size(); ++r)
    {
        const auto a = points[r], b = points[r + 1];
        const bool horizontal = a.y == b.y;
        const bool hit = horizontal ? std::abs (p.y - a.y) <= runTolerance && within (p.x, a.x, b.x, runTolerance)
                                    : std::abs (p.x - a.x) <= runTolerance && within (p.y, a.y, b.y, runTolerance);

        if (! hit)
            continue;

        // The loop goes on after a hit, so where runs meet the later one wins and corner is
        // overwritten to match it. Without a hit corner keeps the caller's value.
        found = r;

        if (corner != nullptr)
        {
            // A corner is where the run meets a bend, never an end anchor.
            const bool nearStartBend = r > 0 && isNear (p, a, cornerTolerance);
            const bool nearEndBend = r + 1 < points.size() - 1 && isNear (p, b, cornerTolerance);
            *corner = nearStartBend || nearEndBend;
        }
    }

    return found;
}

bool CableRoute::isNearEndOrBend (juce::Point<int> source, juce::Point<int> destination, juce::Point<int> p,
                                  int distance) const
{
    for (const auto point : getPathPoints (source, destination))
        if (isNear (p, point, distance))
            return true;

    return false;
}

bool CableRoute::insertBend (juce::Point<int> source, juce::Point<int> destination, juce::Point<int> p, juce::Point<int> n)
{
    if (state == 1)
    {
        if (p.y != source.y || ! within (p.x, source.x, destination.x, 0))
            return false;

        // With source (0, 50), destination (200, 50), p (80, 50) and n (100, 70) the bends become
        // (80, 50), (80, 70), (100, 70), (100, 50). Bend 2, the selected one, lies at n.
        bends = { { { p.x, p.y }, { p.x, n.y }, { n.x, n.y }, { n.x, p.y }, {}, {} } };
        count = 4;
        state = 3;
        selected = {};
        selected[2] = true;
        return true;
    }

    if (state != 2 && state != 3)
        return false;

    const int run = findRunAt (source, destination, p);

    if (run < 0)
        return false;

    // Run r goes from path point r to r + 1: the first run is 0, the last
    // is count, a middle run between bends r - 1 and r.
    const int e = run;
    int selectedIndex = 0;

    // Opens two free slots at index e. Going from the last bend down keeps a bend from being
    // overwritten before it has moved; with at most four bends here, index i + 2 stays within the
    // array.
    for (int i = count - 1; i >= e; --i)
        bends[(size_t) i + 2] = bends[(size_t) i];

    if (e == 0)
    {
        // Bends (50, 0), (50, 40) cut at p (20, 0) and dragged to n (20, 10) become (20, 0), (20,
        // 10), (50, 10), (50, 40): the old bend 0, now bend 2, takes the new height.
        bends[0] = p;
        bends[1] = { p.x, n.y };
        bends[2].y = n.y;
        selectedIndex = 1;
    }
    else if (e == count)
    {
        bends[(size_t) e - 1].y = n.y;
        bends[(size_t) e] = { p.x, n.y };
        bends[(size_t) e + 1] = p;
        selectedIndex = e;
    }
    else if ((e - 1) % 2 == 1)
    {
        // Horizontal middle run (between an odd bend and the next).
        bends[(size_t) e] = p;
        bends[(size_t) e + 1] = { p.x, n.y };
        bends[(size_t) e + 2].y = n.y;
        // When source and destination are at one height both tests fail, and bend e is selected.
        const bool towardDestination = (source.y < destination.y && p.y < n.y) || (source.y > destination.y && n.y < p.y);
        selectedIndex = towardDestination ? e + 1 : e;
    }
    else
    {
        bends[(size_t) e] = p;
        bends[(size_t) e + 1] = { n.x, p.y };
        bends[(size_t) e + 2].x = n.x;
        const bool towardDestination = (source.x < destination.x && p.x < n.x) || (source.x > destination.x && n.x < p.x);
        selectedIndex = towardDestination ? e + 1 : e;
    }

    count += 2;
    state += 1;
    selected = {};
    selected[(size_t) selectedIndex] = true;
    return true;
}

bool CableRoute::moveSelectedBends (const CableRoute& start, int dx, int dy)
{
    const auto before = bends;

    for (int i = 0; i < count; ++i)
    {
        if (! selected[(size_t) i])
            continue;

        // Positions come from the snapshot, so dx and dy are the whole offset since the drag began
        // and repeated calls do not add up. The snapshot must have the same bend indices.
        const auto origin = start.bends[(size_t) i];
        const int verticalPartner = i % 2 == 0 ? i + 1 : i - 1;
        const int horizontalPartner = i % 2 == 0 ? i - 1 : i + 1;

        bends[(size_t) i].x = origin.x + dx;

        if (verticalPartner >= 0 && verticalPartner < count && ! selected[(size_t) verticalPartner])
            bends[(size_t) verticalPartner].x = bends[(size_t) i].x;

        // An end bend moves sideways only; a new y would tilt the run to its anchor.
        if (i == 0 || i == count - 1)
            continue;

        bends[(size_t) i].y = origin.y + dy;

        if (horizontalPartner >= 0 && horizontalPartner < count && ! selected[(size_t) horizontalPartner])
            bends[(size_t) horizontalPartner].y = bends[(size_t) i].y;
    }

    return bends != before;
}

bool CableRoute::simplify (juce::Point<int> source, juce::Point<int> destination)
{
    if (state == 1 || count == 0)
        return false;

    bool level = source.y == destination.y;

    for (int i = 0; i < count && level; ++i)
        level = bends[(size_t) i].y == source.y;

    if (level)
    {
        removeBends (0, count);
        return true;
    }

    bool changed = false;

    for (int k = 0; k + 2 < count;)
    {
        const auto a = bends[(size_t) k], b = bends[(size_t) k + 1], c = bends[(size_t) k + 2];
        // Three bends in line mean the run between b and c has no length. With bends (50, 0), (50,
        // 40), (50, 40), (50, 80) and k = 0, bends 1 and 2 go and one vertical run from (50, 0) to
        // (50, 80) remains.
        const bool inLine = k % 2 == 0 ? (a.x == b.x && b.x == c.x) : (a.y == b.y && b.y == c.y);

        if (inLine)
        {
            // k stays put, because the merged run may line up with the bends that moved down.
            removeBends (k + 1, 2);
            changed = true;
        }
        else
        {
            ++k;
        }
    }

    return changed;
}

// True as well when there are no bends.
bool CableRoute::allSelected() const noexcept
{
    for (int i = 0; i < count; ++i)
        if (! selected[(size_t) i])
            return false;

    return true;
}

void CableRoute::removeBends (int first, int number)
{
    for (int i = first; i + number < count; ++i)
    {
        bends[(size_t) i] = bends[(size_t) (i + number)];
        selected[(size_t) i] = selected[(size_t) (i + number)];
    }

    count -= number;

    // Freed slots are reset because moveSelectedBends compares whole arrays and insertBend expects
    // no stale selection.
    for (int i = count; i < maxBends; ++i)
    {
        bends[(size_t) i] = {};
        selected[(size_t) i] = false;
    }

    state = stateForCount (count);
}
