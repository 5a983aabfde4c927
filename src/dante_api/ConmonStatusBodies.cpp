/*
 * Decodes received ConMon status bodies field by field, straight from the caller's bytes. Most
 * readers wrap the pointer and length in a BodyView, compare the body version with the thresholds
 * below to choose offsets, and leave it to the view's bounds checks to answer for bytes that were
 * not received. Record lookups return pointers into the caller's bytes, so a record is usable only
 * as long as that buffer is; its field readers then take the record pointer alone. The sample rate
 * and encoding readers share one set of helpers, as do the two version readers and the two
 * manufacturer texts. The last two functions read a message header instead of a body.
 */
#include "dante_api/ConmonStatusBodies.h"

#include "dante_api/ConmonBodyView.h"

#include <cstring>
#include <iterator>

using dante_api::BodyView;
using dante_api::readBigEndian16;
using dante_api::readBigEndian32;

namespace
{
    constexpr size_t recordCountAt = 8;

    constexpr size_t interfaceRecordsAt = 12;

    constexpr uint16_t ifstatsLastFixedLayout = 0x0200;
    constexpr size_t ifstatsFixedRecordsAt = 12;
    // Fixed records lie 24 bytes apart, although only the first 20 bytes of each are handed out;
    // stepping by the record size instead would misplace every record after the first.
    constexpr size_t ifstatsFixedRecordStride = 24;
    constexpr size_t ifstatsOffsetTableAt = 10;

    constexpr uint16_t clockingFirstLayout = 0x0100;
    constexpr uint16_t clockingFirstExtension = 0x0400;
    // Bytes 46-47 share a four-byte word with the later layouts' port count at 44, which is why
    // the port records start at 48 and not at 46.
    constexpr size_t clockingExtensionOffsetAt = 46;

    constexpr size_t supportedOffsetAt = 8;
    constexpr size_t supportedCountAt = 10;

    constexpr uint16_t versionsFirstExtraWords = 0x0701;
    constexpr uint16_t versionsFirstWord28 = 0x0200;
    constexpr uint16_t versionsFirstText64 = 0x070C;
    constexpr uint16_t manfLastWithoutTexts = 0x0700;
    constexpr uint16_t manfFirstWord308 = 0x0704;

    size_t clockingPortCountAt (const BodyView& body)
    {
        return body.version() <= clockingFirstLayout ? 20 : 44;
    }

    // Returns 0 for "no extension", both for older versions and for a stored offset of 0. Offset 0
    // is the body's own header, so it can't be mistaken for a real block.
    size_t clockingExtensionAt (const BodyView& body)
    {
        return body.version() >= clockingFirstExtension ? body.be16 (clockingExtensionOffsetAt) : 0;
    }

    // Gives the array's offset, or 0 when the body has no usable array: a stored 16 is returned as
    // 16, while 18 is not a multiple of 4 and gives 0.
    size_t supportedArrayAt (const BodyView& body)
    {
        const size_t offset = body.be16 (supportedOffsetAt);
        return offset != 0 && offset % 4 == 0 ? offset : 0;
    }

    // The count is what the body claims and is not compared with the length; entries claimed
    // beyond the received bytes read as 0 in supportedValue.
    uint16_t numSupported (const uint8_t* data, size_t length)
    {
        const BodyView body (data, length);
        return supportedArrayAt (body) != 0 ? body.be16 (supportedCountAt) : 0;
    }

    uint32_t supportedValue (const uint8_t* data, size_t length, size_t i)
    {
        const BodyView body (data, length);

        // numSupported is 0 when there is no usable array, so this test also keeps the read below
        // from taking offset 0 as the array.
        if (i >= numSupported (data, length))
            return 0;

        // Entries are four bytes each: with the array at 16, entry 2 is read at 16 + 4 * 2 = 24.
        return body.be32 (supportedArrayAt (body) + 4 * i);
    }

