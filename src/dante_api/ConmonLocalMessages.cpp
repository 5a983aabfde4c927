/*
 * Turns raw byte buffers into checked messages and client records, and client calls into request
 * bytes. A received message goes through ipc_message_validate first, which checks the header and
 * then hands the body to a validator chosen by opcode; a reader may then copy the fields out. The
 * version in the message's first word picks the layout on both paths, so each validator, builder
 * and reader that depends on it compares against the same thresholds. Builders put the body in
 * place before the header, because the header holds the final length, and ipc_set_request_id fills
 * in the id afterwards. Nothing is kept between calls except constant name tables.
 */
#include "dante_api/ConmonLocalMessages.h"

#include "dante_api/AudBytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
    // Goes through memcpy because a field may sit at an address not aligned for its type. There is
    // no bounds check here: the caller must already know that offset + 2 lies within the message.
    uint16_t word (const uint8_t* message, size_t offset)
    {
        uint16_t value;
        std::memcpy (&value, message + offset, sizeof (value));
        return value;
    }

    uint32_t word32 (const uint8_t* message, size_t offset)
    {
        uint32_t value;
        std::memcpy (&value, message + offset, sizeof (value));
        return value;
    }

    void putWord (uint8_t* message, size_t offset, uint16_t value)
    {
        std::memcpy (message + offset, &value, sizeof (value));
    }

    void putWord32 (uint8_t* message, size_t offset, uint32_t value)
    {
        std::memcpy (message + offset, &value, sizeof (value));
    }

    /** True when the text at offset ends (with its terminator) within 32 bytes of the message. */
    bool nameEndsWithin (const uint8_t* message, size_t length, size_t offset)
    {
        // Besides rejecting an offset outside the message, this keeps the unsigned length - offset
        // below from wrapping round to a huge span.
        if (offset >= length)
            return false;

        const size_t span = std::min (CONMON_LOCAL_NAME_SIZE, length - offset);
        return std::memchr (message + offset, 0, span) != nullptr;
    }

    /** Copies a text field of up to size bytes, always terminated, never past the message. */
    void copyText (char* out, size_t size, const uint8_t* message, size_t length, size_t offset)
    {
        // Clearing the whole field first supplies the terminator, since at most size - 1 bytes are
        // copied below, and leaves the field empty when the offset is past the end.
        std::memset (out, 0, size);

        if (offset >= length)
            return;

        // The size must be at least 1, or size - 1 would wrap. A 32-byte field takes 31
        // characters; text without a terminator in the span is cut there instead of being refused.
        const size_t span = std::min (size - 1, length - offset);
        const auto* end = static_cast<const uint8_t*> (std::memchr (message + offset, 0, span));
        std::memcpy (out, message + offset, end != nullptr ? (size_t) (end - (message + offset)) : span);
    }

    /** Writes name (cut to 31 characters) and its terminator; returns the characters written. */
    size_t putName (uint8_t* message, size_t offset, const char* name)
    {
        // strnlen looks at no more than 31 characters, so a longer name is cut without being
        // scanned to its end.
        const size_t nameLength = name != nullptr ? strnlen (name, CONMON_LOCAL_NAME_SIZE - 1) : 0;

        // A null name has length 0 and must not reach memcpy, which does not allow a null source
        // even for zero bytes.
        if (nameLength > 0)
            std::memcpy (message + offset, name, nameLength);

        message[offset + nameLength] = 0;
        return nameLength;
    }

    // The first two bound the accepted versions. Each of the others is the first version with a
    // changed layout: a port word and 72-byte subscription records, networks with a size and
    // offset given in the message, two more bytes per subscription record, and the extra words of
    // Connect. A builder, its validator and its reader must switch at the same threshold.
    constexpr uint16_t firstVersion = 0x1000;
    constexpr uint16_t lastVersion = 0x1FFF;
    constexpr uint16_t portVersion = 0x1100;
    constexpr uint16_t wideNetworksVersion = 0x1200;
    constexpr uint16_t subscriptionBytesVersion = 0x1300;
    constexpr uint16_t timeoutVersion = 0x1400;

    constexpr uint16_t ok = 0;

    // Records follow a fixed part of 16 or 12 bytes: a list of two at version 0x1100 needs 2 * 72
    // + 16 = 160 bytes, at 0x1000 only 2 * 48 + 12 = 108. Bytes beyond the needed size are
    // accepted.
    uint16_t subscriptionListSize (const uint8_t* message, size_t length, uint16_t version)
    {
        if (length < 12)
            return IPC_STATUS_INVALID_SIZE;

        const uint32_t count = word (message, 10);
        const uint32_t needed = version >= portVersion ? count * 72 + 16 : count * 48 + 12;
        return length < needed ? IPC_STATUS_INVALID_SIZE : ok;
    }

    // A request is checked for its name, a response for its network records, whose count must
    // account for the exact length in either layout.
    uint16_t validateConnect (const uint8_t* message, size_t length, uint16_t version, uint16_t type)
    {
        if (type == IPC_STATUS_REQUEST)
        {
            if (! nameEndsWithin (message, length, 10))
                return IPC_STATUS_INVALID_DATA;

            // The terminator was found above, so strnlen stops inside the message. The 11 is the
            // 10-byte header plus the terminator: the name "abc" needs 14 bytes.
            return length < strnlen ((const char*) message + 10, CONMON_LOCAL_NAME_SIZE) + 11 ? IPC_STATUS_INVALID_SIZE : ok;
        }

        if (type == IPC_STATUS_EVENT)
            return IPC_STATUS_INVALID_STATUS;

        if (version < wideNetworksVersion)
        {
            if (length < 56)
                return IPC_STATUS_INVALID_SIZE;

            // The old layout has 56 fixed bytes and then 88 per network, so two networks mean
            // exactly 232 bytes.
            return length != (uint32_t) word (message, 54) * 88 + 56 ? IPC_STATUS_INVALID_DATA : ok;
        }

        if (length < 324)
            return IPC_STATUS_INVALID_SIZE;

        // The message states its record count (310), record size (312) and first record's offset
        // (314): two records of 36 bytes from 324 on give 396. The cast makes the product
        // unsigned, as two large 16-bit words would overflow int; even the largest values fit 32
        // bits.
        const uint32_t expected = (uint32_t) word (message, 310) * word (message, 312) + word (message, 314);
        return length != expected ? IPC_STATUS_INVALID_DATA : ok;
    }

    // Used where a response needs no check beyond the header and an event makes no sense for the
    // opcode.
    uint16_t validateRequestOnly (uint16_t type)
    {
        return type == IPC_STATUS_EVENT ? IPC_STATUS_INVALID_STATUS : ok;
    }

    uint16_t validateRegister (const uint8_t* message, size_t length, uint16_t version, uint16_t type)
    {
        if (type != IPC_STATUS_REQUEST)
            return validateRequestOnly (type);

        // From portVersion on, a port word at offset 14 follows the channel type and scope, which
        // makes the request two bytes longer.
        if (length < (version >= portVersion ? 16u : 14u))
            return IPC_STATUS_INVALID_SIZE;

        if (word (message, 10) >= CONMON_NUM_CHANNEL_TYPES || word (message, 12) > 1)
            return IPC_STATUS_INVALID_DATA;

        return ok;
    }

    uint16_t validateSubscribe (const uint8_t* message, size_t length, uint16_t version, uint16_t type, uint16_t opcode)
    {
        // A Subscribe response may carry a subscription list, but a bare 10-byte one is accepted
        // too. The body of an Unsubscribe response is not looked at.
        if (type == IPC_STATUS_RESPONSE)
            return opcode == IPC_OP_SUBSCRIBE && length > 10 ? subscriptionListSize (message, length, version) : ok;

        if (type == IPC_STATUS_EVENT)
            return IPC_STATUS_INVALID_STATUS;

        if (length < (version >= portVersion ? 16u : 14u))
            return IPC_STATUS_INVALID_SIZE;

        const auto channelType = word (message, 10);

        // Type 0 (control) can be registered but not subscribed to, so this range starts at 1,
        // unlike the one in validateRegister.
        if (channelType == 0 || channelType >= CONMON_NUM_CHANNEL_TYPES)
            return IPC_STATUS_INVALID_DATA;

        // The name moves from 12 to 14 when the port word precedes it, matching nameAt in
        // ipc_build_subscribe.
        return nameEndsWithin (message, length, version >= portVersion ? 14 : 12) ? ok : IPC_STATUS_INVALID_DATA;
    }

    // Scope decides where the embedded message starts: at 52 for scope 0, which first carries a
    // time value and a target name, and at 12 for scopes 1 to 8.
    uint16_t validateSendMessage (const uint8_t* message, size_t length, uint16_t type)
    {
        if (type != IPC_STATUS_REQUEST)
            return validateRequestOnly (type);

        if (length < 36)
            return IPC_STATUS_INVALID_SIZE;

        const auto scope = word (message, 10);

        if (scope >= 9)
            return IPC_STATUS_INVALID_DATA;

        // The embedded message holds its own length in network order at its offset 2, hence 12 + 2
        // = 14. A stated length of 30 needs 42 bytes in all; extra bytes after it are allowed.
        if (scope != 0)
            return (size_t) aud_read_be16 (message + 14) + 12 > length ? IPC_STATUS_INVALID_DATA : ok;

        // The target name starts at 20, and 76 bytes are the least that leave 24 for the embedded
        // message at 52.
        if (! nameEndsWithin (message, length, 20) || length <= 75)
            return IPC_STATUS_INVALID_DATA;

        return (size_t) aud_read_be16 (message + 54) + 52 > length ? IPC_STATUS_INVALID_DATA : ok;
    }

    // Like Send Message, but the embedded message starts at 16 and scope 0 is refused.
    uint16_t validateRemoteSend (const uint8_t* message, size_t length, uint16_t type)
    {
        if (type != IPC_STATUS_REQUEST)
            return validateRequestOnly (type);

        if (length < 40)
            return IPC_STATUS_INVALID_SIZE;

        const auto scope = word (message, 10);

        if (scope == 0 || scope > 8)
            return IPC_STATUS_INVALID_DATA;

        return (size_t) aud_read_be16 (message + 18) + 16 > length ? IPC_STATUS_INVALID_DATA : ok;
    }

    // Older versions have 12 fixed bytes and 88 per network, newer ones 16 and 36: two networks
    // are 188 or 88 bytes. The length must match exactly.
    uint16_t validateNetworks (const uint8_t* message, size_t length, uint16_t version)
    {
        if (version < wideNetworksVersion)
        {
            if (length < 12)
                return IPC_STATUS_INVALID_SIZE;

            return length != (uint32_t) word (message, 10) * 88 + 12 ? IPC_STATUS_INVALID_DATA : ok;
        }

        if (length <= 15)
            return IPC_STATUS_INVALID_SIZE;

        return length != (uint32_t) word (message, 10) * 36 + 16 ? IPC_STATUS_INVALID_DATA : ok;
    }

    // Here at is the offset where the embedded message begins, and minimum must reach past its
    // length word at at + 2. With at 16 and a stated length of 100, the whole message must have at
    // least 116 bytes.
    uint16_t validateEmbedded (const uint8_t* message, size_t length, size_t minimum, size_t at)
    {
        if (length < minimum)
            return IPC_STATUS_INVALID_SIZE;

        return (size_t) aud_read_be16 (message + at + 2) + at > length ? IPC_STATUS_INVALID_DATA : ok;
    }

    uint16_t validateLegacyMetering (const uint8_t* message, size_t length)
    {
        if (length < 20)
            return IPC_STATUS_INVALID_SIZE;

        // Entries take 8 bytes each, and the count at 14 counts twice: with 2 at offset 14 and 3
        // at offset 16 the length must be (3 + 4) * 8 + 20 = 76.
        const uint32_t expected = ((uint32_t) word (message, 16) + 2u * word (message, 14)) * 8 + 20;
        return length != expected ? IPC_STATUS_INVALID_DATA : ok;
    }

    //==============================================================================
    void readWideNetwork (const uint8_t* record, conmon_network_t& out)
    {
        // Clears the name, which the record does not carry. The caller must have made sure that 36
        // bytes are readable from record.
        out = {};
        out.interface_index = word32 (record, 0);
        out.word_4 = word32 (record, 4);
        out.word_8 = word (record, 8);
        std::memcpy (out.mac_address, record + 10, sizeof (out.mac_address));
        out.word_16 = word32 (record, 16);
        out.word_20 = word32 (record, 20);
        out.ip_address = word32 (record, 24);
        out.netmask = word32 (record, 28);
        out.word_32 = word32 (record, 32);
    }

    // The 88-byte records of older servers carry their fields in the last 24 bytes.
    void readOldNetwork (const uint8_t* record, conmon_network_t& out)
    {
        // The fields not set below, such as word_4, word_20 and word_32, stay zero for older
        // servers.
        out = {};
        out.interface_index = word32 (record, 64);
        std::memcpy (out.mac_address, record + 68, sizeof (out.mac_address));
        out.word_8 = word (record, 74);
        out.word_16 = word32 (record, 76);
        out.ip_address = word32 (record, 80);
        out.netmask = word32 (record, 84);
    }

    constexpr size_t oldRecordSize = 88;
    // The wide record size comes from the message and may be larger than this; only the first 36
    // bytes of each record are read and the rest is stepped over.
    constexpr size_t wideRecordMinimum = 36;

    void readWideNetworks (const uint8_t* message, size_t length, uint16_t count, size_t recordSize,
                           size_t firstOffset, conmon_networks_t& out)
    {
        out = {};

        // A smaller stated size would make records overlap, and a size of 0 would read the same
        // one twice, so such a message yields no networks.
        if (recordSize < wideRecordMinimum)
            return;

        // The count comes from the message, while the output array has two places; further
        // networks are dropped without an error.
        for (size_t i = 0; i < count && out.num_networks < CONMON_LOCAL_MAX_NETWORKS; ++i)
        {
            const size_t offset = firstOffset + i * recordSize;

            // The reader checks each record itself instead of relying on the validated total. With
            // a first offset of 324 and records of 40 bytes, the second starts at 364 and needs a
            // length of 400.
            if (offset + wideRecordMinimum > length)
                break;

            readWideNetwork (message + offset, out.networks[out.num_networks++]);
        }
    }

    // The caller gives the first offset because the same 88-byte records start at 56 in a Connect
    // response and at 12 in a Networks Changed event.
    void readOldNetworks (const uint8_t* message, size_t length, uint16_t count, size_t firstOffset,
                          conmon_networks_t& out)
    {
        out = {};

        for (size_t i = 0; i < count && out.num_networks < CONMON_LOCAL_MAX_NETWORKS; ++i)
        {
            const size_t offset = firstOffset + i * oldRecordSize;

            if (offset + oldRecordSize > length)
                break;

            readOldNetwork (message + offset, out.networks[out.num_networks++]);
        }
    }
}

