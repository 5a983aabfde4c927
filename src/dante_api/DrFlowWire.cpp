/*
 * Turns offsets in a received message into checked records, and resets or reports on behalf of the
 * flow sets. Offsets are resolved against the message and a lower bound before a byte is read, and
 * the outputs are cleared first, so a refused record leaves no values from an earlier one. The
 * owner calls at the end do nothing when the owner or its callback is null.
 */
#include "dante_api/DrFlowWire.h"

#include "dante_api/AudBytes.h"

#include <cstring>

namespace dante_api
{
    size_t bytesFrom (const dgcp_msg_t* message, const uint8_t* at)
    {
        const unsigned int length = dgcp_msg_length (message);

        // The end itself counts as outside, so a result above 0 is the number of bytes that can be
        // read from at: in a 40-byte message, at = bytes + 30 gives 10.
        if (at == nullptr || length == 0 || at < message->bytes || at >= message->bytes + length)
            return 0;

        return (size_t) (message->bytes + length - at);
    }

    bool readInterfaceRecord (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                              InterfaceRecord& record)
    {
        constexpr unsigned int recordSize = 8;
        record = {};

        if (offset == 0)
            return true;

        const auto* bytes = dgcp_msg_resolve (message, offset, lowerBound, 1, recordSize);

        if (bytes == nullptr)
            return false;

        // A record of another family still succeeds, with isIpv4 false and no address, so callers
        // must test isIpv4 and not just the result.
        if (bytes[1] == AUD_AF_INET)
        {
            record.isIpv4 = true;
            record.port = aud_read_be16 (bytes + 2);
            std::memcpy (&record.address, bytes + 4, sizeof (record.address));
        }

        return true;
    }

    bool decodeMedia (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound, dr_flow_media_t& media)
    {
        media = {};
        size_t size = 0;
        const auto* record = dgcp_msg_resolve_counted (message, offset, lowerBound, 1, 4, &size);

        if (record == nullptr)
            return false;

        const uint16_t flags = aud_read_be16 (record + 2);
        dr_flow_media_t read {};

        // Each flag's values must lie inside the record the count declares.
        const struct { uint16_t bit; size_t end; } needs[] = { { 1, 8 }, { 2, 16 }, { 4, 24 }, { 8, 28 } };

        // All flags are checked before a value is read: flags 5 need 24 bytes, so a 16-byte record
        // is refused even though its address would fit.
        for (const auto& need : needs)
            if ((flags & need.bit) != 0 && need.end > size)
                return false;

        if ((flags & 1) != 0)
            std::memcpy (&read.address, record + 4, sizeof (read.address));

        if ((flags & 2) != 0)
        {
            read.pair1[0] = aud_read_be32 (record + 8);
            read.pair1[1] = aud_read_be32 (record + 12);
        }

        if ((flags & 4) != 0)
        {
            read.pair2[0] = aud_read_be32 (record + 16);
            read.pair2[1] = aud_read_be32 (record + 20);
        }

        if ((flags & 8) != 0)
            read.value3 = aud_read_be32 (record + 24);

        media = read;
        return true;
    }

    void copyFlowName (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                       char (&destination)[DR_FLOW_NAME_SIZE])
    {
        // The copy's code is dropped: a refused name such as "=" is left empty and a long one is
        // cut, without failing the record.
        dr_flow_name_copy (destination, offset != 0 ? dgcp_msg_get_string (message, offset, lowerBound) : nullptr);
    }

    void clearRxFlowBody (dr_rxflow_body_t& body)
    {
        // Zeroing the body in place would lose its arrays, so pointers and capacities are carried
        // over while the counts go to 0.
        dr_rxflow_body_t cleared {};
        cleared.slotCapacity = body.slotCapacity;
        cleared.slots = body.slots;
        cleared.interfaceCapacity = body.interfaceCapacity;
        cleared.interfaces = body.interfaces;
        cleared.bitmapBytes = body.bitmapBytes;
        body = cleared;

        // Runs to the capacity because numSlots is already 0 here.
        for (uint16_t s = 0; s < body.slotCapacity; ++s)
            dr_channel_bitmap_clear (&body.slots[s]);

        for (uint16_t i = 0; i < body.interfaceCapacity; ++i)
            body.interfaces[i] = {};
    }

    void setOwnerError (const dr_flow_owner_t* owner, aud_error_t code, const char* message)
    {
        if (owner != nullptr && owner->setError != nullptr)
            owner->setError (owner->context, code, message);
    }

    void notifyOwner (const dr_flow_owner_t* owner, uint32_t flags)
    {
        if (owner != nullptr && owner->notifyChanged != nullptr)
            owner->notifyChanged (owner->context, flags);
    }
}
