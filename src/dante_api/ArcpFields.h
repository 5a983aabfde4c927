#pragma once

#include "dante_api/DgcpCodec.h"

/**
    Field-level pieces of the routing protocol that the routing code and the
    flow records stand on: header accessors and the sequence counter, the
    readers of the capabilities answer with their version gates, the flow
    request record, the channel format record, the text forms of 8-byte
    device identifiers and the name checks.

    Stateless apart from the caller's sequence counter; any thread. Readers
    of received data never look past the bytes they are given.
*/

//==============================================================================
uint16_t arcp_get_opcode (const uint8_t* message);
void arcp_set_seqnum (uint8_t* message, uint16_t sequence);
void arcp_set_length (uint8_t* message, uint16_t length);

/** Returns the counter (1 when it was 0) and moves it on, so 0 is never used. */
uint16_t arcp_next_seqnum (uint16_t* counter);

//==============================================================================
/** Offsets of the capabilities answer. */
enum : unsigned int
{
    DR_CAPS_CAPABILITIES = 10,
    DR_CAPS_TX_CHANNELS = 12,
    DR_CAPS_RX_CHANNELS = 14,
    DR_CAPS_TX_FLOW_SLOTS = 18,
    DR_CAPS_RX_FLOW_SLOTS = 20,
    DR_CAPS_TX_FLOWS = 22,
    DR_CAPS_RX_FLOWS = 24,
    DR_CAPS_TX_LABELS = 26,
    DR_CAPS_INTERFACES = 30,
    DR_CAPS_EXTENDED_CAPABILITIES = 32,
    DR_CAPS_FIELD_36 = 36,
    DR_CAPS_FIELD_38 = 38
};

/** A field of the capabilities answer: the 16-bit fields at 10 to 20
    always, at 22 to 30 from version 0x2600, at 36 and 38 from 0x2711, the
    32-bit word at 32 from 0x2703 (the version being the answer's own); 0
    below its gate, past the message or for another offset. */
uint32_t dr_caps_get (const dgcp_msg_t* message, unsigned int field);

/** The maximum interfaces per flow: the field at 30, or 1 when the answer has none. */
uint16_t dr_caps_max_interfaces (const dgcp_msg_t* message);

//==============================================================================
/** Adds a zeroed flow request record to the heap (4-aligned,
    (interfaces + slots) x 2 + 18 bytes): flow id at 0, the two words at 4
    when given, the interface count at 12 and the slot count at 14. Returns
    the record and its offset; null when it does not fit. */
uint8_t* dr_flow_request_add (dgcp_packet_t* packet, uint16_t flowId, uint16_t numInterfaces, uint16_t numSlots,
                              const uint32_t* words, uint16_t* offset);

//==============================================================================
/** Element i of a channel format record's value array; 0 past its count or
    the size available. */
uint16_t dr_format_get_value (const uint8_t* record, size_t size, unsigned int index);

/** The current entry's three values (its bytes 2, 4 and 6); all 0 when the
    record's index is 0 or the entry lies past the size available. */
void dr_format_get_current (const uint8_t* record, size_t size, uint16_t values[3]);

//==============================================================================
/** A device or process identifier. */
struct dr_device_id_t
{
    uint8_t bytes[8];
};

/** Room for the text form: "_" and 16 hexadecimal digits. */
constexpr size_t DR_DEVICE_ID_TEXT_SIZE = 18;

/** Room for dr_device_id_print: 16 digits, ":" and a 16-bit number. */
constexpr size_t DR_DEVICE_ID_PRINT_SIZE = 23;

/** The text form: the bytes up to the last non-zero one as characters when
    they are all letters, digits, "-" or "_" and the first is not "_";
    otherwise "_" and two lower-case hexadecimal digits per byte up to the
    last non-zero one ("_00" for all zeros). Returns buffer. */
char* dr_device_id_to_text (const dr_device_id_t* id, char (&buffer)[DR_DEVICE_ID_TEXT_SIZE]);

/** Parses the text form into a zeroed id: after "_" up to 8 hexadecimal
    pairs, ending after a complete pair; else up to 8 plain characters.
    1 on success, 0 on failure. */
int dr_device_id_from_text (dr_device_id_t* id, const char* text);

/** Reads 8 hexadecimal pairs after blanks and an optional "0x" (each field
    of one or two digits); 0, INVALIDDATA when fewer are read, INVALIDPARAMETER
    for null arguments. The id is zeroed first. */
aud_error_t dr_device_id_parse_hex (dr_device_id_t* id, const char* text);

/** "%02x" x 8 ":%d" of an id and a number. Returns buffer. */
char* dr_device_id_print (const dr_device_id_t* id, uint16_t number, char (&buffer)[DR_DEVICE_ID_PRINT_SIZE]);

//==============================================================================
/** The value of a hexadecimal digit of either case; 255 for any other character. */
uint8_t dr_hex_digit_value (char c);

/** dr_name_check_copy flags. */
enum : uint32_t
{
    DR_NAME_NO_CHARACTER_CHECK = 1,
    DR_NAME_EMPTY_ON_ERROR = 2,
    DR_NAME_CUT_LONG = 4,
    DR_NAME_LONG_LIMIT = 8          // 40 characters, and no character check
};

constexpr size_t DR_NAME_LIMIT = 32;
constexpr size_t DR_NAME_LONG_LIMIT_CHARACTERS = 40;

/** Copies a name after checking it: ".", "=" or "@" give INVALIDDATA unless
    the check is off; more than the limit gives TRUNCATED, with
    DR_NAME_CUT_LONG the first limit characters being copied (terminated);
    DR_NAME_EMPTY_ON_ERROR empties the output on an error that is not so
    cut. A missing
    or empty name gives an empty output and 0. INVALIDPARAMETER without an
    output or when it holds fewer than limit + 1 bytes. */
aud_error_t dr_name_check_copy (char* out, size_t outSize, const char* name, uint32_t flags);
