/*
 * Tests the frame that all the messages here share: start byte 0x04, length L in bytes 1 and 2, a
 * checksum, the port type, source and destination IDs, payload type, result byte, payload from
 * offset 19 and end byte 0x05 at L + 1. A message is first bound to a buffer, then loaded, and
 * finished last, since finishing writes the length and the checksum over what is already there.
 * Received frames are checked the other way round: raw bytes through static readers, then binding,
 * then validation. Further tests cover regenerated buffers and the extended frame, whose real
 * length is kept in the payload.
 */
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"
#include "transport/compact/XHalvoranCPUMessages.h"
#include "transport/compact/XHalvoranCPUPresetInfoMessages.h"

#include "XHalvoranTestHelpers.h"
#include "XLogCapture.h"
#include "foundation/XNetworkErrorLog.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XHalvoranTest;

namespace
{
    // Command 0x000E, preset 0, sequence 0, broadcast over UDP from 00-11-22-33-44-55.
    const std::string commandFrameHex = "04 00 18 22 02 00 11 22 33 44 55 FF FF FF FF FF FF 01 00 00 0E 00 00 00 00 05";

    // Each test gets a copy of its own, because binding a message writes into the frame it is
    // given.
    std::vector<juce::uint8> commandFrame()
    {
        return bytes (commandFrameHex);
    }
}

//==============================================================================
TEST (HalvoranMessage, BuildsTheBroadcastCommandFrameByteForByte)
{
    // The source ID in bytes 5 to 10 is taken from the registered own identity, so it has to be
    // registered before the frame is built.
    ScopedOwnIdentity own (ownMac);
    XHalvoranCPUCommandMessage message;
    allocate (message);

    message.XloadCommand (0x000E, 0, 0);
    message.XsetDeviceIDs (broadcastMac.data());
    message.XsetPortType (HalvoranFrame::portTypeUDP);

    // L is 18 + 6 payload bytes = 24 = 0x18. The checksum is the sum of bytes 1 to L without the
    // checksum itself, cut to 8 bits: 0x18 + 0x02 + 0xFF for the source + 6 * 0xFF + 0x01 + 0x0E =
    // 1826, and 1826 - 7 * 256 = 34 = 0x22.
    EXPECT_EQ (message.XupdateMessageLengthAndCRC(), 24);
    EXPECT_EQ (sentHex (message), commandFrameHex);
    EXPECT_TRUE (message.XvalidateMessageCRC());
}

TEST (HalvoranMessage, AMessageWithoutPayloadIsTwentyBytesWithZeroIDsWhenNoneAreKnown)
{
    ScopedOwnIdentity none;
    XHalvoranMessage message;
    allocate (message);
    message.XsetDeviceIDs (nullptr);

    EXPECT_EQ (message.XgetMessageLength(), 18);
    EXPECT_EQ (message.XupdateMessageLengthAndCRC(), 18);
    // With both IDs, the port type and the payload type zero, the length byte 0x12 is the single
    // term of the checksum, which is why 12 appears twice.
    EXPECT_EQ (sentHex (message), "04 00 12 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05");
}

TEST (HalvoranMessage, FinishingFillsABufferOfExactlyTheFrameAndRefusesOneByteLess)
{
    // An action has one payload byte after the 6-byte header, so L is 25 and the frame takes 27
    // bytes, as many as given here. The 0xAA fill shows which bytes were written.
    std::vector<juce::uint8> exact (27, 0xAA);
    XHalvoranCPUActionMessage fits;
    ASSERT_TRUE (receive (fits, exact));
    fits.XloadAction (0x5A);

    EXPECT_EQ (fits.XupdateMessageLengthAndCRC(), 25);
    EXPECT_EQ (exact.front(), 0x04);
    EXPECT_EQ (exact.back(), 0x05);
    EXPECT_EQ (hexAt (exact, 17, 2), "01 00");
    // The action byte is at offset 25, which is L itself: the last byte of the payload and the
    // last one that the checksum covers.
    EXPECT_EQ (exact[25], 0x5A);
    EXPECT_EQ (sentHex (fits), toHex (exact.data(), 27));

    std::vector<juce::uint8> short_ (26, 0xAA);
    XHalvoranCPUActionMessage tooLong;
    ASSERT_TRUE (receive (tooLong, short_));
    tooLong.XloadAction (0x5A);
    // The copy is taken after binding and loading, which have both written to the buffer, so the
    // comparison covers the failed finish alone.
    const auto before = short_;

    XLogCapture log;
    EXPECT_EQ (tooLong.XupdateMessageLengthAndCRC(), 0);
    EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XupdateMessageLengthAndCRC: Message length larger than buffer"));
    EXPECT_EQ (short_, before);
}

