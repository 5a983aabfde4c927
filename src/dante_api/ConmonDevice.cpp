/*
 * Keeps device records in arrays whose length is fixed when the list is made. Adding fills the
 * first free slot, and removing zeroes a slot without moving the others, so record pointers and
 * indexes hold until the list is deleted. The flag bits decide both whether a slot is taken and
 * whether its identity and addresses can be read. The setters report whether they changed
 * anything. Socket addresses are derived data: they follow a new address record only when the
 * caller has them rebuilt.
 */
#include "dante_api/ConmonDevice.h"

#include "dante_api/AudStrings.h"

#include <cstring>
#include <memory>
#include <new>

struct conmon_device_list_t
{
    size_t count = 0;
    std::unique_ptr<conmon_device_t[]> records;
};

namespace
{
    using Name = char[CONMON_DEVICE_NAME_SIZE];

    // Keys are cut as stored names are, so a record is found by the key it was made from.
    void copyName (Name& destination, const char* source)
    {
        aud_strlcpy (destination, source != nullptr ? source : "", sizeof (Name));
    }

    char lowerAscii (char c)
    {
        return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
    }

    // Only A to Z are folded, so other bytes must match exactly. Reaching a terminator in one name
    // means the other ends there too, since the two characters have just compared equal; the size
    // bound covers a name that fills the array.
    bool namesMatchIgnoringCase (const Name& a, const Name& b)
    {
        for (size_t i = 0; i < sizeof (Name); ++i)
        {
            if (lowerAscii (a[i]) != lowerAscii (b[i]))
                return false;

            if (a[i] == 0)
                return true;
        }

        return true;
    }

    bool isInUse (const conmon_device_t& record)
    {
        return (record.flags & CONMON_DEVICE_FLAGS_IN_USE) != 0;
    }

    conmon_device_t* findRecord (conmon_device_list_t* list, const conmon_device_key_t* key, bool compareKeyValue)
    {
        if (list == nullptr || key == nullptr)
            return nullptr;

        Name name;
        copyName (name, key->name);

        for (size_t i = 0; i < list->count; ++i)
        {
            auto& record = list->records[i];

            // Free slots must be skipped first: they are all zero and would otherwise match a key
            // with channel type 0, an empty name and key value 0.
            if (isInUse (record)
                && record.channel_type == key->channel_type
                && namesMatchIgnoringCase (record.name, name)
                && (! compareKeyValue || record.key_value == key->key_value))
                return &record;
        }

        return nullptr;
    }
}

//==============================================================================
void conmon_device_init (conmon_device_t* record, const conmon_device_key_t* key, uint16_t status)
{
    if (record == nullptr)
        return;

    *record = {};
    // 0x27 includes the three in-use bits, so the slot counts as taken even with a null key or an
    // empty name. The record has already been wiped here, so the key's name must not point into
    // this same record.
    record->flags = CONMON_DEVICE_FLAGS_NEW;
    record->status = status;

    if (key != nullptr)
    {
        record->channel_type = key->channel_type;
        copyName (record->name, key->name);
        record->key_value = key->key_value;
    }
}

bool conmon_device_equal (const conmon_device_t*, const conmon_device_t*)
{
    return false;
}

bool conmon_device_set_identity (conmon_device_t* record, const conmon_instance_id_t* identity)
{
    if (record == nullptr)
        return false;

    const auto before = *record;

    if (identity != nullptr)
    {
        record->flags |= CONMON_DEVICE_FLAG_IDENTITY;
        record->identity = *identity;
    }
    else
    {
        record->flags &= ~(uint32_t) CONMON_DEVICE_FLAG_IDENTITY;
        record->identity = {};
    }

    // The flags are compared as well, so storing an all-zero identity for the first time counts as
    // a change, while storing the same one again does not.
    return before.flags != record->flags
        || std::memcmp (before.identity.device_id, record->identity.device_id, sizeof (record->identity.device_id)) != 0
        || before.identity.process_id != record->identity.process_id;
}

bool conmon_device_set_addresses (conmon_device_t* record, const conmon_device_addresses_t* addresses)
{
    if (record == nullptr)
        return false;

    const auto before = *record;

    if (addresses != nullptr)
    {
        record->flags |= CONMON_DEVICE_FLAG_ADDRESSES;
        record->addresses = *addresses;
    }
    else
    {
        record->flags &= ~(uint32_t) CONMON_DEVICE_FLAG_ADDRESSES;
        record->addresses = {};
    }

    // Compared field by field because the interface struct can contain padding bytes with
    // arbitrary contents. The loop below covers both slots whatever the interface count, so a
    // difference in an unused slot is also reported.
    if (before.flags != record->flags
        || before.addresses.num_interfaces != record->addresses.num_interfaces
        || before.addresses.interface_mask != record->addresses.interface_mask)
        return true;

    for (int i = 0; i < CONMON_DEVICE_NUM_INTERFACES; ++i)
        if (before.addresses.interfaces[i].address != record->addresses.interfaces[i].address
            || before.addresses.interfaces[i].port != record->addresses.interfaces[i].port)
            return true;

    return false;
}

