/*
 * Drives the set-up dialog of a serial bridge through opening, tab changes, Done, Escape and the
 * loss of its device. A test picks a tab, then calls open(), which gives the dialog a device and
 * attaches the current tab's screen; attachedScreen() reads back which screen holds that device.
 * The rule checked throughout is that one screen at most is attached to a device, and that a
 * screen which is left lets go of its copy and its edits.
 */
#include "IP232SetupTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"
#include "gui/dialogs/XIP232DeviceSetupDialog.h"
#include "gui/dialogs/XIP232DeviceSetupGeneralScreen.h"
#include "gui/dialogs/XIP232DeviceSetupNetworkScreen.h"
#include "gui/dialogs/XIP232DeviceSetupSerialScreen.h"
#include "gui/widgets/XModalDialogResultListener.h"

namespace
{
    using Dialog = XIP232DeviceSetupDialog;

    class RecordingResults final : public XModalDialogResultListener
    {
    public:
        void XmodalDialogResultCallback (int resultId, int modalResult) override { results.emplace_back (resultId, modalResult); }

        std::vector<std::pair<int, int>> results;
    };

    // The dialog is a member, so it is built after the base's JUCE initialiser and destroyed
    // before it. The two references are bound to its screens and must stay declared after it.
    class IP232SetupDialog : public IP232SetupTest
    {
    protected:
        /** What an opener does: hand over the bridge and attach the current tab's screen. */
        void open (XBridgeSetupDevice& bridge)
        {
            bridge.setOnline (true);
            dialog.setPhysicalDevice (bridge.device.get());
            // The tab was chosen before the device was known, so no tab change follows to attach
            // its screen; this call does it.
            dialog.XupdateCurrentScreen();
        }

        /** The tab whose screen is attached to the device, or -1; a failure when more than one is. */
        int attachedScreen (XPhysicalDevice* device)
        {
            int found = -1;

            for (int tab = 0; tab < Dialog::numTabs; ++tab)
            {
                if (dialog.getScreen (tab).XgetPhysicalDevice() == device)
                {
                    // A second match fails the test without stopping the search: with tabs 0 and 2
                    // both attached, a failure is reported and 2 is returned.
                    EXPECT_EQ (found, -1) << "tabs " << found << " and " << tab << " are both attached";
                    found = tab;
                }
            }

            return found;
        }

        Dialog dialog;
        // A reference cast throws std::bad_cast if the tab holds another kind of screen, so a
        // changed tab order stops the tests before their bodies run.
        XIP232DeviceSetupNetworkScreen& network = dynamic_cast<XIP232DeviceSetupNetworkScreen&> (dialog.getScreen (Dialog::networkTab));
        XIP232DeviceSetupSerialScreen& serial = dynamic_cast<XIP232DeviceSetupSerialScreen&> (dialog.getScreen (Dialog::serialTab));
    };
}

//==============================================================================
TEST_F (IP232SetupDialog, ThreeTabsWithADoneButtonAndScreensOfTheDialogsWidth)
{
    EXPECT_EQ (dialog.getTabNames(), juce::StringArray ({ "GUI row 214", "GUI row 215", "GUI row 605" }));
    EXPECT_EQ (dialog.getTabBarDepth(), 25);
    EXPECT_EQ (dialog.getTabBackgroundColour (2), juce::Colour (0xffbfc6cd));
    EXPECT_EQ (dialog.getWidth(), 600);
    EXPECT_EQ (dialog.getHeight(), 500);
    EXPECT_EQ (dialog.getDoneButton().getButtonText(), "GUI row 219");
    EXPECT_EQ (dialog.getDoneButton().getBounds(), juce::Rectangle<int> (263, 456, 70, 30));
    // The scroll window is 4 narrower than the dialog and 79 lower, the 25 of the tab bar
    // included. The screens are 24 narrower than the dialog, so 600 gives 576.
    EXPECT_EQ (dialog.getScrollWindow (1).getWidth(), 596);
    EXPECT_EQ (dialog.getScrollWindow (1).getHeight(), 421);
    EXPECT_EQ (dialog.getScrollWindow (2).getViewedComponent(), &serial);

    for (int tab = 0; tab < Dialog::numTabs; ++tab)
        EXPECT_EQ (dialog.getScreen (tab).getWidth(), 576) << "tab " << tab;

    // 503 less 24 is 479, one below the minimum, so this width tests the clamp at its edge; 700
    // less 24 is 676 and stays as it is.
    dialog.setSize (503, 400);
    EXPECT_EQ (serial.getWidth(), 480) << "never narrower than 480";
    dialog.setSize (700, 400);
    EXPECT_EQ (serial.getWidth(), 676);
}

TEST_F (IP232SetupDialog, OnlyTheVisibleTabsScreenIsAttached)
{
    XBridgeSetupDevice bridge;

    dialog.setCurrentTabIndex (Dialog::serialTab);
    EXPECT_EQ (attachedScreen (bridge.device.get()), -1) << "no device, no attach";

    dialog.setCurrentTabIndex (Dialog::generalTab);
    open (bridge);
    EXPECT_EQ (dialog.getAttachedTab(), 0);
    EXPECT_EQ (attachedScreen (bridge.device.get()), 0);

    dialog.setCurrentTabIndex (Dialog::networkTab);
    EXPECT_EQ (dialog.getAttachedTab(), 1);
    EXPECT_EQ (attachedScreen (bridge.device.get()), 1);
    EXPECT_EQ (network.getField (XIP232DeviceSetupNetworkScreen::ipField).getText(), "192.168.1.50");

    dialog.setCurrentTabIndex (Dialog::serialTab);
    EXPECT_EQ (attachedScreen (bridge.device.get()), 2);
    EXPECT_EQ (network.getIdentityCopy(), nullptr) << "the screen left lets go of its copy";
    EXPECT_NE (serial.getIdentityCopy(), nullptr);
}

