/*
 * Pins down the byte layout of the single and multi DSP read and write messages, in both
 * directions. Setters write a 14-byte address record (8 name bytes, one byte, a 2-byte module ID,
 * three bytes), which write messages follow with a 4-byte value; getters take the same fields back
 * out of frames built by the fake device. The top bit of the module ID on the wire is the write
 * flag, set by write messages and removed on reading. Multi messages put a 2-byte count at offset
 * 19 and their records from 21, and that count drives the length and the place of the end byte.
 */
#include "transport/compact/XHalvoranDSPMessages.h"

#include "XFakeAddressedParameter.h"
#include "XFakeCompactDevice.h"
#include "XHalvoranTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace XHalvoranTest;

namespace
{
    using Device = XFakeCompactDevice;

    // The two bytes of module ID 0x0102 differ, so a swapped byte order shows, and its top bit is
    // clear, which leaves that bit to the write flag.
    XFakeAddressedParameter gainA()
    {
        return { "GainA", 3, 0x0102, 4, 5, 6 };
    }

    const Device::Mac deviceMac { 0x00, 0x1D, 0xC1, 0x00, 0x00, 0x2A };

    /** A received frame of a device, as the bytes of a datagram. */
    std::vector<juce::uint8> received (juce::uint8 payloadType, const std::vector<juce::uint8>& payload)
    {
        return Device::frame (deviceMac, Device::broadcastID, payloadType, 0, payload);
    }

    std::vector<juce::uint8> multiPayload (juce::uint16 count, const std::vector<std::vector<juce::uint8>>& records)
    {
        // The count goes out high byte first and is not checked against the records, so a test can
        // claim five and send one.
        std::vector<juce::uint8> payload { (juce::uint8) (count >> 8), (juce::uint8) count };

        for (const auto& record : records)
            payload.insert (payload.end(), record.begin(), record.end());

        return payload;
    }

    // One row of the layout table: length is what the length field of a new message holds,
    // bufferSize the whole buffer, with room for as many records as the kind can carry.
    struct KindCase
    {
        const char* name;
        std::function<std::unique_ptr<XHalvoranMessage>()> make;
        int length;
        int bufferSize;
        juce::uint8 payloadType;
    };

    template <typename Message>
    std::function<std::unique_ptr<XHalvoranMessage>()> maker()
    {
        // Each call makes a new, unbound message, so no case starts with the buffer of the one
        // before.
        return [] { return std::make_unique<Message>(); };
    }
}

//==============================================================================
TEST (HalvoranDSPMessages, EveryKindHasTheLengthsAndPayloadTypeOfItsLayout)
{
    // An address record takes 14 bytes and a value 4, so the single kinds are 18 + 14 = 32 and 18
    // + 18 = 36 long. A new multi message has just its count, 18 + 2 = 20, but its buffer is made
    // for 70 records: 20 + 70 * 14 + 2 = 1002 for reads and 20 + 70 * 18 + 2 = 1282 for writes.
    const KindCase cases[] = {
        { "single read", maker<XHalvoranDSPReadMessage>(), 32, 34, 0 },
        { "single write", maker<XHalvoranDSPWriteMessage>(), 36, 38, 0 },
        { "multi read", maker<XHalvoranDSPMultiReadMessage>(), 20, 1002, 2 },
        { "multi write", maker<XHalvoranDSPMultiWriteMessage>(), 20, 1282, 2 },
    };

    for (const auto& c : cases)
    {
        auto message = c.make();
        EXPECT_EQ (message->XgetMessageBufferSize(), c.bufferSize) << c.name;

        allocate (*message);
        const auto buffer = bufferOf (*message);
        ASSERT_EQ ((int) buffer.size(), c.bufferSize) << c.name;
        EXPECT_EQ (buffer[17], c.payloadType) << c.name;
        EXPECT_EQ (message->XgetMessageLength(), c.length) << c.name;
        EXPECT_EQ (message->XupdateMessageLengthAndCRC(), c.length) << c.name;
        // The end byte follows the length in use, not the buffer size: it is at offset 21 in a new
        // multi read of 1002 bytes.
        EXPECT_EQ (bufferOf (*message)[(size_t) c.length + 1], 0x05) << c.name;
    }
}

