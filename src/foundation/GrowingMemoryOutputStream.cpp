/*
 * Appends bytes to one heap block and lends out its free tail. write() and reserve() both go
 * through ensureRoom(), which may move the block, so a room lent earlier must be filled and
 * committed before either is called again.
 */
#include "foundation/GrowingMemoryOutputStream.h"

#include <cstring>

namespace XUtility
{

GrowingMemoryOutputStream::GrowingMemoryOutputStream (size_t initialSize)
{
    ensureRoom (initialSize);
}

bool GrowingMemoryOutputStream::setPosition (juce::int64 newPosition)
{
    return newPosition == (juce::int64) size;
}

bool GrowingMemoryOutputStream::write (const void* bytes, size_t count)
{
    if (count == 0)
        return true;

    ensureRoom (count);
    std::memcpy (data + size, bytes, count);
    size += count;
    return true;
}

ReservingOutputStream::Room GrowingMemoryOutputStream::reserve (size_t minimumSize)
{
    ensureRoom (minimumSize);
    return { data + size, capacity - size };
}

void GrowingMemoryOutputStream::commit (size_t count)
{
    jassert (count <= capacity - size);
    size += count;
}

void GrowingMemoryOutputStream::ensureRoom (size_t count)
{
    // size never passes capacity, so the subtraction cannot wrap.
    if (capacity - size >= count)
        return;

    // Doubling keeps a stream written piece by piece to a few moves of its bytes.
    capacity = juce::jmax (size + count, capacity * 2, (size_t) 256);
    // With 256 bytes full, 10 more give a capacity of 512, but 1000 more give 1256.
    data.realloc (capacity);
}

}
