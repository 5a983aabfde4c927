/*
 * Passes one device around a row of tab screens so that only the current tab's screen holds it.
 * Tabs are added first, then setPhysicalDevice stores and watches the device and attachCurrentTab
 * hands it to a screen. From then on rememberedTab names the attached screen, and a tab change
 * detaches that one before it attaches the next. XreleaseCurrentScreen undoes all this before the
 * dialog ends. The scrollWindows and screens lists grow together in tab order, so a tab index
 * picks from both.
 */
#include "gui/dialogs/DeviceSetupTabbedDialog.h"
#include "gui/dialogs/TabbedSetupDialogLayout.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDanteDeviceSetupScreen.h"
#include "gui/dialogs/XDeviceSetupCardConfigScreen.h"
#include "gui/dialogs/XDeviceSetupGeneralScreen.h"
#include "gui/dialogs/XDeviceSetupNetworkScreen.h"
#include "gui/dialogs/XDeviceSetupResourceScreen.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    constexpr int doneTextRow = 219;
}

DeviceSetupTabbedDialog::DeviceSetupTabbedDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    doneButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (doneTextRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    setTabBarDepth (tabDepth);
    // This calls resized at once, while there are no screens, so only the tab bar and the Done
    // button are laid out here.
    setSize (initialWidth, initialHeight);
}

DeviceSetupTabbedDialog::~DeviceSetupTabbedDialog()
{
    // Unregisters the dialog, so the device does not later notify a listener that is gone.
    setPhysicalDevice (nullptr);

    // The tabbed component only refers to its contents; the screens detach as they go.
    clearTabs();
}

void DeviceSetupTabbedDialog::addDeviceScreenTabs()
{
    addScreenTab (214, std::make_unique<XDeviceSetupGeneralScreen>());
    addScreenTab (215, std::make_unique<XDeviceSetupNetworkScreen>());
    addScreenTab (674, std::make_unique<XDeviceSetupCardConfigScreen>());
    addScreenTab (102, std::make_unique<XDeviceSetupResourceScreen>());
}

void DeviceSetupTabbedDialog::addScreenTab (int captionRow, std::unique_ptr<juce::Component> screen)
{
    // Once set the flag stays set; isInUse then also asks for a Dante device.
    hasDanteScreens = hasDanteScreens || dynamic_cast<XDanteDeviceSetupScreen*> (screen.get()) != nullptr;

    auto window = std::make_unique<XScrollWindow>();
    // The false here and in addTab leaves ownership with the two lists below.
    window->setViewedComponent (screen.get(), false);
    addTab (XTextLookup::XgetInstance().XgetGUIText (captionRow), XDialogScreenLook::background, window.get(), false);

    scrollWindows.push_back (std::move (window));
    screens.push_back (std::move (screen));
    // The screen joined the lists only after addTab, so this is the first layout that reaches it.
    resized();
}

//==============================================================================
void DeviceSetupTabbedDialog::setPhysicalDevice (XPhysicalDevice* device)
{
    // Removing before adding keeps a single registration even when the same device is set again.
    if (watchedDevice != nullptr)
        watchedDevice->XremoveComponentDestroyedListener (this);

    physicalDevice = device;
    watchedDevice = device;

    if (watchedDevice != nullptr)
        watchedDevice->XaddComponentDestroyedListener (this);
}

void DeviceSetupTabbedDialog::XcomponentDestroyed (XComponent* component)
{
    // The attached screen has let go already, through the device's deletion notice.
    if (component != nullptr && component == watchedDevice)
    {
        physicalDevice = nullptr;
        watchedDevice = nullptr;
        // An index of -1 fails the range check in detachScreen, so the next attachCurrentTab has
        // nothing to detach.
        rememberedTab = -1;
    }
}

bool DeviceSetupTabbedDialog::isInUse() const
{
    return physicalDevice != nullptr && (! hasDanteScreens || getDanteDevice() != nullptr);
}

void DeviceSetupTabbedDialog::attachScreen (int tab)
{
    if (! juce::isPositiveAndBelow (tab, (int) screens.size()))
        return;

    auto* screen = screens[(size_t) tab].get();

    if (auto* deviceScreen = dynamic_cast<XDeviceSetupScreen*> (screen))
    {
        if (physicalDevice != nullptr)
            deviceScreen->XsetPhysicalDevice (physicalDevice);
    }
    else if (auto* danteScreen = dynamic_cast<XDanteDeviceSetupScreen*> (screen))
    {
        if (auto* dante = getDanteDevice())
            danteScreen->XsetDevice (dante, false);
    }
}

void DeviceSetupTabbedDialog::detachScreen (int tab)
{
    if (! juce::isPositiveAndBelow (tab, (int) screens.size()))
        return;

    auto* screen = screens[(size_t) tab].get();

    if (auto* deviceScreen = dynamic_cast<XDeviceSetupScreen*> (screen))
        deviceScreen->XclearPhysicalDevice();
    else if (auto* danteScreen = dynamic_cast<XDanteDeviceSetupScreen*> (screen))
        danteScreen->XclearDevice();
}

void DeviceSetupTabbedDialog::attachCurrentTab()
{
    const int current = getCurrentTabIndex();

    // With tab 2 remembered and tab 0 current, screen 2 lets go first. If the tab is the same, its
    // screen is simply attached again, which hands it a newly set device.
    if (rememberedTab != current)
        detachScreen (rememberedTab);

    rememberedTab = current;
    attachScreen (current);
}

void DeviceSetupTabbedDialog::XreleaseCurrentScreen()
{
    // The two indices can differ, because a tab change while the dialog is not in use leaves
    // rememberedTab alone. Both screens are then detached.
    if (rememberedTab != getCurrentTabIndex())
        detachScreen (rememberedTab);

    detachScreen (getCurrentTabIndex());
    rememberedTab = -1;
    setPhysicalDevice (nullptr);
}

//==============================================================================
void DeviceSetupTabbedDialog::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // JUCE selects the first tab as it is added, before its screen is in the list; no device is
    // set then, so that call ends here.
    if (! isInUse())
        return;

    detachScreen (rememberedTab);
    rememberedTab = newCurrentTabIndex;
    attachScreen (newCurrentTabIndex);
}

void DeviceSetupTabbedDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    // Releasing comes first, so the ended dialog no longer holds or watches the device.
    XreleaseCurrentScreen();
    XendDialog (*this, 0);
}

void DeviceSetupTabbedDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    TabbedSetupDialogLayout::paintOutline (g, getLocalBounds());
}

void DeviceSetupTabbedDialog::resized()
{
    juce::TabbedComponent::resized();
    TabbedSetupDialogLayout::placeDoneButton (doneButton, getWidth(), getHeight());

    for (size_t tab = 0; tab < screens.size(); ++tab)
        TabbedSetupDialogLayout::layOutTab (scrollWindows[tab].get(), screens[tab].get(), getWidth(), getHeight());
}
