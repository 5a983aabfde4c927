/*
 * Checks that the setters of a device record store a value, report whether it changed and refuse
 * an index outside their tables. The indexed setters are put in one table of lambdas with a common
 * signature, so a single test takes them all through the same sequence of calls. The other tests
 * cover the starting values, what exactly is stored, the byte order of addresses and the mark of a
 * pending background request.
 */
#include "dante/XDanteProcessDevice.h"

#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    struct IndexedSetter
    {
        const char* name;
        // The highest index accepted; the test tries it, the one above it and -1.
        int lastValid;
        // The log text up to the number. The test appends the refused index, so a channel setter
        // is expected to log this followed by 128.
        const char* badIndexText;
        std::function<bool (XDanteProcessDevice&, int index, int value)> set;
    };

    // The pointer serves only as an identity, and nothing may read a dr_format_t through it. The
    // array is static so that equal numbers give equal addresses on every call. 1 and 2 give
    // different pointers, while 7 gives the same one as 1; n must not be negative.
    const dr_format_t* formatNumber (int n)
    {
        static const int formats[3] {};
        return reinterpret_cast<const dr_format_t*> (&formats[n % 3]);
    }

    // In each row v changes one stored value and the other arguments stay fixed, such as the label
    // beside the transmit name. A true result therefore comes from that one value.
    std::vector<IndexedSetter> setters()
    {
        using D = XDanteProcessDevice;
        // The rows that use this capture it by copy, because the returned functions outlive the
        // local variable.
        const auto text = [] (int v) { return juce::String ("v") + juce::String (v); };

        // The texts must match the log letter for letter, odd spellings included. Each row has to
        // turn 1 and 2 into different values: DHCP makes them true and false, and the MAC row puts
        // them in the last byte.
        return {
            { "transmit channel name", 127, "XDanteProcessDevice->XupdateTransmitChannelName: Invalid Out Channel ",
              [=] (D& d, int i, int v) { return d.XupdateTransmitChannelName (i, text (v), "label"); } },
            { "transmit channel info", 127, "XDanteProcessDevice->XupdateTransmitChannelInfo: Invalid Out Channel ",
              [] (D& d, int i, int v) { return d.XupdateTransmitChannelInfo (i, formatNumber (v), true, false); } },
            { "receive channel name", 127, "XDanteProcessDevice->XupdateReceiveChannelName: Invalid Input Channel ",
              [=] (D& d, int i, int v) { return d.XupdateReceiveChannelName (i, text (v)); } },
            { "receive channel connection", 127, "XDanteProcessDevice->XupdateReceiveChannelConnectionName: Invalid Input Channel ",
              [=] (D& d, int i, int v) { return d.XupdateReceiveChannelConnectionName (i, text (v)); } },
            { "receive channel info", 127, "XDanteProcessDevice->XudpateReceiveChannelInfo: Invalid Input Channel ",
              [] (D& d, int i, int v) { return d.XudpateReceiveChannelInfo (i, formatNumber (v), false); } },
            { "interface IP", 1, "XDanteProcessDevice->XsetDanteDeviceInterfaceIP: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDeviceInterfaceIP (i, (juce::uint32) v); } },
            { "interface subnet", 1, "XDanteProcessDevice->XsetDanteDeviceInterfaceSubnet: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDeviceInterfaceSubnet (i, (juce::uint32) v); } },
            { "interface gateway", 1, "XDanteProcessDevice->XsetDanteDeviceInterfaceGateway: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDeviceInterfaceGateway (i, (juce::uint32) v); } },
            { "interface DNS", 1, "XDanteProcessDevice->XsetDanteDeviceInterfaceDNS: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDeviceInterfaceDNS (i, (juce::uint32) v); } },
            { "interface DHCP", 1, "XDanteProcessDevice->XsetDanteDeviceInterfaceDHCP: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDeviceInterfaceDHCP (i, v % 2 == 1); } },
            { "interface MAC", 1, "XDanteProcessDevice->XsetDanteDeviceInterfaceMac: Invalid interface Number ",
              [] (D& d, int i, int v) { const juce::uint8 mac[6] { 0, 1, 2, 3, 4, (juce::uint8) v }; return d.XsetDanteDeviceInterfaceMac (i, mac); } },
            { "interface flags", 1, "XDanteProcessDevice->XsetDanteDevieIfFlags: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDevieIfFlags (i, (juce::uint16) v); } },
            { "receive errors", 1, "XDanteProcessDevice->XsetDanteDevieIfRxError: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDevieIfRxError (i, (juce::uint32) v); } },
            { "transmit errors", 1, "XDanteProcessDevice->XsetDanteDevieIfTxError: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDevieIfTxError (i, (juce::uint32) v); } },
            { "receive utilisation", 1, "XDanteProcessDevice->XsetDanteDevieIfRxUtil: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDevieIfRxUtil (i, (juce::uint32) v); } },
            { "transmit utilisation", 1, "XDanteProcessDevice->XsetDanteDevieIfTxUtil: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDevieIfTxUtil (i, (juce::uint32) v); } },
            { "clock state", 1, "XDanteProcessDevice->XsetDanteDeviceClockState: Invalid interface Number ",
              [] (D& d, int i, int v) { return d.XsetDanteDeviceClockState (i, v); } },
        };
    }
}

TEST (XDanteProcessDevice, StartsWithTheDocumentedValues)
{
    XDanteProcessDevice device;
    // All 64 bits are set, so the ID of a fresh record cannot be taken for a 48-bit MAC address.
    EXPECT_EQ (~(juce::uint64) 0, device.deviceId);
    EXPECT_EQ (5, device.reopenRetries);
    EXPECT_EQ (-1, device.pingRetries);
    EXPECT_EQ (6, device.servoState);
    EXPECT_EQ (nullptr, device.routingDevice);
    EXPECT_FALSE (device.XisBackgroundUpdatePending());
}

TEST (XDanteProcessDevice, EverySetterStoresTheLastIndexOnceAndRefusesTheNextWithItsText)
{
    for (const auto& c : setters())
    {
        // A new device for each row means that its first store always meets the starting values.
        XDanteProcessDevice device;
        XLogCapture log (1);

        EXPECT_TRUE (c.set (device, c.lastValid, 1)) << c.name;
        EXPECT_FALSE (c.set (device, c.lastValid, 1)) << c.name << ": an equal value is no change";
        EXPECT_TRUE (c.set (device, c.lastValid, 2)) << c.name;
        // Index 0 still has its starting value, so 1 is a change here: each index is compared with
        // its own stored value.
        EXPECT_TRUE (c.set (device, 0, 1)) << c.name;

        // False can mean either an equal value or a refused index, so the log lines below are
        // needed to tell the two apart.
        EXPECT_FALSE (c.set (device, c.lastValid + 1, 7)) << c.name;
        EXPECT_FALSE (c.set (device, -1, 7)) << c.name;
        EXPECT_TRUE (log.hasMessage (juce::String (c.badIndexText) + juce::String (c.lastValid + 1))) << c.name;
        EXPECT_TRUE (log.hasMessage (juce::String (c.badIndexText) + "-1")) << c.name;

        // The refused calls stored nothing: the stored value still reads as unchanged.
        EXPECT_FALSE (c.set (device, c.lastValid, 2)) << c.name;
    }
}

TEST (XDanteProcessDevice, ChannelSettersStoreWhatTheyAreGiven)
{
    XDanteProcessDevice device;
    EXPECT_TRUE (device.XupdateTransmitChannelName (127, "Out 128", "Mix"));
    EXPECT_EQ (juce::String ("Out 128"), device.txChannelName[127]);
    EXPECT_EQ (juce::String ("Mix"), device.txChannelLabel[127]);
    EXPECT_TRUE (device.XupdateTransmitChannelName (127, "Out 128", "Other")) << "a changed label alone is a change";

    EXPECT_TRUE (device.XupdateTransmitChannelInfo (3, formatNumber (1), true, true));
    // Only the last argument differs from the call before, and it must be stored even though the
    // format and the enabled flag are equal.
    EXPECT_TRUE (device.XupdateTransmitChannelInfo (3, formatNumber (1), true, false)) << "a changed mute alone is a change";
    EXPECT_FALSE (device.txChannelMuted[3]);

    XLogCapture log (1);
    EXPECT_FALSE (device.XupdateTransmitChannelName (128, "Out", ""));
    EXPECT_TRUE (log.hasMessage ("XDanteProcessDevice->XupdateTransmitChannelName: Invalid Out Channel 128"));
    EXPECT_FALSE (device.XsetDanteDeviceInterfaceIP (2, 0x0A000001));
    EXPECT_TRUE (log.hasMessage ("XDanteProcessDevice->XsetDanteDeviceInterfaceIP: Invalid interface Number 2"));
}

TEST (XDanteProcessDevice, AddressesAreStoredFirstByteFirst)
{
    XDanteProcessDevice device;
    EXPECT_TRUE (device.XsetDanteDeviceInterfaceIP (1, 0xC0A80A14));
    // The highest byte of the number comes first: 0xC0 is 192, 0xA8 is 168, 0x0A is 10 and 0x14 is
    // 20.
    EXPECT_EQ ((XDanteIPv4 { 192, 168, 10, 20 }), device.ipAddress[1]);
    EXPECT_EQ ((XDanteIPv4 { 0, 0, 0, 0 }), device.ipAddress[0]);
}

TEST (XDanteProcessDevice, ABackgroundRequestIsClearedOnlyByItsOwnId)
{
    XDanteProcessDevice device;
    device.XsetBackgroundRequest (42);
    EXPECT_TRUE (device.XisBackgroundUpdatePending());

    // The ID must match, so that a late completion of one request does not clear the mark of
    // another that is still running.
    device.XclearBackgroundRequest (41);
    EXPECT_EQ (42u, device.getBackgroundRequest());

    device.XclearBackgroundRequest (42);
    EXPECT_FALSE (device.XisBackgroundUpdatePending());
}

TEST (XDanteProcessDevice, ThePlainSetterSaysWhetherItStored)
{
    juce::Array<juce::uint64> rates;
    EXPECT_FALSE (XDanteProcessDevice::updateField (rates, juce::Array<juce::uint64>()));
    EXPECT_TRUE (XDanteProcessDevice::updateField (rates, juce::Array<juce::uint64> { 48000, 96000 }));
    EXPECT_FALSE (XDanteProcessDevice::updateField (rates, juce::Array<juce::uint64> { 48000, 96000 }));
    // The arrays have the same length and differ only in the second rate, so the elements must be
    // compared and not just the count.
    EXPECT_TRUE (XDanteProcessDevice::updateField (rates, juce::Array<juce::uint64> { 48000, 44100 }));
}
