/*
 * Passes one device model from tab to tab so that a single screen shows it. The model is either
 * the caller's, kept in directDevice, or one made here for a discovered device and owned by
 * workingDevice; heldDevice() picks between them. attachToCurrentTab() and currentTabChanged()
 * move it, and holderIndex records which screen has it, or -1 for none. setDirectDevice() and
 * setSourceDevice() also register for the device's destruction, upon which XcomponentDestroyed()
 * drops the pointers.
 */
#include "gui/dialogs/XDanteDeviceSetupDialog.h"

#include "devices/XDanteConnectionDetailDevice.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/TabbedSetupDialogLayout.h"
#include "gui/dialogs/XDanteDeviceSetupChannelScreen.h"
#include "gui/dialogs/XDanteDeviceSetupConfigScreen.h"
#include "gui/dialogs/XDanteDeviceSetupGeneralScreen.h"
#include "gui/dialogs/XDanteDeviceSetupNetworkScreen.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    constexpr int detailDeviceTypeID = 702000;
    constexpr int doneTextRow = 219;
    // In the order of the Tab enum, so 354 captions configTab. The static_assert in the
    // constructor checks the count, not the order.
    constexpr int tabCaptionRows[] = { 186, 187, 354, 190 };
}

XDanteDeviceSetupDialog::XDanteDeviceSetupDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    static_assert (std::size (tabCaptionRows) == numTabs);

    setTabBarDepth (tabDepth);

    screens[generalTab] = std::make_unique<XDanteDeviceSetupGeneralScreen>();
    screens[networkTab] = std::make_unique<XDanteDeviceSetupNetworkScreen>();
    screens[configTab] = std::make_unique<XDanteDeviceSetupConfigScreen>();
    screens[channelTab] = std::make_unique<XDanteDeviceSetupChannelScreen>();

    for (int tab = 0; tab < numTabs; ++tab)
    {
        auto& window = scrollWindows[(size_t) tab];
        window = std::make_unique<XScrollWindow>();
        // Ownership stays with the two unique_ptr arrays: the false arguments keep the scroll
        // window and the tab component from deleting what they show.
        window->setViewedComponent (screens[(size_t) tab].get(), false);
        addTab (XTextLookup::XgetInstance().XgetGUIText (tabCaptionRows[tab]), XDanteDeviceSetupScreen::background,
                window.get(), false);
    }

    doneButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (doneTextRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    // Comes after the loop, because resized() lays out the scroll windows and screens made in it.
    setSize (initialWidth, initialHeight);
}

XDanteDeviceSetupDialog::~XDanteDeviceSetupDialog()
{
    XclearDanteDevice();
    // Takes the scroll windows out of the tab component while they still exist, as members are
    // destroyed before the base class.
    clearTabs();
}

//==============================================================================
void XDanteDeviceSetupDialog::XsetDanteDevice (XPhysicalDevice* physicalDevice)
{
    setDirectDevice (nullptr);
    setSourceDevice (physicalDevice);

    auto* discovered = physicalDevice != nullptr ? static_cast<DiscoveredDevice*> (physicalDevice) : nullptr;
    auto made = XBaseObject::XcreateObject (detailDeviceTypeID, nullptr, discovered);
    std::unique_ptr<XDanteConnectionDetailDevice> device;

    // The type is tested before release(), so an object of another type stays with made and is
    // deleted on return; workingDevice then becomes null and no screen counts as holder.
    if (dynamic_cast<XDanteConnectionDetailDevice*> (made.get()) != nullptr)
        device.reset (static_cast<XDanteConnectionDetailDevice*> (made.release()));

    // The screen holding the old one lets go as it is destroyed.
    workingDevice = std::move (device);

    if (workingDevice != nullptr)
        attachToCurrentTab (workingDevice.get());
    else
        holderIndex = -1;
}

// The device must not be the dialog's own working device, which is deleted here.
void XDanteDeviceSetupDialog::XsetDanteDeviceObject (XDanteConnectionDetailDevice* device)
{
    setSourceDevice (nullptr);
    setDirectDevice (device);
    workingDevice.reset();

    if (device != nullptr)
    {
        attachToCurrentTab (device);
    }
    else
    {
        // The caller's device lives on, so the screen has to be told to let go of it.
        if (juce::isPositiveAndBelow (holderIndex, (int) numTabs))
            screens[(size_t) holderIndex]->XclearDevice();

        holderIndex = -1;
    }
}