TEST (HalvoranMessage, FinishingWithoutBufferLogsAndWritesNothing)
{
    XHalvoranCPUCommandMessage message;
    XLogCapture log;

    // Without a buffer both finishing calls return 0 as their error value, which no finished frame
    // can have, as L is at least 18.
    EXPECT_EQ (message.XupdateMessageLengthAndCRC(), 0);
    EXPECT_EQ (message.XupdateExtendedMessageLengthAndCRC(), 0u);
    EXPECT_FALSE (message.XvalidateMessageCRC());
    EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XupdateMessageLengthAndCRC: Invalid Buffer"));
    EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XupdateExtendedMessageLengthAndCRC: Invalid Buffer"));
}

//==============================================================================
TEST (HalvoranMessage, AChangedChecksumOrCoveredByteFailsValidationWithBothValues)
{
    struct Case { const char* name; size_t offset; juce::uint8 value; };
    // Each row changes one byte of a good frame to another value. The rows run from the length
    // field to offset L = 24, so they show which bytes are covered as well as where the sum ends.
    const Case cases[] = {
        { "checksum byte", 3, 0x23 },
        { "length low byte", 2, 0x17 },
        { "port type", 4, 0x01 },
        { "source ID", 8, 0x34 },
        { "destination ID", 16, 0xFE },
        { "payload type", 17, 0x00 },
        { "result", 18, 0x01 },
        { "command", 20, 0x0F },
        { "last byte counted (L)", 24, 0x01 },
    };

    for (const auto& c : cases)
    {
        auto frame = commandFrame();
        frame[c.offset] = c.value;
        // The expected value is worked out from the changed frame, with the length as it now
        // reads. For the length row that is 0x17 = 23, so the sum stops one byte earlier.
        const auto length = (size_t) ((frame[1] << 8) | frame[2]);
        const auto received = (int) frame[3];
        const auto expected = (int) referenceChecksum (frame, length);

        XHalvoranMessage message;
        juce::uint16 position = 0;
        // The plain base message is used because it leaves the payload type byte alone; the CPU
        // messages write their own type there, which would undo that row's change.
        ASSERT_TRUE (message.XinitializeMessage (position, frame.data(), (int) frame.size())) << c.name;

        // Binding cleared the result byte: put the changed one back.
        frame[18] = c.offset == 18 ? c.value : frame[18];

        // Lines about received bytes are limited by kind: each case's is not held back by the one before.
        XUtility::XresetNetworkErrorLog();
        XLogCapture log;
        EXPECT_FALSE (message.XvalidateMessageCRC()) << c.name;
        EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XvalidateMessageCRC: Invalid CRC value " + juce::String (received)
                                     + " expected " + juce::String (expected))) << c.name;
    }
}

TEST (HalvoranMessage, TheChangedChecksumLogsTheReceivedAndTheComputedValueInDecimal)
{
    auto frame = commandFrame();
    frame[3] = 0x23;
    XHalvoranMessage message;
    ASSERT_TRUE (receive (message, frame));

    XUtility::XresetNetworkErrorLog();
    XLogCapture log;
    // The log shows decimal numbers: 0x23 is 35 and the computed 0x22 is 34.
    EXPECT_FALSE (message.XvalidateMessageCRC());
    EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XvalidateMessageCRC: Invalid CRC value 35 expected 34"));
}

TEST (HalvoranMessage, TheEndByteIsNotCoveredByTheChecksum)
{
    auto frame = commandFrame();
    // The end byte is at offset 25, one past the last byte summed, so a wrong one goes unnoticed
    // by this check.
    frame.back() = 0x00;
    XHalvoranMessage message;
    ASSERT_TRUE (receive (message, frame));

    EXPECT_TRUE (message.XvalidateMessageCRC());
}

