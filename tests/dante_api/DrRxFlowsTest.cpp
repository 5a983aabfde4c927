/*
 * Tests how flow records in a routing message become entries of a receive flow set, and how one
 * flow body is merged into another. The fixture's add builds a message around one record and hands
 * it to AddRxFlow; find then reads the stored body back by its id. The owner record supplies
 * device limits and the router version, and collects reported changes, errors and channel
 * markings, so looping tests clear what they check before a new round. The merge tests at the end
 * do without the fixture: they allocate bodies with dr_rxflow_new and have to delete them
 * themselves.
 */
#include "dante_api/DrFlows.h"

#include "dante_api/AudErrors.h"
#include "CodecLogCapture.h"
#include "FakeFlowOwner.h"
#include "RoutingFlowRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace RoutingFlowRecords;

namespace
{
    // The slot limit given to the set. Slot arrays are expected to have this many entries however
    // few slots a record brings, and a record with five is refused.
    constexpr uint16_t maxSlots = 4;

    // Asks for the k-th channel with rising k until the answer is 0. Zero therefore serves as the
    // end marker and cannot be a channel number; an empty bitmap gives an empty vector.
    std::vector<uint16_t> channelsOf (const dr_channel_bitmap_t& bitmap)
    {
        std::vector<uint16_t> found;

        for (uint16_t k = 0; const auto b = dr_channel_bitmap_nth (&bitmap, k); ++k)
            found.push_back (b);

        return found;
    }

    /** A receive flow set of a device with two interfaces and 32 receive channels. */
    class DrRxFlows : public testing::Test
    {
    protected:
        // The body of a destructor runs before the members are destroyed, so owner, whose record
        // the set was given, still exists while the set is freed.
        ~DrRxFlows() override { dr_rxflows_free (set); }

        /** An answer carrying one flow record, built by the test through wire. */
        aud_error_t add (const std::function<RxFlow (RoutingWireMessage&)>& build, uint16_t version = 0x2729)
        {
            // The default version 0x2729 lies above the 0x2600 from which an extra record is
            // accepted, so just the tests about that gate need to pass another one.
            RoutingWireMessage wire (version, 0x3200);
            wire.list (1, 2);
            // build has to run before appendRxFlow: it appends the bitmaps, interfaces and extra
            // record, and puts their offsets into the flow that is then written. The offset of the
            // finished record goes to byte 12, where entry 0 is looked up.
            const auto flow = build (wire);
            wire.u16 (12, appendRxFlow (wire, flow));
            const auto message = wire.message();
            return AddRxFlow (set, dr_flow_entry_rx (&message, 0), &message);
        }

        /** A flow with one slot carrying the channels, and a plain extra record. */
        aud_error_t addWithChannels (uint16_t id, std::vector<uint16_t> channels, uint16_t kind = 1)
        {
            return add ([&] (RoutingWireMessage& wire) {
                RxFlow flow;
                flow.id = id;
                // Four bytes cover the two 16-bit words that appendBitmap writes, which is room
                // for channels 1 to 32.
                flow.bitmapLength = 4;
                flow.bitmaps = { appendBitmap (wire, channels, 2) };
                flow.extra = appendRxExtra (wire, 0, 0, 8, 0, kind, kind == 3 ? appendMedia (wire, 1) : 0);
                return flow;
            });
        }

        // Searches the first count entries and returns null if none has the id. The pointer leads
        // into the set's own record, so a test can keep it and later check that the flow has not
        // moved.
        const dr_rxflow_body_t* find (uint16_t id) const
        {
            for (uint16_t i = 0; i < set->count; ++i)
                if (set->rxFlows[i]->body.id == id)
                    return &set->rxFlows[i]->body;

            return nullptr;
        }

        // Has to be declared before set: members are initialised in declaration order, and the
        // initialiser of set takes the address of owner.record.
        FakeFlowOwner owner;
        dr_flow_set_t* set = dr_flow_set_new (&owner.record, 0, maxSlots);
        CodecLogCapture log;
    };
}

