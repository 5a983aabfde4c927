/*
 * Builds messages in a fixed packet buffer and reads received ones through bounds checks. While
 * building, the length field inside the message doubles as the write cursor: appended entries and
 * heap blocks start there and move it on, while reserved entries are filled in behind it. The
 * header therefore has to be written first, then the list started, then entries and heap data
 * added. The string-carrying entry builders combine both kinds of step and roll back when the heap
 * is full. On the reading side, offset lookups all end in one resolver that measures against the
 * clamped message length.
 */
#include "dante_api/DgcpCodec.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudPrint.h"
#include "dante_api/AudStrings.h"
#include "dante_api/AudTrace.h"
#include "dante_api/DgcpRules.h"

#include <cstdarg>
#include <cstring>
#include <initializer_list>

unsigned int dgcp_log_threshold = AUD_LOG_WARNING;

namespace
{
    // These two bytes directly follow the 10-byte header and make up the rest of the 12-byte list
    // header.
    constexpr unsigned int capacityByte = 10;
    constexpr unsigned int countByte = 11;
    // Alignments are exponents, so 15 means multiples of 32768, the largest power of two a 16-bit
    // offset can hold.
    constexpr unsigned int maxAlignment = 15;

    // Normalises the field as a side effect: 0 or anything above the buffer size is replaced by
    // DGCP_PACKET_SIZE, so a bounds check against the result also keeps writes inside the message
    // array.
    uint16_t capacityOf (dgcp_packet_t* packet)
    {
        if (packet->capacity == 0 || packet->capacity > DGCP_PACKET_SIZE)
            packet->capacity = DGCP_PACKET_SIZE;

        return packet->capacity;
    }

    void setLength (dgcp_packet_t* packet, unsigned int length)
    {
        aud_write_be16 (packet->message + 2, (uint16_t) length);
    }

    /** Where the next entry of the given size goes. */
    unsigned int nextEntryOffset (const dgcp_packet_t* packet, uint16_t size)
    {
        // The position is computed from the count and this call's size, not from stored entry
        // sizes, so a list must use one entry size throughout. With two 4-byte entries present the
        // next goes at 12 + 2 * 4 = 20.
        return DGCP_LIST_HEADER_SIZE + packet->message[countByte] * (unsigned int) size;
    }

    /** Entry builders use the reserved area when the list has one. */
    uint8_t* appendEntry (dgcp_packet_t* packet, uint16_t size)
    {
        // A non-zero capacity byte marks a list made with reserved entries. Such a list never
        // falls back to appending, even once its slots are used up.
        if (packet->message[capacityByte] != 0)
            return dgcp_list_add_reserved_entry (packet, size);

        return dgcp_list_add_entry (packet, size);
    }

    /** What a multi-step builder puts back when a later step fails. */
    class Checkpoint
    {
    public:
        // Must be constructed before the entry is added, because it records the length and count
        // to return to.
        explicit Checkpoint (dgcp_packet_t* p)
            : packet (p), length (dgcp_packet_length (p)), count (p->message[countByte])
        {
        }

        void restore (uint8_t* entry, uint16_t entrySize)
        {
            // A reserved slot lies inside the message even after the count drops back, so its
            // bytes have to be cleared and not just forgotten.
            if (entry != nullptr)
                std::memset (entry, 0, entrySize);

            // Resetting the length also drops any string stored since the checkpoint. Its bytes
            // stay in the buffer beyond the end, and heap or entry growth zeroes them before
            // reuse.
            setLength (packet, length);
            packet->message[countByte] = count;
        }

    private:
        dgcp_packet_t* packet;
        uint16_t length;
        uint8_t count;
    };

    /** A string's offset: one already referenced by a 6-byte entry (same text
        ignoring case), else a new copy in the heap. */
    uint16_t sharedStringOffset (dgcp_packet_t* packet, const char* text, unsigned int entriesBefore)
    {
        // The view is taken afresh on each call, so it covers strings stored by earlier calls.
        const auto message = dgcp_packet_message (packet);

        // Only entries that were complete before the current one are searched. A channel name and
        // device name that are equal within one new entry are therefore stored twice.
        for (unsigned int i = 0; i < entriesBefore; ++i)
        {
            const auto* entry = packet->message + DGCP_LIST_HEADER_SIZE + i * 6;

            // Both offset words are compared, so a channel name can reuse the copy stored for a
            // device name and the other way round.
            for (unsigned int field : { 2u, 4u })
            {
                const uint16_t offset = aud_read_be16 (entry + field);
                const char* existing = offset != 0 ? dgcp_msg_get_string (&message, offset, 0) : nullptr;

                if (existing != nullptr && dgcp_name_equal (existing, text))
                    return offset;
            }
        }

        return dgcp_heap_add_string (packet, text);
    }

