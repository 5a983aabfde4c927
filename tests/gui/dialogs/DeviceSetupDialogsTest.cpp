/*
 * Checks how the three tabbed setup dialogs hand a device to their screens and take it back.
 * Opening a dialog attaches the device to the current tab's screen, a tab change moves it to the
 * next one, and "Done" or the device's destruction leaves every screen empty. The dialog with
 * Dante tabs also makes a working device for each opening, which its Dante screens hold instead of
 * the physical one. Two helpers list what each screen holds in tab order, so one comparison shows
 * both the attached screen and the empty ones.
 */
#include "DanteSetupTestSupport.h"
#include "DeviceSetupTestObjects.h"
#include "gui/dialogs/XDanteDeviceSetupGeneralScreen.h"
#include "gui/dialogs/XDeviceForceDanteSetupDialog.h"
#include "gui/dialogs/XDeviceSetupDialog.h"
#include "gui/dialogs/XDeviceSetupForceDanteNetworkScreen.h"
#include "gui/dialogs/XDeviceSetupNetworkScreen.h"
#include "gui/dialogs/XDeviceWithDanteSetupDialog.h"
#include "gui/dialogs/XDanteDeviceSetupScreen.h"

namespace
{
    using Kind = DantePhysicalDevice::Kind;

    /** The device each device screen of a dialog is attached to, in tab order. */
    juce::Array<XPhysicalDevice*> attachedDevices (DeviceSetupTabbedDialog& dialog)
    {
        // Empty screens add a null, so positions stay fixed; tabs with another type of screen are
        // skipped. Indexes therefore count device screens, not tabs.
        juce::Array<XPhysicalDevice*> devices;

        for (int tab = 0; tab < dialog.getNumTabs(); ++tab)
            if (auto* screen = dynamic_cast<XDeviceSetupScreen*> (&dialog.getScreen (tab)))
                devices.add (screen->XgetPhysicalDevice());

        return devices;
    }

    /** The Dante device each Dante screen holds, in tab order. */
    juce::Array<XDanteConnectionDetailDevice*> heldDanteDevices (DeviceSetupTabbedDialog& dialog)
    {
        // Index 0 is the first Dante screen, not the dialog's first tab: the channel tab's device
        // shows up at index 3.
        juce::Array<XDanteConnectionDetailDevice*> devices;

        for (int tab = 0; tab < dialog.getNumTabs(); ++tab)
            if (auto* screen = dynamic_cast<XDanteDeviceSetupScreen*> (&dialog.getScreen (tab)))
                devices.add (screen->XgetDevice());

        return devices;
    }

    /** Tells whether the component it watches has gone. */
    struct DestructionWatch final : public XComponentDestroyedListener
    {
        explicit DestructionWatch (XComponent* c) : watched (c)   { watched->XaddComponentDestroyedListener (this); }
        // After destruction the watched pointer dangles, so the listener is removed only while the
        // component is still alive. Without the removal, a surviving component would later call a
        // dead listener.
        ~DestructionWatch() override                              { if (! destroyed) watched->XremoveComponentDestroyedListener (this); }
        void XcomponentDestroyed (XComponent*) override           { destroyed = true; }

        XComponent* watched;
        bool destroyed = false;
    };

    class RecordingResults final : public XModalDialogResultListener
    {
    public:
        // Calls are collected rather than overwritten, so a result reported twice would show up as
        // a second pair.
        void XmodalDialogResultCallback (int resultId, int modalResult) override { results.emplace_back (resultId, modalResult); }

        std::vector<std::pair<int, int>> results;
    };

    class DeviceSetupDialogs : public DanteSetupTest
    {
    protected:
        void open (XDeviceSetupDialog& dialog, XPhysicalDevice* device)
        {
            // Both calls are needed in this order: the first stores the device, the second
            // attaches it to the screen of the current tab.
            dialog.setPhysicalDevice (device);
            dialog.XupdateCurrentScreen();
        }

