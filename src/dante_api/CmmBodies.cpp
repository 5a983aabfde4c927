/*
 * Converts the CMM records to and from the offset-linked arrays of a dgcp2 body, maps their status
 * codes and prints the records to the log. Reading goes from a root array at body offset 0 down
 * through the offsets it holds, ending in one reader per entry type that a shared array template
 * calls. Writing takes the same tree from the top: an array is reserved, its data is added, and
 * the data's offsets are then stored in the array. The functions share no state and report through
 * error codes; a failure partway through a write leaves what was already added in the body.
 */
#include "dante_api/CmmBodies.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudStrings.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    // Checks the item count once so that callers can index the root without further tests. With
    // minimum 4, a root of 3 items gives AUD_ERR_NODATA, while one of 6 passes and its extra items
    // are ignored.
    aud_error_t readRoot (const dgcp2_message_t* body, uint16_t minimum, dgcp2_array16_t& root)
    {
        const auto error = dgcp2_body_get_array16 (body, 0, &root);

        if (error != AUD_SUCCESS)
            return error;

        return root.count < minimum ? AUD_ERR_NODATA : AUD_SUCCESS;
    }

    // Same check as readRoot, for an array that another array points to. The template further down
    // shares the name but takes a count pointer and an entry reader, so the arguments select the
    // overload.
    aud_error_t readArray (const dgcp2_message_t* body, uint16_t offset, uint16_t minimum, dgcp2_array16_t& array)
    {
        const auto error = dgcp2_body_get_array16 (body, offset, &array);

        if (error != AUD_SUCCESS)
            return error;

        return array.count < minimum ? AUD_ERR_NODATA : AUD_SUCCESS;
    }

    aud_error_t readInterface (const dgcp2_message_t* body, uint16_t offset, cmm_interface_t& entry)
    {
        dgcp2_array16_t array {};
        auto error = readArray (body, offset, 2, array);

        if (error != AUD_SUCCESS)
            return error;

        // The capacity is passed in units, not bytes. The name can fill all 64 of them with no
        // terminator, which is why the printers copy it before use.
        size_t units = CMM_NAME_UNITS;
        error = dgcp2_body_get_wide_string (body, dgcp2_array16_get (&array, 0), entry.name, &units);

        if (error == AUD_SUCCESS)
            error = dgcp2_body_get_bytes (body, dgcp2_array16_get (&array, 1), sizeof (entry.mac), entry.mac);

        return error;
    }

    // Items 0 and 1 are offsets of data elsewhere in the body, but item 2 is the flag's value
    // itself. Fields read before a failing item stay filled in.
    aud_error_t readProcess (const dgcp2_message_t* body, uint16_t offset, cmm_process_t& entry)
    {
        dgcp2_array16_t array {};
        auto error = readArray (body, offset, 3, array);

        if (error == AUD_SUCCESS)
            error = dgcp2_body_get_string (body, dgcp2_array16_get (&array, 0), entry.name, sizeof (entry.name), nullptr);

        if (error == AUD_SUCCESS)
            error = dgcp2_body_get_u32 (body, dgcp2_array16_get (&array, 1), &entry.processId);

        // Any nonzero item becomes 1, so a wire value of 7 is stored as 1.
        if (error == AUD_SUCCESS)
            entry.flag = dgcp2_array16_get (&array, 2) != 0 ? 1 : 0;

        return error;
    }

    // Adds one entry as a two-item array followed by its name and MAC. The out offset is set only
    // on success, so the caller never links a half-written entry.
    aud_error_t writeInterface (dgcp2_message_t* body, const cmm_interface_t& entry, uint16_t& offset)
    {
        dgcp2_array16_t array {};
        auto error = dgcp2_body_add_array16 (body, 2, &array);
        uint16_t name = 0, mac = 0;

        if (error == AUD_SUCCESS)
            error = dgcp2_body_add_wide_string (body, entry.name, CMM_NAME_UNITS, &name);

        if (error == AUD_SUCCESS)
            error = dgcp2_body_add_bytes (body, sizeof (entry.mac), entry.mac, &mac);

        if (error != AUD_SUCCESS)
            return error;

        // The items' addresses move with nothing: the body is one buffer.
        dgcp2_array16_set (&array, 0, name);
        dgcp2_array16_set (&array, 1, mac);
        offset = array.offset;
        return AUD_SUCCESS;
    }

    std::string nested (const char* prefix)
    {
        // Building a std::string from a null pointer is undefined, so null counts as an empty
        // prefix and yields just the two blanks.
        return std::string (prefix != nullptr ? prefix : "") + "  ";
    }

    // Needed because passing a null pointer for %s in a printf-style format is undefined.
    const char* orEmpty (const char* prefix)
    {
        return prefix != nullptr ? prefix : "";
    }

    /** Reads an array of entries; count holds the room in entries and comes back as the array's own count. */
    template <typename Entry>
    aud_error_t readArray (const dgcp2_message_t* body, uint16_t offset, uint16_t* count, Entry* entries,
                           aud_error_t (*readEntry) (const dgcp2_message_t*, uint16_t, Entry&))
    {
        // A null entries pointer is accepted when the room is 0, which lets a caller ask only for
        // the number of items in the message.
        if (count == nullptr || (entries == nullptr && *count > 0))
            return AUD_ERR_INVALIDPARAMETER;

        dgcp2_array16_t array {};
        const auto error = dgcp2_body_get_array16 (body, offset, &array);

        if (error != AUD_SUCCESS)
            return error;

        // The room must be saved before the count is overwritten. With room for 16 and 20 items in
        // the message, 16 entries are read and the count comes back as 20, so callers must not use
        // it unchecked as an index limit.
        const auto capacity = *count;
        *count = array.count;

        for (uint16_t i = 0; i < array.count && i < capacity; ++i)
        {
            // Clearing here means an entry reader need not set every byte, and an entry whose
            // reading fails partway holds zeros in what was not reached.
            std::memset (&entries[i], 0, sizeof (entries[i]));
            const auto itemError = readEntry (body, dgcp2_array16_get (&array, i), entries[i]);

            // Stops at the first bad entry. The count already holds the message's number by then,
            // so after an error it does not tell how many entries were filled.
            if (itemError != AUD_SUCCESS)
                return itemError;
        }

        return AUD_SUCCESS;
    }
}