// The flow word is the one input that varies. Bit 0 clear gives the status bit and a reported
// change, while bits 1 and 9 turn into the two flags independently of that.
TEST_F (DrRxFlows, AFlowWordWithBitZeroClearGivesStatusBitsAndAChange)
{
    struct Case
    {
        const char* name;
        uint16_t flowWord;
        uint32_t status;
        uint32_t flags;
        std::vector<uint32_t> changes;
    };

    // 0x0203 is bits 0, 1 and 9: bit 0 is set, so there is no status, and the other two give both
    // flags. 0x0002 lacks bit 0, so its flag comes together with the status bit and the change.
    const Case cases[] = {
        { "bit 0 clear", 0x0000, DR_RXFLOW_STATUS_WORD_CLEAR, 0, { 2 } },
        { "bit 0 set", 0x0001, 0, 0, {} },
        { "bits 1 and 9", 0x0203, 0, DR_RXFLOW_FLAG_0 | DR_RXFLOW_FLAG_1, {} },
        { "bit 1 alone", 0x0002, DR_RXFLOW_STATUS_WORD_CLEAR, DR_RXFLOW_FLAG_0, { 2 } },
    };

    for (const auto& c : cases)
    {
        // The change list would otherwise carry over from the previous case, and without the reset
        // the same flow would be updated instead of added anew.
        owner.changes.clear();
        dr_rxflows_reset (set);

        ASSERT_EQ (add ([&] (RoutingWireMessage& wire) {
            RxFlow flow;
            flow.flowWord = c.flowWord;
            flow.extra = appendRxExtra (wire, 0, 0, 8, 0);
            return flow;
        }), AUD_SUCCESS) << c.name;

        // The lambda sets no id, so this relies on RxFlow starting out with id 1.
        const auto* body = find (1);
        ASSERT_NE (body, nullptr) << c.name;
        EXPECT_EQ (body->status, c.status) << c.name;
        EXPECT_EQ (body->flags, c.flags) << c.name;
        EXPECT_EQ (owner.changes, c.changes) << c.name;
    }
}

// The owner's router version decides whether the extra record is required; the message version and
// the record's offset decide whether it can be used. So a 0x25FF message fails under a 0x2729
// router although the record is present, while a 0x25FF router accepts a flow that has none.
TEST_F (DrRxFlows, ARouterFrom0x2600NeedsTheExtraRecord)
{
    struct Case
    {
        const char* name;
        uint16_t routerVersion;
        uint16_t messageVersion;
        bool withExtra;
        bool resolvable;
        aud_error_t result;
    };

    const Case cases[] = {
        { "no extra record", 0x2600, 0x2729, false, true, AUD_ERR_INVALIDDATA },
        { "a message of version 0x25FF", 0x2729, 0x25FF, true, true, AUD_ERR_INVALIDDATA },
        { "an extra record past the end", 0x2729, 0x2729, true, false, AUD_ERR_INVALIDDATA },
        { "an extra record", 0x2600, 0x2600, true, true, AUD_SUCCESS },
        { "a router before 0x2600", 0x25FF, 0x2729, false, true, AUD_SUCCESS },
    };

    for (const auto& c : cases)
    {
        owner.record.routerVersion = c.routerVersion;
        owner.changes.clear();
        dr_rxflows_reset (set);

        aud_error_t result = AUD_SUCCESS;
        log.during ([&] {
            result = add ([&] (RoutingWireMessage& wire) {
                RxFlow flow;
                flow.flowWord = 0;
                flow.value32 = 0x01020304;

                // 0xFFF0 points far past the end of this small message, so the extra record is
                // named but cannot be resolved.
                if (c.withExtra)
                    flow.extra = c.resolvable ? appendRxExtra (wire, 7, 0, 8, 99) : 0xFFF0;

                return flow;
            }, c.messageVersion);
        });

        EXPECT_EQ (result, c.result) << c.name;
        EXPECT_EQ (set->count, c.result == AUD_SUCCESS ? 1 : 0) << c.name;
        // Invalid data is signalled by the return value alone, unlike a capability refusal, which
        // is reported to the owner as well.
        EXPECT_TRUE (owner.errors.empty()) << c.name;
    }

    // Looks at the flow of the last case, which is still in the set because the reset runs at the
    // start of a round. The case for the older router therefore has to stay last. Its flow word is
    // 0, yet neither a status bit nor a change may result.
    const auto* body = find (1);
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->status, 0u) << "no status bits below the gate";
    EXPECT_EQ (body->extraValue16, 0);
    EXPECT_EQ (body->value32, 0x01020304u);
    EXPECT_EQ (body->transportKind, DR_FLOW_TRANSPORT_PLAIN);
    EXPECT_TRUE (owner.changes.empty());
}

