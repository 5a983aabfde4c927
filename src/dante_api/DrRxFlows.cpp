/*
 * Keeps receive flows in a growing set and fills them either from a flow entry in a message
 * (AddRxFlow) or from a decoded template body (AddRxTemplate). Both find the flow by id or take
 * the next unused record, clear its body, check the counts against the limits and fill it; a new
 * record is counted last, so a failed call leaves it out of the set. dr_rxflows_reset empties the
 * set but keeps records and arrays for reuse, while dr_rxflows_free releases them and the set.
 * dr_rxflow_merge copies chosen fields between bodies and reports which changed.
 */
#include "dante_api/DrFlows.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DrFlowWire.h"

#include <cstring>
#include <new>

using namespace dante_api;

namespace
{
    // The 18 bytes of fixed fields plus one 2-byte offset; once this much is available, the reads
    // up to wire + 16 need no check of their own.
    constexpr size_t rxFixedSize = 20;
    // The interface offsets start here, 2 bytes each, followed by the slot bitmap offsets and
    // then, for newer routers, the offset of the extra record.
    constexpr size_t rxOffsetsAt = 18;
    constexpr uint16_t extraRecordRouterVersion = 0x2600;
    constexpr uint16_t rxExtraMessageVersion = 0x25FF;     // the message version must be above it
    constexpr uint16_t wireMediaKind = 3;
    constexpr uint32_t rxChannelsChanged = 0x2;
    // Both masks leave out bits 11 to 13, so a template merge neither copies fields with those
    // change bits nor takes over those status bits.
    constexpr uint32_t templateFieldMask = 0xC7FF;
    constexpr uint32_t templateStatusMask = 0x3C7FF;

    /** The receive extra record: extra value, interface mask, field count, 32-bit value, kind, media record. */
    struct RxExtraField
    {
        // Byte offsets within the record. The first 12 bytes are required; the last two words
        // count only when the field count is at least 8, and then 16 bytes must be there.
        enum : unsigned int
        {
            extraValue = 0,
            interfaceMask = 2,
            fieldCount = 4,
            value32 = 8,
            transportKind = 12,
            mediaRecord = 14,
            minSize = 12,
            sizeWithTransport = 16
        };
    };

    // Error texts handed to the shared helpers, so that each public function reports a failure
    // under its own name.
    struct Texts
    {
        const char* allocatingFlows;
        const char* allocatingFlow;
        const char* numSlots;
        const char* numInterfaces;
    };

    constexpr Texts addRxFlowTexts {
        "AddRxFlow: Allocating Memory For Flows", "AddRxFlow: Allocating Memory For Flow",
        "AddRxFlow: NumSlots > MaxSlots", "AddRxFlow: NumInterfaces > MaxInterfaces"
    };

    constexpr Texts addRxTemplateTexts {
        "AddRxTemplate: Allocating Memory for flows", "AddRxTemplate: Allocating Memory for flow",
        "AddRxTemplate: NumSlots > MaxSlots", "AddRxTemplate: NumInterfaces > MaxInterfaces"
    };

    //==============================================================================
    uint16_t lesser (uint16_t a, uint16_t b)
    {
        return a < b ? a : b;
    }

    // Also cleans up after a partial allocation, since deleting null does nothing. The zeroed
    // capacities matter as much as the null pointers: the loops over slots and interfaces are
    // bounded by them, whatever numSlots or numInterfaces says.
    void freeBodyArrays (dr_rxflow_body_t& body)
    {
        delete[] body.slots;
        delete[] body.bitmapBytes;
        delete[] body.interfaces;
        body.slots = nullptr;
        body.bitmapBytes = nullptr;
        body.interfaces = nullptr;
        body.slotCapacity = 0;
        body.interfaceCapacity = 0;
    }

