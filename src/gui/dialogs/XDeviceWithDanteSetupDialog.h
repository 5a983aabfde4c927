#pragma once

#include "gui/dialogs/DeviceSetupTabbedDialog.h"
#include "gui/widgets/XDialogInstance.h"

/**
    The process-wide set-up dialog of a compact- or rack-family device whose
    Dante interface has been found: the four tabs of the device set-up, then
    the four Dante set-up screens ("Dante", "Dante Network Setup", "Dante
    Config", "Dante Channel Setup") for that interface.

    The Dante screens work on a Dante device model the dialog makes and owns
    for each opening, mapped to the physical device; they are told the
    interface is not a device of its own. An opener hands over the device
    with XsetPhysicalDevice, then shows the dialog with XlaunchAsyncModalDialog.

    Message thread only.
*/
class XDeviceWithDanteSetupDialog final : public DeviceSetupTabbedDialog,
                                          public XDialogInstance<XDeviceWithDanteSetupDialog, XDialogRank::deviceWithDanteSetup>
{
public:
    enum Tab { generalTab, networkTab, cardTab, resourceTab,
               danteGeneralTab, danteNetworkTab, danteConfigTab, danteChannelTab, numTabs };

    XDeviceWithDanteSetupDialog();
    ~XDeviceWithDanteSetupDialog() override;

    /** Takes the device (not owned, watched), makes a new Dante working
        device mapped to it (the previous one is deleted) and attaches the
        current tab's screen. */
    void XsetPhysicalDevice (XPhysicalDevice* device);

    /** The current tab's screen lets go; the device is forgotten and the working device deleted. */
    void XreleaseCurrentScreen() override;

    XDanteConnectionDetailDevice* getWorkingDevice() const noexcept     { return workingDevice.get(); }

protected:
    XDanteConnectionDetailDevice* getDanteDevice() const override       { return workingDevice.get(); }

private:
    std::unique_ptr<XDanteConnectionDetailDevice> workingDevice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceWithDanteSetupDialog)
};