//==============================================================================
ipc_header_t ipc_header_read (const uint8_t* message)
{
    return { word (message, 0), word (message, 2), word (message, 4), word (message, 6), word (message, 8) };
}

void ipc_header_write (uint8_t* message, const ipc_header_t& header)
{
    putWord (message, 0, header.version);
    putWord (message, 2, header.length);
    putWord (message, 4, header.request_id);
    putWord (message, 6, header.opcode);
    putWord (message, 8, header.status);
}

// Call this after a builder, since every builder writes the header with request id 0 and would
// wipe an id set earlier.
void ipc_set_request_id (uint8_t* message, uint16_t requestId)
{
    putWord (message, 4, requestId);
}

// Expects a status without its flag bits: 0x1001 is past the table and gives null, so mask with
// IPC_STATUS_MASK first.
const char* ipc_status_name (uint16_t status)
{
    static const char* const names[] = { "Request", "Response", "Event", "Invalid version", "Invalid size",
                                         "Invalid opcode", "Invalid status", "Invalid data", "Internal error",
                                         "Not Supported", "Timeout", "Invalid State", "No Buffers", "Not Found" };
    return status < std::size (names) ? names[status] : nullptr;
}

// IPC_OP_CLEAR_REMOTE and IPC_OP_SEND_MESSAGE_REMOTE are accepted by ipc_message_validate yet have
// no name here, so a caller must handle null even for a validated message.
const char* ipc_opcode_name (uint16_t opcode)
{
    switch (opcode)
    {
        case IPC_OP_NULL:                       return "NULL";
        case IPC_OP_CONNECT:                    return "Connect";
        case IPC_OP_DISCONNECT:                 return "Disconnect";
        case IPC_OP_SET_DEVICE_NAME:            return "Set Dante Device Name";
        case IPC_OP_SET_REMOTE_CONTROL_ALLOWED: return "SET_REMOTE_CONTROL_ALLOWED";
        case IPC_OP_REGISTER:                   return "Register";
        case IPC_OP_DEREGISTER:                 return "Deregister";
        case IPC_OP_SUBSCRIBE:                  return "Subscribe";
        case IPC_OP_UNSUBSCRIBE:                return "Unsubscribe";
        case IPC_OP_ENABLE_TX_METERING:         return "Enable Tx Metering";
        case IPC_OP_DISABLE_TX_METERING:        return "Disable Tx Metering";
        case IPC_OP_SEND_MESSAGE:               return "Send Message";
        case IPC_OP_NETWORKS_CHANGED:           return "Networks Changed";
        case IPC_OP_DEVICE_NAME_CHANGED:        return "Dante Device Name Changed";
        case IPC_OP_DNS_DOMAIN_NAME_CHANGED:    return "DNS_DOMAIN_NAME_CHANGED";
        case IPC_OP_CHANNEL_MESSAGE:            return "Channel Message";
        case IPC_OP_NAMED_CHANNEL_MESSAGE:      return "Named Channel Message";
        case IPC_OP_LEGACY_METERING_ADDRESSES:  return "Legacy Metering Addresses";
        case IPC_OP_SUBSCRIPTIONS_CHANGED:      return "Subscriptions Changed";
        default:                                return nullptr;
    }
}

