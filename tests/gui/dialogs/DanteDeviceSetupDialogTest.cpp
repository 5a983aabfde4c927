/*
 * Checks that the setup dialog passes one device around its tabs, so that just the current tab's
 * screen holds it. The device is either a working device that the dialog makes for a physical one,
 * or a model handed in directly and owned by the caller. Changing tabs, replacing the device,
 * pressing Done and destroying a device must each detach the screen that holds it. The network
 * screen makes this visible in the request list: it sends "flag 1" when attached and "flag 0" when
 * let go.
 */
#include "DanteSetupTestSupport.h"
#include "gui/dialogs/XDanteDeviceSetupConfigScreen.h"
#include "gui/dialogs/XDanteDeviceSetupDialog.h"
#include "gui/dialogs/XDanteDeviceSetupGeneralScreen.h"
#include "gui/dialogs/XDanteDeviceSetupNetworkScreen.h"
#include "gui/widgets/XModalDialogResultListener.h"

namespace
{
    using Kind = DantePhysicalDevice::Kind;

    class RecordingResults final : public XModalDialogResultListener
    {
    public:
        // Keeps each result in order of arrival, so a test can tell a missing callback from a
        // repeated one.
        void XmodalDialogResultCallback (int resultId, int modalResult) override { results.emplace_back (resultId, modalResult); }

        std::vector<std::pair<int, int>> results;
    };

    class DanteSetupDialog : public DanteSetupTest
    {
    protected:
        // Must stay above the two references, because members are initialised in order of
        // declaration and both are taken from the finished dialog.
        XDanteDeviceSetupDialog dialog;
        XDanteDeviceSetupScreen& general = dialog.getScreen (XDanteDeviceSetupDialog::generalTab);
        XDanteDeviceSetupScreen& network = dialog.getScreen (XDanteDeviceSetupDialog::networkTab);
    };
}

//==============================================================================
TEST_F (DanteSetupDialog, ATabPerScreenWithADoneButtonAndScreensOfTheDialogsWidth)
{
    EXPECT_EQ (dialog.getNumTabs(), (int) XDanteDeviceSetupDialog::numTabs);
    EXPECT_EQ (dialog.getTabNames(), juce::StringArray ({ "GUI row 186", "GUI row 187", "GUI row 354", "GUI row 190" }));
    EXPECT_EQ (dialog.getTabBarDepth(), 25);
    EXPECT_EQ (dialog.getWidth(), 600);
    EXPECT_EQ (dialog.getHeight(), 460);
    EXPECT_EQ (dialog.getDoneButton().getButtonText(), "GUI row 219");
    EXPECT_EQ (dialog.getDoneButton().getBounds(), juce::Rectangle<int> (263, 416, 70, 30));
    EXPECT_EQ (dialog.getScrollWindow (0).getWidth(), 596);
    EXPECT_EQ (dialog.getScrollWindow (0).getHeight(), 381);
    // The screens are 24 narrower than the dialog: 600 - 24 = 576.
    EXPECT_EQ (general.getWidth(), 576);
    EXPECT_EQ (network.getWidth(), 576);
    EXPECT_EQ (dialog.getScreen (XDanteDeviceSetupDialog::channelTab).getWidth(), 576);

    // The widths around the limit: 504 - 24 is exactly 480, 503 would give 479 and is held at 480,
    // and 505 gives 481.
    dialog.setSize (503, 400);
    EXPECT_EQ (general.getWidth(), 480) << "below 504 the screens keep 480";
    dialog.setSize (504, 400);
    EXPECT_EQ (general.getWidth(), 480);
    dialog.setSize (505, 400);
    EXPECT_EQ (general.getWidth(), 481);
}

TEST_F (DanteSetupDialog, APhysicalDeviceGetsAWorkingDeviceThatTheCurrentTabsScreenHolds)
{
    DantePhysicalDevice physical;
    dialog.XsetDanteDevice (physical.get());

    auto* working = dialog.getWorkingDevice();
    ASSERT_NE (working, nullptr);
    // The cast brings both pointers to the same base type, so the comparison is between addresses
    // of the same object.
    EXPECT_EQ (working->getMappedPhysicalDevice(), static_cast<DiscoveredDevice*> (physical.get()));
    EXPECT_EQ (dialog.getSourceDevice(), physical.get());
    EXPECT_EQ (dialog.getHolderIndex(), 0);
    EXPECT_EQ (general.XgetDevice(), working);
    EXPECT_EQ (network.XgetDevice(), nullptr);
    EXPECT_EQ (general.getHeight(), 380);
}

