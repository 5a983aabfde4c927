#pragma once

#include "dante_api/AudTypes.h"

/**
    A fixed table of two-word slots, all zero at first, with a count of the
    slots in use that its owner keeps (the routing device set holds its
    request slots in one). It cannot be freed while slots are in use.

    The owner's thread only; nothing is locked.
*/

struct aud_slot_t
{
    void* first;
    void* second;
};

struct aud_slot_table_t
{
    uint32_t inUse;
    uint32_t capacity;
    aud_slot_t* slots;
};

/** A table of count zeroed slots; null for 0 or when memory runs out. */
aud_slot_table_t* aud_slot_table_new (uint32_t count);

/** Frees the table; INVALIDSTATE while slots are in use. */
aud_error_t aud_slot_table_delete (aud_slot_table_t* table);