const char* conmon_channel_type_name (uint16_t channelType)
{
    // Indexed by the channel type, so the order must follow the CONMON_CHANNEL_TYPE values.
    static const char* const names[] = { "control", "metering", "status", "broadcast", "local",
                                         "serial", "keepalive", "vendor_broadcast", "monitoring" };
    return channelType < std::size (names) ? names[channelType] : nullptr;
}

// Compares the whole word, so a status that still has flag bits set ends up as AUD_ERR_SYSTEM, as
// does IPC_STATUS_INTERNAL_ERROR.
aud_error_t ipc_status_to_error (uint16_t status)
{
    switch (status)
    {
        case 0: case 1: case 2:                 return AUD_SUCCESS;
        case IPC_STATUS_INVALID_VERSION:        return AUD_ERR_VERSION;
        case 4: case 5: case 6: case 7:         return AUD_ERR_INVALIDDATA;
        case IPC_STATUS_NOT_SUPPORTED:          return AUD_ERR_NOTSUPPORTED;
        case IPC_STATUS_TIMEOUT:                return AUD_ERR_TIMEDOUT;
        case IPC_STATUS_INVALID_STATE:          return AUD_ERR_INVALIDSTATE;
        case IPC_STATUS_NO_BUFFERS:             return AUD_ERR_NOBUFS;
        case IPC_STATUS_NOT_FOUND:              return AUD_ERR_NOTFOUND;
        default:                                return AUD_ERR_SYSTEM;
    }
}

