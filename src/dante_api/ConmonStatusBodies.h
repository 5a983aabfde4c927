#pragma once

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/ConmonDevice.h"

#include <cstddef>

/**
    Readers of the ConMon status bodies that devices send (interfaces,
    interface statistics, clocking, sample rate, encoding, versions and
    manufacturer versions), of the records inside them, and of the header of
    a received ConMon message; with the names of the clock and servo states.

    Every body opens with the body version (16 bits), the message type and a
    32-bit parameter, all big-endian; the version chooses the layout. Each
    reader takes the body and the number of bytes received, and never reads
    beyond them, whatever counts and offsets the body claims: a value that
    lies outside gives 0, a record null, a text null. A text is copied into
    the caller's buffer and ends at its terminator, the body's end or the
    buffer's size. Records handed out lie wholly inside the body, so their
    own field readers take the record alone.

    Stateless; any thread. Nothing is logged.
*/

/** The bytes of the records handed out, as far as their readers reach. */
constexpr size_t CONMON_INTERFACE_RECORD_SIZE = 28;
constexpr size_t CONMON_IFSTATS_RECORD_SIZE = 20;
constexpr size_t CONMON_CLOCKING_PORT_RECORD_SIZE = 4;

constexpr size_t CONMON_MESSAGE_HEADER_SIZE = 24;

/** A version: major and minor 8 bits, build 16 bits. */
struct conmon_version_t
{
    uint8_t major;
    uint8_t minor;
    uint16_t build;
};

//==============================================================================
/** Interface record i of an interface status body; null beyond the count. */
const uint8_t* conmon_interface_status_get_interface (const uint8_t* body, size_t length, size_t i);

/** The bytes at 6 of a record: the MAC of an interface record (six bytes), the
    name of a device record (ConmonDevice.h). */
const char* conmon_interface_get_mac_address (const void* record);

/** The 32-bit values at bytes 20 and 24 of a record, as stored (network order). */
uint32_t aud_get_word_20 (const uint8_t* record);
uint32_t aud_get_word_24 (const uint8_t* record);

//==============================================================================
/** The number of interfaces in an interface-statistics body. */
uint16_t conmon_ifstats_status_num_interfaces (const uint8_t* body, size_t length);

/** Sub-record subRecord of interface i: up to body version 0x0200 there is only
    sub-record 0 at a fixed place; later versions reach it through the
    body's offset tables. Null beyond a count or the body. */
const uint8_t* conmon_ifstats_status_get_interface (const uint8_t* body, size_t length, size_t i, size_t subRecord);

/** Fields of an interface-statistics record. */
uint32_t conmon_ifstats_get_rx_rate (const uint8_t* record);     // bytes per second
uint32_t conmon_ifstats_get_tx_errors (const uint8_t* record);
uint32_t conmon_ifstats_get_rx_errors (const uint8_t* record);
uint16_t conmon_ifstats_get_flags (const uint8_t* record);       // link flags

//==============================================================================
/** Fields of a clocking status body. */
uint16_t conmon_clocking_status_get_field_10 (const uint8_t* body, size_t length);
bool conmon_clocking_status_get_flag_14 (const uint8_t* body, size_t length);
uint32_t conmon_clocking_status_get_word_16 (const uint8_t* body, size_t length);

/** The port count: at byte 20 in body version 0x0100 (and before), at 44 later. */
uint16_t conmon_clocking_status_num_ports (const uint8_t* body, size_t length);

/** Port record i (its first 16 bits are the port state); null beyond the count. */
const uint8_t* conmon_clocking_status_get_port (const uint8_t* body, size_t length, size_t i);

/** The extension block's 16-bit value at its start and 32-bit value at its
    byte 4; 0 before body version 0x0400 or without the block. */
uint16_t conmon_clocking_status_get_field_46 (const uint8_t* body, size_t length);
uint32_t conmon_clocking_status_get_ext_word (const uint8_t* body, size_t length);

/** "STARTUP" to "PASSIVE_LISTENING" for PTP port states 0-10; "unknown" otherwise. */
const char* conmon_clock_state_name (unsigned int state);

/** "FAULTY" to "NONE" for clock servo states 0-6; "unknown" otherwise. */
const char* conmon_servo_state_name (unsigned int state);

//==============================================================================
/** The number of supported sample rates: the count at byte 10 when the array
    offset at byte 8 is non-zero and a multiple of 4, else 0. */
uint16_t conmon_srate_status_num_supported (const uint8_t* body, size_t length);

/** Supported rate i; 0 beyond the count. */
uint32_t conmon_srate_status_get_supported (const uint8_t* body, size_t length, size_t i);

/** The encoding status: the current encoding at byte 12, and the supported
    encodings laid out as the supported sample rates. */
uint32_t conmon_enc_status_get_current (const uint8_t* body, size_t length);
uint16_t conmon_enc_status_num_supported (const uint8_t* body, size_t length);
uint32_t conmon_enc_status_get_supported (const uint8_t* body, size_t length, size_t i);

//==============================================================================
/** The version at byte 8 (or 12) of a versions body and, when extra is given,
    the 32-bit value that goes with it (at byte 40 or 44, from body version
    0x0701; else 0). INVALIDDATA, with everything 0, when the version lies
    outside the body; INVALIDPARAMETER without a version to fill. */
aud_error_t conmon_versions_status_get_version_8 (const uint8_t* body, size_t length,
                                                  conmon_version_t* version, uint32_t* extra);
aud_error_t conmon_versions_status_get_version_12 (const uint8_t* body, size_t length,
                                                   conmon_version_t* version, uint32_t* extra);

/** The 32-bit value at byte 28 from body version 0x0200; else 0. */
uint32_t conmon_versions_status_get_word_28 (const uint8_t* body, size_t length);

/** The text at byte 64 from body version 0x070C when it is not empty; else null. */
const char* conmon_versions_status_get_text_64 (const uint8_t* body, size_t length, char* text, size_t size);

/** The manufacturer name (byte 52) and the product type name (byte 180)
    above body version 0x0700 when not empty; else null. */
const char* conmon_manf_versions_get_text_52 (const uint8_t* body, size_t length, char* text, size_t size);
const char* conmon_manf_versions_get_text_180 (const uint8_t* body, size_t length, char* text, size_t size);

/** The 32-bit version value at byte 308 from body version 0x0704; else 0. */
uint32_t conmon_manf_versions_get_word_308 (const uint8_t* body, size_t length);

/** The body after its 8-byte header; null when nothing follows the header. */
const uint8_t* conmon_msg_field_at_8 (const uint8_t* body, size_t length);

//==============================================================================
/** The sender of a received ConMon message: the device id at bytes 8-15 and
    the process number at bytes 6-7. Returns the process number; a message
    too short to hold them gives an all-zero identity and 0. */
uint16_t conmon_message_get_source_id (const uint8_t* message, size_t length, conmon_instance_id_t* identity);

/** The body size of a received ConMon message: its length field (byte 2)
    less the 24-byte header. 0 when the field is below the header's size or
    claims more than was received. */
uint16_t conmon_message_get_body_size (const uint8_t* message, size_t length);
