/*
 * Checks how the compact device-information message turns an identity into a 1050-byte frame and
 * back, and how the site-manager settings message reads its own layout of the same size. Most
 * tests fill an identity, have deviceInfoFrame build the frame, then either compare bytes at fixed
 * offsets or patch a byte and read the frame into a second identity. A message must be allocated
 * or bound to received bytes before it can load or read anything. Offsets count from the start of
 * the whole frame, so the payload fields begin at 25 and the end byte sits at 1049.
 */
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"

#include "foundation/XAddressConversions.h"

#include "XHalvoranTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

using namespace XHalvoranTest;

namespace
{
    const juce::uint8 mac[6] = { 0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C };
    const juce::uint8 ip[4] = { 10, 0, 0, 7 };
    const juce::uint8 gateway[4] = { 10, 0, 0, 1 };
    const juce::uint8 mask[4] = { 255, 255, 255, 0 };

    // A compact identity with every field the frame carries away from its
    // fresh value; the ID is the MAC's, as a received one would be.
    void fill (XHalvoranDeviceID& identity)
    {
        identity.XsetMACAddress (mac);
        // The reader derives the ID from the MAC bytes, so a sent identity compares equal to the
        // received one only if its ID is set the same way here.
        identity.XsetID (XUtility::XmacBytesToValue (mac));
        identity.XsetName ("Lobby left");
        identity.XsetModelName ("PX-4");
        identity.XsetVersion ("1.4.2");
        identity.XsetPassword ("pw0");
        identity.XsetIPAddress (ip);
        identity.XsetGateway (gateway);
        identity.XsetSubnetMask (mask);
        identity.XsetDHCP (false);
        identity.XsetAnalogID (3);
        identity.XsetAnalogVersion (4);
        identity.XsetPanelID (5);
        identity.XsetPanelVersion (6);
        identity.setPanelTrailingByte (0, 0x77);
        identity.setPanelTrailingByte (1, 0x88);
        identity.XsetLastRecalledPreset (12);
        identity.XsetUninit (1);
        identity.XsetBootID (0x2021);

        // The initialiser order is address, gateway, mask, DHCP flag. The two interfaces differ in
        // address, gateway, mask and flag, so a swap of their 13-byte groups would show up.
        XHalvoranDeviceID::XDanteInterfaceSettings first, second;
        first = { { 10, 0, 1, 7 }, { 10, 0, 1, 1 }, { 255, 255, 0, 0 }, 0 };
        second = { { 10, 0, 2, 7 }, { 10, 0, 2, 1 }, { 255, 0, 0, 0 }, 1 };
        identity.XsetDanteInterface (0, first);
        identity.XsetDanteInterface (1, second);

        identity.XsetConsoleApp (200);
        identity.XsetFirmwareUpgrade (true);
    }

    // Allocates a message, loads the identity and finishes length and CRC, then hands back the
    // bytes by value so a test can patch them freely. The length is 1048 although the buffer has
    // 1050 bytes. The check is an EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value.
    std::vector<juce::uint8> deviceInfoFrame (const XDeviceID& identity)
    {
        XHalvoranCPUDeviceInfoMessage message;
        allocate (message);
        message.XloadDeviceInfo (identity);
        EXPECT_EQ (message.XupdateMessageLengthAndCRC(), 1048);
        return bufferOf (message);
    }

    // Gives the text's bytes without a terminator, so callers add " 00" themselves where they want
    // to prove that the field is zero-ended.
    std::string textHex (const std::string& text)
    {
        return toHex (text.data(), (int) text.size());
    }
}

