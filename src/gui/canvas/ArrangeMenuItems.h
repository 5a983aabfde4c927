#pragma once

#include "gui/canvas/XGUIComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The items that end the popup menu of a block on the system view (system
    modules and device blocks): "Copy" (41), "Delete" (40), a separator,
    "Move to Top" (42) and "Move to Back" (43), texts in the current
    language. What the items do lies with the editor: each becomes one
    request to the block's listeners.
*/
namespace ArrangeMenuItems
{
    enum ItemID
    {
        deleteItem = 40,
        copyItem = 41,
        moveToTopItem = 42,
        moveToBackItem = 43
    };

    /** Appends the four items and the separator. */
    void addTo (juce::PopupMenu& menu);

    /** The listener request of one of the four items; empty for other ids. */
    std::function<void (XGUIComponentListener&)> requestFor (int itemID);
}
