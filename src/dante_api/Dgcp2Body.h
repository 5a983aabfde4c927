#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

/**
    The body fields of dgcp2 control messages (the protocol of the local
    configuration server) and the protocol's status names and API codes.

    A body is a small tree: 16-bit arrays whose items are immediate numbers
    or offsets of further fields, strings, 32-bit values, wide strings and raw
    bytes. Offsets count from the start of the body; every number is
    big-endian. Arrays and strings start on even offsets, 32-bit values and
    wide strings on offsets divisible by 4.

    Writers append at the end of the body (the header's length minus the
    header size), add what they wrote to the header's length and return the
    field's offset; INVALIDPARAMETER for a null message, MSGSIZE when the
    field does not fit the body's capacity (the message is then unchanged).

    Readers check every field against the body's length (the header's
    length minus the header size, never more than the capacity): a field
    that is misaligned or does not lie wholly inside the body gives
    INVALIDPARAMETER, so no offset or count a peer sends can reach past the
    bytes that arrived.

    A view over the caller's bytes; it owns nothing. Any thread, one
    message per thread at a time.
*/
struct dgcp2_message_t
{
    uint8_t* bytes;         // the header, then the body
    uint16_t headerSize;
    uint16_t capacity;      // bytes the body may take
};

/** A 16-bit array in a body: where it starts, its count and its items. */
struct dgcp2_array16_t
{
    uint16_t offset;
    uint16_t count;
    uint8_t* items;
};

//==============================================================================
/** The body's length: the header's length minus the header size, within the capacity. */
uint16_t dgcp2_body_length (const dgcp2_message_t* message);

/** Item i of an array (no check: i must be below its count). */
uint16_t dgcp2_array16_get (const dgcp2_array16_t* array, uint16_t index);
void dgcp2_array16_set (dgcp2_array16_t* array, uint16_t index, uint16_t value);

//==============================================================================
/** A 16-bit count n and n zeroed items (2 + 2n bytes). */
aud_error_t dgcp2_body_add_array16 (dgcp2_message_t* message, uint16_t n, dgcp2_array16_t* array);

/** The bytes, or zeros without data, padded to an even length. */
aud_error_t dgcp2_body_add_bytes (dgcp2_message_t* message, uint16_t length, const void* data, uint16_t* offset);

/** The text and its terminator, padded to an even length; INVALIDPARAMETER without a text. */
aud_error_t dgcp2_body_add_string (dgcp2_message_t* message, const char* text, uint16_t* offset);

/** The value on an offset divisible by 4. */
aud_error_t dgcp2_body_add_u32 (dgcp2_message_t* message, uint32_t value, uint16_t* offset);

/** On an offset divisible by 4, each character as a 32-bit value, then a 32-bit
    zero; at most maxUnits characters are taken (the text may lack a terminator
    there). INVALIDPARAMETER without a text. */
aud_error_t dgcp2_body_add_wide_string (dgcp2_message_t* message, const aud_utf16_t* text, size_t maxUnits,
                                        uint16_t* offset);

//==============================================================================
/** The array at an even offset, whose items must all lie inside the body. */
aud_error_t dgcp2_body_get_array16 (const dgcp2_message_t* message, uint16_t offset, dgcp2_array16_t* array);

/** Copies length bytes (INVALIDPARAMETER for 0 or when they run past the body); a null out only checks. */
aud_error_t dgcp2_body_get_bytes (const dgcp2_message_t* message, uint16_t offset, uint16_t length, void* out);

/** Copies the string at an even offset, cut to size - 1 bytes and terminated;
    it ends at its terminator or at the body's end. *length (when given) gets
    its full length. */
aud_error_t dgcp2_body_get_string (const dgcp2_message_t* message, uint16_t offset, char* out, size_t size,
                                   size_t* length);

/** The 32-bit value at an offset divisible by 4. */
aud_error_t dgcp2_body_get_u32 (const dgcp2_message_t* message, uint16_t offset, uint32_t* value);

/** Copies the 32-bit characters at an offset divisible by 4 as 16-bit ones,
    until a zero, the body's end or *count - 1 characters, and terminates the
    output; *count gets the number copied. */
aud_error_t dgcp2_body_get_wide_string (const dgcp2_message_t* message, uint16_t offset, aud_utf16_t* out,
                                        size_t* count);

//==============================================================================
/** "Request", "Response", "Event", "Opcode error", "Unrecognised opcode",
    "Unsupported opcode", "Server error", "Not connected", "Too many
    clients"; "?" for a status without a name. */
const char* dgcp2_status_name (uint16_t status);

/** 0-2 success; 16 and 20-22 VERSION; 32-35 MSGSIZE; 48, 49 and 64
    INVALIDDATA; 50 NOTSUPPORTED; 129 NOTCONN; 130 NOBUFS; else SYSTEM. */
aud_error_t dgcp2_status_to_error (uint16_t status);
