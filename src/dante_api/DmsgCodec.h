#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

/**
    The packets that the API exchanges with a Dante domain manager inside
    the framed messages of its TLS client: building them, and reading
    their header, addressing options, blocks and the three records the API
    uses (domain list, domain item, device record).

    A packet is an 8-byte header, an optional option area and blocks. A
    block is an 8-byte header (total length, type, argument length A,
    record length R), A bytes of arguments, an R-byte fixed record, and
    variable data that records reach through 16-bit offsets from the block
    start (0: absent). Numbers are big-endian.

    Readers work on the caller's bytes and never read outside the length
    they are given; what they hand back (blocks, strings, TXT data) points
    into those bytes. Writers write into the caller's buffer and never past
    its capacity. Nothing allocates, logs or keeps state; any thread.

    Failures: INVALIDPARAMETER for missing arguments, INVALIDDATA for a
    layout violation, NOMEMORY when a writer runs out of room, NOTFOUND when
    an expected part (first block, first addressing option) is absent.
*/

//==============================================================================
constexpr size_t DMSG_PACKET_HEADER_SIZE = 8;
constexpr size_t DMSG_BLOCK_HEADER_SIZE = 8;
constexpr uint16_t DMSG_VERSION = 1;
constexpr uint16_t DMSG_HEADER_WORD = 0x1000;       // written at offset 4; kept, not checked, when read
constexpr uint8_t DMSG_KIND_MASK = 3;               // bits 0-1 of the header's flags byte

/** The one block type whose arguments and record need not be 4-byte multiples. */
constexpr uint16_t DMSG_BLOCK_UNALIGNED = 0x8005;

/** Addressing options, 8 bytes each: identifier (32 bits), value (16 bits). */
constexpr uint8_t DMSG_OPTION_FIRST_ADDRESS = 64;
constexpr uint8_t DMSG_OPTION_SECOND_ADDRESS = 65;
constexpr size_t DMSG_OPTION_SIZE = 8;
constexpr size_t DMSG_OPTION_AREA_MAX = 255;

constexpr size_t DMSG_ID_SIZE = 16;
constexpr size_t DMSG_MASK_SIZE = 4;
constexpr size_t DMSG_NAME_LIMIT = 32;              // names and detail texts are shorter

//==============================================================================
/** A packet being built in the caller's buffer. */
struct dmsg_packet_writer_t
{
    uint8_t* buffer;
    size_t capacity;
    size_t used;
};

/** A block being built: its packet, where it starts and where its fixed record is (0: none yet). */
struct dmsg_block_writer_t
{
    dmsg_packet_writer_t* packet;
    size_t blockAt;
    size_t recordAt;
};

/** A packet opened for reading. */
struct dmsg_packet_t
{
    const uint8_t* data;
    size_t length;
    uint16_t headerLength;
    uint16_t version;
    uint16_t headerWord;
    uint8_t flags;
    uint8_t optionsAt;                  // 0: no option area
};

/** A block opened for reading: its header fields and its three parts. */
struct dmsg_block_t
{
    const uint8_t* data;
    uint16_t length;
    uint16_t type;
    uint16_t argumentLength;
    uint16_t recordLength;
    const uint8_t* arguments;
    const uint8_t* record;              // null when the record length is 0
    const uint8_t* variable;
    size_t variableLength;
};

/** An addressing option: a 32-bit identifier and a 16-bit value. */
struct dmsg_address_t
{
    uint32_t identifier;
    uint16_t value;
};

/** What the option area holds: the first of each addressing option, and the packet kind. */
struct dmsg_options_t
{
    bool hasFirst;
    dmsg_address_t first;
    bool hasSecond;
    dmsg_address_t second;
    uint8_t kind;
};

/** A mask pair: up to 4 mask bytes and as many value bytes. */
struct dmsg_mask_pair_t
{
    uint16_t length;
    uint8_t mask[DMSG_MASK_SIZE];
    uint8_t value[DMSG_MASK_SIZE];
};

/** Presence flags of a domain list record. */
enum : uint16_t
{
    DMSG_DOMAIN_LIST_ARRAY = 1,
    DMSG_DOMAIN_LIST_RANGE = 2
};

/** A domain list: the item offsets (count 16-bit offsets) and, for a partial update, its index range. */
struct dmsg_domain_list_t
{
    uint16_t flags;
    uint16_t count;
    const uint8_t* itemOffsets;
    uint16_t firstIndex;
    uint16_t lastIndex;                 // 0: the list is complete
};

/** Field flags of a domain item. */
enum : uint16_t
{
    DMSG_DOMAIN_ID = 1,
    DMSG_DOMAIN_LABEL = 2,
    DMSG_DOMAIN_INDEX = 4,
    DMSG_DOMAIN_VALUE = 8,
    DMSG_DOMAIN_SECOND_ID = 16,
    DMSG_DOMAIN_MASK = 32,
    DMSG_DOMAIN_SPLIT_MASK = 0x1C0,     // all three bits
    DMSG_DOMAIN_SECOND_TEXT = 0x200
};

