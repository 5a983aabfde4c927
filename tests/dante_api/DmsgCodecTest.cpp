/*
 * Tests the reader and the writer of dmsg packets. A packet is a header with an optional option
 * area, followed by blocks; a block holds arguments, a fixed record and variable data reached by
 * offsets from the block's start. The reader is mostly fed bytes laid out by hand, so a mistake it
 * shares with the writer cannot hide, and later tests join the two and read a built packet back. A
 * packet or block has to be opened before its parts are read, and started before parts are added.
 * Numbers are stored high byte first.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DmsgCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Stores the high byte first, in place. The vector is neither grown nor checked, so both bytes
    // must already exist.
    void put16 (Bytes& bytes, size_t at, uint16_t value)
    {
        bytes[at] = (uint8_t) (value >> 8);
        bytes[at + 1] = (uint8_t) value;
    }

    void put32 (Bytes& bytes, size_t at, uint32_t value)
    {
        put16 (bytes, at, (uint16_t) (value >> 16));
        put16 (bytes, at + 2, (uint16_t) value);
    }

    // Whole runs of bytes can then be compared with one list, and a failure prints numbers instead
    // of characters. The pointer must cover size bytes.
    std::vector<int> asInts (const uint8_t* bytes, size_t size)
    {
        return std::vector<int> (bytes, bytes + size);
    }

    /**
        A block built byte by byte, independent of the codec's writers: a
        header, zeroed arguments and record, then variable data appended at
        4-byte boundaries. The total length is written when it is opened,
        unless the test set one of its own.
    */
    class TestBlock
    {
    public:
        // The header is 8 bytes, so the record starts at 8 + argLength. The lengths are written as
        // given, then the block is padded: a record of uneven size keeps its stated length while
        // what follows starts aligned.
        TestBlock (uint16_t type, uint16_t argLength, uint16_t recordLength)
            : bytes (8 + (size_t) argLength + recordLength), recordAt (8 + (size_t) argLength)
        {
            put16 (bytes, 2, type);
            put16 (bytes, 4, argLength);
            put16 (bytes, 6, recordLength);
            pad();
        }

        /** Appends the bytes at the next 4-byte boundary and gives their offset. */
        uint16_t append (const Bytes& data)
        {
            // The result is an offset and not a pointer, because the vector may move its bytes as
            // it grows. With 4 argument and 4 record bytes the first item lands at 16; "abc" and
            // its terminator take 4 bytes, so the next lands at 20.
            pad();
            const auto offset = (uint16_t) bytes.size();
            bytes.insert (bytes.end(), data.begin(), data.end());
            return offset;
        }

        uint16_t appendString (const std::string& text)
        {
            Bytes data (text.begin(), text.end());
            data.push_back (0);
            return append (data);
        }

        /** Appends size zero bytes and gives their offset. */
        uint16_t appendZeros (size_t size) { return append (Bytes (size, 0)); }

        // These two take an offset from the block's start, as append gives it, while setRecord16
        // counts from the start of the record.
        void set16 (size_t at, uint16_t value) { put16 (bytes, at, value); }
        void set32 (size_t at, uint32_t value) { put32 (bytes, at, value); }
        void setRecord16 (size_t at, uint16_t value) { put16 (bytes, recordAt + at, value); }

        /** Opens the block; the test fails when the codec refuses it. */
        const dmsg_block_t& open()
        {
            // The opened block points into bytes, so it must be opened again after an append; a
            // growing vector could move and leave the pointers behind.
            pad();
            put16 (bytes, 0, (uint16_t) bytes.size());
            EXPECT_EQ (dmsg_block_open (&block, bytes.data(), bytes.size()), AUD_SUCCESS);
            return block;
        }

        Bytes bytes;
        const size_t recordAt;

    private:
        dmsg_block_t block {};

        void pad()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back (0);
        }
    };

    /** A block header of the given fields followed by zeros. */
    Bytes blockHeader (uint16_t total, uint16_t type, uint16_t argLength, uint16_t recordLength, size_t size)
    {
        // Nothing is checked or padded: the fields may contradict each other or the size, which is
        // how the refused cases are made.
        Bytes bytes (size, 0);
        put16 (bytes, 0, total);
        put16 (bytes, 2, type);
        put16 (bytes, 4, argLength);
        put16 (bytes, 6, recordLength);
        return bytes;
    }

    /** A packet header: header length, version, flags, option offset; then room for the rest. */
    Bytes packetHeader (uint16_t headerLength, uint16_t version, uint8_t flags, uint8_t optionsAt, size_t size)
    {
        Bytes bytes (size, 0);
        put16 (bytes, 0, headerLength);
        put16 (bytes, 2, version);
        put16 (bytes, 4, 0x1000);
        bytes[6] = flags;
        bytes[7] = optionsAt;
        return bytes;
    }

    /** An 8-byte addressing option at the offset. */
    void putOption (Bytes& bytes, size_t at, uint8_t type, uint32_t identifier, uint16_t value)
    {
        bytes[at] = 8;
        bytes[at + 1] = type;
        put32 (bytes, at + 2, identifier);
        put16 (bytes, at + 6, value);
    }
}

//==============================================================================
TEST (DmsgCodec, BlocksAreOpenedOnlyUnderTheLayoutRules)
{
    // bytesLeft is what the reader is told, and it can be less than the bytes in the vector.
    struct Case { const char* name; Bytes bytes; size_t bytesLeft; aud_error_t expected; };

    // The sum of the parts has to fit: 8 + 4 + 8 = 20 is too much for a total of 16, while a total
    // of 24 leaves 4 bytes of variable data. Arguments and records of 2 bytes are accepted for
    // type 0x8005 and refused for type 1. A total of 8 is the smallest block, with nothing but its
    // header.
    const Case cases[] = {
        { "a total length of 10 is not a multiple of 4", blockHeader (10, 1, 0, 0, 12), 12, AUD_ERR_INVALIDDATA },
        { "type 0x8005 may have 2 argument bytes", blockHeader (12, 0x8005, 2, 0, 12), 12, AUD_SUCCESS },
        { "type 0x8005 may have a 2-byte record", blockHeader (12, 0x8005, 0, 2, 12), 12, AUD_SUCCESS },
        { "another type may not have 2 argument bytes", blockHeader (12, 1, 2, 0, 12), 12, AUD_ERR_INVALIDDATA },
        { "another type may not have a 2-byte record", blockHeader (12, 1, 0, 2, 12), 12, AUD_ERR_INVALIDDATA },
        { "a total below the header", blockHeader (4, 1, 0, 0, 8), 8, AUD_ERR_INVALIDDATA },
        { "a total beyond the bytes left", blockHeader (16, 1, 0, 0, 16), 12, AUD_ERR_INVALIDDATA },
        { "arguments and record beyond the total", blockHeader (16, 1, 4, 8, 24), 24, AUD_ERR_INVALIDDATA },
        { "fewer bytes left than a header", blockHeader (8, 1, 0, 0, 8), 6, AUD_ERR_INVALIDDATA },
        { "a header alone", blockHeader (8, 1, 0, 0, 8), 8, AUD_SUCCESS },
        { "arguments, record and variable data", blockHeader (24, 1, 4, 8, 24), 24, AUD_SUCCESS }
    };

    for (const auto& c : cases)
    {
        dmsg_block_t block {};
        EXPECT_EQ (dmsg_block_open (&block, c.bytes.data(), c.bytesLeft), c.expected) << c.name;
    }
}

