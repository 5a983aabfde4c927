/*
 * Checks the pin rules and the pin geometry as plain functions of their arguments, with no
 * components or canvas. The first test asks whether a pin in a given state accepts another pin.
 * The others compute a component's minimum size, the rectangles of its pins along an edge or in
 * the matrix, and the matrix column under an x position. Expected values are written out as
 * numbers, so a changed margin or spacing shows up here.
 */
#include "gui/canvas/ConnectivityPinLayout.h"
#include "gui/canvas/PinConnectionRule.h"
#include "model/XIO.h"

#include <gtest/gtest.h>

namespace
{
    using Pin = PinConnectionRule::Pin;
    using State = PinConnectionRule::State;
    using Layout = ConnectivityPinLayout;

    constexpr int audio = 0, logic = 1;
}

TEST (PinConnectionRule, JoinsOnlyFreeInputsOutputsAndInOutPinsOfOneSignalType)
{
    struct Case
    {
        const char* name;
        Pin self;
        // Two flags: the first is set for a connected pin, the second for a cable coming in. An
        // in/out pin with both set refuses an output but still accepts an input.
        State state;
        Pin other;
        bool accepts;
    };

    const Case cases[] {
        { "free input, output", { audio, XIO::input }, {}, { audio, XIO::output }, true },
        { "free input, in/out", { audio, XIO::input }, {}, { audio, XIO::inOut }, true },
        { "connected input, output", { audio, XIO::input }, { true, false }, { audio, XIO::output }, false },
        { "input, input", { audio, XIO::input }, {}, { audio, XIO::input }, false },
        { "output, input", { audio, XIO::output }, {}, { audio, XIO::input }, true },
        { "output, in/out", { audio, XIO::output }, {}, { audio, XIO::inOut }, true },
        { "output, output", { audio, XIO::output }, {}, { audio, XIO::output }, false },
        { "connected output, input", { audio, XIO::output }, { true, false }, { audio, XIO::input }, true },
        { "in/out with a cable in, output", { audio, XIO::inOut }, { true, true }, { audio, XIO::output }, false },
        { "in/out with a cable in, input", { audio, XIO::inOut }, { true, true }, { audio, XIO::input }, true },
        { "in/out with a cable in, in/out", { audio, XIO::inOut }, { true, true }, { audio, XIO::inOut }, true },
        { "free in/out, output", { audio, XIO::inOut }, {}, { audio, XIO::output }, true },
        { "other signal type", { audio, XIO::input }, {}, { logic, XIO::output }, false },
        { "unknown direction", { audio, 7 }, {}, { audio, XIO::output }, false },
    };

    // Only the asking pin's state goes in, so an output accepts an input here whether or not that
    // input is already taken; that has to be asked from the input's side.
    for (const auto& c : cases)
        EXPECT_EQ (PinConnectionRule::accepts (c.self, c.state, c.other), c.accepts) << c.name;
}

TEST (ConnectivityPinLayout, TheMinimumSizeHoldsEveryPinRow)
{
    struct Case
    {
        const char* name;
        int style, inputSide, inputs, outputSide, outputs, extraHeight;
        juce::Point<int> expected;
    };

    // The side with more pins decides: 3 rows against 2 give 80. Extra height is added on top, 80
    // + 25 = 105. With both sides set to none the counts 3 and 2 are ignored and the size passed
    // in, 10 x 10, stands.
    const Case cases[] {
        { "3 left, 2 right, style 0", 0, Layout::left, 3, Layout::right, 2, 0, { 10, 80 } },
        { "3 left, 2 right, style 1", 1, Layout::left, 3, Layout::right, 2, 0, { 10, 90 } },
        { "extra height", 0, Layout::left, 3, Layout::right, 2, 25, { 10, 105 } },
        { "pins along top and bottom", 0, Layout::top, 8, Layout::bottom, 2, 0, { 100, 10 } },
        { "no pins", 0, Layout::none, 3, Layout::none, 2, 0, { 10, 10 } },
    };

    for (const auto& c : cases)
    {
        Layout::Frame frame;
        frame.pinStyle = c.style;
        EXPECT_EQ (Layout::getMinimumSize (frame, c.inputSide, c.inputs, c.outputSide, c.outputs, { 10, 10 }, c.extraHeight),
                   c.expected) << c.name;
    }
}

TEST (ConnectivityPinLayout, PinsRunFromTheMarginsAndAMissingPinTakesNoPlace)
{
    const Layout::Frame frame;
    using R = juce::Rectangle<int>;

    EXPECT_EQ (Layout::layOutPins (frame, Layout::left, true, { 100, 80 }, { 15, 10 }, { true, true, true }),
               (juce::Array<R> { R (3, 35, 15, 10), R (3, 45, 15, 10), R (3, 55, 15, 10) }));
    // The right edge mirrors the margin: 100 - 3 - 15 = 82. The missing pin keeps its index with
    // an empty rectangle, and the third pin moves up to y 45.
    EXPECT_EQ (Layout::layOutPins (frame, Layout::right, false, { 100, 80 }, { 15, 10 }, { true, false, true }),
               (juce::Array<R> { R (82, 35, 15, 10), R(), R (82, 45, 15, 10) }));
    EXPECT_EQ (Layout::layOutPins (frame, Layout::bottom, false, { 100, 80 }, { 15, 10 }, { true, true }),
               (juce::Array<R> { R (3, 35, 15, 10), R (13, 35, 15, 10) }));

    // In the matrix, inputs are rows starting at y 35 and outputs are columns starting at x 100.
    // Both are 12 thick and repeat every 13 pixels, which leaves a gap of one.
    Layout::Frame matrixFrame;
    matrixFrame.horizontalMargin = 100;
    matrixFrame.pinStyle = 3;
    EXPECT_EQ (Layout::layOutPins (matrixFrame, Layout::matrix, true, { 300, 200 }, { 15, 10 }, { true, true }),
               (juce::Array<R> { R (0, 35, 290, 12), R (0, 48, 290, 12) }));
    EXPECT_EQ (Layout::layOutPins (matrixFrame, Layout::matrix, false, { 300, 200 }, { 15, 10 }, { true, true }),
               (juce::Array<R> { R (100, 0, 12, 190), R (113, 0, 12, 190) }));
}

TEST (ConnectivityPinLayout, TheMatrixFindsThePinByItsThirteenPixelColumn)
{
    // The index is the offset divided by 13: 112 gives 12 / 13 = 0, so the gap pixel belongs to
    // the pin before it, and 126 gives 2, past the last of two pins. At 99 the offset is -1, which
    // C++ division would round to 0, so the left side needs its own check.
    const std::pair<int, int> cases[] { { 100, 0 }, { 112, 0 }, { 113, 1 }, { 99, -1 }, { 125, 1 }, { 126, -1 } };

    for (const auto& [x, index] : cases)
        EXPECT_EQ (Layout::getMatrixIndexAt (x, 100, 2), index) << "x " << x;
}
