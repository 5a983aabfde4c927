/*
 * Checks the sizes, field offsets and refusal behaviour of the compact CPU message kinds. A table
 * test covers lengths and payload type per kind; the other tests write through the load operations
 * and compare raw bytes, or bind hand-made bytes and use the read operations. In the frames
 * checked here the payload starts at byte 19 with three 16-bit fields, kind-specific data starts
 * at 25, and an end byte 0x05 closes the frame. A message needs allocate or receive first: without
 * a payload that fits its buffer, operations leave buffer and output texts alone.
 */
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"
#include "transport/compact/XHalvoranCPUMessages.h"
#include "transport/compact/XHalvoranCPUPresetInfoMessages.h"

#include "XHalvoranTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace XHalvoranTest;

namespace
{
    // Formats real zero bytes through hexAt, so the spacing matches the strings it is compared
    // with.
    std::string zeros (size_t count)
    {
        return hexAt (std::vector<juce::uint8> (count, 0), 0, count);
    }

    // Adds no terminator or end byte; a test that expects one appends it.
    std::string textHex (const std::string& text)
    {
        return toHex (text.data(), (int) text.size());
    }

    /** A message of a kind, with the lengths its frame must have. */
    struct KindCase
    {
        const char* name;
        // Creates a fresh message on each call and gives the caller ownership, so no buffer is
        // shared between cases.
        std::function<std::unique_ptr<XHalvoranMessage>()> make;
        // The value expected from the length getter and again from the length and CRC update. For
        // kinds of fixed size it is bufferSize less 2.
        int length;
        int bufferSize;
        // Expected at byte 17 of the frame as soon as the message is allocated.
        juce::uint8 payloadType;
    };

    // Wraps the construction of one concrete type in a common signature, so that different kinds
    // fit in one table. The result is held by base pointer.
    template <typename Message>
    std::function<std::unique_ptr<XHalvoranMessage>()> maker()
    {
        return [] { return std::make_unique<Message>(); };
    }
}

//==============================================================================
TEST (HalvoranCPUMessages, EveryKindHasTheLengthsAndPayloadTypeOfItsLayout)
{
    // A command has no data after its three fields: 19 header bytes, 6 field bytes and the end
    // byte make 26, and the length is 24. The load kinds report that same 24 while their buffers
    // have room for data: 26 + 512 = 538, 26 + 1024 = 1050 and 26 + 4096 = 4122.
    const KindCase cases[] = {
        { "command", maker<XHalvoranCPUCommandMessage>(), 24, 26, 1 },
        { "action", maker<XHalvoranCPUActionMessage>(), 25, 27, 1 },
        { "load begin", maker<XHalvoranCPULoadBeginMessage>(), 25, 27, 1 },
        { "password", maker<XHalvoranCPUPasswordMessage>(), 32, 34, 1 },
        { "DNS set-up", maker<XHalvoranCPUDeviceDNSSetupMessage>(), 28, 30, 1 },
        { "clock", maker<XHalvoranCPURTCMessage>(), 43, 45, 1 },
        { "device name", maker<XHalvoranCPUDeviceNameMessage>(), 56, 58, 1 },
        { "netlist information", maker<XHalvoranCPUNetlistInfoMessage>(), 60, 62, 1 },
        { "schematic information", maker<XHalvoranCPUSchematicInfoMessage>(), 60, 62, 1 },
        { "file information", maker<XHalvoranCPUFileInfoMessage>(), 60, 62, 1 },
        { "Ethernet settings", maker<XHalvoranCPUEthernetInfoMessage>(), 63, 65, 1 },
        { "preset enable mask", maker<XHalvoranCPUPresetEnableMaskMessage>(), 94, 96, 1 },
        { "time-zone set-up", maker<XHalvoranCPUDeviceTimeZoneSetupMessage>(), 105, 107, 1 },
        { "file information request", maker<XHalvoranCPUFileInfoReadMessage>(), 144, 146, 1 },
        { "file load begin", maker<XHalvoranCPUFileLoadBeginMessage>(), 180, 182, 1 },
        { "device information", maker<XHalvoranCPUDeviceInfoMessage>(), 1048, 1050, 1 },
        { "site-manager settings", maker<XHalvoranCPUDeviceSorvikInfoMessage>(), 1048, 1050, 1 },
        { "preset information request", maker<XHalvoranCPUPresetInfoMultiRequestMessage>(), 78, 80, 1 },
        { "preset information reply", maker<XHalvoranCPUPresetInfoMultiResponseMessage>(), 728, 730, 1 },
        { "netlist load", maker<XHalvoranCPUNetlistLoadMessage>(), 24, 1050, 1 },
        { "schematic load", maker<XHalvoranCPUSchematicLoadMessage>(), 24, 538, 1 },
        { "preset load", maker<XHalvoranCPUPresetLoadMessage>(), 24, 538, 1 },
        { "firmware load", maker<XHalvoranCPUFirmwareLoadMessage>(), 24, 538, 1 },
        { "zipped firmware load", maker<XHalvoranCPUZipFirmwareLoadMessage>(), 24, 4122, 1 },
        { "file load", maker<XHalvoranCPUFileLoadMessage>(), 24, 4122, 1 },
        { "mini-panel load", maker<XHalvoranCPUPanelMiniLoadMessage>(), 24, 1050, 1 },
        { "third-party configuration load", maker<XHalvoranCPU3rdPartyConfigLoadMessage>(), 24, 538, 1 },
    };

    for (const auto& c : cases)
    {
        auto message = c.make();
        EXPECT_EQ (message->XgetMessageLength(), c.length) << c.name;
        EXPECT_EQ (message->XgetMessageBufferSize(), c.bufferSize) << c.name;

        // Lengths are checked before allocation as well, so they must come from the kind itself
        // and not from a buffer.
        allocate (*message);
        const auto buffer = bufferOf (*message);
        ASSERT_EQ ((int) buffer.size(), c.bufferSize) << c.name;
        EXPECT_EQ (buffer[17], c.payloadType) << c.name;
        // With no data loaded, updating must not change the length; a load message stays at 24
        // instead of growing to its buffer size.
        EXPECT_EQ (message->XupdateMessageLengthAndCRC(), c.length) << c.name;
    }
}

