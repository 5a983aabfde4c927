/*
 * Checks how a transmit flow record inside a routing message becomes an entry of a flow set, and
 * which records are refused. A test writes a record into a RoutingWireMessage, puts the record's
 * offset into the message's entry list, resolves it with dr_flow_entry_tx and passes it to
 * AddTxFlow. The outcome is read from the set itself, from the returned code and from the errors
 * FakeFlowOwner collected. The fixture's set lives for one test; tests that loop over cases call
 * dr_txflows_reset so that a case starts from an empty set.
 */
#include "dante_api/DrFlows.h"

#include "dante_api/AudErrors.h"
#include "CodecLogCapture.h"
#include "FakeFlowOwner.h"
#include "RoutingFlowRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace RoutingFlowRecords;

namespace
{
    // The slot limit given to the set: a flow with four channel ids still fits, one with five is
    // refused.
    constexpr uint16_t maxSlots = 4;

    /** A transmit flow set of a device with two interfaces and 16 transmit channels. */
    class DrTxFlows : public testing::Test
    {
    protected:
        // The destructor body runs before the members are destroyed, so the set is freed while the
        // owner it was created with still exists.
        ~DrTxFlows() override { dr_txflows_free (set); }

        /** An answer carrying one flow record, built by the test through wire. */
        template <typename Build>
        aud_error_t add (Build build, uint16_t version = 0x2729)
        {
            // The entry list starts at byte 12 and holds one two-byte offset here. The argument
            // build (wire) runs before u16 writes, so the record is appended first and its offset
            // then goes into entry 0. The message is taken last, so that it covers everything
            // build appended.
            RoutingWireMessage wire (version, 0x2200);
            wire.list (1, 2);
            wire.u16 (12, build (wire));
            const auto message = wire.message();
            return AddTxFlow (set, dr_flow_entry_tx (&message, 0), &message);
        }

        aud_error_t addPlain (uint16_t id, std::vector<uint16_t> channelIds = { 1 }, uint16_t value16 = 0)
        {
            return add ([&] (RoutingWireMessage& wire) {
                TxFlow flow;
                flow.id = id;
                flow.channelIds = channelIds;
                flow.value16 = value16;
                return appendTxFlow (wire, flow);
            });
        }

        // Looks an id up by scanning the used entries, and gives null when none has it. The
        // pointer leads into the set's own array, so look the flow up again after another add,
        // which may grow that array.
        const dr_txflow_t* find (uint16_t id) const
        {
            for (uint16_t i = 0; i < set->count; ++i)
                if (set->txFlows[i].id == id)
                    return &set->txFlows[i];

            return nullptr;
        }

        // Must stay above set: members are initialised in declaration order, and the set's
        // initialiser takes the address of owner.record.
        FakeFlowOwner owner;
        dr_flow_set_t* set = dr_flow_set_new (&owner.record, 0, maxSlots);
        CodecLogCapture log;
    };
}