// The transport depends on the field count first and the kind second. With 7 fields, kind 3 and
// its media record are ignored and the flow is plain; with 8 fields, kind 3 is a media flow if the
// record is there and falls back to the other transport if not.
TEST_F (DrRxFlows, TheExtraRecordGivesValuesInterfaceFlagsAndTransport)
{
    struct Case
    {
        const char* name;
        uint8_t fields;
        uint16_t kind;
        bool media;
        uint8_t expected;
    };

    const Case cases[] = {
        { "fewer than 8 fields", 7, 3, true, DR_FLOW_TRANSPORT_PLAIN },
        { "kind 1", 8, 1, false, DR_FLOW_TRANSPORT_PLAIN },
        { "kind 2", 8, 2, false, DR_FLOW_TRANSPORT_OTHER },
        { "kind 3 with a media record", 8, 3, true, DR_FLOW_TRANSPORT_MEDIA },
        { "kind 3 without one", 8, 3, false, DR_FLOW_TRANSPORT_OTHER },
    };

    for (const auto& c : cases)
    {
        dr_rxflows_reset (set);

        ASSERT_EQ (add ([&] (RoutingWireMessage& wire) {
            RxFlow flow;
            flow.flowWord = 1;
            // The second value, 0x0002, holds one flag bit per interface: bit 0 is clear and bit 1
            // is set, so interface 0 gets flag 0 and interface 1 gets flag 1.
            flow.extra = appendRxExtra (wire, 0x0A0B, 0x0002, c.fields, 0xDEADBEEF, c.kind, c.media ? appendMedia (wire, 0x0F) : 0);
            return flow;
        }), AUD_SUCCESS) << c.name;

        const auto* body = find (1);
        ASSERT_NE (body, nullptr) << c.name;
        EXPECT_EQ (body->transportKind, c.expected) << c.name;
        // These values are expected with 7 fields too, so a low field count affects the transport
        // but not them.
        EXPECT_EQ (body->extraValue16, 0x0A0B) << c.name;
        EXPECT_EQ (body->extraValue32, 0xDEADBEEFu) << c.name;
        EXPECT_EQ (body->interfaces[0].flag, 0) << c.name;
        EXPECT_EQ (body->interfaces[1].flag, 1) << c.name;
        // A flow that is not a media flow leaves this value at zero, even in the 7-field case
        // where a media record is present in the message.
        EXPECT_EQ (body->media.pair2[1], c.expected == DR_FLOW_TRANSPORT_MEDIA ? 6u : 0u) << c.name;
    }
}

TEST_F (DrRxFlows, SlotBitmapsHoldTheDevicesReceiveChannels)
{
    owner.record.rxChannelCount = 20;

    ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
        RxFlow flow;
        flow.bitmapLength = 4;
        // The bitmap has room for 32 channels but the device has 20, so 21 and 32 are dropped
        // while 20 itself stays. The third offset is 0: that slot still counts towards numSlots
        // but has no channels.
        flow.bitmaps = { appendBitmap (wire, { 1, 17, 20, 21, 32 }, 2), appendBitmap (wire, { 2 }, 2), 0 };
        flow.extra = appendRxExtra (wire, 0, 0, 8, 0);
        return flow;
    }), AUD_SUCCESS);

    const auto* body = find (1);
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->numSlots, 3);
    EXPECT_EQ (channelsOf (body->slots[0]), (std::vector<uint16_t> { 1, 17, 20 })) << "none above the device's 20";
    EXPECT_EQ (channelsOf (body->slots[1]), (std::vector<uint16_t> { 2 }));
    EXPECT_TRUE (channelsOf (body->slots[2]).empty()) << "no bitmap";
}

