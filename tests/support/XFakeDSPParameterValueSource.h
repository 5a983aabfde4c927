#pragma once

#include "schematic/DSPParameterValueSource.h"

#include <map>
#include <utility>
#include <vector>

/**
    Stands in for the DSP parameter proxies while it lives: it answers the
    values a test gave it, by device identifier and parameter key, and notes
    every request. It registers itself on construction and puts back the
    source registered before when it goes. Header only: the test program
    links the schematic library.
*/
class XFakeDSPParameterValueSource final : public DSPParameterValueSource
{
public:
    XFakeDSPParameterValueSource() : previous (DSPParameterValueSource::setInstance (this)) {}
    ~XFakeDSPParameterValueSource() override { DSPParameterValueSource::setInstance (previous); }

    void setValue (juce::uint64 deviceID, juce::int64 parameterKey, const juce::var& value)
    {
        values[{ deviceID, parameterKey }] = value;
    }

    std::optional<juce::var> getCachedValue (juce::uint64 deviceID, juce::int64 parameterKey) override
    {
        requests.emplace_back (deviceID, parameterKey);
        const auto found = values.find ({ deviceID, parameterKey });

        if (found == values.end())
            return std::nullopt;

        return found->second;
    }

    std::vector<std::pair<juce::uint64, juce::int64>> requests;

private:
    DSPParameterValueSource* previous;
    std::map<std::pair<juce::uint64, juce::int64>, juce::var> values;

    JUCE_DECLARE_NON_COPYABLE (XFakeDSPParameterValueSource)
};