TEST_F (DrTxFlows, TakesExactlyTheMaximumSlotsAndRefusesOneMore)
{
    ASSERT_EQ (addPlain (1, { 1, 2, 3, 4 }), AUD_SUCCESS);
    EXPECT_EQ (set->count, 1);
    EXPECT_TRUE (owner.errors.empty());

    // Five ids against a limit of four. The refusal shows in three places: the returned code,
    // exactly one error told to the owner, and a set that still holds flow 1 alone.
    EXPECT_EQ (addPlain (2, { 1, 2, 3, 4, 5 }), DR_ERR_CAPABILITIES_CHANGED);
    ASSERT_EQ (owner.errors.size(), 1u);
    EXPECT_EQ (owner.errors[0].code, DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_EQ (owner.errors[0].message, "AddTxFlow: NumSlots > MaxSlots");
    EXPECT_EQ (set->count, 1);
    EXPECT_EQ (find (2), nullptr);
}

TEST_F (DrTxFlows, RefusesMoreInterfacesThanTheDeviceHas)
{
    const auto result = add ([] (RoutingWireMessage& wire) {
        TxFlow flow;
        const auto iface = appendInterface (wire, 2, 4321, { 239, 1, 2, 3 });
        // One interface record is named three times, because the number of references counts here
        // and not their content: three exceed the device's two.
        flow.interfaces = { iface, iface, iface };
        return appendTxFlow (wire, flow);
    });

    EXPECT_EQ (result, DR_ERR_CAPABILITIES_CHANGED);
    ASSERT_EQ (owner.errors.size(), 1u);
    EXPECT_EQ (owner.errors[0].message, "AddTxFlow: NumInterfaces > MaxInterfaces");
    EXPECT_EQ (set->count, 0);
}

TEST_F (DrTxFlows, TheSameIdReplacesTheFlowAndKeepsTheCount)
{
    // Ids 5, 6, 5: the third add overwrites the first flow in place, so the count ends at 2 and
    // not 3. The new flow has one slot where the old one had two, which shows whether leftovers of
    // the old slots are cleared.
    ASSERT_EQ (addPlain (5, { 1, 2 }, 100), AUD_SUCCESS);
    ASSERT_EQ (addPlain (6, { 3 }), AUD_SUCCESS);
    ASSERT_EQ (addPlain (5, { 7 }, 200), AUD_SUCCESS);

    EXPECT_EQ (set->count, 2);
    const auto* flow = find (5);
    ASSERT_NE (flow, nullptr);
    EXPECT_EQ (flow->value16, 200);
    EXPECT_EQ (flow->numSlots, 1);
    EXPECT_EQ (flow->slots[0], owner.txChannel (7));
    EXPECT_EQ (flow->slots[1], nullptr) << "the old second slot is gone";
}

TEST_F (DrTxFlows, SlotJPointsAtTheTransmitChannelItNames)
{
    // With eight channels, id 8 is the last valid one and id 9 the first beyond. An id that names
    // no channel leaves its own slot null and does not shift the later ones: 3, 0, 9, 8 fills
    // slots 0 and 3.
    owner.txChannelCount = 8;
    ASSERT_EQ (addPlain (1, { 3, 0, 9, 8 }), AUD_SUCCESS);

    const auto* flow = find (1);
    ASSERT_NE (flow, nullptr);
    EXPECT_EQ (flow->slots[0], owner.txChannel (3));
    EXPECT_EQ (flow->slots[1], nullptr) << "channel id 0";
    EXPECT_EQ (flow->slots[2], nullptr) << "no channel 9";
    EXPECT_EQ (flow->slots[3], owner.txChannel (8));
}

TEST_F (DrTxFlows, StoresTheDestinationsOfIpv4Interfaces)
{
    ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
        TxFlow flow;
        flow.id = 3;
        flow.flowWord = 0x0102;
        flow.value32 = 0xA0B0C0D0;
        flow.value16 = 77;
        // The first argument after wire is the address family. Family 2 keeps its address and
        // port; the family 10 interface still counts as the second one, but its port 5 and its
        // address are stored as zero.
        flow.interfaces = { appendInterface (wire, 2, 4321, { 239, 1, 2, 3 }), appendInterface (wire, 10, 5, { 1, 1, 1, 1 }) };
        flow.channelIds = { 1 };
        return appendTxFlow (wire, flow);
    }), AUD_SUCCESS);

    const auto* flow = find (3);
    ASSERT_NE (flow, nullptr);
    EXPECT_EQ (flow->flowWord, 0x0102);
    EXPECT_EQ (flow->value32, 0xA0B0C0D0u);
    EXPECT_EQ (flow->value16, 77);
    EXPECT_EQ (flow->numInterfaces, 2);
    EXPECT_EQ (flow->interfaceCapacity, 2);

    const uint8_t address[] = { 239, 1, 2, 3 };
    EXPECT_EQ (std::memcmp (&flow->destinations[0].address, address, 4), 0) << "as on the wire";
    EXPECT_EQ (flow->destinations[0].port, 4321);
    EXPECT_EQ (flow->destinations[1].address, 0u) << "another family has no address";
    EXPECT_EQ (flow->destinations[1].port, 0);
}

