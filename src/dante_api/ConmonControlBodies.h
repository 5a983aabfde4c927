#pragma once

#include <cstddef>
#include <cstdint>

/**
    Builders of the ConMon control bodies that the Dante layer sends to a
    device: identify and other header-only queries, reset, interface
    addressing, clocking, sample rate, encoding and the interface-statistics
    query.

    Every body opens with an 8-byte header in network byte order: the body
    version (0x0726 for every body built here), the message type and a 32-bit
    parameter of the caller's. A builder writes the header and clears the
    body's flag words; the caller starts from a zeroed buffer at least as
    large as the body (CONMON_MAX_BODY_SIZE for an interface control). A
    setter stores one field and marks it present in the flags.

    Stateless; any thread. Null bodies are ignored; an interface control body
    that cannot be sent has size 0.
*/

constexpr uint16_t CONMON_BODY_VERSION = 0x0726;
constexpr size_t CONMON_BODY_HEADER_SIZE = 8;
constexpr size_t CONMON_MAX_BODY_SIZE = 1448;

/** Message types of the control bodies. */
enum : uint16_t
{
    CONMON_MESSAGE_TYPE_INTERFACE_QUERY = 0x13,     // also the interface control body
    CONMON_MESSAGE_TYPE_CLOCKING_CONTROL = 0x21,
    CONMON_MESSAGE_TYPE_IFSTATS_QUERY = 0x41,
    CONMON_MESSAGE_TYPE_IDENTIFY_QUERY = 0x63,
    CONMON_MESSAGE_TYPE_SRATE_CONTROL = 0x81,
    CONMON_MESSAGE_TYPE_ENC_CONTROL = 0x83,
    CONMON_MESSAGE_TYPE_SYS_RESET = 0x90
};

//==============================================================================
/** A header-only body of the given type (IDENTIFY_QUERY and the other queries). */
void conmon_msg_init_empty (uint8_t* body, uint16_t type, uint32_t parameter);
size_t conmon_msg_empty_get_size();

//==============================================================================
/** An interface control body without entries. */
void conmon_msg_init_interface_control (uint8_t* body, uint32_t parameter);

/** Make the body's one entry: the interface switches to dynamic addressing
    (field mask 0), or to the given static addresses, stored as given
    (field mask 0x0F: address, netmask, DNS server, gateway). */
void conmon_msg_interface_control_set_dynamic (uint8_t* body, uint16_t interfaceIndex);
void conmon_msg_interface_control_set_static (uint8_t* body, uint16_t interfaceIndex, uint32_t address,
                                              uint32_t netmask, uint32_t dnsServer, uint32_t gateway);

/** 16 without entries, else the end of the entries plus each text an entry
    refers to, with its terminator. 0 when the body is not sendable: entries
    or a text that do not end within the first CONMON_MAX_BODY_SIZE bytes, or
    a total above that. Reads no further than that many bytes. */
size_t conmon_msg_interface_control_get_size (const uint8_t* body);

//==============================================================================
/** A clocking control body (40 bytes) with nothing set. */
void conmon_msg_init_clocking_control (uint8_t* body, uint32_t parameter);

/** Sets whether the device is preferred master, and marks it set. */
void conmon_msg_clocking_control_set_preferred_master (uint8_t* body, bool preferredMaster);

/** Sets or clears slave-only, and marks it set. */
void conmon_msg_clocking_control_set_slave_only (uint8_t* body, bool slaveOnly);

/** 40: the clocking control body, and the interface-statistics query too. */
size_t conmon_msg_clocking_control_get_size();

//==============================================================================
/** An interface-statistics query (40 bytes) with nothing set. */
void conmon_msg_init_ifstats_query (uint8_t* body, uint32_t parameter);

/** Asks the device to clear its error counters. */
void conmon_msg_ifstats_query_set_clear_errors (uint8_t* body);

//==============================================================================
/** A sample-rate control body (16 bytes) with no rate. */
void conmon_msg_init_srate_control (uint8_t* body, uint32_t parameter);

/** Stores a non-zero rate and marks it set; 0 leaves the body as it was. */
void conmon_msg_srate_control_set_rate (uint8_t* body, uint32_t rate);
size_t conmon_msg_srate_control_get_size();

/** An encoding control body: the sample-rate control's layout, with the encoding for the rate. */
void conmon_msg_init_encoding_control (uint8_t* body, uint32_t parameter);
void conmon_msg_encoding_control_set_encoding (uint8_t* body, uint32_t encoding);
size_t conmon_msg_encoding_control_get_size();

//==============================================================================
/** A reset body (12 bytes) with no mode. */
void conmon_msg_init_sys_reset (uint8_t* body, uint32_t parameter);

/** Stores the reset mode and marks it set. */
void conmon_msg_sys_reset_set_mode (uint8_t* body, uint16_t mode);
size_t conmon_msg_sys_reset_get_size();
