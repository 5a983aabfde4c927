/*
 * Tests how template and subscription list records are parsed from a routing message into a store,
 * how their chains are walked, and how a parsed template becomes a flow of a set. The append
 * helpers lay out records byte by byte and return their offsets, so whatever a record refers to is
 * appended before it or patched in afterwards. Bytes 12 and 14 of the message hold the heads of
 * the template chain and the subscription chain. The parser is given a record's offset directly
 * and fills the store, whose body is then passed to AddRxTemplate.
 */
#include "dante_api/DrRxTemplates.h"

#include "dante_api/AudErrors.h"
#include "CodecLogCapture.h"
#include "FakeFlowOwner.h"
#include "RoutingFlowRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace RoutingFlowRecords;

namespace
{
    // The values of one list entry. The name is the offset of a text in the message, with 0 for
    // none, and not the text itself.
    struct Subscription
    {
        uint16_t first;
        uint8_t flag;
        uint16_t second;
        uint16_t name;
    };

    /** A subscription list record: value, next, count, 8-byte entries. */
    uint16_t appendSubscriptions (RoutingWireMessage& wire, uint16_t value, const std::vector<Subscription>& entries,
                                  uint16_t count = 0xFFFF)
    {
        const auto at = wire.append (8 + 8 * entries.size());
        // A count of 0xFFFF stands for the real number of entries. Any other value is written as
        // it is, so a test can claim more entries than the record holds.
        wire.u16 (at, value).u16 (at + 4u, count == 0xFFFF ? (uint16_t) entries.size() : count);

        for (size_t i = 0; i < entries.size(); ++i)
        {
            // Entries follow an 8-byte header, so entry 1 starts 16 bytes into the record. The
            // flag goes into byte 3 of its entry, not byte 2.
            const size_t entry = at + 8 + 8 * i;
            wire.u16 (entry, entries[i].first).u8 (entry + 3, entries[i].flag).u16 (entry + 4, entries[i].second);
            wire.u16 (entry + 6, entries[i].name);
        }

        return at;
    }

    /** An interface address list: flag byte and interface record offset per entry. */
    uint16_t appendAddresses (RoutingWireMessage& wire, const std::vector<std::pair<uint8_t, uint16_t>>& entries)
    {
        // A 2-byte header with the count in its second byte comes before the 4-byte entries. Entry
        // 1 thus has its flag at byte 6 and its interface offset at byte 8.
        const auto at = wire.append (2 + 4 * entries.size());
        wire.u8 (at + 1u, (uint8_t) entries.size());

        for (size_t i = 0; i < entries.size(); ++i)
            wire.u8 (at + 2 + 4 * i, entries[i].first).u16 (at + 4 + 4 * i, entries[i].second);

        return at;
    }

    /** A template record with the fields the tests look at. */
    uint16_t appendTemplate (RoutingWireMessage& wire, uint16_t id, uint16_t numSlots, uint16_t addresses = 0,
                             uint16_t subscriptions = 0, uint16_t name = 0)
    {
        // The offset of the next template, at byte 4, is not set here; tests that need a chain
        // patch it in. The numeric fields get values that differ from one another, so a field read
        // from the wrong place shows up in the parse test.
        const auto at = wire.append (DR_RXTEMPLATE_RECORD_SIZE);
        wire.u16 (at + 2u, id).u16 (at + 6u, subscriptions).u32 (at + 8u, 0x00000003).u32 (at + 12u, 0x00010780);
        wire.u16 (at + 16u, name).u16 (at + 22u, numSlots).u32 (at + 24u, 0x11111111).u16 (at + 30u, 0x2222);
        wire.u32 (at + 32u, 0x33333333).u16 (at + 36u, 0x4444).u16 (at + 38u, 0x5555).u8 (at + 41u, 0x66);
        wire.u16 (at + 42u, addresses);
        return at;
    }

    class DrRxTemplates : public testing::Test
    {
    protected:
        ~DrRxTemplates() override
        {
            // Both are released here, while owner, whose record the set was given, still exists.
            dr_rxtemplates_delete (store);
            dr_rxflows_free (set);
        }

        RoutingWireMessage wire { 0x2729, 0x3300, 16 };
        // Has room for four slots and two interfaces of 32 channels. The tests share this store
        // between successful and failing parses.
        dr_rxtemplate_t* store = dr_rxtemplates_new (4, 2, 32);
        FakeFlowOwner owner;
        dr_flow_set_t* set = dr_flow_set_new (&owner.record, 0, 4);
        CodecLogCapture log;
    };
}

