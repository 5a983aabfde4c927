#pragma once

#include "dante_api/AudLog.h"
#include "dante_api/Dgcp2Body.h"

/**
    The records of the ConMon manager (CMM) and their dgcp2 body forms: the
    system info of the connect answer, the interface list and the system
    record that the manager sends, and the config request that the client
    sends with SET CONFIG. Also the CMM status names and API codes, and the
    debug printers of the records.

    Wire forms (every root array at body offset 0):
    - interface: {offset of the name as a wide string, offset of 6 MAC bytes};
    - interface array: {offset of each interface};
    - config: {offset of an interface array};
    - process: {offset of the name, offset of the 32-bit id, flag};
    - system record: {status, offset of the device name, offset of the
      current config, offset of the pending config or 0, offset of the
      process array};
    - interface list: {offset of an interface array};
    - system info: {four immediate numbers};
    - config request: {flags, offset of the config or 0, lock 0/1 or 0}.

    Readers clear their out record first and stop at the first failing
    item, returning its error; a root array with too few items is NODATA.
    Lists keep at most their record's capacity, but the count is the
    message's, so a caller can tell that a list was cut. Writers reserve an
    array before the data of its items and stop at the first error.

    Plain functions on the caller's records; any thread.
*/

constexpr int CMM_NAME_UNITS = 64;
constexpr int CMM_MAX_INTERFACES = 16;
constexpr int CMM_CONFIG_INTERFACES = 2;
constexpr int CMM_MAX_PROCESSES = 16;
constexpr int CMM_PROCESS_NAME_SIZE = 64;
constexpr int CMM_DEVICE_NAME_SIZE = 32;

/** The protocol of the CMM messages; configs of this protocol and above carry every interface. */
constexpr uint16_t CMM_PROTOCOL = 0x1001;

struct cmm_interface_t
{
    aud_utf16_t name[CMM_NAME_UNITS];   // the entry's first field: the entry serves as its name
    uint8_t mac[6];
};

struct cmm_interfaces_t
{
    uint16_t count;
    cmm_interface_t interfaces[CMM_MAX_INTERFACES];
};

struct cmm_config_t
{
    uint16_t count;
    cmm_interface_t interfaces[CMM_CONFIG_INTERFACES];
};

struct cmm_process_t
{
    char name[CMM_PROCESS_NAME_SIZE];
    uint32_t processId;
    uint32_t flag;
};

/** System record states. */
enum : uint16_t
{
    CMM_SYSTEM_STATUS_UNKNOWN = 0,
    CMM_SYSTEM_STATUS_READY = 1,
    CMM_SYSTEM_STATUS_CHANGING = 2,
    CMM_SYSTEM_STATUS_INVALID_CONFIG = 3,
    CMM_SYSTEM_STATUS_OPTIONS_CHANGED = 4
};

struct cmm_system_t
{
    uint16_t status;
    char deviceName[CMM_DEVICE_NAME_SIZE];
    cmm_config_t current;
    cmm_config_t pending;               // all zero when the manager has none
    uint16_t numProcesses;
    cmm_process_t processes[CMM_MAX_PROCESSES];
};

/** The first three numbers are kept as they come; only the maximum is used. */
struct cmm_system_info_t
{
    uint8_t first;
    uint8_t second;
    uint16_t third;
    uint32_t maxInterfaces;
};

/** Config request flags. */
enum : uint8_t
{
    CMM_CONFIG_REQUEST_CONFIG = 1,
    CMM_CONFIG_REQUEST_LOCK = 2
};

struct cmm_config_request_t
{
    uint8_t flags;
    cmm_config_t config;
    uint32_t lock;
};

//==============================================================================
aud_error_t cmm_read_system_info (const dgcp2_message_t* body, cmm_system_info_t* info);
aud_error_t cmm_read_interface_list (const dgcp2_message_t* body, cmm_interfaces_t* list);
aud_error_t cmm_read_system (const dgcp2_message_t* body, cmm_system_t* system);

/** The config at an offset: at most two interfaces; an empty array is NODATA. */
aud_error_t cmm_read_config (const dgcp2_message_t* body, uint16_t offset, cmm_config_t* config);

/** Fill at most *count entries (each cleared first) from the array at the
    offset and set *count to the number in the message. */
aud_error_t cmm_read_interfaces (const dgcp2_message_t* body, uint16_t offset, uint16_t* count,
                                 cmm_interface_t* entries);
aud_error_t cmm_read_processes (const dgcp2_message_t* body, uint16_t offset, uint16_t* count,
                                cmm_process_t* entries);

//==============================================================================
/** Writes the request's root array and what it refers to; when the lock is
    written, "writing lock value %d\n" goes to the standard error stream. */
aud_error_t cmm_write_config_request (dgcp2_message_t* body, const cmm_config_request_t* request, uint16_t* offset);

/** Every interface of the config at the protocol CMM_PROTOCOL and above, at most one below. */
aud_error_t cmm_write_config (dgcp2_message_t* body, const cmm_config_t* config, uint16_t* offset, uint16_t protocol);
aud_error_t cmm_write_interfaces (dgcp2_message_t* body, uint16_t count, const cmm_interface_t* entries,
                                  uint16_t* offset);
aud_error_t cmm_write_process (dgcp2_message_t* body, const cmm_process_t* process, uint16_t* offset);

//==============================================================================
/** 256 "Invalid API", 257 "Invalid Data", 258 "Invalid State", 259 "System
    error"; other statuses as dgcp2_status_name. */
const char* cmm_status_name (uint16_t status);

/** 256 and 257 INVALIDDATA, 258 INVALIDSTATE, 259 SYSTEM; others as dgcp2_status_to_error. */
aud_error_t cmm_status_to_error (uint16_t status);

/** "Unknown", "Ready", "Changing", "Invalid Config", "Options Changed"; "???" for others. */
const char* cmm_system_status_name (uint16_t status);

/** The entry's name (its first field). */
const aud_utf16_t* cmm_interface_get_name (const cmm_interface_t* entry);

//==============================================================================
// Debug printers: one line per item to the log at AUD_LOG_DEBUG; nested
// lines add two blanks to the prefix.

void cmm_print_interfaces (aud_log_t* log, const char* prefix, uint16_t count, const cmm_interface_t* entries);
void cmm_print_config (aud_log_t* log, const char* prefix, const cmm_config_t* config);
void cmm_print_system (aud_log_t* log, const char* prefix, const cmm_system_t* system);
void cmm_print_config_request (aud_log_t* log, const char* prefix, const cmm_config_request_t* request);