TEST_F (DrRxFlows, BitmapsAreReadOnlyWithinTheirWireLengthAndTheMessage)
{
    ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
        RxFlow flow;
        // Two bytes reach channel 16, so 3 is taken, while 18 and 30 sit in the second word and
        // are left out although the message contains it.
        flow.bitmapLength = 2;
        flow.bitmaps = { appendBitmap (wire, { 3, 18, 30 }, 2) };
        flow.extra = appendRxExtra (wire, 0, 0, 8, 0);
        return flow;
    }), AUD_SUCCESS);

    EXPECT_EQ (channelsOf (find (1)->slots[0]), (std::vector<uint16_t> { 3 })) << "the second word is past the wire length";

    // A bitmap of 8 bytes that the message cuts after its first word.
    RoutingWireMessage wire (0x2729, 0x3200);
    wire.list (1, 2);
    RxFlow flow;
    flow.id = 2;
    flow.bitmapLength = 8;
    flow.extra = appendRxExtra (wire, 0, 0, 8, 0);
    flow.bitmaps = { 0 };
    // The record is written with bitmap offset 0 first, so that the bitmap can be appended last
    // and be the part that is cut. Its offset is then patched into byte 18 of the record.
    const auto at = appendRxFlow (wire, flow);
    const auto bitmap = appendBitmap (wire, { 5, 20 }, 2);
    wire.u16 (12, at).u16 (at + 18u, bitmap);
    // Leaves the first word, with channel 5, and drops the second, with channel 20. The record
    // still claims 8 bytes, so the reader has to stop at the end of the message and yet accept the
    // flow.
    wire.bytes.resize (bitmap + 2u);
    const auto message = wire.message();

    ASSERT_EQ (AddRxFlow (set, dr_flow_entry_rx (&message, 0), &message), AUD_SUCCESS);
    EXPECT_EQ (channelsOf (find (2)->slots[0]), (std::vector<uint16_t> { 5 }));
}

// A body gets its full size when it is created, from the slot, interface and channel limits. That
// is what lets a later record with more slots be stored without moving the body.
TEST_F (DrRxFlows, FlowArraysAreSizedFromTheCapacitiesNotTheWire)
{
    owner.record.rxChannelCount = 20;
    ASSERT_EQ (addWithChannels (1, { 4 }), AUD_SUCCESS);

    const auto* body = find (1);
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->numSlots, 1);
    EXPECT_EQ (body->slotCapacity, maxSlots);
    EXPECT_EQ (body->interfaceCapacity, 2);
    EXPECT_EQ (body->slots[0].length, 3) << "(20 + 7) / 8 bytes";
    // Three bytes hold 24 bits, so the capacity is 24 rather than 20. The last slot is checked
    // because the record used just the first one.
    EXPECT_EQ (body->slots[maxSlots - 1].capacity, 24);

    // Sends id 1 again, now with four slots and a bitmap in the last one alone. An update replaces
    // the slots instead of adding to them, so channel 4 from the first record has to disappear.
    ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
        RxFlow flow;
        flow.bitmapLength = 4;
        const auto bitmap = appendBitmap (wire, { 7 }, 2);
        flow.bitmaps = { 0, 0, 0, bitmap };
        flow.extra = appendRxExtra (wire, 0, 0, 8, 0);
        return flow;
    }), AUD_SUCCESS);

    EXPECT_EQ (find (1), body) << "updated in place";
    EXPECT_EQ (body->numSlots, maxSlots);
    EXPECT_EQ (channelsOf (body->slots[3]), (std::vector<uint16_t> { 7 }));
    EXPECT_TRUE (channelsOf (body->slots[0]).empty()) << "cleared by the update";
}

