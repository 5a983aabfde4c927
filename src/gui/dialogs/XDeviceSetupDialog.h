#pragma once

#include "gui/dialogs/DeviceSetupTabbedDialog.h"
#include "gui/widgets/XDialogInstance.h"

/**
    The process-wide set-up dialog of a compact- or rack-family device:
    "General", "Network", "Device Option Configuration" and "Resource Usage".

    An opener hands over the discovered device (setPhysicalDevice), calls
    XupdateCurrentScreen, then shows the dialog with XlaunchAsyncModalDialog
    (the window does not own it). The dialog opens on the tab it was left on.

    Message thread only.
*/
class XDeviceSetupDialog final : public DeviceSetupTabbedDialog,
                                 public XDialogInstance<XDeviceSetupDialog, XDialogRank::deviceSetup>
{
public:
    enum Tab { generalTab, networkTab, cardTab, resourceTab, numTabs };

    XDeviceSetupDialog();

    /** The device the next XupdateCurrentScreen attaches (not owned, watched). */
    using DeviceSetupTabbedDialog::setPhysicalDevice;

    /** Attaches the device to the current tab's screen. */
    void XupdateCurrentScreen()     { attachCurrentTab(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceSetupDialog)
};
