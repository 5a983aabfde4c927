/*
 * Keeps a DSP device's attached control devices in two arrays, the pointers and their component
 * IDs, which change together. Adding and removing check first, then update both arrays, send a
 * change message and mark the device modified. A refused call returns false and changes nothing.
 */
#include "devices/XDravikDSPDevice.h"

#include "devices/XDravikControlDevice.h"

namespace
{
    // A device that is not an XBaseObject gets 0, which the callers compare like any other ID.
    juce::uint16 componentIDOf (XBaseDevice& device)
    {
        auto* object = dynamic_cast<XBaseObject*> (&device);
        return object != nullptr ? object->XgetComponentID() : (juce::uint16) 0;
    }
}

bool XDravikDSPDevice::XhasControlDevice (XBaseDevice* device) const
{
    return device != nullptr && attachedControlDevices.contains (device);
}

bool XDravikDSPDevice::XhasControlDevices() const
{
    return ! attachedControlDevices.isEmpty() && ! attachedControlDeviceIDs.isEmpty();
}

bool XDravikDSPDevice::XaddControlDevice (XBaseDevice* device)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (dynamic_cast<XDravikControlDevice*> (device) == nullptr)
        return false;

    const auto id = componentIDOf (*device);

    // Either match refuses the device, so two devices with the same ID cannot both be attached and
    // the arrays keep one entry each per device.
    if (attachedControlDevices.contains (device) || attachedControlDeviceIDs.contains (id))
        return false;

    attachedControlDevices.add (device);
    attachedControlDeviceIDs.add (id);
    XComponent::xsendChangeMessage (this);
    XsetModified (true);
    return true;
}

bool XDravikDSPDevice::XremoveControlDevice (XBaseDevice* controlDevice)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (dynamic_cast<XDravikControlDevice*> (controlDevice) == nullptr
        || ! attachedControlDevices.contains (controlDevice))
        return false;

    const auto id = componentIDOf (*controlDevice);

    // The two lists disagree: leave both as they are rather than guess.
    if (! attachedControlDeviceIDs.contains (id))
        return false;

    attachedControlDevices.removeFirstMatchingValue (controlDevice);
    attachedControlDeviceIDs.removeFirstMatchingValue (id);
    XComponent::xsendChangeMessage (this);
    XsetModified (true);
    return true;
}
