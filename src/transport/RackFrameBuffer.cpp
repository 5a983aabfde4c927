/*
 * Turns received bytes into whole frames by keeping one contiguous block and tracking how much of
 * it is held and searched. Bytes are written at getFreeSpace, counted by addReceived, then
 * searched by takeFrame, which moves leftovers to the front. Throughout, numScanned never exceeds
 * numHeld, and numHeld never exceeds the capacity. takeFrame and reserve may reallocate the block,
 * so the free-space pointer must be fetched again after either.
 */
#include "transport/RackFrameBuffer.h"

#include <cstring>

namespace
{
    constexpr juce::uint8 startByte = 0x1B;
    constexpr juce::uint8 stopByte = 0x0D;

    constexpr int shrinkAfterFrames = 10;
}

RackFrameBuffer::RackFrameBuffer (int maximum)
    : maximumBytes (juce::jmax (maximum, defaultBytes)),
      bytes ((size_t) defaultBytes)
{
}

RackFrameBuffer::Take RackFrameBuffer::takeFrame (juce::MemoryBlock& destination, int& length)
{
    if (! frameStarted)
    {
        const int start = find (startByte, 0);

        if (start < 0)
        {
            // Nothing held can start a frame: make room for what comes next.
            numHeld = 0;
            return Take::needMore;
        }

        // The frame moves to the front, so its end always has room to arrive behind it.
        dropFront (start);
        frameStarted = true;
        numScanned = 1;
    }

    const int end = find (stopByte, numScanned);

    if (end < 0)
    {
        numScanned = numHeld;

        // Growing only when full means needMore leaves at least one free byte for the next read.
        if (numHeld == getCapacity() && ! grow())
            return Take::tooLong;

        return Take::needMore;
    }

    const int frameLength = end + 1;

    // This comes before any state changes: if the allocation throws, the frame is still held and
    // the next call finds it again.
    if ((int) destination.getSize() < frameLength)
        destination.setSize ((size_t) frameLength);

    std::memcpy (destination.getData(), bytes.getData(), (size_t) frameLength);
    length = frameLength;

    dropFront (frameLength);
    frameStarted = false;
    numScanned = 0;

    if (numHeld == 0)
        noteFrameTaken();

    return Take::frame;
}

//==============================================================================
juce::uint8* RackFrameBuffer::getFreeSpace() noexcept
{
    return static_cast<juce::uint8*> (bytes.getData()) + numHeld;
}

int RackFrameBuffer::getNumFree() const noexcept
{
    return getCapacity() - numHeld;
}

void RackFrameBuffer::addReceived (int numBytes) noexcept
{
    jassert (numBytes >= 0 && numBytes <= getNumFree());
    // Where jassert is compiled out, the clamp still keeps numHeld within the block.
    numHeld += juce::jlimit (0, getNumFree(), numBytes);
}

void RackFrameBuffer::clear() noexcept
{
    // If frameStarted stayed true, the next byte to arrive would pass for a start byte.
    numHeld = 0;
    frameStarted = false;
    numScanned = 0;
}

void RackFrameBuffer::reserve (int numBytes)
{
    if (numBytes > getCapacity())
    {
        bytes.ensureSize ((size_t) numBytes);
        shrinkCountdown = shrinkAfterFrames;
    }
}

//==============================================================================
int RackFrameBuffer::find (juce::uint8 wanted, int from) const noexcept
{
    const auto* held = static_cast<const juce::uint8*> (bytes.getData());

    for (int i = from; i < numHeld; ++i)
        if (held[i] == wanted)
            return i;

    return -1;
}

void RackFrameBuffer::dropFront (int numBytes) noexcept
{
    if (numBytes <= 0)
        return;

    auto* held = static_cast<juce::uint8*> (bytes.getData());
    const int rest = numHeld - numBytes;

    // The ranges can overlap, hence memmove: dropping 3 of 10 bytes moves 7 down by 3.
    if (rest > 0)
        std::memmove (held, held + numBytes, (size_t) rest);

    numHeld = juce::jmax (0, rest);
}

bool RackFrameBuffer::grow()
{
    // 64 bits, because doubling a capacity of 2^30 would overflow an int. With a maximum of 4096,
    // 1024 grows to 2048, then 4096, and 8192 is refused.
    const auto doubled = (juce::int64) getCapacity() * 2;

    if (doubled > maximumBytes)
        return false;

    bytes.setSize ((size_t) doubled);
    shrinkCountdown = shrinkAfterFrames;
    return true;
}

void RackFrameBuffer::noteFrameTaken()
{
    if (shrinkCountdown >= 0)
        --shrinkCountdown;

    // Runs only with nothing held, so shrinking loses no bytes. Growing again restarts the count
    // at ten.
    if (getCapacity() > defaultBytes && shrinkCountdown == 0)
    {
        bytes.setSize ((size_t) defaultBytes);
        shrinkCountdown = -1;
    }
}
