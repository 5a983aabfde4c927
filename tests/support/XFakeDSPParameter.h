#pragma once

#include "transport/DSPParameterView.h"

/**
    A DSP parameter as the device services see it, for tests: a target path,
    whether it is of the kind the services read, and plain address fields.
    XgetUniqueKey gives the 64-bit key of the target path, as rack
    identifiers do.
*/
class XFakeDSPParameter final : public DSPParameterView
{
public:
    explicit XFakeDSPParameter (juce::String path, bool deviceParameter = true)
        : targetPath (std::move (path)), isDevice (deviceParameter) {}

    bool isDeviceParameter() const override           { return isDevice; }
    juce::String getTargetPath() override              { return targetPath; }
    juce::int64 XgetUniqueKey() override               { return targetPath.hashCode64(); }

    juce::uint16 XgetModuleID() const override         { return moduleID; }
    juce::String XgetModuleDefinitionName() const override { return moduleName; }
    juce::uint8 XgetModuleType() const override        { return moduleType; }
    juce::uint8 XgetChannelID() const override         { return channel; }
    juce::uint8 XgetAuxID() const override             { return aux; }
    juce::uint8 XgetParamID() const override           { return parameter; }

    void XsetModuleID (juce::uint16 value) override                  { moduleID = value; }
    void XsetModuleDefinitionName (const juce::String& name) override { moduleName = name; }
    void XsetModuleType (juce::uint8 value) override                 { moduleType = value; }
    void XsetChannelID (juce::uint8 value) override                  { channel = value; }
    void XsetAuxID (juce::uint8 value) override                      { aux = value; }
    void XsetParamID (juce::uint8 value) override                    { parameter = value; }

    juce::String targetPath;
    bool isDevice = true;

    juce::uint16 moduleID = 0;
    juce::String moduleName;
    juce::uint8 moduleType = 0, channel = 0, aux = 0, parameter = 0;
};