TEST (DmsgCodec, AnOpenedBlockKnowsItsArgumentsRecordAndVariableData)
{
    const auto bytes = blockHeader (24, 0x0102, 4, 8, 24);
    dmsg_block_t block {};
    ASSERT_EQ (dmsg_block_open (&block, bytes.data(), bytes.size()), AUD_SUCCESS);

    EXPECT_EQ (block.length, 24);
    EXPECT_EQ (block.type, 0x0102);
    EXPECT_EQ (block.arguments, bytes.data() + 8);
    EXPECT_EQ (block.record, bytes.data() + 12);
    EXPECT_EQ (block.variable, bytes.data() + 20);
    EXPECT_EQ (block.variableLength, 4u);

    // Without a record the pointer is null and does not point at whatever follows the arguments.
    const auto recordless = blockHeader (8, 1, 0, 0, 8);
    ASSERT_EQ (dmsg_block_open (&block, recordless.data(), recordless.size()), AUD_SUCCESS);
    EXPECT_EQ (block.record, nullptr);
}

TEST (DmsgCodec, OffsetReferencesReachOnlyFromTheRecordToTheBlockEnd)
{
    // The layout is header 0 to 8, arguments 8 to 12, record 12 to 16, "abc" 16 to 20 and the
    // unterminated bytes 20 to 24, where the block ends.
    TestBlock testBlock (1, 4, 4);
    const auto named = testBlock.appendString ("abc");
    const auto unterminated = testBlock.append ({ 'x', 'y', 'z', 'w' });
    const auto& block = testBlock.open();

    struct Case { const char* name; uint16_t offset; size_t size; bool found; };

    // An offset must be at least 12, the record's start, and offset + size may be at most 24: 20 +
    // 4 just fits, 20 + 5 does not. The size of 0 at offset 200 shows that asking for nothing does
    // not excuse a bad offset.
    const Case cases[] = {
        { "offset 0 is absent", 0, 1, false },
        { "an offset into the block header", 4, 4, false },
        { "an offset into the arguments", 8, 4, false },
        { "the start of the fixed record", 12, 4, true },
        { "an item ending at the block end", unterminated, 4, true },
        { "an item ending past the block end", unterminated, 5, false },
        { "an offset past the block end", 200, 0, false }
    };

    for (const auto& c : cases)
        EXPECT_EQ (dmsg_item (&block, c.offset, c.size) != nullptr, c.found) << c.name;

    EXPECT_STREQ (dmsg_string (&block, named), "abc");
    EXPECT_EQ (dmsg_string (&block, unterminated), nullptr) << "no NUL before the block end";
    EXPECT_EQ (dmsg_string (&block, 0), nullptr);
    EXPECT_EQ (dmsg_string (&block, 6), nullptr) << "inside the header";
}

//==============================================================================
TEST (DmsgCodec, PacketsAreOpenedOnlyWithAWholeHeaderInsideThem)
{
    struct Case { const char* name; Bytes bytes; size_t length; aud_error_t expected; };

    // The length is passed apart from the buffer, so 5 bytes of a good header can be offered. No
    // bytes at all counts as a wrong call and gives AUD_ERR_INVALIDPARAMETER; a packet with bad
    // content gives AUD_ERR_INVALIDDATA.
    const Case cases[] = {
        { "no bytes", packetHeader (8, 1, 0, 0, 8), 0, AUD_ERR_INVALIDPARAMETER },
        { "a header cut short", packetHeader (8, 1, 0, 0, 8), 5, AUD_ERR_INVALIDDATA },
        { "a header length below 8", packetHeader (6, 1, 0, 0, 16), 16, AUD_ERR_INVALIDDATA },
        { "a header length past the packet", packetHeader (24, 1, 0, 8, 16), 16, AUD_ERR_INVALIDDATA },
        { "a header alone", packetHeader (8, 1, 0, 0, 8), 8, AUD_SUCCESS }
    };

    for (const auto& c : cases)
    {
        dmsg_packet_t packet {};
        EXPECT_EQ (dmsg_packet_open (&packet, c.bytes.data(), c.length), c.expected) << c.name;
    }

    // 0xA2 has bits above the low two, and 0x1234 differs from the header word the writer puts
    // there; opening keeps both as they are.
    auto bytes = packetHeader (8, 1, 0xA2, 0, 8);
    put16 (bytes, 4, 0x1234);
    dmsg_packet_t packet {};
    ASSERT_EQ (dmsg_packet_open (&packet, bytes.data(), bytes.size()), AUD_SUCCESS);
    EXPECT_EQ (packet.headerWord, 0x1234) << "kept, not checked";
    EXPECT_EQ (packet.flags, 0xA2) << "bits beyond the kind are kept";
}

TEST (DmsgCodec, TheFirstBlockNeedsVersionOneAndRoomForABlock)
{
    struct Case { const char* name; Bytes bytes; aud_error_t expected; };

    auto withBlock = packetHeader (8, 1, 0, 0, 16);
    put16 (withBlock, 8, 8);
    put16 (withBlock, 10, 0x0077);

    auto otherVersion = withBlock;
    // Version 2 still opens as a packet; it is dmsg_first_block that refuses it.
    put16 (otherVersion, 2, 2);

    // 0 or 4 bytes after the header count as no block, while 5 bytes are taken as the start of
    // one, which is invalid because it is cut short.
    const Case cases[] = {
        { "a block after the header", withBlock, AUD_SUCCESS },
        { "a version other than 1", otherVersion, AUD_ERR_INVALIDDATA },
        { "no block", packetHeader (8, 1, 0, 0, 8), AUD_ERR_NOTFOUND },
        { "4 bytes after the header reach the end", packetHeader (8, 1, 0, 0, 12), AUD_ERR_NOTFOUND },
        { "a block header that leaves the packet", packetHeader (8, 1, 0, 0, 13), AUD_ERR_INVALIDDATA }
    };

    for (const auto& c : cases)
    {
        dmsg_packet_t packet {};
        ASSERT_EQ (dmsg_packet_open (&packet, c.bytes.data(), c.bytes.size()), AUD_SUCCESS) << c.name;
        dmsg_block_t block {};
        EXPECT_EQ (dmsg_first_block (&packet, &block), c.expected) << c.name;

        if (c.expected == AUD_SUCCESS)
        {
            EXPECT_EQ (block.type, 0x0077) << c.name;
        }
    }
}

//==============================================================================
TEST (DmsgCodec, OptionAreasAreWalkedWithinTheirBounds)
{
    struct Case { const char* name; Bytes bytes; aud_error_t expected; };

    // Option 65 stands before option 64 here, so the checks at the end prove that first and second
    // go by type and not by position.
    auto good = packetHeader (24, 1, 2, 8, 24);
    putOption (good, 8, 65, 7, 8);
    putOption (good, 16, 64, 5, 6);

    auto noArea = packetHeader (8, 1, 0, 0, 8);

    auto oddLength = packetHeader (24, 1, 0, 8, 24);
    putOption (oddLength, 8, 64, 5, 6);
    oddLength[8] = 10;

    auto leaving = packetHeader (16, 1, 0, 8, 16);
    putOption (leaving, 8, 64, 5, 6);
    // From 8, a length of 12 reaches 20, past the header's end at 16.
    leaving[8] = 12;

    auto shortAddressing = packetHeader (16, 1, 0, 8, 16);
    // 4 is a proper multiple, but type 64 needs 8 bytes for its identifier and value.
    shortAddressing[8] = 4;
    shortAddressing[9] = 64;

    auto intoHeader = packetHeader (16, 1, 0, 4, 16);

    // Offset 20 lies inside the 24-byte packet but behind the 16-byte header, so it is the header
    // length that bounds the area.
    auto pastHeader = packetHeader (16, 1, 0, 20, 24);

    // The zero length byte at 8 ends the walk, so the good option at 16 is not reached and nothing
    // is found.
    auto freeSpaceFirst = packetHeader (24, 1, 0, 8, 24);
    putOption (freeSpaceFirst, 16, 64, 5, 6);

    const Case cases[] = {
        { "two addressing options", good, AUD_SUCCESS },
        { "no option area", noArea, AUD_ERR_NOTFOUND },
        { "an option length that is not a multiple of 4", oddLength, AUD_ERR_INVALIDDATA },
        { "an option that leaves the area", leaving, AUD_ERR_INVALIDDATA },
        { "an addressing option shorter than its fields", shortAddressing, AUD_ERR_INVALIDDATA },
        { "an area inside the packet header", intoHeader, AUD_ERR_INVALIDDATA },
        { "an area past the header length", pastHeader, AUD_ERR_INVALIDDATA },
        { "free space ends the options", freeSpaceFirst, AUD_ERR_NOTFOUND }
    };

    for (const auto& c : cases)
    {
        dmsg_packet_t packet {};
        ASSERT_EQ (dmsg_packet_open (&packet, c.bytes.data(), c.bytes.size()), AUD_SUCCESS) << c.name;
        dmsg_options_t options {};
        EXPECT_EQ (dmsg_options_read (&packet, &options), c.expected) << c.name;
    }

    dmsg_packet_t packet {};
    ASSERT_EQ (dmsg_packet_open (&packet, good.data(), good.size()), AUD_SUCCESS);
    dmsg_options_t options {};
    ASSERT_EQ (dmsg_options_read (&packet, &options), AUD_SUCCESS);
    // The kind comes from the packet's flags byte, set to 2 above, and not from an option.
    EXPECT_EQ (options.kind, 2);
    EXPECT_EQ (options.first.identifier, 5u);
    EXPECT_EQ (options.first.value, 6);
    EXPECT_TRUE (options.hasSecond);
    EXPECT_EQ (options.second.identifier, 7u);
    EXPECT_EQ (options.second.value, 8);
}

