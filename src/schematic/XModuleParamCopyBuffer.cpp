/*
 * Keeps a single set of copied parameter values together with the description of their source
 * module.
 */
#include "schematic/XModuleParamCopyBuffer.h"

XModuleParamCopyBuffer& XModuleParamCopyBuffer::getInstance()
{
    static XModuleParamCopyBuffer buffer;
    return buffer;
}

// The preset ID inherited from XModulePreset is left as it was.
void XModuleParamCopyBuffer::clear()
{
    clearValues();
    setSource ({}, 0, 0, 0);
}

void XModuleParamCopyBuffer::setSource (const juce::String& newDefinitionName, int newNumIn, int newNumOut,
                                        int newFrequencyCount)
{
    definitionName = newDefinitionName;
    numIn = newNumIn;
    numOut = newNumOut;
    frequencyCount = newFrequencyCount;
}
