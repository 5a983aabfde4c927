/*
 * Builds and frees a slot table held in two blocks, the header and the slot array, so that a
 * failed allocation of either leaves nothing behind.
 */
#include "dante_api/AudSlotTable.h"

#include "dante_api/AudErrors.h"

#include <new>

aud_slot_table_t* aud_slot_table_new (uint32_t count)
{
    if (count == 0)
        return nullptr;

    auto* table = new (std::nothrow) aud_slot_table_t {};

    if (table == nullptr)
        return nullptr;

    table->slots = new (std::nothrow) aud_slot_t[count] {};

    if (table->slots == nullptr)
    {
        delete table;
        return nullptr;
    }

    table->capacity = count;
    return table;
}

aud_error_t aud_slot_table_delete (aud_slot_table_t* table)
{
    if (table == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The refused table stays whole, so the owner can return its slots and call again.
    if (table->inUse != 0)
        return AUD_ERR_INVALIDSTATE;

    delete[] table->slots;
    delete table;
    return AUD_SUCCESS;
}