TEST_F (DrTxFlows, WithoutAnExtraRecordTheFlowIsNamedByItsId)
{
    struct Case
    {
        const char* name;
        uint16_t routerVersion;
        uint16_t messageVersion;
    };

    // In each case one version is too low while the other is 0x2729, so either of them alone is
    // enough to have the extra record ignored. The message version has to be above 0x2600, since
    // 0x2600 itself is still refused.
    const Case cases[] = {
        { "a router before 0x2600", 0x25FF, 0x2729 },
        { "a message version of 0x2600", 0x2729, 0x2600 },
    };

    for (const auto& c : cases)
    {
        owner.record.routerVersion = c.routerVersion;
        dr_txflows_reset (set);

        ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
            const auto name = wire.appendText ("Named");
            // The record does hold a usable name at offset 10, so finding "42" proves that the
            // record was skipped and not that it was empty.
            const auto extra = appendCounted (wire, 9);
            wire.u16 (extra + 10u, name);
            TxFlow flow;
            flow.id = 42;
            flow.extra = extra;
            return appendTxFlow (wire, flow);
        }, c.messageVersion), AUD_SUCCESS) << c.name;

        const auto* flow = find (42);
        ASSERT_NE (flow, nullptr) << c.name;
        EXPECT_STREQ (flow->name, "42") << c.name;
        EXPECT_STREQ (flow->secondName, "") << c.name;
        EXPECT_EQ (flow->transportKind, DR_FLOW_TRANSPORT_PLAIN) << c.name;
    }
}

TEST_F (DrTxFlows, TheExtraRecordGivesNamesValuesAndTransport)
{
    ASSERT_EQ (add ([] (RoutingWireMessage& wire) {
        // Texts and the media record are appended before the extra record, because the extra
        // record stores their offsets.
        const auto second = wire.appendText ("Second");
        const auto third = wire.appendText ("Third");
        const auto name = wire.appendText ("Stage Feed");
        // 0x000B sets bits 0, 1 and 3 and leaves bit 2 clear, which is why pair2 stays zero below
        // while value3 and pair1 are filled.
        const auto media = appendMedia (wire, 0x000B);
        const auto extra = appendCounted (wire, 10);
        wire.u16 (extra + 4u, second).u16 (extra + 6u, third).u16 (extra + 8u, 0x1234).u16 (extra + 10u, name);
        // Offset 16 holds the transport kind, and offset 18 the offset of the media record that
        // kind 3 refers to.
        wire.u32 (extra + 12u, 0xCAFEF00D).u16 (extra + 16u, 3).u16 (extra + 18u, media);
        TxFlow flow;
        flow.id = 9;
        flow.extra = extra;
        return appendTxFlow (wire, flow);
    }), AUD_SUCCESS);

    const auto* flow = find (9);
    ASSERT_NE (flow, nullptr);
    EXPECT_STREQ (flow->name, "Stage Feed");
    EXPECT_STREQ (flow->secondName, "Second");
    EXPECT_STREQ (flow->thirdName, "Third");
    EXPECT_EQ (flow->extraValue16, 0x1234);
    EXPECT_EQ (flow->extraValue32, 0xCAFEF00Du);
    EXPECT_EQ (flow->transportKind, DR_FLOW_TRANSPORT_MEDIA);
    EXPECT_EQ (flow->media.value3, 1000u);
    EXPECT_EQ (flow->media.pair1[0], 48000u);
    EXPECT_EQ (flow->media.pair1[1], 24u);
    EXPECT_EQ (flow->media.pair2[0], 0u) << "flag bit 2 clear";

    const uint8_t address[] = { 0xC0, 0xA8, 0x00, 0x01 };
    EXPECT_EQ (std::memcmp (&flow->media.address, address, 4), 0);
}