        // The two devices offer different network features, so the network screen's height tells
        // which one it was laid out for. As fixture members they outlive the dialogs made in the
        // tests.
        XCompactSetupDevice deviceA { "CHECK_CLOCK=\"TRUE\" NET_TEST=\"TRUE\" SET_NET=\"TRUE\"", "Alpha" };
        XCompactSetupDevice deviceB { "CHECK_CLOCK=\"TRUE\"", "Bravo" };
    };
}

//==============================================================================
TEST_F (DeviceSetupDialogs, EachDialogHasItsTabsAndTheSharedFrame)
{
    XDeviceSetupDialog plain;
    XDeviceWithDanteSetupDialog withDante;
    XDeviceForceDanteSetupDialog forced;

    const std::pair<DeviceSetupTabbedDialog*, juce::StringArray> cases[] {
        { &plain, { "GUI row 214", "GUI row 215", "GUI row 674", "GUI row 102" } },
        { &withDante, { "GUI row 214", "GUI row 215", "GUI row 674", "GUI row 102",
                        "GUI row 186", "GUI row 187", "GUI row 354", "GUI row 190" } },
        { &forced, { "GUI row 214", "GUI row 215", "GUI row 674", "GUI row 102", "GUI row 187" } },
    };

    for (const auto& [dialog, tabs] : cases)
    {
        SCOPED_TRACE (tabs.size());
        EXPECT_EQ (dialog->getTabNames(), tabs);
        EXPECT_EQ (dialog->getTabBarDepth(), 25);
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 600, 460));
        EXPECT_EQ (dialog->getDoneButton().getButtonText(), "GUI row 219");
        EXPECT_EQ (dialog->getDoneButton().getBounds(), juce::Rectangle<int> (263, 416, 70, 30));
        // Widths follow the dialog: 600 gives a scroll window of 596 and a screen of 576, so a
        // screen is 24 narrower than its dialog.
        EXPECT_EQ (dialog->getScrollWindow (1).getWidth(), 596);
        EXPECT_EQ (dialog->getScrollWindow (1).getHeight(), 381);
        EXPECT_EQ (dialog->getScreen (1).getWidth(), 576);
        EXPECT_EQ (dialog->XgetRememberedTab(), -1);

        dialog->setSize (700, 500);
        // 700 - 24 = 676.
        EXPECT_EQ (dialog->getScreen (0).getWidth(), 676);
        dialog->setSize (500, 500);
        // 500 - 24 would be 476, but a screen doesn't get narrower than 480. The last tab is read
        // here and the first one above, so a resize has to reach hidden tabs too.
        EXPECT_EQ (dialog->getScreen (tabs.size() - 1).getWidth(), 480) << "not 476";
    }

    EXPECT_NE (dynamic_cast<XDeviceSetupNetworkScreen*> (&plain.getScreen (XDeviceSetupDialog::networkTab)), nullptr);
    EXPECT_NE (dynamic_cast<XDeviceSetupForceDanteNetworkScreen*> (&forced.getScreen (XDeviceForceDanteSetupDialog::danteNetworkTab)), nullptr);
    // Tab 1 has the same title in each dialog, but each dialog needs its own screen, since a
    // screen holds one device at a time.
    EXPECT_NE (&plain.getScreen (1), &forced.getScreen (1)) << "no screen is shared";
}

