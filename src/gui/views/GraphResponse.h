#pragma once

#include "gui/views/GraphFilterDesign.h"

#include <vector>

/**
    Magnitude (dB) and phase (radians) of the sections and taps a graph
    widget draws, at one frequency. Section responses add up over the
    sections; the phase has the sign the widget plots (a delay draws upward).

    Pure functions; any thread.
*/
namespace GraphResponse
{
    struct Point
    {
        double magnitude = 0.0, phase = 0.0;
    };

    /** The sections at f, with ω = f × radiansPerHz. */
    Point ofSections (const std::vector<GraphFilterSection>& sections, double f, double radiansPerHz);
    Point ofSection (const GraphFilterSection& section, double f, double radiansPerHz);

    /** FIR taps at 48 kHz, at f truncated to whole hertz; -80 dB where the
        response vanishes; both values rounded to single precision. */
    Point ofTaps (const std::vector<float>& taps, double f);
}