TEST_F (DrTxFlows, TheTransportKindFollowsTheWireKind)
{
    struct Case
    {
        const char* name;
        uint8_t fields;
        uint16_t kind;
        // Tells whether the media record is long enough for what its flags ask. It decides which
        // record the test builds and whether value3 is expected as 1000 or as 0.
        bool usableMedia;
        uint8_t expected;
    };

    // The count covers two bytes per field: 9 fields reach byte 18 and so include the kind at
    // offset 16, while 8 fields end right before it and the kind 3 written there is not seen. A
    // short media record still gives the media kind, only without values.
    const Case cases[] = {
        { "kind 0", 9, 0, false, DR_FLOW_TRANSPORT_PLAIN },
        { "kind 1", 9, 1, false, DR_FLOW_TRANSPORT_PLAIN },
        { "kind 2", 9, 2, false, DR_FLOW_TRANSPORT_OTHER },
        { "kind 3 with a media record", 10, 3, true, DR_FLOW_TRANSPORT_MEDIA },
        { "kind 3 with a short media record", 10, 3, false, DR_FLOW_TRANSPORT_MEDIA },
        { "kind 3 without its field", 8, 3, false, DR_FLOW_TRANSPORT_PLAIN },
        { "kind 7", 9, 7, false, DR_FLOW_TRANSPORT_OTHER },
    };

    for (const auto& c : cases)
    {
        dr_txflows_reset (set);
        ASSERT_EQ (add ([&] (RoutingWireMessage& wire) {
            uint16_t media = 0;

            if (c.usableMedia)
                media = appendMedia (wire, 0x0008);
            else if (c.kind == 3)
                wire.u16 ((media = appendCounted (wire, 2)) + 2u, 0x0008);     // asks for a value past its end

            // Ten fields are always appended, so that the writes at offsets 16 and 18 land inside
            // the record. Only then is the count in its first byte lowered to the case's value,
            // which hides the trailing fields from the reader.
            const auto extra = appendCounted (wire, 10);
            wire.u8 (extra, c.fields).u16 (extra + 16u, c.kind).u16 (extra + 18u, media);
            TxFlow flow;
            flow.extra = extra;
            return appendTxFlow (wire, flow);
        }), AUD_SUCCESS) << c.name;

        // The flow's id was left at the TxFlow default, which is 1.
        const auto* flow = find (1);
        ASSERT_NE (flow, nullptr) << c.name;
        EXPECT_EQ (flow->transportKind, c.expected) << c.name;
        EXPECT_EQ (flow->media.value3, c.usableMedia ? 1000u : 0u) << c.name;
    }
}

TEST_F (DrTxFlows, FlowNamesAreCutAt32AndEmptiedByForbiddenCharacters)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* stored;
    };

    const std::string long33 = std::string (32, 'f') + "g";

    // A name that is too long keeps its first 32 characters, so the trailing "g" is lost. A
    // forbidden character empties the whole name; it is neither dropped singly nor replaced by the
    // flow's id.
    const Case cases[] = {
        { "33 characters", long33, "ffffffffffffffffffffffffffffffff" },
        { "an at sign", "Left@Stage", "" },
        { "a full stop", "a.b", "" },
        { "32 characters", std::string (32, 'h'), "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh" },
    };

    for (const auto& c : cases)
    {
        dr_txflows_reset (set);
        ASSERT_EQ (add ([&] (RoutingWireMessage& wire) {
            const auto name = wire.appendText (c.text);
            // Six fields make 12 bytes, just enough to include the name offset at bytes 10 and 11.
            const auto extra = appendCounted (wire, 6);
            wire.u16 (extra + 10u, name);
            TxFlow flow;
            flow.extra = extra;
            return appendTxFlow (wire, flow);
        }), AUD_SUCCESS) << c.name;

        EXPECT_STREQ (find (1)->name, c.stored) << c.name;
    }

    char name[DR_FLOW_NAME_SIZE];
    // Called directly, the copy tells a cut name from a rejected one by its result. AddTxFlow does
    // not pass this on: the cases above succeed with either kind of name.
    EXPECT_EQ (dr_flow_name_copy (name, long33.c_str()), AUD_ERR_TRUNCATED);
    EXPECT_EQ (std::string (name), std::string (32, 'f'));
    EXPECT_EQ (dr_flow_name_copy (name, "a@b"), AUD_ERR_INVALIDDATA);
    EXPECT_STREQ (name, "");
    // A null text counts as an empty name and is no error.
    EXPECT_EQ (dr_flow_name_copy (name, nullptr), AUD_SUCCESS);
    EXPECT_STREQ (name, "");
}

