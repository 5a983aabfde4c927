#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XScrollWindow;

/**
    The frame the set-up dialogs with a scrolled screen share: the scroll
    window over all but the bottom 54 pixels, the screen as wide as the
    dialog less 24 but never narrower than its minimum, and 70 x 30 buttons
    39 pixels above the bottom. Message thread only.
*/
namespace XScrolledDialogLayout
{
    /** Gives the two buttons GUI texts 79 "Ok" and 80 "Cancel", the listener
        and the dialog as their parent. */
    void XprepareOkCancel (juce::TextButton& ok, juce::TextButton& cancel, juce::Component& dialog,
                           juce::Button::Listener& listener);

    /** The scroll window and the screen (its height kept) in a dialog of
        this size. */
    void XlayOut (XScrollWindow& scrollWindow, juce::Component& screen, int minimumScreenWidth,
                  int dialogWidth, int dialogHeight);

    /** "Ok" left and "Cancel" right of the middle. */
    void XplaceOkCancel (juce::Component& ok, juce::Component& cancel, int dialogWidth, int dialogHeight);

    /** One button in the middle. */
    void XplaceOne (juce::Component& button, int dialogWidth, int dialogHeight);
}