uint16_t ipc_message_validate (const uint8_t* message, size_t length)
{
    // The header takes 10 bytes, and nothing may be read from the message before this check.
    if (message == nullptr || length <= 9)
        return IPC_STATUS_INVALID_SIZE;

    const auto header = ipc_header_read (message);

    if (header.version < firstVersion || header.version > lastVersion)
        return IPC_STATUS_INVALID_VERSION;

    // The stated length must equal the received one, so both a cut message and one with bytes
    // added are refused.
    if (header.length != length)
        return IPC_STATUS_INVALID_SIZE;

    const uint16_t type = header.status & IPC_STATUS_MASK;

    // Error replies pass on their header alone. A result of 0 therefore does not promise a body,
    // and the caller has to look at the status before using a reader.
    if (type > IPC_STATUS_EVENT)
        return ok;

    const bool isEvent = type == IPC_STATUS_EVENT;

    switch (header.opcode)
    {
        case IPC_OP_NULL:
        case IPC_OP_DISCONNECT:
        case IPC_OP_ENABLE_TX_METERING:
        case IPC_OP_DISABLE_TX_METERING:
        case IPC_OP_CLEAR_REMOTE:
            return ok;

        case IPC_OP_CONNECT:
            return validateConnect (message, length, header.version, type);

        case IPC_OP_SET_REMOTE_CONTROL_ALLOWED:
            // Room for the header and one 16-bit word, asked of requests, responses and events
            // alike.
            return length < 12 ? IPC_STATUS_INVALID_SIZE : ok;

        case IPC_OP_SET_DEVICE_NAME:
        case IPC_OP_DEVICE_NAME_CHANGED:
            // The 10-byte header and a 32-byte name field make 42.
            return length < 42 ? IPC_STATUS_INVALID_SIZE : ok;

        case IPC_OP_REGISTER:
        case IPC_OP_DEREGISTER:
            return validateRegister (message, length, header.version, type);

        case IPC_OP_SUBSCRIBE:
        case IPC_OP_UNSUBSCRIBE:
            return validateSubscribe (message, length, header.version, type, header.opcode);

        case IPC_OP_SEND_MESSAGE:
            return validateSendMessage (message, length, type);

        case IPC_OP_SEND_MESSAGE_REMOTE:
            return validateRemoteSend (message, length, type);

        case IPC_OP_NETWORKS_CHANGED:
            return isEvent ? validateNetworks (message, length, header.version) : IPC_STATUS_INVALID_STATUS;

        case IPC_OP_DNS_DOMAIN_NAME_CHANGED:
            // The 10-byte header and a 256-byte domain name make 266.
            return length < 266 ? IPC_STATUS_INVALID_SIZE : ok;

        case IPC_OP_CHANNEL_MESSAGE:
            // The embedded message starts at 16 here and at 48 in the named form below; both
            // minimums leave 24 bytes for it.
            return isEvent ? validateEmbedded (message, length, 40, 16) : IPC_STATUS_INVALID_STATUS;

        case IPC_OP_NAMED_CHANNEL_MESSAGE:
            return isEvent ? validateEmbedded (message, length, 72, 48) : IPC_STATUS_INVALID_STATUS;

        case IPC_OP_LEGACY_METERING_ADDRESSES:
            return isEvent ? validateLegacyMetering (message, length) : IPC_STATUS_INVALID_STATUS;

        case IPC_OP_SUBSCRIPTIONS_CHANGED:
            return isEvent ? subscriptionListSize (message, length, header.version) : IPC_STATUS_INVALID_STATUS;

        default:
            return IPC_STATUS_NOT_SUPPORTED;
    }
}