//==============================================================================
TEST (HalvoranCPUDeviceInfo, WritesEveryFieldAtItsOffset)
{
    // The offsets follow from the field widths: the model name at 27 is 32 bytes wide and so ends
    // before the version at 59, and the name at 157 is 32 wide and ends before 189.
    XHalvoranDeviceID identity;
    fill (identity);
    const auto frame = deviceInfoFrame (identity);

    EXPECT_EQ (hexAt (frame, 25, 2), "03 04");
    EXPECT_EQ (hexAt (frame, 27, 5), textHex ("PX-4") + " 00");
    EXPECT_EQ (hexAt (frame, 59, 6), textHex ("1.4.2") + " 00");
    EXPECT_EQ (hexAt (frame, 75, 4), textHex ("pw0") + " 00");
    EXPECT_EQ (hexAt (frame, 139, 6), "00 1D C1 0A 0B 0C");
    EXPECT_EQ (hexAt (frame, 145, 12), "0A 00 00 07 0A 00 00 01 FF FF FF 00");
    EXPECT_EQ (hexAt (frame, 157, 11), textHex ("Lobby left") + " 00");
    // One run of single fields: DHCP 00, preset 12 as 0C, uninit 01, boot ID 0x2021 high byte
    // first, panel ID 05, panel version 06, then the two trailing panel bytes.
    EXPECT_EQ (hexAt (frame, 189, 9), "00 0C 01 20 21 05 06 77 88");
    // Each interface group takes 13 bytes, three 4-byte addresses and a DHCP byte, so the second
    // starts at 198 + 13 = 211 and the console app at 211 + 13 = 224.
    EXPECT_EQ (hexAt (frame, 198, 13), "0A 00 01 07 0A 00 01 01 FF FF 00 00 00");
    EXPECT_EQ (hexAt (frame, 211, 13), "0A 00 02 07 0A 00 02 01 FF 00 00 00 01");
    EXPECT_EQ (hexAt (frame, 224, 2), "C8 01");
    EXPECT_EQ (frame[1049], 0x05);
}

TEST (HalvoranCPUDeviceInfo, UnusedBytesAndTheOtherPasswordSlotsGoOutAsZeros)
{
    XHalvoranDeviceID identity;
    fill (identity);

    // A reused buffer full of other bytes.
    std::vector<juce::uint8> buffer (1050, 0xAA);
    XHalvoranCPUDeviceInfoMessage message;
    // The message works directly on this vector rather than on a copy, which is why the checks
    // below look at buffer itself. The vector has to outlive the message's use of it.
    ASSERT_TRUE (receive (message, buffer));
    message.XloadDeviceInfo (identity);

    EXPECT_EQ (buffer.size(), 1050u);
    // Bytes 83 to 138 lie between the password slot at 75 and the MAC at 139. Bytes 226 to 1048
    // follow the firmware flag and stop short of the end byte. Any 0xAA left in either range would
    // be old buffer content sent out.
    EXPECT_EQ (std::vector<juce::uint8> (buffer.begin() + 83, buffer.begin() + 139), std::vector<juce::uint8> (56, 0));
    EXPECT_EQ (std::vector<juce::uint8> (buffer.begin() + 226, buffer.begin() + 1049), std::vector<juce::uint8> (823, 0));
}

// Pins the defaults of an identity nobody has touched: trailing panel bytes FF and 01, and DHCP
// on.
TEST (HalvoranCPUDeviceInfo, AFreshIdentityCarriesItsInitialTrailingPanelBytes)
{
    XHalvoranDeviceID fresh;
    const auto frame = deviceInfoFrame (fresh);

    EXPECT_EQ (hexAt (frame, 196, 2), "FF 01");
    EXPECT_EQ (frame[189], 1);
}

TEST (HalvoranCPUDeviceInfo, LoadThenReadGivesAnEqualIdentityKeyedByTheMAC)
{
    XHalvoranDeviceID sent;
    fill (sent);
    auto frame = deviceInfoFrame (sent);

    XHalvoranCPUDeviceInfoMessage reader;
    ASSERT_TRUE (receive (reader, frame));

    XHalvoranDeviceID received;
    reader.XreadDeviceInfo (received);

    EXPECT_TRUE (received.XisEqual (sent));
    EXPECT_EQ (received.XgetID(), 0x001DC10A0B0Cull);
    EXPECT_EQ (received.XgetPassword(), "pw0");
    EXPECT_EQ (received.XgetIPAddressText(), "10.0.0.7");
    // The broadcast address is not carried in the frame; it follows from address and mask. With
    // the mask covering the first three octets, the last one becomes 255.
    EXPECT_EQ (received.XgetBroadcastAddressText(), "10.0.0.255");
    EXPECT_EQ (received.XgetLastRecalledPreset(), 12);
    EXPECT_EQ (received.XgetUninit(), 1);
    EXPECT_EQ (received.getPanelTrailingByte (0), 0x77);
    EXPECT_EQ (received.getPanelTrailingByte (1), 0x88);
    EXPECT_EQ (received.XgetDanteInterface (1).dhcp, 1);
}

