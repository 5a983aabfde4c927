#pragma once

#include <juce_core/juce_core.h>

class XDravikBaseDevice;

/**
    The physical devices a panel-family device can be mapped to: every
    registered one whose model is in the device's series (or, without a
    series, is its physical model), grouped by model in the series' order,
    each group in the registry's order.
*/
juce::Array<juce::uint64> findSeriesModelCandidates (const XDravikBaseDevice& device);
