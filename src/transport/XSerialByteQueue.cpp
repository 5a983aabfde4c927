/*
 * Keeps the queued bytes as one contiguous run in a reusable block, so a read is a single copy.
 * Taking bytes moves the start forward without shifting the rest; an append that finds no room
 * behind the run first moves it to the front, then grows the block if needed. The private helpers
 * rely on their caller holding the lock.
 */
#include "transport/XSerialByteQueue.h"

#include <cstring>

namespace
{
    // An emptied queue gives back storage beyond this; below it, it keeps it for the next bytes.
    constexpr size_t keptStorageBytes = 64 * 1024;
}

int SerialByteQueue::append (const void* bytes, int length, int limit)
{
    const juce::ScopedLock copying (lock);
    // With 90 bytes held, a limit of 100 and 25 offered, 10 are taken; a full queue or a negative
    // length gives 0.
    const int taken = juce::jlimit (0, juce::jmax (0, limit - count), length);

    if (taken > 0)
    {
        makeRoom ((size_t) taken);
        std::memcpy (static_cast<char*> (storage.getData()) + start + (size_t) count, bytes, (size_t) taken);
        count += taken;
    }

    return taken;
}

int SerialByteQueue::read (void* destination, int length)
{
    const juce::ScopedLock copying (lock);
    // The lock is re-entrant, so peek can take it again; the outer hold stops another reader from
    // copying the same bytes before they are removed.
    const int taken = peek (destination, length);
    removeLocked (taken);
    return taken;
}

int SerialByteQueue::peek (void* destination, int length) const
{
    const juce::ScopedLock copying (lock);
    const int taken = juce::jlimit (0, count, length);

    if (taken > 0)
        std::memcpy (destination, static_cast<const char*> (storage.getData()) + start, (size_t) taken);

    return taken;
}

void SerialByteQueue::remove (int length)
{
    const juce::ScopedLock copying (lock);
    removeLocked (length);
}

int SerialByteQueue::size() const
{
    const juce::ScopedLock copying (lock);
    return count;
}

void SerialByteQueue::removeLocked (int length)
{
    const int taken = juce::jlimit (0, count, length);
    start += (size_t) taken;
    count -= taken;

    if (count == 0)
    {
        start = 0;

        if (storage.getSize() > keptStorageBytes)
            storage.reset();
    }
}

void SerialByteQueue::makeRoom (size_t length)
{
    const auto used = (size_t) count;

    if (start + used + length <= storage.getSize())
        return;

    // Taken bytes make room first; the storage grows by doubling, so appends stay cheap.
    if (start > 0)
    {
        std::memmove (storage.getData(), static_cast<char*> (storage.getData()) + start, used);
        start = 0;
    }

    if (used + length > storage.getSize())
        storage.setSize (juce::jmax (used + length, storage.getSize() * 2));
}
