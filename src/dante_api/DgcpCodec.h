#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

/**
    The routing control message codec: building requests in a packet buffer
    and reading received messages safely.

    A message is a 10-byte header (protocol version, total length, sequence
    number, opcode, status; all numbers big-endian), usually followed by a
    list body: an entry capacity byte, an entry count byte and fixed-size
    entries, then a heap of variable data that entries refer to by 16-bit
    offsets from the start of the message (0 meaning absent).

    Building: every builder takes the packet and checks its capacity first;
    to fail means to return 0 or null and leave the message as it was. Heap
    data grows from the current length, so all entries are added (or
    reserved with dgcp_list_init_reserved) before any heap data. Offsets
    given to and returned by the functions here are in host order; the
    builders write them big-endian.

    Reading: a received message is its bytes and how many arrived. Its
    length is the header's length, but never more than arrived, so no
    reader looks past the datagram. Every resolver returns null on any
    violation; the bound, size and alignment failures are reported to the
    codec's log at AUD_LOG_WARNING.

    Stateless apart from the codec log threshold; any thread, one message
    per thread at a time.
*/

constexpr uint16_t DGCP_HEADER_SIZE = 10;
constexpr uint16_t DGCP_LIST_HEADER_SIZE = 12;
constexpr uint16_t DGCP_PACKET_SIZE = 1400;

/** The highest protocol version the API speaks (2.7.41). */
constexpr uint16_t DGCP_MAX_PROTOCOL_VERSION = 0x2729;

/** A request being built: the capacity in use (0 until first use, then
    DGCP_PACKET_SIZE unless its owner set a smaller one) and the message. */
struct dgcp_packet_t
{
    uint16_t capacity;
    uint8_t message[DGCP_PACKET_SIZE];
};

/** A received message: its bytes and how many of them arrived. */
struct dgcp_msg_t
{
    const uint8_t* bytes;
    size_t size;
};

//==============================================================================
/** Writes the header: the version (capped at DGCP_MAX_PROTOCOL_VERSION), length 10, status 0. */
void dgcp_msg_init (uint8_t* message, uint16_t version, uint16_t sequence, uint16_t opcode);

/** The packet's message length (header byte 2). */
uint16_t dgcp_packet_length (const dgcp_packet_t* packet);

/** The packet's message as a received message of its own length, for reading a request back. */
dgcp_msg_t dgcp_packet_message (const dgcp_packet_t* packet);

/** Length = 10 + size; returns it, 0 when over the capacity. */
uint16_t dgcp_msg_set_body_size (dgcp_packet_t* packet, uint16_t size);

/** Length += size (the new bytes zeroed); returns the new length, 0 when over the capacity. */
uint16_t dgcp_msg_grow (dgcp_packet_t* packet, uint16_t size);

//==============================================================================
/** An empty list without reserved entries; returns the length (12). */
uint16_t dgcp_list_init (dgcp_packet_t* packet);

/** A list with n entries of entrySize reserved (zeroed); heap data goes after
    them even when fewer are written. Returns the length; 0 for n above 255
    or when over the capacity. */
uint16_t dgcp_list_init_reserved (dgcp_packet_t* packet, unsigned int n, uint16_t entrySize);

/** Appends a zeroed entry after the existing ones, growing the length. Null
    when out of room, or when heap data already follows the entries. */
uint8_t* dgcp_list_add_entry (dgcp_packet_t* packet, uint16_t size);

/** Takes the next reserved entry (zeroed) without growing the length; null
    when the reserved entries are used up or the entry would run past the
    message. An entry no larger than the reserved size stays in the
    reserved area. */
uint8_t* dgcp_list_add_reserved_entry (dgcp_packet_t* packet, uint16_t size);

/** Adds an id to a range list: extends the last range when it ends at id - 1,
    else appends {0, id}. Returns the entry; null for id 0 or no room. */
uint8_t* dgcp_list_add_id (dgcp_packet_t* packet, uint16_t id);

/** Appends the range entry {first, last}; null when both are 0 or no room. */
uint8_t* dgcp_list_add_range (dgcp_packet_t* packet, uint16_t first, uint16_t last);

//==============================================================================
/** Pads the length to a multiple of 2^alignment, then grows it by size
    (padding and block zeroed). Returns the block's offset and, when block
    is given, its address; 0 for size 0 or when either step is over the
    capacity. */
uint16_t dgcp_heap_alloc (dgcp_packet_t* packet, uint16_t size, unsigned int alignment, uint8_t** block);

/** dgcp_heap_alloc, then copies the bytes in. */
uint16_t dgcp_heap_add (dgcp_packet_t* packet, uint16_t size, unsigned int alignment, const void* bytes);

/** The text and its terminator, unaligned; 0 for a null text or no room. */
uint16_t dgcp_heap_add_string (dgcp_packet_t* packet, const char* text);

//==============================================================================
// Entries that carry strings. Each appends to the list (into the reserved
// area when the list has one) and stores its strings in the heap.

