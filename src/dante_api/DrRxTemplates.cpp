/*
 * Decodes receive templates and subscription lists from a message into a reusable store that owns
 * one flow body. A caller walks a chain by passing 0 first and then each returned offset until it
 * gets 0, and hands each template offset to dr_rxtemplate_parse. That clears the previous
 * contents, reads the fixed fields and names, and follows offsets to the address and subscription
 * lists. Each offset is resolved against the message before use, and a bad one ends the parse with
 * INVALIDDATA, possibly leaving the store partly filled.
 */
#include "dante_api/DrRxTemplates.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DrFlowWire.h"

#include <cstring>
#include <new>

using namespace dante_api;

namespace
{
    // Records lie above the two chain heads at 12 and 14.
    constexpr unsigned int lowerBound = 16;
    // Each head is a 16-bit offset of the first record, or 0 for an empty chain.
    constexpr unsigned int templateChainHead = 12;
    constexpr unsigned int subscriptionChainHead = 14;
    // Serves both for stepping along the chain and as the header size of a subscription list: the
    // value at 0, the next offset at 2, the entry count at 4, and the entries from 8 on.
    constexpr unsigned int subscriptionRecordSize = 8;
    constexpr unsigned int subscriptionEntrySize = 8;
    constexpr size_t nameLimit = 32;

    // Byte offsets within a template record. The names, the two lists and the next record are
    // given as 16-bit message offsets, with 0 for none.
    struct TemplateField
    {
        enum : unsigned int
        {
            flowId = 2,
            next = 4,
            subscriptions = 6,
            flags = 8,
            status = 12,
            flowName = 16,
            thirdName = 18,
            secondName = 20,
            numSlots = 22,
            value32 = 24,
            value16 = 30,
            extraValue32 = 32,
            extraValue16 = 36,
            value38 = 38,
            extraByte = 41,
            addresses = 42
        };
    };

    /** A name shorter than 32 characters, else empty; false when a non-zero offset does not resolve. */
    bool readShortName (const dgcp_msg_t* message, unsigned int offset, char (&name)[DR_FLOW_NAME_SIZE])
    {
        name[0] = 0;

        if (offset == 0)
            return true;

        size_t length = 0;
        const char* text = dgcp_msg_get_string (message, offset, lowerBound, 0, &length);

        if (text == nullptr)
            return false;

        // The length excludes the terminator: 31 characters copy 32 bytes. A name of 32 or more is
        // not cut but left empty, and still counts as success.
        if (length < nameLimit)
            std::memcpy (name, text, length + 1);

        return true;
    }

