/*
 * Snaps coordinates by adding a per-rule offset and cutting to a multiple of 10; every public
 * function goes through snap.
 */
#include "foundation/XGridSnapping.h"

#include <cstdint>
#include <limits>

namespace XUtility
{
namespace
{
    constexpr std::int64_t grid = 10;

    // Works in 64 bits so that adding the offset near the int limit cannot overflow.
    int snap (int value, int offset) noexcept
    {
        auto snapped = (std::int64_t (value) + offset) / grid * grid;

        // For 2147483647 with offset 9 the sum 2147483656 is cut to 2147483650, which exceeds an
        // int, so 2147483640 is returned.
        if (snapped > std::numeric_limits<int>::max())
            snapped -= grid;

        return static_cast<int> (snapped);
    }

    constexpr int down = 0;
    constexpr int up = 9;
    constexpr int nearest = 5;
}

int XsnapValueToGrid (int& value) noexcept
{
    value = snap (value, down);
    return value;
}

int XsnapValueUpToGrid (int& value) noexcept
{
    value = snap (value, up);
    return value;
}

void XsnapPointToGrid (int& x, int& y) noexcept
{
    x = snap (x, down);
    y = snap (y, down);
}

void XsnapRectangleToGrid (int& x, int& y, int& width, int& height) noexcept
{
    XsnapPointToGrid (x, y);
    // The size is snapped on its own, not the far edge: x 19 with width 19 becomes 10 and 10,
    // ending at 20 although the old edge was 38.
    XsnapPointToGrid (width, height);
}

void XsnapPointUpToGrid (int& x, int& y) noexcept
{
    x = snap (x, up);
    y = snap (y, up);
}

void XsnapRectangleUpToGrid (int& x, int& y, int& width, int& height) noexcept
{
    XsnapPointUpToGrid (x, y);
    XsnapPointUpToGrid (width, height);
}

void XroundPointToGrid (int& x, int& y) noexcept
{
    x = snap (x, nearest);
    y = snap (y, nearest);
}
}