TEST_F (DrRxFlows, AMediaFlowMarksItsChannelsWithTheirSlot)
{
    ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
        RxFlow flow;
        flow.bitmapLength = 4;
        flow.bitmaps = { appendBitmap (wire, { 1, 17 }, 2), appendBitmap (wire, { 2 }, 2) };
        flow.extra = appendRxExtra (wire, 0, 0, 8, 0, 3, appendMedia (wire, 1));
        return flow;
    }), AUD_SUCCESS);

    // Slots are numbered from 1 here: channels 1 and 17 come from slots[0] and map to 1, channel 2
    // comes from slots[1] and maps to 2.
    EXPECT_EQ (owner.flowSlots, (std::map<uint16_t, uint16_t> { { 1, 1 }, { 17, 1 }, { 2, 2 } }));

    owner.flowSlots.clear();
    ASSERT_EQ (addWithChannels (2, { 5 }), AUD_SUCCESS);
    EXPECT_TRUE (owner.flowSlots.empty()) << "a plain flow marks nothing";

    // Both flows are in the set at this point. The reset reports the media flow's channels as
    // stale, and channel 5 of the plain flow must not be among them. Sorting keeps the check
    // independent of the order of the reports.
    dr_rxflows_reset (set);
    std::sort (owner.staleChannels.begin(), owner.staleChannels.end());
    EXPECT_EQ (owner.staleChannels, (std::vector<uint16_t> { 1, 2, 17 })) << "only the media flow's channels";
    EXPECT_EQ (set->count, 0);
}

TEST_F (DrRxFlows, InterfaceRecordsGiveIpv4AddressesOrNone)
{
    ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
        RxFlow flow;
        // The first record starts with 2 and gives an IPv4 address with port 5004. The second
        // starts with 23 and gives no address, but it still counts as an interface and still gets
        // its flag from the 0x3 below.
        flow.interfaces = { appendInterface (wire, 2, 5004, { 239, 69, 1, 2 }), appendInterface (wire, 23, 1, { 1, 2, 3, 4 }) };
        flow.extra = appendRxExtra (wire, 0, 0x3, 8, 0);
        return flow;
    }), AUD_SUCCESS);

    const auto* body = find (1);
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->numInterfaces, 2);

    char text[AUD_SOCKADDR_TEXT_SIZE];
    EXPECT_STREQ (aud_sockaddr_to_text (&body->interfaces[0].address, text, sizeof (text)), "239.69.1.2:5004 (len=16)");
    EXPECT_EQ (body->interfaces[1].address.in.family, AUD_AF_UNSPEC);
    EXPECT_EQ (body->interfaces[1].flag, 1);
}

TEST_F (DrRxFlows, RefusesMoreSlotsOrInterfacesThanTheDeviceHas)
{
    struct Case
    {
        const char* name;
        size_t slots;
        size_t interfaces;
        const char* message;
    };

    // Each case goes one above a limit of the device, which has four slots and two interfaces.
    const Case cases[] = {
        { "five slots", 5, 0, "AddRxFlow: NumSlots > MaxSlots" },
        { "three interfaces", 1, 3, "AddRxFlow: NumInterfaces > MaxInterfaces" },
    };

    for (const auto& c : cases)
    {
        owner.errors.clear();

        EXPECT_EQ (add ([&] (RoutingWireMessage& wire) {
            RxFlow flow;
            // All offsets are 0, so the flow is refused for its counts and not for anything they
            // point to.
            flow.bitmaps.assign (c.slots, 0);
            flow.interfaces.assign (c.interfaces, 0);
            flow.extra = appendRxExtra (wire, 0, 0, 8, 0);
            return flow;
        }), DR_ERR_CAPABILITIES_CHANGED) << c.name;

        ASSERT_EQ (owner.errors.size(), 1u) << c.name;
        EXPECT_EQ (owner.errors[0].code, DR_ERR_CAPABILITIES_CHANGED) << c.name;
        EXPECT_EQ (owner.errors[0].message, c.message) << c.name;
        // The loop does not reset the set, so a count of 0 shows that the refusal itself left no
        // flow behind.
        EXPECT_EQ (set->count, 0) << c.name;
    }

    ASSERT_EQ (addWithChannels (1, { 1 }), AUD_SUCCESS);
    EXPECT_EQ (set->count, 1) << "the rejected flow's record is reused";
}

