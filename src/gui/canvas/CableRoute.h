#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    The bends of an orthogonal cable between two end anchors, and the edits
    made to them: a bend inserted by dragging a run, selected bends moved,
    needless bends dropped.

    Bends alternate: bends 2k and 2k+1 share an x (a vertical run), bends
    2k+1 and 2k+2 share a y (a horizontal run); bend 0 lies at the source
    height and the last bend at the destination height, so the first and last
    runs are horizontal. The state follows the count: 0 not routed, 1 straight
    (no bend), 2 two bends, 3 four, 4 six.
*/
struct CableRoute
{
    static constexpr int maxBends = 6;

    /** How close a point must be to a run to lie on it, and to a bend end
        to count as its corner. */
    static constexpr int runTolerance = 3;
    static constexpr int cornerTolerance = 5;

    int state = 0;
    int count = 0;
    std::array<juce::Point<int>, maxBends> bends {};
    std::array<bool, maxBends> selected {};

    /** The state for a bend count: 0 -> 1, 2 -> 2, 4 -> 3, 6 -> 4. */
    static int stateForCount (int bendCount) noexcept          { return bendCount / 2 + 1; }

    /** The points of the path: source, bends, destination. */
    juce::Array<juce::Point<int>> getPathPoints (juce::Point<int> source, juce::Point<int> destination) const;

    /** The run (index into the path points: run r goes from point r to point
        r + 1) that p lies on within the tolerance, the last one matching; -1
        for none. With `corner`, whether p is within the corner tolerance of
        a bend end of that run. */
    int findRunAt (juce::Point<int> source, juce::Point<int> destination, juce::Point<int> p,
                   bool* corner = nullptr) const;

    /** Whether p lies within `distance` (in x and y) of either end or of a bend. */
    bool isNearEndOrBend (juce::Point<int> source, juce::Point<int> destination, juce::Point<int> p,
                          int distance) const;

    /** Dragging the cable's point p to n: two new bends where the run is cut
        (four on a straight cable), the bend that is dragged selected alone.
        False, changing nothing, in state 0 or 4 or when p lies on no run. */
    bool insertBend (juce::Point<int> source, juce::Point<int> destination, juce::Point<int> p, juce::Point<int> n);

    /** Moves every selected bend to its place in `start` moved by (dx, dy),
        the unselected partners of its runs along; the first and last bends
        keep their heights. True when a bend moved. */
    bool moveSelectedBends (const CableRoute& start, int dx, int dy);

    /** Drops every bend that lies on the line of its neighbours; all bends
        when the ends and the bends are at one height. True when any went. */
    bool simplify (juce::Point<int> source, juce::Point<int> destination);

    void selectAll (bool shouldBeSelected) noexcept            { selected.fill (shouldBeSelected); }
    bool allSelected() const noexcept;

private:
    void removeBends (int first, int number);
};
