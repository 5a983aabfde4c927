#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The frame the tabbed set-up dialogs share: a 70 x 30 "Done" button
    centred 44 pixels above the bottom, each tab's scroll window over all but
    the bottom 79 pixels, each screen as wide as the dialog less 24 but never
    narrower than 480 (its own height kept), and a one-pixel grey outline.
    Message thread only.
*/
namespace TabbedSetupDialogLayout
{
    /** Places the button over the tabs' content. */
    void placeDoneButton (juce::Component& done, int dialogWidth, int dialogHeight);

    /** Sizes a tab's scroll window and its screen; either may be null (the
        tabbed component lays out before its tabs are made). */
    void layOutTab (juce::Component* scrollWindow, juce::Component* screen, int dialogWidth, int dialogHeight);

    void paintOutline (juce::Graphics& g, juce::Rectangle<int> dialogBounds);
}
