/*
 * Decodes the transmit flow records of a routing message into a flow set. AddTxFlow checks a
 * record's counts against the set's and the owner's maxima and its size against the message, then
 * reuses the flow with the same id or takes the next free record, and fills it through the read
 * helpers. Records sit in one growing array whose slot and destination arrays survive a reset and
 * are used again. The two entry functions at the end give a caller the wire record behind a list
 * index.
 */
#include "dante_api/DrFlows.h"

#include "dante_api/ArcpFields.h"
#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DrFlowWire.h"

#include <cstdio>
#include <cstring>
#include <new>

using namespace dante_api;

namespace
{
    // The last fixed word, the slot count, is at byte 14, so the interface offsets start at 16.
    constexpr size_t txFixedSize = 16;
    constexpr size_t rxFixedSize = 20;
    constexpr uint16_t extraRecordRouterVersion = 0x2600;
    constexpr uint16_t txExtraMessageVersion = 0x2600;     // the message version must be above it
    constexpr uint16_t wireMediaKind = 3;

    /** The fields of the transmit extra record, each present from a field count on. */
    struct TxExtraField
    {
        enum : unsigned int
        {
            secondName = 4,
            thirdName = 6,
            value16 = 8,
            flowName = 10,
            value32 = 12,
            transportKind = 16,
            mediaRecord = 18
        };
    };

    // The count is in 16-bit words from the start of the record. The 4-byte value at 12 thus needs
    // 8 of them (8 * 2 = 16 >= 12 + 4); with 7 it counts as absent.
    bool hasField (uint8_t fieldCount, unsigned int offset, unsigned int width)
    {
        return (unsigned int) fieldCount * 2 >= offset + width;
    }

    /** Forgets a record's values but keeps its arrays for the next flow. */
    void resetTxFlow (dr_txflow_t& flow, dr_flow_owner_t* owner)
    {
        // The pointers are saved before the record is overwritten, or the arrays would leak.
        // interfaceCapacity goes with them as the real length of destinations.
        auto* slots = flow.slots;
        auto* destinations = flow.destinations;
        const auto interfaceCapacity = flow.interfaceCapacity;

        flow = {};
        flow.owner = owner;
        flow.slots = slots;
        flow.destinations = destinations;
        flow.interfaceCapacity = interfaceCapacity;
    }

    // Searches the counted records only: those behind them may still hold ids from before a reset,
    // which must not match.
    dr_txflow_t* findTxFlow (dr_flow_set_t* set, uint16_t id)
    {
        for (uint16_t i = 0; i < set->count; ++i)
            if (set->txFlows[i].id == id)
                return &set->txFlows[i];

        return nullptr;
    }

    /** Makes room for one more flow: 8 records when fewer than 5, else twice as many. */
    bool growTxFlows (dr_flow_set_t* set)
    {
        if (set->count < set->capacity)
            return true;

        // From an empty set the capacity runs 8, 16, 32 and so on up to 32768; the next doubling
        // gives 65536, which the 16-bit capacity cannot hold, so growth is refused there.
        const unsigned int capacity = set->capacity < 5 ? 8 : set->capacity * 2u;

        if (capacity > 0xFFFF)
            return false;

        auto* flows = new (std::nothrow) dr_txflow_t[capacity] {};

        if (flows == nullptr)
            return false;

        // The copy hands the slot and destination arrays to the new records, so just the old block
        // of records is deleted. Pointers to records taken before a growth dangle afterwards.
        for (uint16_t i = 0; i < set->capacity; ++i)
            flows[i] = set->txFlows[i];

        delete[] set->txFlows;
        set->txFlows = flows;
        set->capacity = (uint16_t) capacity;
        return true;
    }

    /** The slot and destination arrays, sized from the set's and device's maxima. */
    bool allocateTxArrays (dr_flow_set_t* set, dr_txflow_t& flow)
    {
        // Makes just the missing arrays, so a reused record keeps its own. If one allocation
        // fails, the other stays with the record for a later attempt or for dr_txflows_free.
        if (flow.slots == nullptr && set->maxSlots > 0)
            flow.slots = new (std::nothrow) dr_txchannel_t*[set->maxSlots] {};

        const uint16_t interfaces = set->owner->maxInterfaces;

        if (flow.destinations == nullptr && interfaces > 0)
        {
            flow.destinations = new (std::nothrow) dr_flow_destination_t[interfaces] {};
            flow.interfaceCapacity = flow.destinations != nullptr ? interfaces : 0;
        }

        // A maximum of 0 needs no array, so a null pointer counts as success then.
        return (flow.slots != nullptr || set->maxSlots == 0) && (flow.destinations != nullptr || interfaces == 0);
    }