bool conmon_device_set_status (conmon_device_t* record, uint16_t status)
{
    if (record == nullptr || record->status == status)
        return false;

    record->status = status;
    return true;
}

bool conmon_device_set_value_y (conmon_device_t* record, uint16_t value)
{
    if (record == nullptr || record->value_y == value)
        return false;

    record->value_y = value;
    return true;
}

bool conmon_device_set_value_x (conmon_device_t* record, uint16_t value)
{
    if (record == nullptr || record->value_x == value)
        return false;

    // Drops the bits of Y that the new X lacks: with Y = 5, changing X from 7 to 6 leaves Y = 4.
    record->value_y &= value;
    record->value_x = value;
    return true;
}

const conmon_instance_id_t* conmon_device_get_identity (const conmon_device_t* record)
{
    return record != nullptr && (record->flags & CONMON_DEVICE_FLAG_IDENTITY) != 0 ? &record->identity : nullptr;
}

const conmon_device_addresses_t* conmon_device_get_addresses (const conmon_device_t* record)
{
    return record != nullptr && (record->flags & CONMON_DEVICE_FLAG_ADDRESSES) != 0 ? &record->addresses : nullptr;
}

void conmon_device_build_socket_addresses (conmon_device_t* record)
{
    if (record == nullptr)
        return;

    // Clearing comes before the check for an address record, so an interface that is gone or
    // masked out keeps no stale socket address.
    for (auto& socketAddress : record->socket_addresses)
        socketAddress = {};

    const auto* addresses = conmon_device_get_addresses (record);

    if (addresses == nullptr)
        return;

    // The count comes from the record and may exceed the array, hence both bounds. A count of 2
    // with mask 2 fills only slot 1.
    for (int i = 0; i < CONMON_DEVICE_NUM_INTERFACES && i < (int) addresses->num_interfaces; ++i)
        if ((addresses->interface_mask & (1u << i)) != 0)
            aud_sockaddr_from_ipv4 (&record->socket_addresses[i], addresses->interfaces[i].address,
                                    addresses->interfaces[i].port);
}

uint16_t conmon_message_get_num_changes (const conmon_device_t* record)
{
    return record != nullptr ? record->status : 0;
}

//==============================================================================
conmon_device_list_t* conmon_device_list_new (size_t count)
{
    std::unique_ptr<conmon_device_list_t> list (new (std::nothrow) conmon_device_list_t());

    if (list == nullptr)
        return nullptr;

    // A count of 0 gives a valid list without an array; adding to it returns AUD_ERR_NOBUFS.
    if (count > 0)
    {
        // The trailing parentheses zero the records, which is what makes every slot start free. If
        // this allocation fails, the unique_ptr frees the list on return.
        list->records.reset (new (std::nothrow) conmon_device_t[count]());

        if (list->records == nullptr)
            return nullptr;
    }

    list->count = count;
    return list.release();
}

void conmon_device_list_delete (conmon_device_list_t* list)
{
    // The records go with the list, so pointers obtained from add, get or find must not be used
    // afterwards.
    delete list;
}

void conmon_device_list_clear (conmon_device_list_t* list)
{
    if (list == nullptr)
        return;

    for (size_t i = 0; i < list->count; ++i)
        list->records[i] = {};
}

size_t aud_list_count (const conmon_device_list_t* list)
{
    return list != nullptr ? list->count : 0;
}

conmon_device_t* conmon_device_list_get (conmon_device_list_t* list, size_t i)
{
    return list != nullptr && i < list->count ? &list->records[i] : nullptr;
}

aud_error_t conmon_device_list_add (conmon_device_list_t* list, const conmon_device_key_t* key,
                                    uint16_t status, conmon_device_t** record)
{
    if (list == nullptr || key == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Existing keys are not checked: adding the same key twice takes two slots, and a find then
    // returns the one with the lower index. Callers that want one record per device look it up
    // first.
    for (size_t i = 0; i < list->count; ++i)
    {
        auto& candidate = list->records[i];

        if (! isInUse (candidate))
        {
            conmon_device_init (&candidate, key, status);

            if (record != nullptr)
                *record = &candidate;

            return AUD_SUCCESS;
        }
    }

    return AUD_ERR_NOBUFS;
}

conmon_device_t* conmon_device_list_find (conmon_device_list_t* list, const conmon_device_key_t* key)
{
    return findRecord (list, key, true);
}

conmon_device_t* conmon_device_list_find_by_name (conmon_device_list_t* list, const conmon_device_key_t* key)
{
    return findRecord (list, key, false);
}

void conmon_device_list_remove (conmon_device_list_t* list, conmon_device_t* record)
{
    if (list == nullptr || record == nullptr)
        return;

    for (size_t i = 0; i < list->count; ++i)
    {
        // Matched by address, not by contents, so a copy of a record frees nothing. The zeroed
        // slot is open to the next add, so a pointer kept to it may later show another device.
        if (&list->records[i] == record)
        {
            *record = {};
            return;
        }
    }
}
