/*
 * Builds and parses packets made of a big-endian header, an optional option area and blocks that
 * hold arguments, a record and items named by 16-bit offsets. Writing only moves forward: the
 * packet is initialised, a block added, its record reserved, then its items appended, and adding
 * the next block ends the growth of the one before. Reading goes from dmsg_packet_open through
 * dmsg_first_block to the record readers, which follow offsets through dmsg_item so that one
 * outside the block is refused. Texts and arrays that are read stay in the packet's bytes, which
 * must outlive them.
 */
#include "dante_api/DmsgCodec.h"

#include "dante_api/AudErrors.h"
#include "dante_api/ConmonBodyView.h"

#include <algorithm>
#include <cstring>

using dante_api::readBigEndian16;
using dante_api::readBigEndian32;
using dante_api::writeBigEndian16;
using dante_api::writeBigEndian32;

namespace
{
    // The header's fields.
    constexpr size_t headerLengthAt = 0;
    constexpr size_t versionAt = 2;
    constexpr size_t headerWordAt = 4;
    constexpr size_t flagsAt = 6;
    constexpr size_t optionsOffsetAt = 7;
    constexpr uint8_t optionsOffset = 8;

    // The block header's fields.
    constexpr size_t blockLengthAt = 0;
    constexpr size_t blockTypeAt = 2;
    constexpr size_t argumentLengthAt = 4;
    constexpr size_t recordLengthAt = 6;
    constexpr size_t blockLengthMax = 0xFFFF;

    constexpr size_t optionAreaLargest = 252;       // the largest multiple of 4 an area may hold
    constexpr uint16_t reservedValue = 0xFFFF;
    constexpr aud_error_t identifierMismatch = AUD_ERR_HOSTUNREACH;

    // Records.
    constexpr size_t domainListSize = 8;
    // The part of an item that must be present whatever its flags: flags, id and label offset.
    constexpr size_t domainItemSize = 20;
    // A pair stored in one piece is a 2-byte length, then a full-size mask and a full-size value.
    constexpr size_t maskPairSize = 2 + 2 * DMSG_MASK_SIZE;
    constexpr size_t deviceRecordSize = 24;
    constexpr size_t deviceInfoSize = 8;
    constexpr size_t detailsSize = 8;
    constexpr size_t serviceEntrySize = 12;
    constexpr size_t arrayHeaderSize = 4;           // count, 2 bytes, then the offsets
    constexpr size_t deviceQuerySize = 32;

    constexpr const char* arcService = "_netaudio-arc._udp";
    constexpr const char* cmcService = "_netaudio-cmc._udp";
    constexpr const char* viaService = "_netaudio-via._tcp";

    size_t roundUp4 (size_t size)
    {
        // Adding 3 and clearing the two low bits gives the next multiple of 4: 5 becomes 8, while
        // 8 and 0 stay as they are.
        return (size + 3) & ~(size_t) 3;
    }

    bool isMultipleOf4 (size_t size)
    {
        return size % 4 == 0;
    }

    //==============================================================================
    uint16_t blockLength (const dmsg_block_writer_t* block)
    {
        // The length is read back from the packet and not cached in the block writer, so the
        // buffer alone says how far a block has grown.
        return readBigEndian16 (block->packet->buffer + block->blockAt + blockLengthAt);
    }

    /** True when nothing has been appended to the packet after this block. */
    bool isLastBlock (const dmsg_block_writer_t* block)
    {
        return block->blockAt + blockLength (block) == block->packet->used;
    }

    //==============================================================================
    /** A record or item of the block, with its fields read only when they lie
        within the block: "bytes from here to the block's end". */
    class Item
    {
    public:
        // The pointer must be null or lie within the owner's data, as dmsg_item returns it, or the
        // subtraction is meaningless.
        Item (const dmsg_block_t* owner, const uint8_t* at)
            : block (owner), start (at),
              available (at != nullptr ? (size_t) (owner->data + owner->length - at) : 0) {}

        bool isValid() const noexcept { return start != nullptr; }

        bool holds (size_t offset, size_t size) const noexcept
        {
            // The offset is tested first so that the subtraction cannot wrap. With 20 bytes
            // available, offset 18 with size 2 passes and offset 20 with size 2 does not.
            return offset <= available && size <= available - offset;
        }

        // These accessors check nothing. The caller must have covered the field by the size it
        // gave dmsg_item or by a call to holds.
        uint16_t be16 (size_t offset) const noexcept { return readBigEndian16 (start + offset); }
        uint32_t be32 (size_t offset) const noexcept { return readBigEndian32 (start + offset); }
        const uint8_t* at (size_t offset) const noexcept { return start + offset; }

        /** The string that the 16-bit offset at this field names. */
        const char* string (size_t field) const { return dmsg_string (block, be16 (field)); }

        /** The size bytes that the 16-bit offset at this field names. */
        const uint8_t* item (size_t field, size_t size) const { return dmsg_item (block, be16 (field), size); }

    private:
        const dmsg_block_t* block;
        const uint8_t* start;
        size_t available;
    };

    /** A name under the length limit, else null. */
    const char* shortName (const char* text)
    {
        // The limit is exclusive and leaves out the terminator: a text of exactly DMSG_NAME_LIMIT
        // characters is refused.
        return text != nullptr && std::strlen (text) < DMSG_NAME_LIMIT ? text : nullptr;
    }