//==============================================================================
size_t ipc_build_header_only (uint8_t* buffer, uint16_t version, uint16_t opcode)
{
    ipc_header_write (buffer, { version, (uint16_t) CONMON_LOCAL_HEADER_SIZE, 0, opcode, IPC_STATUS_REQUEST });
    return CONMON_LOCAL_HEADER_SIZE;
}

size_t ipc_build_connect (uint8_t* buffer, uint16_t version, const char* clientName)
{
    // The newer form sends all bytes up to 44, so those between a short name and offset 42 must
    // not hold remains of an earlier message. This writes the full CONMON_LOCAL_BUFFER_SIZE,
    // whatever the request's length.
    std::memset (buffer, 0, CONMON_LOCAL_BUFFER_SIZE);
    const size_t nameLength = putName (buffer, 10, clientName);
    size_t length = CONMON_LOCAL_HEADER_SIZE + nameLength + 1;

    // Older servers get a length that follows the name, 14 bytes for "abc". From timeoutVersion on
    // it is fixed at 44: header, 32-byte name field and one word.
    if (version >= timeoutVersion)
    {
        putWord (buffer, 42, 0);    // the server keeps us without a time-out
        length = 44;
    }

    ipc_header_write (buffer, { version, (uint16_t) length, 0, IPC_OP_CONNECT, IPC_STATUS_REQUEST });
    return length;
}

