#pragma once

#include <juce_core/juce_core.h>

/**
    Where a DSP parameter has values, by its duplicate policy: pass n of the
    channel passes 0 to channelCount (the last one stands for the whole
    module) and aux index i. The current values, the netlist and the presets
    walk the same passes. Plain functions; any thread.
*/
namespace ParameterScopes
{
    enum DuplicatePolicy
    {
        perModule = 1,
        perChannel = 2,
        perAux = 3,
        perAuxOfChannel0 = 4,
        perChannelAndAux = 5
    };

    /** Whether a parameter of the policy has a value for the pass; sets its
        channel and aux bytes when it has. */
    inline bool emitsValue (int policy, int n, int i, int channelCount, juce::uint8& channel, juce::uint8& aux) noexcept
    {
        const bool moduleWidePass = n == channelCount;

        switch (policy)
        {
            case perModule:         channel = 255;               aux = 0;                return moduleWidePass && i == 0;
            case perChannel:        channel = (juce::uint8) n;   aux = 0;                return ! moduleWidePass && i == 0;
            case perAux:            channel = 255;               aux = (juce::uint8) i;  return moduleWidePass;
            case perAuxOfChannel0:  channel = 0;                 aux = (juce::uint8) i;  return moduleWidePass;
            case perChannelAndAux:  channel = (juce::uint8) n;   aux = (juce::uint8) i;  return ! moduleWidePass;
            default:                return false;
        }
    }
}
