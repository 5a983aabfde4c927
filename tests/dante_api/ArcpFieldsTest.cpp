/*
 * Checks the helpers that read and write ARCP message fields and turn device ids and names into
 * text and back. Several tests walk a table and stream the case's name into the failure message,
 * so a new case is one more row. Wire messages are built in memory and read at fixed byte offsets,
 * which ties the tests to the big-endian layout as well as to the accessors.
 */
#include "dante_api/ArcpFields.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "RoutingWireMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Bytes not given stay zero, so a short list stands for a zero-padded id and an empty list for
    // the all-zero one.
    dr_device_id_t idOf (std::vector<uint8_t> bytes)
    {
        dr_device_id_t id {};

        for (size_t i = 0; i < bytes.size() && i < 8; ++i)
            id.bytes[i] = bytes[i];

        return id;
    }

    std::string textOf (const dr_device_id_t& id)
    {
        char buffer[DR_DEVICE_ID_TEXT_SIZE];
        return dr_device_id_to_text (&id, buffer);
    }
}

TEST (ArcpFields, TheSequenceCounterSkipsZero)
{
    uint16_t counter = 0;
    EXPECT_EQ (arcp_next_seqnum (&counter), 1);
    EXPECT_EQ (arcp_next_seqnum (&counter), 2);

    // The counter holds the number to hand out next. 0xFFFF is still given out, then the count
    // wraps past zero: the next call returns 1 and leaves 2 behind.
    counter = 0xFFFF;
    EXPECT_EQ (arcp_next_seqnum (&counter), 0xFFFF);
    EXPECT_EQ (arcp_next_seqnum (&counter), 1);
    EXPECT_EQ (counter, 2);
}

TEST (ArcpFields, HeaderAccessorsReadAndWriteBigEndianWords)
{
    uint8_t message[10] {};
    dgcp_msg_init (message, 0x2729, 0, 0x3200);
    arcp_set_seqnum (message, 0xBEEF);
    arcp_set_length (message, 0x0123);

    EXPECT_EQ (arcp_get_opcode (message), 0x3200);
    // Reading by offset, and the first byte on its own, catches a setter that writes to the wrong
    // place or puts the low byte first.
    EXPECT_EQ (aud_read_be16_at_4 (message), 0xBEEF);
    EXPECT_EQ (aud_read_be16_at_2 (message), 0x0123);
    EXPECT_EQ (message[4], 0xBE);
}

TEST (ArcpFields, CapabilityFieldsFollowTheAnswersVersion)
{
    struct Case
    {
        uint16_t version;
        std::vector<unsigned int> zero;
        std::vector<unsigned int> read;
    };

    // Fields 22, 24, 26 and 30 read 0 at 0x25FF and their own words at 0x2600; 32 follows by
    // 0x2703, and 36 and 38 by 0x2711.
    const Case cases[] = {
        { 0x25FF, { 22, 24, 26, 30, 32, 36, 38 }, { 10, 12, 14, 18, 20 } },
        { 0x2600, { 32, 36, 38 }, { 10, 20, 22, 24, 26, 30 } },
        { 0x2703, { 36, 38 }, { 30, 32 } },
        { 0x2711, {}, { 10, 22, 32, 36, 38 } },
    };

    for (const auto& c : cases)
    {
        RoutingWireMessage wire (c.version, 0x1000, 40);

        // Each word holds 0x100 plus its own offset, so a read from the wrong place shows in the
        // value: the word at 24 is 0x118.
        for (unsigned int at = 10; at < 40; at += 2)
            wire.u16 (at, (uint16_t) (0x100 + at));

        const auto message = wire.message();

        for (auto field : c.zero)
            EXPECT_EQ (dr_caps_get (&message, field), 0u) << std::hex << c.version << " field " << std::dec << field;

        for (auto field : c.read)
        {
            // The extended capabilities span the words at 32 and 34, high half first: 0x0120 and
            // 0x0122 give 0x01200122.
            const uint32_t expected = field == DR_CAPS_EXTENDED_CAPABILITIES ? (0x120u << 16 | 0x122u) : 0x100u + field;
            EXPECT_EQ (dr_caps_get (&message, field), expected) << std::hex << c.version << " field " << std::dec << field;
        }

        // Below 0x2600 the count falls back to 1; from there on it is the word at 30, here 286.
        EXPECT_EQ (dr_caps_max_interfaces (&message), c.version < 0x2600 ? 1 : 0x100 + 30) << std::hex << c.version;
    }
}

