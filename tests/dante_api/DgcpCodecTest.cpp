/*
 * Checks the codec for dgcp messages from both sides: building a message in a fixed packet buffer,
 * and resolving offsets in a message that arrived. The builder tests start a list, add entries and
 * heap data, and read the result back at raw offsets. A plain list takes no more entries once heap
 * data follows it, so tests that mix the two reserve their entries first. The resolver tests lay
 * out a message by hand and look at the returned pointer and often at the logged warning. A
 * message has a 10-byte header and a 2-byte list head, so entries begin at 12.
 */
#include "dante_api/DgcpCodec.h"

#include "dante_api/AudLog.h"
#include "CodecLogCapture.h"
#include "RoutingWireMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using Range = std::pair<uint16_t, uint16_t>;

    /** A packet with a request header written. */
    struct Packet
    {
        // A capacity of 0 stands for the full packet size; a small one such as 20 lets a test fill
        // the packet with a few entries. dgcp_msg_init gets just the message bytes, so the
        // capacity is set beside it.
        explicit Packet (uint16_t capacity = 0)
        {
            packet.capacity = capacity;
            dgcp_msg_init (packet.message, 0x2729, 0, 0x2010);
        }

        // Walks the list as 4-byte entries until dgcp_packet_get_entry gives null, so it suits
        // lists of ranges but not 2-byte or 6-byte entries.
        std::vector<Range> ranges() const
        {
            std::vector<Range> found;

            for (unsigned int i = 0; const auto* entry = dgcp_packet_get_entry (&packet, i, 4); ++i)
                found.push_back ({ aud_read_be16 (entry), aud_read_be16 (entry + 2) });

            return found;
        }

        // Takes the whole buffer and not just the message length, so a stray write behind the
        // message shows up in a comparison.
        std::vector<uint8_t> bytes() const
        {
            return { packet.message, packet.message + sizeof (packet.message) };
        }

        uint16_t length() const { return dgcp_packet_length (&packet); }

        std::string stringAt (uint16_t offset) const
        {
            return reinterpret_cast<const char*> (packet.message + offset);
        }

        dgcp_packet_t packet {};
    };
}

//==============================================================================
TEST (DgcpCodec, InitWritesTheHeaderAndCapsTheVersion)
{
    uint8_t message[10];
    std::memset (message, 0xEE, sizeof (message));
    dgcp_msg_init (message, 0x3000, 0x1234, 0x2200);

    // Version 0x3000 is capped to 0x2729, the length is the bare header's 10, then come 0x1234,
    // the opcode 0x2200 and two zero bytes. A lower version such as 0x2600 stays as given.
    const uint8_t expected[] = { 0x27, 0x29, 0x00, 0x0A, 0x12, 0x34, 0x22, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (message, expected, sizeof (expected)), 0);

    dgcp_msg_init (message, 0x2600, 0, 0x1000);
    EXPECT_EQ (aud_read_be16 (message), 0x2600);
}

TEST (DgcpCodec, AddingIdsMergesThemIntoRanges)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> ids;
        std::vector<Range> entries;
    };

    // A single id is stored as { 0, id }, and an id one above the end of the last entry extends
    // it: 3 gives { 0, 3 }, 4 makes it { 3, 4 }, 5 makes it { 3, 5 }, and 9 leaves a gap and
    // starts { 0, 9 }. Going down from 5 to 4 does not merge, and id 0 is skipped.
    const Case cases[] = {
        { "3, 4, 5, 9", { 3, 4, 5, 9 }, { { 3, 5 }, { 0, 9 } } },
        { "1, 2, 3", { 1, 2, 3 }, { { 1, 3 } } },
        { "2 alone", { 2 }, { { 0, 2 } } },
        { "5 then 4", { 5, 4 }, { { 0, 5 }, { 0, 4 } } },
        { "0 adds nothing", { 0, 7, 0 }, { { 0, 7 } } },
    };

    for (const auto& c : cases)
    {
        Packet p;
        dgcp_list_init (&p.packet);

        for (auto id : c.ids)
            dgcp_list_add_id (&p.packet, id);

        EXPECT_EQ (p.ranges(), c.entries) << c.name;
        EXPECT_EQ (p.length(), 12 + 4 * c.entries.size()) << c.name;
    }
}

