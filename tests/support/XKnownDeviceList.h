#pragma once

#include <juce_core/juce_core.h>

#include <set>

/** The key of every device the known-device list file names (the "ID" of
    each entry under "DEVICES"); empty when the file cannot be read. */
std::set<juce::uint64> readKnownDeviceKeys (const juce::File& deviceList);