TEST (HalvoranCPUMessages, HeaderOperationsWriteAndReadTheThreeFields)
{
    XHalvoranCPUDeviceNameMessage message;
    allocate (message);

    // The fields are command, preset and sequence, each 16 bits with the high byte first, at 19,
    // 21 and 23.
    message.XloadCommand (0x0A0B, 0x0C0D, 0x0E0F);
    EXPECT_EQ (hexAt (bufferOf (message), 19, 6), "0A 0B 0C 0D 0E 0F");

    // Replaces only the third field, at 23 and 24. The command and preset written before must
    // survive, because a sender can renumber a message without loading it again.
    message.XloadPayloadNubmer (0x1234);
    EXPECT_EQ (hexAt (bufferOf (message), 19, 6), "0A 0B 0C 0D 12 34");
    EXPECT_EQ (message.XreadPayloadNubmer(), 0x1234);

    juce::uint16 command = 0, preset = 0, sequence = 0;
    message.XreadCommand (command, preset, sequence);
    EXPECT_EQ (command, 0x0A0B);
    EXPECT_EQ (preset, 0x0C0D);
    EXPECT_EQ (sequence, 0x1234);
}

// The base message has a frame but no payload: 19 header bytes and the end byte give 20. Loading
// must leave those bytes alone, since a write at 19 would hit the end byte. The log texts are
// compared as written, so rewording them in the message class breaks this test.
TEST (HalvoranCPUMessages, HeaderOperationsWithoutAPayloadLogAndDoNothing)
{
    XHalvoranCPUMessage message;
    allocate (message);
    const auto before = bufferOf (message);
    XLogCapture log;

    message.XloadCommand (1, 2, 3);
    message.XloadPayloadNubmer (4);

    juce::uint16 command = 9, preset = 9, sequence = 9;
    message.XreadCommand (command, preset, sequence);

    EXPECT_EQ (bufferOf (message), before);
    EXPECT_EQ (before.size(), 20u);
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUMessage->XloadCommand: Null payload. Command aborted!"));
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUMessage->XloadPayloadNubmer: Null payload. Command aborted!"));
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUMessage->XreadCommand: Null payload. Command aborted!"));
    // With no payload to read from, the number comes back as 0.
    EXPECT_EQ (message.XreadPayloadNubmer(), 0);
}

//==============================================================================
TEST (HalvoranCPUMessages, ADeviceNameFillsItsWidthWithoutTerminator)
{
    const juce::String name = "0123456789abcdefghijABCDEFGHIJ-+0123456789";   // 42 characters
    XHalvoranCPUDeviceNameMessage message;
    allocate (message);
    // 40 characters go into a field of 32, so bytes 25 to 56 hold the first 32 and no zero
    // follows. The end byte at 57 must survive, and the reader has to stop at the width instead of
    // looking for a terminator.
    message.XloadDeviceName (name.substring (0, 40));
    ASSERT_EQ (message.XupdateMessageLengthAndCRC(), 56);

    const auto buffer = bufferOf (message);
    EXPECT_EQ (hexAt (buffer, 25, 32), textHex (name.substring (0, 32).toStdString()));
    EXPECT_EQ (buffer[57], 0x05);

    juce::String read;
    message.XreadDeviceName (read);
    EXPECT_EQ (read, name.substring (0, 32));
}

