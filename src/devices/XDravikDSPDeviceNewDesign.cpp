/*
 * Passes a sampling rate down to the device's schematic child and reads the CAN flag from the
 * device definition.
 */
#include "devices/XDravikDSPDevice.h"

#include "compile/XSchematicContainer.h"
#include "model/XDravikDeviceDefinition.h"

void XDravikDSPDevice::XsetSamplingRate (int samplingRate)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    int index = 0;

    // XgetNextChild moves index on. The first schematic takes the rate and ends the search;
    // without one nothing happens.
    while (auto* child = XgetNextChild (index))
    {
        if (auto* schematic = dynamic_cast<XSchematicContainer*> (child))
        {
            schematic->setSamplingRate (samplingRate);
            return;
        }
    }
}

bool XDravikDSPDevice::XhasCAN() const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr && rackDefinition->XhasFlag (DeviceFlag::can);
}