/** {id, text offset}, 4 bytes; null for id 0; a null text gives offset 0. */
uint8_t* dgcp_list_add_name_entry (dgcp_packet_t* packet, uint16_t id, const char* text);

/** {id, first offset, second offset}, 6 bytes, with offsets already stored. */
uint8_t* dgcp_list_add_pair_entry (dgcp_packet_t* packet, uint16_t id, uint16_t firstOffset, uint16_t secondOffset);

/** {label id, channel id, text offset}, 6 bytes; the text is stored only for a non-zero channel id. */
uint8_t* dgcp_list_add_label_entry (dgcp_packet_t* packet, uint16_t labelId, uint16_t channelId, const char* text);

/** {receive channel id, channel name offset, device name offset}, 6 bytes.
    Both names empty or null give {id, 0, 0}; exactly one empty fails. A name
    already referenced by a 6-byte entry of the message (ignoring case) is
    not stored again. */
uint8_t* dgcp_list_add_subscription_entry (dgcp_packet_t* packet, uint16_t channelId,
                                           const char* channelName, const char* deviceName);

//==============================================================================
// Property and name records.

/** A 4-byte entry {id, value} in the reserved area; null when it is full. */
uint8_t* dgcp_property_add (dgcp_packet_t* packet, uint16_t id, uint16_t value);

/** Appends a 2-byte entry {id}, growing the length. */
uint8_t* dgcp_property_add_id (dgcp_packet_t* packet, uint16_t id);

/** The 4-byte entry of a received list whose id matches; null when none. */
const uint8_t* dgcp_property_find (const dgcp_msg_t* message, uint16_t id);

/** The entry's second word: a 16-bit value or the offset of a longer one. */
uint16_t dgcp_property_value (const uint8_t* entry);

/** A body that is the name and its terminator (at most 31 characters); an
    empty or null name gives an empty body. Returns the length; 0 for a
    longer name, leaving the message header-only. */
uint16_t dgcp_set_name_body (dgcp_packet_t* packet, const char* name);

//==============================================================================
/** The count byte; 0 for a message without a list header. */
unsigned int dgcp_list_get_count (const dgcp_msg_t* message);

/** Entry index; null when index is not below the count or the entry does not
    end inside the message. */
const uint8_t* dgcp_list_get_entry (const dgcp_msg_t* message, unsigned int index, uint16_t entrySize);

/** The same on a packet, to read a request back. */
const uint8_t* dgcp_packet_get_entry (const dgcp_packet_t* packet, unsigned int index, uint16_t entrySize);

/** 12 + count x entrySize: the lowest offset heap data may have. */
unsigned int dgcp_list_entries_end (const dgcp_msg_t* message, uint16_t entrySize);

/** The message's length as the readers use it (see the class comment). */
unsigned int dgcp_msg_length (const dgcp_msg_t* message);

//==============================================================================
/** The data at a message offset, or null: offset 0 is absent (no report);
    the lower bound is at least 10; a non-zero upper bound must be above the
    lower one and cuts the end; the offset must lie in [lower, end), leave
    at least minSize bytes and be a multiple of 2^alignment. available, when
    given, receives the bytes from the offset to the end. */
const uint8_t* dgcp_offset_resolve_sized (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                          unsigned int upperBound, unsigned int alignment, unsigned int minSize,
                                          size_t* available);

/** dgcp_offset_resolve_sized without an upper bound. */
const uint8_t* dgcp_msg_resolve (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                 unsigned int alignment, unsigned int minSize, size_t* available = nullptr);

/** The terminated text at the offset (at least one byte), or null when no
    terminator occurs before the end; length, when given, gets its length. */
const char* dgcp_msg_get_string (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                 unsigned int upperBound = 0, size_t* length = nullptr);

/** A record whose first byte is its size in 16-bit units: resolved with at
    least 2 bytes, it must declare at least minSize bytes and end inside the
    message. size, when given, gets the declared size. */
const uint8_t* dgcp_msg_resolve_counted (const dgcp_msg_t* message, unsigned int offset, unsigned int lowerBound,
                                         unsigned int alignment, unsigned int minSize, size_t* size = nullptr);

/** dgcp_msg_resolve with the lower bound at the end of the entries, so that
    an entry can never point into the entries. */
const uint8_t* dgcp_list_resolve (const dgcp_msg_t* message, unsigned int offset, uint16_t entrySize,
                                  unsigned int alignment, unsigned int minSize, size_t* available = nullptr);

/** dgcp_msg_get_string with the lower bound at the end of the entries. */
const char* dgcp_list_get_string (const dgcp_msg_t* message, unsigned int offset, uint16_t entrySize);

//==============================================================================
/** The codec's log threshold (AUD_LOG_ levels): lines at or below it go to
    the process-wide diagnostic log. AUD_LOG_WARNING unless changed. */
extern unsigned int dgcp_log_threshold;

/** Formats a line (AUD_LOG_ level) and hands it to the diagnostic log at the
    matching severity when the level is at or below the threshold. */
void dgcp_log (unsigned int level, const char* format, ...);