TEST_F (DrRxTemplates, ParsesATemplateWithItsNamesAndLists)
{
    const auto name = wire.appendText ("Multicast A");
    const auto second = wire.appendText ("Second");
    // One text of 32 characters serves as both the third name and a subscription name. It is
    // expected to leave them empty, neither cut short nor failing the parse.
    const auto tooLong = wire.appendText (std::string (32, 't'));
    const auto addresses = appendAddresses (wire, { { 1, appendInterface (wire, 2, 5004, { 239, 1, 1, 1 }) },
                                                    { 0, appendInterface (wire, 9, 1, { 9, 9, 9, 9 }) } });
    const auto subscriptions = appendSubscriptions (wire, 0x0ABC, { { 1, 7, 3, name }, { 2, 0, 4, tooLong } });
    const auto record = appendTemplate (wire, 0x0100, 2, addresses, subscriptions, name);
    // The name offsets are not in numerical order: byte 18 holds the third name and byte 20 the
    // second.
    wire.u16 (record + 18u, tooLong).u16 (record + 20u, second);
    wire.u16 (12, record);
    const auto message = wire.message();

    ASSERT_EQ (dr_rxtemplate_parse (&message, record, store), AUD_SUCCESS);
    const auto& body = *store->body;

    EXPECT_EQ (body.id, 0x0100);
    EXPECT_EQ (body.flags, 3u);
    EXPECT_EQ (body.status, 0x00010780u);
    EXPECT_STREQ (body.name, "Multicast A");
    EXPECT_STREQ (body.secondName, "Second");
    EXPECT_STREQ (body.thirdName, "") << "32 characters are not taken";
    EXPECT_EQ (body.numSlots, 2);
    EXPECT_EQ (body.value32, 0x11111111u);
    EXPECT_EQ (body.value16, 0x2222);
    EXPECT_EQ (body.extraValue32, 0x33333333u);
    EXPECT_EQ (body.extraValue16, 0x4444);
    EXPECT_EQ (store->value38, 0x5555);
    EXPECT_EQ (body.extraByte, 0x66);

    EXPECT_EQ (body.numInterfaces, 2);
    char text[AUD_SOCKADDR_TEXT_SIZE];
    EXPECT_STREQ (aud_sockaddr_to_text (&body.interfaces[0].address, text, sizeof (text)), "239.1.1.1:5004 (len=16)");
    EXPECT_EQ (body.interfaces[0].flag, 1);
    // This interface record starts with 9 instead of 2, so it has no usable address, yet it is
    // still counted in numInterfaces.
    EXPECT_EQ (body.interfaces[1].address.in.family, AUD_AF_UNSPEC);

    EXPECT_EQ (store->subscriptionValue, 0x0ABC);
    ASSERT_EQ (store->numSubscriptions, 2);
    EXPECT_EQ (store->subscriptions[0].first, 1);
    EXPECT_EQ (store->subscriptions[0].flag, 7);
    EXPECT_EQ (store->subscriptions[0].second, 3);
    EXPECT_STREQ (store->subscriptions[0].name, "Multicast A");
    EXPECT_STREQ (store->subscriptions[1].name, "");
}

TEST_F (DrRxTemplates, WalksTheTemplateAndSubscriptionChains)
{
    const auto first = appendTemplate (wire, 1, 1);
    const auto second = appendTemplate (wire, 2, 1);
    // Links the chains by hand: a template holds its next offset at byte 4, a subscription list at
    // byte 2. The last record of either chain keeps 0, which ends the walk.
    wire.u16 (first + 4u, second).u16 (12, first);

    const auto listA = appendSubscriptions (wire, 1, {});
    const auto listB = appendSubscriptions (wire, 2, {});
    wire.u16 (listA + 2u, listB).u16 (14, listA);
    const auto message = wire.message();

    std::vector<unsigned int> templates, lists;
    unsigned int at = 0;

    // Offset 0 asks for the head of the chain. After that the same variable is both the current
    // position and the output, and success with 0 means the end. The guard stops the test if a
    // walk fails to end.
    for (int guard = 0; guard < 10 && dr_rxtemplate_first_next (&message, at, &at) == AUD_SUCCESS && at != 0; ++guard)
        templates.push_back (at);

    // The first walk ended with at back at 0, which makes this one start at the head of its own
    // chain.
    for (int guard = 0; guard < 10 && dr_subscription_record_first_next (&message, at, &at) == AUD_SUCCESS && at != 0; ++guard)
        lists.push_back (at);

    EXPECT_EQ (templates, (std::vector<unsigned int> { first, second }));
    EXPECT_EQ (lists, (std::vector<unsigned int> { listA, listB }));
}

