#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Lays the application's windows out again and repaints them whole, as a
    resize of each would.

    The components read the look-and-feel's fonts and shared font heights
    when they lay themselves out and paint. After those change (the font
    preferences' "Apply Font"), this brings every window in line at once,
    where otherwise only the parts repainted later would follow, beside
    texts measured for the old fonts (menu titles running together).

    Message thread.
*/
namespace WindowRelayout
{
    /** Every component of the tree, the root first, lays itself out again; then the root repaints. */
    void layOutAndRepaint (juce::Component& root);

    /** The same for every window on the desktop. */
    void layOutAndRepaintEveryWindow();
}