TEST_F (DanteSetupDialog, ATabChangeMovesTheDeviceToTheNewTabsScreen)
{
    DantePhysicalDevice physical;
    physical.record().XsetDanteAvailableSampleRates ({ 44100, 48000 });
    dialog.XsetDanteDevice (physical.get());
    auto* working = dialog.getWorkingDevice();
    auto& config = dynamic_cast<XDanteDeviceSetupConfigScreen&> (dialog.getScreen (XDanteDeviceSetupDialog::configTab));

    // Setting the tab index runs the whole hand-over at once: the old screen lets go, the new one
    // is given the same working device, and the holder index follows.
    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::configTab);
    EXPECT_EQ (dialog.getHolderIndex(), 2);
    EXPECT_EQ (general.XgetDevice(), nullptr);
    EXPECT_EQ (config.XgetDevice(), working);
    EXPECT_EQ (config.getSamplingRateBox().getNumItems(), 2) << "filled as it is attached";
    EXPECT_EQ (config.getHeight(), 380);

    // A detail change now reaches the config screen, which re-ticks its latency.
    dante.device.latency = 5000;
    working->XdanteDeviceDetailsChanged();
    // The detail change is delivered through the message loop, so the toggle is read after the
    // loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (config.getLatencyToggle (5).getToggleState());

    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::networkTab);
    EXPECT_EQ (config.XgetDevice(), nullptr);
    EXPECT_EQ (network.XgetDevice(), working);
    EXPECT_EQ (network.getHeight(), 340);
    // The general and config screens were attached before this and added nothing, so the one entry
    // comes from the network screen.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1" }));

    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::generalTab);
    EXPECT_EQ (general.XgetDevice(), working);
    EXPECT_EQ (network.XgetDevice(), nullptr);
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1", "flag 0" }));
}

TEST_F (DanteSetupDialog, WithoutADeviceATabChangeCallsNoScreen)
{
    // With no device there is no holder, and -1 says so. The network screen keeps its height of 10
    // and sends no "flag 1".
    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::networkTab);

    EXPECT_EQ (dialog.getHolderIndex(), -1);
    EXPECT_EQ (network.getHeight(), 10) << "not attached, not laid out for a device";
    EXPECT_TRUE (dante.requests.isEmpty());
}

TEST_F (DanteSetupDialog, ASecondPhysicalDeviceReplacesTheFirstWorkingDevice)
{
    DantePhysicalDevice first, second (Kind::dante, 1, 0, "Second");
    dialog.XsetDanteDevice (first.get());
    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::networkTab);

    // Replacing the device leaves the tab alone, so the network screen gets the new working device
    // straight away. The first one has to be detached before it is deleted, which is where the
    // "flag 0" between the two "flag 1" entries comes from.
    dialog.XsetDanteDevice (second.get());
    auto* working = dialog.getWorkingDevice();
    ASSERT_NE (working, nullptr);
    EXPECT_EQ (working->getMappedPhysicalDevice(), static_cast<DiscoveredDevice*> (second.get()));
    EXPECT_EQ (network.XgetDevice(), working);
    EXPECT_EQ (dynamic_cast<XDanteDeviceSetupNetworkScreen&> (network).getShownInterfaceCount(), 1);
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1", "flag 0", "flag 1" }))
        << "polling of the first stops as its working device goes";
}

