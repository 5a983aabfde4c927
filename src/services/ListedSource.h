#pragma once

#include <juce_core/juce_core.h>

/**
    Whether a report of a listed device's own state (its information, a
    heartbeat, its status) is taken from the host it came from: only from
    the address the device is listed at. Anyone on the network can send a
    report naming any device; a device that really moved is followed through
    the claim of a move (DeviceClaimFlow), not through such reports.

    Thread: any.
*/
namespace ListedSource
{
    /** True when the device is not listed (listedAddress empty) or the report
        came from the address it is listed at (sourceAddress; empty when
        unknown). Otherwise false, with an error line whose kind is origin and
        what ("<origin>: <what> of a listed device from another host"),
        limited by that kind. */
    bool admits (const juce::String& origin, const juce::String& what, juce::uint64 key,
                 const juce::String& listedAddress, const juce::String& sourceAddress);
}