TEST_F (DrTxFlows, GrowsToEightFlowsThenDoubles)
{
    for (uint16_t id = 1; id <= 8; ++id)
        ASSERT_EQ (addPlain (id), AUD_SUCCESS);

    // Eight flows fill the capacity exactly; the ninth doubles it to 16.
    EXPECT_EQ (set->capacity, 8);
    ASSERT_EQ (addPlain (9), AUD_SUCCESS);
    EXPECT_EQ (set->capacity, 16);
    EXPECT_EQ (set->count, 9);

    // Growing must carry over the existing flows, so each of the nine is checked for its channel
    // pointer.
    for (uint16_t id = 1; id <= 9; ++id)
        EXPECT_EQ (find (id)->slots[0], owner.txChannel (1)) << id;

    // A reset forgets the flows but keeps the grown capacity.
    dr_txflows_reset (set);
    EXPECT_EQ (set->count, 0);
    EXPECT_EQ (set->capacity, 16);
}

TEST_F (DrTxFlows, ARecordThatRunsPastItsMessageIsInvalid)
{
    RoutingWireMessage wire (0x2729, 0x2200);
    wire.list (1, 2);
    TxFlow flow;
    flow.channelIds = { 1, 2, 3 };
    const auto at = appendTxFlow (wire, flow);
    wire.u16 (12, at);
    // The cut leaves the 16 bytes before the channel ids and two ids of two bytes each, although
    // the record announces three.
    wire.bytes.resize (at + 16u + 4);       // the third channel id and the extra offset are missing
    const auto message = wire.message();

    // The offset itself still resolves, since a null record would give AUD_ERR_INVALIDPARAMETER as
    // below. It is AddTxFlow that finds the record too long for its message, and unlike a
    // capability refusal this is not told to the owner.
    EXPECT_EQ (AddTxFlow (set, dr_flow_entry_tx (&message, 0), &message), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (set->count, 0);
    EXPECT_TRUE (owner.errors.empty());

    EXPECT_EQ (AddTxFlow (set, nullptr, &message), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (AddTxFlow (set, wire.at (wire.bytes.size() - 4), &message), AUD_ERR_INVALIDDATA) << "not a whole record";
}

TEST_F (DrTxFlows, FlowEntriesResolveAboveTheEntries)
{
    RoutingWireMessage wire (0x2729, 0x2200);
    wire.list (3, 2);
    const auto flow = appendTxFlow (wire, TxFlow {});
    // Three two-byte entries occupy bytes 12 to 17, so a record can start at 18 at the earliest.
    // Entry 1 holds 12, its own list's start, and entry 2 holds an offset one past an even one.
    wire.u16 (12, flow).u16 (14, 12).u16 (16, (uint16_t) (flow + 1));
    const auto message = wire.message();

    log.during ([&] {
        EXPECT_EQ (dr_flow_entry_tx (&message, 0), wire.at (flow));
        EXPECT_EQ (dr_flow_entry_tx (&message, 1), nullptr) << "points into the entries";
        EXPECT_EQ (dr_flow_entry_tx (&message, 2), nullptr) << "odd";
        EXPECT_EQ (dr_flow_entry_tx (&message, 3), nullptr) << "past the count";
        EXPECT_EQ (dr_flow_entry_rx (&message, 0), nullptr) << "18 bytes are too few for a receive record";
    });
}
