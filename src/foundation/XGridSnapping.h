#pragma once

/**
    Snapping of editor coordinates to the 10-unit grid.

    Three rules, each on 32-bit integers with a division that truncates toward
    zero: down v / 10 * 10, up (v + 9) / 10 * 10, and round (v + 5) / 10 * 10.
    So -27 snaps down to -20, -15 snaps up to 0 and rounds to -10. A value so
    close to the int limit that its snapped value would not fit keeps the
    multiple of 10 below it. The arguments are changed in place. Stateless;
    any thread.
*/
namespace XUtility
{
    /** Snaps one value down to the grid; stores and returns it. */
    int XsnapValueToGrid (int& value) noexcept;

    /** Snaps one value up to the grid; stores and returns it. */
    int XsnapValueUpToGrid (int& value) noexcept;

    void XsnapPointToGrid (int& x, int& y) noexcept;
    void XsnapRectangleToGrid (int& x, int& y, int& width, int& height) noexcept;

    void XsnapPointUpToGrid (int& x, int& y) noexcept;
    void XsnapRectangleUpToGrid (int& x, int& y, int& width, int& height) noexcept;

    /** Rounds both values by the round rule: the nearest grid line, halves
        going up, for values from -5 up; since the division truncates toward
        zero, a value below -5 that is not a half lands one line nearer zero
        (-14 gives 0, -15 gives -10). */
    void XroundPointToGrid (int& x, int& y) noexcept;
}
