/*
 * Collects received bytes at the front of a fixed block and cuts messages off that front. The
 * reader writes to the free space, reports the count with addReceived, then calls a take function,
 * which copies the message out and moves the remaining bytes down. All offsets therefore count
 * from the oldest byte held, and numHeld stays between 0 and capacity.
 */
#include "transport/GenericFrameBuffer.h"

#include "foundation/XByteBlocks.h"

#include <cstring>

GenericFrameBuffer::GenericFrameBuffer()
    : bytes ((size_t) capacity)
{
}

int GenericFrameBuffer::takeAll (juce::uint8* destination)
{
    return take (destination, 0, numHeld, numHeld);
}

int GenericFrameBuffer::takeThroughStop (juce::uint8* destination, const juce::MemoryBlock& stopBytes)
{
    const int stop = find (stopBytes, 0);

    if (stop < 0)
        return -1;

    // Holding "ab", CR, LF, "cd" with the stop CR LF, stop is 2: three bytes go out and LF, "cd"
    // stay.
    return take (destination, 0, stop + 1, stop + 1);
}

GenericFrameBuffer::Between GenericFrameBuffer::takeBetween (juce::uint8* destination, int& length,
                                                             const juce::MemoryBlock& startBytes,
                                                             const juce::MemoryBlock& stopBytes,
                                                             StopSearch search)
{
    const int start = find (startBytes, 0);

    if (start < 0)
        return Between::noStart;

    // With equal sequences the start itself would be the first stop.
    const bool sameSequences = search == StopSearch::nextAfterEqualStart && XUtility::XsameBytes (startBytes, stopBytes);
    // With 7E as both sequences and 7E 01 7E held, the search from 1 finds the stop at 2 and gives
    // three bytes; a search from 0 would find the start itself and give one.
    const int stop = find (stopBytes, sameSequences ? start + (int) startBytes.getSize() : 0);

    if (stop < 0)
        return Between::noStop;

    if (stop < start)
    {
        // Length 0 copies nothing, and at least one byte is dropped, so a repeated call makes
        // progress.
        take (destination, 0, 0, stop + 1);
        return Between::stopBeforeStart;
    }

    // Start 2 and stop 5 copy four bytes but consume six, which drops the two before the start.
    length = take (destination, start, stop - start + 1, stop + 1);
    return Between::message;
}

//==============================================================================
juce::uint8* GenericFrameBuffer::getFreeSpace() noexcept
{
    // The address shifts whenever the count changes, so fetch it again before each read.
    return bytes + numHeld;
}

int GenericFrameBuffer::getNumFree() const noexcept
{
    return capacity - numHeld;
}

void GenericFrameBuffer::addReceived (int numBytes) noexcept
{
    jassert (numBytes >= 0 && numBytes <= getNumFree());
    numHeld += juce::jlimit (0, getNumFree(), numBytes);
}

void GenericFrameBuffer::clear() noexcept
{
    numHeld = 0;
}

//==============================================================================
int GenericFrameBuffer::find (const juce::MemoryBlock& sequence, int from) const noexcept
{
    const int length = (int) sequence.getSize();

    // A comparison of zero bytes succeeds, so an empty sequence would otherwise match at once.
    if (length == 0)
        return -1;

    // Only complete sequences within the held bytes match; one split between two reads is found
    // once its rest has arrived.
    for (int i = juce::jmax (0, from); i + length <= numHeld; ++i)
        if (std::memcmp (bytes + i, sequence.getData(), (size_t) length) == 0)
            return i;

    return -1;
}

int GenericFrameBuffer::take (juce::uint8* destination, int start, int length, int consumed)
{
    // The copy must come first, because the move below overwrites these bytes.
    if (length > 0)
        std::memcpy (destination, bytes + start, (size_t) length);

    const int rest = numHeld - consumed;

    // Source and target can overlap, which memmove allows and memcpy does not.
    if (rest > 0)
        std::memmove (bytes, bytes + consumed, (size_t) rest);

    numHeld = juce::jmax (0, rest);
    return length > 0 ? length : -1;
}
