/*
 * Keeps domain records in growable arrays and provides the comparisons and lookups on them.
 * Appending and resetting both go through the reserve function, the one place that allocates, so
 * the count never passes the capacity. A list must start zeroed, since growth hands its record
 * pointer to realloc. Lookups scan the counted records in order and return pointers into the
 * array, which stop being valid once the list grows or is freed.
 */
#include "dante_api/DapiDomainList.h"

#include "dante_api/AudErrors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
    bool allBytesAre (const uint8_t* bytes, uint8_t value)
    {
        for (size_t i = 0; i < DMSG_ID_SIZE; ++i)
            if (bytes[i] != value)
                return false;

        return true;
    }

    bool sameMaskPair (const dmsg_mask_pair_t& a, const dmsg_mask_pair_t& b)
    {
        // The full arrays are compared whatever the length says, so bytes beyond the length also
        // make two pairs differ.
        return a.length == b.length
               && std::memcmp (a.mask, b.mask, sizeof (a.mask)) == 0
               && std::memcmp (a.value, b.value, sizeof (a.value)) == 0;
    }

    bool sameText (const char* a, const char* b)
    {
        // Bytes after the terminator don't count, and the bound stops the comparison at the end of
        // a field that has none.
        return std::strncmp (a, b, DAPI_DOMAIN_TEXT_SIZE) == 0;
    }
}

//==============================================================================
dapi_domain_t dapi_domain_none()
{
    dapi_domain_t none {};
    std::memset (none.id, 0xFF, sizeof (none.id));
    none.index = DAPI_DOMAIN_NONE_INDEX;
    dmsg_mask_pair_default (&none.mask);
    std::memcpy (none.mask.value, none.mask.mask, sizeof (none.mask.value));
    return none;
}

bool dapi_domain_equal (const dapi_domain_t* a, const dapi_domain_t* b)
{
    // Two nulls are equal; a null and a record are not.
    if (a == nullptr || b == nullptr)
        return a == b;

    return std::memcmp (a->id, b->id, sizeof (a->id)) == 0
           && sameText (a->label, b->label)
           && sameText (a->secondText, b->secondText)
           && a->index == b->index
           && a->value == b->value
           && std::memcmp (a->secondId, b->secondId, sizeof (a->secondId)) == 0
           && sameMaskPair (a->mask, b->mask);
}

bool dapi_domain_id_is_none (const uint8_t* id)
{
    return id != nullptr && allBytesAre (id, 0xFF);
}

bool dapi_domain_id_is_zero (const uint8_t* id)
{
    return id != nullptr && allBytesAre (id, 0);
}

//==============================================================================
aud_error_t dapi_domain_list_reserve (dapi_domain_list_t* list, uint32_t n)
{
    if (list == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (n <= list->capacity)
        return AUD_SUCCESS;

    // Doubling in 64 bits can't wrap. With capacity 4, asking for 5 gives 8 and asking for 20
    // gives 20; results above UINT32_MAX are cut to it.
    const auto twice = (uint64_t) list->capacity * 2;
    const auto grown = (uint32_t) std::min<uint64_t> (std::max<uint64_t> (n, twice), UINT32_MAX);
    auto* records = static_cast<dapi_domain_t*> (std::realloc (list->records, (size_t) grown * sizeof (dapi_domain_t)));

    // A failed realloc leaves the old block allocated, and the list still points to it.
    if (records == nullptr)
        return AUD_ERR_NOMEMORY;

    // Needs the old capacity to find where the new room begins, so it runs before the capacity is
    // updated.
    std::memset (records + list->capacity, 0, (size_t) (grown - list->capacity) * sizeof (dapi_domain_t));
    list->records = records;
    list->capacity = grown;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_list_add (dapi_domain_list_t* list, const dapi_domain_t* record)
{
    if (list == nullptr || record == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Otherwise count + 1 would wrap to 0, the reserve would succeed without growing, and the
    // write would land outside the array.
    if (list->count == UINT32_MAX)
        return AUD_ERR_NOMEMORY;

    const auto error = dapi_domain_list_reserve (list, list->count + 1);

    if (error != AUD_SUCCESS)
        return error;

    list->records[list->count++] = *record;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_list_reset (dapi_domain_list_t* list, uint32_t n, bool withNone)
{
    if (list == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const uint64_t needed = (uint64_t) n + (withNone ? 1 : 0);

    if (needed > UINT32_MAX)
        return AUD_ERR_NOMEMORY;

    const auto error = dapi_domain_list_reserve (list, (uint32_t) needed);

    if (error != AUD_SUCCESS)
        return error;

    // Cleared only after the reserve succeeded, so a failed reset keeps the old members.
    list->count = 0;

    if (withNone)
    {
        const auto none = dapi_domain_none();
        return dapi_domain_list_add (list, &none);
    }

    return AUD_SUCCESS;
}

void dapi_domain_list_free (dapi_domain_list_t* list)
{
    if (list == nullptr)
        return;

    // Zeroing the list lets it be freed again or refilled.
    std::free (list->records);
    *list = {};
}

dapi_domain_t* dapi_domain_list_find_id (const dapi_domain_list_t* list, const uint8_t* id)
{
    if (list == nullptr || id == nullptr)
        return nullptr;

    for (uint32_t i = 0; i < list->count; ++i)
        if (std::memcmp (list->records[i].id, id, DMSG_ID_SIZE) == 0)
            return &list->records[i];

    return nullptr;
}

dapi_domain_t* dapi_domain_list_find_index (const dapi_domain_list_t* list, uint16_t index)
{
    if (list == nullptr)
        return nullptr;

    for (uint32_t i = 0; i < list->count; ++i)
        if (list->records[i].index == index)
            return &list->records[i];

    return nullptr;
}