TEST (HalvoranDSPMessages, AWriteFrameCarriesTheRecordWithTheWriteFlagThenTheValue)
{
    const auto parameter = gainA();
    XHalvoranDSPWriteMessage message;
    allocate (message);

    message.XsetParameterAddressAndValue (&parameter, 258);
    ASSERT_EQ (message.XupdateMessageLengthAndCRC(), 36);

    const auto frame = bufferOf (message);
    // The name is padded with zeros to 8 bytes, and module ID 0x0102 goes out as 81 02 because the
    // write flag sets its top bit.
    EXPECT_EQ (hexAt (frame, 19, 14), "47 61 69 6E 41 00 00 00 03 81 02 04 05 06");
    EXPECT_EQ (hexAt (frame, 33, 4), "00 00 01 02");
    EXPECT_EQ (frame[37], 0x05);
}

TEST (HalvoranDSPMessages, ARecordSetAloneFollowsTheKindOfItsMessage)
{
    const auto parameter = gainA();

    XHalvoranDSPReadMessage read;
    allocate (read);
    read.XsetParameterAddress (&parameter);
    // No value is passed to this setter, so the flag has to come from the class of the message:
    // the same ID starts with 01 in the read and with 81 in the write below.
    EXPECT_EQ (hexAt (bufferOf (read), 19, 14), "47 61 69 6E 41 00 00 00 03 01 02 04 05 06");

    XHalvoranDSPWriteMessage write;
    allocate (write);
    write.XsetParameterAddress (&parameter);
    EXPECT_EQ (hexAt (bufferOf (write), 19, 14), "47 61 69 6E 41 00 00 00 03 81 02 04 05 06");
}

TEST (HalvoranDSPMessages, AModuleIDAboveFifteenBitsLosesItsTopBit)
{
    // 0x8102 already has the bit that the flag uses. It is cut to 0x0102 first, so the read sends
    // 01 02; kept whole, the ID would turn the read into a write. The write then sets the bit
    // again.
    XFakeAddressedParameter parameter { "Mix", 1, 0x8102, 0, 0, 0 };

    XHalvoranDSPReadMessage read;
    allocate (read);
    read.XsetParameterAddress (&parameter);
    EXPECT_EQ (hexAt (bufferOf (read), 28, 2), "01 02");

    XHalvoranDSPWriteMessage write;
    allocate (write);
    write.XsetParameterAddressAndValue (&parameter, 0);
    EXPECT_EQ (hexAt (bufferOf (write), 28, 2), "81 02");
}

TEST (HalvoranDSPMessages, AReceivedValueReadsBackWithoutTheWriteFlag)
{
    // The module ID arrives with the flag set, and the value needs all four of its bytes, so a
    // dropped byte or a wrong order would show.
    auto frame = received (0, Device::writeRecord (Device::addressRecord ("GainA", 3, 0x8102, 4, 5, 6), 0xFFFFFFFEu));
    XHalvoranDSPWriteMessage message;
    ASSERT_TRUE (receive (message, frame));

    XFakeAddressedParameter parameter { "old", 9, 9, 9, 9, 9 };
    juce::uint32 value = 0;
    // The pointer returned is the address of the caller's own value when a record was read, and
    // null when there was none, so it doubles as the success result.
    EXPECT_EQ (message.XgetParameterAddressAndValue (&parameter, value), &value);
    EXPECT_EQ (parameter.describe(), "GainA 3 0102 4 5 6");
    EXPECT_EQ (value, 0xFFFFFFFEu);

    XFakeAddressedParameter addressOnly;
    message.XgetParameterAddress (&addressOnly);
    EXPECT_EQ (addressOnly.describe(), "GainA 3 0102 4 5 6");
}

