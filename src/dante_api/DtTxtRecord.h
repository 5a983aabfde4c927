#pragma once

#include "dante_api/AudEnv.h"

#include <cstddef>

/**
    Reading the TXT records that Dante devices advertise over DNS-SD (and
    that a domain manager forwards in its device records): the item
    iterator, the value parsers, and the parsed forms of the routing
    ("_netaudio-arc._udp"), control-and-monitoring ("_netaudio-cmc._udp")
    and via ("_netaudio-via._tcp") adverts.

    A record is a byte range of items, each a length byte and that many
    bytes: "key=value" (split at the first "=") or a key alone. A zero
    length byte, or the end of the range, ends it. Nothing reads outside the
    range it is given, and nothing expects a terminator in it.

    The routing and control-and-monitoring parsers never fail on content:
    keys they know set their field and flag when the value is accepted;
    unknown keys, rejected values and everything after a malformed length
    are passed over. The via parser needs all four of its keys and logs the
    first one missing or bad through the environment's logger.

    Stateless; the thread that runs the API (any thread for the parsers).
*/

/** An iterator over the items of one record. */
struct dt_txt_iter_t
{
    const uint8_t* start;
    const uint8_t* position;
    size_t length;
    size_t remaining;
};

/** One item: its bytes with the "=" made a NUL and a terminator after them. */
struct dt_txt_item_t
{
    char text[256];
    uint32_t valueOffset;       // 0: a key alone
    uint32_t valueLength;
};

/** A version as adverts give it: "major.minor.build". */
struct dt_version_t
{
    uint8_t major;
    uint8_t minor;
    uint16_t build;
};

/** Manufacturer, model and vendor identifiers and device ids. */
struct dt_id8_t
{
    uint8_t bytes[8];
};

constexpr size_t DT_TXT_TEXT_SIZE = 255;

/** The routing advert's flags: which keys were accepted. */
enum : uint32_t
{
    DT_ARC_TXT_ARCP_VERS = 1,
    DT_ARC_TXT_ARCP_MIN = 2,
    DT_ARC_TXT_ROUTER_VERS = 4,
    DT_ARC_TXT_ROUTER_INFO = 8,
    DT_ARC_TXT_MF = 16,
    DT_ARC_TXT_MODEL = 32,
    DT_ARC_TXT_ROUTER_DEBUG = 64
};

struct dt_arc_txt_t
{
    uint32_t flags;
    dt_version_t arcpVers;
    dt_version_t arcpMin;
    dt_version_t routerVers;
    char routerInfo[DT_TXT_TEXT_SIZE];
    dt_id8_t mf;
    dt_id8_t model;
    char routerDebug[DT_TXT_TEXT_SIZE];
};

/** The control-and-monitoring advert's flags. */
enum : uint32_t
{
    DT_CMC_TXT_CMCP_VERS = 1,
    DT_CMC_TXT_CMCP_MIN = 2,
    DT_CMC_TXT_ID = 4,
    DT_CMC_TXT_PROCESS = 8,
    DT_CMC_TXT_VID = 16,
    DT_CMC_TXT_VBA = 32,
    DT_CMC_TXT_MF = 64,
    DT_CMC_TXT_MODEL = 128,
    DT_CMC_TXT_SERVER_VERS = 256,
    DT_CMC_TXT_CHANNELS = 512
};

struct dt_cmc_txt_t
{
    uint32_t flags;
    dt_version_t cmcpVers;
    dt_version_t cmcpMin;
    dt_id8_t id;
    uint16_t process;
    dt_id8_t vid;
    uint8_t vba[4];             // in text order
    dt_id8_t mf;
    dt_id8_t model;
    dt_version_t serverVers;
    uint32_t channels;
};

/** A via device's identity: its id and process number. */
struct dt_via_id_t
{
    dt_id8_t id;
    uint16_t process;
};

//==============================================================================
/** Starts an iterator over length bytes. */
void dt_txt_iter_init (dt_txt_iter_t* iter, const void* txt, size_t length);

/** The next item's length (above 0), with the item filled in; 0 at the end
    of the record; -3 when its length byte announces more bytes than are
    left (the iterator then stays where it is). */
int dt_txt_iter_next (dt_txt_iter_t* iter, dt_txt_item_t* item);

/** The item's value (terminated) and its length, or null for a key alone. */
const char* dt_txt_item_value (const dt_txt_item_t* item, size_t* length);

//==============================================================================
// Value parsers: true when the value (null for a key alone) is accepted, and
// only then is the output written.

/** Absent or empty: 0.0.0. Else "%u.%u.%u" with at least the first number
    (major and minor cut to 8 bits, build to 16). */
bool dt_txt_parse_version (const char* value, size_t length, dt_version_t* version);

/** Any value, copied up to 254 characters and the output's size; absent gives the empty text. */
bool dt_txt_parse_text (const char* value, size_t length, char* text, size_t size);

/** Absent or empty: 8 zero bytes. "_" and hexadecimal digits: up to 8 bytes,
    two digits a byte. Anything else: up to 8 characters as they stand. */
bool dt_txt_parse_id8 (const char* value, size_t length, dt_id8_t* id);

/** Absent or empty: 8 zero bytes. Else optional white space and "0x", then
    eight fields of one or two hexadecimal digits (each field may follow
    white space, as scanf's "%02x" reads them). */
bool dt_txt_parse_device_id (const char* value, size_t length, dt_id8_t* id);

/** A decimal number up to 65535; what follows it is ignored. */
bool dt_txt_parse_u16 (const char* value, size_t length, uint16_t* number);

/** A number of the base that fits 32 bits; what follows it is ignored. */
bool dt_txt_parse_u32 (const char* value, size_t length, int base, uint32_t* number);

/** "%u.%u.%u.%u", each at most 255, stored in text order. */
bool dt_txt_parse_ipv4 (const char* value, size_t length, uint8_t* address);

//==============================================================================
/** INVALIDPARAMETER for a null record or TXT pointer; else 0, the flags
    telling what was accepted. */
aud_error_t parse_arc_txt_record (dt_arc_txt_t* record, const void* txt, size_t length);
aud_error_t parse_cmc_txt_record (dt_cmc_txt_t* record, const void* txt, size_t length);

/** 0 when "id", "process", "vers_min" and "vers_curr" are all present and
    valid; else INVALIDDATA after logging the first failure at
    AUD_LOG_ERROR (env may be null: nothing is logged). The "id" value has 8
    hexadecimal characters, giving the id's first 4 bytes; the other 4 are
    zero. Keys are looked up through the DNS-SD adapter. */
aud_error_t parse_via_txt_record (aud_env_t* env, const char* name, const void* txt, size_t length,
                                  dt_via_id_t* id, dt_version_t* minimum, dt_version_t* current);
