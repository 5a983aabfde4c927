/*
 * Holds the size arithmetic and the outline drawing for dialogs with tabs; it keeps no state, so a
 * dialog passes its current size on each call.
 */
#include "gui/dialogs/TabbedSetupDialogLayout.h"

namespace
{
    constexpr int buttonWidth = 70, buttonHeight = 30, buttonFromBottom = 44;
    constexpr int roomBelowWindow = 79, minimumScreenWidth = 480;

    const juce::Colour outlineColour { 0xff808080 };
}

namespace TabbedSetupDialogLayout
{
void placeDoneButton (juce::Component& done, int dialogWidth, int dialogHeight)
{
    done.setBounds ((dialogWidth - 4 - buttonWidth) / 2, dialogHeight - buttonFromBottom, buttonWidth, buttonHeight);
    done.toFront (false);
}

void layOutTab (juce::Component* scrollWindow, juce::Component* screen, int dialogWidth, int dialogHeight)
{
    const int inner = dialogWidth - 4;

    if (scrollWindow != nullptr)
        scrollWindow->setSize (inner, dialogHeight - roomBelowWindow);

    // The width steps at a dialog width of 504: there 504 - 24 = 480 equals the minimum, below it
    // the screen stays at 480 and the scroll window shows a part.
    if (screen != nullptr)
        screen->setSize (inner < minimumScreenWidth + 20 ? minimumScreenWidth : dialogWidth - 24, screen->getHeight());
}

void paintOutline (juce::Graphics& g, juce::Rectangle<int> dialogBounds)
{
    g.setColour (outlineColour);
    g.drawRect (dialogBounds, 1);
}
}
