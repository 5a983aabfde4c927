#pragma once

#include <juce_core/juce_core.h>

class XBaseDevice;

/**
    What the project's compile pass keeps of one compiled device, for the
    go-online dialog and the push pass: the device, its name, what its compile
    answered (whether it can be loaded, the mapped device's name, its online
    state, the synchronisation state) and whether it needs loading (every
    state but 1, "the device holds what was compiled").

    The caller owns the list and may change the two choices (needsPush,
    enabled) before it hands the list to the push pass. The device pointer is
    valid while the device stays in its project. A plain record.
*/
struct DeviceCompileResult
{
    XBaseDevice* device = nullptr;
    juce::String name;
    bool mapped = false;
    juce::String mappedName;
    juce::uint8 onlineState = 0;
    int syncState = 0;

    /** Set by the compile pass unless the synchronisation state is 1. */
    bool needsPush = false;

    /** The caller's choice to push the device at all. */
    bool enabled = true;

    /** Picked by the push pass: needing a push or only connected to (state 3). */
    bool isSelectedForPush() const noexcept     { return needsPush || syncState == 3; }
};
