#include "foundation/MessageThreadArena.h"

#include <dlfcn.h>

#include <cstddef>

namespace MessageThreadArena
{
    namespace
    {
        using MallocControl = int (*) (const char*, void*, std::size_t*, void*, std::size_t);

        /** jemalloc's control entry when it is the process's allocator. */
        MallocControl findMallocControl()
        {
            return reinterpret_cast<MallocControl> (dlsym (RTLD_DEFAULT, "mallctl"));
        }
    }

    bool giveCallingThreadItsOwnArena()
    {
        thread_local bool hasOwnArena = false;

        if (hasOwnArena)
            return true;

        const auto control = findMallocControl();

        if (control == nullptr)
            return false;

        unsigned arena = 0;
        std::size_t size = sizeof (arena);

        if (control ("arenas.create", &arena, &size, nullptr, 0) != 0
            || control ("thread.arena", nullptr, nullptr, &arena, sizeof (arena)) != 0)
            return false;

        // Blocks cached from the shared arena would go back to it, under its
        // locks, whenever the cache is trimmed: return them now, while the
        // device threads are not running.
        control ("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
        hasOwnArena = true;
        return true;
    }
}
