/*
 * Adds the clear item to the control's popup menu in design mode and carries it out, leaving other
 * items to the base class.
 */
#include "gui/views/XGUIHardwareControlComponent.h"

#include "gui/views/HardwareControlBinding.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    constexpr int operatingModeValue = 1;
}

bool XGUIHardwareControlComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (auto* control = getControlModel(); control != nullptr && XgetOperatingMode() != operatingModeValue)
        HardwareControlBinding::addClearItem (menu, *control);

    // The clear item alone is enough to show the menu, even when the base reports nothing to show.
    return XGUIControlComponent::XbuildPopupMenu (menu) || menu.getNumItems() > 0;
}

void XGUIHardwareControlComponent::XperformPopupAction (int itemID)
{
    auto* control = getControlModel();

    if (itemID != HardwareControlBinding::clearControlItem || control == nullptr)
    {
        XGUIControlComponent::XperformPopupAction (itemID);
        return;
    }

    // Repaints only when the control reports true.
    if (control->XremoveAllParameterIDs())
        repaint();
}
