/*
 * These tests fix the defaults of an XIP232DeviceID, the way its version text is derived from one
 * byte, and the byte order of its target address. No network is involved; values are set and read
 * back on a local record.
 */
#include "proxies/identity/XIP232DeviceID.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    using Bytes4 = std::array<juce::uint8, 4>;

    // Turns the returned pointer into an array that compares by content; it must lead to four
    // bytes.
    Bytes4 bytes4 (const juce::uint8* p) { return { p[0], p[1], p[2], p[3] }; }
}

TEST (IP232DeviceID, FreshRecordHasTheBridgeDefaultsAndAStaticAddress)
{
    XIP232DeviceID record;

    EXPECT_EQ (record.XgetBaudRate(), 115200u);
    EXPECT_EQ (record.XgetIP232Mode(), 2);
    EXPECT_EQ (record.XgetIP232Param(), 3);
    EXPECT_EQ (record.XgetVersionNumber(), 0);
    EXPECT_TRUE (record.XgetVersion().isEmpty());
    EXPECT_FALSE (record.XisDHCP());
    EXPECT_EQ (record.XgetTargetPort(), 0);
    EXPECT_EQ (record.XgetDevicePort(), 0);
    EXPECT_EQ (record.XgetIP232ID(), 0);
    EXPECT_EQ (record.XgetIP232IDType(), 0);
    EXPECT_EQ (bytes4 (record.XgetTargetIP()), (Bytes4 {}));
    EXPECT_TRUE (record.XgetTargetIPText().isEmpty());
}

TEST (IP232DeviceID, TheVersionTextIsTheTwoHalvesOfTheNumberInDecimal)
{
    struct Case { juce::uint8 number; const char* text; };
    // The high four bits come first, each half in decimal: 0x1A is 1 and 10, so "1.10", not "1.A".
    // 0x00 and 0xFF cover both ends of the range.
    const Case cases[] = { { 0x12, "1.2" }, { 0x21, "2.1" }, { 0x1A, "1.10" }, { 0x00, "0.0" }, { 0xFF, "15.15" } };

    for (const auto& c : cases)
    {
        XIP232DeviceID record;
        record.XsetVersion ("9.9.9");   // VERSION of the base record is not what the bridge shows
        record.XsetVersionNumber (c.number);

        EXPECT_EQ (record.XgetVersionNumber(), c.number) << c.text;
        EXPECT_EQ (record.XgetVersion(), c.text);
        // Reading through a base reference proves that the override is virtual; otherwise this
        // would give "9.9.9".
        EXPECT_EQ (static_cast<const XDeviceID&> (record).XgetVersion(), c.text) << "not reached through the base";
    }
}

TEST (IP232DeviceID, TheTargetAddressKeepsItsDottedOrderAndText)
{
    XIP232DeviceID record;
    const juce::uint8 target[4] = { 192, 168, 1, 50 };
    record.XsetTargetIP (target);

    // The first byte is the first number of the dotted text, so no byte swapping may happen in
    // between.
    EXPECT_EQ (bytes4 (record.XgetTargetIP()), (Bytes4 { 192, 168, 1, 50 }));
    EXPECT_EQ (record.XgetTargetIPText(), "192.168.1.50");
}