    /** The body's three arrays: slot bitmaps over one block of bytes, and interfaces. */
    bool allocateBodyArrays (dr_rxflow_body_t& body, uint16_t numSlots, uint16_t numInterfaces, uint16_t numChannels)
    {
        // Rounds up to whole bytes: 20 channels need (20 + 7) / 8 = 3 bytes, so 4 slots share a
        // block of 12.
        const auto bytesPerSlot = (uint16_t) ((numChannels + 7u) / 8);

        if (numSlots > 0)
        {
            body.slots = new (std::nothrow) dr_channel_bitmap_t[numSlots] {};
            body.bitmapBytes = bytesPerSlot > 0 ? new (std::nothrow) uint8_t[(size_t) numSlots * bytesPerSlot] {} : nullptr;
        }

        if (numInterfaces > 0)
            body.interfaces = new (std::nothrow) dr_rxflow_interface_t[numInterfaces] {};

        // An array counts as failed only when its size was not zero; a body without slots,
        // interfaces or channels is valid here. On failure nothing stays allocated.
        if ((numSlots > 0 && (body.slots == nullptr || (bytesPerSlot > 0 && body.bitmapBytes == nullptr)))
            || (numInterfaces > 0 && body.interfaces == nullptr))
        {
            freeBodyArrays (body);
            return false;
        }

        body.slotCapacity = numSlots;
        body.interfaceCapacity = numInterfaces;

        // Slot s gets the bytes from s * bytesPerSlot on. The bitmaps only point into the shared
        // block, so it must live as long as the slots and is freed once, not per slot.
        for (uint16_t s = 0; s < numSlots; ++s)
            dr_channel_bitmap_init (&body.slots[s], body.bitmapBytes != nullptr ? body.bitmapBytes + (size_t) s * bytesPerSlot : nullptr,
                                    bytesPerSlot);

        return true;
    }

    // Looks only at the first count records. Those after them may still hold ids from before a
    // reset and must not be found.
    dr_rxflow_t* findRxFlow (dr_flow_set_t* set, uint16_t id)
    {
        for (uint16_t i = 0; i < set->count; ++i)
            if (set->rxFlows[i]->body.id == id)
                return set->rxFlows[i];

        return nullptr;
    }

    /** Makes room for one more flow: 4 pointers when fewer than 3, else
        twice as many, with one new block of records for the added ones. */
    bool growRxFlows (dr_flow_set_t* set)
    {
        if (set->count < set->capacity)
            return true;

        const unsigned int capacity = set->capacity < 3 ? 4 : set->capacity * 2u;

        // From an empty set the capacity goes 4, 8, 16 and so on up to 32768; the next doubling,
        // 65536, does not fit the 16-bit capacity and is refused.
        if (capacity > 0xFFFF)
            return false;

        const auto added = (uint16_t) (capacity - set->capacity);
        auto* pointers = new (std::nothrow) dr_rxflow_t*[capacity] {};
        auto* block = pointers != nullptr ? new (std::nothrow) dr_rxflow_t[added] {} : nullptr;

        // The set is untouched up to here, so a failed growth leaves all stored flows usable.
        if (block == nullptr)
        {
            delete[] pointers;
            return false;
        }

        // Only the first record of a block carries its size. dr_rxflows_free reads it to release
        // the block as one array and to step to the next one.
        block[0].blockCount = added;

        for (uint16_t i = 0; i < set->capacity; ++i)
            pointers[i] = set->rxFlows[i];

        // New pointers follow the old ones in block order. Growing from 4 to 8 puts a block of 4
        // at positions 4 to 7, so position 4 is the start of a block, as dr_rxflows_free requires.
        // Only pointers are copied; the records stay in place, and flow pointers given out earlier
        // remain valid.
        for (uint16_t i = 0; i < added; ++i)
        {
            block[i].owner = set->owner;
            pointers[set->capacity + i] = &block[i];
        }

        delete[] set->rxFlows;
        set->rxFlows = pointers;
        set->capacity = (uint16_t) capacity;
        return true;
    }

    /** The flow with an id, or a fresh one after the stored ones, its arrays
        sized from the set and its owner; null (with the error state) when
        memory runs out. */
    dr_rxflow_t* findOrAddRxFlow (dr_flow_set_t* set, uint16_t id, const Texts& texts, bool& isNew)
    {
        auto* flow = findRxFlow (set, id);
        isNew = flow == nullptr;

        if (flow != nullptr)
            return flow;

        if (! growRxFlows (set))
        {
            setOwnerError (set->owner, DR_ERR_CAPABILITIES_CHANGED, texts.allocatingFlows);
            return nullptr;
        }

        // The record just past the stored ones. count is not raised here: the caller does that
        // when isNew is set and the flow was filled, so after a failure the next new flow takes
        // the same record.
        flow = set->rxFlows[set->count];

        // A record used before a reset still has its arrays and keeps them. Their capacities come
        // from that earlier allocation, which is why later loops bound the counts by the body's
        // capacities as well.
        if (flow->body.slots == nullptr && flow->body.interfaces == nullptr
            && ! allocateBodyArrays (flow->body, set->maxSlots, set->owner->maxInterfaces, set->owner->rxChannelCount))
        {
            setOwnerError (set->owner, DR_ERR_CAPABILITIES_CHANGED, texts.allocatingFlow);
            return nullptr;
        }

        return flow;
    }