TEST_F (DanteSetupDialog, ADeviceModelHandedDirectlyReplacesTheWorkingDevice)
{
    DantePhysicalDevice physical;
    auto model = makeDetailDevice (physical.get());
    dialog.XsetDanteDevice (physical.get());

    // The two kinds of device exclude each other: handing in a model deletes the working device
    // and forgets its source. The model stays the caller's, so passing null later detaches it
    // without deleting it.
    dialog.XsetDanteDeviceObject (model.get());
    EXPECT_EQ (dialog.getWorkingDevice(), nullptr);
    EXPECT_EQ (dialog.getSourceDevice(), nullptr);
    EXPECT_EQ (dialog.getDirectDevice(), model.get());
    EXPECT_EQ (general.XgetDevice(), model.get());

    dialog.XsetDanteDeviceObject (nullptr);
    EXPECT_EQ (general.XgetDevice(), nullptr);
    EXPECT_EQ (dialog.getHolderIndex(), -1);
}

TEST_F (DanteSetupDialog, ADirectDeviceDestroyedWhileShownIsForgotten)
{
    DantePhysicalDevice physical;
    auto model = makeDetailDevice (physical.get());
    dialog.XsetDanteDeviceObject (model.get());
    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::networkTab);

    // The dialog holds a plain pointer to the model, so it must drop it, and the screen with it,
    // while the model is being destroyed. The tab changes that follow would otherwise attach a
    // dead device again.
    model.reset();
    EXPECT_EQ (dialog.getDirectDevice(), nullptr);
    EXPECT_EQ (network.XgetDevice(), nullptr);

    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::generalTab);
    EXPECT_EQ (general.XgetDevice(), nullptr);
    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::networkTab);
    EXPECT_EQ (network.XgetDevice(), nullptr);
    // The "flag 0" belongs to the destruction. Coming back to the network tab adds no second "flag
    // 1", since there is nothing left to attach.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1", "flag 0" }));
}

TEST_F (DanteSetupDialog, ASourceDeviceDestroyedWhileShownIsForgotten)
{
    auto physical = std::make_unique<DantePhysicalDevice>();
    dialog.XsetDanteDevice (physical->get());

    // Here the working device survives, as the dialog owns it, and loses just its link to the
    // physical one. It can still be attached to a tab, and the network screen then shows no
    // interfaces.
    physical.reset();
    EXPECT_EQ (dialog.getSourceDevice(), nullptr);
    ASSERT_NE (dialog.getWorkingDevice(), nullptr);
    EXPECT_EQ (dialog.getWorkingDevice()->getMappedPhysicalDevice(), nullptr);

    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::networkTab);
    EXPECT_EQ (dynamic_cast<XDanteDeviceSetupNetworkScreen&> (network).getShownInterfaceCount(), 0);
    dialog.XsetDanteDevice (nullptr);
}

TEST_F (DanteSetupDialog, DoneOutsideADialogWindowReportsZeroAndLetsGo)
{
    RecordingResults results;
    dialog.XaddResultListener (&results);
    dialog.XsetResultId (4);

    DantePhysicalDevice physical;
    dialog.XsetDanteDevice (physical.get());
    dialog.setCurrentTabIndex (XDanteDeviceSetupDialog::networkTab);

    dialog.buttonClicked (&dialog.getDoneButton());

    // The pair is the ID set above and a modal result of 0, reported exactly once although the
    // dialog is not in a window.
    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 4, 0 } }));
    EXPECT_EQ (dialog.getWorkingDevice(), nullptr);
    EXPECT_EQ (dialog.getSourceDevice(), nullptr);
    EXPECT_EQ (dialog.getHolderIndex(), -1);
    EXPECT_EQ (network.XgetDevice(), nullptr);
    EXPECT_EQ (dante.requests, juce::StringArray ({ "flag 1", "flag 0" }));
}

TEST_F (DanteSetupDialog, TheInstanceIsMadeOnceAndDeletedOnDemand)
{
    auto* instance = XDanteDeviceSetupDialog::XgetInstance();
    EXPECT_EQ (XDanteDeviceSetupDialog::XgetInstance(), instance);

    DantePhysicalDevice physical;
    instance->XsetDanteDevice (physical.get());
    EXPECT_NE (instance->getWorkingDevice(), nullptr);
    // The shared instance does not belong to the fixture, so the test deletes it itself. This
    // happens while the physical device still exists and is still attached.
    XDanteDeviceSetupDialog::XdeleteInstance();
}
