/*
 * Judges a cable from one side only, by type first and then by direction; the state matters just
 * for an input and for an in/out pin facing an output.
 */
#include "gui/canvas/PinConnectionRule.h"

#include "model/XIO.h"

bool PinConnectionRule::accepts (const Pin& self, const State& selfState, const Pin& other) noexcept
{
    if (other.type != self.type)
        return false;

    const bool otherFeeds = other.direction == XIO::output || other.direction == XIO::inOut;
    const bool otherTakes = other.direction == XIO::input || other.direction == XIO::inOut;

    switch (self.direction)
    {
        case XIO::input:    return otherFeeds && ! selfState.modelConnected;
        case XIO::output:   return otherTakes;
        // With a cable already arriving, an in/out pin still accepts an input or another in/out
        // pin, because otherTakes alone decides there.
        case XIO::inOut:    return otherTakes || (other.direction == XIO::output && ! selfState.hasIncomingCable);
        default:            return false;
    }
}