size_t ipc_build_register (uint8_t* buffer, uint16_t version, bool registering, uint16_t channelType,
                           uint16_t scope, uint16_t port)
{
    putWord (buffer, 10, channelType);
    putWord (buffer, 12, scope);
    size_t length = 14;

    // For older versions the port is left out without an error, and the request ends after the
    // scope.
    if (version >= portVersion)
    {
        putWord (buffer, 14, port);
        length = 16;
    }

    ipc_header_write (buffer, { version, (uint16_t) length, 0, registering ? IPC_OP_REGISTER : IPC_OP_DEREGISTER,
                                IPC_STATUS_REQUEST });
    return length;
}

size_t ipc_build_subscribe (uint8_t* buffer, uint16_t version, bool subscribing, uint16_t channelType,
                            uint16_t port, const char* deviceName)
{
    putWord (buffer, 10, channelType);
    size_t nameAt = 12;
    // The fixed part counts the bytes before the name, its terminator and 10 zero bytes after it:
    // 12 + 1 + 10 here, 14 + 1 + 10 with the port word. The name "mic" at version 0x1100 gives 28
    // bytes, with zeros from 18 to 27.
    size_t fixed = 23;

    if (version >= portVersion)
    {
        putWord (buffer, 12, port);
        nameAt = 14;
        fixed = 25;
    }

    const size_t nameLength = putName (buffer, nameAt, deviceName);
    const size_t length = fixed + nameLength;

    // The bytes after the terminator are ours to send: no earlier message's bytes.
    std::memset (buffer + nameAt + nameLength + 1, 0, length - (nameAt + nameLength + 1));

    ipc_header_write (buffer, { version, (uint16_t) length, 0, subscribing ? IPC_OP_SUBSCRIBE : IPC_OP_UNSUBSCRIBE,
                                IPC_STATUS_REQUEST });
    return length;
}

