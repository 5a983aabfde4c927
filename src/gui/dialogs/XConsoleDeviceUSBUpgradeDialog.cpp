/*
 * Follows a USB load or boot of one device and shows its progress, status text and outcome.
 * XsetDevice registers the dialog as a status listener and picks the texts by mode; from then on
 * each state change from the device refreshes the display and, at the end, raises a message box.
 * One button serves as "Cancel" while the work runs and as "Ok" afterwards. The device is not
 * owned, so every way of letting go of it passes through detach, which removes the listener and
 * clears the pointer together.
 */
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    enum TextRow
    {
        okTextRow = 79,
        cancelTextRow = 80,
        recoveryTextRow = 678,
        recoverySucceededMessageRow = 255,
        upgradeSucceededMessageRow = 319,
        cpuBoardSucceededMessageRow = 320,
        recoveryBootMessageRow = 332,
        diagnosticBootMessageRow = 334,
        failedMessageRow = 256,
        abortQuestionMessageRow = 246
    };

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }
}

XConsoleDeviceUSBUpgradeDialog::XConsoleDeviceUSBUpgradeDialog()
    : progressBar (std::make_unique<juce::ProgressBar> (progress))
{
    for (auto* label : { &titleLabel, &statusLabel })
    {
        label->setFont (XLookAndFeel::fontHeightLarge);
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff323232));
    titleLabel.setText (guiText (recoveryTextRow), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));

    progressBar->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff808080));
    addAndMakeVisible (*progressBar);

    button.setButtonText (guiText (okTextRow));
    button.addListener (this);
    addAndMakeVisible (button);

    setSize (500, 250);
}

XConsoleDeviceUSBUpgradeDialog::~XConsoleDeviceUSBUpgradeDialog()
{
    detach();
    button.removeListener (this);
}

//==============================================================================
void XConsoleDeviceUSBUpgradeDialog::XsetDevice (XPhysicalDevice* newDevice, int newMode)
{
    // Leaves the former device first; otherwise the dialog would stay registered with it and go on
    // receiving its changes.
    detach();
    device = newDevice;
    mode = newMode;

    if (device != nullptr)
    {
        device->XaddStatusListener (this);
        // Called with both flags false to show the present progress and status at once and to turn
        // the button into "Cancel", without waiting for the first change.
        XphysicalDeviceUSBUpgradeStateChanged (device, false, false);
    }

    // A mode outside 0 to 8 has no title and leaves the one already shown.
    if (const auto title = titleOf (mode); title.isNotEmpty())
        titleLabel.setText (title, juce::dontSendNotification);
}

// The device's proxy is the source of progress and status; when it is not of the expected family,
// the bar shows 0 and the status is empty. Without a device the display is left alone, but an
// outcome is still announced.
void XConsoleDeviceUSBUpgradeDialog::XphysicalDeviceUSBUpgradeStateChanged (DiscoveredDevice*, bool succeeded, bool failed)
{
    if (device != nullptr)
    {
        auto* proxy = getFamilyProxy();
        progress = proxy != nullptr ? proxy->XgetUSBProgress() : 0.0;
        statusLabel.setText (proxy != nullptr ? proxy->XgetUSBStatusText() : juce::String(), juce::dontSendNotification);

        // Neither flag set means the work is still going on, so there is no outcome to announce
        // yet.
        if (! succeeded && ! failed)
        {
            button.setButtonText (guiText (cancelTextRow));
            return;
        }

        button.setButtonText (guiText (okTextRow));
    }

    // Success is tested first, so it wins if both flags are set. A mode without a success text
    // ends silently.
    if (succeeded)
    {
        if (const auto message = successMessageOf (mode); message.isNotEmpty())
            XshowInformationBox (message);
    }
    else if (failed)
    {
        XshowInformationBox (messageText (failedMessageRow));
    }
}

void XConsoleDeviceUSBUpgradeDialog::XphysicalDeviceDeleted (DiscoveredDevice* deleted)
{
    // The device is going: keep no pointer to it.
    if (deleted == device)
        detach();
}

