/*
 * Reads and writes single fields of routing messages, turns 8-byte ids into text and back, and
 * checks names before copying them. Capabilities reads go through one table that ties an offset to
 * its width and lowest version, so a field the answer does not carry reads as 0. Flow request
 * records are allocated inside the caller's packet and filled there in big-endian order. Both
 * hexadecimal parsers rest on one digit decoder, whose 255 marks the end of the digits as well as
 * a bad character.
 */
#include "dante_api/ArcpFields.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudPrint.h"

#include <cstring>

namespace
{
    struct CapsField
    {
        unsigned int offset;
        unsigned int width;
        uint16_t fromVersion;
    };

    // An offset without a row here, such as 16 or 28, reads as 0 through dr_caps_get. The last
    // column is compared with the first two bytes of the answer, and 0 there admits every version.
    constexpr CapsField capsFields[] = {
        { DR_CAPS_CAPABILITIES, 2, 0 },
        { DR_CAPS_TX_CHANNELS, 2, 0 },
        { DR_CAPS_RX_CHANNELS, 2, 0 },
        { DR_CAPS_TX_FLOW_SLOTS, 2, 0 },
        { DR_CAPS_RX_FLOW_SLOTS, 2, 0 },
        { DR_CAPS_TX_FLOWS, 2, 0x2600 },
        { DR_CAPS_RX_FLOWS, 2, 0x2600 },
        { DR_CAPS_TX_LABELS, 2, 0x2600 },
        { DR_CAPS_INTERFACES, 2, 0x2600 },
        { DR_CAPS_EXTENDED_CAPABILITIES, 4, 0x2703 },
        { DR_CAPS_FIELD_36, 2, 0x2711 },
        { DR_CAPS_FIELD_38, 2, 0x2711 },
    };

    const CapsField* findCapsField (unsigned int offset)
    {
        for (const auto& field : capsFields)
            if (field.offset == offset)
                return &field;

        return nullptr;
    }

    constexpr size_t deviceIdSize = sizeof (dr_device_id_t::bytes);

    bool isIdCharacter (uint8_t c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    }

