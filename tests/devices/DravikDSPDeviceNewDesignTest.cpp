/*
 * Checks two small services of a rack DSP device: passing a sampling rate on to its first
 * schematic, and reading the CAN flag from its definition. Devices come from the fixture under two
 * definitions that differ in the CAN attribute, and schematics are added by the helper in this
 * file.
 */
#include "XDeviceTestObjects.h"

#include "compile/XSchematicContainer.h"
#include "devices/XDravikDSPDevice.h"

namespace
{
    constexpr int plainRack = 701001;
    constexpr int canRack = 700700;

    const juce::String rackDocument =
        "<DEFINITION ID=\"701001\" NAME=\"Rack DSP\" DESC=\"Rack DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"1\"/>"
        "<DEFINITION ID=\"700700\" NAME=\"CAN Rack\" DESC=\"CAN Rack\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"1\" CAN=\"TRUE\"/>";

    // Hands the schematic to the device, which owns it from then on, and returns a plain pointer
    // for the test to look at. The pointer is null when the created object is of another class.
    XSchematicContainer* addSchematic (XDravikDSPDevice& device)
    {
        auto created = XBaseObject::XcreateObject (XSchematicContainer::typeID, &device);
        auto* schematic = dynamic_cast<XSchematicContainer*> (created.get());
        device.XaddChild (std::move (created));
        return schematic;
    }
}

TEST (DravikDSPDeviceNewDesign, TheSamplingRateGoesToTheFirstSchematicOnlyAndChangesNothingElse)
{
    DeviceFixture fixture (rackDocument);
    auto* device = fixture.add<XDravikDSPDevice> (plainRack);
    ASSERT_NE (device, nullptr);
    EXPECT_NO_FATAL_FAILURE (device->XsetSamplingRate (2)) << "nothing to set without a schematic";

    auto* first = addSchematic (*device);
    auto* second = addSchematic (*device);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    const int secondRate = second->getSamplingRate();
    device->XsetModifiedState (false);

    // One more than the second schematic's rate, so the new value surely differs from what that
    // schematic holds and a change to it would show. The modified flag was cleared just before, so
    // it would reveal a mark set by this call.
    device->XsetSamplingRate (secondRate + 1);
    EXPECT_EQ (first->getSamplingRate(), secondRate + 1);
    EXPECT_EQ (second->getSamplingRate(), secondRate);
    EXPECT_FALSE (device->XisModified());
}

TEST (DravikDSPDeviceNewDesign, TheCANFlagComesFromTheRackDefinition)
{
    DeviceFixture fixture (rackDocument);
    auto* plain = fixture.add<XDravikDSPDevice> (plainRack);
    auto* withCAN = fixture.add<XDravikDSPDevice> (canRack);
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (withCAN, nullptr);

    EXPECT_FALSE (plain->XhasCAN());
    EXPECT_TRUE (withCAN->XhasCAN());
}