    /** An array of 16-bit offsets: count, 2 bytes, then the offsets, all within the block. */
    const uint8_t* readOffsetArray (const dmsg_block_t* block, uint16_t offset, uint16_t* count)
    {
        // Two lookups are needed because the count that sets the array's size lies in the array
        // itself. A count of 3 asks for 4 + 6 = 10 bytes the second time.
        const auto* head = dmsg_item (block, offset, arrayHeaderSize);

        if (head == nullptr)
            return nullptr;

        *count = readBigEndian16 (head);
        // The count is already set if this lookup fails, so callers must go by the returned
        // pointer and not by the count.
        const auto* whole = dmsg_item (block, offset, arrayHeaderSize + 2 * (size_t) *count);
        return whole != nullptr ? whole + arrayHeaderSize : nullptr;
    }

    //==============================================================================
    void readMaskPair (const uint8_t* mask, const uint8_t* value, size_t length, dmsg_mask_pair_t* pair)
    {
        *pair = {};
        pair->length = (uint16_t) length;

        // With length 0 either pointer may be null, and memcpy must not get a null pointer even
        // for no bytes.
        if (length > 0)
        {
            std::memcpy (pair->mask, mask, length);
            std::memcpy (pair->value, value, length);
        }
    }

    // Picks one of three layouts from the flags. Without DMSG_DOMAIN_MASK the default pair is
    // used; with all bits of DMSG_DOMAIN_SPLIT_MASK set, mask and value have separate offsets;
    // otherwise one offset leads to a combined pair.
    aud_error_t readItemMask (const Item& item, uint16_t flags, dmsg_mask_pair_t* pair)
    {
        if ((flags & DMSG_DOMAIN_MASK) == 0)
        {
            dmsg_mask_pair_default (pair);
            return AUD_SUCCESS;
        }

        if ((flags & DMSG_DOMAIN_SPLIT_MASK) == DMSG_DOMAIN_SPLIT_MASK)
        {
            if (! item.holds (42, 6))
                return AUD_ERR_INVALIDDATA;

            // A longer length is cut to DMSG_MASK_SIZE, so the copies cannot overrun the pair's
            // arrays.
            const size_t length = std::min<size_t> (item.be16 (42), DMSG_MASK_SIZE);
            const auto* mask = item.item (44, length);
            const auto* value = item.item (46, length);

            // With length 0 the two offsets may be 0 or out of range, since no byte is read
            // through them.
            if (length > 0 && (mask == nullptr || value == nullptr))
                return AUD_ERR_INVALIDDATA;

            readMaskPair (mask, value, length, pair);
            return AUD_SUCCESS;
        }

        if (! item.holds (40, 2))
            return AUD_ERR_INVALIDDATA;

        const auto* bytes = item.item (40, maskPairSize);

        if (bytes == nullptr)
            return AUD_ERR_INVALIDDATA;

        const size_t length = std::min<size_t> (readBigEndian16 (bytes), DMSG_MASK_SIZE);
        // The value starts after the full mask field, not after the bytes in use, so a short
        // length does not move it.
        readMaskPair (bytes + 2, bytes + 2 + DMSG_MASK_SIZE, length, pair);
        return AUD_SUCCESS;
    }

    //==============================================================================
    aud_error_t readDetails (const dmsg_block_t* block, uint16_t offset, dmsg_device_details_t* details)
    {
        // The first 8 bytes, flags and three offsets, must be present whatever the flags say.
        // Fields past them are bounds-checked only when their flag is set, and a flagged field
        // that cannot be read fails the whole record.
        const Item item (block, dmsg_item (block, offset, detailsSize));

        if (! item.isValid())
            return AUD_ERR_INVALIDDATA;

        details->flags = item.be16 (0);
        const auto flags = details->flags;

        if ((flags & DMSG_DETAIL_TEXT) != 0)
            if ((details->text = shortName (item.string (2))) == nullptr)
                return AUD_ERR_INVALIDDATA;

        if ((flags & DMSG_DETAIL_FIRST_BYTES) != 0)
        {
            const auto* bytes = item.item (4, sizeof (details->firstBytes));

            if (bytes == nullptr)
                return AUD_ERR_INVALIDDATA;

            std::memcpy (details->firstBytes, bytes, sizeof (details->firstBytes));
        }

        if ((flags & DMSG_DETAIL_SECOND_BYTES) != 0)
        {
            const auto* bytes = item.item (6, sizeof (details->secondBytes));

            if (bytes == nullptr)
                return AUD_ERR_INVALIDDATA;

            std::memcpy (details->secondBytes, bytes, sizeof (details->secondBytes));
        }

        if ((flags & DMSG_DETAIL_SIX_BYTES) != 0)
        {
            // Offset 8 lies just past the guaranteed 8 bytes, so the field itself is tested before
            // its offset is read.
            const auto* bytes = item.holds (8, 2) ? item.item (8, 6) : nullptr;

            if (bytes == nullptr)
                return AUD_ERR_INVALIDDATA;

            // The bytes 01 02 03 04 05 06 give the number 0x01020304 and the short 0x0506. The
            // cast before the shift keeps a set high bit from overflowing a signed int.
            details->sixByteNumber = ((uint32_t) readBigEndian16 (bytes) << 16) | readBigEndian16 (bytes + 2);
            details->sixByteShort = readBigEndian16 (bytes + 4);
        }

        if ((flags & DMSG_DETAIL_STATE) != 0)
        {
            if (! item.holds (11, 1))
                return AUD_ERR_INVALIDDATA;

            // Only the low four bits count: 0x12 gives state 2, while 0x13 gives 3, which lies
            // outside 0 to 2 and becomes DMSG_STATE_UNKNOWN.
            const uint8_t state = *item.at (11) & 0x0F;
            details->state = state <= 2 ? state : DMSG_STATE_UNKNOWN;
        }

        if ((flags & DMSG_DETAIL_FIRST_VALUE) != 0)
        {
            if (! item.holds (12, 4))
                return AUD_ERR_INVALIDDATA;

            details->firstValue = item.be32 (12);
        }

        if ((flags & DMSG_DETAIL_SECOND_VALUE) != 0)
        {
            if (! item.holds (16, 4))
                return AUD_ERR_INVALIDDATA;

            details->secondValue = item.be32 (16);
        }

        return AUD_SUCCESS;
    }