    bool isBlank (char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    /** Index past the last non-zero byte; 0 for an all-zero id. */
    size_t usedLength (const dr_device_id_t& id)
    {
        // Counts back from the end, so zero bytes inside the id are kept: 41 00 42 followed by
        // zeros gives 3.
        size_t length = deviceIdSize;

        while (length > 0 && id.bytes[length - 1] == 0)
            --length;

        return length;
    }

    bool hasForbiddenCharacter (const char* name)
    {
        return std::strpbrk (name, ".=@") != nullptr;
    }
}

//==============================================================================
uint16_t arcp_get_opcode (const uint8_t* message)
{
    return aud_read_be16_at_6 (message);
}

void arcp_set_seqnum (uint8_t* message, uint16_t sequence)
{
    aud_write_be16_at_4 (message, sequence);
}

void arcp_set_length (uint8_t* message, uint16_t length)
{
    aud_write_be16 (message + 2, length);
}

uint16_t arcp_next_seqnum (uint16_t* counter)
{
    // After 65535 the increment wraps the counter to 0, which the next call turns into 1 here.
    if (*counter == 0)
        *counter = 1;

    return (*counter)++;
}

//==============================================================================
uint32_t dr_caps_get (const dgcp_msg_t* message, unsigned int offset)
{
    const auto* field = findCapsField (offset);
    const unsigned int length = dgcp_msg_length (message);

    // The length is checked before the version or the field is read, so neither read leaves the
    // message. The 4-byte field at 32, for instance, needs a length of at least 36.
    if (field == nullptr || length < DGCP_HEADER_SIZE || offset + field->width > length)
        return 0;

    if (aud_read_be16 (message->bytes) < field->fromVersion)
        return 0;

    const auto* at = message->bytes + offset;
    return field->width == 4 ? aud_read_be32 (at) : aud_read_be16 (at);
}

uint16_t dr_caps_max_interfaces (const dgcp_msg_t* message)
{
    const unsigned int length = dgcp_msg_length (message);
    // dr_caps_get returns 0 both for an absent field and for a stored 0, so presence is tested
    // separately. Only an absent field becomes 1; a stored 0 is returned as 0.
    const bool present = length >= DR_CAPS_INTERFACES + 2 && aud_read_be16 (message->bytes) >= 0x2600;
    return present ? (uint16_t) dr_caps_get (message, DR_CAPS_INTERFACES) : 1;
}

//==============================================================================
uint8_t* dr_flow_request_add (dgcp_packet_t* packet, uint16_t flowId, uint16_t numInterfaces, uint16_t numSlots,
                              const uint32_t* words, uint16_t* offset)
{
    // Two interfaces and four slots give (2 + 4) * 2 + 18 = 30 bytes. The sum is formed in
    // unsigned int so that large counts cannot wrap before the check against the packet size.
    const unsigned int size = ((unsigned int) numInterfaces + numSlots) * 2 + 18;

    if (size > DGCP_PACKET_SIZE)
        return nullptr;

    uint8_t* record = nullptr;
    const uint16_t at = dgcp_heap_alloc (packet, (uint16_t) size, 2, &record);

    // Offset 0 is the allocation's failure value, and record must not be written in that case.
    if (at == 0)
        return nullptr;

    aud_write_be16 (record, flowId);

    if (words != nullptr)
    {
        aud_write_be32 (record + 4, words[0]);
        aud_write_be32 (record + 8, words[1]);
    }

    aud_write_be16 (record + 12, numInterfaces);
    aud_write_be16 (record + 14, numSlots);

    if (offset != nullptr)
        *offset = at;

    return record;
}

//==============================================================================
uint16_t dr_format_get_value (const uint8_t* record, size_t size, unsigned int index)
{
    // Byte 5 holds the number of values, which start at byte 6. Index 2 is therefore read at byte
    // 10 and needs a size of at least 12.
    if (record == nullptr || size < 6 || index >= record[5])
        return 0;

    const size_t at = 6 + (size_t) index * 2;
    return at + 2 <= size ? aud_read_be16 (record + at) : 0;
}

void dr_format_get_current (const uint8_t* record, size_t size, uint16_t values[3])
{
    values[0] = values[1] = values[2] = 0;

    if (record == nullptr || size < 6 || record[4] == 0)
        return;

    // Byte 4 gives the entry's position in 2-byte units from byte 6. An index of 3 puts the entry
    // at 12 and its values at 14, 16 and 18, so the size must be at least 20.
    const size_t entry = 6 + (size_t) record[4] * 2;

    if (entry + 8 > size)
        return;

    for (int i = 0; i < 3; ++i)
        values[i] = aud_read_be16 (record + entry + 2 + 2 * i);
}

//==============================================================================
char* dr_device_id_to_text (const dr_device_id_t* id, char (&buffer)[DR_DEVICE_ID_TEXT_SIZE])
{
    const size_t length = usedLength (*id);
    // A leading "_" marks the hexadecimal form for dr_device_id_from_text, so an id that starts
    // with that character must itself be written in hexadecimal: the bytes "_A" become "_5f41".
    bool plain = length > 0 && id->bytes[0] != '_';

    for (size_t i = 0; plain && i < length; ++i)
        plain = isIdCharacter (id->bytes[i]);

    if (plain)
    {
        std::memcpy (buffer, id->bytes, length);
        buffer[length] = 0;
        return buffer;
    }

    static constexpr char digits[] = "0123456789abcdef";
    // An all-zero id still writes one byte, because "_" alone would be refused when parsed back.
    // At the other end, 8 bytes need 1 + 16 + 1 = 18 characters, which fills the buffer exactly.
    const size_t hexLength = length == 0 ? 1 : length;
    buffer[0] = '_';

    for (size_t i = 0; i < hexLength; ++i)
    {
        buffer[1 + 2 * i] = digits[id->bytes[i] >> 4];
        buffer[2 + 2 * i] = digits[id->bytes[i] & 15];
    }

    buffer[1 + 2 * hexLength] = 0;
    return buffer;
}

int dr_device_id_from_text (dr_device_id_t* id, const char* text)
{
    if (id == nullptr)
        return 0;

    // Clearing first leaves the unused tail zero for short texts. A hexadecimal text that fails
    // part way leaves the pairs already read in the id, so the result counts only when 1 is
    // returned.
    std::memset (id->bytes, 0, deviceIdSize);

    if (text == nullptr)
        return 0;

    if (text[0] != '_')
    {
        const size_t length = std::strlen (text);

        // Eight characters fill the id with no terminator. An empty text passes too and gives the
        // all-zero id.
        if (length > deviceIdSize)
            return 0;

        std::memcpy (id->bytes, text, length);
        return 1;
    }

    const char* next = text + 1;
    size_t count = 0;

    for (; count < deviceIdSize && next[0] != 0; ++count, next += 2)
    {
        const uint8_t high = dr_hex_digit_value (next[0]);
        // An odd digit count fails here, and testing for the terminator keeps the step of two from
        // jumping over it.
        const uint8_t low = next[1] != 0 ? dr_hex_digit_value (next[1]) : 255;

        if (high == 255 || low == 255)
            return 0;

        id->bytes[count] = (uint8_t) (high << 4 | low);
    }

    // Refuses "_" without digits, and any text that goes on after the eighth pair.
    return count > 0 && next[0] == 0 ? 1 : 0;
}

aud_error_t dr_device_id_parse_hex (dr_device_id_t* id, const char* text)
{
    if (id == nullptr || text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (id->bytes, 0, deviceIdSize);

    while (isBlank (*text))
        ++text;

    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;

    // Text after the eighth field is not looked at, while a separator between fields ends the
    // parse with INVALIDDATA.
    for (size_t count = 0; count < deviceIdSize; ++count)
    {
        uint8_t value = dr_hex_digit_value (*text);

        if (value == 255)
            return AUD_ERR_INVALIDDATA;

        ++text;

        // Digits are paired greedily, so a single digit is followed by a non-digit, on which the
        // next field would fail. It can thus succeed only as the eighth field, where "e" gives
        // 0x0e.
        if (const uint8_t low = dr_hex_digit_value (*text); low != 255)
        {
            value = (uint8_t) (value << 4 | low);
            ++text;
        }

        id->bytes[count] = value;
    }

    return AUD_SUCCESS;
}

char* dr_device_id_print (const dr_device_id_t* id, uint16_t number, char (&buffer)[DR_DEVICE_ID_PRINT_SIZE])
{
    const auto* b = id->bytes;
    aud_snprintf (buffer, sizeof (buffer), "%02x%02x%02x%02x%02x%02x%02x%02x:%d",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], (int) number);
    return buffer;
}

//==============================================================================
uint8_t dr_hex_digit_value (char c)
{
    if (c >= '0' && c <= '9')
        return (uint8_t) (c - '0');

    if (c >= 'a' && c <= 'f')
        return (uint8_t) (c - 'a' + 10);

    if (c >= 'A' && c <= 'F')
        return (uint8_t) (c - 'A' + 10);

    return 255;
}

aud_error_t dr_name_check_copy (char* out, size_t outSize, const char* name, uint32_t flags)
{
    // The output size is held against the limit and not the name's length, so even a short name
    // needs 33 bytes, or 41 with the long limit.
    const size_t limit = (flags & DR_NAME_LONG_LIMIT) != 0 ? DR_NAME_LONG_LIMIT_CHARACTERS : DR_NAME_LIMIT;

    if (out == nullptr || outSize < limit + 1)
        return AUD_ERR_INVALIDPARAMETER;

    if (name == nullptr || name[0] == 0)
    {
        out[0] = 0;
        return AUD_SUCCESS;
    }

    const bool checkCharacters = (flags & (DR_NAME_NO_CHARACTER_CHECK | DR_NAME_LONG_LIMIT)) == 0;
    const size_t length = std::strlen (name);
    aud_error_t result = AUD_SUCCESS;

    // The character check comes first: a name that is both too long and holds a forbidden
    // character gives INVALIDDATA and is not cut.
    if (checkCharacters && hasForbiddenCharacter (name))
        result = AUD_ERR_INVALIDDATA;
    else if (length > limit)
        result = AUD_ERR_TRUNCATED;

    if (result == AUD_SUCCESS)
    {
        std::memcpy (out, name, length + 1);
    }
    else if (result == AUD_ERR_TRUNCATED && (flags & DR_NAME_CUT_LONG) != 0)
    {
        // The cut copy is still reported as TRUNCATED, so callers that accept it must allow for
        // that result. This branch also takes precedence over DR_NAME_EMPTY_ON_ERROR; with neither
        // flag the output stays untouched on these errors.
        std::memcpy (out, name, limit);
        out[limit] = 0;
    }
    else if ((flags & DR_NAME_EMPTY_ON_ERROR) != 0)
    {
        out[0] = 0;
    }

    return result;
}