TEST (HalvoranMessage, AReceivedLengthFieldRunningPastTheBufferFailsValidationWithoutReadingBeyondIt)
{
    // With the low byte at 0x18 the field reads 0x0118 = 280 or 0xFF18 = 65304, which would need
    // 282 or 65306 bytes where 26 are present.
    for (const juce::uint8 high : { 0x01, 0xFF })
    {
        auto frame = commandFrame();
        frame[1] = high;
        XHalvoranMessage message;
        ASSERT_TRUE (receive (message, frame));

        XUtility::XresetNetworkErrorLog();
        XLogCapture log;
        EXPECT_FALSE (message.XvalidateMessageCRC()) << (int) high;
        EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XvalidateMessageCRC: Message length larger than buffer")) << (int) high;
        // The checksum has to test the length on its own, as it can be called without validation
        // before it. It then returns 0, which can also be a real sum, so 0 alone does not prove a
        // failure.
        EXPECT_EQ (message.XcomputeChecksum(), 0) << (int) high;
    }
}

//==============================================================================
TEST (HalvoranMessage, HeaderReadersOfReceivedBytesCheckTheLengthFirst)
{
    // Distinct values in the result, preset and sequence bytes make a reader that takes the wrong
    // offset return a visibly wrong number.
    auto frame = commandFrame();
    frame[18] = 0x07;
    frame[21] = 0x01;
    frame[22] = 0x02;
    frame[23] = 0x03;
    frame[24] = 0x04;

    using Reader = std::function<juce::uint64 (const juce::uint8*, int)>;

    struct Case
    {
        const char* name;
        Reader read;
        int length;
        size_t bytesGiven;      // exactly what the reader may touch
        juce::uint64 expected;
        const char* logLine;
    };

    const Reader payloadType = [] (const juce::uint8* b, int n) { return XHalvoranMessage::XgetPayloadType (b, n); };
    const Reader deviceID = [] (const juce::uint8* b, int n) { return XHalvoranMessage::XgetDeviceID (b, n); };
    const Reader resultCode = [] (const juce::uint8* b, int n) { return XHalvoranMessage::XgetResultCode (b, n); };
    const Reader command = [] (const juce::uint8* b, int n) { return XHalvoranCPUMessage::XgetCPUCommand (b, n); };
    const Reader preset = [] (const juce::uint8* b, int n) { return XHalvoranCPUMessage::XgetCPUPresetNumber (b, n); };
    const Reader sequence = [] (const juce::uint8* b, int n) { return XHalvoranCPUMessage::XgetCPUPayloadSequence (b, n); };

    // The payload type reader takes a byte count; the others the frame's length
    // field, whose frame has two bytes more.
    const Case cases[] = {
        { "payload type of 17 bytes", payloadType, 17, 17, 99, "XHalvoranMessage->XgetPayloadType: Message length too short 17" },
        { "payload type of 18 bytes", payloadType, 18, 18, 1, nullptr },
        { "device ID at length 10", deviceID, 10, 12, 0, "XHalvoranMessage->XgetDeviceID: Message length too short %10" },
        { "device ID at length 11", deviceID, 11, 13, 0x001122334455ull, nullptr },
        { "result code at length 17", resultCode, 17, 19, 0, "XHalvoranMessage->XgetResultCode: Message length too short 17" },
        { "result code at length 18", resultCode, 18, 20, 7, nullptr },
        { "command at length 18", command, 18, 20, 0xFFFF, "XHalvoranCPUMessage->XgetCPUCommand: Message length too short %18" },
        { "command at length 19", command, 19, 21, 0x000E, nullptr },
        { "preset at length 20", preset, 20, 22, 0, "XHalvoranCPUMessage->XgetCPUPresetNumber: Message length too short %20" },
        { "preset at length 21", preset, 21, 23, 0x0102, nullptr },
        { "sequence at length 22", sequence, 22, 24, 0, "XHalvoranCPUMessage->XgetCPUPayloadSequence: Message length too short %22" },
        { "sequence at length 23", sequence, 23, 25, 0x0304, nullptr },
    };

    for (const auto& c : cases)
    {
        // The copy holds just the bytes that the row allows, so a reader that goes further leaves
        // the vector instead of finding the rest of the frame.
        const std::vector<juce::uint8> given (frame.begin(), frame.begin() + (std::ptrdiff_t) c.bytesGiven);
        XLogCapture log;

        EXPECT_EQ (c.read (given.data(), c.length), c.expected) << c.name;

        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (log.hasMessage (c.logLine)) << c.name;
        }
        else
        {
            // A successful read must leave the log empty, not merely lack the line about the
            // length.
            EXPECT_TRUE (log.getMessages().isEmpty()) << c.name;
        }
    }
}

