#pragma once

#include "schematic/XModulePreset.h"

/**
    The values of the last "copy parameters" of a DSP module, kept for pasting
    into another module of the same kind: a value set plus the definition name
    of the module copied from and its NUM_IN, NUM_OUT and frequency count,
    which a module must match to take the values.

    One instance for the whole application (type identifier 9999999), created
    on first use and emptied at shutdown. Message thread.
*/
class XModuleParamCopyBuffer final : public XModulePreset
{
public:
    /** The application's buffer. */
    static XModuleParamCopyBuffer& getInstance();

    /** Forgets the values and the module they came from. */
    void clear();

    /** Records the module the next values come from. */
    void setSource (const juce::String& newDefinitionName, int newNumIn, int newNumOut, int newFrequencyCount);

    const juce::String& getDefinitionName() const noexcept  { return definitionName; }
    int getNumIn() const noexcept                            { return numIn; }
    int getNumOut() const noexcept                           { return numOut; }
    int getFrequencyCount() const noexcept                   { return frequencyCount; }

private:
    XModuleParamCopyBuffer() = default;

    juce::String definitionName;
    int numIn = 0;
    int numOut = 0;
    int frequencyCount = 0;
};
