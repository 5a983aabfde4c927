/*
 * Sets the compact device's initial size and takes its manufacturer name from the definition, or
 * from a fixed fallback.
 */
#include "devices/XHalvoranDevice.h"

#include "model/XDravikDeviceDefinition.h"

XHalvoranDevice::XHalvoranDevice (DiscoveredDevice* physicalDevice)
    : XDravikBaseDevice (physicalDevice)
{
    setInitialSize (250, 120);
}

juce::String XHalvoranDevice::XgetManufacturerName() const
{
    if (const auto* rackDefinition = getDeviceDefinition())
        return rackDefinition->XgetManufacturer();

    return "Tavrin";
}