TEST (ArcpFields, CapabilityFieldsPastTheAnswerReadZero)
{
    RoutingWireMessage wire (0x2729, 0x1000, 24);
    wire.u16 (18, 8).u16 (22, 4);
    const auto message = wire.message();

    EXPECT_EQ (dr_caps_get (&message, DR_CAPS_TX_FLOW_SLOTS), 8u);
    EXPECT_EQ (dr_caps_get (&message, DR_CAPS_TX_FLOWS), 4u);
    EXPECT_EQ (dr_caps_get (&message, DR_CAPS_INTERFACES), 0u);
    EXPECT_EQ (dr_caps_get (&message, 16), 0u) << "not a capability field";
    EXPECT_EQ (dr_caps_max_interfaces (&message), 1) << "an answer without the field";
}

//==============================================================================
TEST (ArcpFields, DeviceIdsPrintAsCharactersOrInHex)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
    };

    // Trailing zeros are dropped, but the all-zero id keeps one pair. An underscore marks hex, so
    // an id that starts with one is itself printed in hex: '_', 'a' gives _5f61. A zero between
    // characters also leads to hex, as it would end a C string early.
    const Case cases[] = {
        { "eight zeros", {}, "_00" },
        { "ab-1 and zeros", { 'a', 'b', '-', '1' }, "ab-1" },
        { "eight characters", { 'A', 'B', 'C', 'D', 'E', 'F', 'G', '_' }, "ABCDEFG_" },
        { "a leading blank", { ' ', 'a', 'b' }, "_206162" },
        { "a leading underscore", { '_', 'a' }, "_5f61" },
        { "an inner zero", { 'a', 0, 'b' }, "_610062" },
        { "binary", { 0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56 }, "_001dc1fffe123456" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textOf (idOf (c.bytes)), c.text) << c.name;
}