TEST (DmsgCodec, OnlyTheFirstOfEachAddressingOptionCounts)
{
    // The second option 64 carries 9 and 9 to show that it does not replace the first. The type 1
    // option behind it must not be taken as option 65.
    auto bytes = packetHeader (32, 1, 0, 8, 32);
    putOption (bytes, 8, 64, 0x00010002, 3);
    putOption (bytes, 16, 64, 9, 9);
    putOption (bytes, 24, 1, 0, 0);             // an option of another type is passed over

    dmsg_packet_t packet {};
    ASSERT_EQ (dmsg_packet_open (&packet, bytes.data(), bytes.size()), AUD_SUCCESS);
    dmsg_options_t options {};
    ASSERT_EQ (dmsg_options_read (&packet, &options), AUD_SUCCESS);
    EXPECT_EQ (options.first.identifier, 0x00010002u) << "the identifier joins its two halves";
    EXPECT_EQ (options.first.value, 3);
    EXPECT_FALSE (options.hasSecond);
}

TEST (DmsgCodec, AddressingIsCheckedStepByStep)
{
    constexpr uint32_t own = 0x11112222;
    constexpr uint32_t other = 0x33334444;
    constexpr uint16_t wildcard = 0;
    constexpr uint16_t ownValue = 5;

    struct Option { uint32_t identifier; uint16_t value; };

    struct Case
    {
        const char* name;
        bool hasFirst;
        Option first;
        bool hasSecond;
        Option second;
        uint8_t kind;
        uint32_t ownIdentifier;
        uint16_t ownValue;
        aud_error_t expected;
        uint16_t value;
    };

    // The own value picks the path. When it is the wildcard 0, identifier 0 is invalid, a foreign
    // one gives 27 unless the own identifier is 0, and otherwise the value of option 64 is handed
    // out. When it is 5, a foreign identifier succeeds with the wildcard, but the value 5 under
    // identifier 0 or the own identifier is refused. On this second path option 65 is checked for
    // kind 2 but not for kind 3: it must name this client or hold zeros.
    const Case cases[] = {
        { "option 64 missing", false, {}, false, {}, 2, own, ownValue, AUD_ERR_NOTFOUND, 0 },
        { "option 64 with the value 0xFFFF", true, { own, 0xFFFF }, false, {}, 2, own, ownValue, AUD_ERR_INVALIDDATA, 0 },

        { "wildcard: identifier 0", true, { 0, 7 }, false, {}, 2, own, wildcard, AUD_ERR_INVALIDDATA, 0 },
        { "wildcard: another identifier", true, { other, 7 }, false, {}, 2, own, wildcard, 27, 0 },
        { "wildcard: the own identifier", true, { own, 7 }, false, {}, 2, own, wildcard, AUD_SUCCESS, 7 },
        { "wildcard: any identifier without an own one", true, { other, 7 }, false, {}, 2, 0, wildcard, AUD_SUCCESS, 7 },
        { "wildcard: option 65 is not checked", true, { own, 7 }, true, { other, 9 }, 2, own, wildcard, AUD_SUCCESS, 7 },

        { "another identifier gives the wildcard", true, { other, 7 }, false, {}, 2, own, ownValue, AUD_SUCCESS, wildcard },
        { "identifier 0 with the own value", true, { 0, ownValue }, false, {}, 2, own, ownValue, AUD_ERR_INVALIDDATA, 0 },
        { "the own identifier with the own value", true, { own, ownValue }, false, {}, 2, own, ownValue, AUD_ERR_INVALIDDATA, 0 },
        { "identifier 0 with another value", true, { 0, 7 }, false, {}, 2, own, ownValue, AUD_SUCCESS, 7 },

        { "option 65 naming another identifier, kind 2", true, { 0, 7 }, true, { other, 0 }, 2, own, ownValue, AUD_ERR_INVALIDDATA, 0 },
        { "option 65 naming another value, kind 2", true, { 0, 7 }, true, { 0, 9 }, 2, own, ownValue, AUD_ERR_INVALIDDATA, 0 },
        { "option 65 naming this client, kind 2", true, { 0, 7 }, true, { own, ownValue }, 2, own, ownValue, AUD_SUCCESS, 7 },
        { "option 65 of zeros, kind 2", true, { 0, 7 }, true, { 0, 0 }, 2, own, ownValue, AUD_SUCCESS, 7 },
        { "option 65 naming another identifier, kind 3", true, { 0, 7 }, true, { other, 0 }, 3, own, ownValue, AUD_SUCCESS, 7 }
    };

    for (const auto& c : cases)
    {
        // The option area spans 8 to 24. An option that is left out stays zero, and a zero length
        // byte ends the walk, so a missing option 64 reads as not found.
        auto bytes = packetHeader (24, 1, c.kind, 8, 24);

        if (c.hasFirst)
            putOption (bytes, 8, 64, c.first.identifier, c.first.value);

        if (c.hasSecond)
            putOption (bytes, 16, 65, c.second.identifier, c.second.value);

        dmsg_packet_t packet {};
        ASSERT_EQ (dmsg_packet_open (&packet, bytes.data(), bytes.size()), AUD_SUCCESS) << c.name;

        // A value that no case expects, so an untouched output can be told from a written one.
        uint16_t value = 0xABCD;
        EXPECT_EQ (dmsg_check_addressing (&packet, c.ownIdentifier, c.ownValue, wildcard, &value), c.expected) << c.name;

        if (c.expected == AUD_SUCCESS)
        {
            EXPECT_EQ (value, c.value) << c.name;
        }
        else
        {
            EXPECT_EQ (value, 0xABCD) << c.name << ": nothing is given on failure";
        }
    }
}

