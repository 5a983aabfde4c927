/*
 * Keeps one of three screens attached to the serial bridge and moves that attachment as the user
 * changes tabs. physicalDevice is the bridge to attach and attachedTab records which screen has
 * it. Setting the bridge alone attaches nothing: XupdateCurrentScreen has to follow, and after
 * that currentTabChanged takes over until the release.
 */
#include "gui/dialogs/XIP232DeviceSetupDialog.h"

#include "foundation/XTextLookup.h"
#include "gui/dialogs/TabbedSetupDialogLayout.h"
#include "gui/dialogs/XIP232DeviceSetupGeneralScreen.h"
#include "gui/dialogs/XIP232DeviceSetupNetworkScreen.h"
#include "gui/dialogs/XIP232DeviceSetupSerialScreen.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    constexpr int doneTextRow = 219;
    // In the order of the Tab enum, as the index is the tab number.
    constexpr int tabCaptionRows[] = { 214, 215, 605 };
}

XIP232DeviceSetupDialog::XIP232DeviceSetupDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    static_assert (std::size (tabCaptionRows) == numTabs);

    screens[generalTab] = std::make_unique<XIP232DeviceSetupGeneralScreen>();
    screens[networkTab] = std::make_unique<XIP232DeviceSetupNetworkScreen>();
    screens[serialTab] = std::make_unique<XIP232DeviceSetupSerialScreen>();

    for (size_t tab = 0; tab < numTabs; ++tab)
    {
        scrollWindows[tab] = std::make_unique<XScrollWindow>();
        // The false leaves ownership of the screen with the screens array.
        scrollWindows[tab]->setViewedComponent (screens[tab].get(), false);
    }

    doneButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (doneTextRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    for (int tab = 0; tab < numTabs; ++tab)
        addTab (XTextLookup::XgetInstance().XgetGUIText (tabCaptionRows[tab]), XDeviceSetupScreen::background,
                scrollWindows[(size_t) tab].get(), false);

    // Both calls can run resized, which passes every scroll window and screen to the layout, so
    // they come after the arrays are filled.
    setTabBarDepth (tabDepth);
    setSize (initialWidth, initialHeight);
}

XIP232DeviceSetupDialog::~XIP232DeviceSetupDialog()
{
    // Forgetting the bridge first ends the listening and makes any tab change reported by
    // clearTabs return early. The tabs are cleared while the scroll windows they show still exist.
    setPhysicalDevice (nullptr);
    clearTabs();
}

//==============================================================================
void XIP232DeviceSetupDialog::setPhysicalDevice (XPhysicalDevice* device)
{
    // The old bridge is left before the pointer is overwritten, so the dialog listens to one
    // bridge at most, even when the same one is set again.
    if (physicalDevice != nullptr)
        physicalDevice->XremoveComponentDestroyedListener (this);

    physicalDevice = device;

    if (physicalDevice != nullptr)
        physicalDevice->XaddComponentDestroyedListener (this);
}

void XIP232DeviceSetupDialog::XcomponentDestroyed (XComponent* component)
{
    // The attached screen has let go already, as a status listener of the device.
    if (component != nullptr && component == physicalDevice)
        physicalDevice = nullptr;
}

void XIP232DeviceSetupDialog::XupdateCurrentScreen()
{
    attachedTab = getCurrentTabIndex();
    attachScreen (attachedTab);
}

void XIP232DeviceSetupDialog::XreleaseCurrentScreen()
{
    // The screen is detached before the bridge is forgotten; -1 then records that no screen is
    // attached.
    detachScreen (getCurrentTabIndex());
    setPhysicalDevice (nullptr);
    attachedTab = -1;
}

void XIP232DeviceSetupDialog::attachScreen (int tab)
{
    // The range check also turns away -1, the index used when no tab is attached.
    if (physicalDevice != nullptr && juce::isPositiveAndBelow (tab, (int) numTabs))
        screens[(size_t) tab]->XsetPhysicalDevice (physicalDevice);
}

void XIP232DeviceSetupDialog::detachScreen (int tab)
{
    if (juce::isPositiveAndBelow (tab, (int) numTabs))
        screens[(size_t) tab]->XclearPhysicalDevice();
}

//==============================================================================
void XIP232DeviceSetupDialog::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // Adding the first tab in the constructor also reports a change; with no bridge set,
    // attachedTab stays -1.
    if (physicalDevice == nullptr)
        return;

    // The old screen lets go before the new one attaches. Going from General to Serial Interface
    // clears screen 0, sets attachedTab to 2 and attaches screen 2.
    detachScreen (attachedTab);
    attachedTab = newCurrentTabIndex;
    attachScreen (attachedTab);
}

void XIP232DeviceSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    // Releases before ending, so the dialog no longer holds the bridge when it closes.
    XreleaseCurrentScreen();
    XendDialog (*this, 0);
}

void XIP232DeviceSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    // Drawn after the base's painting, which would otherwise cover the outline.
    TabbedSetupDialogLayout::paintOutline (g, getLocalBounds());
}

void XIP232DeviceSetupDialog::resized()
{
    // The base arranges the tab bar and the current content first; the shared layout then sets the
    // final bounds, for hidden tabs too.
    juce::TabbedComponent::resized();
    TabbedSetupDialogLayout::placeDoneButton (doneButton, getWidth(), getHeight());

    for (size_t tab = 0; tab < numTabs; ++tab)
        TabbedSetupDialogLayout::layOutTab (scrollWindows[tab].get(), screens[tab].get(), getWidth(), getHeight());
}