    bool isEmpty (const char* text)
    {
        return text == nullptr || text[0] == 0;
    }

    /** The diagnostic log's severity for a codec level: a higher severity
        is a lower logger level. */
    unsigned int traceLevelFor (unsigned int level)
    {
        // The two ends are clamped here and below, so the subtraction only handles the levels in
        // between.
        if (level < AUD_LOG_CRITICAL)
            return AUD_TRACE_CRITICAL;

        return level >= AUD_LOG_DEBUG ? AUD_TRACE_DEBUG : AUD_TRACE_FATAL - level;
    }

    // Used as the prefix of the resolver's log lines, which therefore show this name even when the
    // call came through one of the wrappers.
    constexpr const char* resolveName = "dgcp_offset_resolve_sized";
}

//==============================================================================
void dgcp_msg_init (uint8_t* message, uint16_t version, uint16_t sequence, uint16_t opcode)
{
    // Works on raw bytes and writes just the 10 header bytes; the packet's capacity field and any
    // old body bytes are left alone.
    aud_write_be16 (message, version > DGCP_MAX_PROTOCOL_VERSION ? DGCP_MAX_PROTOCOL_VERSION : version);
    aud_write_be16 (message + 2, DGCP_HEADER_SIZE);
    aud_write_be16 (message + 4, sequence);
    aud_write_be16 (message + 6, opcode);
    aud_write_be16 (message + 8, 0);
}

uint16_t dgcp_packet_length (const dgcp_packet_t* packet)
{
    return aud_read_be16_at_2 (packet->message);
}

dgcp_msg_t dgcp_packet_message (const dgcp_packet_t* packet)
{
    // The length field could exceed the array, so the view is cut at DGCP_PACKET_SIZE to keep
    // readers inside the buffer.
    const size_t length = dgcp_packet_length (packet);
    return { packet->message, length < DGCP_PACKET_SIZE ? length : DGCP_PACKET_SIZE };
}

uint16_t dgcp_msg_set_body_size (dgcp_packet_t* packet, uint16_t size)
{
    // Computed in unsigned int so that a size near 65535 cannot wrap around and pass the capacity
    // check.
    const unsigned int length = DGCP_HEADER_SIZE + (unsigned int) size;

    if (length > capacityOf (packet))
        return 0;

    // The length may shrink as well as grow, and bytes newly covered are not zeroed, unlike in
    // dgcp_msg_grow; the caller has to fill them.
    setLength (packet, length);
    return (uint16_t) length;
}

uint16_t dgcp_msg_grow (dgcp_packet_t* packet, uint16_t size)
{
    const unsigned int old = dgcp_packet_length (packet);
    const unsigned int length = old + size;

    if (length > capacityOf (packet))
        return 0;

    // Bytes past the current end can hold leftovers from an earlier message or a rolled-back step,
    // so they are cleared before the length takes them in.
    std::memset (packet->message + old, 0, size);
    setLength (packet, length);
    return (uint16_t) length;
}

//==============================================================================
uint16_t dgcp_list_init (dgcp_packet_t* packet)
{
    return dgcp_list_init_reserved (packet, 0, 0);
}

uint16_t dgcp_list_init_reserved (dgcp_packet_t* packet, unsigned int n, uint16_t entrySize)
{
    const unsigned int length = DGCP_LIST_HEADER_SIZE + n * (unsigned int) entrySize;

    // The n test also covers a product that wrapped for a huge n, since any n above 255 is refused
    // whatever the length came out as.
    if (n > 255 || length > capacityOf (packet))
        return 0;

    // Clears the capacity byte, the count byte and the slots together, so the count starts at 0.
    // Three 4-byte entries give a length of 12 + 3 * 4 = 24.
    std::memset (packet->message + DGCP_HEADER_SIZE, 0, length - DGCP_HEADER_SIZE);
    packet->message[capacityByte] = (uint8_t) n;
    setLength (packet, length);
    return (uint16_t) length;
}

