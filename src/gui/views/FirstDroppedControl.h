#pragma once

#include <juce_core/juce_core.h>

class XControlBaseComponent;

/**
    What the first widget of a kind-7 drop is, as the mini-panel button and
    the wall-panel item need to know before they bind: a button (and whether
    its look toggles: toggle and momentary looks), or a dial (and its type),
    with the button's VALUE.

    A plain value; message thread only.
*/
struct FirstDroppedControl
{
    XControlBaseComponent* model = nullptr;
    bool isButton = false;
    bool toggles = false;
    int value = -1;
    int dialKind = 0;

    /** Nothing set for a drop of another kind or without widgets. */
    static FirstDroppedControl of (const juce::var& dragDescription);
};
