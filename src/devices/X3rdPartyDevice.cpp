/*
 * Sets the starting size of the device and saves it by handing the base's own XML writing to
 * writeElement as the content of this device's element.
 */
#include "devices/X3rdPartyDevice.h"

#include "devices/DeviceElementWriting.h"
#include "model/XObjectXMLNames.h"

X3rdPartyDevice::X3rdPartyDevice (DiscoveredDevice* physicalDevice)
    : XDravikBaseDevice (physicalDevice)
{
    setInitialSize (250, 120);
}

bool X3rdPartyDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::thirdPartyDevice, [&]
    {
        return XDravikBaseDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}
