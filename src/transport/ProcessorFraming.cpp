/*
 * Gathers received bytes in one block and cuts them into messages, resuming an unfinished search
 * where it stopped. Bytes enter through getFreeSpace and addReceived; cut then hands over to one
 * cutter for compact frames, one for rack frames and text lines, and one for byte streams. A cut
 * message stays at the front, and cut repeats it, until consumeMessage moves the rest down and
 * clears the search state. The search marks describe the bytes held, so code that moves or drops
 * bytes must keep both in step.
 */
#include "transport/ProcessorFraming.h"

#include <cstring>

namespace
{
    constexpr juce::uint8 escByte = 0x1B;
    constexpr juce::uint8 crByte = 0x0D;
    constexpr juce::uint8 lfByte = 0x0A;
    constexpr juce::uint8 frameStartByte = 0x04;
    constexpr juce::uint8 frameEndByte = 0x05;

    // Compact frames: where the length fields sit, and the value that points to the 32-bit one.
    constexpr int shortLengthOffset = 1;
    constexpr int longLengthOffset = 21;
    constexpr juce::int64 longLengthMarker = 0xFFFF;
    constexpr int frameOverhead = 2;
}

// Both sizes are raised to at least 1, because doubling an empty block would leave it empty.
ProcessorFraming::ProcessorFraming (Kind framingKind, int initialBytes, int maximum)
    : kind (framingKind),
      maximumBytes (juce::jmax (maximum, initialBytes, 1)),
      bytes ((size_t) juce::jmax (initialBytes, 1))
{
}

//==============================================================================
juce::uint8* ProcessorFraming::getFreeSpace() noexcept
{
    return static_cast<juce::uint8*> (bytes.getData()) + numHeld;
}

int ProcessorFraming::getNumWanted() const noexcept
{
    const int free = getCapacity() - numHeld;

    // Stopping at the frame's end keeps the next frame out of this read: with frameSize 302 and
    // 100 held, at most 202 bytes are wanted.
    if (isAwaitingFrameEnd())
        return (int) juce::jmin ((juce::int64) free, frameSize - numHeld);

    return free;
}

void ProcessorFraming::addReceived (int numBytes) noexcept
{
    jassert (numBytes >= 0 && numBytes <= getCapacity() - numHeld);
    // jassert checks nothing in a release build, so there the clamp alone keeps numHeld within the
    // block.
    numHeld += juce::jlimit (0, getCapacity() - numHeld, numBytes);
}

bool ProcessorFraming::isAwaitingFrameEnd() const noexcept
{
    return kind == Kind::compactFrame && frameSize >= 0 && numHeld < frameSize;
}

//==============================================================================
ProcessorFraming::Cut ProcessorFraming::cut()
{
    // Asking again before consumeMessage gives the same message.
    if (messageBytes > 0)
        return Cut::message;

    switch (kind)
    {
        case Kind::compactFrame:  return cutCompactFrame();
        case Kind::rackFrame:
        case Kind::textLine:      return cutLine();
        case Kind::byteStream:    return cutByteStream();
    }

    return Cut::needMore;
}

ProcessorFraming::Cut ProcessorFraming::cutCompactFrame()
{
    const auto* held = static_cast<const juce::uint8*> (bytes.getData());

    if (numHeld == 0)
        return Cut::needMore;

    if (held[0] != frameStartByte)
    {
        dropAll();
        return Cut::needMore;
    }

    // The size is worked out once per frame and kept across calls; -1 means it is not known yet.
    if (frameSize < 0)
    {
        if (numHeld < shortLengthOffset + 2)
            return Cut::needMore;

        // Bytes 04 01 2C give length 300, so a frame of 302 bytes whose last index is 301.
        juce::int64 length = ((juce::int64) held[shortLengthOffset] << 8) | held[shortLengthOffset + 1];

        if (length == longLengthMarker)
        {
            if (numHeld < longLengthOffset + 4)
                return Cut::needMore;

            length = ((juce::int64) held[longLengthOffset] << 24) | ((juce::int64) held[longLengthOffset + 1] << 16)
                     | ((juce::int64) held[longLengthOffset + 2] << 8) | (juce::int64) held[longLengthOffset + 3];
        }

        // Checked before anything is allocated: a peer may announce 4 GB.
        if (length + frameOverhead > maximumBytes)
        {
            numNeeded = length + frameOverhead;
            return Cut::tooLong;
        }

        if (length + frameOverhead > getCapacity())
            growTo (length + frameOverhead);

        frameSize = length + frameOverhead;
        frameLength = length;
    }

    if (numHeld < frameSize)
        return Cut::needMore;

    // The pointer is fetched afresh, since growTo may have moved the block and left held pointing
    // at freed memory.
    if (static_cast<const juce::uint8*> (bytes.getData())[frameSize - 1] != frameEndByte)
    {
        dropAll();
        return Cut::needMore;
    }

    // Fits an int, because frameSize was checked against maximumBytes.
    messageBytes = (int) frameSize;
    messageLength = (int) frameLength;
    return Cut::message;
}