TEST (HalvoranMessage, OwnMessagesAreKnownOnlyWhileAnOwnIdentityIsRegistered)
{
    const auto frame = commandFrame();

    {
        // The inner block ends the life of this object before the own ID is registered below, so
        // the two do not overlap.
        ScopedOwnIdentity none;
        EXPECT_FALSE (XHalvoranMessage::XisOwnMessage (frame.data(), (int) frame.size()));
    }

    ScopedOwnIdentity own (ownMac);
    EXPECT_TRUE (XHalvoranMessage::XisOwnMessage (frame.data(), (int) frame.size()));

    auto other = frame;
    // Offset 10 is the last byte of the source ID, so the comparison has to cover all six bytes to
    // tell 0x56 from 0x55.
    other[10] = 0x56;
    EXPECT_FALSE (XHalvoranMessage::XisOwnMessage (other.data(), (int) other.size()));

    // Fewer than 11 received bytes hold no whole source ID.
    const std::vector<juce::uint8> shortFrame (frame.begin(), frame.begin() + 10);
    EXPECT_FALSE (XHalvoranMessage::XisOwnMessage (shortFrame.data(), (int) shortFrame.size()));
    EXPECT_FALSE (XHalvoranMessage::XisOwnMessage (nullptr, 26));
}

//==============================================================================
TEST (HalvoranMessage, BindingAReceivedReplyClearsItsResultByteSoItIsReadFromTheRawBytesFirst)
{
    auto reply = commandFrame();
    reply[17] = 0x00;
    reply[18] = 0x07;

    // The result has to be fetched from the raw bytes at this point: once the message is bound,
    // the 7 is gone from the buffer.
    EXPECT_EQ (XHalvoranMessage::XgetResultCode (reply.data(), 24), 7);

    XHalvoranCPUCommandMessage message;
    ASSERT_TRUE (receive (message, reply));
    EXPECT_EQ (reply[18], 0);
    // Binding also writes the payload type of the message's class, so the 0 that came in turns
    // into the CPU type. The original type, like the result, can be had from the raw bytes before
    // binding.
    EXPECT_EQ (reply[17], HalvoranFrame::payloadTypeCPU);

    // Preset and sequence start at 1, so the zeros expected below prove that they were written;
    // command, preset and sequence in the frame were not touched by binding.
    juce::uint16 command = 0, preset = 1, sequence = 1;
    message.XreadCommand (command, preset, sequence);
    EXPECT_EQ (command, 0x000E);
    EXPECT_EQ (preset, 0);
    EXPECT_EQ (sequence, 0);
    EXPECT_EQ (message.XreadMessageLength(), 24);
}

TEST (HalvoranMessage, ABufferTooSmallForAFrameIsRefusedAndTheOldViewsAreDropped)
{
    auto first = commandFrame();
    XHalvoranCPUCommandMessage message;
    ASSERT_TRUE (receive (message, first));
    // The copy is taken after binding, since that may already have changed the frame.
    const auto boundBefore = first;

    // 18 bytes is one too few for binding, which needs the 19 bytes in front of the payload. The
    // message then lets go of its earlier buffer as well, instead of staying bound to it.
    std::vector<juce::uint8> tiny (18, 0xAA);
    XLogCapture log;
    EXPECT_FALSE (receive (message, tiny));
    EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XinitializeMessage: Buffer too small for a message 18"));

    int size = -1;
    EXPECT_EQ (message.XgetMessageBuffer (size), nullptr);
    EXPECT_EQ (size, 0);

    // Had the old pointers been kept, this load would write into the first frame. It finds no
    // payload, logs that and leaves both buffers as they were.
    message.XloadCommand (0x1234, 1, 2);
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUMessage->XloadCommand: Null payload. Command aborted!"));
    EXPECT_EQ (first, boundBefore);
    EXPECT_EQ (tiny, std::vector<juce::uint8> (18, 0xAA));
}