size_t ipc_build_send_message (uint8_t* buffer, uint16_t version, uint16_t scope, const char* targetName,
                               const conmon_client_timeout_t* timeout, uint16_t messageType,
                               const uint8_t* vendorId, const uint8_t* body, size_t bodyLength)
{
    // Checked before anything is written, so a refused call leaves the buffer as it was. A null
    // body is accepted when bodyLength is 0.
    if (bodyLength > CONMON_LOCAL_MAX_BODY_SIZE || (bodyLength > 0 && body == nullptr))
        return 0;

    putWord (buffer, 10, scope);
    size_t messageAt = 12;

    // Scope 0 puts 8 bytes of time value and a 32-byte name in front of the embedded message,
    // which moves it from 12 to 52. For other scopes targetName and timeout are ignored.
    if (scope == 0)
    {
        putWord32 (buffer, 12, timeout != nullptr ? timeout->seconds : 0);
        putWord32 (buffer, 16, timeout != nullptr ? timeout->microseconds : 0);
        // putName writes just the name and one terminator, so the rest of the field is cleared
        // first to keep old buffer contents out of the request.
        std::memset (buffer + 20, 0, CONMON_LOCAL_NAME_SIZE);
        putName (buffer, 20, targetName);
        messageAt = 52;
    }

    uint8_t* embedded = buffer + messageAt;
    // Header bytes not written below go out as zero, including the vendor id when none is given.
    std::memset (embedded, 0, CONMON_MESSAGE_HEADER_SIZE);
    aud_write_be16 (embedded, messageType);
    // This length covers the embedded header and body but not the local part before them, which is
    // how validateSendMessage adds it up.
    aud_write_be16 (embedded + 2, (uint16_t) (bodyLength + CONMON_MESSAGE_HEADER_SIZE));

    // The vendor id is a plain run of 8 bytes without a terminator, so the caller must supply all
    // 8.
    if (vendorId != nullptr)
        std::memcpy (embedded + 16, vendorId, 8);

    if (bodyLength > 0)
        std::memcpy (embedded + CONMON_MESSAGE_HEADER_SIZE, body, bodyLength);

    const size_t length = messageAt + CONMON_MESSAGE_HEADER_SIZE + bodyLength;
    ipc_header_write (buffer, { version, (uint16_t) length, 0, IPC_OP_SEND_MESSAGE, IPC_STATUS_REQUEST });
    return length;
}

//==============================================================================
aud_error_t ipc_connect_response_parse (const uint8_t* message, size_t length, ipc_connect_response_t* out)
{
    // The 56 bytes cover the fixed part of the old layout, and the fields read before the version
    // is tested lie inside them.
    if (message == nullptr || out == nullptr || length < 56)
        return AUD_ERR_INVALIDPARAMETER;

    *out = {};
    out->server_version = word (message, 0);
    out->value_10 = word (message, 10);
    copyText (out->server_name, sizeof (out->server_name), message, length, 12);

    // Both layouts have the server name at 12. The old one continues with the identity at 44,
    // while the newer one puts the 256-byte domain name there and so has the identity at 300.
    if (out->server_version < wideNetworksVersion)
    {
        std::memcpy (out->server_identity.device_id, message + 44, 8);
        out->server_identity.process_id = word (message, 52);
        readOldNetworks (message, length, word (message, 54), 56, out->networks);
        return AUD_SUCCESS;
    }

    // By now out has been cleared and partly filled, so its contents count only when AUD_SUCCESS
    // is returned.
    if (length < 324)
        return AUD_ERR_INVALIDPARAMETER;

    copyText (out->dns_domain_name, sizeof (out->dns_domain_name), message, length, 44);
    std::memcpy (out->server_identity.device_id, message + 300, 8);
    out->server_identity.process_id = word (message, 308);

    // Below timeoutVersion these two words stay zero from the clearing above.
    if (out->server_version >= timeoutVersion)
    {
        out->word_316 = word32 (message, 316);
        out->word_320 = word32 (message, 320);
    }

    readWideNetworks (message, length, word (message, 310), word (message, 312), word (message, 314), out->networks);
    return AUD_SUCCESS;
}

