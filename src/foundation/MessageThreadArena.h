#pragma once

/**
    Gives the calling thread an allocator arena of its own, where the process
    runs on jemalloc (the application and its load tests link it).

    jemalloc hands its arenas out to threads in turn, so the message thread
    shares one, and its locks, with dozens of device threads; a device thread
    kept from running while it holds one made the message thread wait tens of
    milliseconds inside an allocation. With an arena of its own the message
    thread takes those locks only against threads that free its memory.

    Returns false, changing nothing, where the allocator has no such arenas
    (glibc's, a sanitizer's) or refuses. Calling it again on the same thread
    keeps the arena it has.

    Thread: the message thread, before the device threads start.
*/
namespace MessageThreadArena
{
    bool giveCallingThreadItsOwnArena();
}
