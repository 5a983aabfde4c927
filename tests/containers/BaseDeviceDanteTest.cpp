/*
 * Exercises the Dante getters of a project device while it is mapped to a fake discovered device,
 * while it is unmapped, and when asked for an interface number out of range. The fake is added to
 * a registry under key 707, and mapping looks it up by that key, so adding comes before mapping.
 * The tests keep hold of the fake and change it after mapping, which shows whether an answer is
 * read live or was kept from earlier.
 */
#include "XFakeDiscoveredDevice.h"
#include "XLogCapture.h"

#include "containers/XBaseDevice.h"

#include <gtest/gtest.h>

namespace
{
    class PlainDevice final : public XBaseDevice
    {
    public:
        using XBaseDevice::XBaseDevice;
    };

    struct DanteFixture
    {
        // All members exist before this body runs, so the fake is filled in first and then handed
        // to the registry complete.
        DanteFixture()
        {
            physical.danteCapable = true;
            physical.danteName = "Stage-Box";
            physical.danteSamplingRate = 48000;
            physical.danteEncoding = 24;
            registry.add (physical);
        }

        // The order matters: members are destroyed in reverse, so the device goes first and can
        // still unmap from a living fake and registry.
        XFakeDiscoveredDeviceRegistry registry;
        XFakeDiscoveredDevice physical { 707 };
        PlainDevice device;
    };
}

TEST (BaseDeviceDante, MappedGettersAnswerWhatThePhysicalDeviceHolds)
{
    DanteFixture fixture;
    ASSERT_TRUE (fixture.device.XmapPhysicalDevice (707));

    EXPECT_EQ (fixture.device.XgetDanteInterfaceSpeed (0), 1000u);
    EXPECT_EQ (fixture.device.XgetDanteInterfaceSpeed (1), 100u);
    EXPECT_TRUE (fixture.device.XgetDanteInterfaceOnline (0));
    ASSERT_TRUE (fixture.device.XgetDanteDeviceIp (1).has_value());
    // Index 3 is the last number of the address; asking for interface 1 and getting 2 there shows
    // that the interface number is passed on.
    EXPECT_EQ ((*fixture.device.XgetDanteDeviceIp (1))[3], 2);
    EXPECT_EQ (fixture.device.XgetDanteTransmitChannelName (5), "Tx 5");
    // Channels 2 and 3 answer differently, so a getter that ignored its channel number would fail
    // one of these two lines.
    EXPECT_FALSE (fixture.device.XgetDanteTransmitChannelMuteState (2));
    EXPECT_TRUE (fixture.device.XgetDanteTransmitChannelMuteState (3));
    EXPECT_EQ (fixture.device.XgetDanteDeviceName(), "Stage-Box");
    EXPECT_EQ (fixture.device.XgetDanteDeviceSamplingRate(), 48000);
    EXPECT_EQ (fixture.device.XgetDanteDeviceEncoding(), 24);
}

TEST (BaseDeviceDante, AnInvalidInterfaceIsLoggedAndAnsweredAsUnmapped)
{
    DanteFixture fixture;
    ASSERT_TRUE (fixture.device.XmapPhysicalDevice (707));
    XLogCapture log;

    // Valid interface numbers are 0 and 1. A mapped device answers 2 or -1 with the same 0 or
    // empty value that an unmapped one gives, plus a log line naming the getter.
    EXPECT_EQ (fixture.device.XgetDanteInterfaceSpeed (2), 0u);
    EXPECT_FALSE (fixture.device.XgetDanteDeviceIp (-1).has_value());
    EXPECT_TRUE (log.hasMessage ("XBaseDevice->XgetDanteInterfaceSpeed: Invalid interface Number 2"));
    EXPECT_TRUE (log.hasMessage ("XBaseDevice->XgetDanteDeviceIp: Invalid interface Number -1"));
}

TEST (BaseDeviceDante, UnmappedGettersAnswerTheirDefaultsSilently)
{
    PlainDevice device;
    XLogCapture log;

    // Interface 2 would be logged on a mapped device. Here nothing is logged, so the check for a
    // mapping has to come before the range check.
    EXPECT_EQ (device.XgetDanteInterfaceSpeed (2), 0u);
    EXPECT_FALSE (device.XgetDanteInterfaceOnline (0));
    EXPECT_FALSE (device.XgetDanteDeviceMac (0).has_value());
    EXPECT_FALSE (device.XgetDanteDeviceGateway (1).has_value());
    EXPECT_TRUE (device.XgetDanteTransmitChannelName (0).isEmpty());
    // The mute default is true, unlike the other flags here: without a device a channel counts as
    // muted.
    EXPECT_TRUE (device.XgetDanteTransmitChannelMuteState (0));
    EXPECT_TRUE (device.XgetDanteDeviceName().isEmpty());
    EXPECT_EQ (device.XgetDanteDeviceFramesPerPacket(), 0);
    EXPECT_TRUE (log.getMessages().isEmpty());
}

TEST (BaseDeviceDante, TheOnlineStateIsKeptForWhenTheDeviceIsUnmapped)
{
    DanteFixture fixture;
    EXPECT_EQ (fixture.device.XgetOnlineState(), 0);

    fixture.physical.proxyOnline = 3;
    ASSERT_TRUE (fixture.device.XmapPhysicalDevice (707));
    EXPECT_EQ (fixture.device.XgetOnlineState(), 3);

    fixture.device.XunmapPhysicalDevice();
    fixture.physical.proxyOnline = 1;
    // The fake now says 1, but the unmapped device still answers the 3 it had while mapped.
    EXPECT_EQ (fixture.device.XgetOnlineState(), 3);

    ASSERT_TRUE (fixture.device.XmapPhysicalDevice (707));
    fixture.physical.proxy = false;
    // A mapped device without a proxy answers 0, not the kept 3: the kept value serves the
    // unmapped state alone.
    EXPECT_EQ (fixture.device.XgetOnlineState(), 0);
}
