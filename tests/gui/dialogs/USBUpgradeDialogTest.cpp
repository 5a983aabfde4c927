/*
 * Plays USB transfers through a scripted proxy and checks what the upgrade dialog shows for them.
 * A report sets text, progress and action on the proxy, the device passes it on through the
 * message loop, and the dialog updates its status line, progress and button; an outcome can also
 * open a message box. The one button cancels during a transfer and closes after an outcome, which
 * a result listener records. Expected texts name lookup rows instead of wording: GUI row 79 is the
 * Ok text and row 80 the Cancel text.
 */
#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XScriptedUSBProxy.h"
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "proxies/XPhysicalDevice.h"

#include <gtest/gtest.h>

namespace
{
    namespace Action = XProxyAction;

    /** A compact device whose USB transfer the test plays through its proxy. */
    struct USBDevice
    {
        // The device is built with the proxy's address, so proxy stands first among the members
        // and is already constructed here.
        USBDevice() : device (std::make_unique<XHalvoranPhysicalDevice> (&proxy)) {}
        // The device goes while the proxy it was given still exists. The reverse order of member
        // destruction would give the same; the body makes the dependency explicit.
        ~USBDevice() { device.reset(); }

        XScriptedUSBProxy proxy;
        std::unique_ptr<XHalvoranPhysicalDevice> device;
    };

    class USBUpgradeDialog : public ::testing::Test
    {
    protected:
        USBUpgradeDialog() { dialog.XaddResultListener (&results); }

        // Found by child position: the dialog's first child is the title and its second the status
        // line. Another order in the dialog would swap the two or, with another widget type in
        // that place, dereference a null cast.
        juce::Label& titleLabel()   { return *dynamic_cast<juce::Label*> (dialog.getChildComponent (0)); }
        juce::Label& statusLabel()  { return *dynamic_cast<juce::Label*> (dialog.getChildComponent (1)); }
        juce::TextButton& button()  { return *findChild<juce::TextButton> (dialog); }

        // triggerClick() only posts a message, so the loop has to run before the effect can be
        // read.
        void click()
        {
            button().triggerClick();
            pumpFor (30);
        }

        /** The transfer reports; the device tells the dialog on the message loop. */
        void report (USBDevice& usb, const juce::String& text, double progress, int action)
        {
            usb.proxy.report (text, progress, action);
            pumpFor (30);
        }

        // Declared first and so destroyed last, because JUCE has to outlast the dialog. The dialog
        // stands last, which keeps the texts, the boxes and its registered result listener alive
        // for as long as it exists.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        RecordingDialogResults results;
        XConsoleDeviceUSBUpgradeDialog dialog;
    };
}

TEST_F (USBUpgradeDialog, EachModeNamesItsOperationAndAnUnknownModeKeepsTheTitle)
{
    USBDevice usb;
    const std::pair<int, const char*> titles[] {
        { 0, "GUI row 678" },
        { 1, "Halvoran Diagnostic firmware " },
        { 2, "Dravik Main Board GUI row 678" },
        { 3, "Dravik CPU Board GUI row 678" },
        { 4, "Dravik I/O Board GUI row 678" },
        { 5, "Dravik Vessa Front PanelGUI row 678" },
        { 6, "Booting recovery mode" },
        { 7, "Booting (Quick Test) diagnostic mode" },
        { 8, "Booting (Full Test) diagnostic mode" }
    };

    EXPECT_EQ (titleLabel().getText(), "GUI row 678");

    for (const auto& [mode, title] : titles)
    {
        dialog.XsetDevice (usb.device.get(), mode);
        EXPECT_EQ (titleLabel().getText(), title) << "mode " << mode;
    }

    // Modes outside 0 to 8 leave the title as it was, so the text expected here is that of mode 8,
    // the last one set above.
    for (int mode : { 9, -1 })
    {
        dialog.XsetDevice (usb.device.get(), mode);
        EXPECT_EQ (titleLabel().getText(), "Booting (Full Test) diagnostic mode") << "mode " << mode;
    }
}

