/*
 * Pairs the physical device with a Dante model made anew for each opening, so the device tabs and
 * the Dante tabs can be shown in one dialog. The model has to be in place before a tab is
 * attached, because getDanteDevice hands it out, and has to outlast the screen's release.
 */
#include "gui/dialogs/XDeviceWithDanteSetupDialog.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/dialogs/XDanteDeviceSetupChannelScreen.h"
#include "gui/dialogs/XDanteDeviceSetupConfigScreen.h"
#include "gui/dialogs/XDanteDeviceSetupGeneralScreen.h"
#include "gui/dialogs/XDanteDeviceSetupNetworkScreen.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    constexpr int detailDeviceTypeID = 702000;
}

XDeviceWithDanteSetupDialog::XDeviceWithDanteSetupDialog()
{
    // The device tabs come first and the Dante tabs follow in the order of the Tab enum.
    addDeviceScreenTabs();
    addScreenTab (186, std::make_unique<XDanteDeviceSetupGeneralScreen>());
    addScreenTab (187, std::make_unique<XDanteDeviceSetupNetworkScreen>());
    addScreenTab (354, std::make_unique<XDanteDeviceSetupConfigScreen>());
    addScreenTab (190, std::make_unique<XDanteDeviceSetupChannelScreen>());
}

XDeviceWithDanteSetupDialog::~XDeviceWithDanteSetupDialog()
{
    // Runs while workingDevice still exists, so the screen lets go before the model is deleted.
    XreleaseCurrentScreen();
}

void XDeviceWithDanteSetupDialog::XsetPhysicalDevice (XPhysicalDevice* device)
{
    setPhysicalDevice (device);

    auto* source = device != nullptr ? static_cast<DiscoveredDevice*> (device) : nullptr;
    auto made = XBaseObject::XcreateObject (detailDeviceTypeID, nullptr, source);
    std::unique_ptr<XDanteConnectionDetailDevice> working;

    // Ownership moves only after the type check; an object of another type stays with made and is
    // deleted when this method returns.
    if (dynamic_cast<XDanteConnectionDetailDevice*> (made.get()) != nullptr)
        working.reset (static_cast<XDanteConnectionDetailDevice*> (made.release()));

    // A Dante screen holding the old one lets go as it is destroyed.
    workingDevice = std::move (working);

    // If the model could not be made, the device is still remembered but no screen is attached.
    if (device != nullptr && workingDevice != nullptr)
        attachCurrentTab();
}

void XDeviceWithDanteSetupDialog::XreleaseCurrentScreen()
{
    // The order matters: the screen lets go before the model it may be showing is deleted.
    DeviceSetupTabbedDialog::XreleaseCurrentScreen();
    workingDevice.reset();
}