TEST (DgcpCodec, AnOpenRangeIsNotExtendedByTheFirstId)
{
    Packet p;
    dgcp_list_init (&p.packet);
    // The end 0 marks the range as open. Comparing the new id with end + 1 alone would take 1 as
    // the successor of 0 and damage the open range.
    dgcp_list_add_range (&p.packet, 5, 0);
    dgcp_list_add_id (&p.packet, 1);

    EXPECT_EQ (p.ranges(), (std::vector<Range> { { 5, 0 }, { 0, 1 } }));
    EXPECT_EQ (dgcp_list_add_range (&p.packet, 0, 0), nullptr);
    EXPECT_EQ (p.ranges().size(), 2u);
}

TEST (DgcpCodec, HeapDataIsPaddedToItsAlignmentAndGoesAfterTheReservedEntries)
{
    Packet p;
    // The reserve is counted into the length at once: 12 + 2 * 6 = 24. Entries are then filled in
    // place, and heap data starts behind the reserve even while part of it is unused.
    ASSERT_EQ (dgcp_list_init_reserved (&p.packet, 2, 6), 24);
    ASSERT_NE (dgcp_list_add_reserved_entry (&p.packet, 6), nullptr);
    EXPECT_EQ (p.length(), 24) << "a reserved entry does not grow the message";

    const uint16_t text = dgcp_heap_add_string (&p.packet, "abc");
    EXPECT_EQ (text, 24);

    uint8_t* block = nullptr;
    // The alignment is an exponent, so 2 asks for a multiple of 4. "abc" and its terminator fill
    // 24 to 27, so 28 is already aligned, and 4 bytes more give 32.
    const uint16_t word = dgcp_heap_alloc (&p.packet, 4, 2, &block);
    EXPECT_EQ (word, 28);
    EXPECT_EQ (block, p.packet.message + 28);
    EXPECT_EQ (p.length(), 32);
    // 0 can serve as the answer for nothing stored because it lies in the header, where no data
    // can start.
    EXPECT_EQ (dgcp_heap_alloc (&p.packet, 0, 0, nullptr), 0) << "a block of 0 bytes";
    EXPECT_EQ (p.length(), 32);
    EXPECT_EQ (dgcp_heap_add_string (&p.packet, nullptr), 0);
}

