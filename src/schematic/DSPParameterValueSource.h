#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    Where a module reads the values a device holds for its parameters: the
    DSP parameter proxies, which live in the proxies library above the
    schematic. The proxies register their manager here when it is made; until
    something is registered every value is missing and modules keep the
    parameter defaults.

    Asked on the message thread; an implementation takes its own locks and
    must not call back into the schematic while it holds them.
*/
class DSPParameterValueSource
{
public:
    virtual ~DSPParameterValueSource() = default;

    /** The value last cached for the parameter of that unique key in the
        device of that 64-bit identifier; nothing when no proxy holds it. */
    virtual std::optional<juce::var> getCachedValue (juce::uint64 deviceID, juce::int64 parameterKey) = 0;

    /** Makes the source the one modules ask (null: none) and returns the one
        registered before. The source must outlive its use. */
    static DSPParameterValueSource* setInstance (DSPParameterValueSource* source) noexcept;

    /** The registered source, or null. */
    static DSPParameterValueSource* getInstance() noexcept;
};