TEST_F (USBUpgradeDialog, AttachingAndProgressLoadTheProxysStateAndTheButtonBecomesCancel)
{
    USBDevice usb;
    // Reported before the dialog is attached: XsetDevice has to fetch this state from the proxy
    // itself, with no message to wait for.
    usb.proxy.report ("Erasing", 0.1, Action::upgradeProgress);
    dialog.XsetDevice (usb.device.get(), 0);

    EXPECT_DOUBLE_EQ (dialog.XgetProgress(), 0.1);
    EXPECT_EQ (statusLabel().getText(), "Erasing");
    EXPECT_EQ (button().getButtonText(), "GUI row 80");

    report (usb, "Writing block 3", 0.4, Action::upgradeProgress);
    EXPECT_DOUBLE_EQ (dialog.XgetProgress(), 0.4);
    EXPECT_EQ (statusLabel().getText(), "Writing block 3");
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (USBUpgradeDialog, TheOutcomeShowsTheModesMessageAndTheButtonBecomesOk)
{
    const std::pair<int, const char*> successes[] {
        { 0, "message row 255" },
        { 1, "Halvoran Diagnostic message row 319" },
        { 2, "Dravik Main Board message row 319" },
        { 3, "message row 320" },
        { 4, "Dravik I/O Board message row 319" },
        { 5, "Dravik Vessa Front Panel message row 319" },
        { 6, "Recovery boot message row 332" },
        { 7, "Quick Diagnostic boot message row 334" },
        { 8, "Full Diagnostic boot message row 334" }
    };

    for (const auto& [mode, message] : successes)
    {
        USBDevice usb;
        dialog.XsetDevice (usb.device.get(), mode);
        boxes.shown.clear();
        report (usb, "Done", 1.0, Action::upgradeSucceeded);

        ASSERT_EQ (boxes.shown.size(), 1u) << "mode " << mode;
        EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::information) << "mode " << mode;
        EXPECT_EQ (boxes.shown[0].message, message) << "mode " << mode;
        EXPECT_EQ (button().getButtonText(), "GUI row 79") << "mode " << mode;
        // Detaches the dialog before this pass's device goes out of scope.
        dialog.XsetDevice (nullptr, mode);
    }

    USBDevice usb;
    // Mode 9 has no success message, but a failure still opens a box, with the same row 256 that
    // mode 2 gets in the abort test.
    dialog.XsetDevice (usb.device.get(), 9);
    boxes.shown.clear();
    report (usb, "Done", 1.0, Action::upgradeSucceeded);
    EXPECT_TRUE (boxes.shown.empty()) << "no success message outside the table";

    report (usb, "Failed", 0.5, Action::upgradeFailed);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "message row 256");
    EXPECT_EQ (statusLabel().getText(), "Failed");

    // A new transfer on the same device turns the button back.
    report (usb, "Again", 0.0, Action::upgradeProgress);
    EXPECT_EQ (button().getButtonText(), "GUI row 80");
    dialog.XsetDevice (nullptr, 0);
}

TEST_F (USBUpgradeDialog, CancelDuringATransferAsksAndOnlyOkRequestsTheAbortWhileTheDialogStays)
{
    USBDevice usb;
    // With a transfer running, Cancel asks first. Refusing leaves the abort unrequested; accepting
    // only requests it, and the dialog stays attached until the proxy reports how the transfer
    // ended.
    usb.proxy.setRunning (true);
    dialog.XsetDevice (usb.device.get(), 2);

    boxes.answers.push_back (false);
    click();
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::question);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel);
    EXPECT_EQ (boxes.shown[0].message, "message row 246");
    EXPECT_FALSE (usb.proxy.isUsbAbortRequested());

    boxes.answers.push_back (true);
    click();
    EXPECT_TRUE (usb.proxy.isUsbAbortRequested());
    EXPECT_TRUE (results.results.empty());
    EXPECT_EQ (dialog.XgetDevice(), usb.device.get());

    // The transfer stops and reports its failure; then "Ok" closes.
    usb.proxy.setRunning (false);
    report (usb, "Aborted", 0.3, Action::upgradeFailed);
    EXPECT_EQ (boxes.shown.back().message, "message row 256");
    // The reported failure has turned the button into Ok, so this click closes with 0 and lets go
    // of the device.
    click();
    ASSERT_EQ (results.results.size(), 1u);
    EXPECT_EQ (results.results.back().second, 0);
    EXPECT_EQ (dialog.XgetDevice(), nullptr);
}

