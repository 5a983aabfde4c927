/*
 * Checks how coordinates are moved onto a grid of ten: down, up or to the nearest line, for single
 * values, points and rectangles. The functions change their arguments in place, and the two for
 * single values also return the result, so the variables are loaded again before the next call.
 */
#include "foundation/XGridSnapping.h"

#include <gtest/gtest.h>

#include <climits>

TEST (GridSnapping, DownUpAndRoundRulesTruncateTowardZero)
{
    struct Case { int value; int down; int up; int round; };
    // The up column equals the value plus 9, cut toward zero to a multiple of ten: -27 + 9 = -18
    // gives -10. The round column does the same with 5: -14 + 5 = -9 gives 0, while -15 + 5 = -10
    // stays -10.
    const Case cases[] = {
        { 27,  20,  30,  30 },
        { -27, -20, -10, -20 },
        { 21,  20,  30,  20 },
        { 20,  20,  20,  20 },
        { 19,  10,  20,  20 },
        { -19, -10, -10, -10 },
        { 14,  10,  20,  10 },
        { 15,  10,  20,  20 },
        { -15, -10, 0,   -10 },
        { -14, -10, 0,   0 },
        { 11,  10,  20,  10 },
        { -11, -10, 0,   0 },
        { 0,   0,   0,   0 },
    };

    for (const auto& c : cases)
    {
        int value = c.value;
        EXPECT_EQ (XUtility::XsnapValueToGrid (value), c.down) << c.value;
        EXPECT_EQ (value, c.down) << c.value;

        value = c.value;
        EXPECT_EQ (XUtility::XsnapValueUpToGrid (value), c.up) << c.value;
        EXPECT_EQ (value, c.up) << c.value;

        int x = c.value, y = -c.value;
        XUtility::XroundPointToGrid (x, y);
        EXPECT_EQ (x, c.round) << c.value;

        int px = c.value, py = c.value, w = c.value, h = c.value;
        XUtility::XsnapRectangleToGrid (px, py, w, h);
        EXPECT_TRUE (px == c.down && py == c.down && w == c.down && h == c.down) << c.value;

        px = py = w = h = c.value;
        XUtility::XsnapRectangleUpToGrid (px, py, w, h);
        EXPECT_TRUE (px == c.up && py == c.up && w == c.up && h == c.up) << c.value;
    }
}

TEST (GridSnapping, PointsSnapBothCoordinates)
{
    int x = 19, y = -19;
    XUtility::XsnapPointToGrid (x, y);
    EXPECT_EQ (x, 10);
    EXPECT_EQ (y, -10);

    x = 11;
    y = -11;
    XUtility::XsnapPointUpToGrid (x, y);
    EXPECT_EQ (x, 20);
    EXPECT_EQ (y, 0);
}

TEST (GridSnapping, ValuesAtTheIntLimitStayInRange)
{
    // The next multiple above INT_MAX would be 2147483650, which an int cannot hold, so the
    // largest multiple in range is expected.
    int value = INT_MAX;
    EXPECT_EQ (XUtility::XsnapValueUpToGrid (value), 2147483640);

    int x = INT_MAX, y = INT_MIN;
    XUtility::XroundPointToGrid (x, y);
    EXPECT_EQ (x, 2147483640);
    EXPECT_EQ (y, -2147483640);
}
