/*
 * Appends values to a message body and reads them back by offset, in big-endian order. The 16-bit
 * total length at byte 2 of the header tells how full the body is: reserve finds the end of the
 * body from it, pads, zeroes and raises it, and the add functions then fill the space. The
 * dgcp2_body_get functions check offsets through holds before reading. Offsets count from the
 * start of the body, after the header. Two lookups turn status codes into names and API errors.
 */
#include "dante_api/Dgcp2Body.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"

#include <cstring>

namespace
{
    uint16_t headerLength (const dgcp2_message_t& message)
    {
        return aud_read_be16 (message.bytes + 2);
    }

    uint8_t* bodyOf (const dgcp2_message_t& message)
    {
        return message.bytes + message.headerSize;
    }

    /** Pads the body to a multiple of alignment, then reserves size bytes
        (all zeroed) and grows the header's length; the block's offset. */
    aud_error_t reserve (dgcp2_message_t* message, size_t size, unsigned int alignment, uint16_t* offset)
    {
        if (message == nullptr || message->bytes == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        const size_t position = dgcp2_body_length (message);
        // Rounds up to the alignment: with 6 bytes in the body, alignment 4 and size 4, the block
        // starts at 8 and ends at 12.
        const size_t start = (position + alignment - 1) / alignment * alignment;
        const size_t end = start + size;

        // Two limits apply: the room for the body, and the 16-bit header length, which counts
        // header and body together. On failure the message is left unchanged.
        if (end > message->capacity || end + message->headerSize > 0xFFFF)
            return AUD_ERR_MSGSIZE;

        // Zeroing from the old end covers the padding as well as the block; callers rely on it for
        // pad bytes and wide-string terminators.
        std::memset (bodyOf (*message) + position, 0, end - position);
        aud_write_be16 (message->bytes + 2, (uint16_t) (end + message->headerSize));

        if (offset != nullptr)
            *offset = (uint16_t) start;

        return AUD_SUCCESS;
    }

    /** True when size bytes at an offset divisible by alignment lie inside the body. */
    bool holds (const dgcp2_message_t* message, uint16_t offset, size_t size, unsigned int alignment)
    {
        if (message == nullptr || message->bytes == nullptr || offset % alignment != 0)
            return false;

        const size_t length = dgcp2_body_length (message);
        // The offset is tested first so that the subtraction cannot go below zero; an offset equal
        // to the length is refused whatever the size.
        return offset < length && size <= length - offset;
    }
}

//==============================================================================
uint16_t dgcp2_body_length (const dgcp2_message_t* message)
{
    if (message == nullptr || message->bytes == nullptr)
        return 0;

    const auto total = headerLength (*message);

    // A length no larger than the header means an empty body, and one that claims more than the
    // capacity is cut to it below, so a received length field cannot widen the range that holds
    // accepts.
    if (total <= message->headerSize)
        return 0;

    const auto body = (uint16_t) (total - message->headerSize);
    return body < message->capacity ? body : message->capacity;
}

uint16_t dgcp2_array16_get (const dgcp2_array16_t* array, uint16_t index)
{
    return aud_read_be16 (array->items + 2 * (size_t) index);
}

void dgcp2_array16_set (dgcp2_array16_t* array, uint16_t index, uint16_t value)
{
    aud_write_be16 (array->items + 2 * (size_t) index, value);
}

//==============================================================================
aud_error_t dgcp2_body_add_array16 (dgcp2_message_t* message, uint16_t n, dgcp2_array16_t* array)
{
    uint16_t offset = 0;
    // The count comes first, then n items that stay zero until dgcp2_array16_set fills them: n = 3
    // takes 2 + 6 = 8 bytes. The view given back points into the message, so setting an item
    // changes the message itself.
    const auto error = reserve (message, 2 + 2 * (size_t) n, 2, &offset);

    if (error != AUD_SUCCESS)
        return error;

    aud_write_be16 (bodyOf (*message) + offset, n);

    if (array != nullptr)
        *array = { offset, n, bodyOf (*message) + offset + 2 };

    return AUD_SUCCESS;
}

aud_error_t dgcp2_body_add_bytes (dgcp2_message_t* message, uint16_t length, const void* data, uint16_t* offsetOut)
{
    uint16_t offset = 0;
    // An odd length is rounded up, 5 bytes taking 6, so the block ends on an even offset. The sum
    // is made in size_t so that 65535 does not wrap to 0.
    const auto error = reserve (message, (size_t) length + (length & 1u), 2, &offset);

    if (error != AUD_SUCCESS)
        return error;

    if (data != nullptr && length > 0)
        std::memcpy (bodyOf (*message) + offset, data, length);

    if (offsetOut != nullptr)
        *offsetOut = offset;

    return AUD_SUCCESS;
}

aud_error_t dgcp2_body_add_string (dgcp2_message_t* message, const char* text, uint16_t* offset)
{
    if (text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto length = std::strlen (text);

    // The longest text accepted has 65534 characters, so that length + 1 still fits uint16_t.
    if (length >= 0xFFFF)
        return AUD_ERR_MSGSIZE;

    // The terminator is copied with the text; the pad byte stays zero.
    return dgcp2_body_add_bytes (message, (uint16_t) (length + 1), text, offset);
}

aud_error_t dgcp2_body_add_u32 (dgcp2_message_t* message, uint32_t value, uint16_t* offsetOut)
{
    uint16_t offset = 0;
    const auto error = reserve (message, 4, 4, &offset);

    if (error != AUD_SUCCESS)
        return error;

    aud_write_be32 (bodyOf (*message) + offset, value);

    if (offsetOut != nullptr)
        *offsetOut = offset;

    return AUD_SUCCESS;
}

aud_error_t dgcp2_body_add_wide_string (dgcp2_message_t* message, const aud_utf16_t* text, size_t maxUnits,
                                        uint16_t* offsetOut)
{
    if (text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    size_t units = 0;

    while (units < maxUnits && text[units] != 0)
        ++units;

    uint16_t offset = 0;
    // Each unit is stored in 32 bits, and one more zeroed slot serves as terminator: 3 units take
    // 16 bytes. Counting stops at maxUnits, so the text needs no terminator within that many.
    const auto error = reserve (message, 4 * (units + 1), 4, &offset);

    if (error != AUD_SUCCESS)
        return error;

    auto* at = bodyOf (*message) + offset;

    for (size_t i = 0; i < units; ++i)
        aud_write_be32 (at + 4 * i, text[i]);

    if (offsetOut != nullptr)
        *offsetOut = offset;

    return AUD_SUCCESS;
}

//==============================================================================
aud_error_t dgcp2_body_get_array16 (const dgcp2_message_t* message, uint16_t offset, dgcp2_array16_t* array)
{
    if (array == nullptr || ! holds (message, offset, 2, 2))
        return AUD_ERR_INVALIDPARAMETER;

    auto* at = bodyOf (*message) + offset;
    const auto count = aud_read_be16 (at);

    // Every item must lie inside the body, not only the count.
    if (! holds (message, offset, 2 + 2 * (size_t) count, 2))
        return AUD_ERR_INVALIDPARAMETER;

    *array = { offset, count, at + 2 };
    return AUD_SUCCESS;
}

aud_error_t dgcp2_body_get_bytes (const dgcp2_message_t* message, uint16_t offset, uint16_t length, void* out)
{
    if (length == 0 || ! holds (message, offset, length, 2))
        return AUD_ERR_INVALIDPARAMETER;

    // With a null out the call only checks that the range lies inside the body.
    if (out != nullptr)
        std::memcpy (out, bodyOf (*message) + offset, length);

    return AUD_SUCCESS;
}

aud_error_t dgcp2_body_get_string (const dgcp2_message_t* message, uint16_t offset, char* out, size_t size,
                                   size_t* length)
{
    if (out == nullptr || size == 0 || ! holds (message, offset, 1, 2))
        return AUD_ERR_INVALIDPARAMETER;

    const auto* at = bodyOf (*message) + offset;
    const size_t available = dgcp2_body_length (message) - offset;
    size_t full = 0;

    while (full < available && at[full] != 0)
        ++full;

    // Text too long for out is cut and still terminated, while length reports the full size:
    // "abcdef" with size 4 gives "abc" and 6. Text without a terminator ends where the body ends.
    const size_t copied = full < size - 1 ? full : size - 1;
    std::memcpy (out, at, copied);
    out[copied] = 0;

    if (length != nullptr)
        *length = full;

    return AUD_SUCCESS;
}

aud_error_t dgcp2_body_get_u32 (const dgcp2_message_t* message, uint16_t offset, uint32_t* value)
{
    if (value == nullptr || ! holds (message, offset, 4, 4))
        return AUD_ERR_INVALIDPARAMETER;

    *value = aud_read_be32 (bodyOf (*message) + offset);
    return AUD_SUCCESS;
}

aud_error_t dgcp2_body_get_wide_string (const dgcp2_message_t* message, uint16_t offset, aud_utf16_t* out,
                                        size_t* count)
{
    if (out == nullptr || count == nullptr || *count == 0 || ! holds (message, offset, 4, 4))
        return AUD_ERR_INVALIDPARAMETER;

    const auto* at = bodyOf (*message) + offset;
    const size_t available = (dgcp2_body_length (message) - offset) / 4;
    size_t copied = 0;

    // On entry *count is the room in out, terminator included, so one unit is kept free for it; on
    // return it is the number of units copied, without the terminator.
    while (copied < available && copied + 1 < *count)
    {
        const auto unit = aud_read_be32 (at + 4 * copied);

        if (unit == 0)
            break;

        out[copied++] = (aud_utf16_t) unit;
    }

    out[copied] = 0;
    *count = copied;
    return AUD_SUCCESS;
}

//==============================================================================
const char* dgcp2_status_name (uint16_t status)
{
    switch (status)
    {
        case 0:   return "Request";
        case 1:   return "Response";
        case 2:   return "Event";
        case 48:  return "Opcode error";
        case 49:  return "Unrecognised opcode";
        case 50:  return "Unsupported opcode";
        case 128: return "Server error";
        case 129: return "Not connected";
        case 130: return "Too many clients";
        default:  return "?";
    }
}

// Statuses 0 to 2 are ordinary message kinds and so count as success. 128 and codes not listed
// become AUD_ERR_SYSTEM. Some codes mapped here, such as 16 or 64, have no name in
// dgcp2_status_name, which gives "?" for them.
aud_error_t dgcp2_status_to_error (uint16_t status)
{
    switch (status)
    {
        case 0: case 1: case 2:                 return AUD_SUCCESS;
        case 16: case 20: case 21: case 22:     return AUD_ERR_VERSION;
        case 32: case 33: case 34: case 35:     return AUD_ERR_MSGSIZE;
        case 48: case 49: case 64:              return AUD_ERR_INVALIDDATA;
        case 50:                                return AUD_ERR_NOTSUPPORTED;
        case 129:                               return AUD_ERR_NOTCONN;
        case 130:                               return AUD_ERR_NOBUFS;
        default:                                return AUD_ERR_SYSTEM;
    }
}