aud_error_t ipc_networks_parse (const uint8_t* message, size_t length, conmon_networks_t* out)
{
    if (message == nullptr || out == nullptr || length < 12)
        return AUD_ERR_INVALIDPARAMETER;

    const auto version = word (message, 0);

    if (version < wideNetworksVersion)
    {
        // Success does not mean that all announced networks were stored: out->num_networks tells
        // how many were read.
        readOldNetworks (message, length, word (message, 10), 12, *out);
        return AUD_SUCCESS;
    }

    if (length < 16)
        return AUD_ERR_INVALIDPARAMETER;

    readWideNetworks (message, length, word (message, 10), word (message, 12), word (message, 14), *out);
    return AUD_SUCCESS;
}

// A message too short for the count word, such as a bare Subscribe response, counts as an empty
// list, so a loop over the records simply does not run.
uint16_t ipc_subscriptions_count (const uint8_t* message, size_t length)
{
    return message != nullptr && length >= 12 ? word (message, 10) : 0;
}

// Keeps no position between calls: the caller steps index from 0 up to the count, and each call
// works out the record's place afresh.
aud_error_t ipc_subscription_get (const uint8_t* message, size_t length, uint16_t index, conmon_device_t* out)
{
    if (message == nullptr || out == nullptr || index >= ipc_subscriptions_count (message, length))
        return AUD_ERR_INVALIDPARAMETER;

    const auto version = word (message, 0);
    const bool wide = version >= portVersion;
    const size_t recordSize = wide ? 72 : 48;
    // Records follow the fixed part directly: index 2 of a wide list starts at 16 + 2 * 72 = 160.
    const size_t offset = (wide ? 16 : 12) + (size_t) index * recordSize;

    if (offset + recordSize > length)
        return AUD_ERR_INVALIDPARAMETER;

    const uint8_t* record = message + offset;
    // Bit 0 says that the record carries an identity, bit 1 that it carries addresses; without the
    // bit those bytes are not used.
    const uint8_t flags = record[0];

    char name[CONMON_DEVICE_NAME_SIZE];
    // Passing the record as the message and its size as the length keeps an unterminated name from
    // running into the next record.
    copyText (name, sizeof (name), record, recordSize, 4);

    const conmon_device_key_t key { word (record, 2), name, word (record, 46) };
    // In the 48-byte layout, offset 48 already belongs to the next record, so 0 is passed there.
    conmon_device_init (out, &key, wide ? word (record, 48) : 0);

    if ((flags & 1) != 0)
    {
        conmon_instance_id_t identity {};
        std::memcpy (identity.device_id, record + 36, sizeof (identity.device_id));
        identity.process_id = word (record, 44);
        conmon_device_set_identity (out, &identity);
    }

    if (! wide)
        return AUD_SUCCESS;

    // Versions from portVersion up to this one have the 72-byte record too, but their bytes 50 and
    // 51 are not passed on.
    if (version >= subscriptionBytesVersion)
    {
        conmon_device_set_value_x (out, record[50]);
        conmon_device_set_value_y (out, record[51]);
    }

    if ((flags & 2) != 0)
    {
        // The list is read within its record: two entries of 8 bytes at most.
        conmon_device_addresses_t addresses {};
        addresses.num_interfaces = std::min<uint16_t> (word (record, 52), CONMON_DEVICE_NUM_INTERFACES);
        addresses.interface_mask = word (record, 54);

        for (int i = 0; i < addresses.num_interfaces; ++i)
        {
            // Entries are 8 bytes apart, with the address first and the port 4 bytes on. The
            // second entry starts at 64 and ends at 72, the end of the record.
            addresses.interfaces[i].address = word32 (record, 56 + (size_t) i * 8);
            addresses.interfaces[i].port = word (record, 60 + (size_t) i * 8);
        }

        conmon_device_set_addresses (out, &addresses);
    }

    return AUD_SUCCESS;
}