TEST (HalvoranDSPMessages, ModuleNamesFillAtMostEightBytesAndAreReadUpToTheirEnd)
{
    struct Case
    {
        const char* name;
        std::vector<juce::uint8> nameBytes;
        std::string expected;
    };

    const Case cases[] = {
        { "five characters, zero padded", { 'G', 'a', 'i', 'n', 'A', 0, 0, 0 }, "GainA" },
        { "eight characters, no terminator", { 'E', 'q', 'u', 'a', 'l', 'i', 'z', 'e' }, "Equalize" },
        { "ended by 0xFF", { 'D', 'l', 'y', 0xFF, 'x', 'x', 'x', 'x' }, "Dly" },
        { "empty", { 0xFF, 'x', 0, 0, 0, 0, 0, 0 }, "" },
    };

    for (const auto& c : cases)
    {
        auto record = Device::addressRecord ("", 1, 2, 3, 4, 5);
        // The raw name bytes replace the first 8 of a finished record, which allows names such as
        // one with 0xFF and more characters behind it. Reading stops at a zero, at 0xFF or after 8
        // bytes, whichever comes first.
        std::copy (c.nameBytes.begin(), c.nameBytes.end(), record.begin());
        auto frame = received (0, Device::writeRecord (record, 7));

        XHalvoranDSPWriteMessage message;
        ASSERT_TRUE (receive (message, frame)) << c.name;
        XFakeAddressedParameter parameter;
        juce::uint32 value = 0;
        message.XgetParameterAddressAndValue (&parameter, value);
        EXPECT_EQ (parameter.moduleName.toStdString(), c.expected) << c.name;
    }

    // Cut, a longer name would address another kind of module: the record is refused, its name left empty.
    XFakeAddressedParameter longName { "Compressor", 1, 2, 3, 4, 5 };
    XHalvoranDSPWriteMessage message;
    allocate (message);
    EXPECT_FALSE (message.XsetParameterAddressAndValue (&longName, 1));
    // Offset 27, the byte after the name, still holds its 1, so a refused record has been partly
    // written. The false result, not the buffer, tells the caller that it failed.
    EXPECT_EQ (hexAt (bufferOf (message), 19, 9), "00 00 00 00 00 00 00 00 01");

    // Eight characters fill the field and leave no room for a terminator, yet they are accepted:
    // the limit is 8, not 7. The read back shows that nothing of the next field is taken into the
    // name.
    XFakeAddressedParameter full { "Equalize", 1, 2, 3, 4, 5 };
    EXPECT_TRUE (message.XsetParameterAddressAndValue (&full, 1));
    XFakeAddressedParameter readBack;
    juce::uint32 value = 0;
    message.XgetParameterAddressAndValue (&readBack, value);
    EXPECT_EQ (readBack.moduleName, "Equalize");
}

TEST (HalvoranDSPMessages, TheCountIsWrittenAtMostSeventyAndSetsTheLength)
{
    struct Case
    {
        juce::uint16 count;
        const char* countHex;
        int readLength;
        int writeLength;
    };

    // 71 is cut to 70, which is 0x46, and gives the same lengths as 70 itself. A count of 2 gives
    // 20 + 2 * 14 = 48 for a read and 20 + 2 * 18 = 56 for a write.
    const Case cases[] = {
        { 71, "00 46", 20 + 14 * 70, 20 + 18 * 70 },
        { 70, "00 46", 20 + 14 * 70, 20 + 18 * 70 },
        { 2, "00 02", 48, 56 },
        { 0, "00 00", 20, 20 },
    };

    for (const auto& c : cases)
    {
        XHalvoranDSPMultiReadMessage read;
        allocate (read);
        read.XsetParameterCount (c.count);
        EXPECT_EQ (hexAt (bufferOf (read), 19, 2), c.countHex) << c.count;
        EXPECT_EQ (read.XupdateMessageLengthAndCRC(), c.readLength) << c.count;

        XHalvoranDSPMultiWriteMessage write;
        allocate (write);
        write.XsetParameterCount (c.count);
        EXPECT_EQ (hexAt (bufferOf (write), 19, 2), c.countHex) << c.count;
        EXPECT_EQ (write.XupdateMessageLengthAndCRC(), c.writeLength) << c.count;
        EXPECT_EQ (bufferOf (write)[(size_t) c.writeLength + 1], 0x05) << c.count;
    }
}

TEST (HalvoranDSPMessages, AMultiWriteFrameOfTwoRecordsEndsAtOffsetFiftySeven)
{
    XHalvoranDSPMultiWriteMessage message;
    allocate (message);
    message.XsetParameterCount (2);
    ASSERT_EQ (message.XupdateMessageLengthAndCRC(), 56);

    int count = 0;
    // What is sent is the 56 of the length field plus 2, not the 1282 bytes that the buffer holds.
    message.XgetSendBuffer (count);
    EXPECT_EQ (count, 58);
    EXPECT_EQ (bufferOf (message)[57], 0x05);
    EXPECT_EQ (message.XgetParameterCount(), 2);
}