    /** Reads one service entry and keeps it when it is the first of its kind. */
    aud_error_t readService (const dmsg_block_t* block, uint16_t offset, dmsg_device_record_t* record)
    {
        const Item item (block, dmsg_item (block, offset, serviceEntrySize));

        if (! item.isValid())
            return AUD_ERR_INVALIDDATA;

        const auto flags = item.be16 (0);
        dmsg_service_t service {};

        if ((flags & DMSG_SERVICE_NAME) != 0)
            if ((service.name = item.string (2)) == nullptr)
                return AUD_ERR_INVALIDDATA;

        if ((flags & DMSG_SERVICE_TXT) != 0)
        {
            // The length comes first because the lookup must prove that the whole text lies in the
            // block. A length of 0 still needs a valid offset.
            service.txtLength = item.be16 (6);

            if ((service.txt = item.item (4, service.txtLength)) == nullptr)
                return AUD_ERR_INVALIDDATA;
        }

        if ((flags & DMSG_SERVICE_PORT) != 0)
            service.port = item.be16 (8);

        // An entry without a name is accepted but cannot be matched to a kind, and the strcmp
        // below needs a name.
        if (service.name == nullptr)
            return AUD_SUCCESS;

        // Each row ties a service name to the flag that marks it as found and the slot that
        // receives it. The slots point into this record, so the table is built on each call.
        const struct { const char* name; uint32_t flag; dmsg_service_t* kept; } kinds[] = {
            { arcService, DMSG_SERVICE_ARC, &record->arc },
            { cmcService, DMSG_SERVICE_CMC, &record->cmc },
            { viaService, DMSG_SERVICE_VIA, &record->via }
        };

        for (const auto& kind : kinds)
        {
            // The flag test lets the first entry of a kind win: a second one with another port
            // changes nothing. Names must match exactly, case included.
            if ((record->services & kind.flag) == 0 && std::strcmp (service.name, kind.name) == 0)
            {
                *kind.kept = service;
                record->services |= kind.flag;
            }
        }

        return AUD_SUCCESS;
    }

    // Follows the info item to the record's name, details and services. The name is required,
    // while the other two are read only when flagged, and one unreadable service entry fails the
    // whole call.
    aud_error_t readDeviceInfo (const dmsg_block_t* block, uint16_t offset, dmsg_device_record_t* record)
    {
        const Item info (block, dmsg_item (block, offset, deviceInfoSize));

        if (! info.isValid())
            return AUD_ERR_INVALIDDATA;

        if ((record->name = shortName (info.string (0))) == nullptr)
            return AUD_ERR_INVALIDDATA;

        record->infoFlags = info.be16 (2);

        if ((record->infoFlags & DMSG_INFO_DETAILS) != 0)
            if (const auto error = readDetails (block, info.be16 (4), &record->details))
                return error;

        if ((record->infoFlags & DMSG_INFO_SERVICES) != 0)
        {
            uint16_t count = 0;
            const auto* offsets = readOffsetArray (block, info.be16 (6), &count);

            if (offsets == nullptr)
                return AUD_ERR_INVALIDDATA;

            for (uint16_t i = 0; i < count; ++i)
                if (const auto error = readService (block, readBigEndian16 (offsets + 2 * i), record))
                    return error;
        }

        return AUD_SUCCESS;
    }
}

