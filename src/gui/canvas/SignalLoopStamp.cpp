/*
 * Hands out 1, 2, 3 and so on, so 0 is not a mark of any walk.
 */
#include "gui/canvas/SignalLoopStamp.h"

juce::int64 SignalLoopStamp::next() noexcept
{
    static juce::int64 counter = 0;
    return ++counter;
}