TEST_F (IP232SetupDialog, ATabChangeWhileEditingDropsTheEdits)
{
    XBridgeSetupDevice bridge;
    dialog.setCurrentTabIndex (Dialog::networkTab);
    open (bridge);

    network.buttonClicked (&network.getChangeButton());
    network.getField (XIP232DeviceSetupNetworkScreen::ipField).setText ("10.9.9.9");

    // Leaving detaches the network screen and returning attaches it again, which refills the field
    // from the bridge's record; nothing is queued on the way.
    dialog.setCurrentTabIndex (Dialog::serialTab);
    dialog.setCurrentTabIndex (Dialog::networkTab);

    EXPECT_FALSE (network.isEditing());
    EXPECT_EQ (network.getField (XIP232DeviceSetupNetworkScreen::ipField).getText(), "192.168.1.50");
    EXPECT_TRUE (bridge.queued().empty());
}

TEST_F (IP232SetupDialog, DoneDetachesAndEndsWithZero)
{
    RecordingResults results;
    dialog.XaddResultListener (&results);
    dialog.XsetResultId (9);

    XBridgeSetupDevice bridge;
    dialog.setCurrentTabIndex (Dialog::serialTab);
    open (bridge);
    ASSERT_EQ (attachedScreen (bridge.device.get()), 2);

    dialog.buttonClicked (&dialog.getDoneButton());

    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 9, 0 } }));
    EXPECT_EQ (attachedScreen (bridge.device.get()), -1);
    EXPECT_EQ (dialog.getPhysicalDevice(), nullptr);
    EXPECT_EQ (dialog.getAttachedTab(), -1);

    dialog.setCurrentTabIndex (Dialog::generalTab);
    EXPECT_EQ (attachedScreen (bridge.device.get()), -1) << "idle: a tab change attaches nothing";
    // The dialog is a fixture member and outlives this local listener, so the listener has to be
    // taken off before the test returns.
    dialog.XremoveResultListener (&results);
}

TEST_F (IP232SetupDialog, AfterAnEscapeCloseTheNextOpeningMovesTheScreenToTheNewBridge)
{
    XBridgeSetupDevice first ("Bridge-1"), second ("Bridge-2");
    dialog.setCurrentTabIndex (Dialog::networkTab);
    open (first);

    XlaunchAsyncModalDialog (&dialog, "GUI row 216", true, true, 0);
    auto* window = dialog.findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->escapeKeyPressed());
    pumpUntil ([this] { return dialog.findParentComponentOfClass<juce::DialogWindow>() == nullptr; });
    EXPECT_EQ (attachedScreen (first.device.get()), 1) << "Escape skips Done";

    // The network tab is still current and still attached to the first bridge, so this opening has
    // to move the screen, not merely attach it.
    open (second);
    EXPECT_EQ (attachedScreen (second.device.get()), 1);
    EXPECT_EQ (attachedScreen (first.device.get()), -1);

    // The first bridge no longer reaches the screen.
    const juce::uint8 moved[] { 10, 0, 0, 1 };
    first.identity->XsetIPAddress (moved);
    first.device->sendSynchronousChangeMessage();
    EXPECT_EQ (network.getField (XIP232DeviceSetupNetworkScreen::ipField).getText(), "192.168.1.50");
    first.device.reset();
    EXPECT_EQ (network.XgetPhysicalDevice(), second.device.get());
}

TEST_F (IP232SetupDialog, ABridgeDestroyedWhileOpenIsForgotten)
{
    XBridgeSetupDevice bridge;
    dialog.setCurrentTabIndex (Dialog::generalTab);
    open (bridge);

    // Only the device goes. The proxy stays in the bridge, so queued() can still be read at the
    // end.
    bridge.device.reset();
    EXPECT_EQ (dialog.getPhysicalDevice(), nullptr);
    EXPECT_EQ (dialog.getScreen (Dialog::generalTab).XgetPhysicalDevice(), nullptr);

    // A tab change is where a kept pointer to the destroyed device would be handed to the next
    // screen.
    dialog.setCurrentTabIndex (Dialog::serialTab);
    EXPECT_EQ (serial.XgetPhysicalDevice(), nullptr);

    dialog.buttonClicked (&dialog.getDoneButton());
    EXPECT_TRUE (bridge.queued().empty());
}

TEST_F (IP232SetupDialog, TheInstanceIsMadeOnceAndDeletedOnDemand)
{
    auto* instance = Dialog::XgetInstance();
    EXPECT_EQ (Dialog::XgetInstance(), instance);

    XBridgeSetupDevice bridge;
    instance->setPhysicalDevice (bridge.device.get());
    instance->XupdateCurrentScreen();
    // Deleted while still attached, so that destroying the device afterwards would call into any
    // listener left behind.
    Dialog::XdeleteInstance();
    EXPECT_EQ (Dialog::XgetExistingInstance(), nullptr);

    // The deleted dialog's screens and watch are gone with it.
    bridge.device.reset();
}