TEST (HalvoranCPUDeviceInfo, TheIDComesFromTheMACAt139WhateverTheSenderCalledItself)
{
    XHalvoranDeviceID sent;
    fill (sent);
    sent.XsetID (42);
    auto frame = deviceInfoFrame (sent);
    // Byte 144 is the last of the six MAC bytes, so the received ID must end in EE. The sender's
    // own ID of 42 must appear nowhere.
    frame[144] = 0xEE;

    XHalvoranCPUDeviceInfoMessage reader;
    ASSERT_TRUE (receive (reader, frame));
    XHalvoranDeviceID received;
    reader.XreadDeviceInfo (received);

    EXPECT_EQ (received.XgetID(), 0x001DC10A0BEEull);
    EXPECT_EQ (received.XgetMACAddress()[5], 0xEE);
}

// Writing and reading are deliberately narrow here: false is sent as 0xFF, not as 0, and on
// reading only 1 means set, unlike the DHCP flags, where any non-zero byte does.
TEST (HalvoranCPUDeviceInfo, FirmwareUpgradeGoesOutAs1Or0xFFAndReadsSetOnlyFor1)
{
    XHalvoranDeviceID identity;
    fill (identity);

    identity.XsetFirmwareUpgrade (false);
    EXPECT_EQ (deviceInfoFrame (identity)[225], 0xFF);

    identity.XsetFirmwareUpgrade (true);
    EXPECT_EQ (deviceInfoFrame (identity)[225], 0x01);

    struct Case { juce::uint8 byte; bool pending; };

    for (const auto& c : { Case { 0x00, false }, Case { 0x01, true }, Case { 0x02, false }, Case { 0xFF, false } })
    {
        auto frame = deviceInfoFrame (identity);
        frame[225] = c.byte;
        XHalvoranCPUDeviceInfoMessage reader;
        ASSERT_TRUE (receive (reader, frame));

        XHalvoranDeviceID received;
        // Starts from the opposite of the expected value, so a reader that leaves the flag
        // untouched fails in every case.
        received.XsetFirmwareUpgrade (! c.pending);
        reader.XreadDeviceInfo (received);
        EXPECT_EQ (received.XisFirmwareUpgrade(), c.pending) << (int) c.byte;
    }
}

TEST (HalvoranCPUDeviceInfo, FlagsReadSetForAnyByteOtherThanZeroAndTheConsoleAppKeepsItsLowByte)
{
    XHalvoranDeviceID identity;
    fill (identity);
    // 300 is 0x012C and the frame has one byte for it, so 0x2C, which is 44, goes out and comes
    // back.
    identity.XsetConsoleApp (300);
    auto frame = deviceInfoFrame (identity);
    EXPECT_EQ (frame[224], 44);

    // 189 is the main DHCP byte; 210 and 223 are the last bytes of the two interface groups, 198 +
    // 12 and 211 + 12. Each value is the opposite of what fill sent, and 0x02 must be read back as
    // 1, not as 2.
    frame[189] = 0x80;
    frame[210] = 0x02;
    frame[223] = 0x00;

    XHalvoranCPUDeviceInfoMessage reader;
    ASSERT_TRUE (receive (reader, frame));
    XHalvoranDeviceID received;
    reader.XreadDeviceInfo (received);

    EXPECT_TRUE (received.XisDHCP());
    EXPECT_EQ (received.XgetDanteInterface (0).dhcp, 1);
    EXPECT_EQ (received.XgetDanteInterface (1).dhcp, 0);
    EXPECT_EQ (received.XgetConsoleApp(), 44);
}