TEST (DgcpCodec, ABuilderOnAFullPacketFailsAndLeavesTheMessageUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void (dgcp_packet_t&)> prepare;
        std::function<bool (dgcp_packet_t&)> build;     // true when it reported success
    };

    // 12 + 4 + 4 = 20 fills the packet to the last byte, so even one more byte must be refused.
    const auto rangeList = [] (dgcp_packet_t& p)
    {
        dgcp_list_init (&p);
        dgcp_list_add_range (&p, 1, 2);
        dgcp_list_add_range (&p, 4, 5);
    };

    // 12 + 6 = 18 leaves 2 bytes for text. The entry itself has room, so the builder must not
    // leave a half-made entry or a raised count behind when the text does not fit.
    const auto reservedNames = [] (dgcp_packet_t& p) { dgcp_list_init_reserved (&p, 1, 6); };
    const auto fullReserve = [] (dgcp_packet_t& p)
    {
        dgcp_list_init_reserved (&p, 2, 4);
        dgcp_property_add (&p, 1, 1);
        dgcp_property_add (&p, 2, 2);
    };

    // Several cases fail by a narrow margin: the aligned block starts from 12 + 5 = 17, is moved
    // to 20 and would end at 22; a body of 11 needs 10 + 11 = 21; an empty string still needs its
    // terminator. The last case is not short of space, since a text of 2 bytes leaves room for a
    // 4-byte entry; it fails because heap data already follows the list.
    const Case cases[] = {
        { "list entry", rangeList, [] (dgcp_packet_t& p) { return dgcp_list_add_entry (&p, 4) != nullptr; } },
        { "new id", rangeList, [] (dgcp_packet_t& p) { return dgcp_list_add_id (&p, 9) != nullptr; } },
        { "range", rangeList, [] (dgcp_packet_t& p) { return dgcp_list_add_range (&p, 7, 8) != nullptr; } },
        { "heap block", rangeList, [] (dgcp_packet_t& p) { return dgcp_heap_alloc (&p, 1, 0, nullptr) != 0; } },
        { "aligned heap block", [] (dgcp_packet_t& p) { dgcp_list_init (&p); dgcp_msg_grow (&p, 5); },
          [] (dgcp_packet_t& p) { return dgcp_heap_alloc (&p, 2, 2, nullptr) != 0; } },
        { "string", rangeList, [] (dgcp_packet_t& p) { return dgcp_heap_add_string (&p, "") != 0; } },
        { "grow", rangeList, [] (dgcp_packet_t& p) { return dgcp_msg_grow (&p, 1) != 0; } },
        { "body size", rangeList, [] (dgcp_packet_t& p) { return dgcp_msg_set_body_size (&p, 11) != 0; } },
        { "reserved list", rangeList, [] (dgcp_packet_t& p) { return dgcp_list_init_reserved (&p, 3, 4) != 0; } },
        { "name entry whose text does not fit", reservedNames,
          [] (dgcp_packet_t& p) { return dgcp_list_add_name_entry (&p, 3, "too long") != nullptr; } },
        { "label entry whose text does not fit", reservedNames,
          [] (dgcp_packet_t& p) { return dgcp_list_add_label_entry (&p, 0, 3, "too long") != nullptr; } },
        { "subscription whose names do not fit", reservedNames,
          [] (dgcp_packet_t& p) { return dgcp_list_add_subscription_entry (&p, 3, "Left", "Stage") != nullptr; } },
        { "property beyond the reserve", fullReserve, [] (dgcp_packet_t& p) { return dgcp_property_add (&p, 3, 3) != nullptr; } },
        { "reserved entry beyond the reserve", fullReserve,
          [] (dgcp_packet_t& p) { return dgcp_list_add_reserved_entry (&p, 4) != nullptr; } },
        { "property id", rangeList, [] (dgcp_packet_t& p) { return dgcp_property_add_id (&p, 3) != nullptr; } },
        { "entry after heap data", [] (dgcp_packet_t& p) { dgcp_list_init (&p); dgcp_heap_add_string (&p, "a"); },
          [] (dgcp_packet_t& p) { return dgcp_list_add_entry (&p, 4) != nullptr; } },
    };

    for (const auto& c : cases)
    {
        Packet p (20);
        c.prepare (p.packet);
        const auto before = p.bytes();
        const auto length = p.length();

        EXPECT_FALSE (c.build (p.packet)) << c.name;
        EXPECT_EQ (p.length(), length) << c.name;
        EXPECT_TRUE (p.bytes() == before) << c.name;
    }
}

TEST (DgcpCodec, APacketOfCapacityZeroTakesTheFullSize)
{
    Packet p;
    dgcp_list_init (&p.packet);
    // The 0 is replaced in the packet itself, and growing by the size less 12 reaches the limit
    // exactly. dgcp_msg_grow gives the new length, or 0 when it refuses.
    EXPECT_EQ (p.packet.capacity, DGCP_PACKET_SIZE);
    EXPECT_EQ (dgcp_msg_grow (&p.packet, DGCP_PACKET_SIZE - 12), DGCP_PACKET_SIZE);
    EXPECT_EQ (dgcp_msg_grow (&p.packet, 1), 0);
}