    // Slots are checked first, so when both counts are too high only the slot text is reported.
    // The limits themselves are allowed values.
    bool checkLimits (dr_flow_set_t* set, uint16_t numSlots, uint16_t numInterfaces, const Texts& texts)
    {
        const char* breach = numSlots > set->maxSlots ? texts.numSlots
                           : numInterfaces > set->owner->maxInterfaces ? texts.numInterfaces
                           : nullptr;

        if (breach != nullptr)
            setOwnerError (set->owner, DR_ERR_CAPABILITIES_CHANGED, breach);

        return breach == nullptr;
    }

    //==============================================================================
    /** Reads the extra record into the body; false when it is missing or unusable. */
    bool readRxExtraRecord (dr_rxflow_body_t& body, const dgcp_msg_t* message, unsigned int offset, unsigned int lower)
    {
        size_t available = 0;
        const auto* extra = dgcp_msg_resolve (message, offset, lower, 1, RxExtraField::minSize, &available);

        if (extra == nullptr)
            return false;

        // The transport kind and media offset lie beyond the minimum of 12 bytes resolved above,
        // so a record that announces them must be 16 bytes long.
        const uint8_t fields = extra[RxExtraField::fieldCount];

        if (fields >= 8 && available < RxExtraField::sizeWithTransport)
            return false;

        body.extraValue16 = aud_read_be16 (extra + RxExtraField::extraValue);
        body.extraValue32 = aud_read_be32 (extra + RxExtraField::value32);

        const uint16_t mask = aud_read_be16 (extra + RxExtraField::interfaceMask);

        // Bit i of the mask belongs to interface i: 0x0002 clears the flag of interface 0 and sets
        // that of interface 1. The loop covers the whole capacity, not just numInterfaces, and
        // stops at 16, the width of the mask.
        for (uint16_t i = 0; i < lesser (body.interfaceCapacity, 16); ++i)
            body.interfaces[i].flag = (uint8_t) ((mask >> i) & 1);

        // Records with fewer than 8 fields have no transport kind and count as plain.
        const uint16_t kind = fields >= 8 ? aud_read_be16 (extra + RxExtraField::transportKind) : 0;

        // Kinds 0 and 1 are plain. Kind 3 is media only if its media record decodes; otherwise,
        // like kind 2 or anything above 3, it becomes OTHER and the flow is still accepted.
        if (kind < 2)
            body.transportKind = DR_FLOW_TRANSPORT_PLAIN;
        else if (kind == wireMediaKind
                 && decodeMedia (message, aud_read_be16 (extra + RxExtraField::mediaRecord), lower, body.media))
            body.transportKind = DR_FLOW_TRANSPORT_MEDIA;
        else
            body.transportKind = DR_FLOW_TRANSPORT_OTHER;

        return true;
    }

