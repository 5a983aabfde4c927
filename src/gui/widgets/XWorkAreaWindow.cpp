/*
 * Paints an optional background and passes left-button presses to listeners.
 */
#include "gui/widgets/XWorkAreaWindow.h"

XWorkAreaWindow::XWorkAreaWindow() = default;

void XWorkAreaWindow::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // A callback may shrink the list, so the index is checked again before use.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->XworkAreaWindowClicked();
}

void XWorkAreaWindow::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (backgroundColour);
}