uint8_t* dgcp_list_add_entry (dgcp_packet_t* packet, uint16_t size)
{
    const unsigned int at = nextEntryOffset (packet, size);
    const unsigned int length = dgcp_packet_length (packet);

    // The new entry has to start exactly at the end of the message. After two 4-byte entries that
    // is 20; if a string has already moved the length to 26, the entry is refused because it would
    // overwrite the string. A count of 255 is refused because the count byte would wrap to 0.
    if (size == 0 || packet->message[countByte] == 255 || at != length || at + size > capacityOf (packet))
        return nullptr;

    std::memset (packet->message + at, 0, size);
    setLength (packet, at + size);
    ++packet->message[countByte];
    return packet->message + at;
}

uint8_t* dgcp_list_add_reserved_entry (dgcp_packet_t* packet, uint16_t size)
{
    const unsigned int at = nextEntryOffset (packet, size);

    // The length check keeps the slot inside the part of the message that is already counted, as
    // this path never moves the end.
    if (size == 0 || packet->message[countByte] >= packet->message[capacityByte]
        || at + size > dgcp_packet_length (packet) || at + size > capacityOf (packet))
        return nullptr;

    std::memset (packet->message + at, 0, size);
    ++packet->message[countByte];
    return packet->message + at;
}

uint8_t* dgcp_list_add_id (dgcp_packet_t* packet, uint16_t id)
{
    if (id == 0)
        return nullptr;

    // Only the last range is considered, so ids should arrive in ascending order to be merged; a
    // repeated or lower id gets an entry of its own. The list must consist of 4-byte entries.
    const unsigned int count = packet->message[countByte];

    if (count > 0)
    {
        auto* last = packet->message + DGCP_LIST_HEADER_SIZE + (count - 1) * 4;
        const uint16_t first = aud_read_be16 (last);
        const uint16_t end = aud_read_be16 (last + 2);

        // {f, 0} with f set is open-ended; it never ends at id - 1.
        if (end != 0 && end == id - 1)
        {
            // A single id is held as {0, id}, so its value has to move to the first word before
            // the range can widen. Adding 5, 6 and 7 gives {0, 5}, then {5, 6}, then {5, 7}.
            if (first == 0)
                aud_write_be16 (last, end);

            // Extending needs no new space, so it works even when the list is full or heap data
            // follows it.
            aud_write_be16 (last + 2, id);
            return last;
        }
    }

    return dgcp_list_add_range (packet, 0, id);
}

uint8_t* dgcp_list_add_range (dgcp_packet_t* packet, uint16_t first, uint16_t last)
{
    if (first == 0 && last == 0)
        return nullptr;

    auto* entry = appendEntry (packet, 4);

    if (entry != nullptr)
    {
        aud_write_be16 (entry, first);
        aud_write_be16 (entry + 2, last);
    }

    return entry;
}

//==============================================================================
uint16_t dgcp_heap_alloc (dgcp_packet_t* packet, uint16_t size, unsigned int alignment, uint8_t** block)
{
    if (size == 0 || alignment > maxAlignment)
        return 0;

    // Rounds the end up to the alignment, counted from the start of the message and not from a
    // memory address. With length 21 and alignment 2 the mask is 3 and the block starts at (21 +
    // 3) & ~3 = 24; a size of 8 then makes the length 32.
    const unsigned int old = dgcp_packet_length (packet);
    const unsigned int mask = (1u << alignment) - 1;
    const unsigned int at = (old + mask) & ~mask;
    const unsigned int capacity = capacityOf (packet);

    if (old > capacity || at > capacity || at + size > capacity)
        return 0;

    // Starts at the old end, not at the block, so that the padding is cleared too.
    std::memset (packet->message + old, 0, at + size - old);
    setLength (packet, at + size);

    if (block != nullptr)
        *block = packet->message + at;

    return (uint16_t) at;
}

uint16_t dgcp_heap_add (dgcp_packet_t* packet, uint16_t size, unsigned int alignment, const void* bytes)
{
    uint8_t* block = nullptr;
    const uint16_t offset = dgcp_heap_alloc (packet, size, alignment, &block);

    // Null bytes are accepted and leave the block zeroed; block is only set when the allocation
    // succeeded.
    if (offset != 0 && bytes != nullptr)
        std::memcpy (block, bytes, size);

    return offset;
}