//==============================================================================
TEST (DgcpCodec, NameAndLabelEntriesStoreTheirTextsOnlyWhenTheyHaveOne)
{
    Packet p;
    dgcp_list_init_reserved (&p.packet, 3, 6);

    EXPECT_EQ (dgcp_list_add_name_entry (&p.packet, 0, "x"), nullptr) << "id 0";

    const auto* named = dgcp_list_add_name_entry (&p.packet, 4, "Vocal");
    ASSERT_NE (named, nullptr);
    EXPECT_EQ (aud_read_be16 (named), 4);
    EXPECT_EQ (p.stringAt (aud_read_be16 (named + 2)), "Vocal");

    const auto length = p.length();
    // A label for channel 0 keeps its entry but drops the text: the offset field stays 0 and the
    // heap does not grow.
    const auto* unnamed = dgcp_list_add_label_entry (&p.packet, 7, 0, "ignored");
    ASSERT_NE (unnamed, nullptr);
    EXPECT_EQ (aud_read_be16 (unnamed + 4), 0) << "no channel, no text";
    EXPECT_EQ (p.length(), length);

    const auto* label = dgcp_list_add_label_entry (&p.packet, 0, 2, "Bass");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (aud_read_be16 (label + 2), 2);
    EXPECT_EQ (p.stringAt (aud_read_be16 (label + 4)), "Bass");
}

TEST (DgcpCodec, ASubscriptionNeedsBothNamesOrNeither)
{
    struct Case
    {
        const char* name;
        const char* channel;
        const char* device;
        bool added;
    };

    // A null and an empty name both count as no name, which is why an empty device name fails
    // beside "Left" but passes beside a null channel.
    const Case cases[] = {
        { "a channel name and an empty device name", "Left", "", false },
        { "a channel name and no device name", "Left", nullptr, false },
        { "a device name and no channel name", nullptr, "Stage", false },
        { "neither", nullptr, "", true },
        { "both", "Left", "Stage", true },
    };

    for (const auto& c : cases)
    {
        Packet p;
        dgcp_list_init_reserved (&p.packet, 1, 20);
        const auto length = p.length();
        const auto* entry = dgcp_list_add_subscription_entry (&p.packet, 5, c.channel, c.device);

        EXPECT_EQ (entry != nullptr, c.added) << c.name;
        // Byte 11 holds the list's entry count, so a refused subscription must not be counted.
        EXPECT_EQ (p.packet.message[11], c.added ? 1 : 0) << c.name;

        if (entry != nullptr && c.channel == nullptr)
        {
            EXPECT_EQ (aud_read_be16 (entry + 2), 0) << c.name;
            EXPECT_EQ (aud_read_be16 (entry + 4), 0) << c.name;
            EXPECT_EQ (p.length(), length) << c.name;
        }
    }
}

TEST (DgcpCodec, SubscriptionsToOneDeviceInDifferentCaseShareItsName)
{
    Packet p;
    dgcp_list_init_reserved (&p.packet, 3, 6);

    const auto* first = dgcp_list_add_subscription_entry (&p.packet, 1, "Left", "Stage-Box");
    // The device name is matched without regard to case and the first spelling stays, so this
    // entry points at "Stage-Box".
    const auto* second = dgcp_list_add_subscription_entry (&p.packet, 2, "Right", "STAGE-box");
    const auto* third = dgcp_list_add_subscription_entry (&p.packet, 3, "left", "Mixer");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_NE (third, nullptr);

    EXPECT_EQ (aud_read_be16 (second + 4), aud_read_be16 (first + 4));
    EXPECT_EQ (p.stringAt (aud_read_be16 (second + 4)), "Stage-Box");
    EXPECT_EQ (aud_read_be16 (third + 2), aud_read_be16 (first + 2)) << "channel names are shared too";
    EXPECT_NE (aud_read_be16 (second + 2), aud_read_be16 (first + 2));

    // Four texts are stored for six names: 4 + 9 + 5 + 5 characters and 4 terminators make 27, and
    // 12 + 18 + 27 = 57 shows that no padding goes between strings.
    const size_t stored = std::strlen ("Left") + std::strlen ("Stage-Box") + std::strlen ("Right") + std::strlen ("Mixer") + 4;
    EXPECT_EQ (p.length(), 12 + 3 * 6 + stored);
}