TEST (HalvoranDSPMessages, MultiReadRecordsGoAtTheirIndexWithTheWriteFlagClear)
{
    const auto first = gainA();
    XFakeAddressedParameter last { "Out", 7, 0x8001, 1, 2, 3 };

    XHalvoranDSPMultiReadMessage message;
    allocate (message);
    const auto before = bufferOf (message);

    message.XsetParameterAddressAt (0, &first);
    // Index 69 is the last slot, at offsets 21 + 14 * 69 = 987 to 1000. A record at index 70 would
    // start on offset 1001, the last byte of the buffer, and run past it.
    message.XsetParameterAddressAt (69, &last);
    message.XsetParameterAddressAt (70, &last);
    message.XsetParameterAddressAt (1, nullptr);

    const auto after = bufferOf (message);
    EXPECT_EQ (hexAt (after, 21, 14), "47 61 69 6E 41 00 00 00 03 01 02 04 05 06");
    EXPECT_EQ (hexAt (after, 21 + 14 * 69, 14), "4F 75 74 00 00 00 00 00 07 00 01 01 02 03");

    // Nothing else moved: index 70 and the null identifier wrote nothing, and the count stays.
    auto untouched = after;
    // The fills below reach up to offset 1000, so the test stops here if the buffer is shorter,
    // rather than write past the end of the vector.
    ASSERT_GE (untouched.size(), (size_t) (21 + 14 * 70));
    std::fill_n (untouched.data() + 21, 14, 0);
    std::fill_n (untouched.data() + 21 + 14 * 69, 14, 0);
    EXPECT_EQ (untouched, before);
}

TEST (HalvoranDSPMessages, AMultiReadReplyHolderTakesExactlyTheAwaitedRecords)
{
    XHalvoranDSPMultiWriteMessage reply;
    allocate (reply);
    // The count has to be set before the buffer is regenerated, because the new size comes from
    // it: 20 + 3 * 18 + 2 = 76 bytes, the size of the whole reply.
    reply.XsetParameterCount (3);
    reply.XregenerateMessageBufferFromMessageLength();
    EXPECT_EQ (bufferOf (reply).size(), 20u + 18u * 3u + 2u);

    auto frame = received (2, multiPayload (3, {
        Device::writeRecord (Device::addressRecord ("A", 1, 0x8001, 0, 0, 1), 10),
        Device::writeRecord (Device::addressRecord ("B", 2, 0x8002, 0, 0, 2), 20),
        Device::writeRecord (Device::addressRecord ("C", 3, 0x8003, 0, 0, 3), 30) }));
    ASSERT_EQ (frame.size(), bufferOf (reply).size());

    int size = 0;
    auto* buffer = reply.XgetMessageBuffer (size);
    // The reply is copied into the holder's own buffer rather than bound to it, and the getters
    // then see it there. The size check above makes sure that it fits.
    std::copy (frame.begin(), frame.end(), buffer);

    ASSERT_EQ (reply.XgetParameterCount(), 3);
    const std::string expected[] = { "A 1 0001 0 0 1", "B 2 0002 0 0 2", "C 3 0003 0 0 3" };

    for (juce::uint16 i = 0; i < 3; ++i)
    {
        XFakeAddressedParameter parameter;
        juce::uint32 value = 0;
        EXPECT_TRUE (reply.XgetParameterAddressAndValueAt (i, &parameter, value)) << i;
        EXPECT_EQ (parameter.describe(), expected[i]) << i;
        EXPECT_EQ (value, 10u * (i + 1u)) << i;
    }
}