    /** Sets the flow's slot bitmaps from the wire ones, read only within
        their wire length and the message. */
    void readRxSlots (dr_flow_set_t* set, dr_rxflow_body_t& body, const dgcp_msg_t* message, const uint8_t* offsets,
                      uint16_t bitmapLength, unsigned int lower)
    {
        const auto* owner = set->owner;
        // Relies on the transport kind set by readRxExtraRecord, so the extra record has to be
        // read before the slots.
        const bool isMedia = body.transportKind == DR_FLOW_TRANSPORT_MEDIA;

        for (uint16_t s = 0; s < lesser (body.numSlots, body.slotCapacity); ++s)
        {
            auto& bitmap = body.slots[s];
            dr_channel_bitmap_clear (&bitmap);

            size_t available = 0;
            const auto* words = bitmapLength > 0 ? dgcp_msg_resolve (message, aud_read_be16 (offsets + 2 * s), lower, 1, 2, &available)
                                                 : nullptr;

            // A missing or unresolvable bitmap leaves the slot empty rather than failing the flow.
            if (words == nullptr)
                continue;

            // The smaller of the announced length and what the message still holds, in bytes.
            const size_t readable = available < bitmapLength ? available : bitmapLength;
            const unsigned int channels = lesser (owner->rxChannelCount, bitmap.capacity);

            // Channels count from 1, while bits count from 0 at the low end of big-endian 16-bit
            // words. Channel 18 has word (18 - 1) / 16 = 1 and bit 17 % 16 = 1, so it is mask
            // 0x0002 in bytes 2 and 3.
            for (unsigned int n = 1; n <= channels; ++n)
            {
                const size_t word = (n - 1) / 16;

                // The word must lie wholly within the readable bytes: with 3 readable bytes only
                // channels 1 to 16 are read.
                if (word * 2 + 2 > readable)
                    break;

                if ((aud_read_be16 (words + word * 2) & (1u << ((n - 1) % 16))) == 0)
                    continue;

                dr_channel_bitmap_add (&bitmap, (uint16_t) n);

                // Media flows also tell the owner which slot feeds the channel, with slots counted
                // from 1. dr_rxflows_reset is the counterpart and marks these channels stale.
                if (isMedia && owner->setRxChannelFlowSlot != nullptr)
                    owner->setRxChannelFlowSlot (owner->context, (uint16_t) n, (uint16_t) (s + 1));
            }
        }
    }

    // Writes addresses only, so the flags set from the interface mask survive. A record that is
    // unreadable or not IPv4 clears its address and does not fail the flow.
    void readRxInterfaces (dr_rxflow_body_t& body, const dgcp_msg_t* message, const uint8_t* offsets, unsigned int lower)
    {
        for (uint16_t i = 0; i < lesser (body.numInterfaces, body.interfaceCapacity); ++i)
        {
            InterfaceRecord record;
            auto& address = body.interfaces[i].address;

            if (readInterfaceRecord (message, aud_read_be16 (offsets + 2 * i), lower, record) && record.isIpv4)
                aud_sockaddr_from_ipv4 (&address, record.address, record.port);
            else
                aud_sockaddr_clear (&address);
        }
    }

    //==============================================================================
    bool sameAddress (const aud_sockaddr_t& a, const aud_sockaddr_t& b)
    {
        return a.length == b.length && a.in.family == b.in.family && a.in.port == b.in.port && a.in.address == b.in.address;
    }

    // Copies a field only when its bit is in fieldMask and the values differ, and then sets the
    // same bit in changes. An equal value is not reported.
    template <typename Value>
    void mergeValue (Value& target, const Value& source, uint32_t bit, uint32_t fieldMask, uint32_t& changes)
    {
        if ((fieldMask & bit) != 0 && target != source)
        {
            target = source;
            changes |= bit;
        }
    }

    void mergeName (char (&target)[DR_FLOW_NAME_SIZE], const char (&source)[DR_FLOW_NAME_SIZE], uint32_t bit,
                    uint32_t fieldMask, uint32_t& changes)
    {
        // The comparison ends at the terminator, so differing bytes after it are no change. The
        // copy takes the whole array and then forces a terminator.
        if ((fieldMask & bit) != 0 && std::strncmp (target, source, DR_FLOW_NAME_SIZE) != 0)
        {
            std::memcpy (target, source, DR_FLOW_NAME_SIZE);
            target[DR_FLOW_NAME_SIZE - 1] = 0;
            changes |= bit;
        }
    }

    // Works on one flag inside a shared word: the XOR finds a difference in that flag, and the
    // other flags of target are kept. The flag's position and its change bit are separate values.
    void mergeFlag (uint32_t& target, uint32_t source, uint32_t flag, uint32_t bit, uint32_t fieldMask, uint32_t& changes)
    {
        if ((fieldMask & bit) != 0 && ((target ^ source) & flag) != 0)
        {
            target = (target & ~flag) | (source & flag);
            changes |= bit;
        }
    }