//==============================================================================
aud_error_t dmsg_packet_init (dmsg_packet_writer_t* writer, uint8_t* buffer, size_t capacity)
{
    // The writer keeps the caller's buffer, and block writers keep a pointer to the writer, so
    // both must stay in place until the packet is complete.
    if (writer == nullptr || buffer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (capacity < DMSG_PACKET_HEADER_SIZE)
        return AUD_ERR_NOMEMORY;

    *writer = { buffer, capacity, DMSG_PACKET_HEADER_SIZE };
    writeBigEndian16 (buffer + headerLengthAt, (uint16_t) DMSG_PACKET_HEADER_SIZE);
    writeBigEndian16 (buffer + versionAt, DMSG_VERSION);
    writeBigEndian16 (buffer + headerWordAt, DMSG_HEADER_WORD);
    // Zero means that no kind is chosen yet, which lets dmsg_packet_set_kind set one later. Zero
    // in the next byte means that there is no option area.
    buffer[flagsAt] = 0;
    buffer[optionsOffsetAt] = 0;
    return AUD_SUCCESS;
}

// Does the work of dmsg_packet_init and also reserves an option area inside the header for
// dmsg_options_write. The area must be reserved now, because the first block goes directly after
// the header.
aud_error_t dmsg_packet_init_options (dmsg_packet_writer_t* writer, uint8_t* buffer, size_t capacity,
                                      size_t optionBytes)
{
    if (! isMultipleOf4 (optionBytes) || optionBytes > optionAreaLargest)
        return AUD_ERR_INVALIDPARAMETER;

    if (const auto error = dmsg_packet_init (writer, buffer, capacity))
        return error;

    if (capacity - writer->used < optionBytes)
        return AUD_ERR_NOMEMORY;

    // The zeros matter: a zero length byte is what ends the option list for both
    // dmsg_options_write and dmsg_options_read.
    std::memset (buffer + writer->used, 0, optionBytes);
    writer->used += optionBytes;
    // The header length takes in the area, so 16 option bytes move the first block 16 bytes
    // further on.
    writeBigEndian16 (buffer + headerLengthAt, (uint16_t) writer->used);
    buffer[optionsOffsetAt] = optionsOffset;
    return AUD_SUCCESS;
}

// A packet has one kind. The first nonzero kind is stored, repeating it succeeds, and a different
// one returns false and leaves the header unchanged. Kind 0 succeeds only while none is stored.
bool dmsg_packet_set_kind (dmsg_packet_writer_t* writer, uint8_t kind)
{
    if (writer == nullptr || writer->buffer == nullptr || kind > DMSG_KIND_MASK)
        return false;

    auto& flags = writer->buffer[flagsAt];
    const uint8_t current = flags & DMSG_KIND_MASK;

    if (current == 0)
    {
        flags = (uint8_t) (flags | kind);
        return true;
    }

    return current == kind;
}

aud_error_t dmsg_add_block (dmsg_packet_writer_t* writer, dmsg_block_writer_t* block, uint16_t type,
                            uint16_t argLength)
{
    if (writer == nullptr || writer->buffer == nullptr || block == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The length covers the padding of odd arguments, so the block stays a multiple of 4.
    const size_t size = roundUp4 (DMSG_BLOCK_HEADER_SIZE + argLength);

    // The size is tested before it is cut to 16 bits; an argLength of 0xFFFE would otherwise wrap
    // to a small block length.
    if (size > blockLengthMax || writer->capacity - writer->used < size)
        return AUD_ERR_NOMEMORY;

    auto* at = writer->buffer + writer->used;
    std::memset (at, 0, size);
    writeBigEndian16 (at + blockLengthAt, (uint16_t) size);
    writeBigEndian16 (at + blockTypeAt, type);
    // The argument length is stored unrounded: 5 bytes stay 5 here while the block makes room for
    // 8. Such a block cannot take a record, as dmsg_block_set_record wants a multiple of 4.
    writeBigEndian16 (at + argumentLengthAt, argLength);
    writeBigEndian16 (at + recordLengthAt, 0);

    *block = { writer, writer->used, 0 };
    writer->used += size;
    return AUD_SUCCESS;
}

// Adds a block whose 4 argument bytes are a 16-bit value and two zeros. The kind is settled first,
// so a packet already marked with another kind gets no block.
aud_error_t dmsg_add_value_block (dmsg_packet_writer_t* writer, dmsg_block_writer_t* block, uint16_t type,
                                  uint16_t value, uint8_t kind)
{
    if (writer == nullptr || writer->buffer == nullptr || block == nullptr || (kind != 2 && kind != 3))
        return AUD_ERR_INVALIDPARAMETER;

    if (! dmsg_packet_set_kind (writer, kind))
        return AUD_ERR_INVALIDDATA;

    if (const auto error = dmsg_add_block (writer, block, type, 4))
        return error;

    writeBigEndian16 (writer->buffer + block->blockAt + DMSG_BLOCK_HEADER_SIZE, value);
    return AUD_SUCCESS;
}

// Extends the last block by size bytes, zeroed and rounded up to 4, and reports their start
// relative to the block. With a block length of 44, asking for 6 bytes gives offset 44 and a new
// length of 52.
uint8_t* dmsg_block_alloc (dmsg_block_writer_t* block, uint16_t* offset, size_t size)
{
    if (offset != nullptr)
        *offset = 0;

    // New bytes come from the packet's end, so growing an earlier block would make its length take
    // in the block after it.
    if (block == nullptr || block->packet == nullptr || offset == nullptr || size == 0 || ! isLastBlock (block))
        return nullptr;

    auto* writer = block->packet;
    const size_t length = blockLength (block);
    const size_t added = roundUp4 (size);

    // Holding the grown length to 0xFFFF also keeps each offset handed out within 16 bits.
    if (added > blockLengthMax - length || writer->capacity - writer->used < added)
        return nullptr;

    auto* at = writer->buffer + writer->used;
    std::memset (at, 0, added);
    writer->used += added;
    writeBigEndian16 (writer->buffer + block->blockAt + blockLengthAt, (uint16_t) (length + added));
    *offset = (uint16_t) length;
    return at;
}

// On success the offset is ready to be stored in a record. Null data leaves *offset untouched,
// while a failed allocation sets it to 0, which dmsg_item treats as no item.
uint8_t* dmsg_block_add_data (dmsg_block_writer_t* block, uint16_t* offset, const void* data, size_t size)
{
    if (data == nullptr)
        return nullptr;

    auto* at = dmsg_block_alloc (block, offset, size);

    if (at != nullptr)
        std::memcpy (at, data, size);

    return at;
}

uint8_t* dmsg_block_add_string (dmsg_block_writer_t* block, uint16_t* offset, const char* text)
{
    // The terminator is stored too, since dmsg_string refuses text without one: "abc" takes 4
    // bytes, while "abcd" takes 5 and is padded to 8.
    return text != nullptr ? dmsg_block_add_data (block, offset, text, std::strlen (text) + 1) : nullptr;
}

// Reserves the block's one record, zeroed. Call it before any item is appended; a second call, or
// one after an append, returns AUD_ERR_INVALIDSTATE.
aud_error_t dmsg_block_set_record (dmsg_block_writer_t* block, size_t size)
{
    if (block == nullptr || block->packet == nullptr || size == 0)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* header = block->packet->buffer + block->blockAt;
    const size_t argLength = readBigEndian16 (header + argumentLengthAt);

    // The record must follow the arguments directly, where readers look for it.
    if (block->recordAt != 0 || ! isMultipleOf4 (argLength)
         || blockLength (block) != DMSG_BLOCK_HEADER_SIZE + argLength)
        return AUD_ERR_INVALIDSTATE;

    uint16_t offset = 0;

    // This also fails when another block has been added since, so AUD_ERR_NOMEMORY does not always
    // mean a full buffer.
    if (dmsg_block_alloc (block, &offset, size) == nullptr)
        return AUD_ERR_NOMEMORY;

    // The rounded size is stored because dmsg_block_open wants a multiple of 4 in aligned blocks;
    // a 6-byte record is announced as 8.
    writeBigEndian16 (block->packet->buffer + block->blockAt + recordLengthAt, (uint16_t) roundUp4 (size));
    // Counted from the packet's start, unlike item offsets. The packet header comes first, so a
    // real record is never at 0 and 0 can stand for none.
    block->recordAt = block->blockAt + offset;
    return AUD_SUCCESS;
}

uint8_t* dmsg_block_record (const dmsg_block_writer_t* block)
{
    return block != nullptr && block->packet != nullptr && block->recordAt != 0
               ? block->packet->buffer + block->recordAt
               : nullptr;
}

aud_error_t dmsg_block_put_u32 (dmsg_block_writer_t* block, uint32_t value)
{
    if (const auto error = dmsg_block_set_record (block, 4))
        return error;

    writeBigEndian32 (dmsg_block_record (block), value);
    return AUD_SUCCESS;
}

// Writes a fixed 32-byte record, then appends the name and data and stores their offsets in it. A
// missing or overlong name is found before anything is written, but a later append that fails is
// not rolled back.
aud_error_t dmsg_block_put_device_query (dmsg_block_writer_t* block, const dmsg_device_query_t* query)
{
    if (block == nullptr || query == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const bool withName = (query->flags & DMSG_QUERY_NAME) != 0;

    if (withName && query->name == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (withName && shortName (query->name) == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (const auto error = dmsg_block_set_record (block, deviceQuerySize))
        return error;

    // The pointer stays good through the appends below, because the buffer is never moved.
    auto* record = dmsg_block_record (block);
    std::memcpy (record, query->id, DMSG_ID_SIZE);
    writeBigEndian32 (record + 16, query->value);
    writeBigEndian16 (record + 20, (uint16_t) (query->kind & DMSG_KIND_MASK));
    // The flags tell a reader which fields from byte 24 on are filled; the rest keep their zeros
    // from the allocation.
    writeBigEndian16 (record + 22, query->flags);

    uint16_t offset = 0;

    if (withName)
    {
        if (dmsg_block_add_string (block, &offset, query->name) == nullptr)
            return AUD_ERR_NOMEMORY;

        writeBigEndian16 (record + 24, offset);
    }

    if ((query->flags & DMSG_QUERY_DATA) != 0)
    {
        if (dmsg_block_add_data (block, &offset, query->data, sizeof (query->data)) == nullptr)
            return AUD_ERR_NOMEMORY;

        writeBigEndian16 (record + 26, offset);
    }

    if ((query->flags & DMSG_QUERY_NUMBER) != 0)
        writeBigEndian16 (record + 28, query->number);

    return AUD_SUCCESS;
}

// Adds two address options to the area reserved by dmsg_packet_init_options; a packet without an
// area gets AUD_ERR_NOMEMORY. Only header bytes are touched, so it may run before or after blocks
// are added.
aud_error_t dmsg_options_write (dmsg_packet_writer_t* writer, const dmsg_address_t* first,
                                const dmsg_address_t* second)
{
    if (writer == nullptr || writer->buffer == nullptr || first == nullptr || second == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* buffer = writer->buffer;
    const size_t end = readBigEndian16 (buffer + headerLengthAt);
    size_t at = buffer[optionsOffsetAt];

    if (at == 0)
        return AUD_ERR_NOMEMORY;

    // Each option starts with its own length, so this steps over those already written and stops
    // at the first zero byte.
    while (at < end && buffer[at] != 0)
        at += buffer[at];

    // Both options must fit or neither is written. The first test is needed because a large length
    // byte can carry the walk past the end, where the subtraction would wrap.
    if (at > end || end - at < 2 * DMSG_OPTION_SIZE)
        return AUD_ERR_NOMEMORY;

    const struct { uint8_t type; const dmsg_address_t* address; } options[] = {
        { DMSG_OPTION_FIRST_ADDRESS, first },
        { DMSG_OPTION_SECOND_ADDRESS, second }
    };

    for (const auto& option : options)
    {
        auto* bytes = writer->buffer + at;
        bytes[0] = (uint8_t) DMSG_OPTION_SIZE;
        bytes[1] = option.type;
        // The identifier goes out as two halves, 0x12345678 as 0x1234 then 0x5678, which
        // dmsg_options_read joins again.
        writeBigEndian16 (bytes + 2, (uint16_t) (option.address->identifier >> 16));
        writeBigEndian16 (bytes + 4, (uint16_t) option.address->identifier);
        writeBigEndian16 (bytes + 6, option.address->value);
        at += DMSG_OPTION_SIZE;
    }

    return AUD_SUCCESS;
}

//==============================================================================
aud_error_t dmsg_packet_open (dmsg_packet_t* packet, const void* data, size_t length)
{
    // Only the header's size and length are checked here; dmsg_first_block tests the version and
    // dmsg_options_read the option area. The packet keeps a pointer to the data and copies no
    // payload.
    if (packet == nullptr || data == nullptr || length == 0)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* bytes = static_cast<const uint8_t*> (data);

    if (length < DMSG_PACKET_HEADER_SIZE)
        return AUD_ERR_INVALIDDATA;

    const uint16_t headerLength = readBigEndian16 (bytes + headerLengthAt);

    if (headerLength < DMSG_PACKET_HEADER_SIZE || headerLength > length)
        return AUD_ERR_INVALIDDATA;

    *packet = { bytes, length, headerLength, readBigEndian16 (bytes + versionAt),
                readBigEndian16 (bytes + headerWordAt), bytes[flagsAt], bytes[optionsOffsetAt] };
    return AUD_SUCCESS;
}

aud_error_t dmsg_first_block (const dmsg_packet_t* packet, dmsg_block_t* block)
{
    if (packet == nullptr || packet->data == nullptr || block == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (packet->version != DMSG_VERSION)
        return AUD_ERR_INVALIDDATA;

    // The first block starts on a 4-byte boundary, so a header length of 10 puts it at 12.
    const size_t at = roundUp4 (packet->headerLength);

    // Up to four bytes after the header count as no block, while five to seven go on and fail in
    // dmsg_block_open. The test also catches a rounded start beyond the end of the data.
    if (at + 4 >= packet->length)
        return AUD_ERR_NOTFOUND;

    return dmsg_block_open (block, packet->data + at, packet->length - at);
}

// Checks the block's lengths against the bytes left and against each other before filling *block,
// so readers can use the argument and record ranges directly.
aud_error_t dmsg_block_open (dmsg_block_t* block, const void* data, size_t bytesLeft)
{
    if (block == nullptr || data == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* bytes = static_cast<const uint8_t*> (data);

    if (bytesLeft < DMSG_BLOCK_HEADER_SIZE)
        return AUD_ERR_INVALIDDATA;

    const uint16_t length = readBigEndian16 (bytes + blockLengthAt);
    const uint16_t type = readBigEndian16 (bytes + blockTypeAt);
    const uint16_t argLength = readBigEndian16 (bytes + argumentLengthAt);
    const uint16_t recordLength = readBigEndian16 (bytes + recordLengthAt);
    const bool aligned = type != DMSG_BLOCK_UNALIGNED;

    if (! isMultipleOf4 (length) || length < DMSG_BLOCK_HEADER_SIZE || length > bytesLeft)
        return AUD_ERR_INVALIDDATA;

    // A block of type DMSG_BLOCK_UNALIGNED may have arguments and a record of any length, but its
    // total length must still be a multiple of 4.
    if (aligned && (! isMultipleOf4 (argLength) || ! isMultipleOf4 (recordLength)))
        return AUD_ERR_INVALIDDATA;

    // The sum needs more than 16 bits: 0x8000 of arguments and 0x8000 of record would otherwise
    // add up to nothing and pass the test below.
    const size_t used = DMSG_BLOCK_HEADER_SIZE + (size_t) argLength + recordLength;

    if (length < used)
        return AUD_ERR_INVALIDDATA;

    const auto* arguments = bytes + DMSG_BLOCK_HEADER_SIZE;
    const auto* record = arguments + argLength;

    *block = { bytes, length, type, argLength, recordLength, arguments,
               recordLength != 0 ? record : nullptr, record + recordLength, length - used };
    return AUD_SUCCESS;
}

// Turns a stored offset into a pointer if the whole range lies after the arguments and within the
// block, else returns null. Offset 0 means no item.
const uint8_t* dmsg_item (const dmsg_block_t* block, uint16_t offset, size_t size)
{
    if (block == nullptr || block->data == nullptr || offset == 0)
        return nullptr;

    const size_t recordAt = DMSG_BLOCK_HEADER_SIZE + (size_t) block->argumentLength;

    // Comparing the offset with the length first keeps the subtraction from wrapping. In a 44-byte
    // block, offset 40 allows size 4 but not 5, and offset 44 allows only size 0.
    if (offset < recordAt || offset > block->length || size > (size_t) block->length - offset)
        return nullptr;

    return block->data + offset;
}

const char* dmsg_string (const dmsg_block_t* block, uint16_t offset)
{
    const auto* start = dmsg_item (block, offset, 0);

    // Size 0 proves only the start, so the terminator is searched for up to the block's end and no
    // further.
    if (start == nullptr || std::memchr (start, 0, (size_t) block->length - offset) == nullptr)
        return nullptr;

    return reinterpret_cast<const char*> (start);
}

// Collects the kind and the two address options from the header. AUD_ERR_NOTFOUND means that no
// first address was met; the kind and a second address are filled in even then.
aud_error_t dmsg_options_read (const dmsg_packet_t* packet, dmsg_options_t* options)
{
    if (packet == nullptr || packet->data == nullptr || options == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *options = {};
    options->kind = packet->flags & DMSG_KIND_MASK;

    const size_t begin = packet->optionsAt;
    const size_t end = packet->headerLength;

    if (begin != 0)
    {
        if (begin < DMSG_PACKET_HEADER_SIZE || ! isMultipleOf4 (begin) || begin > end
             || end - begin > DMSG_OPTION_AREA_MAX)
            return AUD_ERR_INVALIDDATA;

        for (size_t at = begin; at < end;)
        {
            const size_t length = packet->data[at];

            // A zero length ends the list; stepping by it would also keep the loop in place for
            // good.
            if (length == 0)
                break;

            if (! isMultipleOf4 (length) || length > end - at)
                return AUD_ERR_INVALIDDATA;

            const uint8_t type = length >= 2 ? packet->data[at + 1] : 0;
            const bool addressing = type == DMSG_OPTION_FIRST_ADDRESS || type == DMSG_OPTION_SECOND_ADDRESS;

            // Options of other types are skipped by their length, so only address options must be
            // long enough for these fields.
            if (addressing && length < DMSG_OPTION_SIZE)
                return AUD_ERR_INVALIDDATA;

            if (addressing)
            {
                const auto* bytes = packet->data + at;
                const dmsg_address_t address { ((uint32_t) readBigEndian16 (bytes + 2) << 16) | readBigEndian16 (bytes + 4),
                                               readBigEndian16 (bytes + 6) };
                const bool first = type == DMSG_OPTION_FIRST_ADDRESS;
                bool& has = first ? options->hasFirst : options->hasSecond;

                // The first option of each type wins; a duplicate must still be well formed but
                // changes nothing.
                if (! has)
                {
                    has = true;
                    (first ? options->first : options->second) = address;
                }
            }

            at += length;
        }
    }

    return options->hasFirst ? AUD_SUCCESS : AUD_ERR_NOTFOUND;
}

// Weighs the packet's addresses against the receiver's own and sets *value only on success. With
// own identifier 7, own value 5 and wildcard 0, a first address of {9, 3} gives 0, {7, 3} gives 3
// and {7, 5} is refused.
aud_error_t dmsg_check_addressing (const dmsg_packet_t* packet, uint32_t ownIdentifier, uint16_t ownValue,
                                   uint16_t wildcardValue, uint16_t* value)
{
    if (value == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dmsg_options_t options;

    if (const auto error = dmsg_options_read (packet, &options))
        return error;

    const auto& first = options.first;

    if (first.value == reservedValue)
        return AUD_ERR_INVALIDDATA;

    uint16_t result = first.value;

    // A receiver whose own value is the wildcard takes the value in the packet. It needs a nonzero
    // identifier there, but compares it only if it has one of its own.
    if (ownValue == wildcardValue)
    {
        if (first.identifier == 0)
            return AUD_ERR_INVALIDDATA;

        if (ownIdentifier != 0 && first.identifier != ownIdentifier)
            return identifierMismatch;
    }
    else
    {
        // Identifier 0 counts as a match here, while the branch above refuses it.
        if (first.identifier != 0 && first.identifier != ownIdentifier)
            result = wildcardValue;
        else if (first.value == ownValue)
            return AUD_ERR_INVALIDDATA;

        const auto& second = options.second;

        // The second address matters only for kind 2. A zero field in it fits any receiver; a
        // nonzero one must equal the receiver's own.
        if (options.hasSecond && options.kind == 2
             && ((second.identifier != 0 && second.identifier != ownIdentifier)
                 || (second.value != 0 && second.value != ownValue)))
            return AUD_ERR_INVALIDDATA;
    }

    *value = result;
    return AUD_SUCCESS;
}

aud_error_t dmsg_read_domain_list (const dmsg_block_t* block, dmsg_domain_list_t* list)
{
    if (block == nullptr || block->data == nullptr || list == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *list = {};

    if (block->record == nullptr || block->recordLength < domainListSize)
        return AUD_ERR_INVALIDDATA;

    const auto* record = block->record;
    list->flags = readBigEndian16 (record);

    // An array with count 0 is accepted, as a non-null pointer is what marks success.
    if ((list->flags & DMSG_DOMAIN_LIST_ARRAY) != 0)
        if ((list->itemOffsets = readOffsetArray (block, readBigEndian16 (record + 2), &list->count)) == nullptr)
            return AUD_ERR_INVALIDDATA;

    if ((list->flags & DMSG_DOMAIN_LIST_RANGE) != 0)
    {
        list->firstIndex = readBigEndian16 (record + 4);
        list->lastIndex = readBigEndian16 (record + 6);
    }

    return AUD_SUCCESS;
}

uint16_t dmsg_domain_list_item_offset (const dmsg_domain_list_t* list, uint16_t i)
{
    // The 0 returned for a bad index is an offset that dmsg_item refuses, so passing it on to
    // dmsg_read_domain_item gives AUD_ERR_INVALIDDATA.
    if (list == nullptr || list->itemOffsets == nullptr || i >= list->count)
        return 0;

    return readBigEndian16 (list->itemOffsets + 2 * (size_t) i);
}

aud_error_t dmsg_read_domain_item (const dmsg_block_t* block, uint16_t offset, dmsg_domain_item_t* out)
{
    if (block == nullptr || block->data == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *out = {};
    // The mask starts as the default pair and not as zeros, so it is usable even when the item
    // carries none.
    dmsg_mask_pair_default (&out->mask);

    const Item item (block, dmsg_item (block, offset, domainItemSize));

    if (! item.isValid())
        return AUD_ERR_INVALIDDATA;

    const auto flags = item.be16 (0);
    out->flags = flags;

    if ((flags & DMSG_DOMAIN_ID) != 0)
        std::memcpy (out->id, item.at (2), DMSG_ID_SIZE);

    if ((flags & DMSG_DOMAIN_LABEL) != 0)
        if ((out->label = item.string (18)) == nullptr)
            return AUD_ERR_INVALIDDATA;

    if ((flags & DMSG_DOMAIN_INDEX) != 0)
    {
        // Fields from byte 20 on lie past the size checked above, so each needs its own test. The
        // limit is the block's end, as an item carries no length of its own.
        if (! item.holds (20, 2))
            return AUD_ERR_INVALIDDATA;

        out->index = item.be16 (20);
    }

    if ((flags & DMSG_DOMAIN_VALUE) != 0)
    {
        if (! item.holds (22, 2))
            return AUD_ERR_INVALIDDATA;

        out->value = item.be16 (22);
    }

    if ((flags & DMSG_DOMAIN_SECOND_ID) != 0)
    {
        if (! item.holds (24, DMSG_ID_SIZE))
            return AUD_ERR_INVALIDDATA;

        std::memcpy (out->secondId, item.at (24), DMSG_ID_SIZE);
    }

    if (const auto error = readItemMask (item, flags, &out->mask))
        return error;

    if ((flags & DMSG_DOMAIN_SECOND_TEXT) != 0)
        if (! item.holds (48, 2) || (out->secondText = item.string (48)) == nullptr)
            return AUD_ERR_INVALIDDATA;

    return AUD_SUCCESS;
}

// Reads the fixed 24-byte part and, when DMSG_DEVICE_INFO is set, follows the offset at byte 22 to
// the name, details and services. After an error, out may hold the fields read so far.
aud_error_t dmsg_read_device_record (const dmsg_block_t* block, dmsg_device_record_t* out)
{
    if (block == nullptr || block->data == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *out = {};

    if (block->record == nullptr || block->recordLength < deviceRecordSize)
        return AUD_ERR_INVALIDDATA;

    const auto* record = block->record;
    std::memcpy (out->id, record, DMSG_ID_SIZE);
    out->value = readBigEndian32 (record + 16);
    out->flags = readBigEndian16 (record + 20);

    if ((out->flags & DMSG_DEVICE_INFO) != 0)
        return readDeviceInfo (block, readBigEndian16 (record + 22), out);

    return AUD_SUCCESS;
}

//==============================================================================
void dmsg_mask_pair_default (dmsg_mask_pair_t* pair)
{
    // The default mask covers 27 bits, three full bytes and the low three bits of the fourth. Its
    // value is zero, so it matches any pair whose masked value is zero.
    if (pair != nullptr)
        *pair = { (uint16_t) DMSG_MASK_SIZE, { 0xFF, 0xFF, 0xFF, 0x07 }, { 0, 0, 0, 0 } };
}

// Pairs match when their masked values are equal; the masks are not compared. Mask 0x0F with value
// 0x15 matches mask 0xFF with value 0x05, as both give 0x05.
bool dmsg_mask_pair_matches (const dmsg_mask_pair_t* a, const dmsg_mask_pair_t* b)
{
    if (a == nullptr || b == nullptr)
        return false;

    const size_t lengthA = std::min<size_t> (a->length, DMSG_MASK_SIZE);
    const size_t lengthB = std::min<size_t> (b->length, DMSG_MASK_SIZE);

    // Running to the longer length with missing bytes as 0 lets pairs of length 2 and 4 match when
    // the extra bytes mask to zero.
    for (size_t i = 0; i < std::max (lengthA, lengthB); ++i)
    {
        const uint8_t byteA = i < lengthA ? (uint8_t) (a->mask[i] & a->value[i]) : 0;
        const uint8_t byteB = i < lengthB ? (uint8_t) (b->mask[i] & b->value[i]) : 0;

        if (byteA != byteB)
            return false;
    }

    return true;
}

// Keeps the bits common to both pairs over the shorter length. Masks 0xFF and 0x07 with values
// 0x0C and 0x05 give mask 0x07 and value 0x04.
void dmsg_mask_pair_combine (const dmsg_mask_pair_t* a, const dmsg_mask_pair_t* b, dmsg_mask_pair_t* result)
{
    if (a == nullptr || b == nullptr || result == nullptr)
        return;

    // Built in a local so that result may be the same object as a or b.
    dmsg_mask_pair_t combined {};
    combined.length = (uint16_t) std::min<size_t> ({ a->length, b->length, DMSG_MASK_SIZE });

    for (size_t i = 0; i < combined.length; ++i)
    {
        combined.mask[i] = a->mask[i] & b->mask[i];
        combined.value[i] = a->value[i] & b->value[i];
    }

    *result = combined;
}