/** A domain item; the fields whose flags are absent are zero (the mask pair: the default). */
struct dmsg_domain_item_t
{
    uint16_t flags;
    uint8_t id[DMSG_ID_SIZE];
    const char* label;
    uint16_t index;
    uint32_t value;
    uint8_t secondId[DMSG_ID_SIZE];
    dmsg_mask_pair_t mask;
    const char* secondText;
};

/** Flags of a device record, of its device information and of its details. */
enum : uint16_t
{
    DMSG_DEVICE_FIRST_MARK = 1,
    DMSG_DEVICE_INFO = 2,

    DMSG_INFO_DETAILS = 1,
    DMSG_INFO_SERVICES = 2,

    DMSG_DETAIL_TEXT = 1,
    DMSG_DETAIL_FIRST_BYTES = 2,
    DMSG_DETAIL_SECOND_BYTES = 4,
    DMSG_DETAIL_SIX_BYTES = 8,
    DMSG_DETAIL_STATE = 16,
    DMSG_DETAIL_FIRST_VALUE = 32,
    DMSG_DETAIL_SECOND_VALUE = 64,

    DMSG_SERVICE_NAME = 1,
    DMSG_SERVICE_TXT = 2,
    DMSG_SERVICE_PORT = 4
};

/** Which advertised services a device record kept. */
enum : uint32_t
{
    DMSG_SERVICE_ARC = 1,               // "_netaudio-arc._udp"
    DMSG_SERVICE_CMC = 2,               // "_netaudio-cmc._udp"
    DMSG_SERVICE_VIA = 4                // "_netaudio-via._tcp"
};

constexpr uint8_t DMSG_STATE_UNKNOWN = 255;

struct dmsg_device_details_t
{
    uint16_t flags;
    const char* text;
    uint8_t firstBytes[8];
    uint8_t secondBytes[8];
    uint32_t sixByteNumber;             // from the 6-byte value's two 16-bit halves
    uint16_t sixByteShort;              // and its last 16 bits
    uint8_t state;                      // 0-2, else DMSG_STATE_UNKNOWN
    uint32_t firstValue;
    uint32_t secondValue;
};

/** One kept service: its type name, TXT data and port. */
struct dmsg_service_t
{
    const char* name;
    const uint8_t* txt;
    uint16_t txtLength;
    uint16_t port;
};

struct dmsg_device_record_t
{
    uint8_t id[DMSG_ID_SIZE];
    uint32_t value;
    uint16_t flags;
    const char* name;                   // null without device information
    uint16_t infoFlags;
    dmsg_device_details_t details;
    uint32_t services;                  // DMSG_SERVICE_ARC, _CMC, _VIA
    dmsg_service_t arc;
    dmsg_service_t cmc;
    dmsg_service_t via;
};

/** Presence flags of a device query. */
enum : uint16_t
{
    DMSG_QUERY_DATA = 1,
    DMSG_QUERY_NAME = 2,
    DMSG_QUERY_NUMBER = 4
};

struct dmsg_device_query_t
{
    uint8_t id[DMSG_ID_SIZE];
    uint32_t value;
    uint16_t kind;                      // 2 bits
    uint16_t flags;
    const char* name;                   // shorter than 32 characters
    uint8_t data[8];
    uint16_t number;
};

//==============================================================================
// Building

/** An empty packet: length 8, version 1, 0x1000, no kind, no options.
    NOMEMORY below 8 bytes of capacity. */
aud_error_t dmsg_packet_init (dmsg_packet_writer_t* writer, uint8_t* buffer, size_t capacity);

/** An empty packet with a zeroed option area of optionBytes (a multiple of 4,
    at most 252) after the header. */
aud_error_t dmsg_packet_init_options (dmsg_packet_writer_t* writer, uint8_t* buffer, size_t capacity,
                                      size_t optionBytes);

/** Sets the packet kind (1-3) when none is set; true then, or when it is already that kind. */
bool dmsg_packet_set_kind (dmsg_packet_writer_t* writer, uint8_t kind);

/** Appends a block of the type with argLength zeroed argument bytes and no
    record; its length covers the arguments rounded up to 4. */
aud_error_t dmsg_add_block (dmsg_packet_writer_t* writer, dmsg_block_writer_t* block, uint16_t type,
                            uint16_t argLength);

/** Sets the packet kind (2 or 3; INVALIDDATA when another kind is set) and
    appends a block whose 4-byte argument holds the value and two zero bytes. */
aud_error_t dmsg_add_value_block (dmsg_packet_writer_t* writer, dmsg_block_writer_t* block, uint16_t type,
                                  uint16_t value, uint8_t kind);

/** Appends size zeroed bytes (rounded up to 4) to the block, the last one of
    its packet, and gives their offset from the block start; null and offset
    0 when size is 0 or they do not fit. */
uint8_t* dmsg_block_alloc (dmsg_block_writer_t* block, uint16_t* offset, size_t size);

