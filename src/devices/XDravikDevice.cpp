/*
 * Forwards the physical device, null by default, to the base constructor.
 */
#include "devices/XDravikDevice.h"

XDravikDevice::XDravikDevice (DiscoveredDevice* physicalDevice)
    : XHalvoranDevice (physicalDevice)
{
}
