#pragma once

#include <cstddef>

/**
    Asks the processor to start loading objects into its cache ahead of a walk
    that reaches them through pointers.

    A project's objects are scattered over tens of megabytes, far more than the
    cache holds, so a walk over all of them (writing the file, clearing the
    modified flags, the checks before a compile) mostly waits for memory, one
    object after the other. Started ahead, those loads overlap: the walk waits
    once for a group of objects instead of once for each. Nothing is read and
    no fault can follow from a pointer given here; null is allowed.

    For a few objects at a time (a module's points, a point's links): the
    processor keeps only a limited number of loads in flight. A longer list
    (a schematic's modules) is better served one object ahead of the walk.
*/
namespace PrefetchObjects
{
    /** Starts loading the start of the object. */
    inline void prefetch (const void* object) noexcept
    {
       #if defined (__GNUC__) || defined (__clang__)
        __builtin_prefetch (object);
       #else
        (void) object;
       #endif
    }

    /** Starts loading a block of memory the walk is about to read through. */
    inline void prefetchBytes (const void* start, size_t size) noexcept
    {
        for (size_t offset = 0; offset < size; offset += 64)
            prefetch (static_cast<const char*> (start) + offset);
    }

    /** Starts loading each object of a short list of pointers. */
    template <typename PointerList>
    void prefetchAll (const PointerList& objects) noexcept
    {
        for (const auto* object : objects)
            prefetch (object);
    }
}