//==============================================================================
TEST (DmsgCodec, AValueBlockOfAnotherKindIsRefused)
{
    uint8_t buffer[64];
    dmsg_packet_writer_t writer {};
    ASSERT_EQ (dmsg_packet_init (&writer, buffer, sizeof (buffer)), AUD_SUCCESS);

    dmsg_block_writer_t block {};
    // The first value block fixes the packet's kind, here 2; later ones must agree.
    ASSERT_EQ (dmsg_add_value_block (&writer, &block, 0x10, 1, 2), AUD_SUCCESS);
    const auto used = writer.used;

    EXPECT_EQ (dmsg_add_value_block (&writer, &block, 0x10, 1, 3), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (writer.used, used) << "nothing was added";
    EXPECT_EQ (dmsg_add_value_block (&writer, &block, 0x11, 2, 2), AUD_SUCCESS) << "the same kind is taken";
    // Kind 1 gives another error than the mismatch with 3 did: it is refused as a parameter.
    EXPECT_EQ (dmsg_add_value_block (&writer, &block, 0x11, 2, 1), AUD_ERR_INVALIDPARAMETER);

    EXPECT_FALSE (dmsg_packet_set_kind (&writer, 3));
    EXPECT_TRUE (dmsg_packet_set_kind (&writer, 2));
}

TEST (DmsgCodec, AFullOptionAreaRefusesMoreOptions)
{
    uint8_t buffer[64];
    dmsg_packet_writer_t writer {};
    // 16 bytes hold exactly two 8-byte options, so the second write finds no free space.
    ASSERT_EQ (dmsg_packet_init_options (&writer, buffer, sizeof (buffer), 16), AUD_SUCCESS);

    const dmsg_address_t first { 1, 2 };
    const dmsg_address_t second { 3, 4 };
    EXPECT_EQ (dmsg_options_write (&writer, &first, &second), AUD_SUCCESS);
    EXPECT_EQ (dmsg_options_write (&writer, &first, &second), AUD_ERR_NOMEMORY);

    ASSERT_EQ (dmsg_packet_init_options (&writer, buffer, sizeof (buffer), 8), AUD_SUCCESS);
    EXPECT_EQ (dmsg_options_write (&writer, &first, &second), AUD_ERR_NOMEMORY) << "no room for both";

    ASSERT_EQ (dmsg_packet_init (&writer, buffer, sizeof (buffer)), AUD_SUCCESS);
    EXPECT_EQ (dmsg_options_write (&writer, &first, &second), AUD_ERR_NOMEMORY) << "no option area";
}

TEST (DmsgCodec, WritersStayWithinTheirCapacity)
{
    uint8_t buffer[64];
    dmsg_packet_writer_t writer {};

    EXPECT_EQ (dmsg_packet_init (&writer, buffer, 7), AUD_ERR_NOMEMORY);
    // 6 is not a multiple of 4 and is refused as a parameter, although 8 + 6 would not fit into 12
    // either; 8 is a proper size but needs 16 bytes.
    EXPECT_EQ (dmsg_packet_init_options (&writer, buffer, 12, 6), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dmsg_packet_init_options (&writer, buffer, 12, 8), AUD_ERR_NOMEMORY);

    // The 24 bytes are used up as header 8, block header 8, arguments 4 and record 4. A block with
    // 12 argument bytes would end at 28, and so would a record of 8. The refused calls must leave
    // the writer as it was, or the smaller ones after them would not fit.
    ASSERT_EQ (dmsg_packet_init (&writer, buffer, 24), AUD_SUCCESS);
    dmsg_block_writer_t block {};
    EXPECT_EQ (dmsg_add_block (&writer, &block, 1, 12), AUD_ERR_NOMEMORY);
    ASSERT_EQ (dmsg_add_block (&writer, &block, 1, 4), AUD_SUCCESS);
    EXPECT_EQ (dmsg_block_set_record (&block, 8), AUD_ERR_NOMEMORY);
    ASSERT_EQ (dmsg_block_set_record (&block, 4), AUD_SUCCESS);

    // Starts at 99 to show that a failed allocation resets the offset to 0, the value a reader
    // takes as absent.
    uint16_t offset = 99;
    EXPECT_EQ (dmsg_block_alloc (&block, &offset, 1), nullptr);
    EXPECT_EQ (offset, 0);
    EXPECT_EQ (writer.used, 24u);
}

TEST (DmsgCodec, ARecordGoesRightAfterTheArgumentsOfTheLastBlock)
{
    uint8_t buffer[128];
    dmsg_packet_writer_t writer {};
    ASSERT_EQ (dmsg_packet_init (&writer, buffer, sizeof (buffer)), AUD_SUCCESS);

    dmsg_block_writer_t first {};
    ASSERT_EQ (dmsg_add_block (&writer, &first, 1, 4), AUD_SUCCESS);
    uint16_t offset = 0;
    ASSERT_NE (dmsg_block_add_string (&first, &offset, "x"), nullptr);
    // The reader looks for the record straight behind the arguments, so once "x" has taken that
    // place a record can no longer go there.
    EXPECT_EQ (dmsg_block_set_record (&first, 4), AUD_ERR_INVALIDSTATE) << "variable data came first";

    dmsg_block_writer_t second {};
    // Adding a second block closes the first to additions, since the packet grows at its end.
    ASSERT_EQ (dmsg_add_block (&writer, &second, 2, 0), AUD_SUCCESS);
    EXPECT_EQ (dmsg_block_add_string (&first, &offset, "y"), nullptr) << "the first block is no longer last";
    // dmsg_block_put_u32 writes its number as the block's record, which is why a second one fails.
    ASSERT_EQ (dmsg_block_put_u32 (&second, 7), AUD_SUCCESS);
    EXPECT_EQ (dmsg_block_put_u32 (&second, 8), AUD_ERR_INVALIDSTATE) << "one record per block";
}

TEST (DmsgCodec, ABlockWithOddArgumentsIsWrittenAsItsReaderTakesIt)
{
    uint8_t buffer[32];
    dmsg_packet_writer_t writer {};
    ASSERT_EQ (dmsg_packet_init (&writer, buffer, sizeof (buffer)), AUD_SUCCESS);
    dmsg_block_writer_t block {};
    // 8 + 2 = 10 bytes are rounded up to a block length of 12, while the argument length keeps
    // saying 2.
    ASSERT_EQ (dmsg_add_block (&writer, &block, DMSG_BLOCK_UNALIGNED, 2), AUD_SUCCESS);

    dmsg_packet_t packet {};
    dmsg_block_t read {};
    ASSERT_EQ (dmsg_packet_open (&packet, buffer, writer.used), AUD_SUCCESS);
    ASSERT_EQ (dmsg_block_open (&read, buffer + 8, writer.used - 8), AUD_SUCCESS);
    EXPECT_EQ (read.length, 12);
    EXPECT_EQ (read.argumentLength, 2);
}

TEST (DmsgCodec, ABuiltPacketReadsBackFieldForField)
{
    uint8_t buffer[256];
    dmsg_packet_writer_t writer {};
    ASSERT_EQ (dmsg_packet_init_options (&writer, buffer, sizeof (buffer), 16), AUD_SUCCESS);

    const dmsg_address_t first { 0xA1B2C3D4, 0x0102 };
    const dmsg_address_t second { 0x01020304, 0x0506 };
    ASSERT_EQ (dmsg_options_write (&writer, &first, &second), AUD_SUCCESS);

    dmsg_block_writer_t valueBlock {};
    // The last argument 3 becomes the packet's kind, which dmsg_options_read reports later.
    ASSERT_EQ (dmsg_add_value_block (&writer, &valueBlock, 0x2001, 0xBEEF, 3), AUD_SUCCESS);

    dmsg_device_query_t query {};
    for (size_t i = 0; i < DMSG_ID_SIZE; ++i)
        query.id[i] = (uint8_t) (0x40 + i);
    query.value = 0xCAFEF00D;
    // 6 is 110 in binary, and its low two bits give the 2 found at record byte 21.
    query.kind = 6;                             // only 2 bits are kept
    query.flags = DMSG_QUERY_NAME | DMSG_QUERY_DATA | DMSG_QUERY_NUMBER;
    query.name = "stage-left";
    std::memcpy (query.data, "ABCDEFGH", 8);
    query.number = 0x7788;

    dmsg_block_writer_t queryBlock {};
    ASSERT_EQ (dmsg_add_block (&writer, &queryBlock, 0x3003, 0), AUD_SUCCESS);
    ASSERT_EQ (dmsg_block_put_device_query (&queryBlock, &query), AUD_SUCCESS);

    // Header and options.
    dmsg_packet_t packet {};
    ASSERT_EQ (dmsg_packet_open (&packet, buffer, writer.used), AUD_SUCCESS);
    EXPECT_EQ (packet.headerLength, 24);
    EXPECT_EQ (packet.version, 1);
    EXPECT_EQ (packet.headerWord, 0x1000);
    EXPECT_EQ (packet.optionsAt, 8);

    dmsg_options_t options {};
    ASSERT_EQ (dmsg_options_read (&packet, &options), AUD_SUCCESS);
    EXPECT_EQ (options.kind, 3);
    EXPECT_EQ (options.first.identifier, first.identifier);
    EXPECT_EQ (options.first.value, first.value);
    EXPECT_TRUE (options.hasSecond);
    EXPECT_EQ (options.second.identifier, second.identifier);
    EXPECT_EQ (options.second.value, second.value);

    // The value block.
    dmsg_block_t block {};
    ASSERT_EQ (dmsg_first_block (&packet, &block), AUD_SUCCESS);
    EXPECT_EQ (block.type, 0x2001);
    EXPECT_EQ (block.length, 12);
    // The 16-bit value 0xBEEF is followed by two zero bytes, which makes 4 argument bytes and a
    // block of 8 + 4 = 12.
    EXPECT_EQ (asInts (block.arguments, block.argumentLength), (std::vector<int> { 0xBE, 0xEF, 0, 0 }));
    EXPECT_EQ (block.record, nullptr);

    // The query block.
    const auto* next = block.data + block.length;
    // Blocks lie end to end, so the next starts at this one's data plus its length, and it may use
    // what is left of the written bytes.
    ASSERT_EQ (dmsg_block_open (&block, next, (size_t) (buffer + writer.used - next)), AUD_SUCCESS);
    EXPECT_EQ (block.type, 0x3003);
    // The record is 32 bytes: the id at 0, the value at 16, the kind and flags from 20 to 23, the
    // offsets of name and data at 24 and 26, the number at 28. The flags 7 are the three query
    // parts asked for together.
    ASSERT_EQ (block.recordLength, 32);
    const auto* record = block.record;
    EXPECT_EQ (asInts (record, 16), asInts (query.id, 16));
    EXPECT_EQ (asInts (record + 16, 4), (std::vector<int> { 0xCA, 0xFE, 0xF0, 0x0D }));
    EXPECT_EQ (asInts (record + 20, 4), (std::vector<int> { 0, 2, 0, 7 }));
    EXPECT_STREQ (dmsg_string (&block, (uint16_t) ((record[24] << 8) | record[25])), "stage-left");
    const auto* data = dmsg_item (&block, (uint16_t) ((record[26] << 8) | record[27]), 8);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (std::string ((const char*) data, 8), "ABCDEFGH");
    EXPECT_EQ (asInts (record + 28, 2), (std::vector<int> { 0x77, 0x88 }));
    EXPECT_EQ (block.data + block.length, buffer + writer.used) << "the block ends the packet";
}

TEST (DmsgCodec, ADeviceQueryNameMustBeShorterThan32Characters)
{
    uint8_t buffer[256];
    dmsg_packet_writer_t writer {};
    ASSERT_EQ (dmsg_packet_init (&writer, buffer, sizeof (buffer)), AUD_SUCCESS);
    dmsg_block_writer_t block {};
    ASSERT_EQ (dmsg_add_block (&writer, &block, 1, 0), AUD_SUCCESS);

    dmsg_device_query_t query {};
    query.flags = DMSG_QUERY_NAME;
    // The query holds just a pointer to the name, so the string is kept in a variable until the
    // call is over.
    const std::string name32 (32, 'n');
    query.name = name32.c_str();
    EXPECT_EQ (dmsg_block_put_device_query (&block, &query), AUD_ERR_INVALIDDATA);

    query.name = nullptr;
    EXPECT_EQ (dmsg_block_put_device_query (&block, &query), AUD_ERR_INVALIDPARAMETER);

    const std::string name31 (31, 'n');
    query.name = name31.c_str();
    // A block takes one record, so this success also proves that the two refused calls left none
    // behind.
    EXPECT_EQ (dmsg_block_put_device_query (&block, &query), AUD_SUCCESS);
}

//==============================================================================
TEST (DmsgCodec, ADomainListGivesItsItemOffsetsAndRange)
{
    TestBlock testBlock (0x0301, 0, 8);
    // The array has its count at 0 and its 2-byte offsets from 4 on, so 4 + 2 * 2 = 8 bytes hold
    // two items.
    const auto array = testBlock.appendZeros (8);
    testBlock.set16 (array, 2);
    // 0x40 and 0x50 lie outside this small block of 24 bytes; reading the list hands out the
    // offsets and does not resolve them.
    testBlock.set16 (array + 4, 0x0040);
    testBlock.set16 (array + 6, 0x0050);
    // The record holds flags at 0, the array's offset at 2 and the first and last index at 4 and
    // 6.
    testBlock.setRecord16 (0, DMSG_DOMAIN_LIST_ARRAY | DMSG_DOMAIN_LIST_RANGE);
    testBlock.setRecord16 (2, array);
    testBlock.setRecord16 (4, 5);
    testBlock.setRecord16 (6, 7);

    dmsg_domain_list_t list {};
    ASSERT_EQ (dmsg_read_domain_list (&testBlock.open(), &list), AUD_SUCCESS);
    EXPECT_EQ (list.count, 2);
    EXPECT_EQ (dmsg_domain_list_item_offset (&list, 0), 0x0040);
    EXPECT_EQ (dmsg_domain_list_item_offset (&list, 1), 0x0050);
    EXPECT_EQ (dmsg_domain_list_item_offset (&list, 2), 0) << "out of range";
    EXPECT_EQ (list.firstIndex, 5);
    EXPECT_EQ (list.lastIndex, 7);
}

TEST (DmsgCodec, ADomainListIsRefusedWithoutARecordOrWithAnArrayLeavingTheBlock)
{
    dmsg_domain_list_t list {};

    TestBlock recordless (0x0301, 0, 0);
    EXPECT_EQ (dmsg_read_domain_list (&recordless.open(), &list), AUD_ERR_INVALIDDATA);

    TestBlock leaving (0x0301, 0, 8);
    const auto array = leaving.appendZeros (8);
    leaving.set16 (array, 3);                   // the third offset would lie past the block
    leaving.setRecord16 (0, DMSG_DOMAIN_LIST_ARRAY);
    leaving.setRecord16 (2, array);
    EXPECT_EQ (dmsg_read_domain_list (&leaving.open(), &list), AUD_ERR_INVALIDDATA);

    TestBlock withoutArray (0x0301, 0, 8);
    withoutArray.setRecord16 (4, 5);
    ASSERT_EQ (dmsg_read_domain_list (&withoutArray.open(), &list), AUD_SUCCESS);
    EXPECT_EQ (list.count, 0);
    EXPECT_EQ (list.firstIndex, 0) << "the range is read only with its flag";
}

namespace
{
    /** A block with one 50-byte domain item and the variable data it names. */
    struct DomainItemBlock
    {
        TestBlock block { 0x0301, 0, 8 };
        // Rounded up to 52 to end on a 4-byte boundary. It is set up from block, so it has to be
        // declared after it.
        uint16_t item = block.appendZeros (52);

        void setItem16 (size_t at, uint16_t value) { block.set16 (item + at, value); }
    };
}

TEST (DmsgCodec, ADomainItemReadsTheFieldsItsFlagsName)
{
    DomainItemBlock b;
    const auto label = b.block.appendString ("Studio A");
    const auto secondText = b.block.appendString ("note");
    // The length 4 sits in the second byte, then come four mask bytes and four value bytes.
    const auto pair = b.block.append ({ 0, 4, 0xF0, 0xF1, 0xF2, 0xF3, 0x01, 0x02, 0x03, 0x04 });

    b.setItem16 (0, DMSG_DOMAIN_ID | DMSG_DOMAIN_LABEL | DMSG_DOMAIN_INDEX | DMSG_DOMAIN_VALUE
                     | DMSG_DOMAIN_SECOND_ID | DMSG_DOMAIN_MASK | DMSG_DOMAIN_SECOND_TEXT);
    // The id takes item bytes 2 to 17 and the second id 24 to 39; different starting values would
    // show a mix-up of the two.
    for (size_t i = 0; i < 16; ++i)
    {
        b.block.bytes[b.item + 2 + i] = (uint8_t) (0x10 + i);
        b.block.bytes[b.item + 24 + i] = (uint8_t) (0x80 + i);
    }
    // The item's 2-byte fields: label offset at 18, index at 20, value at 22, mask pair offset at
    // 40, second text offset at 48.
    b.setItem16 (18, label);
    b.setItem16 (20, 9);
    b.setItem16 (22, 0xFFEE);
    b.setItem16 (40, pair);
    b.setItem16 (48, secondText);

    dmsg_domain_item_t item {};
    ASSERT_EQ (dmsg_read_domain_item (&b.block.open(), b.item, &item), AUD_SUCCESS);
    EXPECT_EQ (item.id[0], 0x10);
    EXPECT_EQ (item.id[15], 0x1F);
    EXPECT_STREQ (item.label, "Studio A");
    EXPECT_EQ (item.index, 9);
    EXPECT_EQ (item.value, 0xFFEEu);
    EXPECT_EQ (item.secondId[0], 0x80);
    EXPECT_EQ (item.secondId[15], 0x8F);
    EXPECT_EQ (item.mask.length, 4);
    EXPECT_EQ (asInts (item.mask.mask, 4), (std::vector<int> { 0xF0, 0xF1, 0xF2, 0xF3 }));
    EXPECT_EQ (asInts (item.mask.value, 4), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_STREQ (item.secondText, "note");
}

TEST (DmsgCodec, ADomainItemWithoutAMaskGetsTheDefaultPair)
{
    DomainItemBlock b;
    b.setItem16 (0, DMSG_DOMAIN_INDEX);
    b.setItem16 (20, 3);

    dmsg_domain_item_t item {};
    ASSERT_EQ (dmsg_read_domain_item (&b.block.open(), b.item, &item), AUD_SUCCESS);
    EXPECT_EQ (item.mask.length, 4);
    EXPECT_EQ (asInts (item.mask.mask, 4), (std::vector<int> { 0xFF, 0xFF, 0xFF, 0x07 }));
    EXPECT_EQ (item.label, nullptr);

    DomainItemBlock splitBitsOnly;
    splitBitsOnly.setItem16 (0, DMSG_DOMAIN_SPLIT_MASK);
    ASSERT_EQ (dmsg_read_domain_item (&splitBitsOnly.block.open(), splitBitsOnly.item, &item), AUD_SUCCESS);
    EXPECT_EQ (asInts (item.mask.mask, 4), (std::vector<int> { 0xFF, 0xFF, 0xFF, 0x07 })) << "the split bits need flag 32";
}

TEST (DmsgCodec, ASplitMaskIsCutToFourBytes)
{
    DomainItemBlock b;
    // In the split form the length is at 42, and mask and value have offsets of their own at 44
    // and 46. Length 6 is cut to 4, so the last two bytes of both runs are left out.
    const auto mask = b.block.append ({ 1, 2, 3, 4, 5, 6 });
    const auto value = b.block.append ({ 9, 8, 7, 6, 5, 4 });
    b.setItem16 (0, DMSG_DOMAIN_MASK | DMSG_DOMAIN_SPLIT_MASK);
    b.setItem16 (42, 6);
    b.setItem16 (44, mask);
    b.setItem16 (46, value);

    dmsg_domain_item_t item {};
    ASSERT_EQ (dmsg_read_domain_item (&b.block.open(), b.item, &item), AUD_SUCCESS);
    EXPECT_EQ (item.mask.length, 4);
    EXPECT_EQ (asInts (item.mask.mask, 4), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ (asInts (item.mask.value, 4), (std::vector<int> { 9, 8, 7, 6 }));

    DomainItemBlock shortMask;
    const auto two = shortMask.block.append ({ 0xAA, 0xBB });
    shortMask.setItem16 (0, DMSG_DOMAIN_MASK | DMSG_DOMAIN_SPLIT_MASK);
    shortMask.setItem16 (42, 2);
    shortMask.setItem16 (44, two);
    shortMask.setItem16 (46, two);
    ASSERT_EQ (dmsg_read_domain_item (&shortMask.block.open(), shortMask.item, &item), AUD_SUCCESS);
    EXPECT_EQ (item.mask.length, 2);
    // item still held four mask bytes from the read before, so the zeros prove that the unused
    // tail is cleared.
    EXPECT_EQ (asInts (item.mask.mask, 4), (std::vector<int> { 0xAA, 0xBB, 0, 0 }));
}

TEST (DmsgCodec, ADomainItemIsRefusedWhenAFlaggedPartIsMissing)
{
    struct Case { const char* name; uint16_t flags; std::function<void (DomainItemBlock&)> setUp; };

    // The flags are set before setUp runs, so a setUp that does nothing leaves an offset of 0,
    // which is absent and so invalid for a flagged part. The mask pair announces 4 bytes and would
    // need 2 + 4 + 4 = 10, but 4 are there.
    const Case cases[] = {
        { "a label without NUL before the block end", DMSG_DOMAIN_LABEL,
          [] (DomainItemBlock& b) { b.setItem16 (18, b.block.append ({ 'a', 'b', 'c', 'd' })); } },
        { "a label offset of 0", DMSG_DOMAIN_LABEL, [] (DomainItemBlock&) {} },
        { "a label offset into the block header", DMSG_DOMAIN_LABEL,
          [] (DomainItemBlock& b) { b.setItem16 (18, 2); } },
        { "a mask pair leaving the block", DMSG_DOMAIN_MASK,
          [] (DomainItemBlock& b) { b.setItem16 (40, b.block.append ({ 0, 4, 1, 2 })); } },
        { "split mask bytes leaving the block", DMSG_DOMAIN_MASK | DMSG_DOMAIN_SPLIT_MASK,
          [] (DomainItemBlock& b) {
              b.setItem16 (42, 4);
              b.setItem16 (44, b.block.append ({ 1, 2, 3, 4 }));
              // Taken after the append, the size less 2 leaves 2 bytes where 4 are needed.
              b.setItem16 (46, (uint16_t) (b.block.bytes.size() - 2));
          } },
        { "a second text offset of 0", DMSG_DOMAIN_SECOND_TEXT, [] (DomainItemBlock&) {} }
    };

    for (const auto& c : cases)
    {
        DomainItemBlock b;
        b.setItem16 (0, c.flags);
        c.setUp (b);

        dmsg_domain_item_t item {};
        EXPECT_EQ (dmsg_read_domain_item (&b.block.open(), b.item, &item), AUD_ERR_INVALIDDATA) << c.name;
    }
}

TEST (DmsgCodec, ADomainItemAtTheBlockEndHasNoRoomForItsLaterFields)
{
    struct Case { const char* name; uint16_t flags; aud_error_t expected; };

    // The 20 bytes hold the flags, the 16-byte id and the label offset; fields from 20 on would
    // lie behind the block's end. The short item is still accepted when its flags name just the
    // id.
    const Case cases[] = {
        { "the id lies in the first 20 bytes", DMSG_DOMAIN_ID, AUD_SUCCESS },
        { "the index lies past them", DMSG_DOMAIN_INDEX, AUD_ERR_INVALIDDATA },
        { "the value lies past them", DMSG_DOMAIN_VALUE, AUD_ERR_INVALIDDATA },
        { "the second id lies past them", DMSG_DOMAIN_SECOND_ID, AUD_ERR_INVALIDDATA },
        { "the mask offset lies past them", DMSG_DOMAIN_MASK, AUD_ERR_INVALIDDATA }
    };

    for (const auto& c : cases)
    {
        TestBlock block (0x0301, 0, 8);
        const auto item = block.appendZeros (20);
        block.set16 (item, c.flags);

        dmsg_domain_item_t read {};
        EXPECT_EQ (dmsg_read_domain_item (&block.open(), item, &read), c.expected) << c.name;
    }

    TestBlock tooShort (0x0301, 0, 8);
    const auto item = tooShort.appendZeros (16);
    dmsg_domain_item_t read {};
    EXPECT_EQ (dmsg_read_domain_item (&tooShort.open(), item, &read), AUD_ERR_INVALIDDATA) << "under 20 bytes";
}

//==============================================================================
namespace
{
    /** A device block: a 24-byte record naming 8 bytes of device information. */
    struct DeviceBlock
    {
        TestBlock block { 0x0401, 0, 24 };
        uint16_t info = block.appendZeros (8);
        uint16_t name = block.appendString ("Stagebox-1");

        DeviceBlock()
        {
            // The record has the id at 0, a value at 16, flags at 20 and the information's offset
            // at 22; the information starts with the name's offset.
            for (size_t i = 0; i < 16; ++i)
                block.bytes[block.recordAt + i] = (uint8_t) (0xA0 + i);
            block.set32 (block.recordAt + 16, 0x01020304);
            block.setRecord16 (20, DMSG_DEVICE_FIRST_MARK | DMSG_DEVICE_INFO);
            block.setRecord16 (22, info);
            block.set16 (info, name);
        }

        /** Appends a service entry and gives its offset. */
        uint16_t addService (const std::string& type, const Bytes& txt, uint16_t port)
        {
            // The entry is appended before its texts and filled in afterwards, which works because
            // an offset stays true while the vector grows. Its fields are flags at 0, name offset
            // at 2, TXT offset at 4, TXT length at 6 and port at 8.
            const auto entry = block.appendZeros (12);
            block.set16 (entry, DMSG_SERVICE_NAME | DMSG_SERVICE_TXT | DMSG_SERVICE_PORT);
            block.set16 (entry + 2, block.appendString (type));
            block.set16 (entry + 4, block.append (txt));
            block.set16 (entry + 6, (uint16_t) txt.size());
            block.set16 (entry + 8, port);
            return entry;
        }

        void setServices (const std::vector<uint16_t>& entries)
        {
            // 4 bytes of head with the count at 0, then 2 bytes per entry. An entry offset of 0 is
            // written as it is, which one refused case uses.
            const auto array = block.appendZeros (4 + 2 * entries.size());
            block.set16 (array, (uint16_t) entries.size());

            for (size_t i = 0; i < entries.size(); ++i)
                block.set16 (array + 4 + 2 * i, entries[i]);

            // The flag is added to those already there, so services and details can both be set,
            // in either order.
            block.set16 (info + 2, (uint16_t) (readInfoFlags() | DMSG_INFO_SERVICES));
            block.set16 (info + 6, array);
        }

        /** Appends 20 bytes of details and gives their offset. */
        uint16_t setDetails (uint16_t flags)
        {
            const auto details = block.appendZeros (20);
            block.set16 (details, flags);
            block.set16 (info + 2, (uint16_t) (readInfoFlags() | DMSG_INFO_DETAILS));
            block.set16 (info + 4, details);
            return details;
        }

        uint16_t readInfoFlags() const
        {
            return (uint16_t) ((block.bytes[info + 2] << 8) | block.bytes[info + 3]);
        }

        aud_error_t read (dmsg_device_record_t& record)
        {
            return dmsg_read_device_record (&block.open(), &record);
        }
    };
}

TEST (DmsgCodec, ADeviceRecordKeepsTheFirstEntryOfEachServiceType)
{
    DeviceBlock b;
    // The reader knows three of these types; "_http._tcp" sets no bit, and the second
    // "_netaudio-arc._udp" with port 9999 must not replace the first.
    const auto arc = b.addService ("_netaudio-arc._udp", { 3, 'a', '=', '1' }, 4440);
    const auto other = b.addService ("_http._tcp", { 1, 'x' }, 80);
    const auto cmc = b.addService ("_netaudio-cmc._udp", { 3, 'c', '=', '2' }, 8800);
    const auto secondArc = b.addService ("_netaudio-arc._udp", { 3, 'a', '=', '9' }, 9999);
    const auto via = b.addService ("_netaudio-via._tcp", { 3, 'v', '=', '3' }, 8700);
    b.setServices ({ arc, other, cmc, secondArc, via });

    dmsg_device_record_t record {};
    ASSERT_EQ (b.read (record), AUD_SUCCESS);
    EXPECT_EQ (record.id[0], 0xA0);
    EXPECT_EQ (record.id[15], 0xAF);
    EXPECT_EQ (record.value, 0x01020304u);
    EXPECT_EQ (record.flags, DMSG_DEVICE_FIRST_MARK | DMSG_DEVICE_INFO);
    EXPECT_STREQ (record.name, "Stagebox-1");
    EXPECT_EQ (record.services, 1u | 2u | 4u);

    EXPECT_STREQ (record.arc.name, "_netaudio-arc._udp");
    EXPECT_EQ (record.arc.port, 4440) << "the first routing entry wins";
    ASSERT_EQ (record.arc.txtLength, 4);
    // The literal is split because in "\x03a" the a would be read as another hex digit. The TXT
    // data keeps its length byte, 3, before "a=1".
    EXPECT_EQ (std::string ((const char*) record.arc.txt, 4), std::string ("\x03" "a=1"));
    EXPECT_EQ (record.cmc.port, 8800);
    EXPECT_EQ (std::string ((const char*) record.cmc.txt, 4), std::string ("\x03" "c=2"));
    EXPECT_EQ (record.via.port, 8700);
    EXPECT_STREQ (record.via.name, "_netaudio-via._tcp");
}

TEST (DmsgCodec, ADeviceRecordReadsItsDetails)
{
    struct Case { const char* name; uint8_t stateByte; uint8_t state; };

    // The low half of the byte is the state, so 0xF1 gives 1. A state of 3 is not taken over but
    // becomes 255.
    const Case cases[] = {
        { "state 0", 0x00, 0 },
        { "state 2", 0x02, 2 },
        { "state 3 reads as unknown", 0x03, 255 },
        { "only the low 4 bits count", 0xF1, 1 }
    };

    for (const auto& c : cases)
    {
        DeviceBlock b;
        const auto details = b.setDetails (DMSG_DETAIL_TEXT | DMSG_DETAIL_FIRST_BYTES | DMSG_DETAIL_SECOND_BYTES
                                           | DMSG_DETAIL_SIX_BYTES | DMSG_DETAIL_STATE | DMSG_DETAIL_FIRST_VALUE
                                           | DMSG_DETAIL_SECOND_VALUE);
        // The offsets at 2, 4, 6 and 8 lead to data behind the details; the state byte at 11 and
        // the 32-bit values at 12 and 16 lie in the details themselves.
        b.block.set16 (details + 2, b.block.appendString ("rev B"));
        b.block.set16 (details + 4, b.block.append ({ 1, 2, 3, 4, 5, 6, 7, 8 }));
        b.block.set16 (details + 6, b.block.append ({ 8, 7, 6, 5, 4, 3, 2, 1 }));
        b.block.set16 (details + 8, b.block.append ({ 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC }));
        b.block.bytes[details + 11] = c.stateByte;
        b.block.set32 (details + 12, 0x11223344);
        b.block.set32 (details + 16, 0x55667788);

        dmsg_device_record_t record {};
        ASSERT_EQ (b.read (record), AUD_SUCCESS) << c.name;
        EXPECT_EQ (record.services, 0u) << c.name;
        const auto& d = record.details;
        EXPECT_STREQ (d.text, "rev B") << c.name;
        EXPECT_EQ (asInts (d.firstBytes, 8), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 })) << c.name;
        EXPECT_EQ (asInts (d.secondBytes, 8), (std::vector<int> { 8, 7, 6, 5, 4, 3, 2, 1 })) << c.name;
        // The six bytes come back as a 32-bit part from the first four and a 16-bit part from the
        // last two.
        EXPECT_EQ (d.sixByteNumber, 0x12345678u) << c.name;
        EXPECT_EQ (d.sixByteShort, 0x9ABC) << c.name;
        EXPECT_EQ (d.state, c.state) << c.name;
        EXPECT_EQ (d.firstValue, 0x11223344u) << c.name;
        EXPECT_EQ (d.secondValue, 0x55667788u) << c.name;
    }
}

TEST (DmsgCodec, ADeviceRecordIsRefusedWhenItsInformationIsInvalid)
{
    struct Case { const char* name; std::function<void (DeviceBlock&)> setUp; aud_error_t expected; };

    // The first case changes nothing and proves that the base block is good, so a refusal below
    // comes from its setUp. A name may have 31 characters; 32 are refused for the name and for the
    // detail text alike.
    const Case cases[] = {
        { "a valid record", [] (DeviceBlock&) {}, AUD_SUCCESS },
        { "a 31-character name", [] (DeviceBlock& b) { b.block.set16 (b.info, b.block.appendString (std::string (31, 'n'))); },
          AUD_SUCCESS },
        { "a 32-character name", [] (DeviceBlock& b) { b.block.set16 (b.info, b.block.appendString (std::string (32, 'n'))); },
          AUD_ERR_INVALIDDATA },
        { "no name", [] (DeviceBlock& b) { b.block.set16 (b.info, 0); }, AUD_ERR_INVALIDDATA },
        { "information leaving the block", [] (DeviceBlock& b) { b.block.setRecord16 (22, (uint16_t) (b.block.bytes.size() - 4)); },
          AUD_ERR_INVALIDDATA },
        { "a detail past the item", [] (DeviceBlock& b) {
              const auto details = b.setDetails (DMSG_DETAIL_SECOND_VALUE);
              // The details were appended last, so the cut takes just their final 4 bytes, and
              // open() then writes the shorter total.
              b.block.bytes.resize (details + 16);  // the second value's bytes would lie past the block
          }, AUD_ERR_INVALIDDATA },
        { "a detail text of 32 characters", [] (DeviceBlock& b) {
              const auto details = b.setDetails (DMSG_DETAIL_TEXT);
              b.block.set16 (details + 2, b.block.appendString (std::string (32, 't')));
          }, AUD_ERR_INVALIDDATA },
        { "a service TXT leaving the block", [] (DeviceBlock& b) {
              const auto entry = b.addService ("_netaudio-arc._udp", { 1, 'a' }, 1);
              b.block.set16 (entry + 6, 200);
              b.setServices ({ entry });
          }, AUD_ERR_INVALIDDATA },
        { "a service array leaving the block", [] (DeviceBlock& b) {
              // An empty array is made first, then its count is raised to 40, which would need 4 +
              // 2 * 40 = 84 bytes. The array's offset is read back from the information at 6.
              b.setServices ({});
              const auto array = (size_t) ((b.block.bytes[b.info + 6] << 8) | b.block.bytes[b.info + 7]);
              b.block.set16 (array, 40);
          }, AUD_ERR_INVALIDDATA },
        { "a service entry offset of 0", [] (DeviceBlock& b) { b.setServices ({ 0 }); }, AUD_ERR_INVALIDDATA }
    };

    for (const auto& c : cases)
    {
        DeviceBlock b;
        c.setUp (b);
        dmsg_device_record_t record {};
        EXPECT_EQ (b.read (record), c.expected) << c.name;
    }

    // With 20 bytes the record ends before the flags at 20 and the information offset at 22.
    TestBlock shortRecord (0x0401, 0, 20);
    dmsg_device_record_t record {};
    EXPECT_EQ (dmsg_read_device_record (&shortRecord.open(), &record), AUD_ERR_INVALIDDATA) << "a 20-byte record";

    TestBlock withoutInfo (0x0401, 0, 24);
    // Without the information flag its offset is not followed, so the record is valid and has no
    // name.
    withoutInfo.setRecord16 (20, DMSG_DEVICE_FIRST_MARK);
    ASSERT_EQ (dmsg_read_device_record (&withoutInfo.open(), &record), AUD_SUCCESS);
    EXPECT_EQ (record.name, nullptr);
}

//==============================================================================
TEST (DmsgCodec, MaskPairsMatchOnTheirMaskedValues)
{
    // With their masks applied, a and sameMasked both come to 1, 2, 3, 0: 0x32 & 0x0F = 0x02, and
    // 9 & 0x00 = 0. shorter stops at 3 bytes, so its 0xAA bytes do not count. longTail keeps a 1
    // in its fourth byte, for which shorter has no partner.
    const dmsg_mask_pair_t a { 4, { 0xFF, 0x0F, 0xFF, 0xFF }, { 1, 0x32, 3, 0 } };
    const dmsg_mask_pair_t sameMasked { 4, { 0xFF, 0xFF, 0xFF, 0x00 }, { 1, 0x02, 3, 9 } };
    const dmsg_mask_pair_t shorter { 3, { 0xFF, 0x0F, 0xFF, 0xAA }, { 1, 0x02, 3, 0xAA } };
    const dmsg_mask_pair_t different { 4, { 0xFF, 0xFF, 0xFF, 0xFF }, { 2, 0x02, 3, 0 } };
    const dmsg_mask_pair_t longTail { 4, { 0xFF, 0x0F, 0xFF, 0xFF }, { 1, 0x02, 3, 1 } };

    EXPECT_TRUE (dmsg_mask_pair_matches (&a, &sameMasked));
    EXPECT_TRUE (dmsg_mask_pair_matches (&a, &shorter)) << "the longer pair's last byte is zero when masked";
    EXPECT_FALSE (dmsg_mask_pair_matches (&a, &different));
    EXPECT_FALSE (dmsg_mask_pair_matches (&longTail, &shorter)) << "a masked byte beyond the shorter pair";

    dmsg_mask_pair_t combined {};
    // The masks are joined with AND, so 0xFF & 0x00 = 0 drops the last byte, and the value is
    // masked with the result: 0x32 becomes 0x02.
    dmsg_mask_pair_combine (&a, &sameMasked, &combined);
    EXPECT_EQ (combined.length, 4);
    EXPECT_EQ (asInts (combined.mask, 4), (std::vector<int> { 0xFF, 0x0F, 0xFF, 0x00 }));
    EXPECT_EQ (asInts (combined.value, 4), (std::vector<int> { 1, 0x02, 3, 0 }));

    dmsg_mask_pair_combine (&a, &shorter, &combined);
    EXPECT_EQ (combined.length, 3);
}