uint16_t dgcp_heap_add_string (dgcp_packet_t* packet, const char* text)
{
    if (text == nullptr)
        return 0;

    const size_t size = std::strlen (text) + 1;

    // Checked before the cast to 16 bits, which would otherwise turn a size of 65537 into 1.
    if (size > DGCP_PACKET_SIZE)
        return 0;

    return dgcp_heap_add (packet, (uint16_t) size, 0, text);
}

//==============================================================================
uint8_t* dgcp_list_add_name_entry (dgcp_packet_t* packet, uint16_t id, const char* text)
{
    if (id == 0)
        return nullptr;

    Checkpoint checkpoint (packet);
    auto* entry = appendEntry (packet, 4);

    if (entry == nullptr)
        return nullptr;

    // The entry is added before its string because an appended entry must sit at the end of the
    // message. In a list without reserved slots, storing the string then blocks further entries.
    const uint16_t offset = dgcp_heap_add_string (packet, text);

    // Offset 0 is a failure only when there was a text to store. An empty text is not a failure:
    // it takes one byte for its terminator and gets a real offset.
    if (text != nullptr && offset == 0)
    {
        checkpoint.restore (entry, 4);
        return nullptr;
    }

    aud_write_be16 (entry, id);
    aud_write_be16 (entry + 2, offset);
    return entry;
}

uint8_t* dgcp_list_add_pair_entry (dgcp_packet_t* packet, uint16_t id, uint16_t firstOffset, uint16_t secondOffset)
{
    // If the offsets refer to heap data already in this message, the list needs reserved slots,
    // since appending is refused once anything follows the entries.
    auto* entry = appendEntry (packet, 6);

    if (entry != nullptr)
    {
        aud_write_be16 (entry, id);
        aud_write_be16 (entry + 2, firstOffset);
        aud_write_be16 (entry + 4, secondOffset);
    }

    return entry;
}

uint8_t* dgcp_list_add_label_entry (dgcp_packet_t* packet, uint16_t labelId, uint16_t channelId, const char* text)
{
    Checkpoint checkpoint (packet);
    auto* entry = appendEntry (packet, 6);

    if (entry == nullptr)
        return nullptr;

    uint16_t offset = 0;

    // With channel id 0 the text is ignored and the entry carries offset 0, which is not treated
    // as an error.
    if (channelId != 0 && text != nullptr)
    {
        offset = dgcp_heap_add_string (packet, text);

        if (offset == 0)
        {
            checkpoint.restore (entry, 6);
            return nullptr;
        }
    }

    aud_write_be16 (entry, labelId);
    aud_write_be16 (entry + 2, channelId);
    aud_write_be16 (entry + 4, offset);
    return entry;
}

uint8_t* dgcp_list_add_subscription_entry (dgcp_packet_t* packet, uint16_t channelId,
                                           const char* channelName, const char* deviceName)
{
    // Tested before anything is changed, so there is nothing to roll back here.
    if (isEmpty (channelName) != isEmpty (deviceName))
        return nullptr;

    Checkpoint checkpoint (packet);
    // Read before the append raises the count, so that the new, still zeroed entry is left out of
    // the name search.
    const unsigned int entriesBefore = packet->message[countByte];
    auto* entry = appendEntry (packet, 6);

    if (entry == nullptr)
        return nullptr;

    uint16_t channelOffset = 0, deviceOffset = 0;

    if (! isEmpty (channelName))
    {
        channelOffset = sharedStringOffset (packet, channelName, entriesBefore);
        // The device name is tried only if the channel name succeeded. If it then fails, the
        // rollback removes a channel name that was newly stored as well.
        deviceOffset = channelOffset != 0 ? sharedStringOffset (packet, deviceName, entriesBefore) : 0;

        if (channelOffset == 0 || deviceOffset == 0)
        {
            checkpoint.restore (entry, 6);
            return nullptr;
        }
    }

    aud_write_be16 (entry, channelId);
    aud_write_be16 (entry + 2, channelOffset);
    aud_write_be16 (entry + 4, deviceOffset);
    return entry;
}

//==============================================================================
uint8_t* dgcp_property_add (dgcp_packet_t* packet, uint16_t id, uint16_t value)
{
    // Goes straight to the reserved path, so on a list started without reserved entries it returns
    // null.
    auto* entry = dgcp_list_add_reserved_entry (packet, 4);

    if (entry != nullptr)
    {
        aud_write_be16 (entry, id);
        aud_write_be16 (entry + 2, value);
    }

    return entry;
}

