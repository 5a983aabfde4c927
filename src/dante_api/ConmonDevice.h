#pragma once

#include "dante_api/AudErrors.h"
#include "dante_api/AudSockaddr.h"

#include <cstddef>

/**
    The device records of the ConMon client and the fixed-size lists that hold
    them: the remote devices the local server reports and the devices the
    client subscribed to.

    A record says which of its fields are present through its flag bits. The
    list records are plain values, zero when free; a record is in use while
    any of its channel-type, name or key-value bits is set.

    Ownership: a list is made with conmon_device_list_new and freed with
    conmon_device_list_delete by the client that keeps it; the records inside
    belong to the list. Thread: the thread that runs the API. Failures are API
    codes (INVALIDPARAMETER for nulls, NOBUFS for a full list) or null
    results; nothing is logged.
*/

constexpr size_t CONMON_DEVICE_NAME_SIZE = 32;   // up to 31 characters and a terminator
constexpr int CONMON_DEVICE_NUM_INTERFACES = 2;

/** Presence bits of a device record. */
enum : uint32_t
{
    CONMON_DEVICE_FLAG_CHANNEL_TYPE = 1u << 0,
    CONMON_DEVICE_FLAG_NAME = 1u << 1,
    CONMON_DEVICE_FLAG_KEY_VALUE = 1u << 2,
    CONMON_DEVICE_FLAG_IDENTITY = 1u << 3,
    CONMON_DEVICE_FLAG_ADDRESSES = 1u << 4,
    CONMON_DEVICE_FLAG_VALUE_X = 1u << 6,
    CONMON_DEVICE_FLAG_VALUE_Y = 1u << 7,

    CONMON_DEVICE_FLAGS_IN_USE = CONMON_DEVICE_FLAG_CHANNEL_TYPE | CONMON_DEVICE_FLAG_NAME | CONMON_DEVICE_FLAG_KEY_VALUE,
    CONMON_DEVICE_FLAGS_NEW = 0x27
};

/** A device instance: its 8-byte device id and its process number (host order). */
struct conmon_instance_id_t
{
    uint8_t device_id[8];
    uint16_t process_id;
};

/** Where one interface of a device listens. */
struct conmon_device_interface_address_t
{
    uint32_t address;   // IPv4, network order
    uint16_t port;      // host order
};

/** A device's interface addresses: bit i of the mask says interface i is usable. */
struct conmon_device_addresses_t
{
    uint16_t num_interfaces;
    uint16_t interface_mask;
    conmon_device_interface_address_t interfaces[CONMON_DEVICE_NUM_INTERFACES];
};

/** One device record (a plain record; value-initialise it to start empty). */
struct conmon_device_t
{
    uint32_t flags;
    uint16_t channel_type;
    char name[CONMON_DEVICE_NAME_SIZE];
    uint16_t key_value;
    conmon_instance_id_t identity;
    conmon_device_addresses_t addresses;
    aud_sockaddr_t socket_addresses[CONMON_DEVICE_NUM_INTERFACES];
    uint16_t status;
    uint16_t value_x;
    uint16_t value_y;   // always a subset of value_x
};

// The name sits where the shared record accessor reads its text (conmon_interface_get_mac_address).
static_assert (offsetof (conmon_device_t, name) == 6, "device name must sit at byte 6");

/** What a device is looked up and created by. A null name counts as empty. */
struct conmon_device_key_t
{
    uint16_t channel_type;
    const char* name;
    uint16_t key_value;
};

//==============================================================================
/** Clears the record and gives it flags 0x27, the key's channel type, name
    (cut to 31 characters) and key value, and the status. A null key counts as
    all zero. */
void conmon_device_init (conmon_device_t* record, const conmon_device_key_t* key, uint16_t status);

/** Never true, even for identical records: every update stored into a device
    list is reported as a change. */
bool conmon_device_equal (const conmon_device_t* a, const conmon_device_t* b);

/** Stores the identity and sets its flag, or with null clears both; true when anything changed. */
bool conmon_device_set_identity (conmon_device_t* record, const conmon_instance_id_t* identity);

/** Stores the address record and sets its flag, or with null clears both; true when anything changed. */
bool conmon_device_set_addresses (conmon_device_t* record, const conmon_device_addresses_t* addresses);

/** Store the value; true when it changed. */
bool conmon_device_set_status (conmon_device_t* record, uint16_t status);
bool conmon_device_set_value_y (conmon_device_t* record, uint16_t value);

/** When the value differs, masks value Y with it and stores it; true then. */
bool conmon_device_set_value_x (conmon_device_t* record, uint16_t value);

/** The field when its flag is set, else null. */
const conmon_instance_id_t* conmon_device_get_identity (const conmon_device_t* record);
const conmon_device_addresses_t* conmon_device_get_addresses (const conmon_device_t* record);

/** Rebuilds the socket addresses from the address record: interface i gets one
    when i is below the interface count (at most two) and bit i of the mask is
    set; the others, and all of them without an address record, are empty. */
void conmon_device_build_socket_addresses (conmon_device_t* record);

/** The status of a device record (0 for null); logged for each changed device. */
uint16_t conmon_message_get_num_changes (const conmon_device_t* record);

//==============================================================================
struct conmon_device_list_t;

/** A list of count zeroed records; null when memory runs out. */
conmon_device_list_t* conmon_device_list_new (size_t count);

/** Frees the list and its records; null is ignored. */
void conmon_device_list_delete (conmon_device_list_t* list);

/** Zeroes every record. */
void conmon_device_list_clear (conmon_device_list_t* list);

/** The number of records (free or in use); 0 for null. */
size_t aud_list_count (const conmon_device_list_t* list);

/** Record i; null when i is not below the count. */
conmon_device_t* conmon_device_list_get (conmon_device_list_t* list, size_t i);

/** Initialises the first free record as conmon_device_init does and hands it
    back through record (when given). NOBUFS when no record is free or the
    list has none; INVALIDPARAMETER for a null list or key. */
aud_error_t conmon_device_list_add (conmon_device_list_t* list, const conmon_device_key_t* key,
                                    uint16_t status, conmon_device_t** record);

/** The first record in use with the key's channel type, the key's name
    (letter case ignored) and the key's key value; null when none. */
conmon_device_t* conmon_device_list_find (conmon_device_list_t* list, const conmon_device_key_t* key);

/** As conmon_device_list_find without comparing the key value. */
conmon_device_t* conmon_device_list_find_by_name (conmon_device_list_t* list, const conmon_device_key_t* key);

/** Zeroes the record, which must be one of the list's; others are ignored. */
void conmon_device_list_remove (conmon_device_list_t* list, conmon_device_t* record);