TEST (HalvoranCPUMessages, ATextFieldStartingWith0xFFReadsEmpty)
{
    XHalvoranCPUDeviceNameMessage writer;
    allocate (writer);
    writer.XloadDeviceName ("Lobby");
    writer.XupdateMessageLengthAndCRC();

    auto received = bufferOf (writer);
    // Only the first byte changes; "obby" is still behind it. The marker makes the whole field
    // empty, and the result must be overwritten with an empty text rather than left as
    // "unchanged".
    received[25] = 0xFF;

    XHalvoranCPUDeviceNameMessage reader;
    ASSERT_TRUE (receive (reader, received));

    juce::String read = "unchanged";
    reader.XreadDeviceName (read);
    EXPECT_EQ (read, "");
}

TEST (HalvoranCPUMessages, TextsFromDeviceBytesAreDecodedWithoutTrustingThem)
{
    XHalvoranCPURTCMessage writer;
    allocate (writer);
    writer.XloadClockText ("2024-06-11 08:15:00");

    auto received = bufferOf (writer);
    // C0 80 is not valid UTF-8. Each of the two bytes becomes its own replacement character,
    // U+FFFD, which is EF BF BD in the expected text. The bytes replaced the leading "20", so the
    // rest reads on from "24-06-11".
    received[25] = 0xC0;    // an overlong lead byte
    received[26] = 0x80;

    XHalvoranCPURTCMessage reader;
    ASSERT_TRUE (receive (reader, received));

    juce::String read;
    reader.XreadClockText (read);
    EXPECT_EQ (read, juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd\xef\xbf\xbd")) + "24-06-11 08:15:00");
}

// The text is exactly as wide as its field, 25 to 43, so there is no terminator and the end byte
// follows directly at 44.
TEST (HalvoranCPUMessages, TheClockTextFillsNineteenBytesUpToTheEndByte)
{
    XHalvoranCPURTCMessage message;
    allocate (message);
    message.XloadClockText ("2024-06-11 08:15:00");
    ASSERT_EQ (message.XupdateMessageLengthAndCRC(), 43);

    const auto buffer = bufferOf (message);
    EXPECT_EQ (hexAt (buffer, 25, 20), textHex ("2024-06-11 08:15:00") + " 05");
}

TEST (HalvoranCPUMessages, NetlistAndSchematicInformationCarrySizeThenHash)
{
    const std::string hash = "0123456789ABCDEF0123456789ABCDEF";

    XHalvoranCPUNetlistInfoMessage netlist;
    allocate (netlist);
    // The size takes four bytes at 25, high byte first, so 4096 gives 00 00 10 00. The 32 hash
    // characters then fill 29 to 60 completely.
    netlist.XloadNetlistInfo (4096, hash);
    ASSERT_EQ (netlist.XupdateMessageLengthAndCRC(), 60);
    EXPECT_EQ (hexAt (bufferOf (netlist), 25, 4), "00 00 10 00");
    EXPECT_EQ (hexAt (bufferOf (netlist), 29, 32), textHex (hash));

    juce::uint32 size = 0;
    juce::String readHash;
    netlist.XreadNetlistInfo (size, readHash);
    EXPECT_EQ (size, 4096u);
    EXPECT_EQ (readHash, juce::String (hash));

    XHalvoranCPUSchematicInfoMessage schematic;
    allocate (schematic);
    schematic.XloadSchematicInfo (0x01020304, "sh");
    // A hash shorter than its field is followed by a zero, which is where the read below stops.
    EXPECT_EQ (hexAt (bufferOf (schematic), 25, 7), "01 02 03 04 73 68 00");

    schematic.XreadSchematicInfo (size, readHash);
    EXPECT_EQ (size, 0x01020304u);
    EXPECT_EQ (readHash, "sh");
}

// The order is the reverse of the netlist and schematic layouts: the hash fills 25 to 56 and the
// size follows at 57. The bytes 00 01 86 A0 are 65536 + 34304 + 160 = 100000.
TEST (HalvoranCPUMessages, FileInformationCarriesHashThenSize)
{
    auto received = std::vector<juce::uint8> (62, 0);
    const std::string hash = "feedface";
    std::copy (hash.begin(), hash.end(), received.begin() + 25);
    received[57] = 0x00;
    received[58] = 0x01;
    received[59] = 0x86;
    received[60] = 0xA0;

    XHalvoranCPUFileInfoMessage message;
    ASSERT_TRUE (receive (message, received));

    juce::uint32 size = 0;
    juce::String readHash;
    message.XreadFileInfo (size, readHash);
    EXPECT_EQ (size, 100000u);
    EXPECT_EQ (readHash, "feedface");
}

TEST (HalvoranCPUMessages, AFileLoadBeginPadsTheNameAndPlacesHashAndSize)
{
    XHalvoranCPUFileLoadBeginMessage message;
    allocate (message);
    ASSERT_TRUE (message.XloadFileLoadBegin ("panel.html", 0x00012345, "0123456789abcdef0123456789abcdef"));
    ASSERT_EQ (message.XupdateMessageLengthAndCRC(), 180);

    const auto buffer = bufferOf (message);
    // The name field is 120 bytes wide, 25 to 144. Ten characters leave 110 zeros from 35 on, the
    // hash starts at 145, the size at 177, and the end byte is at 181.
    EXPECT_EQ (hexAt (buffer, 25, 10), textHex ("panel.html"));
    EXPECT_EQ (hexAt (buffer, 35, 110), zeros (110));
    EXPECT_EQ (hexAt (buffer, 145, 32), textHex ("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ (hexAt (buffer, 177, 5), "00 01 23 45 05");
}

TEST (HalvoranCPUMessages, AFileInformationRequestCarriesANameOfUpTo120BytesWhole)
{
    XHalvoranCPUFileInfoReadMessage message;
    allocate (message);
    ASSERT_TRUE (message.XloadFileName (juce::String::repeatedString ("n", 120)));

    auto buffer = bufferOf (message);
    EXPECT_EQ (hexAt (buffer, 25, 120), textHex (std::string (120, 'n')));

    // One byte more would reach the unit as another file's name: none is written.
    EXPECT_FALSE (message.XloadFileName (juce::String::repeatedString ("n", 121)));
    buffer = bufferOf (message);
    EXPECT_EQ (hexAt (buffer, 25, 120), zeros (120));
    EXPECT_EQ (buffer.size(), 146u);
}

// Each group takes 13 bytes: address, gateway, mask and DHCP. They start at 25, 38 and 51. A null
// pointer skips its four bytes, which here still hold the zeros from allocation, but the DHCP byte
// has no such way of being skipped.
TEST (HalvoranCPUMessages, EthernetGroupsLeaveAFieldGivenAsNullAndAlwaysWriteTheDHCPByte)
{
    const juce::uint8 ip[4] = { 192, 168, 1, 20 };
    const juce::uint8 gateway[4] = { 192, 168, 1, 1 };
    const juce::uint8 mask[4] = { 255, 255, 255, 0 };

    XHalvoranCPUEthernetInfoMessage message;
    allocate (message);
    message.XloadNetworkSetup (ip, gateway, mask, 0);
    message.XloadDante1Setup (ip, nullptr, mask, 1);
    message.XloadDante2Setup (nullptr, nullptr, nullptr, 1);

    const auto buffer = bufferOf (message);
    EXPECT_EQ (hexAt (buffer, 25, 13), "C0 A8 01 14 C0 A8 01 01 FF FF FF 00 00");
    EXPECT_EQ (hexAt (buffer, 38, 4), "C0 A8 01 14");
    EXPECT_EQ (hexAt (buffer, 42, 4), "00 00 00 00");
    EXPECT_EQ (hexAt (buffer, 46, 4), "FF FF FF 00");
    EXPECT_EQ (buffer[50], 1);
    EXPECT_EQ (hexAt (buffer, 51, 13), zeros (12) + " 01");
}

TEST (HalvoranCPUMessages, SmallFieldsAreWrittenAtTheirOffsets)
{
    // Each run builds its own message and returns the bytes it wrote as text, so one loop can
    // compare cases of different kinds.
    struct Case { const char* name; std::function<std::string()> run; std::string expected; };

    const juce::uint8 dns[4] = { 8, 8, 4, 4 };
    juce::uint8 mask[70];

    // Sets every third byte, starting at 0. The uneven pattern makes a mask written one byte too
    // early or too late differ from the expected one.
    for (int i = 0; i < 70; ++i)
        mask[i] = (juce::uint8) (i % 3 == 0 ? 1 : 0);

    const Case cases[] = {
        { "action", [] { XHalvoranCPUActionMessage m; allocate (m); m.XloadAction (0x42);
                         // Shows the byte in the frame and the value read back: 0x42 is 66 in
                         // decimal.
                         juce::uint8 v = 0; m.XreadAction (v); return hexAt (bufferOf (m), 25, 1) + " / " + std::to_string (v); },
          "42 / 66" },
        { "load type", [] { XHalvoranCPULoadBeginMessage m; allocate (m); m.XloadLoadType (3);
                            return hexAt (bufferOf (m), 25, 2); },
          "03 00" },
        { "password of 8 bytes", [] { XHalvoranCPUPasswordMessage m; allocate (m); m.XloadPassword ("secret-p");
                                      // Eight characters fill the field exactly and are accepted
                                      // without a terminator.
                                      return hexAt (bufferOf (m), 25, 8); },
          textHex ("secret-p") },
        { "longer password never cut", [] { XHalvoranCPUPasswordMessage m; allocate (m);
                                            // The leading 0 is the returned false. Fifteen
                                            // characters do not fit in eight bytes, and a
                                            // shortened password would be a different one, so the
                                            // field stays zero.
                                            return std::to_string (m.XloadPassword ("secret-password")) + " "
                                                 + hexAt (bufferOf (m), 25, 8); },
          "0 " + zeros (8) },
        { "DNS address", [&] { XHalvoranCPUDeviceDNSSetupMessage m; allocate (m); m.XloadDNSIP (dns);
                               return hexAt (bufferOf (m), 25, 4); },
          "08 08 04 04" },
        { "DNS address given as null", [&] { XHalvoranCPUDeviceDNSSetupMessage m; allocate (m); m.XloadDNSIP (dns);
                                             // The null call comes after a valid one, so the
                                             // expected bytes prove that the earlier address is
                                             // kept and not cleared.
                                             m.XloadDNSIP (nullptr); return hexAt (bufferOf (m), 25, 4); },
          "08 08 04 04" },
        { "preset enable mask", [&] { XHalvoranCPUPresetEnableMaskMessage m; allocate (m); m.XloadPresetEnableMask (mask);
                                      m.XloadPresetEnableMask (nullptr); return hexAt (bufferOf (m), 25, 70); },
          toHex (mask, 70) },
        { "time zone with NTP", [] { XHalvoranCPUDeviceTimeZoneSetupMessage m; allocate (m); m.XloadTimeZone (true, "CET");
                                     // The NTP flag is byte 25 and the zone text starts at 26,
                                     // ended by a zero here because it is shorter than its field.
                                     return hexAt (bufferOf (m), 25, 5); },
          "01 43 45 54 00" },
        { "time zone without NTP", [] { XHalvoranCPUDeviceTimeZoneSetupMessage m; allocate (m); m.XloadTimeZone (false, "");
                                        return hexAt (bufferOf (m), 25, 2); },
          "00 00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.run(), c.expected) << c.name;
}

//==============================================================================
TEST (HalvoranCPUMessages, APayloadWhoseLayoutDoesNotFitTheBoundBufferDoesNothing)
{
    // 40 bytes hold the frame header but not the 38-byte device-name payload.
    std::vector<juce::uint8> received (40, 0x41);
    XHalvoranCPUDeviceNameMessage message;
    ASSERT_TRUE (receive (message, received));
    // The message is bound to received itself, so this copy is needed to detect a write into it.
    const auto boundBefore = received;

    XLogCapture log;
    message.XloadDeviceName ("Overwrite");
    message.XloadCommand (1, 2, 3);

    juce::String name = "unchanged";
    message.XreadDeviceName (name);

    EXPECT_EQ (received, boundBefore);
    EXPECT_EQ (name, "unchanged");
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUMessage->XloadCommand: Null payload. Command aborted!"));
}

TEST (HalvoranCPUMessages, OperationsOfAnotherKindOrOfAnUnboundMessageDoNothing)
{
    XLogCapture log;
    // Neither allocated nor bound to received bytes, so there is no payload to write to. The load
    // logs and returns.
    XHalvoranCPULoadBeginMessage unbound;
    unbound.XloadLoadType (1);
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUNetlistLoadMessage->XloadLoadType: Null payload. Command aborted!"));

    XHalvoranCPUActionMessage action;
    // A value that is not zero, so a read that clears its output instead of leaving it alone would
    // be noticed.
    juce::uint8 value = 9;
    action.XreadAction (value);
    EXPECT_EQ (value, 9);
}
