#pragma once

#include "containers/XPhysicalDeviceStatusListener.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"

class XPhysicalDevice;
class XHalvoranDeviceProxy;

/**
    Follows a firmware operation over a USB-serial port that the opener has
    started on a device: it names the operation (the mode, 0 to 8: compact
    recovery and diagnostic firmware, the rack boards, the rack boot modes),
    shows the device's progress and status text, lets the user abort the
    transfer ("Cancel" while it runs) and tells the outcome in a box. "Ok"
    afterwards detaches from the device and ends the dialog with 0.

    It listens to the device's status notifications while attached and
    reads the USB state of the device's compact-family proxy (none: no
    progress, no text, nothing running). A device deleted while attached is
    dropped. One process-wide instance (XgetInstance, XdeleteInstance).

    Message thread only: the notifications arrive there.
*/
class XConsoleDeviceUSBUpgradeDialog : public XBaseDialog,
                                       public XPhysicalDeviceStatusListener,
                                       public juce::Component,
                                       private juce::Button::Listener,
                                       public XDialogInstance<XConsoleDeviceUSBUpgradeDialog, XDialogRank::deviceUSBUpgrade>
{
public:
    XConsoleDeviceUSBUpgradeDialog();
    ~XConsoleDeviceUSBUpgradeDialog() override;

    /** Leaves the device attached before, attaches this one (null: none),
        loads its state and names the mode's operation in the title (a mode
        outside 0 to 8 leaves the title as it was). */
    void XsetDevice (XPhysicalDevice* device, int mode);

    /** Both flags false: the transfer runs, the button reads "Cancel".
        Otherwise the button reads "Ok" and the outcome is shown. */
    void XphysicalDeviceUSBUpgradeStateChanged (DiscoveredDevice*, bool succeeded, bool failed) override;

    void XphysicalDeviceDeleted (DiscoveredDevice*) override;

    XPhysicalDevice* XgetDevice() const noexcept   { return device; }
    double XgetProgress() const noexcept           { return progress; }

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void detach();
    XHalvoranDeviceProxy* getFamilyProxy() const;

    /** The mode's title and success message; empty for a mode outside the table. */
    static juce::String titleOf (int mode);
    static juce::String successMessageOf (int mode);

    XPhysicalDevice* device = nullptr;
    int mode = 0;
    double progress = 0.0;

    juce::Label titleLabel, statusLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleDeviceUSBUpgradeDialog)
};