TEST (ArcpFields, DeviceIdTextsParseBack)
{
    struct Case
    {
        const char* name;
        const char* text;
        int result;
        std::vector<uint8_t> bytes;
    };

    const Case cases[] = {
        { "two hex pairs", "_0a0b", 1, { 0x0A, 0x0B } },
        { "upper-case hex", "_0A0B", 1, { 0x0A, 0x0B } },
        { "an incomplete pair", "_0a0", 0, {} },
        { "nine pairs", "_000102030405060708", 0, {} },
        { "not hex", "_0g", 0, {} },
        { "an underscore alone", "_", 0, {} },
        { "plain characters", "ab-1", 1, { 'a', 'b', '-', '1' } },
        { "eight plain characters", "abcdefgh", 1, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' } },
        { "nine plain characters", "abcdefghi", 0, {} },
    };

    for (const auto& c : cases)
    {
        // Starts with all bits set so that bytes the parser fails to clear show up: after _0a0b
        // the last six bytes must be zero, or the text would read _0a0bffffffffffff.
        auto id = idOf ({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
        EXPECT_EQ (dr_device_id_from_text (&id, c.text), c.result) << c.name;

        if (c.result == 1)
        {
            EXPECT_EQ (textOf (id), textOf (idOf (c.bytes))) << c.name;
        }
    }

    for (const auto& bytes : { std::vector<uint8_t> {}, { ' ', 'x' }, { 'S', 't', 'a', 'g', 'e' } })
    {
        dr_device_id_t back {};
        ASSERT_EQ (dr_device_id_from_text (&back, textOf (idOf (bytes)).c_str()), 1);
        EXPECT_EQ (std::memcmp (back.bytes, idOf (bytes).bytes, 8), 0) << textOf (idOf (bytes));
    }
}

TEST (ArcpFields, HexIdsNeedEightPairs)
{
    dr_device_id_t id {};
    EXPECT_EQ (dr_device_id_parse_hex (&id, "  0x001dc1fffe123456"), AUD_SUCCESS);
    EXPECT_EQ (textOf (id), "_001dc1fffe123456");

    EXPECT_EQ (dr_device_id_parse_hex (&id, "001DC1FFFE1234"), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (dr_device_id_parse_hex (&id, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dr_device_id_parse_hex (nullptr, "00"), AUD_ERR_INVALIDPARAMETER);

    char printed[DR_DEVICE_ID_PRINT_SIZE];
    const auto binary = idOf ({ 0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56 });
    EXPECT_STREQ (dr_device_id_print (&binary, 65535, printed), "001dc1fffe123456:65535");
}

//==============================================================================
TEST (ArcpFields, NameChecksCopyRefuseOrCut)
{
    struct Case
    {
        const char* name;
        std::string text;
        uint32_t flags;
        aud_error_t result;
        const char* output;
    };

    const std::string long33 (33, 'n');
    // Must outlive the table, which keeps a pointer into this string as an expected output.
    const std::string long40 (40, 'n');

    // The limit is 32 characters, or 40 with DR_NAME_LONG_LIMIT. A refused name leaves the old
    // text unless DR_NAME_EMPTY_ON_ERROR clears it. DR_NAME_CUT_LONG stores the first 32
    // characters yet still reports AUD_ERR_TRUNCATED, and it wins over emptying.
    const Case cases[] = {
        { "a plain name", "Vocal", 0, AUD_SUCCESS, "Vocal" },
        { "an at sign", "a@b", 0, AUD_ERR_INVALIDDATA, "previous" },
        { "an at sign, emptied", "a@b", DR_NAME_EMPTY_ON_ERROR, AUD_ERR_INVALIDDATA, "" },
        { "an at sign unchecked", "a@b", DR_NAME_NO_CHARACTER_CHECK, AUD_SUCCESS, "a@b" },
        { "32 characters", std::string (32, 'n'), 0, AUD_SUCCESS, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn" },
        { "33 characters", long33, 0, AUD_ERR_TRUNCATED, "previous" },
        { "33 characters, emptied", long33, DR_NAME_EMPTY_ON_ERROR, AUD_ERR_TRUNCATED, "" },
        { "33 characters, cut", long33, DR_NAME_CUT_LONG | DR_NAME_EMPTY_ON_ERROR, AUD_ERR_TRUNCATED,
          "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn" },
        { "40 characters with the long limit", long40, DR_NAME_LONG_LIMIT, AUD_SUCCESS, long40.c_str() },
        { "41 characters with the long limit", long40 + "n", DR_NAME_LONG_LIMIT, AUD_ERR_TRUNCATED, "previous" },
        { "an equals sign with the long limit", "a=b", DR_NAME_LONG_LIMIT, AUD_SUCCESS, "a=b" },
        { "empty", "", DR_NAME_EMPTY_ON_ERROR, AUD_SUCCESS, "" },
    };

    for (const auto& c : cases)
    {
        char out[DR_NAME_LONG_LIMIT_CHARACTERS + 1] = "previous";
        EXPECT_EQ (dr_name_check_copy (out, sizeof (out), c.text.c_str(), c.flags), c.result) << c.name;
        EXPECT_STREQ (out, c.output) << c.name;
    }

    char small[DR_NAME_LIMIT + 1] = "kept";
    EXPECT_EQ (dr_name_check_copy (small, sizeof (small), nullptr, 0), AUD_SUCCESS);
    EXPECT_STREQ (small, "");
    // The room is checked against the limit in force, not against the text: one character is
    // refused because forty and a terminator would not fit.
    EXPECT_EQ (dr_name_check_copy (small, sizeof (small), "x", DR_NAME_LONG_LIMIT), AUD_ERR_INVALIDPARAMETER)
        << "no room for the long limit";
    EXPECT_EQ (dr_name_check_copy (nullptr, 0, "x", 0), AUD_ERR_INVALIDPARAMETER);
}

TEST (ArcpFields, HexDigitsOfEitherCase)
{
    EXPECT_EQ (dr_hex_digit_value ('0'), 0);
    EXPECT_EQ (dr_hex_digit_value ('9'), 9);
    EXPECT_EQ (dr_hex_digit_value ('a'), 10);
    EXPECT_EQ (dr_hex_digit_value ('F'), 15);
    // 255 marks a character that is no hex digit, and the terminator counts as one of those.
    EXPECT_EQ (dr_hex_digit_value ('g'), 255);
    EXPECT_EQ (dr_hex_digit_value (0), 255);
}

//==============================================================================
TEST (ArcpFields, AFlowRequestRecordIsZeroedAndAligned)
{
    dgcp_packet_t packet {};
    dgcp_msg_init (packet.message, 0x2729, 0, 0x2201);
    dgcp_list_init (&packet);
    dgcp_msg_grow (&packet, 1);

    const uint32_t words[] = { 0x11223344, 0x55667788 };
    uint16_t offset = 0;
    const auto* record = dr_flow_request_add (&packet, 7, 2, 3, words, &offset);
    ASSERT_NE (record, nullptr);

    EXPECT_EQ (offset, 16);
    // The record takes 28 bytes: 16 fixed ones, ten for 2 + 3 words, and two that pad it to a
    // multiple of four. From offset 16 it ends at 44.
    EXPECT_EQ (dgcp_packet_length (&packet), 16 + (2 + 3) * 2 + 18);
    EXPECT_EQ (aud_read_be16 (record), 7);
    EXPECT_EQ (aud_read_be32 (record + 4), 0x11223344u);
    EXPECT_EQ (aud_read_be32 (record + 8), 0x55667788u);
    EXPECT_EQ (aud_read_be16 (record + 12), 2);
    EXPECT_EQ (aud_read_be16 (record + 14), 3);

    for (int i = 16; i < 28; ++i)
        EXPECT_EQ (record[i], 0) << i;

    // A second record of 28 bytes would end at 72, past 60. The failed add must leave the length
    // at 44, with no partial record behind.
    packet.capacity = 60;
    EXPECT_EQ (dr_flow_request_add (&packet, 8, 2, 3, nullptr, &offset), nullptr);
    EXPECT_EQ (dgcp_packet_length (&packet), 44);
}

TEST (ArcpFields, FormatRecordValuesStayInsideTheRecord)
{
    // Rate, index 2, count 5, then the values; the current entry starts at value 2.
    const uint8_t record[] = { 0, 0, 0xBB, 0x80, 2, 5, 0, 24, 0, 32, 0, 9, 0, 24, 0, 6, 0, 0 };

    EXPECT_EQ (dr_format_get_value (record, sizeof (record), 0), 24);
    EXPECT_EQ (dr_format_get_value (record, sizeof (record), 4), 6);
    EXPECT_EQ (dr_format_get_value (record, sizeof (record), 5), 0) << "past the count";
    // Value 4 takes bytes 14 and 15, which a length of 14 leaves out, though the count of five
    // allows it.
    EXPECT_EQ (dr_format_get_value (record, 14, 4), 0) << "past the bytes";

    uint16_t current[3];
    // Index 2 puts the entry at byte 10, where the 9 is. The results match the three words after
    // it, at bytes 12, 14 and 16; the last is past the count but within the record.
    dr_format_get_current (record, sizeof (record), current);
    EXPECT_EQ (current[0], 24);
    EXPECT_EQ (current[1], 6);
    EXPECT_EQ (current[2], 0);

    dr_format_get_current (record, 16, current);
    EXPECT_EQ (current[0], 0) << "the entry runs past the bytes";

    // Index 0 means there is no current entry, although the record does hold a value.
    const uint8_t noEntry[] = { 0, 0, 0xBB, 0x80, 0, 1, 0, 24 };
    dr_format_get_current (noEntry, sizeof (noEntry), current);
    EXPECT_EQ (current[0] | current[1] | current[2], 0);
}
