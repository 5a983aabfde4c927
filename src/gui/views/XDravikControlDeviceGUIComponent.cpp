/*
 * Builds the popup menu of a rack control device's block and carries out the chosen item. Building
 * a menu gathers the series candidates and the project's rack DSP devices, and keeps the latter in
 * rackDSPDevices so that an item ID can later be turned back into a device. XperformPopupAction
 * therefore depends on the list left by the last XbuildPopupMenu. It sends an ID to the export,
 * the attach toggle or the mapping code, and passes on to the base class what none of these takes.
 */
#include "gui/views/XDravikControlDeviceGUIComponent.h"

#include "containers/XProjectContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "gui/views/SeriesModelCandidates.h"
#include "text/XTextTables.h"

namespace
{
    const char* const familyName = "XDravikControlDeviceGUIComponent";

    enum GUIRow
    {
        mapPhysicalDeviceRow = 246,
        physicalDevicesRow = 827,
        associateRow = 828
    };

    enum MessageRow
    {
        chooseSaveFileRow = 135,
        exportFailedRow = 136,
        exportedRow = 137
    };

    juce::String guiText (int row)  { return XUtility::XgetGUIText (row); }

    // The iterator runs forward only, so the loop overwrites the flag for each item and ends with
    // the answer for the last one. This keeps two groups of items from being parted by a double
    // line.
    void addSeparatorUnlessLast (juce::PopupMenu& menu)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        bool endsWithSeparator = false;

        while (it.next())
            endsWithSeparator = it.getItem().isSeparator;

        if (! endsWithSeparator)
            menu.addSeparator();
    }
}

// Gives an empty array when there is no data model, no enclosing project or nothing collected. The
// cast drops devices of another class, so the result holds no null pointers.
juce::Array<XDravikDSPDevice*> XDravikControlDeviceGUIComponent::findRackDSPDevices() const
{
    juce::Array<XDravikDSPDevice*> found;
    auto* dataModel = XgetDataModel();
    auto* project = dataModel != nullptr ? dynamic_cast<XProjectContainer*> (dataModel->XfindProjectContainer()) : nullptr;

    juce::Array<XBaseDevice*> devices;

    if (project != nullptr && project->XcollectDravikDSPDevices (devices))
        for (auto* device : devices)
            if (auto* rackDSP = dynamic_cast<XDravikDSPDevice*> (device))
                found.add (rackDSP);

    return found;
}

bool XDravikControlDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    // Leaves before any item is added, and rackDSPDevices keeps its earlier content.
    if (XgetOperatingMode() == 1)
        return false;

    auto* device = dynamic_cast<XDravikControlDevice*> (XgetDataModel());

    if (device != nullptr && device->XhasConfigMap())
    {
        const auto keys = findSeriesModelCandidates (*device);
        const bool anyCandidate = ! keys.isEmpty();
        juce::PopupMenu candidates;
        fillMappingSubmenu (candidates, keys, true, false);

        // The position in this array becomes part of the item ID: the third device gets 2000001 +
        // 2 = 2000003. The array must keep its order until the choice has been handled.
        rackDSPDevices = findRackDSPDevices();
        juce::PopupMenu associations;

        for (int i = 0; i < rackDSPDevices.size(); ++i)
            associations.addItem (firstRackDSPItem + i, rackDSPDevices[i]->XgetName() + " (" + rackDSPDevices[i]->XgetModelName() + ")",
                                  true, rackDSPDevices[i]->XhasControlDevice (device));

        if (anyCandidate && ! rackDSPDevices.isEmpty())
        {
            juce::PopupMenu mapping;
            mapping.addSubMenu (guiText (physicalDevicesRow), candidates);
            mapping.addSubMenu (guiText (associateRow), associations);
            menu.addSubMenu (guiText (mapPhysicalDeviceRow), mapping);
        }
        else if (! rackDSPDevices.isEmpty())
        {
            menu.addSubMenu (guiText (associateRow), associations);
        }
        else
        {
            // Without candidates it holds the disabled "No Device Available!".
            menu.addSubMenu (guiText (mapPhysicalDeviceRow), candidates);
        }

        addSeparatorUnlessLast (menu);
    }

    // Stands outside the config map test, so the item also appears for a device without a map.
    // exportUniversalPanel checks the device again itself.
    if (XSystemSettings::XgetSystemSettings().superUser)
    {
        menu.addItem (exportUniversalPanelItem, "Export Universal Control Panel");
        addSeparatorUnlessLast (menu);
    }

    return XDeviceGUIComponent::XbuildPopupMenu (menu);
}

void XDravikControlDeviceGUIComponent::XperformPopupAction (int itemID)
{
    // The attach range runs from 2000001 to 3000000 and is tested before performMappingItem, which
    // sees only IDs outside it.
    if (itemID == exportUniversalPanelItem)
        exportUniversalPanel();
    else if (itemID >= firstRackDSPItem && itemID < firstRackDSPItem + 1000000)
        toggleAttachment (itemID - firstRackDSPItem);
    else if (! performMappingItem (itemID, familyName, false))
        XDeviceGUIComponent::XperformPopupAction (itemID);
}

void XDravikControlDeviceGUIComponent::toggleAttachment (int index)
{
    auto* device = dynamic_cast<XDravikControlDevice*> (XgetDataModel());
    // juce::Array returns a null pointer for an index out of range, so an ID beyond the last
    // menu's devices ends in the log branch below.
    auto* rackDSP = rackDSPDevices[index];

    if (device == nullptr || rackDSP == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug, juce::String (familyName) + "->XperformPopupAction Unable to map device : ");
        return;
    }

    // The link is tested at the moment of the choice and not taken from the tick in the menu, so
    // the toggle starts from the present state.
    if (rackDSP->XhasControlDevice (device))
        rackDSP->XremoveControlDevice (device);
    else
        rackDSP->XaddControlDevice (device);

    repaint();
}

void XDravikControlDeviceGUIComponent::exportUniversalPanel()
{
    auto* device = dynamic_cast<XDravikControlDevice*> (XgetDataModel());

    if (device == nullptr)
        return;

    const auto target = chooseFileToSave (XUtility::XgetMessageText (chooseSaveFileRow),
                                          juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.xml");

    // With an empty File as the target nothing is written and neither message appears.
    if (target == juce::File())
        return;

    if (device->XexportUniversalControlDesign (target))
        XshowInformationBox (XUtility::XgetMessageText (exportedRow));
    else
        XshowWarningOkCancelBox (XUtility::XgetMessageText (exportFailedRow));
}