void XDanteDeviceSetupDialog::XclearDanteDevice()
{
    if (juce::isPositiveAndBelow (holderIndex, (int) numTabs))
        screens[(size_t) holderIndex]->XclearDevice();

    // XcomponentDestroyed() resets holderIndex without touching a screen, so the current tab is
    // cleared whatever the index says. Both calls come before workingDevice.reset(), while the
    // device still exists.
    if (auto current = getCurrentTabIndex(); juce::isPositiveAndBelow (current, (int) numTabs))
        screens[(size_t) current]->XclearDevice();

    holderIndex = -1;
    setDirectDevice (nullptr);
    setSourceDevice (nullptr);
    workingDevice.reset();
}

XDanteConnectionDetailDevice* XDanteDeviceSetupDialog::heldDevice() const
{
    return directDevice != nullptr ? directDevice : workingDevice.get();
}

void XDanteDeviceSetupDialog::attachToCurrentTab (XDanteConnectionDetailDevice* device)
{
    const auto current = getCurrentTabIndex();

    // When the current tab is already the holder it is not cleared here; its XsetDevice() replaces
    // the device.
    if (holderIndex != current && juce::isPositiveAndBelow (holderIndex, (int) numTabs))
        screens[(size_t) holderIndex]->XclearDevice();

    holderIndex = current;

    if (juce::isPositiveAndBelow (current, (int) numTabs))
        screens[(size_t) current]->XsetDevice (device, true);
}

//==============================================================================
void XDanteDeviceSetupDialog::setDirectDevice (XDanteConnectionDetailDevice* device)
{
    // Removing before adding keeps a single registration even if the same device is set again.
    if (watchedDirect != nullptr)
        watchedDirect->XremoveComponentDestroyedListener (this);

    directDevice = device;
    watchedDirect = device;

    if (watchedDirect != nullptr)
        watchedDirect->XaddComponentDestroyedListener (this);
}

void XDanteDeviceSetupDialog::setSourceDevice (XPhysicalDevice* device)
{
    if (watchedSource != nullptr)
        watchedSource->XremoveComponentDestroyedListener (this);

    sourceDevice = device;
    watchedSource = device;

    if (watchedSource != nullptr)
        watchedSource->XaddComponentDestroyedListener (this);
}

void XDanteDeviceSetupDialog::XcomponentDestroyed (XComponent* component)
{
    // An unset watch is null too, so a null component would match it below.
    if (component == nullptr)
        return;

    // The pointers are cleared directly, since setDirectDevice() would call into the object being
    // destroyed.
    if (component == watchedDirect)
    {
        // The screen holding it lets go on its own.
        directDevice = nullptr;
        watchedDirect = nullptr;
        holderIndex = -1;
    }

    if (component == watchedSource)
    {
        // The working device unmaps itself from it; it stays, showing no values.
        sourceDevice = nullptr;
        watchedSource = nullptr;
    }
}

//==============================================================================
void XDanteDeviceSetupDialog::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    auto* device = heldDevice();

    if (device == nullptr)
        return;

    // Going from the general to the channel tab clears screen 0, then sets holderIndex to 3 and
    // fills screen 3.
    if (juce::isPositiveAndBelow (holderIndex, (int) numTabs))
        screens[(size_t) holderIndex]->XclearDevice();

    holderIndex = newCurrentTabIndex;

    if (juce::isPositiveAndBelow (newCurrentTabIndex, (int) numTabs))
        screens[(size_t) newCurrentTabIndex]->XsetDevice (device, true);
}

void XDanteDeviceSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    XclearDanteDevice();
    XendDialog (*this, 0);
}

void XDanteDeviceSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    TabbedSetupDialogLayout::paintOutline (g, getLocalBounds());
}

void XDanteDeviceSetupDialog::resized()
{
    // The base class goes first, so the placement below has the last word.
    juce::TabbedComponent::resized();
    TabbedSetupDialogLayout::placeDoneButton (doneButton, getWidth(), getHeight());

    for (size_t tab = 0; tab < numTabs; ++tab)
        TabbedSetupDialogLayout::layOutTab (scrollWindows[tab].get(), screens[tab].get(), getWidth(), getHeight());
}