// Both directions take the base identity type but act only on the Halvoran kind. A plain identity
// neither changes the buffer when loaded nor gets a name or ID from a valid frame.
TEST (HalvoranCPUDeviceInfo, IdentitiesOfAnotherKindAreLeftAlone)
{
    XDeviceID plain;
    plain.XsetName ("plain");

    XHalvoranCPUDeviceInfoMessage message;
    allocate (message);
    const auto before = bufferOf (message);
    message.XloadDeviceInfo (plain);
    EXPECT_EQ (bufferOf (message), before);

    XHalvoranDeviceID identity;
    fill (identity);
    auto frame = deviceInfoFrame (identity);
    XHalvoranCPUDeviceInfoMessage reader;
    ASSERT_TRUE (receive (reader, frame));
    reader.XreadDeviceInfo (plain);
    EXPECT_EQ (plain.XgetName(), "plain");
    EXPECT_EQ (plain.XgetID(), 0u);
}

// Binding a short frame succeeds; it is the read that declines. It must do so as a whole, since
// filling the fields that still fit would leave a half-updated identity.
TEST (HalvoranCPUDeviceInfo, AFrameTooShortForTheLayoutLeavesTheIdentityAlone)
{
    XHalvoranDeviceID identity;
    fill (identity);
    auto frame = deviceInfoFrame (identity);
    frame.resize (1048);    // the layout reaches byte 1048: one byte short

    XHalvoranCPUDeviceInfoMessage reader;
    ASSERT_TRUE (receive (reader, frame));

    XHalvoranDeviceID received;
    received.XsetName ("untouched");
    reader.XreadDeviceInfo (received);

    EXPECT_EQ (received.XgetName(), "untouched");
    EXPECT_EQ (received.XgetID(), 0u);
}

//==============================================================================
TEST (HalvoranCPUDeviceInfo, SiteManagerSettingsAreReadFromTheirOffsets)
{
    std::vector<juce::uint8> frame (1050, 0);
    frame[25] = 1;

    // Copies the characters without a terminator. Short texts end only because the frame was
    // created full of zeros.
    const auto put = [&frame] (size_t offset, const std::string& text)
    {
        std::copy (text.begin(), text.end(), frame.begin() + (std::ptrdiff_t) offset);
    };

    put (26, "Europe/Vienna");
    frame[106] = 8; frame[107] = 8; frame[108] = 4; frame[109] = 4;
    put (110, "first");
    put (143, "second");
    // The 33 bytes run from 176 to 208 and touch the next text at 209, so only the width limit
    // keeps "fourth" out of the third result.
    put (176, std::string (33, 't'));   // full width, no terminator: stops at its width
    put (209, "fourth");                // six bytes, no zero: runs on into text 5
    put (215, "fifth");
    put (248, "sixth");

    XHalvoranCPUDeviceSorvikInfoMessage message;
    ASSERT_TRUE (receive (message, frame));

    bool ntp = false;
    juce::String timeZone;
    message.XreadTimeZone (ntp, timeZone);
    EXPECT_TRUE (ntp);
    EXPECT_EQ (timeZone, "Europe/Vienna");

    juce::uint8 dns[4] = {};
    message.XreadDNSIP (dns);
    EXPECT_EQ (toHex (dns, 4), "08 08 04 04");
    // A null destination has to be accepted; the call only needs to return.
    message.XreadDNSIP (nullptr);

    juce::StringArray texts;
    message.XreadSorvikTexts (texts);
    ASSERT_EQ (texts.size(), 6);
    EXPECT_EQ (texts[0], "first");
    EXPECT_EQ (texts[1], "second");
    EXPECT_EQ (texts[2], juce::String::repeatedString ("t", 33));
    EXPECT_EQ (texts[3], "fourthfifth");
    EXPECT_EQ (texts[4], "fifth");
    EXPECT_EQ (texts[5], "sixth");
}

TEST (HalvoranCPUDeviceInfo, TheSiteManagerNTPFlagIsSetOnlyByTheByte1)
{
    for (const juce::uint8 byte : { 0x00, 0x01, 0x02, 0xFF })
    {
        std::vector<juce::uint8> frame (1050, 0);
        frame[25] = byte;
        XHalvoranCPUDeviceSorvikInfoMessage message;
        ASSERT_TRUE (receive (message, frame));

        // Starts as the opposite of the expected flag, so the read has to write both true and
        // false.
        bool ntp = byte != 1;
        juce::String timeZone;
        message.XreadTimeZone (ntp, timeZone);
        EXPECT_EQ (ntp, byte == 1) << (int) byte;
    }
}
