/*
 * Adds two things to the device block's popup: a choice of Dante boxes with matching channel
 * counts, and the setting of a control IP address. The box choice relies on the base class, which
 * remembers the offered keys while the menu is built and resolves the chosen item against them.
 * The address takes an asynchronous path: openControlIPDialog registers this block as a result
 * listener and launches the dialog, XmodalDialogResultCallback fetches the answer, and
 * applyControlIP checks and stores it. A rejected address leads back to openControlIPDialog, so
 * the cycle repeats until an address is accepted or the dialog is cancelled.
 */
#include "gui/views/XDanteDeviceGUIComponent.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XBaseDevice.h"
#include "devices/DeviceSharedRules.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "model/XIO.h"
#include "protocol/XGenericProtocolDescription.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int operatingModeValue = 1;
    constexpr int dialogCancelled = 1;
    constexpr int dialogWidth = 640;

    enum GUIRow
    {
        mapPhysicalDeviceRow = 246,
        danteMappingRow = 637,
        controlIPSettingRow = 638,
        setupIPRow = 639,
        controlIPTitleRow = 640
    };

    constexpr int invalidIPMessageRow = 53;

    juce::String guiText (int row)  { return XUtility::XgetGUIText (row); }
}

XDanteDeviceGUIComponent::XDanteDeviceGUIComponent (XComponent* dataModel)
    : XDeviceGUIComponent (dataModel)
{
}

XDanteDeviceGUIComponent::~XDanteDeviceGUIComponent()
{
    // The block can be destroyed while its dialog is still open; without this the result would be
    // delivered to a deleted object.
    XModalDialogResultListener::XremoveListener (this);
}

//==============================================================================
bool XDanteDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (XgetOperatingMode() == operatingModeValue)
        return false;

    if (auto* device = getDeviceModel())
    {
        juce::PopupMenu mapping;
        juce::PopupMenu danteDevices;

        // False comes back only when there is no device or no config map, and then the entry is
        // left out. A device with a config map but no matching box still gets the entry, holding
        // just the disabled placeholder.
        if (fillMappingSubmenu (danteDevices, danteDevicesOfSameSize(), false, false))
            mapping.addSubMenu (guiText (danteMappingRow), danteDevices);

        if (device->XhasControlMap())
        {
            const auto& address = device->getMappedControlIP();
            juce::PopupMenu control;
            control.addItem (controlIPItem, address.isNotEmpty() ? "(" + address + ") - Change IP setting ..."
                                                                 : guiText (setupIPRow));
            mapping.addSubMenu (guiText (controlIPSettingRow), control);
        }

        // A device with neither map adds nothing here, which avoids an empty submenu and a stray
        // separator above the base items.
        if (mapping.getNumItems() > 0)
        {
            menu.addSubMenu (guiText (mapPhysicalDeviceRow), mapping);
            menu.addSeparator();
        }
    }

    return XDeviceGUIComponent::XbuildPopupMenu (menu);
}

juce::Array<juce::uint64> XDanteDeviceGUIComponent::danteDevicesOfSameSize() const
{
    juce::Array<juce::uint64> keys;
    auto* registry = DiscoveredDeviceRegistry::getInstance();
    auto* device = getDeviceModel();

    if (registry == nullptr || device == nullptr)
        return keys;

    // Both counts must match exactly: a device with 64 network inputs and 32 outputs is offered a
    // 64 x 32 box, but not a 64 x 64 one.
    const int inputs = device->XgetIOCount (DeviceSharedRules::networkAudioKind, XIO::input);
    const int outputs = device->XgetIOCount (DeviceSharedRules::networkAudioKind, XIO::output);

    for (auto key : registry->XgetPhysicalDeviceKeys())
        if (auto* physical = registry->XgetPhysicalDevice (key);
            physical != nullptr && physical->getFamily() == DiscoveredDevice::Family::dante
            && physical->getDanteInputCount() == inputs && physical->getDanteOutputCount() == outputs)
            keys.add (key);

    return keys;
}

void XDanteDeviceGUIComponent::XperformPopupAction (int itemID)
{
    // Item 999 lies just below the mapping ids, which start at 1000, so the two cannot clash. Ids
    // that performMappingItem does not recognise go on to the base class.
    if (itemID == controlIPItem)
        openControlIPDialog();
    else if (! performMappingItem (itemID, "XDanteDeviceGUIComponent", false))
        XDeviceGUIComponent::XperformPopupAction (itemID);
}

//==============================================================================
void XDanteDeviceGUIComponent::openControlIPDialog()
{
    auto* device = getDeviceModel();

    if (device == nullptr)
        return;

    const auto* definition = device->XgetControlProtocolDefinition();
    const int entries = definition != nullptr ? definition->getDeviceParameters().size() : 0;

    XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::deviceIPMapping, guiText (controlIPTitleRow),
                                            controlIPResult);
    request.subjects.add (XgetDataModel());
    request.values.set ("ipAddress", device->getMappedControlIP());
    request.values.set ("width", dialogWidth);
    // The dialog grows by 25 pixels per device parameter: 4 entries give 25 * 4 + 180 = 280, while
    // no entries or no protocol definition give 130.
    request.values.set ("height", entries > 0 ? 25 * entries + 180 : 130);

    // Registered before the launch so that no result can arrive unheard; a failed launch takes the
    // registration back.
    XModalDialogResultListener::XaddListener (this);

    if (! XCanvasDialogLauncher::launch (request))
        XModalDialogResultListener::XremoveListener (this);
}

void XDanteDeviceGUIComponent::XmodalDialogResultCallback (int resultID, int value)
{
    // Has to come first: applyControlIP may open the dialog again and register anew, and a removal
    // after that would lose the second answer.
    XModalDialogResultListener::XremoveListener (this);

    if (resultID != controlIPResult || value == dialogCancelled)
        return;

    auto* launcher = XCanvasDialogLauncher::getInstance();

    if (launcher != nullptr)
        applyControlIP (launcher->getDialogResults (XCanvasDialogLauncher::Dialog::deviceIPMapping)["ipAddress"].toString());

    repaint();
}

void XDanteDeviceGUIComponent::applyControlIP (const juce::String& address)
{
    auto* device = getDeviceModel();
    auto* dataModel = XgetDataModel();

    if (device == nullptr || dataModel == nullptr)
        return;

    const auto current = device->getMappedControlIP();
    juce::String error;
    juce::uint8 bytes[4] {};

    // Tested before the comparison with the current address, so an empty entry takes the clearing
    // path even when no address was set.
    if (address.isEmpty())
    {
        applyUndoableModelEdit ([device, dataModel] { device->XclearMappedIPAddress(); dataModel->XsetModified (true); });
        return;
    }

    if (address == current)
    {
        applyUndoableModelEdit ([dataModel] { dataModel->XsetModified (true); });
        return;
    }

    // The parsed bytes are not used further; parsing only checks the form, and the text itself is
    // stored. XqueryDevices runs only for a well-formed address, and true from it means refusal,
    // with the error text passed in serving as the warning.
    if (! XUtility::XparseIPAddress (address, bytes))
        error = XUtility::XgetMessageText (invalidIPMessageRow);
    else if (! dataModel->XqueryDevices (address, error))
    {
        applyUndoableModelEdit ([device, dataModel, address] { device->XsetMappedIPAddress (address); dataModel->XsetModified (true); });
        return;
    }

    // The reopened dialog is filled from the device again, so it starts with the address still in
    // force and not with the rejected entry.
    XshowWarningOkCancelBox (error);
    openControlIPDialog();
}