/** dmsg_block_alloc plus a copy of the bytes, or of the text with its NUL. */
uint8_t* dmsg_block_add_data (dmsg_block_writer_t* block, uint16_t* offset, const void* data, size_t size);
uint8_t* dmsg_block_add_string (dmsg_block_writer_t* block, uint16_t* offset, const char* text);

/** Allocates the block's zeroed fixed record (size rounded up to 4) right
    after its arguments and stores its size. INVALIDSTATE once the block has
    a record or variable data, or when its arguments are not a multiple of 4;
    NOMEMORY when it does not fit. */
aud_error_t dmsg_block_set_record (dmsg_block_writer_t* block, size_t size);

/** The block's fixed record; null before dmsg_block_set_record. */
uint8_t* dmsg_block_record (const dmsg_block_writer_t* block);

/** A 4-byte fixed record holding the value. */
aud_error_t dmsg_block_put_u32 (dmsg_block_writer_t* block, uint32_t value);

/** A 32-byte device query record with its name and data bytes in the
    variable data. INVALIDDATA for a name of 32 characters or more;
    INVALIDPARAMETER when the name flag comes without a name. */
aud_error_t dmsg_block_put_device_query (dmsg_block_writer_t* block, const dmsg_device_query_t* query);

/** Writes the two addressing options (64, then 65) into the free space of
    the option area; NOMEMORY when there is no room for both. */
aud_error_t dmsg_options_write (dmsg_packet_writer_t* writer, const dmsg_address_t* first,
                                const dmsg_address_t* second);

//==============================================================================
// Reading

/** Opens a packet: INVALIDDATA when its header is cut short, its header
    length is below 8 or past the packet. */
aud_error_t dmsg_packet_open (dmsg_packet_t* packet, const void* data, size_t length);

/** Opens the first block, at the header length rounded up to 4: INVALIDDATA
    unless the version is 1; NOTFOUND when that offset plus 4 reaches the
    packet's end. */
aud_error_t dmsg_first_block (const dmsg_packet_t* packet, dmsg_block_t* block);

/** Opens a block at data, with bytesLeft bytes of packet from there on.
    INVALIDDATA unless the total length is a multiple of 4, at least 8, no
    more than bytesLeft and at least 8 + A + R, and A and R are multiples of
    4 (unless the type is DMSG_BLOCK_UNALIGNED). */
aud_error_t dmsg_block_open (dmsg_block_t* block, const void* data, size_t bytesLeft);

/** The size bytes at offset, when they start at or after the fixed record
    and end within the block; null for offset 0 or otherwise. */
const uint8_t* dmsg_item (const dmsg_block_t* block, uint16_t offset, size_t size);

/** The text at offset, under the rules of dmsg_item, when its NUL lies within the block. */
const char* dmsg_string (const dmsg_block_t* block, uint16_t offset);

/** Walks the option area; keeps the first of each addressing option and the
    packet kind. INVALIDDATA for an area that is misplaced, above 255 bytes,
    or holds an option whose length is not a multiple of 4, leaves the area,
    or is too short for its type; NOTFOUND (with the rest filled in) when
    option 64 is missing. */
aud_error_t dmsg_options_read (const dmsg_packet_t* packet, dmsg_options_t* options);

/** Checks the addressing of a packet that came through the domain manager
    against this client's identifier and value, and gives the value the
    packet is meant for. INVALIDDATA or HOSTUNREACH (identifier mismatch)
    when it is not for this client. */
aud_error_t dmsg_check_addressing (const dmsg_packet_t* packet, uint32_t ownIdentifier, uint16_t ownValue,
                                   uint16_t wildcardValue, uint16_t* value);

/** The domain list record that opens the block's fixed record. */
aud_error_t dmsg_read_domain_list (const dmsg_block_t* block, dmsg_domain_list_t* list);

/** The i-th item offset of a list; 0 out of range. */
uint16_t dmsg_domain_list_item_offset (const dmsg_domain_list_t* list, uint16_t i);

/** The domain item at offset: INVALIDDATA when it is missing, shorter than
    20 bytes, or a flagged field or reference is missing or leaves the block. */
aud_error_t dmsg_read_domain_item (const dmsg_block_t* block, uint16_t offset, dmsg_domain_item_t* item);

/** The device record that the block's fixed record holds, with its device
    information, details and the first routing, monitoring and via service
    entries. INVALIDDATA when the record is shorter than 24 bytes or the
    device information is invalid. */
aud_error_t dmsg_read_device_record (const dmsg_block_t* block, dmsg_device_record_t* record);

//==============================================================================
// Mask pairs

/** The default pair: 4 mask bytes FF FF FF 07, value bytes 0. */
void dmsg_mask_pair_default (dmsg_mask_pair_t* pair);

/** True when (mask AND value) is equal byte for byte, and zero over the
    bytes of the longer pair beyond the shorter one. */
bool dmsg_mask_pair_matches (const dmsg_mask_pair_t* a, const dmsg_mask_pair_t* b);

/** The byte-wise AND of both masks and of both values, over the shorter length. */
void dmsg_mask_pair_combine (const dmsg_mask_pair_t* a, const dmsg_mask_pair_t* b, dmsg_mask_pair_t* result);