    // Shared by both version readers, which differ only in their two offsets. The outputs are
    // cleared before the bounds check, so a caller that ignores the error still finds zeros and
    // not old values.
    aud_error_t readVersion (const uint8_t* data, size_t length, size_t versionAt, size_t extraAt,
                             conmon_version_t* version, uint32_t* extra)
    {
        if (version == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        const BodyView body (data, length);
        *version = {};

        if (extra != nullptr)
            *extra = 0;

        if (! body.holds (versionAt, 4))
            return AUD_ERR_INVALIDDATA;

        // The bytes 04 02 00 0A give major 4, minor 2 and build 10.
        version->major = body.u8 (versionAt);
        version->minor = body.u8 (versionAt + 1);
        version->build = body.be16 (versionAt + 2);

        // Older bodies may hold other data at this offset or end before it, so the version decides
        // whether extra is read; otherwise it keeps the 0 set above.
        if (extra != nullptr && body.version() >= versionsFirstExtraWords)
            *extra = body.be32 (extraAt);

        return AUD_SUCCESS;
    }

    const char* manufacturerText (const uint8_t* data, size_t length, size_t offset, char* text, size_t size)
    {
        const BodyView body (data, length);
        return body.version() > manfLastWithoutTexts ? body.copyText (offset, text, size) : nullptr;
    }

    // Copies the four bytes without swapping them, unlike the big-endian readers in this file; the
    // caller has to convert. The memcpy also allows for a record that is not aligned to four
    // bytes.
    uint32_t storedWord (const uint8_t* record, size_t offset)
    {
        if (record == nullptr)
            return 0;

        uint32_t word = 0;
        std::memcpy (&word, record + offset, sizeof (word));
        return word;
    }
}

//==============================================================================
const uint8_t* conmon_interface_status_get_interface (const uint8_t* data, size_t length, size_t i)
{
    const BodyView body (data, length);

    // Tests the claimed count first; the view then checks that the whole record was received. Both
    // are needed, since the count may claim more than arrived.
    if (i >= body.be16 (recordCountAt))
        return nullptr;

    // Record 2 starts at 12 + 28 * 2 = 68 and needs the body to reach byte 95.
    return body.at (interfaceRecordsAt + CONMON_INTERFACE_RECORD_SIZE * i, CONMON_INTERFACE_RECORD_SIZE);
}

// Returns a pointer into the record, not a copy. For a MAC these are six raw bytes with no
// terminator, so it must not be handled as a C string.
const char* conmon_interface_get_mac_address (const void* record)
{
    return record != nullptr ? static_cast<const char*> (record) + 6 : nullptr;
}

uint32_t aud_get_word_20 (const uint8_t* record)
{
    return storedWord (record, 20);
}

uint32_t aud_get_word_24 (const uint8_t* record)
{
    return storedWord (record, 24);
}

//==============================================================================
uint16_t conmon_ifstats_status_num_interfaces (const uint8_t* data, size_t length)
{
    return BodyView (data, length).be16 (recordCountAt);
}

const uint8_t* conmon_ifstats_status_get_interface (const uint8_t* data, size_t length, size_t i, size_t subRecord)
{
    const BodyView body (data, length);

    if (i >= body.be16 (recordCountAt))
        return nullptr;

    if (body.version() <= ifstatsLastFixedLayout)
    {
        // This layout has one record per interface, so a higher sub-record number is beyond the
        // count.
        if (subRecord != 0)
            return nullptr;

        return body.at (ifstatsFixedRecordsAt + ifstatsFixedRecordStride * i, CONMON_IFSTATS_RECORD_SIZE);
    }

    // Later layouts: an offset per interface, each to {count, offsets of its sub-records}.
    const size_t offsetAt = ifstatsOffsetTableAt + 2 * i;

    // The explicit checks here and below matter because a value outside the body reads as 0:
    // without them a missing offset would lead to the body's own header, whose version would pass
    // for a sub-record count.
    if (! body.holds (offsetAt, 2))
        return nullptr;

    const size_t table = body.be16 (offsetAt);

    if (! body.holds (table, 2) || subRecord >= body.be16 (table))
        return nullptr;

    // Skips the table's 16-bit count. For interface 1 the offset is read at 12; if it says 32, the
    // count is at 32 and the offset of sub-record 1 at 32 + 2 + 2 = 36.
    const size_t subRecordAt = table + 2 + 2 * subRecord;

    if (! body.holds (subRecordAt, 2))
        return nullptr;

    // The stored offset counts from the start of the body, not from the table.
    return body.at (body.be16 (subRecordAt), CONMON_IFSTATS_RECORD_SIZE);
}

uint32_t conmon_ifstats_get_rx_rate (const uint8_t* record)
{
    return record != nullptr ? readBigEndian32 (record + 4) : 0;
}

uint32_t conmon_ifstats_get_tx_errors (const uint8_t* record)
{
    return record != nullptr ? readBigEndian32 (record + 8) : 0;
}

uint32_t conmon_ifstats_get_rx_errors (const uint8_t* record)
{
    return record != nullptr ? readBigEndian32 (record + 12) : 0;
}

uint16_t conmon_ifstats_get_flags (const uint8_t* record)
{
    return record != nullptr ? readBigEndian16 (record + 18) : 0;
}

//==============================================================================
uint16_t conmon_clocking_status_get_field_10 (const uint8_t* data, size_t length)
{
    return BodyView (data, length).be16 (10);
}

bool conmon_clocking_status_get_flag_14 (const uint8_t* data, size_t length)
{
    return BodyView (data, length).u8 (14) != 0;
}

uint32_t conmon_clocking_status_get_word_16 (const uint8_t* data, size_t length)
{
    return BodyView (data, length).be32 (16);
}

uint16_t conmon_clocking_status_num_ports (const uint8_t* data, size_t length)
{
    const BodyView body (data, length);
    return body.be16 (clockingPortCountAt (body));
}

const uint8_t* conmon_clocking_status_get_port (const uint8_t* data, size_t length, size_t i)
{
    const BodyView body (data, length);
    // The count's place also fixes where the records start, so it is looked up once for both uses.
    const auto countAt = clockingPortCountAt (body);

    if (i >= body.be16 (countAt))
        return nullptr;

    // The port records follow the count's word.
    return body.at (countAt + 4 + CONMON_CLOCKING_PORT_RECORD_SIZE * i, CONMON_CLOCKING_PORT_RECORD_SIZE);
}

uint16_t conmon_clocking_status_get_field_46 (const uint8_t* data, size_t length)
{
    const BodyView body (data, length);
    const auto extension = clockingExtensionAt (body);
    return extension != 0 ? body.be16 (extension) : 0;
}

uint32_t conmon_clocking_status_get_ext_word (const uint8_t* data, size_t length)
{
    const BodyView body (data, length);
    const auto extension = clockingExtensionAt (body);
    return extension != 0 ? body.be32 (extension + 4) : 0;
}

const char* conmon_clock_state_name (unsigned int state)
{
    static const char* const names[] = { "STARTUP", "INITIALIZING", "FAULTY", "DISABLED", "LISTENING", "PRE_MASTER",
                                         "MASTER", "PASSIVE", "UNCALIBRATED", "SLAVE", "PASSIVE_LISTENING" };
    // The parameter is unsigned, so a negative value converted to it becomes large and also gives
    // "unknown". The names are static and must not be freed.
    return state < std::size (names) ? names[state] : "unknown";
}

const char* conmon_servo_state_name (unsigned int state)
{
    // The capital "UNKNOWN" is state 4 itself, distinct from the lower-case "unknown" for numbers
    // outside the table.
    static const char* const names[] = { "FAULTY", "RESET", "SYNCING", "SYNC", "UNKNOWN", "DELAY RESET", "NONE" };
    return state < std::size (names) ? names[state] : "unknown";
}

//==============================================================================
uint16_t conmon_srate_status_num_supported (const uint8_t* body, size_t length)
{
    return numSupported (body, length);
}

uint32_t conmon_srate_status_get_supported (const uint8_t* body, size_t length, size_t i)
{
    return supportedValue (body, length, i);
}

uint32_t conmon_enc_status_get_current (const uint8_t* body, size_t length)
{
    return BodyView (body, length).be32 (12);
}

uint16_t conmon_enc_status_num_supported (const uint8_t* body, size_t length)
{
    return numSupported (body, length);
}

uint32_t conmon_enc_status_get_supported (const uint8_t* body, size_t length, size_t i)
{
    return supportedValue (body, length, i);
}

//==============================================================================
aud_error_t conmon_versions_status_get_version_8 (const uint8_t* body, size_t length,
                                                  conmon_version_t* version, uint32_t* extra)
{
    return readVersion (body, length, 8, 40, version, extra);
}

aud_error_t conmon_versions_status_get_version_12 (const uint8_t* body, size_t length,
                                                   conmon_version_t* version, uint32_t* extra)
{
    return readVersion (body, length, 12, 44, version, extra);
}

uint32_t conmon_versions_status_get_word_28 (const uint8_t* data, size_t length)
{
    const BodyView body (data, length);
    return body.version() >= versionsFirstWord28 ? body.be32 (28) : 0;
}

const char* conmon_versions_status_get_text_64 (const uint8_t* data, size_t length, char* text, size_t size)
{
    const BodyView body (data, length);
    return body.version() >= versionsFirstText64 ? body.copyText (64, text, size) : nullptr;
}

const char* conmon_manf_versions_get_text_52 (const uint8_t* body, size_t length, char* text, size_t size)
{
    return manufacturerText (body, length, 52, text, size);
}

const char* conmon_manf_versions_get_text_180 (const uint8_t* body, size_t length, char* text, size_t size)
{
    return manufacturerText (body, length, 180, text, size);
}

uint32_t conmon_manf_versions_get_word_308 (const uint8_t* data, size_t length)
{
    const BodyView body (data, length);
    return body.version() >= manfFirstWord308 ? body.be32 (308) : 0;
}

const uint8_t* conmon_msg_field_at_8 (const uint8_t* data, size_t length)
{
    // Asks the view for a single byte, so the result is non-null from a length of 9 on. It vouches
    // for that one byte only; the caller must work out from the length how many follow.
    return BodyView (data, length).at (8, 1);
}

//==============================================================================
uint16_t conmon_message_get_source_id (const uint8_t* data, size_t length, conmon_instance_id_t* identity)
{
    const BodyView message (data, length);
    conmon_instance_id_t read {};

    // Once bytes 8 onwards are present, so are bytes 6-7 before them. The identity is therefore
    // filled completely or left all zero.
    if (const auto* id = message.at (8, sizeof (read.device_id)))
    {
        std::memcpy (read.device_id, id, sizeof (read.device_id));
        read.process_id = message.be16 (6);
    }

    // The identity is optional; without it the caller still gets the process number.
    if (identity != nullptr)
        *identity = read;

    return read.process_id;
}

uint16_t conmon_message_get_body_size (const uint8_t* data, size_t length)
{
    const BodyView message (data, length);

    if (! message.holds (2, 2))
        return 0;

    const auto claimed = message.be16 (2);

    // With 100 bytes received, a claim of 100 gives 76, a claim of 24 gives 0 for an empty body,
    // and claims of 20 or 101 are refused with 0. Testing the lower bound first keeps the
    // subtraction below from wrapping round.
    if (claimed < CONMON_MESSAGE_HEADER_SIZE || claimed > length)
        return 0;

    return (uint16_t) (claimed - CONMON_MESSAGE_HEADER_SIZE);
}
