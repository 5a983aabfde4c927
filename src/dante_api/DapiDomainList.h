#pragma once

#include "dante_api/DmsgCodec.h"

/**
    The domains a Dante domain manager reports, as the domain handler keeps
    them: one record per domain, and growable lists of records.

    A list may open with the built-in "none" entry, which stands for no
    managed domain: identity all 0xFF, index 0xFFFF, empty texts, and the
    default mask pair whose value bytes equal its mask bytes. A record whose
    identity is all zero is the "zero record": a domain that was not found.

    Ownership and thread: a list owns its records (allocated here, freed by
    dapi_domain_list_free). Everything runs on the thread that runs the API;
    nothing is locked. Failures: INVALIDPARAMETER for missing arguments,
    NOMEMORY, which leaves the list as it was.
*/

constexpr size_t DAPI_DOMAIN_TEXT_SIZE = 128;   // texts of at most 127 characters
constexpr uint16_t DAPI_DOMAIN_NONE_INDEX = 0xFFFF;

/** A domain: identity, value, index, label, second identity and text, mask pair. */
struct dapi_domain_t
{
    uint8_t id[DMSG_ID_SIZE];
    uint32_t value;
    uint16_t index;
    char label[DAPI_DOMAIN_TEXT_SIZE];
    uint8_t secondId[DMSG_ID_SIZE];
    char secondText[DAPI_DOMAIN_TEXT_SIZE];
    dmsg_mask_pair_t mask;
};

struct dapi_domain_list_t
{
    dapi_domain_t* records;
    uint32_t count;
    uint32_t capacity;
};

//==============================================================================
/** The built-in none entry. */
dapi_domain_t dapi_domain_none();

/** True when every field of the two records is equal (texts up to their ends). */
bool dapi_domain_equal (const dapi_domain_t* a, const dapi_domain_t* b);

/** True when the identity is all 0xFF / all zero. */
bool dapi_domain_id_is_none (const uint8_t* id);
bool dapi_domain_id_is_zero (const uint8_t* id);

//==============================================================================
/** Makes room for at least n records, growing to the larger of n and twice
    the capacity; new room is zeroed. */
aud_error_t dapi_domain_list_reserve (dapi_domain_list_t* list, uint32_t n);

/** Appends a copy of the record. */
aud_error_t dapi_domain_list_add (dapi_domain_list_t* list, const dapi_domain_t* record);

/** Empties the list and makes room for n records, or, withNone, for n + 1
    with the none entry as the only member. */
aud_error_t dapi_domain_list_reset (dapi_domain_list_t* list, uint32_t n, bool withNone);

/** Frees the records; the list is empty afterwards. */
void dapi_domain_list_free (dapi_domain_list_t* list);

/** The first record with the identity / index; null when there is none. */
dapi_domain_t* dapi_domain_list_find_id (const dapi_domain_list_t* list, const uint8_t* id);
dapi_domain_t* dapi_domain_list_find_index (const dapi_domain_list_t* list, uint16_t index);