// The capacity goes from 4 to 8 with the fifth flow and from 8 to 16 with the ninth. The set holds
// pointers to its flows, so growing may move the pointer array but must leave the bodies where
// they are, as callers keep pointers to them.
TEST_F (DrRxFlows, GrowsToFourFlowsThenDoublesAndKeepsTheirAddresses)
{
    ASSERT_EQ (addWithChannels (1, { 1 }), AUD_SUCCESS);
    EXPECT_EQ (set->capacity, 4);
    const auto* first = find (1);

    for (uint16_t id = 2; id <= 5; ++id)
        ASSERT_EQ (addWithChannels (id, { id }), AUD_SUCCESS);

    EXPECT_EQ (set->capacity, 8);
    EXPECT_EQ (set->count, 5);
    EXPECT_EQ (find (1), first);
    EXPECT_EQ (channelsOf (find (5)->slots[0]), (std::vector<uint16_t> { 5 }));

    for (uint16_t id = 6; id <= 9; ++id)
        ASSERT_EQ (addWithChannels (id, { id }), AUD_SUCCESS);

    EXPECT_EQ (set->capacity, 16);
    EXPECT_EQ (find (1), first);
}

//==============================================================================
TEST (DrRxFlowMerge, ReportsEachChangedGroupByItsBit)
{
    // A change alters one group of the source body, and merging it must report that group's bit
    // and no other. Several fields can share a bit: both plain values do, and so do an interface
    // address, an interface flag and the extra byte.
    struct Case
    {
        const char* name;
        std::function<void (dr_rxflow_body_t&)> change;
        uint32_t bit;
    };

    const Case cases[] = {
        { "flag bit 0", [] (dr_rxflow_body_t& b) { b.flags |= DR_RXFLOW_FLAG_0; }, DR_RXFLOW_FIELD_FLAG_0 },
        { "flag bit 1", [] (dr_rxflow_body_t& b) { b.flags |= DR_RXFLOW_FLAG_1; }, DR_RXFLOW_FIELD_FLAG_1 },
        { "flow name", [] (dr_rxflow_body_t& b) { std::strcpy (b.name, "Feed"); }, DR_RXFLOW_FIELD_NAME },
        { "32-bit value", [] (dr_rxflow_body_t& b) { b.value32 = 5; }, DR_RXFLOW_FIELD_VALUES },
        { "16-bit value", [] (dr_rxflow_body_t& b) { b.value16 = 5; }, DR_RXFLOW_FIELD_VALUES },
        { "extra value", [] (dr_rxflow_body_t& b) { b.extraValue16 = 5; }, DR_RXFLOW_FIELD_EXTRA_VALUE },
        { "32-bit extra value", [] (dr_rxflow_body_t& b) { b.extraValue32 = 5; }, DR_RXFLOW_FIELD_EXTRA_VALUE32 },
        { "transport", [] (dr_rxflow_body_t& b) { b.transportKind = DR_FLOW_TRANSPORT_MEDIA; b.media.value3 = 9; },
          DR_RXFLOW_FIELD_TRANSPORT },
        { "second name", [] (dr_rxflow_body_t& b) { std::strcpy (b.secondName, "x"); }, DR_RXFLOW_FIELD_SECOND_NAME },
        { "third name", [] (dr_rxflow_body_t& b) { std::strcpy (b.thirdName, "x"); }, DR_RXFLOW_FIELD_THIRD_NAME },
        { "slot count", [] (dr_rxflow_body_t& b) { b.numSlots = 3; }, DR_RXFLOW_FIELD_NUM_SLOTS },
        { "interface count", [] (dr_rxflow_body_t& b) { b.numInterfaces = 1; }, DR_RXFLOW_FIELD_NUM_INTERFACES },
        { "a slot bitmap", [] (dr_rxflow_body_t& b) { dr_channel_bitmap_add (&b.slots[1], 9); }, DR_RXFLOW_FIELD_SLOTS },
        { "an interface address", [] (dr_rxflow_body_t& b) { aud_sockaddr_from_ipv4 (&b.interfaces[1].address, 0x01020304, 9); },
          DR_RXFLOW_FIELD_INTERFACES },
        { "an interface flag", [] (dr_rxflow_body_t& b) { b.interfaces[0].flag = 1; }, DR_RXFLOW_FIELD_INTERFACES },
        { "the extra byte", [] (dr_rxflow_body_t& b) { b.extraByte = 4; }, DR_RXFLOW_FIELD_INTERFACES },
    };

    for (const auto& c : cases)
    {
        auto* target = dr_rxflow_new (4, 2, 16);
        auto* source = dr_rxflow_new (4, 2, 16);
        ASSERT_NE (target, nullptr);
        ASSERT_NE (source, nullptr);
        // With two of each on both sides, the cases that touch slots[1] or interfaces[1] stay
        // within the counts, and the count cases, 3 slots and 1 interface, differ from the target
        // while fitting the capacities of 4 and 2.
        target->numSlots = source->numSlots = 2;
        target->numInterfaces = source->numInterfaces = 2;

        c.change (*source);
        uint32_t changes = 0, statusChanges = 0;
        dr_rxflow_merge (target, source, 0xFFFF, 0, &changes, &statusChanges);
        EXPECT_EQ (changes, c.bit) << c.name;

        // changes still holds the bit from the first merge, so the expected 0 also shows that a
        // merge overwrites its output instead of adding to it.
        dr_rxflow_merge (target, source, 0xFFFF, 0, &changes, &statusChanges);
        EXPECT_EQ (changes, 0u) << c.name << ": copied the first time";

        // Repeating the change leaves the source as it was, since it sets fixed values. The fresh
        // target lacks it, so there is a real difference that the mask without this bit has to
        // hold back.
        c.change (*source);
        dr_rxflow_body_t* fresh = dr_rxflow_new (4, 2, 16);
        fresh->numSlots = 2;
        fresh->numInterfaces = 2;
        dr_rxflow_merge (fresh, source, 0xFFFF & ~c.bit, 0, &changes, &statusChanges);
        EXPECT_EQ (changes & c.bit, 0u) << c.name << ": not selected";

        dr_rxflow_delete (fresh);
        dr_rxflow_delete (source);
        dr_rxflow_delete (target);
    }
}