TEST_F (DrRxTemplates, AChainThatDoesNotMoveOnOrResolveIsInvalid)
{
    struct Case
    {
        const char* name;
        int next;            // relative to the first record; 0 for none
        uint16_t head;       // 0: the first record
    };

    // The next offset is first plus the given number, so 0 makes the record name itself and -2
    // points two bytes before it. Both are refused because a chain has to move forward. Head 12
    // lies within the message but falls on the chain heads, where no record can start.
    const Case cases[] = {
        { "a record naming itself", 0, 0 },
        { "a record naming an earlier one", -2, 0 },
        { "a next record past the end", 400, 0 },
        { "a head past the end", 0, 0xFFF0 },
        { "a head inside the chain heads", 0, 12 },
    };

    for (const auto& c : cases)
    {
        RoutingWireMessage local (0x2729, 0x3300, 16);
        const auto first = appendTemplate (local, 1, 1);
        local.u16 (first + 4u, (uint16_t) (first + c.next)).u16 (12, c.head != 0 ? c.head : first);
        const auto message = local.message();

        unsigned int next = 0;
        aud_error_t result = AUD_SUCCESS;
        log.during ([&] {
            result = dr_rxtemplate_first_next (&message, 0, &next);

            // A bad head fails in the first call, but a bad next offset shows up when going on
            // from the first record. The second call is skipped after a failure so that it cannot
            // replace the result.
            if (result == AUD_SUCCESS)
                result = dr_rxtemplate_first_next (&message, next, &next);
        });

        EXPECT_EQ (result, AUD_ERR_INVALIDDATA) << c.name;
        // In the cases with a bad next offset the variable held the first record before the second
        // call, so a failing call has to set its output to 0 itself.
        EXPECT_EQ (next, 0u) << c.name;
    }

    // Twelve bytes end just before the chain head at byte 12, so there is nothing to start from.
    // The null output is refused with a different error for the same short message, which shows
    // that it is checked before the length.
    const dgcp_msg_t shortMessage { wire.bytes.data(), 12 };
    unsigned int next = 1;
    EXPECT_EQ (dr_rxtemplate_first_next (&shortMessage, 0, &next), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (dr_rxtemplate_first_next (&shortMessage, 0, nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (DrRxTemplates, ListsBeyondTheirCapacityOrTheMessageAreInvalid)
{
    struct Case
    {
        const char* name;
        // Runs on a template that is otherwise valid and changes one offset in it, so the failure
        // can be put down to that part.
        std::function<void (RoutingWireMessage&, uint16_t record)> spoil;
    };

    const Case cases[] = {
        { "three addresses for two interfaces", [] (RoutingWireMessage& w, uint16_t record) {
              const auto iface = appendInterface (w, 2, 1, { 1, 2, 3, 4 });
              w.u16 (record + 42u, appendAddresses (w, { { 0, iface }, { 0, iface }, { 0, iface } }));
          } },
        { "an address list past the end", [] (RoutingWireMessage& w, uint16_t record) {
              // The list is empty but claims two entries. It is the last thing in the message, so
              // those entries would lie past its end.
              const auto list = appendAddresses (w, {});
              w.u8 (list + 1u, 2).u16 (record + 42u, list);
          } },
        { "an interface record past the end", [] (RoutingWireMessage& w, uint16_t record) {
              w.u16 (record + 42u, appendAddresses (w, { { 0, 0xFFF0 } }));
          } },
        { "129 subscriptions", [] (RoutingWireMessage& w, uint16_t record) {
              // All 129 entries are really in the message, so it is the capacity of the store that
              // refuses them.
              w.u16 (record + 6u, appendSubscriptions (w, 0, std::vector<Subscription> (129, Subscription {})));
          } },
        { "a subscription count past the end", [] (RoutingWireMessage& w, uint16_t record) {
              w.u16 (record + 6u, appendSubscriptions (w, 0, {}, 3));
          } },
        { "a subscription name past the end", [] (RoutingWireMessage& w, uint16_t record) {
              w.u16 (record + 6u, appendSubscriptions (w, 0, { { 1, 0, 1, 0xFFF0 } }));
          } },
        { "a flow name past the end", [] (RoutingWireMessage& w, uint16_t record) { w.u16 (record + 16u, 0xFFF0); } },
    };

    for (const auto& c : cases)
    {
        // A new message for each case keeps the spoiled parts from adding up. The store is shared,
        // so every parse has to cope with what a failed one left in it.
        RoutingWireMessage local (0x2729, 0x3300, 16);
        const auto record = appendTemplate (local, 1, 1);
        c.spoil (local, record);
        const auto message = local.message();

        log.during ([&] { EXPECT_EQ (dr_rxtemplate_parse (&message, record, store), AUD_ERR_INVALIDDATA) << c.name; });
    }

    // Nothing has been appended to the fixture's message in this test, so offset 16 has no
    // template record behind it.
    const auto message = wire.message();
    log.during ([&] { EXPECT_EQ (dr_rxtemplate_parse (&message, 16, store), AUD_ERR_INVALIDDATA) << "no record there"; });
    EXPECT_EQ (dr_rxtemplates_new (0, 2, 32), nullptr);
}

TEST_F (DrRxTemplates, ATemplateBecomesAReceiveFlow)
{
    const auto name = wire.appendText ("Multicast A");
    const auto addresses = appendAddresses (wire, { { 1, appendInterface (wire, 2, 5004, { 239, 1, 1, 1 }) } });
    const auto record = appendTemplate (wire, 9, 2, addresses, 0, name);
    const auto message = wire.message();
    ASSERT_EQ (dr_rxtemplate_parse (&message, record, store), AUD_SUCCESS);
    // The template record built here has no slot bitmaps, so a channel is put into the parsed body
    // by hand to check that AddRxTemplate carries the bitmaps over.
    dr_channel_bitmap_add (&store->body->slots[1], 12);

    dr_rxflow_t* flow = nullptr;
    ASSERT_EQ (AddRxTemplate (set, store->body, &flow), AUD_SUCCESS);
    ASSERT_NE (flow, nullptr);
    EXPECT_EQ (set->count, 1);

    const auto& body = flow->body;
    EXPECT_EQ (body.id, 9);
    EXPECT_STREQ (body.name, "Multicast A");
    EXPECT_EQ (body.flags, 3u);
    // 0x10780 is bits 7 to 10 and bit 16. The mask covers bits 0 to 10 and 14 to 17, so the whole
    // value gets through.
    EXPECT_EQ (body.status, 0x00010780u) << "under the status mask 0x3C7FF";
    EXPECT_EQ (body.numSlots, 2);
    EXPECT_TRUE (dr_channel_bitmap_contains (&body.slots[1], 12));
    EXPECT_EQ (body.numInterfaces, 1);
    EXPECT_EQ (body.interfaces[0].flag, 1);
    EXPECT_EQ (body.extraByte, 0x66);
    EXPECT_EQ (body.extraValue16, 0x4444);

    // Adding the same id again has to find the existing flow and return it, leaving the count at
    // 1.
    dr_rxflow_t* again = nullptr;
    ASSERT_EQ (AddRxTemplate (set, store->body, &again), AUD_SUCCESS);
    EXPECT_EQ (again, flow);
    EXPECT_EQ (set->count, 1);

    // The body is changed directly, since the limits checked here are those of the set and its
    // owner: four slots and two interfaces.
    store->body->numSlots = 5;
    EXPECT_EQ (AddRxTemplate (set, store->body, &again), DR_ERR_CAPABILITIES_CHANGED);
    // again pointed to the flow before this call, so a refusal has to clear the output rather than
    // leave the old pointer.
    EXPECT_EQ (again, nullptr);
    ASSERT_EQ (owner.errors.size(), 1u);
    EXPECT_EQ (owner.errors[0].message, "AddRxTemplate: NumSlots > MaxSlots");

    // The slot count goes back to a valid value so that the interface check is the one that
    // refuses. The earlier error is still in the list, which is why the last one is read.
    store->body->numSlots = 1;
    store->body->numInterfaces = 3;
    EXPECT_EQ (AddRxTemplate (set, store->body, &again), DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_EQ (owner.errors.back().message, "AddRxTemplate: NumInterfaces > MaxInterfaces");
}