ProcessorFraming::Cut ProcessorFraming::cutLine()
{
    if (! started)
    {
        const int start = findStart();

        if (start < 0)
        {
            dropAll();
            return Cut::needMore;
        }

        // The message moves to the front, so its end always has room to arrive behind it.
        dropFront (start);
        started = true;
        // Byte 0 is the start byte and never a CR, so the search for the end begins behind it.
        numScanned = 1;
    }

    const int end = find (crByte, numScanned);

    if (end < 0)
    {
        numScanned = numHeld;

        // Only a full block grows: with a maximum of 3000, 1024 becomes 2048, then 3000, and a
        // block full at 3000 gives tooLong with 3001 needed.
        if (numHeld == getCapacity())
        {
            if (getCapacity() >= maximumBytes)
            {
                numNeeded = (juce::int64) getCapacity() + 1;
                return Cut::tooLong;
            }

            growTo (juce::jmin ((juce::int64) getCapacity() * 2, (juce::int64) maximumBytes));
        }

        return Cut::needMore;
    }

    messageBytes = end + 1;
    messageLength = messageBytes;
    return Cut::message;
}

ProcessorFraming::Cut ProcessorFraming::cutByteStream()
{
    const auto* held = static_cast<const juce::uint8*> (bytes.getData());

    for (int i = numScanned; i < numHeld; ++i)
    {
        if (held[i] != crByte && held[i] != lfByte)
            continue;

        // For a, b, CR, LF the CR is at index 2 and messageBytes becomes 4; a lone LF there would
        // give 3.
        const bool crThenLf = held[i] == crByte && i + 1 < numHeld && held[i + 1] == lfByte;
        messageBytes = i + (crThenLf ? 2 : 1);
        messageLength = messageBytes;
        return Cut::message;
    }

    numScanned = numHeld;

    // A full block is a message of its own: the stream goes on behind it.
    if (numHeld > 0 && numHeld == getCapacity())
        takeHeldAsMessage();

    return messageBytes > 0 ? Cut::message : Cut::needMore;
}

bool ProcessorFraming::takeHeldAsMessage() noexcept
{
    if (kind != Kind::byteStream || numHeld == 0 || messageBytes > 0)
        return false;

    messageBytes = numHeld;
    messageLength = numHeld;
    return true;
}

//==============================================================================
void ProcessorFraming::consumeMessage()
{
    if (messageBytes <= 0)
        return;

    dropFront (messageBytes);
    messageBytes = 0;
    messageLength = 0;
    // What is left begins a new message, so marks set for the old one would point at the wrong
    // bytes.
    started = false;
    numScanned = 0;
    frameSize = -1;
    frameLength = -1;

    returnBlockWhenDue();
}

void ProcessorFraming::returnBlockWhenDue()
{
    if (! shrinkCountdown.countMessage())
        return;

    if (getCapacity() <= ordinaryBytes)
    {
        shrinkCountdown.stop();
    }
    else if (numHeld <= ordinaryBytes)
    {
        bytes.setSize ((size_t) ordinaryBytes);
        shrinkCountdown.stop();
    }
    else
    {
        // Shrinking now would cut off held bytes, so ten more messages are counted before the next
        // try.
        shrinkCountdown.restart();
    }
}

//==============================================================================
int ProcessorFraming::findStart() const noexcept
{
    if (kind == Kind::rackFrame)
        return find (escByte, 0);

    const auto* held = static_cast<const juce::uint8*> (bytes.getData());

    // Leading CRs are passed over: CR, CR, a starts at 2, while CRs alone give -1.
    for (int i = 0; i < numHeld; ++i)
        if (held[i] != crByte)
            return i;

    return -1;
}

int ProcessorFraming::find (juce::uint8 wanted, int from) const noexcept
{
    const auto* held = static_cast<const juce::uint8*> (bytes.getData());

    if (from >= numHeld)
        return -1;

    const auto* found = static_cast<const juce::uint8*> (std::memchr (held + from, wanted, (size_t) (numHeld - from)));
    return found != nullptr ? (int) (found - held) : -1;
}

void ProcessorFraming::dropFront (int numBytes) noexcept
{
    if (numBytes <= 0)
        return;

    auto* held = static_cast<juce::uint8*> (bytes.getData());
    const int rest = numHeld - numBytes;

    if (rest > 0)
        std::memmove (held, held + numBytes, (size_t) rest);

    numHeld = juce::jmax (0, rest);
}

void ProcessorFraming::dropAll() noexcept
{
    numHeld = 0;
    started = false;
    numScanned = 0;
    frameSize = -1;
    frameLength = -1;
}

void ProcessorFraming::growTo (juce::int64 numBytes)
{
    bytes.setSize ((size_t) numBytes);
    // Comes after setSize, so an allocation that throws leaves the countdown as it was.
    shrinkCountdown.restart();
}
