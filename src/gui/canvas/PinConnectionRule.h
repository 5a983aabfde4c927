#pragma once

/**
    Whether two pins may be joined by a cable, judged from one pin's side.
    Only pins of one signal type connect; an input takes a single cable, from
    an output or an in/out pin; an output feeds inputs and in/out pins, never
    another output; an in/out pin takes inputs and in/out pins, and an output
    only while no cable arrives at it yet. A pin checks both directions
    before it offers a drop: its own rule for the other pin and the other
    pin's rule for it.
*/
namespace PinConnectionRule
{
    /** A pin as the rule sees it: its signal type and direction (0 input,
        1 output, 2 in/out). */
    struct Pin
    {
        int type = 0;
        int direction = 0;
    };

    /** What the rule needs of the judging pin beyond its record: whether its
        model point already has a link, and whether a cable already ends at it
        (for an in/out pin). */
    struct State
    {
        bool modelConnected = false;
        bool hasIncomingCable = false;
    };

    bool accepts (const Pin& self, const State& selfState, const Pin& other) noexcept;
}