TEST_F (DeviceSetupDialogs, TheDialogReopensOnItsTabWithOnlyThatScreenAttached)
{
    XDeviceSetupDialog dialog;
    open (dialog, deviceA.device.get());
    EXPECT_EQ (attachedDevices (dialog), juce::Array<XPhysicalDevice*> ({ deviceA.device.get(), nullptr, nullptr, nullptr }));

    dialog.setCurrentTabIndex (XDeviceSetupDialog::networkTab);
    EXPECT_EQ (attachedDevices (dialog), juce::Array<XPhysicalDevice*> ({ nullptr, deviceA.device.get(), nullptr, nullptr }));

    // "Done" is pressed by calling the handler directly, so the dialog needs no window.
    dialog.buttonClicked (&dialog.getDoneButton());
    EXPECT_EQ (dialog.XgetPhysicalDevice(), nullptr);
    EXPECT_EQ (dialog.XgetRememberedTab(), -1);
    EXPECT_EQ (attachedDevices (dialog), juce::Array<XPhysicalDevice*> ({ nullptr, nullptr, nullptr, nullptr }));

    // Idle, a tab change attaches nothing.
    dialog.setCurrentTabIndex (XDeviceSetupDialog::resourceTab);
    // This leaves the idle dialog on the network tab, the tab the next opening must start on.
    dialog.setCurrentTabIndex (XDeviceSetupDialog::networkTab);
    EXPECT_EQ (dialog.XgetRememberedTab(), -1);

    open (dialog, deviceB.device.get());
    EXPECT_EQ (dialog.getCurrentTabIndex(), (int) XDeviceSetupDialog::networkTab);
    EXPECT_EQ (attachedDevices (dialog), juce::Array<XPhysicalDevice*> ({ nullptr, deviceB.device.get(), nullptr, nullptr }));
    // The screen last showed the other device, so this height also proves that the sections were
    // rebuilt on attaching.
    EXPECT_EQ (dialog.getScreen (1).getHeight(), 10 + 190 + 190) << "laid out for B's sections";

    // Detaches the device while both it and the dialog are still alive.
    dialog.XreleaseCurrentScreen();
}

TEST_F (DeviceSetupDialogs, DoneOutsideADialogWindowReportsZeroToTheDialogsListeners)
{
    XDeviceSetupDialog dialog;
    RecordingResults listener;
    dialog.XaddResultListener (&listener);
    // The id comes back as the first number of the reported pair, with 0 as the modal result.
    dialog.XsetResultId (4);
    open (dialog, deviceA.device.get());

    dialog.buttonClicked (&dialog.getDoneButton());
    EXPECT_EQ (listener.results, (std::vector<std::pair<int, int>> { { 4, 0 } }));
    EXPECT_EQ (attachedDevices (dialog)[0], nullptr);
}

TEST_F (DeviceSetupDialogs, ADeviceDestroyedWhileOpenIsNeverAttachedAgain)
{
    XDeviceSetupDialog plain;
    XDeviceForceDanteSetupDialog forced;

    // The casts give the list one element type. Opening is done on the concrete dialogs below,
    // everything else through the shared base.
    for (DeviceSetupTabbedDialog* dialog : { (DeviceSetupTabbedDialog*) &plain, (DeviceSetupTabbedDialog*) &forced })
    {
        // Made inside the loop, so each dialog gets a device of its own to lose.
        XCompactSetupDevice doomed { "CHECK_CLOCK=\"TRUE\" SET_NET=\"TRUE\"" };

        if (dialog == &plain)
        {
            plain.setPhysicalDevice (doomed.device.get());
            plain.XupdateCurrentScreen();
        }
        else
        {
            forced.setPhysicalDevice (doomed.device.get());
            forced.XupdateCurrentScreen();
        }

        dialog->setCurrentTabIndex (1);
        // The device goes while the screen of tab 1 holds it, so both the dialog and that screen
        // have to drop their pointers.
        doomed.device.reset();

        EXPECT_EQ (dialog->XgetPhysicalDevice(), nullptr);
        EXPECT_EQ (dialog->XgetRememberedTab(), -1);

        // Under ASan a destroyed device handed to a screen fails here.
        dialog->setCurrentTabIndex (dialog->getNumTabs() - 1);
        dialog->setCurrentTabIndex (0);

        for (auto* device : attachedDevices (*dialog))
            EXPECT_EQ (device, nullptr);

        // "Done" must also work when there is no device left to detach.
        dialog->buttonClicked (&dialog->getDoneButton());
    }
}