    void mergeSlots (dr_rxflow_body_t& target, const dr_rxflow_body_t& source, uint32_t& changes)
    {
        if (target.slots == nullptr || source.slots == nullptr)
            return;

        // Uses the target's slot count, which dr_rxflow_merge has already brought up to date if
        // the mask allows it, and stays within both arrays.
        const uint16_t slots = lesser (target.numSlots, lesser (target.slotCapacity, source.slotCapacity));

        for (uint16_t s = 0; s < slots; ++s)
        {
            if (! dr_channel_bitmap_equal (&target.slots[s], &source.slots[s]))
            {
                dr_channel_bitmap_copy (&target.slots[s], &source.slots[s]);
                changes |= DR_RXFLOW_FIELD_SLOTS;
            }
        }
    }

    void mergeInterfaces (dr_rxflow_body_t& target, const dr_rxflow_body_t& source, uint32_t& changes)
    {
        if (target.interfaces != nullptr && source.interfaces != nullptr)
        {
            const uint16_t count = lesser (target.numInterfaces, lesser (target.interfaceCapacity, source.interfaceCapacity));

            for (uint16_t i = 0; i < count; ++i)
            {
                auto& to = target.interfaces[i];
                const auto& from = source.interfaces[i];

                // Address and flag are replaced together even if only one differs. Any number of
                // differing interfaces yields the one interfaces bit.
                if (! sameAddress (to.address, from.address) || to.flag != from.flag)
                {
                    to = from;
                    changes |= DR_RXFLOW_FIELD_INTERFACES;
                }
            }
        }

        // The extra byte has no change bit of its own and is reported as an interface change.
        if (target.extraByte != source.extraByte)
        {
            target.extraByte = source.extraByte;
            changes |= DR_RXFLOW_FIELD_INTERFACES;
        }
    }

    // Copies flags for all interfaces both arrays can hold, regardless of numInterfaces and of any
    // field mask, and records no changes.
    void copyInterfaceFlags (dr_rxflow_body_t& target, const dr_rxflow_body_t& source)
    {
        if (target.interfaces != nullptr && source.interfaces != nullptr)
            for (uint16_t i = 0; i < lesser (target.interfaceCapacity, source.interfaceCapacity); ++i)
                target.interfaces[i].flag = source.interfaces[i].flag;

        target.extraByte = source.extraByte;
    }
}

