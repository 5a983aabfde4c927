/*
 * Puts the wall panel block's mapping choices ahead of the base items and gives the mapping code
 * the first look at a chosen id.
 */
#include "gui/views/XPlainDeviceGUIComponents.h"

#include "devices/XDravikBaseDevice.h"
#include "gui/views/SeriesModelCandidates.h"

bool XPelmaDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (XgetOperatingMode() == 1)
        return false;

    // A data model of another class, or a device without a config map, gets the base items alone.
    if (auto* device = dynamic_cast<XDravikBaseDevice*> (XgetDataModel()); device != nullptr && device->XhasConfigMap())
    {
        addMappingSubmenu (menu, findSeriesModelCandidates (*device), true, false);
        menu.addSeparator();
    }

    return XDeviceGUIComponent::XbuildPopupMenu (menu);
}

void XPelmaDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (! performMappingItem (itemID, "XPelmaDeviceGUIComponent", false))
        XDeviceGUIComponent::XperformPopupAction (itemID);
}
