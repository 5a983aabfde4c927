/*
 * Puts one set-up item ahead of the base tile menu and, when it is picked, launches the dialog
 * stored at construction. The concrete tiles at the end add no behaviour; each only passes its
 * dialog and the text row of its title to the shared constructor.
 */
#include "gui/views/XNVSetupItemDeviceGUIComponents.h"

#include "gui/views/NetworkTileTexts.h"
#include "proxies/XPhysicalDevice.h"

XNVSetupItemDeviceGUIComponent::XNVSetupItemDeviceGUIComponent (XComponent* dataModel,
                                                                XCanvasDialogLauncher::Dialog setupDialog, int titleRow)
    : XNVDeviceGUIComponent (dataModel), dialog (setupDialog), dialogTitleRow (titleRow)
{
}

bool XNVSetupItemDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    menu.addItem (deviceSetupItem, NetworkTileTexts::gui (29), true);
    menu.addSeparator();
    return XNVDeviceGUIComponent::XbuildPopupMenu (menu);
}

void XNVSetupItemDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID != deviceSetupItem)
    {
        XNVDeviceGUIComponent::XperformPopupAction (itemID);
        return;
    }

    // The item is offered enabled even without a physical device; picking it then does nothing.
    if (auto* device = getPhysicalDevice())
    {
        // The title is looked up by its row at each launch, not at construction.
        XCanvasDialogLauncher::Request request (dialog, NetworkTileTexts::gui (dialogTitleRow), 0);
        request.subjects.add (device);
        request.values.set ("refreshScreen", true);
        XCanvasDialogLauncher::launch (request);
    }
}

XNVIP232DeviceGUIComponent::XNVIP232DeviceGUIComponent (XComponent* dataModel)
    : XNVSetupItemDeviceGUIComponent (dataModel, XCanvasDialogLauncher::Dialog::ip232DeviceSetup, 216)
{
}

XNVDanteDeviceGUIComponent::XNVDanteDeviceGUIComponent (XComponent* dataModel)
    : XNVSetupItemDeviceGUIComponent (dataModel, XCanvasDialogLauncher::Dialog::danteDeviceSetup, 185)
{
}
