#pragma once

#include "gui/dialogs/DeviceSetupTabbedDialog.h"
#include "gui/widgets/XDialogInstance.h"

/**
    The process-wide set-up dialog of a compact- or rack-family device whose
    model has a Dante interface that was not found on the network: the four
    tabs of the device set-up and a "Dante Network Setup" tab that writes an
    address for the primary Dante interface through the device itself.

    An opener hands over the device (setPhysicalDevice), calls
    XupdateCurrentScreen, then shows the dialog with XlaunchAsyncModalDialog.

    Message thread only.
*/
class XDeviceForceDanteSetupDialog final : public DeviceSetupTabbedDialog,
                                           public XDialogInstance<XDeviceForceDanteSetupDialog, XDialogRank::deviceForceDanteSetup>
{
public:
    enum Tab { generalTab, networkTab, cardTab, resourceTab, danteNetworkTab, numTabs };

    XDeviceForceDanteSetupDialog();

    /** The device the next XupdateCurrentScreen attaches (not owned, watched). */
    using DeviceSetupTabbedDialog::setPhysicalDevice;

    /** Attaches the device to the current tab's screen. */
    void XupdateCurrentScreen()     { attachCurrentTab(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceForceDanteSetupDialog)
};
