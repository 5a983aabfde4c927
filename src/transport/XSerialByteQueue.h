#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/**
    The bytes between a serial stream's caller and its thread: one side
    appends at the back, the other takes from the front, and the count and the
    bytes always change together under the queue's own lock, which is held
    only while bytes are copied.

    Owned by one stream; every function may be called from any thread.
*/
class SerialByteQueue final
{
public:
    SerialByteQueue() = default;

    /** Appends at most limit - size() of the bytes and returns how many were taken. */
    int append (const void* bytes, int length, int limit = std::numeric_limits<int>::max());

    /** Copies up to length bytes from the front, removes them and returns how many. */
    int read (void* destination, int length);

    /** Copies up to length bytes from the front without removing them. */
    int peek (void* destination, int length) const;

    /** Removes up to length bytes from the front. */
    void remove (int length);

    /** Bytes held now. */
    int size() const;

private:
    void removeLocked (int length);
    void makeRoom (size_t length);

    mutable juce::CriticalSection lock;
    juce::MemoryBlock storage;   // the queued bytes are [start, start + count)
    size_t start = 0;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (SerialByteQueue)
};
