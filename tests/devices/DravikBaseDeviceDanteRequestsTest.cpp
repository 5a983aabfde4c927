/*
 * Sends the same four Dante requests to devices with different mappings and compares what the fake
 * physical devices recorded. A request arrives when the device is mapped to a Dante capable unit
 * and is dropped otherwise.
 */
#include "XDeviceTestObjects.h"

namespace
{
    using namespace DeviceTestDefinitions;

    struct RequestFixture : DeviceFixture
    {
        RequestFixture()
        {
            danteUnit.danteCapable = true;
            registry.add (danteUnit);
            registry.add (plainUnit);
        }

        XFakeDiscoveredDevice danteUnit { 101 };
        XFakeDiscoveredDevice plainUnit { 202 };
    };

    void sendAll (XDravikBaseDevice& device)
    {
        device.XconfigSetDeviceName ("Amp-2");
        device.XconfigDeviceSamplingRate (96000);
        device.XsendDeviceIdentify();
        device.XconfigSetDeviceTransmitChannelMute (3, true);
    }
}

TEST (DravikBaseDeviceDanteRequests, ADanteCapableMappedDeviceReceivesEveryRequest)
{
    RequestFixture fixture;
    auto* device = fixture.add<XGenericDevice> (dantePanelBox, &fixture.danteUnit);
    ASSERT_NE (device, nullptr);

    sendAll (*device);
    // The record keeps the order of the calls, so this checks order and wording at once; channel 3
    // with true becomes "mute 3 on".
    EXPECT_EQ (fixture.danteUnit.requests, juce::StringArray ("device name Amp-2", "rate 96000", "identify", "mute 3 on"));
}

TEST (DravikBaseDeviceDanteRequests, RequestsToADeviceThatIsNotDanteCapableOrUnmappedAreDropped)
{
    RequestFixture fixture;
    auto* mappedPlain = fixture.add<XGenericDevice> (dantePanelBox, &fixture.plainUnit);
    auto* unmapped = fixture.add<XGenericDevice> (dantePanelBox, nullptr);
    ASSERT_NE (mappedPlain, nullptr);
    ASSERT_NE (unmapped, nullptr);

    sendAll (*mappedPlain);
    sendAll (*unmapped);
    EXPECT_TRUE (fixture.plainUnit.requests.isEmpty());
    // Nothing may stray from the unmapped device to the capable unit that is merely registered.
    EXPECT_TRUE (fixture.danteUnit.requests.isEmpty());
}