    /** One step of a chain whose head is a message word and whose records
        name the next at nextField; the next record must resolve and lie
        above the current one. */
    aud_error_t chainStep (const dgcp_msg_t* message, unsigned int head, unsigned int nextField, unsigned int recordSize,
                           unsigned int current, unsigned int* next)
    {
        if (next == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        *next = 0;
        unsigned int candidate = 0;

        // Offset 0 lies below the lower bound and can't be a record, so it can stand for the start
        // of the chain.
        if (current == 0)
        {
            if (dgcp_msg_length (message) < head + 2)
                return AUD_ERR_INVALIDDATA;

            candidate = aud_read_be16 (message->bytes + head);
        }
        else
        {
            // The current offset comes from the caller and is resolved again, so a wrong one gives
            // an error instead of a stray read.
            const auto* record = dgcp_msg_resolve (message, current, lowerBound, 1, recordSize);

            if (record == nullptr)
                return AUD_ERR_INVALIDDATA;

            candidate = aud_read_be16 (record + nextField);
        }

        // The end of the chain is success with next at 0; errors leave 0 there as well, so the
        // result code has to be checked to tell them apart.
        if (candidate == 0)
            return AUD_SUCCESS;

        // Offsets must rise strictly. From a record at 64, a next of 64 or 40 is refused, so a
        // chain that points back to itself can't loop forever.
        if (candidate <= current || dgcp_msg_resolve (message, candidate, lowerBound, 1, recordSize) == nullptr)
            return AUD_ERR_INVALIDDATA;

        *next = candidate;
        return AUD_SUCCESS;
    }
}

//==============================================================================
dr_rxtemplate_t* dr_rxtemplates_new (uint16_t numSlots, uint16_t numInterfaces, uint16_t numChannels)
{
    // The body comes first. If the store can't be allocated the body is deleted again, and null
    // covers zero counts as well as lack of memory.
    auto* body = dr_rxflow_new (numSlots, numInterfaces, numChannels);

    if (body == nullptr)
        return nullptr;

    auto* store = new (std::nothrow) dr_rxtemplate_t {};

    if (store == nullptr)
    {
        dr_rxflow_delete (body);
        return nullptr;
    }

    store->body = body;
    return store;
}

// Releases the body with the store, so pointers to the body must not be used afterwards.
void dr_rxtemplates_delete (dr_rxtemplate_t* store)
{
    if (store == nullptr)
        return;

    dr_rxflow_delete (store->body);
    delete store;
}

//==============================================================================
aud_error_t dr_rxtemplate_first_next (const dgcp_msg_t* message, unsigned int current, unsigned int* next)
{
    return chainStep (message, templateChainHead, TemplateField::next, DR_RXTEMPLATE_RECORD_SIZE, current, next);
}

// The next offset is the second word of a subscription record, and each record found can be given
// to dr_subscription_list_parse.
aud_error_t dr_subscription_record_first_next (const dgcp_msg_t* message, unsigned int current, unsigned int* next)
{
    return chainStep (message, subscriptionChainHead, 2, subscriptionRecordSize, current, next);
}

aud_error_t dr_rxtemplate_parse (const dgcp_msg_t* message, unsigned int offset, dr_rxtemplate_t* store)
{
    // The body's arrays are needed as targets and are reused from one parse to the next.
    if (store == nullptr || store->body == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto& body = *store->body;
    clearRxFlowBody (body);
    // With the count at 0, entries left from an earlier parse no longer count, although their
    // memory is not wiped.
    store->value38 = 0;
    store->subscriptionValue = 0;
    store->numSubscriptions = 0;

    const auto* record = dgcp_msg_resolve (message, offset, lowerBound, 1, DR_RXTEMPLATE_RECORD_SIZE);

    if (record == nullptr)
        return AUD_ERR_INVALIDDATA;

    body.id = aud_read_be16 (record + TemplateField::flowId);
    // Flags and status are taken over as whole words, whereas AddRxFlow builds them from single
    // bits of its flow word.
    body.flags = aud_read_be32 (record + TemplateField::flags);
    body.status = aud_read_be32 (record + TemplateField::status);
    // Only the count is read; the record supplies no slot bitmaps to this parser. The count is not
    // bounded by slotCapacity here, so loops over the slots must take the lesser of the two, as
    // mergeSlots does.
    body.numSlots = aud_read_be16 (record + TemplateField::numSlots);
    body.value32 = aud_read_be32 (record + TemplateField::value32);
    body.value16 = aud_read_be16 (record + TemplateField::value16);
    body.extraValue32 = aud_read_be32 (record + TemplateField::extraValue32);
    body.extraValue16 = aud_read_be16 (record + TemplateField::extraValue16);
    body.extraByte = record[TemplateField::extraByte];
    store->value38 = aud_read_be16 (record + TemplateField::value38);

    if (! readShortName (message, aud_read_be16 (record + TemplateField::flowName), body.name)
        || ! readShortName (message, aud_read_be16 (record + TemplateField::thirdName), body.thirdName)
        || ! readShortName (message, aud_read_be16 (record + TemplateField::secondName), body.secondName))
        return AUD_ERR_INVALIDDATA;

    // A zero offset means no list: numInterfaces is then not set here and stays as the clearing
    // left it.
    if (const unsigned int addresses = aud_read_be16 (record + TemplateField::addresses); addresses != 0)
        if (const auto result = dr_address_list_parse (message, addresses, &body); result != AUD_SUCCESS)
            return result;

    if (const unsigned int subscriptions = aud_read_be16 (record + TemplateField::subscriptions); subscriptions != 0)
        return dr_subscription_list_parse (message, subscriptions, store->subscriptions, DR_RXTEMPLATE_MAX_SUBSCRIPTIONS,
                                           &store->numSubscriptions, &store->subscriptionValue);

    return AUD_SUCCESS;
}

// The list has its count in byte 1 and 4-byte entries from byte 2 on, each with a flag in its
// first byte and the offset of an interface record in its last two.
aud_error_t dr_address_list_parse (const dgcp_msg_t* message, unsigned int offset, dr_rxflow_body_t* body)
{
    if (body == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    size_t available = 0;
    const auto* list = dgcp_msg_resolve (message, offset, lowerBound, 1, 2, &available);

    if (list == nullptr)
        return AUD_ERR_INVALIDDATA;

    const uint8_t count = list[1];

    // Three entries need 2 + 4 * 3 = 14 bytes from the start of the list. More entries than the
    // body can hold are an error, not cut short.
    if (count > body->interfaceCapacity || 2u + 4u * count > available)
        return AUD_ERR_INVALIDDATA;

    for (uint8_t i = 0; i < count; ++i)
    {
        const auto* entry = list + 2 + 4 * i;
        auto& interface = body->interfaces[i];
        InterfaceRecord record;

        // An unreadable record fails the whole list, unlike in AddRxFlow; a readable one that is
        // not IPv4 only clears the address.
        if (! readInterfaceRecord (message, aud_read_be16 (entry + 2), lowerBound, record))
            return AUD_ERR_INVALIDDATA;

        interface.flag = entry[0];

        if (record.isIpv4)
            aud_sockaddr_from_ipv4 (&interface.address, record.address, record.port);
        else
            aud_sockaddr_clear (&interface.address);
    }

    // Set only after all entries decoded. After an error the old count remains, though earlier
    // entries may already be overwritten.
    body->numInterfaces = count;
    return AUD_SUCCESS;
}

aud_error_t dr_subscription_list_parse (const dgcp_msg_t* message, unsigned int offset, dr_subscription_t* entries,
                                        uint16_t capacity, uint16_t* count, uint16_t* value)
{
    if (entries == nullptr || count == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *count = 0;
    size_t available = 0;
    const auto* list = dgcp_msg_resolve (message, offset, lowerBound, 1, subscriptionRecordSize, &available);

    if (list == nullptr)
        return AUD_ERR_INVALIDDATA;

    const uint16_t listed = aud_read_be16 (list + 4);

    // Three entries need 8 + 8 * 3 = 32 bytes. The sum is done in size_t, and the capacity check
    // keeps the loop within the caller's array.
    if (listed > capacity || subscriptionRecordSize + (size_t) subscriptionEntrySize * listed > available)
        return AUD_ERR_INVALIDDATA;

    for (uint16_t i = 0; i < listed; ++i)
    {
        const auto* entry = list + subscriptionRecordSize + subscriptionEntrySize * i;
        auto& decoded = entries[i];
        decoded.first = aud_read_be16 (entry);
        decoded.flag = entry[3];
        decoded.second = aud_read_be16 (entry + 4);

        // A name that is absent or too long gives an empty string, and only an offset that does
        // not resolve ends the parse. The count is then still 0, so the entries decoded so far are
        // not to be used.
        if (! readShortName (message, aud_read_be16 (entry + 6), decoded.name))
            return AUD_ERR_INVALIDDATA;
    }

    *count = listed;

    // Optional for the caller, and written only when the whole list was accepted.
    if (value != nullptr)
        *value = aud_read_be16 (list);

    return AUD_SUCCESS;
}