TEST (HalvoranDSPMessages, RecordsAreReadOnlyInsideTheReceivedBytes)
{
    // The count claims five records; the frame carries one and a half.
    auto payload = multiPayload (5, { Device::writeRecord (Device::addressRecord ("A", 1, 1, 0, 0, 1), 10) });
    // Nine bytes are half of an 18-byte record. Record 1 would need offsets 39 to 56, which this
    // frame does not reach, so it must be refused although the count covers it.
    payload.insert (payload.end(), 9, 0xAB);
    auto frame = received (2, payload);

    XHalvoranDSPMultiWriteMessage message;
    ASSERT_TRUE (receive (message, frame));
    EXPECT_EQ (message.XgetParameterCount(), 5);

    XFakeAddressedParameter parameter;
    juce::uint32 value = 0;
    EXPECT_TRUE (message.XgetParameterAddressAndValueAt (0, &parameter, value));
    EXPECT_EQ (value, 10u);

    XFakeAddressedParameter untouched { "keep", 9, 9, 9, 9, 9 };
    value = 99;
    // Neither a record cut short nor an index past 69 may change the outputs, so the identifier
    // and the value are filled beforehand and compared afterwards.
    EXPECT_FALSE (message.XgetParameterAddressAndValueAt (1, &untouched, value));
    EXPECT_FALSE (message.XgetParameterAddressAndValueAt (70, &untouched, value));
    EXPECT_EQ (untouched.describe(), "keep 9 0009 9 9 9");
    EXPECT_EQ (value, 99u);

    // A single frame one byte short of its value has no record to read.
    auto shortFrame = received (0, Device::writeRecord (Device::addressRecord ("A", 1, 1, 0, 0, 1), 10));
    // The two bytes removed are the end byte and the last of the four value bytes, at offset 36.
    // The address record is still whole, but it is not handed out without its value.
    shortFrame.resize (shortFrame.size() - 2);
    XHalvoranDSPWriteMessage single;
    ASSERT_TRUE (receive (single, shortFrame));
    EXPECT_EQ (single.XgetParameterAddressAndValue (&untouched, value), nullptr);
    EXPECT_EQ (untouched.describe(), "keep 9 0009 9 9 9");
}

TEST (HalvoranDSPMessages, NullIdentifiersAndOtherKindsChangeNothing)
{
    XHalvoranDSPWriteMessage write;
    allocate (write);
    const auto before = bufferOf (write);

    write.XsetParameterAddress (nullptr);
    write.XsetParameterAddressAndValue (nullptr, 5);
    juce::uint32 value = 3;
    EXPECT_EQ (write.XgetParameterAddressAndValue (nullptr, value), nullptr);
    EXPECT_EQ (value, 3u);
    EXPECT_EQ (bufferOf (write), before);

    int size = 0;
    juce::uint8* position = write.XgetMessageBuffer (size) + 19;
    auto* const start = position;
    // The position is passed by reference and moved past each record written. For a null
    // identifier it has to stay, or the next record would leave a gap behind it.
    XHalvoranDSPMessage::XwriteNextParameterAddress (position, nullptr);
    EXPECT_EQ (position, start);

    // A message never bound has no payload to read.
    XFakeAddressedParameter parameter { "keep", 9, 9, 9, 9, 9 };
    XHalvoranDSPWriteMessage unboundSingle;
    EXPECT_EQ (unboundSingle.XgetParameterAddressAndValue (&parameter, value), nullptr);
    EXPECT_EQ (parameter.describe(), "keep 9 0009 9 9 9");

    XHalvoranDSPMultiWriteMessage unbound;
    EXPECT_EQ (unbound.XgetParameterCount(), 0);
    EXPECT_FALSE (unbound.XgetParameterAddressAndValueAt (0, &parameter, value));
}

TEST (HalvoranDSPMessages, TheRecordOperationsMovePastOneAddressRecord)
{
    // This is room for exactly two 14-byte records. With the 0xEE fill, name padding that was
    // never written would show as EE instead of 00.
    std::vector<juce::uint8> buffer (28, 0xEE);
    const auto first = gainA();
    XFakeAddressedParameter second { "Lim", 2, 0x0203, 1, 0, 9 };

    juce::uint8* writePosition = buffer.data();
    XHalvoranDSPMessage::XwriteNextParameterAddress (writePosition, &first);
    XHalvoranDSPMessage::XwriteNextParameterAddress (writePosition, &second);
    EXPECT_EQ (writePosition, buffer.data() + 28);
    // These calls belong to no message object and so to no kind: module ID 0x0203 goes out as 02
    // 03, with the write flag clear.
    EXPECT_EQ (hexAt (buffer, 14, 14), "4C 69 6D 00 00 00 00 00 02 02 03 01 00 09");

    const juce::uint8* readPosition = buffer.data();
    XFakeAddressedParameter a, b;
    // Reading moves its own position by 14 bytes as well, so calls in a row return the records in
    // the order in which they were written.
    XHalvoranDSPMessage::XreadNextParameterAddress (readPosition, &a);
    XHalvoranDSPMessage::XreadNextParameterAddress (readPosition, &b);
    EXPECT_EQ (readPosition, buffer.data() + 28);
    EXPECT_EQ (a.describe(), "GainA 3 0102 4 5 6");
    EXPECT_EQ (b.describe(), "Lim 2 0203 1 0 9");
}
