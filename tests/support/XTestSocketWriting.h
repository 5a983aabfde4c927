#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    Writes all the bytes to a connected socket within the time-out, waiting
    for room as it goes: false when the time runs out or the socket fails.
    Never blocks past the time-out, and a vanished peer gives false instead
    of SIGPIPE. For the fake devices and peers of the tests; the caller
    serialises writes to one socket.
*/
bool XwriteAllToSocket (juce::StreamingSocket& socket, const std::vector<juce::uint8>& bytes,
                        int timeoutMilliseconds = 5000);
