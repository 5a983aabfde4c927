/*
 * Ties a screen to one device through two registrations, change broadcasts and status
 * notifications, which are made together and removed together in detach.
 */
#include "gui/dialogs/XDeviceSetupScreen.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "proxies/XPhysicalDevice.h"

XDeviceSetupScreen::~XDeviceSetupScreen()
{
    // Calls detach directly, since a derived class's XclearPhysicalDevice can no longer run here.
    detach();
}

void XDeviceSetupScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    jassert (device != nullptr);
    // Detaching first also keeps a device that is attached twice from being registered twice.
    detach();

    if (device == nullptr)
        return;

    physicalDevice = device;
    physicalDevice->addChangeListener (this);
    physicalDevice->XaddStatusListener (this);
}

void XDeviceSetupScreen::XclearPhysicalDevice()
{
    detach();
}

void XDeviceSetupScreen::detach()
{
    // Makes a repeated detach harmless.
    if (physicalDevice == nullptr)
        return;

    physicalDevice->removeChangeListener (this);
    physicalDevice->XremoveStatusListener (this);
    physicalDevice = nullptr;
}

// Goes through the virtual XclearPhysicalDevice, so a derived screen can drop its own state as
// well.
void XDeviceSetupScreen::XphysicalDeviceDeleted (DiscoveredDevice* device)
{
    // The device is half destroyed: only let go of it.
    if (physicalDevice != nullptr && device == static_cast<DiscoveredDevice*> (physicalDevice))
        XclearPhysicalDevice();
}

bool XDeviceSetupScreen::isDeviceOnline() const
{
    return physicalDevice != nullptr && physicalDevice->XisDeviceOnline();
}

