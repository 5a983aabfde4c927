#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

/**
    The AES67 announcement parser: checks the SAP header of a received
    packet and parses its SDP text into one fixed-size record.

    Only the SDP that describes one linear-PCM audio stream with a PTP
    reference clock is understood. Lines must come in SDP's order (the line
    table below): a line that cannot be placed after the current one ends
    the parse, successfully unless a required line was skipped. A line with
    unsupported or repeated content drops out alone; when it starts a
    section (the time or a media section) the rest of that section drops out
    with it, so only the first audio media section is read. The caller tells
    from the line and attribute flags which parts are present.

    The parser works in place: line ends in the packet are overwritten with
    NULs. It reads nothing outside the length it is given, allocates
    nothing and keeps no state; any thread.
*/

/** The session description. Texts are terminated within their fields;
    addresses are 4 bytes in network (text) order. */
struct sdp_session_t
{
    uint32_t lineFlags;                 // SDP_LINE_...
    uint64_t sessionId;
    uint64_t sessionVersion;
    int32_t originFamily;               // 2 for IPv4
    uint8_t originAddress[4];
    char originUser[16];
    char sessionName[64];
    char sessionInfo[128];
    uint8_t connectionAddress[4];
    uint8_t numAddresses;               // 1 unless the connection line gives another
    uint8_t ttl;
    uint32_t keyword;                   // 1 when a "keywds" word begins "Dante"
    uint32_t attributeFlags;            // SDP_ATTR_...
    uint32_t sampleRate;
    uint32_t packetTime;                // microseconds
    uint16_t bitDepth;
    uint16_t channels;
    uint16_t mediaPort;
    uint16_t portCount;                 // 1 unless the media line gives another
    int32_t direction;                  // SDP_DIRECTION_...
    uint8_t mediaFormat;                // the RTP payload type
    uint8_t ptpGrandmaster[6];          // MAC address
    char ptpDomain[16];
    uint32_t mediaClockOffset;
    char mediaTitle[128];
};

/** One parsed announcement; the hash and source keep the packet's byte order. */
struct sdp_parsed_structure_t
{
    uint32_t deletion;                  // 1: the session is being deleted
    uint16_t hash;
    uint32_t source;
    sdp_session_t session;
};

enum : uint32_t
{
    SDP_LINE_ORIGIN = 1,
    SDP_LINE_CONNECTION = 2,
    SDP_LINE_TIME = 4,
    SDP_LINE_MEDIA = 8
};

enum : uint32_t
{
    SDP_ATTR_RTPMAP = 1,
    SDP_ATTR_PTIME = 2,
    SDP_ATTR_TS_REFCLK = 4,
    SDP_ATTR_MEDIACLK = 8
};

enum : int32_t
{
    SDP_DIRECTION_NONE = 0,
    SDP_DIRECTION_RECVONLY = 1,
    SDP_DIRECTION_SENDRECV = 2,
    SDP_DIRECTION_SENDONLY = 3
};

//==============================================================================
/** How a row of the line table may be met. */
enum : uint32_t
{
    SDP_ROW_REQUIRED = 2,
    SDP_ROW_REPEATS = 4,
    SDP_ROW_STARTS_SECTION = 8,
    SDP_ROW_IN_SECTION = 16
};

/** Parses one line (its letter, "=" and value) into the session: 0, or
    INVALIDDATA (malformed), TRUNCATED (too long), NOTSUPPORTED, ALREADY
    (its field is set already). */
using sdp_line_parser_t = aud_error_t (*) (sdp_session_t* session, const char* line);

struct sdp_line_row_t
{
    char letter;                        // 0 in the end row
    const char* name;
    sdp_line_parser_t parser;           // null: the line is accepted unread
    uint32_t flags;                     // SDP_ROW_...
};

/** SDP's line order: 21 rows and an end row. */
extern const sdp_line_row_t sdp_line_table[22];

//==============================================================================
/** NODATA for 8 bytes or fewer; NOTSUPPORTED unless the version is 1 and
    the packet is neither encrypted nor compressed; INVALIDDATA for a zero
    message hash or source, no "application/sdp" payload type with its NUL,
    or no SDP byte after it; else 0. INVALIDPARAMETER for a null packet. */
aud_error_t sap_header_check (const uint8_t* packet, size_t length);

/** Parses an SDP text in place into a zeroed session: 0; INVALIDDATA for a
    text that does not start with a "v" line, a line that is malformed or
    out of order, or a malformed line's value; NOTSUPPORTED for a version
    other than 0. */
aud_error_t sdp_parse (sdp_session_t* session, char* text, size_t length);

/** Checks the header and parses the announcement: 0; INVALIDDATA when the
    header check fails (the caller logs "get_sdp_parsed_structure : sanity
    check error" in its log); NOTSUPPORTED when the SDP parse fails;
    INVALIDPARAMETER for null arguments. Writes no log itself. */
aud_error_t get_sdp_parsed_structure (uint8_t* packet, size_t length, sdp_parsed_structure_t* parsed);

//==============================================================================
/** A token of decimal digits only, within the type's range. */
bool sdp_parse_u8 (const char* token, uint8_t* value);
bool sdp_parse_u16 (const char* token, uint16_t* value);
bool sdp_parse_u64 (const char* token, uint64_t* value);