//==============================================================================
TEST (DgcpCodec, PropertiesAreAddedWithinTheReserveAndFoundInAnswers)
{
    Packet p;
    dgcp_list_init_reserved (&p.packet, 2, 4);
    ASSERT_NE (dgcp_property_add (&p.packet, 0x0210, 48), nullptr);
    ASSERT_NE (dgcp_property_add (&p.packet, 0x8205, 0x0020), nullptr);
    // It is the reserve of 2 that refuses a third property, not the packet's capacity.
    EXPECT_EQ (dgcp_property_add (&p.packet, 0x0211, 1), nullptr);

    const auto answer = dgcp_packet_message (&p.packet);
    const auto* found = dgcp_property_find (&answer, 0x8205);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (dgcp_property_value (found), 0x0020);
    EXPECT_EQ (dgcp_property_find (&answer, 0x0211), nullptr);

    Packet query;
    dgcp_list_init (&query.packet);
    dgcp_property_add_id (&query.packet, 0x0201);
    dgcp_property_add_id (&query.packet, 0x8204);
    EXPECT_EQ (query.length(), 16);
    EXPECT_EQ (aud_read_be16 (dgcp_packet_get_entry (&query.packet, 1, 2)), 0x8204);
}

TEST (DgcpCodec, ANameBodyHoldsAtMost31CharactersAndItsTerminator)
{
    Packet p;
    EXPECT_EQ (dgcp_set_name_body (&p.packet, "Stage-Box"), 20);
    EXPECT_EQ (p.stringAt (10), "Stage-Box");

    const std::string longest (31, 'a');
    EXPECT_EQ (dgcp_set_name_body (&p.packet, longest.c_str()), 42);

    // A refusal gives 0 and drops the 42-byte message left by the previous call back to its
    // 10-byte header, so the old name does not linger. An empty or null name gives 10, which is a
    // success.
    EXPECT_EQ (dgcp_set_name_body (&p.packet, std::string (32, 'a').c_str()), 0);
    EXPECT_EQ (p.length(), 10) << "left header-only";

    EXPECT_EQ (dgcp_set_name_body (&p.packet, ""), 10);
    EXPECT_EQ (dgcp_set_name_body (&p.packet, nullptr), 10);
}

//==============================================================================
namespace
{
    class DgcpResolve : public testing::Test
    {
    protected:
        CodecLogCapture log;
    };
}

