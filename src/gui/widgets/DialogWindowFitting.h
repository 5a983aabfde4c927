#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps a dialog window on a screen smaller than the size its dialog asks
    for (dialogs of 900 x 600 and more on an 800 x 600 screen).

    A window too large for the area gets a smaller content: the dialogs lay
    themselves out at any size, their buttons along the bottom and their
    screens scrolling in the scroll window above them. The window, frame
    included, is then centred in the area. A window that fits is left as it
    is. Message thread only.
*/
namespace DialogWindowFitting
{
    /** The part of the screen a window may take: the user area of the display it is on. */
    juce::Rectangle<int> getScreenArea (const juce::Component& window);

    /** Limits the window's content so that the window and its frame fit the area,
        and centres the window in it. */
    void fitWithin (juce::ResizableWindow& window, juce::Rectangle<int> area);
}