//==============================================================================
TEST_F (DeviceSetupDialogs, TheDanteTabsGetANewWorkingDeviceForEachOpening)
{
    XDeviceWithDanteSetupDialog dialog;
    DantePhysicalDevice host (Kind::compact);

    dialog.XsetPhysicalDevice (host.get());
    auto* first = dialog.getWorkingDevice();
    ASSERT_NE (first, nullptr);
    // The mapping is declared in terms of the base type, hence the cast before comparing
    // addresses.
    EXPECT_EQ (first->getMappedPhysicalDevice(), static_cast<DiscoveredDevice*> (host.get()));
    EXPECT_EQ (attachedDevices (dialog)[0], host.get());

    dialog.setCurrentTabIndex (XDeviceWithDanteSetupDialog::danteGeneralTab);
    EXPECT_EQ (attachedDevices (dialog)[0], nullptr);
    EXPECT_EQ (heldDanteDevices (dialog),
               juce::Array<XDanteConnectionDetailDevice*> ({ first, nullptr, nullptr, nullptr })) << "the working device, not the physical one";

    auto& danteGeneral = dynamic_cast<XDanteDeviceSetupGeneralScreen&> (dialog.getScreen (XDeviceWithDanteSetupDialog::danteGeneralTab));
    EXPECT_FALSE (danteGeneral.isNameChangeable()) << "the interface of a host device: not standalone";

    // The watch has to be in place before the next opening destroys this device. A flag is used
    // because comparing pointers proves nothing: the new device could be given the same address.
    DestructionWatch firstWatch (first);
    // Opening again with the same host while the Dante general tab is current replaces the working
    // device, and that tab's screen must hold the new one at once.
    dialog.XsetPhysicalDevice (host.get());
    EXPECT_TRUE (firstWatch.destroyed);
    auto* second = dialog.getWorkingDevice();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (heldDanteDevices (dialog)[0], second);

    dialog.setCurrentTabIndex (XDeviceWithDanteSetupDialog::danteChannelTab);
    // Moving between Dante tabs keeps the same working device; only the screen that holds it
    // changes.
    EXPECT_EQ (heldDanteDevices (dialog), juce::Array<XDanteConnectionDetailDevice*> ({ nullptr, nullptr, nullptr, second }));

    DestructionWatch secondWatch (second);
    dialog.buttonClicked (&dialog.getDoneButton());
    // The dialog gives up its working device on "Done", not just when it is destroyed or opened
    // again.
    EXPECT_TRUE (secondWatch.destroyed);
    EXPECT_EQ (dialog.getWorkingDevice(), nullptr);
    EXPECT_EQ (heldDanteDevices (dialog), juce::Array<XDanteConnectionDetailDevice*> ({ nullptr, nullptr, nullptr, nullptr }));

    // Idle: no working device, no attachment.
    dialog.setCurrentTabIndex (XDeviceWithDanteSetupDialog::danteNetworkTab);
    EXPECT_EQ (dialog.XgetRememberedTab(), -1);
}

TEST_F (DeviceSetupDialogs, AHostDeviceDestroyedWhileTheDanteDialogIsOpenIsForgotten)
{
    XDeviceWithDanteSetupDialog dialog;
    // Held by pointer so that the test can destroy the host while the dialog is open.
    auto host = std::make_unique<DantePhysicalDevice> (Kind::rack);

    dialog.XsetPhysicalDevice (host->get());
    dialog.setCurrentTabIndex (XDeviceWithDanteSetupDialog::networkTab);
    host.reset();

    EXPECT_EQ (dialog.XgetPhysicalDevice(), nullptr);
    // One device tab and one Dante tab are visited, since each group of screens is filled in its
    // own way and either could bring back a stale pointer.
    dialog.setCurrentTabIndex (XDeviceWithDanteSetupDialog::generalTab);
    dialog.setCurrentTabIndex (XDeviceWithDanteSetupDialog::danteConfigTab);

    for (auto* device : attachedDevices (dialog))
        EXPECT_EQ (device, nullptr);

    EXPECT_EQ (heldDanteDevices (dialog), juce::Array<XDanteConnectionDetailDevice*> ({ nullptr, nullptr, nullptr, nullptr }));
    dialog.buttonClicked (&dialog.getDoneButton());
}