    // A value the record is too short for stays at the 0 that resetTxFlow gave it; an offset that
    // is missing is passed on as 0.
    void readTxExtraRecord (dr_txflow_t& flow, const dgcp_msg_t* message, const uint8_t* extra, unsigned int lower)
    {
        const uint8_t fields = extra[0];
        const auto offsetAt = [extra, fields] (unsigned int at) -> unsigned int
        {
            return hasField (fields, at, 2) ? aud_read_be16 (extra + at) : 0;
        };

        copyFlowName (message, offsetAt (TxExtraField::secondName), lower, flow.secondName);
        copyFlowName (message, offsetAt (TxExtraField::thirdName), lower, flow.thirdName);
        copyFlowName (message, offsetAt (TxExtraField::flowName), lower, flow.name);

        if (hasField (fields, TxExtraField::value16, 2))
            flow.extraValue16 = aud_read_be16 (extra + TxExtraField::value16);

        if (hasField (fields, TxExtraField::value32, 4))
            flow.extraValue32 = aud_read_be32 (extra + TxExtraField::value32);

        const uint16_t kind = hasField (fields, TxExtraField::transportKind, 2)
                                  ? aud_read_be16 (extra + TxExtraField::transportKind) : 0;

        // Kinds 0 and 1, and a record too short to have the field, are plain; 3 also reads the
        // media record; 2 and anything from 4 up become other.
        if (kind < 2)
        {
            flow.transportKind = DR_FLOW_TRANSPORT_PLAIN;
        }
        else if (kind == wireMediaKind)
        {
            flow.transportKind = DR_FLOW_TRANSPORT_MEDIA;
            decodeMedia (message, offsetAt (TxExtraField::mediaRecord), lower, flow.media);
        }
        else
        {
            flow.transportKind = DR_FLOW_TRANSPORT_OTHER;
        }
    }

    void readTxSlots (dr_flow_set_t* set, dr_txflow_t& flow, const uint8_t* channelIds)
    {
        const auto* owner = set->owner;

        // Clears the whole array and not just numSlots entries, because a reused record may hold
        // channels of a longer flow. AddTxFlow has already checked numSlots against maxSlots.
        for (uint16_t j = 0; j < set->maxSlots; ++j)
            flow.slots[j] = nullptr;

        for (uint16_t j = 0; j < flow.numSlots; ++j)
        {
            const uint16_t id = aud_read_be16 (channelIds + 2 * j);

            // Id 0 leaves the slot null, as does an owner without a lookup function; the other
            // slots keep their positions.
            if (id != 0 && owner->getTxChannel != nullptr)
                flow.slots[j] = owner->getTxChannel (owner->context, id);
        }
    }

    void readTxDestinations (dr_txflow_t& flow, const dgcp_msg_t* message, const uint8_t* offsets, unsigned int lower)
    {
        for (uint16_t i = 0; i < flow.interfaceCapacity; ++i)
            flow.destinations[i] = {};

        // A reused array may have been sized under a smaller maximum than the one numInterfaces
        // was checked against, so the shorter length bounds the loop.
        const uint16_t count = flow.numInterfaces < flow.interfaceCapacity ? flow.numInterfaces : flow.interfaceCapacity;

        for (uint16_t i = 0; i < count; ++i)
        {
            InterfaceRecord record;

            // A record that cannot be read or is not IPv4 leaves a zeroed entry, so entry i still
            // belongs to interface offset i.
            if (readInterfaceRecord (message, aud_read_be16 (offsets + 2 * i), lower, record) && record.isIpv4)
                flow.destinations[i] = { record.address, record.port };
        }
    }

    // Works in two steps: the 2-byte list entry holds the record's offset, which is then resolved
    // with at least minSize bytes.
    const uint8_t* flowEntry (const dgcp_msg_t* message, unsigned int index, unsigned int minSize)
    {
        const auto* entry = dgcp_list_get_entry (message, index, 2);
        return entry != nullptr ? dgcp_list_resolve (message, aud_read_be16 (entry), 2, 1, minSize) : nullptr;
    }
}

//==============================================================================
dr_flow_set_t* dr_flow_set_new (dr_flow_owner_t* owner, uint32_t value, uint16_t maxSlots)
{
    if (owner == nullptr)
        return nullptr;

    auto* set = new (std::nothrow) dr_flow_set_t {};

    if (set != nullptr)
    {
        set->owner = owner;
        set->value = value;
        set->maxSlots = maxSlots;
    }

    return set;
}

