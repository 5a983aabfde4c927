#pragma once

#include <juce_core/juce_core.h>

/**
    The fixed texts the device services share, and the names of the files the
    compact-device bulk transfers receive into.

    Constant from before the application starts to after it ends: usable from
    any thread without a lock. Nothing here logs or fails.
*/
namespace ServiceConstants
{
    /** Where every broadcast goes; only ever a destination, never bound. */
    inline constexpr const char* broadcastAddress = "255.255.255.255";

    /** The local-interface part of a connection bound on every local address. */
    inline constexpr const char* anyInterfaceAddress = "";

    /** The MAC text that stands for "no particular device". */
    inline constexpr const char* zeroMacText = "00-00-00-00-00-00";

    /** Bulk transfer kinds run from 0 to this - 1. */
    inline constexpr int numReceiveFileKinds = 6;

    /** The name of the temporary file a compact-device bulk transfer of the
        kind receives into (joined to the application folder with "/"), or ""
        for a kind outside 0 to 5, which has none. */
    juce::String receiveFileName (int kind);
}