void XConsoleDeviceUSBUpgradeDialog::buttonClicked (juce::Button* clicked)
{
    if (clicked != &button)
        return;

    // While a load is running, a click only offers to abort it and never closes the dialog.
    // Without a device, or with a proxy of another family, the click goes straight to closing.
    if (auto* proxy = device != nullptr ? getFamilyProxy() : nullptr; proxy != nullptr && proxy->XisUSBLoadInProgress())
    {
        // The transfer stops at its next step and reports the failure; the dialog stays until then.
        if (XshowQuestionOkCancelBox (messageText (abortQuestionMessageRow)))
            if (auto* family = dynamic_cast<XHalvoranPhysicalDevice*> (device))
                family->XabortUSBLoad();

        return;
    }

    // Stops listening before the dialog ends, so later changes of the device no longer reach it.
    detach();
    XendDialog (*this, 0);
}

// May be called repeatedly: once the pointer is null, the listener is not removed a second time.
// The destructor relies on this after a normal close.
void XConsoleDeviceUSBUpgradeDialog::detach()
{
    if (device != nullptr)
        device->XremoveStatusListener (this);

    device = nullptr;
}

XHalvoranDeviceProxy* XConsoleDeviceUSBUpgradeDialog::getFamilyProxy() const
{
    return device != nullptr ? dynamic_cast<XHalvoranDeviceProxy*> (device->getDeviceProxy()) : nullptr;
}

//==============================================================================
juce::String XConsoleDeviceUSBUpgradeDialog::titleOf (int mode)
{
    switch (mode)
    {
        case 0:     return guiText (recoveryTextRow);
        case 1:     return "Halvoran Diagnostic firmware ";
        case 2:     return "Dravik Main Board " + guiText (recoveryTextRow);
        case 3:     return "Dravik CPU Board " + guiText (recoveryTextRow);
        case 4:     return "Dravik I/O Board " + guiText (recoveryTextRow);
        case 5:     return "Dravik Vessa Front Panel" + guiText (recoveryTextRow);
        case 6:     return "Booting recovery mode";
        case 7:     return "Booting (Quick Test) diagnostic mode";
        case 8:     return "Booting (Full Test) diagnostic mode";
        default:    return {};
    }
}

// Joins a fixed prefix to a looked-up message: mode 7 gives "Quick Diagnostic boot " and the text
// of row 334, which mode 8 shares. An empty result tells the caller to show no box.
juce::String XConsoleDeviceUSBUpgradeDialog::successMessageOf (int mode)
{
    switch (mode)
    {
        case 0:     return messageText (recoverySucceededMessageRow);
        case 1:     return "Halvoran Diagnostic " + messageText (upgradeSucceededMessageRow);
        case 2:     return "Dravik Main Board " + messageText (upgradeSucceededMessageRow);
        case 3:     return messageText (cpuBoardSucceededMessageRow);
        case 4:     return "Dravik I/O Board " + messageText (upgradeSucceededMessageRow);
        case 5:     return "Dravik Vessa Front Panel " + messageText (upgradeSucceededMessageRow);
        case 6:     return "Recovery boot " + messageText (recoveryBootMessageRow);
        case 7:     return "Quick Diagnostic boot " + messageText (diagnosticBootMessageRow);
        case 8:     return "Full Diagnostic boot " + messageText (diagnosticBootMessageRow);
        default:    return {};
    }
}

//==============================================================================
void XConsoleDeviceUSBUpgradeDialog::resized()
{
    const auto width = getWidth();
    // At the starting width of 500 the labels and the bar are 500 - 144 = 356 wide, leaving 70
    // pixels on the left and 74 on the right.
    titleLabel.setBounds (70, 20, width - 144, 20);
    statusLabel.setBounds (70, 70, width - 144, 20);
    progressBar->setBounds (70, 95, width - 144, 20);
    button.setBounds ((width - 74) / 2, getHeight() - 44, buttonWidth, buttonHeight);
}