// The counts and sizes are checked before the set changes, and a new flow is counted last, so a
// failed add of a new id leaves the visible flows as they were.
aud_error_t AddTxFlow (dr_flow_set_t* set, const uint8_t* wire, const dgcp_msg_t* message)
{
    if (set == nullptr || wire == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const size_t available = bytesFrom (message, wire);

    if (available < txFixedSize)
        return AUD_ERR_INVALIDDATA;

    auto* owner = set->owner;
    const uint16_t numInterfaces = aud_read_be16 (wire + 12);
    const uint16_t numSlots = aud_read_be16 (wire + 14);

    if (numSlots > set->maxSlots)
    {
        setOwnerError (owner, DR_ERR_CAPABILITIES_CHANGED, "AddTxFlow: NumSlots > MaxSlots");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    if (numInterfaces > owner->maxInterfaces)
    {
        setOwnerError (owner, DR_ERR_CAPABILITIES_CHANGED, "AddTxFlow: NumInterfaces > MaxInterfaces");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    // The two versions are compared differently: a router version of exactly 0x2600 is enough,
    // while the message's must be above it.
    const bool hasExtra = owner->routerVersion >= extraRecordRouterVersion
                          && aud_read_be16 (message->bytes) > txExtraMessageVersion;
    // With 2 interfaces and 4 slots the channel ids start at 16 + 4 = 20 and the extra record's
    // offset is at 20 + 8 = 28, so 28 bytes are needed, or 30 with that offset.
    const size_t idsAt = txFixedSize + 2u * numInterfaces;
    const size_t extraAt = idsAt + 2u * numSlots;

    if (extraAt + (hasExtra ? 2 : 0) > available)
        return AUD_ERR_INVALIDDATA;

    const uint16_t id = aud_read_be16 (wire);
    auto* flow = findTxFlow (set, id);
    const bool isNew = flow == nullptr;

    if (isNew)
    {
        if (! growTxFlows (set))
        {
            setOwnerError (owner, AUD_ERR_NOMEMORY, "AddTxFlow: No Memory");
            return AUD_ERR_NOMEMORY;
        }

        flow = &set->txFlows[set->count];
    }

    resetTxFlow (*flow, owner);

    if (! allocateTxArrays (set, *flow))
    {
        setOwnerError (owner, AUD_ERR_NOMEMORY, "AddTxFlow: No Memory");
        return AUD_ERR_NOMEMORY;
    }

    flow->id = id;
    flow->flowWord = aud_read_be16 (wire + 2);
    flow->value32 = aud_read_be32 (wire + 4);
    flow->value16 = aud_read_be16 (wire + 10);
    flow->numSlots = numSlots;
    flow->numInterfaces = numInterfaces;

    const unsigned int lower = dgcp_list_entries_end (message, 2);
    // An extra record that does not resolve is no error: the flow is then named by its id, so id 7
    // becomes "7", and is plain.
    const auto* extra = hasExtra ? dgcp_msg_resolve_counted (message, aud_read_be16 (wire + extraAt), lower, 1, 2)
                                 : nullptr;

    if (extra != nullptr)
    {
        readTxExtraRecord (*flow, message, extra, lower);
    }
    else
    {
        std::snprintf (flow->name, sizeof (flow->name), "%u", (unsigned int) id);
        flow->transportKind = DR_FLOW_TRANSPORT_PLAIN;
    }

    readTxSlots (set, *flow, wire + idsAt);
    readTxDestinations (*flow, message, wire + txFixedSize, lower);

    if (isNew)
        ++set->count;

    return AUD_SUCCESS;
}

void dr_txflows_reset (dr_flow_set_t* set)
{
    // The records and their arrays stay allocated for the next flows.
    if (set != nullptr)
        set->count = 0;
}

void dr_txflows_free (dr_flow_set_t* set)
{
    if (set == nullptr)
        return;

    // Goes over the capacity, since records behind the count can own arrays after a reset or a
    // failed add.
    for (uint16_t i = 0; i < set->capacity; ++i)
    {
        delete[] set->txFlows[i].slots;
        delete[] set->txFlows[i].destinations;
    }

    delete[] set->txFlows;
    delete set;
}

//==============================================================================
aud_error_t dr_flow_name_copy (char (&destination)[DR_FLOW_NAME_SIZE], const char* name)
{
    // The reference to an array keeps its length in the type, so sizeof gives the full destination
    // and not a pointer's size.
    return dr_name_check_copy (destination, sizeof (destination), name, DR_NAME_EMPTY_ON_ERROR | DR_NAME_CUT_LONG);
}

const uint8_t* dr_flow_entry_tx (const dgcp_msg_t* message, unsigned int index)
{
    return flowEntry (message, index, txFixedSize);
}

const uint8_t* dr_flow_entry_rx (const dgcp_msg_t* message, unsigned int index)
{
    return flowEntry (message, index, rxFixedSize);
}