TEST_F (USBUpgradeDialog, OkAndASecondDeviceLeaveTheDeviceBefore)
{
    USBDevice first, second;
    dialog.XsetDevice (first.device.get(), 0);
    // Attaching the second device has to end the connection to the first, otherwise the failure
    // reported there would open a box.
    dialog.XsetDevice (second.device.get(), 0);
    report (first, "First", 0.9, Action::upgradeFailed);
    EXPECT_TRUE (boxes.shown.empty()) << "the first device no longer tells the dialog";

    report (second, "Second", 1.0, Action::upgradeSucceeded);
    click();
    ASSERT_EQ (results.results.size(), 1u);

    // Counted here because the success has already opened a box; only a further one would show
    // that the closed dialog still listens.
    const auto shownBefore = boxes.shown.size();
    report (second, "Later", 0.0, Action::upgradeFailed);
    EXPECT_EQ (boxes.shown.size(), shownBefore) << "closing left the device";
    EXPECT_EQ (statusLabel().getText(), "Second") << "the texts stay until the next device";
}

TEST_F (USBUpgradeDialog, ADeviceWithoutCompactProxyShowsNothingAndCancelClosesAtOnce)
{
    USBDevice usb;
    // Values other than the defaults come first, so that the reset to 0.0 and an empty text can be
    // seen with the device that has no proxy.
    usb.proxy.report ("Busy", 0.7, Action::upgradeProgress);
    dialog.XsetDevice (usb.device.get(), 0);
    ASSERT_EQ (statusLabel().getText(), "Busy");

    XHalvoranPhysicalDevice bare (nullptr);
    dialog.XsetDevice (&bare, 0);
    EXPECT_DOUBLE_EQ (dialog.XgetProgress(), 0.0);
    EXPECT_EQ (statusLabel().getText(), "");
    EXPECT_EQ (button().getButtonText(), "GUI row 80");

    click();
    EXPECT_TRUE (boxes.shown.empty());
    ASSERT_EQ (results.results.size(), 1u);
    EXPECT_EQ (results.results.back().second, 0);
}

TEST_F (USBUpgradeDialog, ADeviceDeletedWhileAttachedIsDroppedAndOkStillCloses)
{
    {
        // The scope ends with the device still attached, so the dialog must drop its pointer by
        // itself; the click below would otherwise work on a deleted device.
        USBDevice usb;
        dialog.XsetDevice (usb.device.get(), 0);
    }

    EXPECT_EQ (dialog.XgetDevice(), nullptr);
    click();
    ASSERT_EQ (results.results.size(), 1u);
}

TEST_F (USBUpgradeDialog, TheWidgetsStandWhereTheDialogPutsThem)
{
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 500, 250));
    EXPECT_EQ (titleLabel().getBounds(), juce::Rectangle<int> (70, 20, 356, 20));
    EXPECT_EQ (statusLabel().getBounds(), juce::Rectangle<int> (70, 70, 356, 20));
    // The bar starts 5 below the status line, 70 + 20 + 5 = 95, with the same left edge and width.
    EXPECT_EQ (findChild<juce::ProgressBar> (dialog)->getBounds(), juce::Rectangle<int> (70, 95, 356, 20));
    EXPECT_EQ (button().getBounds(), juce::Rectangle<int> (213, 206, 70, 30));
    // No device has been set yet, so the button still carries the Ok text.
    EXPECT_EQ (button().getButtonText(), "GUI row 79");
}