TEST_F (DgcpResolve, ReportsEachViolationAndGivesNull)
{
    struct Case
    {
        const char* name;
        size_t size;
        unsigned int offset, lower, upper, alignment, minSize;
        const char* report;
    };

    // A lower bound of 0 becomes the header size 10, and an upper bound of 0 becomes the message's
    // end. The number in brackets is the alignment as a bit mask: exponent 2 gives mask 3, and 14
    // & 3 = 2 is not 0. Offset 0 means an absent item, so it gives null without a warning. The
    // upper bound is exclusive, so 16 fails in 10 .. 16.
    const Case cases[] = {
        { "offset 0", 20, 0, 0, 0, 0, 1, "" },
        { "offset 10 of 10 bytes", 10, 10, 0, 0, 0, 1, "Warning: dgcp_offset_resolve_sized: offset 10 not in range 10 .. 10\n" },
        { "odd offset", 20, 11, 0, 0, 1, 1, "Warning: dgcp_offset_resolve_sized: offset 11 mismatched alignment 1 (1)\n" },
        { "offset 14 not 4-aligned", 20, 14, 0, 0, 2, 1, "Warning: dgcp_offset_resolve_sized: offset 14 mismatched alignment 2 (3)\n" },
        { "upper bound equal to lower", 20, 12, 12, 12, 0, 1, "Warning: dgcp_offset_resolve_sized: upper bound 12 < lower bound 12\n" },
        { "upper bound below 10", 20, 12, 0, 8, 0, 1, "Warning: dgcp_offset_resolve_sized: upper bound 8 < lower bound 10\n" },
        { "offset in the header", 20, 8, 0, 0, 0, 1, "Warning: dgcp_offset_resolve_sized: offset 8 not in range 10 .. 20\n" },
        { "offset below the lower bound", 20, 14, 16, 0, 0, 1, "Warning: dgcp_offset_resolve_sized: offset 14 not in range 16 .. 20\n" },
        { "offset at the upper bound", 20, 16, 0, 16, 0, 1, "Warning: dgcp_offset_resolve_sized: offset 16 not in range 10 .. 16\n" },
        { "too few bytes", 20, 18, 0, 0, 0, 4, "Warning: dgcp_offset_resolve_sized: max size 2 < min size 4\n" },
    };

    for (const auto& c : cases)
    {
        RoutingWireMessage wire (0x2729, 0, c.size);
        const auto message = wire.message();
        const uint8_t* found = &wire.bytes[0];
        const auto report = log.during ([&] {
            found = dgcp_offset_resolve_sized (&message, c.offset, c.lower, c.upper, c.alignment, c.minSize, nullptr);
        });

        EXPECT_EQ (found, nullptr) << c.name;
        EXPECT_EQ (report, c.report) << c.name;
    }
}

TEST_F (DgcpResolve, GivesTheDataAndTheBytesUpToTheEnd)
{
    RoutingWireMessage wire (0x2729, 0, 24);
    const auto message = wire.message();
    size_t available = 0;

    EXPECT_EQ (dgcp_offset_resolve_sized (&message, 12, 0, 0, 2, 12, &available), wire.at (12));
    EXPECT_EQ (available, 12u);
    EXPECT_EQ (dgcp_offset_resolve_sized (&message, 12, 0, 20, 2, 8, &available), wire.at (12));
    EXPECT_EQ (available, 8u) << "the upper bound cuts the end";
    EXPECT_EQ (dgcp_msg_resolve (&message, 23, 0, 0, 1), wire.at (23));
}

TEST_F (DgcpResolve, NeverReadsPastWhatArrivedWhateverTheHeaderClaims)
{
    RoutingWireMessage wire (0x2729, 0, 20);
    // The header claims 400 bytes and the list 200 entries, then the buffer is cut to 20 bytes.
    // Entries at 12 and 16 are whole, while the third would begin at 20.
    wire.claimLength (400).list (200, 4);
    wire.bytes.resize (20);
    const auto message = wire.message();

    EXPECT_EQ (dgcp_msg_length (&message), 20u);
    EXPECT_EQ (log.during ([&] { EXPECT_EQ (dgcp_msg_resolve (&message, 24, 0, 0, 1), nullptr); }),
               "Warning: dgcp_offset_resolve_sized: offset 24 not in range 10 .. 20\n");
    EXPECT_NE (dgcp_list_get_entry (&message, 1, 4), nullptr);
    EXPECT_EQ (dgcp_list_get_entry (&message, 2, 4), nullptr) << "count 200, but the third entry did not arrive";

    const dgcp_msg_t stub { wire.bytes.data(), 3 };
    EXPECT_EQ (dgcp_list_get_count (&stub), 0u);
    EXPECT_EQ (dgcp_list_get_entry (&stub, 0, 2), nullptr);
}

