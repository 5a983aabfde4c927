/*
 * Packs messages back to back into one growing block, while three parallel vectors hold each one's
 * offset, length and sender under the same index. The count of used bytes, not the block's size,
 * marks where the next message goes. Clearing or cutting off the tail therefore lowers that count
 * and shortens the vectors, leaving the block as it is.
 */
#include "transport/UDPMessageBatch.h"

#include <cstring>

void UDPMessageBatch::add (const void* message, int length, const juce::IPAddress& source)
{
    const auto size = message != nullptr && length > 0 ? (size_t) length : 0;

    // Doubling keeps repeated appends cheap: with a full block of 100 bytes and 30 more to add, it
    // grows to 200, not 130.
    if (used + size > bytes.getSize())
        bytes.setSize (juce::jmax (used + size, bytes.getSize() * 2), false);

    if (size > 0)
        std::memcpy (static_cast<char*> (bytes.getData()) + used, message, size);

    offsets.push_back (used);
    lengths.push_back ((int) size);
    sources.push_back (source);
    used += size;
}

void UDPMessageBatch::swapWith (UDPMessageBatch& other) noexcept
{
    bytes.swapWith (other.bytes);
    std::swap (used, other.used);
    offsets.swap (other.offsets);
    lengths.swap (other.lengths);
    sources.swap (other.sources);
}

void UDPMessageBatch::clear() noexcept
{
    used = 0;
    offsets.clear();
    lengths.clear();
    sources.clear();
}

void UDPMessageBatch::copyMessage (int index, juce::MemoryBlock& destination) const
{
    const auto length = (size_t) lengths[(size_t) index];

    if (destination.getSize() < length)
        destination.setSize (length, false);

    if (length > 0)
        std::memcpy (destination.getData(), static_cast<const char*> (bytes.getData()) + offsets[(size_t) index], length);
}

void UDPMessageBatch::moveTailTo (int first, UDPMessageBatch& destination)
{
    for (int i = first; i < size(); ++i)
        destination.add (getData (i), getLength (i), getSource (i));

    if (first < size())
    {
        // Messages lie in index order without gaps, so the first moved one's offset is the new
        // end.
        used = first > 0 ? offsets[(size_t) first] : 0;
        offsets.resize ((size_t) first);
        lengths.resize ((size_t) first);
        sources.resize ((size_t) first);
    }
}
