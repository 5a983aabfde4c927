/*
 * Collects callbacks in growable arrays and makes them later in batches. Adding appends to the
 * array behind active; a run exchanges active and other before its walk, so calls added by a
 * callback never move or lengthen the array being walked. The running flag bars a nested run or
 * release until the walk ends. Cancelling clears only the callback, so indices, and the ids built
 * from them, hold until a run empties the array.
 */
#include "dante_api/AudDeferredCalls.h"

#include "dante_api/AudErrors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
    // Init points active at an array and release zeroes the record, so a zeroed or released queue
    // is recognised here. The record must therefore be zeroed before any function but init sees
    // it.
    bool isSetUp (const aud_deferred_queue_t* queue)
    {
        return queue != nullptr && queue->active != nullptr;
    }

    // Index 2 gives 3 in the first array and 0x80000003 in the second. The array is told by its
    // address, so it must be a member of this queue, not a copy.
    uint32_t idOf (const aud_deferred_queue_t& queue, const aud_deferred_array_t& array, uint32_t index)
    {
        return (index + 1) | (&array == &queue.arrays[1] ? AUD_DEFERRED_CALL_SECOND_ARRAY : 0u);
    }

    /** Room for one more call: the first allocation takes the larger of the
        two capacities, later ones double the array and zero the new half. */
    aud_error_t makeRoom (aud_deferred_queue_t& queue, aud_deferred_array_t& array)
    {
        if (array.entries == nullptr)
        {
            // If the other array has already grown from 16 to 32, this one starts at 32 too.
            const auto capacity = std::max ({ queue.arrays[0].capacity, queue.arrays[1].capacity, 1u });
            array.entries = static_cast<aud_deferred_entry_t*> (std::calloc (capacity, sizeof (aud_deferred_entry_t)));

            if (array.entries == nullptr)
                return AUD_ERR_NOMEMORY;

            array.capacity = capacity;
        }

        if (array.count < array.capacity)
            return AUD_SUCCESS;

        // The largest capacity that still doubles gives 0x7FFFFFFE, so ids from a grown array stay
        // clear of bit 31.
        if (array.capacity > 0x3FFFFFFFu)
            return AUD_ERR_NOMEMORY;

        const auto capacity = array.capacity * 2;
        // A failed realloc leaves the old block valid; the separate pointer keeps the queued calls
        // reachable.
        auto* grown = static_cast<aud_deferred_entry_t*> (std::realloc (array.entries, capacity * sizeof (aud_deferred_entry_t)));

        if (grown == nullptr)
            return AUD_ERR_NOMEMORY;

        std::memset (grown + array.capacity, 0, (capacity - array.capacity) * sizeof (aud_deferred_entry_t));
        array.entries = grown;
        array.capacity = capacity;
        return AUD_SUCCESS;
    }

    /** Calls every entry of the array that still has a callback, then empties it. */
    unsigned int callAll (aud_deferred_queue_t& queue, aud_deferred_array_t& array, int argument)
    {
        unsigned int count = 0;

        // Entries are read afresh each time: a call may cancel a later one.
        for (uint32_t index = 0; index < array.count; ++index)
        {
            auto& entry = array.entries[index];

            if (entry.callback == nullptr)
                continue;

            // Cleared before the call, so a callback that cancels its own id gets NOTFOUND.
            const auto callback = entry.callback;
            entry.callback = nullptr;
            callback (argument, queue.owner, idOf (queue, array, index), entry.context);
            ++count;
        }

        // Reset only after the walk, because cancel checks ids against count while callbacks run.
        // From here on the ids are given out again.
        array.count = 0;
        return count;
    }
}

//==============================================================================
aud_error_t aud_deferred_queue_init (aud_deferred_queue_t* queue, aud_event_loop_t* owner, uint32_t capacity)
{
    if (queue == nullptr || capacity == 0)
        return AUD_ERR_INVALIDPARAMETER;

    *queue = {};
    queue->owner = owner;
    queue->arrays[0].capacity = capacity;
    queue->arrays[1].capacity = capacity;
    queue->active = &queue->arrays[0];
    queue->other = &queue->arrays[1];
    return AUD_SUCCESS;
}

aud_error_t aud_deferred_queue_release (aud_deferred_queue_t* queue)
{
    if (! isSetUp (queue))
        return AUD_ERR_NOTINITIALISED;

    if (queue->running)
        return AUD_ERR_INVALIDSTATE;

    // A call queued by one of these callbacks lands in the array not being walked and is freed
    // without being made.
    aud_deferred_calls_run (queue, 1, nullptr);

    for (auto& array : queue->arrays)
        std::free (array.entries);

    *queue = {};
    return AUD_SUCCESS;
}

bool aud_deferred_calls_pending (const aud_deferred_queue_t* queue)
{
    return isSetUp (queue) && queue->active->count > 0;
}

//==============================================================================
aud_error_t aud_deferred_call_add (aud_deferred_queue_t* queue, uint32_t* id, aud_deferred_callback_t callback,
                                   void* context)
{
    if (callback == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! isSetUp (queue))
        return AUD_ERR_NOTINITIALISED;

    auto& array = *queue->active;
    const auto error = makeRoom (*queue, array);

    if (error != AUD_SUCCESS)
        return error;

    const auto index = array.count++;
    array.entries[index] = { callback, context };

    if (id != nullptr)
        *id = idOf (*queue, array, index);

    return AUD_SUCCESS;
}

aud_error_t aud_deferred_call_cancel (aud_deferred_queue_t* queue, uint32_t id, aud_deferred_callback_t callback,
                                      void* context)
{
    if (id == 0 || callback == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! isSetUp (queue))
        return AUD_ERR_NOTINITIALISED;

    auto& array = queue->arrays[(id & AUD_DEFERRED_CALL_SECOND_ARRAY) != 0 ? 1 : 0];
    const uint32_t number = id & ~AUD_DEFERRED_CALL_SECOND_ARRAY;

    // Id 0x80000000 passes the first check but has number 0, which would index before the array.
    // The count check also covers an array not yet allocated.
    if (number == 0 || number > array.count)
        return AUD_ERR_NOTFOUND;

    auto& entry = array.entries[number - 1];

    // Comparing both keeps an old id from cancelling a different call that now has its index.
    if (entry.callback != callback || entry.context != context)
        return AUD_ERR_NOTFOUND;

    entry.callback = nullptr;
    return AUD_SUCCESS;
}

aud_error_t aud_deferred_calls_run (aud_deferred_queue_t* queue, int argument, unsigned int* count)
{
    if (count != nullptr)
        *count = 0;

    if (! isSetUp (queue))
        return AUD_ERR_NOTINITIALISED;

    // The array being called must not become the active one again under the walk.
    if (queue->running)
        return AUD_ERR_INVALIDSTATE;

    if (queue->active->count == 0)
        return AUD_SUCCESS;

    std::swap (queue->active, queue->other);
    queue->running = true;
    const auto made = callAll (*queue, *queue->other, argument);
    queue->running = false;

    if (count != nullptr)
        *count = made;

    return AUD_SUCCESS;
}