TEST (DrRxFlowMerge, StatusBitsFollowTheSourceUnderTheMask)
{
    auto* target = dr_rxflow_new (1, 1, 8);
    auto* source = dr_rxflow_new (1, 1, 8);
    target->status = 0b1010;
    source->status = 0b0110;

    uint32_t changes = 0, statusChanges = 0;
    // The mask keeps 0b1000 of the target and takes 0b0010 from the source, which makes 0b1010
    // again, so no status change is reported.
    dr_rxflow_merge (target, source, 0, 0b0011, &changes, &statusChanges);

    EXPECT_EQ (target->status, 0b1010u) << "bits 0 and 1 from the source, the rest kept";
    EXPECT_EQ (statusChanges, 0u);

    // Now the upper two bits come from the source: 0b10 becomes 0b01, and both differ. The field
    // mask is 0 in both merges, which is why changes stays 0.
    dr_rxflow_merge (target, source, 0, 0b1100, &changes, &statusChanges);
    EXPECT_EQ (target->status, 0b0110u);
    EXPECT_EQ (statusChanges, 0b1100u);
    EXPECT_EQ (changes, 0u);

    dr_rxflow_delete (source);
    dr_rxflow_delete (target);
    // A body needs at least one slot, one interface and one channel; a zero for any of them gives
    // null.
    EXPECT_EQ (dr_rxflow_new (0, 1, 1), nullptr);
    EXPECT_EQ (dr_rxflow_new (1, 0, 1), nullptr);
    EXPECT_EQ (dr_rxflow_new (1, 1, 0), nullptr);
}