uint8_t* dgcp_property_add_id (dgcp_packet_t* packet, uint16_t id)
{
    auto* entry = dgcp_list_add_entry (packet, 2);

    if (entry != nullptr)
        aud_write_be16 (entry, id);

    return entry;
}

const uint8_t* dgcp_property_find (const dgcp_msg_t* message, uint16_t id)
{
    const unsigned int count = dgcp_list_get_count (message);

    // With duplicate ids the first entry wins.
    for (unsigned int i = 0; i < count; ++i)
    {
        const auto* entry = dgcp_list_get_entry (message, i, 4);

        // Entries sit at rising offsets, so once one runs past the end of the message the later
        // ones do too.
        if (entry == nullptr)
            break;

        if (aud_read_be16 (entry) == id)
            return entry;
    }

    return nullptr;
}

uint16_t dgcp_property_value (const uint8_t* entry)
{
    // The entry is used unchecked, so a null from dgcp_property_find has to be ruled out first.
    return aud_read_be16 (entry + 2);
}

uint16_t dgcp_set_name_body (dgcp_packet_t* packet, const char* name)
{
    constexpr size_t nameBodySize = 32;
    // Dropping the old body first is what leaves the message header-only on the failure paths
    // below.
    dgcp_msg_set_body_size (packet, 0);

    // An empty name returns 10, which keeps it distinct from the 0 that means failure.
    if (isEmpty (name))
        return DGCP_HEADER_SIZE;

    const size_t size = std::strlen (name) + 1;

    if (size > nameBodySize || dgcp_msg_set_body_size (packet, (uint16_t) size) == 0)
        return 0;

    std::memcpy (packet->message + DGCP_HEADER_SIZE, name, size);
    return dgcp_packet_length (packet);
}

//==============================================================================
unsigned int dgcp_msg_length (const dgcp_msg_t* message)
{
    if (message == nullptr || message->bytes == nullptr)
        return 0;

    // The length field occupies bytes 2 and 3, so it cannot be read from fewer than four bytes.
    if (message->size < 4)
        return (unsigned int) message->size;

    const unsigned int length = aud_read_be16_at_2 (message->bytes);
    // The smaller value wins: a header claiming 200 with 64 bytes received gives 64, and one
    // claiming 40 gives 40, ignoring the trailing bytes.
    return length < message->size ? length : (unsigned int) message->size;
}

unsigned int dgcp_list_get_count (const dgcp_msg_t* message)
{
    // The length test guarantees that the count byte is present. The count itself is what the
    // sender claims and may exceed the entries that fit, which dgcp_list_get_entry checks one by
    // one.
    return dgcp_msg_length (message) >= DGCP_LIST_HEADER_SIZE ? message->bytes[countByte] : 0;
}

const uint8_t* dgcp_list_get_entry (const dgcp_msg_t* message, unsigned int index, uint16_t entrySize)
{
    if (index >= dgcp_list_get_count (message))
        return nullptr;

    const size_t at = DGCP_LIST_HEADER_SIZE + (size_t) index * entrySize;

    if (at + entrySize > dgcp_msg_length (message))
        return nullptr;

    return message->bytes + at;
}

const uint8_t* dgcp_packet_get_entry (const dgcp_packet_t* packet, unsigned int index, uint16_t entrySize)
{
    // The view is a local, but the returned pointer refers to the packet's own bytes and so
    // outlives it.
    const auto message = dgcp_packet_message (packet);
    return dgcp_list_get_entry (&message, index, entrySize);
}

unsigned int dgcp_list_entries_end (const dgcp_msg_t* message, uint16_t entrySize)
{
    // Based on the claimed count, so the result can lie beyond the message; used as a lower bound
    // it then makes every offset fail to resolve.
    return DGCP_LIST_HEADER_SIZE + dgcp_list_get_count (message) * (unsigned int) entrySize;
}