TEST (HalvoranMessage, ABareFrameInABufferOneByteShortSaysItsLengthIsLargerThanTheBuffer)
{
    // L = 18 needs 20 bytes; in 19 the finaliser refuses as with any other frame too long for its buffer.
    struct Case { int size; bool fits; };

    for (const auto& c : { Case { 19, false }, Case { 20, true } })
    {
        std::vector<juce::uint8> bytes ((size_t) c.size, 0xAA);
        XHalvoranMessage bare;
        juce::uint16 position = 0;
        // Binding accepts both sizes, as 19 bytes hold everything up to the payload. The end byte
        // is what lacks room, and that comes up when the frame is finished.
        ASSERT_TRUE (bare.XinitializeMessage (position, bytes.data(), (int) bytes.size())) << c.size;

        XLogCapture log;
        EXPECT_EQ (bare.XupdateMessageLengthAndCRC(), c.fits ? 18 : 0) << c.size;
        EXPECT_EQ (log.hasMessage ("XHalvoranMessage->XupdateMessageLengthAndCRC: Message length larger than buffer"), ! c.fits)
            << c.size;

        if (c.fits)
        {
            EXPECT_EQ (bytes[0], 0x04);
            EXPECT_EQ (bytes[19], 0x05);
        }
    }
}

//==============================================================================
TEST (HalvoranMessage, RegeneratingKeepsABufferThatAlreadyHasTheFrameSizeEvenABorrowedOne)
{
    auto frame = commandFrame();
    XHalvoranCPUCommandMessage message;
    ASSERT_TRUE (receive (message, frame));

    // The command message has L = 24, so its frame takes 26 bytes, just what is bound. No new
    // buffer is made, and the message still points into the caller's vector, which has to outlive
    // it.
    message.XregenerateMessageBufferFromMessageLength();

    int size = 0;
    EXPECT_EQ (message.XgetMessageBuffer (size), frame.data());
    EXPECT_EQ (size, 26);
}

TEST (HalvoranMessage, RegeneratingGivesAnOwnedZeroedBufferOfExactlyTheFrame)
{
    std::vector<juce::uint8> large (64, 0xAA);
    XHalvoranCPUCommandMessage message;
    ASSERT_TRUE (receive (message, large));
    const auto boundBefore = large;

    // The 64 bytes do not match the 26 needed, so the message changes to a buffer of its own and
    // leaves the borrowed one unchanged.
    message.XregenerateMessageBufferFromMessageLength();

    const auto regenerated = bufferOf (message);
    // The new buffer is all zeros, the payload type at offset 17 included, and nothing is carried
    // over from the old one. Its contents have to be loaded after this call, not before.
    EXPECT_EQ (regenerated, std::vector<juce::uint8> (26, 0));
    EXPECT_EQ (large, boundBefore);

    // Loading again shows that the payload pointers moved to the new buffer: a pointer left behind
    // would change the borrowed bytes instead.
    message.XloadCommand (0x0102, 0x0304, 0x0506);
    EXPECT_EQ (hexAt (bufferOf (message), 19, 6), "01 02 03 04 05 06");
    EXPECT_EQ (large, boundBefore);
}

TEST (HalvoranMessage, RegeneratingAMultiMessageMovesEveryFurtherBlockToTheNewBuffer)
{
    std::vector<juce::uint8> borrowed (100, 0);
    XHalvoranCPUPresetInfoMultiRequestMessage message;
    ASSERT_TRUE (receive (message, borrowed));
    const auto boundBefore = borrowed;

    // Ten headers give L = 78 and a buffer of 80 bytes instead of 100. Each of the ten blocks has
    // its own place in the buffer, and all ten have to move with it.
    message.XregenerateMessageBufferFromMessageLength();
    message.XloadMultiCommand (0);

    const auto regenerated = bufferOf (message);
    ASSERT_EQ (regenerated.size(), 80u);
    EXPECT_EQ (hexAt (regenerated, 19, 6), "00 0F 00 00 00 00");
    EXPECT_EQ (hexAt (regenerated, 25, 6), "00 0F 00 01 00 00");
    // The last header starts at 19 + 9 * 6 = 73 and carries preset 9.
    EXPECT_EQ (hexAt (regenerated, 73, 6), "00 0F 00 09 00 00");
    EXPECT_EQ (borrowed, boundBefore);
}