//==============================================================================
aud_error_t cmm_read_system_info (const dgcp2_message_t* body, cmm_system_info_t* info)
{
    if (info == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_array16_t root {};
    const auto error = readRoot (body, 4, root);

    if (error != AUD_SUCCESS)
        return error;

    // All four items are immediate values, not offsets. The first two keep only their low byte:
    // 0x0102 is stored as 2.
    info->first = (uint8_t) dgcp2_array16_get (&root, 0);
    info->second = (uint8_t) dgcp2_array16_get (&root, 1);
    info->third = dgcp2_array16_get (&root, 2);
    info->maxInterfaces = dgcp2_array16_get (&root, 3);
    return AUD_SUCCESS;
}

aud_error_t cmm_read_interface_list (const dgcp2_message_t* body, cmm_interfaces_t* list)
{
    if (list == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (list, 0, sizeof (*list));
    dgcp2_array16_t root {};
    auto error = readRoot (body, 1, root);

    if (error != AUD_SUCCESS)
        return error;

    uint16_t count = CMM_MAX_INTERFACES;
    error = cmm_read_interfaces (body, dgcp2_array16_get (&root, 0), &count, list->interfaces);
    // This is the message's count and can exceed CMM_MAX_INTERFACES; code that walks the list has
    // to limit it to the array's size.
    list->count = count;
    return error;
}

aud_error_t cmm_read_config (const dgcp2_message_t* body, uint16_t offset, cmm_config_t* config)
{
    if (config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (config, 0, sizeof (*config));
    dgcp2_array16_t array {};
    auto error = readArray (body, offset, 1, array);

    if (error != AUD_SUCCESS)
        return error;

    uint16_t count = CMM_CONFIG_INTERFACES;
    error = cmm_read_interfaces (body, dgcp2_array16_get (&array, 0), &count, config->interfaces);
    // Unlike the interface list, a config's count is cut to its capacity: a message with 5
    // interfaces gives 2 here, so the count can be used directly as a loop limit.
    config->count = count < CMM_CONFIG_INTERFACES ? count : (uint16_t) CMM_CONFIG_INTERFACES;
    return error;
}

aud_error_t cmm_read_system (const dgcp2_message_t* body, cmm_system_t* system)
{
    if (system == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Clearing up front is what makes an absent pending config read as all zero, since the code
    // below then leaves that member alone.
    std::memset (system, 0, sizeof (*system));
    dgcp2_array16_t root {};
    auto error = readRoot (body, 5, root);

    if (error != AUD_SUCCESS)
        return error;

    system->status = dgcp2_array16_get (&root, 0);
    error = dgcp2_body_get_string (body, dgcp2_array16_get (&root, 1), system->deviceName,
                                   sizeof (system->deviceName), nullptr);

    if (error == AUD_SUCCESS)
        error = cmm_read_config (body, dgcp2_array16_get (&root, 2), &system->current);

    // Offset 0 is where the root array itself lies, so it can't be the place of a config and
    // serves as the mark for "none".
    if (error == AUD_SUCCESS && dgcp2_array16_get (&root, 3) != 0)
        error = cmm_read_config (body, dgcp2_array16_get (&root, 3), &system->pending);

    if (error == AUD_SUCCESS)
    {
        uint16_t count = CMM_MAX_PROCESSES;
        error = cmm_read_processes (body, dgcp2_array16_get (&root, 4), &count, system->processes);
        // Stored uncut, so it may be above CMM_MAX_PROCESSES; cmm_print_system limits it before it
        // walks the array.
        system->numProcesses = count;
    }

    return error;
}

aud_error_t cmm_read_interfaces (const dgcp2_message_t* body, uint16_t offset, uint16_t* count,
                                 cmm_interface_t* entries)
{
    return readArray (body, offset, count, entries, readInterface);
}

aud_error_t cmm_read_processes (const dgcp2_message_t* body, uint16_t offset, uint16_t* count,
                                cmm_process_t* entries)
{
    return readArray (body, offset, count, entries, readProcess);
}

//==============================================================================
aud_error_t cmm_write_config_request (dgcp2_message_t* body, const cmm_config_request_t* request, uint16_t* offset)
{
    if (request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The root is reserved before anything it refers to. Readers look for it at body offset 0, so
    // the request has to be the first thing added to the body.
    dgcp2_array16_t root {};
    auto error = dgcp2_body_add_array16 (body, 3, &root);

    if (error != AUD_SUCCESS)
        return error;

    dgcp2_array16_set (&root, 0, request->flags);

    // The flags decide which items are filled in. With flags 2 only the lock is written, and the
    // config in the request is not looked at.
    if ((request->flags & CMM_CONFIG_REQUEST_CONFIG) != 0)
    {
        uint16_t config = 0;
        error = cmm_write_config (body, &request->config, &config, CMM_PROTOCOL);

        if (error != AUD_SUCCESS)
            return error;

        dgcp2_array16_set (&root, 1, config);
    }

    if ((request->flags & CMM_CONFIG_REQUEST_LOCK) != 0)
    {
        // Any nonzero lock goes out as 1, so a lock of 5 is sent as 1.
        const int lock = request->lock != 0 ? 1 : 0;
        std::fprintf (stderr, "writing lock value %d\n", lock);
        dgcp2_array16_set (&root, 2, (uint16_t) lock);
    }

    // A caller that doesn't need the root's position may pass null; the offset is set only once
    // the whole request is written.
    if (offset != nullptr)
        *offset = root.offset;

    return AUD_SUCCESS;
}

aud_error_t cmm_write_config (dgcp2_message_t* body, const cmm_config_t* config, uint16_t* offset, uint16_t protocol)
{
    if (config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_array16_t array {};
    auto error = dgcp2_body_add_array16 (body, 1, &array);

    if (error != AUD_SUCCESS)
        return error;

    // Limits the count to the record's array before it drives a loop over it: a count of 5 becomes
    // 2.
    uint16_t count = config->count < CMM_CONFIG_INTERFACES ? config->count : (uint16_t) CMM_CONFIG_INTERFACES;

    // Protocols below 0x1001 get one interface at most, the first: a config of 2 written for
    // 0x1000 carries only entry 0. A count of 0 stays 0.
    if (protocol < CMM_PROTOCOL && count > 1)
        count = 1;

    uint16_t interfaces = 0;
    error = cmm_write_interfaces (body, count, config->interfaces, &interfaces);

    if (error != AUD_SUCCESS)
        return error;

    dgcp2_array16_set (&array, 0, interfaces);

    if (offset != nullptr)
        *offset = array.offset;

    return AUD_SUCCESS;
}

aud_error_t cmm_write_interfaces (dgcp2_message_t* body, uint16_t count, const cmm_interface_t* entries,
                                  uint16_t* offset)
{
    if (entries == nullptr && count > 0)
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_array16_t array {};
    auto error = dgcp2_body_add_array16 (body, count, &array);

    // The error is part of the loop condition, so a failed reservation skips the loop and a failed
    // entry ends it. A count of 0 still writes an empty array, whose offset is returned.
    for (uint16_t i = 0; error == AUD_SUCCESS && i < count; ++i)
    {
        uint16_t entry = 0;
        error = writeInterface (body, entries[i], entry);

        if (error == AUD_SUCCESS)
            dgcp2_array16_set (&array, i, entry);
    }

    if (error == AUD_SUCCESS && offset != nullptr)
        *offset = array.offset;

    return error;
}

aud_error_t cmm_write_process (dgcp2_message_t* body, const cmm_process_t* process, uint16_t* offset)
{
    if (process == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_array16_t array {};
    auto error = dgcp2_body_add_array16 (body, 3, &array);
    uint16_t name = 0, id = 0;

    // The name field may fill its 64 bytes without a terminator.
    char text[CMM_PROCESS_NAME_SIZE + 1] {};
    // Copies the whole field into a zeroed buffer one byte longer, so a full 64-byte name still
    // ends in a zero for dgcp2_body_add_string.
    std::memcpy (text, process->name, sizeof (process->name));

    if (error == AUD_SUCCESS)
        error = dgcp2_body_add_string (body, text, &name);

    if (error == AUD_SUCCESS)
        error = dgcp2_body_add_u32 (body, process->processId, &id);

    if (error != AUD_SUCCESS)
        return error;

    dgcp2_array16_set (&array, 0, name);
    dgcp2_array16_set (&array, 1, id);
    // The flag is stored in the array itself, as 0 or 1, and so needs no data added to the body.
    dgcp2_array16_set (&array, 2, process->flag != 0 ? 1 : 0);

    if (offset != nullptr)
        *offset = array.offset;

    return AUD_SUCCESS;
}

//==============================================================================
const char* cmm_status_name (uint16_t status)
{
    switch (status)
    {
        case 256: return "Invalid API";
        case 257: return "Invalid Data";
        case 258: return "Invalid State";
        case 259: return "System error";
        // Statuses outside 256 to 259 belong to the general dgcp2 set and are named there.
        default:  return dgcp2_status_name (status);
    }
}

aud_error_t cmm_status_to_error (uint16_t status)
{
    switch (status)
    {
        // Two statuses share one error code here, so only cmm_status_name can tell 256 from 257.
        case 256: case 257: return AUD_ERR_INVALIDDATA;
        case 258:           return AUD_ERR_INVALIDSTATE;
        case 259:           return AUD_ERR_SYSTEM;
        default:            return dgcp2_status_to_error (status);
    }
}

const char* cmm_system_status_name (uint16_t status)
{
    switch (status)
    {
        case CMM_SYSTEM_STATUS_UNKNOWN:         return "Unknown";
        case CMM_SYSTEM_STATUS_READY:           return "Ready";
        case CMM_SYSTEM_STATUS_CHANGING:        return "Changing";
        case CMM_SYSTEM_STATUS_INVALID_CONFIG:  return "Invalid Config";
        case CMM_SYSTEM_STATUS_OPTIONS_CHANGED: return "Options Changed";
        default:                                return "???";
    }
}

const aud_utf16_t* cmm_interface_get_name (const cmm_interface_t* entry)
{
    // The pointer leads into the caller's entry and is valid only as long as that entry. The name
    // may lack a terminator when it fills all its units.
    return entry != nullptr ? entry->name : nullptr;
}

//==============================================================================
void cmm_print_interfaces (aud_log_t* log, const char* prefix, uint16_t count, const cmm_interface_t* entries)
{
    if (entries == nullptr)
        return;

    for (uint16_t i = 0; i < count; ++i)
    {
        // The name may fill its 64 units without a terminator.
        aud_utf16_t name[CMM_NAME_UNITS + 1] {};
        std::memcpy (name, entries[i].name, sizeof (entries[i].name));
        char text[4 * CMM_NAME_UNITS + 1];
        aud_utf16_to_ascii (name, text, sizeof (text));

        const auto* mac = entries[i].mac;
        aud_log (log, AUD_LOG_DEBUG, "%sInterface %d: %s (%02x:%02x:%02x:%02x:%02x:%02x)\n", orEmpty (prefix), (int) i,
                 text, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    }
}

void cmm_print_config (aud_log_t* log, const char* prefix, const cmm_config_t* config)
{
    // The count is limited again here because the config may come from a caller rather than from
    // cmm_read_config.
    if (config != nullptr)
        cmm_print_interfaces (log, prefix, config->count < CMM_CONFIG_INTERFACES ? config->count : (uint16_t) CMM_CONFIG_INTERFACES,
                              config->interfaces);
}

void cmm_print_system (aud_log_t* log, const char* prefix, const cmm_system_t* system)
{
    if (system == nullptr)
        return;

    // Kept in a local variable so that the pointers from c_str() below stay valid across both
    // config prints.
    const auto inner = nested (prefix);
    aud_log (log, AUD_LOG_DEBUG, "%sSystem status: %s\n", orEmpty (prefix), cmm_system_status_name (system->status));

    char deviceName[CMM_DEVICE_NAME_SIZE + 1] {};
    std::memcpy (deviceName, system->deviceName, sizeof (system->deviceName));
    aud_log (log, AUD_LOG_DEBUG, "%sDevice Name: %s\n", orEmpty (prefix), deviceName);

    aud_log (log, AUD_LOG_DEBUG, "%sCurrent config:\n", orEmpty (prefix));
    cmm_print_config (log, inner.c_str(), &system->current);
    aud_log (log, AUD_LOG_DEBUG, "%sPending config:\n", orEmpty (prefix));
    cmm_print_config (log, inner.c_str(), &system->pending);
    aud_log (log, AUD_LOG_DEBUG, "%sProcesses:\n", orEmpty (prefix));

    // A record read from a message with 20 processes has numProcesses 20 but only 16 entries, so
    // 16 lines are printed.
    const auto count = system->numProcesses < CMM_MAX_PROCESSES ? system->numProcesses : (uint16_t) CMM_MAX_PROCESSES;

    for (uint16_t i = 0; i < count; ++i)
    {
        const auto& process = system->processes[i];
        char name[CMM_PROCESS_NAME_SIZE + 1] {};
        std::memcpy (name, process.name, sizeof (process.name));
        aud_log (log, AUD_LOG_DEBUG, "%s  %d: %s %d %s\n", orEmpty (prefix), (int) i, name, (int) process.processId,
                 process.flag != 0 ? "true" : "false");
    }
}

void cmm_print_config_request (aud_log_t* log, const char* prefix, const cmm_config_request_t* request)
{
    if (request == nullptr)
        return;

    if ((request->flags & CMM_CONFIG_REQUEST_CONFIG) != 0)
    {
        aud_log (log, AUD_LOG_DEBUG, "%sConfig:\n", orEmpty (prefix));
        // The temporary string lives until the end of this full statement, so its c_str() is valid
        // throughout the call.
        cmm_print_config (log, nested (prefix).c_str(), &request->config);
    }

    if ((request->flags & CMM_CONFIG_REQUEST_LOCK) != 0)
        aud_log (log, AUD_LOG_DEBUG, "%sLock: %s\n", orEmpty (prefix), request->lock != 0 ? "true" : "false");
}