//==============================================================================
const uint8_t* dgcp_offset_resolve_sized (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                          unsigned int upperBound, unsigned int alignment, unsigned int minSize,
                                          size_t* available)
{
    if (offset == 0)
        return nullptr;

    // Raising the bound to 10 keeps an offset from pointing into the header, even when the caller
    // passes 0.
    const unsigned int lower = lowerBound < DGCP_HEADER_SIZE ? DGCP_HEADER_SIZE : lowerBound;
    const unsigned int length = dgcp_msg_length (message);
    unsigned int end = length;

    if (upperBound != 0)
    {
        if (upperBound <= lower)
        {
            dgcp_log (AUD_LOG_WARNING, "%s: upper bound %u < lower bound %u", resolveName, upperBound, lower);
            return nullptr;
        }

        end = upperBound < length ? upperBound : length;
    }

    if (offset < lower || offset >= end)
    {
        dgcp_log (AUD_LOG_WARNING, "%s: offset %u not in range %u .. %u", resolveName, offset, lower, end);
        return nullptr;
    }

    // The range check above has established offset < end, so this subtraction cannot wrap. With
    // end 60 and offset 40 there are 20 bytes; an upper bound of 50 would leave 10.
    if (end - offset < minSize)
    {
        dgcp_log (AUD_LOG_WARNING, "%s: max size %u < min size %u", resolveName, end - offset, minSize);
        return nullptr;
    }

    // An exponent above 15 is not shifted but given a full 16-bit mask. Offsets reaching this
    // point are non-zero and below 65535, so such an alignment rejects them all.
    const unsigned int mask = alignment > maxAlignment ? 0xFFFFu : (1u << alignment) - 1;

    if ((offset & mask) != 0)
    {
        dgcp_log (AUD_LOG_WARNING, "%s: offset %u mismatched alignment %u (%x)", resolveName, offset, alignment, mask);
        return nullptr;
    }

    // Written only on success, so callers cannot rely on it after a null result.
    if (available != nullptr)
        *available = end - offset;

    return message->bytes + offset;
}

const uint8_t* dgcp_msg_resolve (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                 unsigned int alignment, unsigned int minSize, size_t* available)
{
    return dgcp_offset_resolve_sized (message, offset, lowerBound, 0, alignment, minSize, available);
}

const char* dgcp_msg_get_string (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                 unsigned int upperBound, size_t* length)
{
    size_t available = 0;
    const auto* text = dgcp_offset_resolve_sized (message, offset, lowerBound, upperBound, 0, 1, &available);

    if (text == nullptr)
        return nullptr;

    // The search is limited to the bytes before the end, so an unterminated text yields null
    // instead of being read past the message. This case is not logged.
    const auto* terminator = static_cast<const uint8_t*> (std::memchr (text, 0, available));

    if (terminator == nullptr)
        return nullptr;

    if (length != nullptr)
        *length = (size_t) (terminator - text);

    return reinterpret_cast<const char*> (text);
}

const uint8_t* dgcp_msg_resolve_counted (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                         unsigned int alignment, unsigned int minSize, size_t* size)
{
    size_t available = 0;
    const auto* record = dgcp_msg_resolve (message, offset, lowerBound, alignment, 2, &available);

    if (record == nullptr)
        return nullptr;

    // One byte counting 16-bit units gives at most 510 bytes; a first byte of 6 declares 12.
    const size_t declared = (size_t) record[0] * 2;

    // minSize is compared with the declared size here and not handed to the resolver, which is
    // asked for just 2 bytes, so a record that is too short fails without a log line.
    if (declared < minSize || declared > available)
        return nullptr;

    if (size != nullptr)
        *size = declared;

    return record;
}

const uint8_t* dgcp_list_resolve (const dgcp_msg_t* message, unsigned int offset, uint16_t entrySize,
                                  unsigned int alignment, unsigned int minSize, size_t* available)
{
    // The entry size must be the one the list really uses, as it decides where the entries end and
    // the heap begins.
    return dgcp_msg_resolve (message, offset, dgcp_list_entries_end (message, entrySize), alignment, minSize, available);
}

const char* dgcp_list_get_string (const dgcp_msg_t* message, unsigned int offset, uint16_t entrySize)
{
    return dgcp_msg_get_string (message, offset, dgcp_list_entries_end (message, entrySize));
}

//==============================================================================
void dgcp_log (unsigned int level, const char* format, ...)
{
    // Filtering comes first so that suppressed lines cost no formatting or allocation.
    if (level > dgcp_log_threshold || format == nullptr)
        return;

    va_list args;
    va_start (args, format);
    char* text = nullptr;
    const int length = aud_vasprintf (&text, format, args);
    va_end (args);

    // The finished text is passed as an argument and not as the format, so percent signs in it are
    // not interpreted again.
    if (length > 0)
        aud_trace (traceLevelFor (level), "%s", text);

    // Runs whether or not the line was logged, as the text belongs to this function once
    // formatted.
    aud_free (text);
}
