/*
 * Collects serial input in a buffer sized once, appending at length until no room is left, and
 * searches only the filled part.
 */
#include "proxies/SerialPatternWindow.h"

#include "proxies/XHalvoranDeviceProxy.h"

SerialPatternWindow::SerialPatternWindow (int sizeInBytes)
    : bytes ((size_t) juce::jmax (1, sizeInBytes))
{
}

int SerialPatternWindow::poll (juce::InputStream& input)
{
    const int room = (int) bytes.size() - length;

    if (room <= 0)
        return 0;

    // The read is limited to the free room, so what does not fit stays on the input for a later
    // poll.
    const int moved = input.read (bytes.data() + length, room);

    if (moved <= 0)
        return 0;

    length += juce::jmin (moved, room);
    return moved;
}

void SerialPatternWindow::drain (juce::InputStream& input)
{
    // At most 64 reads of 256 bytes, 16384 in all, are dropped per call.
    juce::uint8 discard[256];

    // Bounded: a device that never stops talking must not hold the upgrade here.
    for (int round = 0; round < 64 && input.read (discard, (int) sizeof (discard)) > 0; ++round)
    {
    }
}

bool SerialPatternWindow::contains (const juce::uint8* pattern, int patternLength) const noexcept
{
    // Passes length, not the vector's size, because clear() leaves old bytes in place.
    return XHalvoranDeviceProxy::xfindPattern (bytes.data(), length, pattern, patternLength);
}

bool SerialPatternWindow::removeThrough (const juce::uint8* pattern, int patternLength) noexcept
{
    return XHalvoranDeviceProxy::xremoveThroughPattern (bytes.data(), length, pattern, patternLength);
}