//==============================================================================
aud_error_t AddRxFlow (dr_flow_set_t* set, const uint8_t* wire, const dgcp_msg_t* message)
{
    if (set == nullptr || wire == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const size_t available = bytesFrom (message, wire);

    if (available < rxFixedSize)
        return AUD_ERR_INVALIDDATA;

    auto* owner = set->owner;
    const uint16_t id = aud_read_be16 (wire);
    bool isNew = false;
    auto* flow = findOrAddRxFlow (set, id, addRxFlowTexts, isNew);

    if (flow == nullptr)
        return AUD_ERR_NOMEMORY;

    auto& body = flow->body;
    // An existing flow is rebuilt from nothing, so no value of its previous entry is left over.
    // The id is set again after clearing because findRxFlow searches by it.
    clearRxFlowBody (body);
    body.id = id;

    const uint16_t numInterfaces = aud_read_be16 (wire + 12);
    const uint16_t numSlots = aud_read_be16 (wire + 14);

    if (! checkLimits (set, numSlots, numInterfaces, addRxFlowTexts))
        return DR_ERR_CAPABILITIES_CHANGED;

    const bool needsExtra = owner->routerVersion >= extraRecordRouterVersion;
    // With 2 interfaces and 4 slots the bitmap offsets start at 18 + 4 = 22 and the extra offset
    // is at 22 + 8 = 30, so a newer router's entry needs 32 bytes. The counts are 16-bit, so these
    // sums cannot overflow.
    const size_t bitmapsAt = rxOffsetsAt + 2u * numInterfaces;
    const size_t extraAt = bitmapsAt + 2u * numSlots;

    if (extraAt + (needsExtra ? 2 : 0) > available)
        return AUD_ERR_INVALIDDATA;

    const uint16_t flowWord = aud_read_be16 (wire + 2);
    body.numSlots = numSlots;
    body.numInterfaces = numInterfaces;
    body.value32 = aud_read_be32 (wire + 4);
    body.value16 = aud_read_be16 (wire + 10);
    body.flags = ((flowWord & 0x0002) != 0 ? DR_RXFLOW_FLAG_0 : 0u) | ((flowWord & 0x0200) != 0 ? DR_RXFLOW_FLAG_1 : 0u);
    // Bit 0 of the flow word is inverted here: set means status 0.
    body.status = (flowWord & 1) != 0 ? 0 : DR_RXFLOW_STATUS_WORD_CLEAR;
    body.transportKind = DR_FLOW_TRANSPORT_PLAIN;

    // Passed as the lower bound to every record lookup below.
    const unsigned int lower = dgcp_list_entries_end (message, 2);

    if (needsExtra)
    {
        const uint16_t extraOffset = aud_read_be16 (wire + extraAt);

        // The message's first word must be at least 0x2600 too, besides the router version. Here
        // an absent or unreadable extra record fails the entry, and the checks come before any
        // channel callback is made.
        if (aud_read_be16 (message->bytes) <= rxExtraMessageVersion || extraOffset == 0
            || ! readRxExtraRecord (body, message, extraOffset, lower))
            return AUD_ERR_INVALIDDATA;
    }
    else
    {
        // Without an extra record bit 0 of the flow word is disregarded, so older routers never
        // cause the notification below.
        body.status = 0;
    }

    // Nothing can fail from here on; unreadable bitmaps and addresses just stay empty.
    readRxSlots (set, body, message, wire + bitmapsAt, aud_read_be16 (wire + 16), lower);
    readRxInterfaces (body, message, wire + rxOffsetsAt, lower);

    if (isNew)
        ++set->count;

    if (body.status != 0)
        notifyOwner (owner, rxChannelsChanged);

    return AUD_SUCCESS;
}

aud_error_t AddRxTemplate (dr_flow_set_t* set, const dr_rxflow_body_t* templateBody, dr_rxflow_t** flowOut)
{
    if (flowOut != nullptr)
        *flowOut = nullptr;

    if (set == nullptr || templateBody == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    bool isNew = false;
    auto* flow = findOrAddRxFlow (set, templateBody->id, addRxTemplateTexts, isNew);

    if (flow == nullptr)
        return AUD_ERR_NOMEMORY;

    clearRxFlowBody (flow->body);
    flow->body.id = templateBody->id;

    if (! checkLimits (set, templateBody->numSlots, templateBody->numInterfaces, addRxTemplateTexts))
        return DR_ERR_CAPABILITIES_CHANGED;

    uint32_t changes = 0, statusChanges = 0;
    dr_rxflow_merge (&flow->body, templateBody, templateFieldMask, templateStatusMask, &changes, &statusChanges);
    // Must follow the merge, which handles only the first numInterfaces entries and only when the
    // mask selects them. This brings over the flags of the remaining entries too.
    copyInterfaceFlags (flow->body, *templateBody);

    if (isNew)
        ++set->count;

    if (flowOut != nullptr)
        *flowOut = flow;

    return AUD_SUCCESS;
}

// Marks every channel in a slot of a media flow as stale before the flows are dropped, since the
// bitmaps are the only list of them here. Without a callback the loop is skipped and only the
// count is cleared.
void dr_rxflows_reset (dr_flow_set_t* set)
{
    if (set == nullptr)
        return;

    const auto* owner = set->owner;

    for (uint16_t i = 0; i < set->count && owner->markRxChannelFlowStale != nullptr; ++i)
    {
        const auto& body = set->rxFlows[i]->body;

        if (body.transportKind != DR_FLOW_TRANSPORT_MEDIA)
            continue;

        for (uint16_t s = 0; s < lesser (body.numSlots, body.slotCapacity); ++s)
            for (unsigned int n = 1; n <= body.slots[s].capacity; ++n)
                if (dr_channel_bitmap_contains (&body.slots[s], (uint16_t) n))
                    owner->markRxChannelFlowStale (owner->context, (uint16_t) n);
    }

    // Records and arrays stay allocated for findOrAddRxFlow to hand out again.
    set->count = 0;
}

void dr_rxflows_free (dr_flow_set_t* set)
{
    if (set == nullptr)
        return;

    // Runs over the capacity, not the count, because unused records may own arrays as well. With
    // blocks of 4, 4 and 8 records, i takes the values 0, 4 and 8, each the start of a block.
    for (unsigned int i = 0; i < set->capacity;)
    {
        auto* block = set->rxFlows[i];
        const unsigned int records = block->blockCount;

        for (unsigned int r = 0; r < records; ++r)
            freeBodyArrays (block[r].body);

        delete[] block;
        i += records;
    }

    delete[] set->rxFlows;
    // The set itself goes too, so the caller's pointer is dead afterwards.
    delete set;
}

//==============================================================================
dr_rxflow_body_t* dr_rxflow_new (uint16_t numSlots, uint16_t numInterfaces, uint16_t numChannels)
{
    // Stricter than the arrays of a stored flow: any zero count gives null, the same result as
    // running out of memory. The caller owns the body and releases it with dr_rxflow_delete.
    if (numSlots == 0 || numInterfaces == 0 || numChannels == 0)
        return nullptr;

    auto* body = new (std::nothrow) dr_rxflow_body_t {};

    if (body != nullptr && ! allocateBodyArrays (*body, numSlots, numInterfaces, numChannels))
    {
        delete body;
        return nullptr;
    }

    return body;
}

void dr_rxflow_delete (dr_rxflow_body_t* body)
{
    if (body == nullptr)
        return;

    freeBodyArrays (*body);
    delete body;
}

// Both bodies must exist, while either output may be null. The field mask limits what is copied,
// and the status word has a mask of its own. The arrays keep their sizes, so entries beyond either
// capacity are not copied.
void dr_rxflow_merge (dr_rxflow_body_t* target, const dr_rxflow_body_t* source, uint32_t fieldMask,
                      uint32_t statusMask, uint32_t* changesOut, uint32_t* statusChangesOut)
{
    const uint32_t oldStatus = target->status;
    // Takes the masked bits from source and keeps the rest: old 0101, source 0011 and mask 0110
    // give 0010 | 0001 = 0011, and the status changes are 0110. The old value is saved first
    // because the report at the end compares against it.
    target->status = (source->status & statusMask) | (oldStatus & ~statusMask);

    uint32_t changes = 0;
    mergeFlag (target->flags, source->flags, DR_RXFLOW_FLAG_0, DR_RXFLOW_FIELD_FLAG_0, fieldMask, changes);
    mergeFlag (target->flags, source->flags, DR_RXFLOW_FLAG_1, DR_RXFLOW_FIELD_FLAG_1, fieldMask, changes);
    mergeName (target->name, source->name, DR_RXFLOW_FIELD_NAME, fieldMask, changes);

    // Two values share one bit, so a difference in either copies both.
    if ((fieldMask & DR_RXFLOW_FIELD_VALUES) != 0 && (target->value32 != source->value32 || target->value16 != source->value16))
    {
        target->value32 = source->value32;
        target->value16 = source->value16;
        changes |= DR_RXFLOW_FIELD_VALUES;
    }

    mergeValue (target->extraValue16, source->extraValue16, DR_RXFLOW_FIELD_EXTRA_VALUE, fieldMask, changes);
    mergeValue (target->extraValue32, source->extraValue32, DR_RXFLOW_FIELD_EXTRA_VALUE32, fieldMask, changes);

    if ((fieldMask & DR_RXFLOW_FIELD_TRANSPORT) != 0 && target->transportKind != source->transportKind)
    {
        target->transportKind = source->transportKind;
        target->media = source->media;
        changes |= DR_RXFLOW_FIELD_TRANSPORT;
    }

    mergeName (target->secondName, source->secondName, DR_RXFLOW_FIELD_SECOND_NAME, fieldMask, changes);
    mergeName (target->thirdName, source->thirdName, DR_RXFLOW_FIELD_THIRD_NAME, fieldMask, changes);
    // The counts come before the arrays, since mergeSlots and mergeInterfaces loop up to the
    // target's counts. In the other order, slots added by the source would be missed.
    mergeValue (target->numSlots, source->numSlots, DR_RXFLOW_FIELD_NUM_SLOTS, fieldMask, changes);
    mergeValue (target->numInterfaces, source->numInterfaces, DR_RXFLOW_FIELD_NUM_INTERFACES, fieldMask, changes);

    if ((fieldMask & DR_RXFLOW_FIELD_SLOTS) != 0)
        mergeSlots (*target, *source, changes);

    if ((fieldMask & DR_RXFLOW_FIELD_INTERFACES) != 0)
        mergeInterfaces (*target, *source, changes);

    if (changesOut != nullptr)
        *changesOut = changes;

    if (statusChangesOut != nullptr)
        *statusChangesOut = statusMask & (source->status ^ oldStatus);
}
