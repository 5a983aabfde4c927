/*
 * Fills a popup menu with four editing items and later turns the id of a chosen item into a call
 * on a listener. Both steps share the ItemID values, so a new item needs a line in addTo and a
 * case in requestFor.
 */
#include "gui/canvas/ArrangeMenuItems.h"

#include "foundation/XTextLookup.h"

namespace
{
    enum GUIRow
    {
        copyRow = 87,
        deleteRow = 89,
        moveToTopRow = 438,
        moveToBackRow = 439
    };
}

void ArrangeMenuItems::addTo (juce::PopupMenu& menu)
{
    const auto& texts = XTextLookup::XgetInstance();
    menu.addItem (copyItem, texts.XgetGUIText (copyRow));
    menu.addItem (deleteItem, texts.XgetGUIText (deleteRow));
    menu.addSeparator();
    menu.addItem (moveToTopItem, texts.XgetGUIText (moveToTopRow));
    menu.addItem (moveToBackItem, texts.XgetGUIText (moveToBackRow));
}

std::function<void (XGUIComponentListener&)> ArrangeMenuItems::requestFor (int itemID)
{
    switch (itemID)
    {
        case deleteItem:      return [] (XGUIComponentListener& l) { l.XguiDeleteSelectionRequestHandler(); };
        case copyItem:        return [] (XGUIComponentListener& l) { l.XguiCopySelectionRequestHandler(); };
        case moveToTopItem:   return [] (XGUIComponentListener& l) { l.XguiBringToFrontRequestHandler(); };
        case moveToBackItem:  return [] (XGUIComponentListener& l) { l.XguiSendToBackRequestHandler(); };
        // A menu dismissed without a choice gives 0 and lands here too, so test the function
        // before calling it.
        default:              return {};
    }
}