TEST_F (DgcpResolve, AStringMustEndBeforeTheEnd)
{
    RoutingWireMessage wire (0x2729, 0, 12);
    const auto text = wire.appendText ("Vocal");
    const auto unterminated = wire.append (3, 0);
    wire.u8 (unterminated, 'x').u8 (unterminated + 1, 'y').u8 (unterminated + 2, 'z');
    const auto message = wire.message();
    size_t length = 0;

    EXPECT_STREQ (dgcp_msg_get_string (&message, text, 0, 0, &length), "Vocal");
    EXPECT_EQ (length, 5u);
    EXPECT_EQ (dgcp_msg_get_string (&message, unterminated, 0), nullptr) << "no terminator before the end";
    // The terminator is at text + 5, and an upper bound of text + 4 ends the search before it.
    EXPECT_EQ (dgcp_msg_get_string (&message, text, 0, text + 4), nullptr) << "none before the upper bound";
}

TEST_F (DgcpResolve, ACountedRecordMustDeclareItsMinimumAndEndInsideTheMessage)
{
    struct Case
    {
        const char* name;
        uint8_t units;
        unsigned int minSize;
        bool found;
    };

    // The record's first byte counts units of 2 bytes, and 8 bytes are left from 12 to 20: 4 units
    // just fit, 5 units would need 10.
    const Case cases[] = {
        { "6 bytes declared, 4 needed", 3, 4, true },
        { "8 bytes declared up to the end", 4, 4, true },
        { "10 bytes declared, 8 left", 5, 4, false },
        { "2 bytes declared, 4 needed", 1, 4, false },
    };

    for (const auto& c : cases)
    {
        RoutingWireMessage wire (0x2729, 0, 20);
        wire.u8 (12, c.units);
        const auto message = wire.message();
        size_t size = 0;
        const auto* record = dgcp_msg_resolve_counted (&message, 12, 0, 1, c.minSize, &size);

        EXPECT_EQ (record != nullptr, c.found) << c.name;

        if (c.found)
        {
            EXPECT_EQ (size, c.units * 2u) << c.name;
        }
    }
}

TEST_F (DgcpResolve, ListResolutionNeverPointsIntoTheEntries)
{
    RoutingWireMessage wire (0x2729, 0x2200, 24);
    // Two 2-byte entries end at 12 + 2 * 2 = 16. The second entry holds 14, an offset into the
    // entries themselves, which would pass a plain message bound but not this one.
    wire.list (2, 2).u16 (12, 16).u16 (14, 14).text (16, "abc");
    const auto message = wire.message();

    EXPECT_EQ (dgcp_list_entries_end (&message, 2), 16u);
    EXPECT_EQ (dgcp_list_resolve (&message, 16, 2, 1, 4), wire.at (16));
    EXPECT_EQ (log.during ([&] { EXPECT_EQ (dgcp_list_resolve (&message, 14, 2, 1, 2), nullptr); }),
               "Warning: dgcp_offset_resolve_sized: offset 14 not in range 16 .. 24\n");
    EXPECT_STREQ (dgcp_list_get_string (&message, 16, 2), "abc");
    log.during ([&] { EXPECT_EQ (dgcp_list_get_string (&message, 12, 2), nullptr); });
}

TEST_F (DgcpResolve, TheCodecLogKeepsToItsThreshold)
{
    EXPECT_EQ (log.during ([] { dgcp_log (AUD_LOG_NOTICE, "%s: quiet", "op"); }), "");
    EXPECT_EQ (log.during ([] { dgcp_log (AUD_LOG_ERROR, "%s: loud %u", "op", 7u); }), "Error: op: loud 7\n");

    // The threshold is a global, so it is put back for the tests that run later.
    const auto saved = dgcp_log_threshold;
    dgcp_log_threshold = AUD_LOG_ERROR;
    EXPECT_EQ (log.during ([] { dgcp_log (AUD_LOG_WARNING, "dropped"); }), "");
    dgcp_log_threshold = saved;
}
