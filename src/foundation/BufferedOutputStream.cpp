/*
 * Small writes gather at the front of one fixed buffer, and used marks where the next byte goes.
 * write() and reserve() both empty it through handOn() when the free tail is too short, so bytes
 * reach the destination in the order they came. Bytes made in a lent room count only once commit()
 * adds them, so no other write may come between.
 */
#include "foundation/BufferedOutputStream.h"

#include <cstring>

namespace XUtility
{

BufferedOutputStream::BufferedOutputStream (juce::OutputStream& destinationStream, size_t bufferSize)
    : destination (destinationStream), buffer (bufferSize), capacity (bufferSize)
{
}

BufferedOutputStream::~BufferedOutputStream()
{
    handOn();
}

void BufferedOutputStream::flush()
{
    handOn();
    destination.flush();
}

juce::int64 BufferedOutputStream::getPosition()
{
    return destination.getPosition() + (juce::int64) used;
}

bool BufferedOutputStream::setPosition (juce::int64 newPosition)
{
    return handOn() && destination.setPosition (newPosition);
}

bool BufferedOutputStream::write (const void* bytes, size_t count)
{
    // memcpy must not see a null pointer, even for no bytes.
    if (count == 0)
        return true;

    if (count > capacity - used && ! handOn())
        return false;

    // With capacity 8, used 5 and count 8, the 5 bytes have gone ahead by now and the 8 skip the
    // buffer.
    if (count >= capacity)
        return destination.write (bytes, count);

    std::memcpy (buffer + used, bytes, count);
    used += count;
    return true;
}

ReservingOutputStream::Room BufferedOutputStream::reserve (size_t minimumSize)
{
    if (minimumSize > capacity || (minimumSize > capacity - used && ! handOn()))
        return {};

    return { buffer + used, capacity - used };
}

void BufferedOutputStream::commit (size_t count)
{
    jassert (count <= capacity - used);
    used += count;
}

bool BufferedOutputStream::handOn()
{
    // Emptied before the write, so that refused bytes are not offered again by a later call or the
    // destructor.
    const auto count = used;
    used = 0;
    return count == 0 || destination.write (buffer, count);
}

}