//==============================================================================
TEST (HalvoranMessage, AnExtendedPCDataFrameCarriesItsRealLengthAtBytes21To24)
{
    ScopedOwnIdentity own (ownMac);
    // The frame needs 18 + 6 header bytes + 32 for the name + 4 for the size + 100 of data = 160,
    // plus 2. The caller has to work this out, because this kind of message makes no buffer of its
    // own.
    std::vector<juce::uint8> buffer (162, 0);
    XHalvoranCPUPCDataLoadMessage message;
    ASSERT_TRUE (receive (message, buffer));

    std::vector<juce::uint8> data (100);

    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (juce::uint8) (i + 1);

    message.XloadCommand (0x0040, 0, 0);
    ASSERT_TRUE (message.XloadData ("show.bin", data.data(), 100));
    message.XsetDeviceIDs (ownMac.data());
    message.XsetPortType (HalvoranFrame::portTypeTCP);

    EXPECT_EQ (message.XgetExtendedMessageLength(), 160u);
    // XupdateExtendedMessageLengthAndCRC is the finishing call for this kind. It comes last, as
    // its checksum covers the data, the IDs and the port type set above.
    EXPECT_EQ (message.XupdateExtendedMessageLengthAndCRC(), 160u);

    // FF FF in the length field marks the frame as extended; the field does not hold the length
    // here.
    EXPECT_EQ (hexAt (buffer, 0, 5), "04 FF FF " + toHex (&buffer[3], 1) + " 01");
    EXPECT_EQ (hexAt (buffer, 17, 4), "03 00 00 40");
    // 0xA0 is 160, the real length. It takes the four bytes that hold the preset and the sequence
    // in an ordinary frame.
    EXPECT_EQ (hexAt (buffer, 21, 4), "00 00 00 A0");
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (&buffer[25])), "show.bin");
    EXPECT_EQ (hexAt (buffer, 33, 24), hexAt (std::vector<juce::uint8> (24, 0), 0, 24));
    // 0x64 is the data size of 100. The data follows at 61 to 160, which leaves offset 161 for the
    // end byte.
    EXPECT_EQ (hexAt (buffer, 57, 4), "00 00 00 64");
    EXPECT_EQ (std::vector<juce::uint8> (buffer.begin() + 61, buffer.begin() + 161), data);
    EXPECT_EQ (buffer[161], 0x05);
    EXPECT_EQ (buffer[3], referenceChecksum (buffer, 160));
    EXPECT_EQ (buffer[3], message.XcomputeExtendedChecksum());
    EXPECT_EQ (message.XreadExtendedMessageLength(), 160u);
    EXPECT_EQ (message.XreadMessageLength(), 0xFFFF);
}

TEST (HalvoranMessage, APCDataMessageCannotMakeItsOwnBuffer)
{
    XHalvoranCPUPCDataLoadMessage message;
    XLogCapture log;

    juce::uint16 position = 7;
    // With no buffer given, other messages can make one from their length, but this one refuses.
    // The position must stay at 7, so that the caller does not go on as if a frame had been
    // placed.
    EXPECT_FALSE (message.XinitializeMessage (position, nullptr, 0));
    EXPECT_EQ (position, 7);
    EXPECT_TRUE (log.hasMessage ("XHalovranMessage->XinitializeMessage: Message cannot create buffer for Extended "
                                 "message. Need to provie buffer to this message."));

    int size = -1;
    EXPECT_EQ (message.XgetMessageBuffer (size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (message.XupdateExtendedMessageLengthAndCRC(), 0u);
    EXPECT_TRUE (log.hasMessage ("XHalvoranMessage->XupdateExtendedMessageLengthAndCRC: Invalid Buffer"));

    // Regenerating would need a buffer made by the message too, so it is refused in the same way
    // and the message stays unbound.
    message.XregenerateMessageBufferFromMessageLength();
    EXPECT_TRUE (log.hasMessage ("XHalovranMessage->XregenerateMessageBufferFromMessageLength: Message cannot create "
                                 "buffer for Extended message. Need to provie buffer to this message."));
    EXPECT_EQ (message.XgetMessageBuffer (size), nullptr);
}

TEST (HalvoranMessage, TheSendBufferIsTheLengthFieldPlusTwoAtMostTheBuffer)
{
    std::vector<juce::uint8> buffer (40, 0);
    XHalvoranCPUCommandMessage message;
    ASSERT_TRUE (receive (message, buffer));
    ASSERT_EQ (message.XupdateMessageLengthAndCRC(), 24);

    int count = 0;
    EXPECT_EQ (message.XgetSendBuffer (count), buffer.data());
    EXPECT_EQ (count, 26);

    // The length field now reads 0x7F18, or 32536. The count is cut to the 40 bytes of the buffer,
    // so a damaged length cannot make the sender read past its end.
    buffer[1] = 0x7F;
    message.XgetSendBuffer (count);
    EXPECT_EQ (count, 40);

    XHalvoranCPUCommandMessage empty;
    EXPECT_EQ (empty.XgetSendBuffer (count), nullptr);
    EXPECT_EQ (count, 0);
}
