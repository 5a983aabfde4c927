#pragma once

#include "transport/DSPParameterView.h"

#include <string>

/**
    A DSP parameter identifier of the maker's own devices, for tests of the
    compact-device messages and service: plain address fields, and a unique
    key computed from them, as compact identifiers key by their address.

    describe() gives the fields as "name type moduleID channel aux parameter"
    (module ID in four hex digits), and keyComputations counts the calls of
    XgetUniqueKey, so that a test sees whether a reused identifier was keyed
    again after each refill.
*/
class XFakeAddressedParameter final : public DSPParameterView
{
public:
    XFakeAddressedParameter() = default;

    XFakeAddressedParameter (juce::String name, juce::uint8 type, juce::uint16 module, juce::uint8 channelID,
                             juce::uint8 auxID, juce::uint8 parameterID)
        : moduleName (std::move (name)), moduleType (type), moduleID (module), channel (channelID), aux (auxID),
          parameter (parameterID) {}

    bool isDeviceParameter() const override                   { return deviceParameter; }
    juce::String getTargetPath() override                     { return {}; }

    juce::int64 XgetUniqueKey() override
    {
        ++keyComputations;
        const auto address = ((juce::int64) moduleID << 32) | ((juce::int64) moduleType << 24)
                           | ((juce::int64) channel << 16) | ((juce::int64) aux << 8) | (juce::int64) parameter;
        key = moduleName.hashCode64() ^ address;
        return key;
    }

    juce::uint16 XgetModuleID() const override                { return moduleID; }
    juce::String XgetModuleDefinitionName() const override    { return moduleName; }
    juce::uint8 XgetModuleType() const override               { return moduleType; }
    juce::uint8 XgetChannelID() const override                { return channel; }
    juce::uint8 XgetAuxID() const override                    { return aux; }
    juce::uint8 XgetParamID() const override                  { return parameter; }

    void XsetModuleID (juce::uint16 value) override                     { moduleID = value; }
    void XsetModuleDefinitionName (const juce::String& name) override   { moduleName = name; }
    void XsetModuleType (juce::uint8 value) override                    { moduleType = value; }
    void XsetChannelID (juce::uint8 value) override                     { channel = value; }
    void XsetAuxID (juce::uint8 value) override                         { aux = value; }
    void XsetParamID (juce::uint8 value) override                       { parameter = value; }

    /** "GainA 3 0102 4 5 6". */
    std::string describe() const
    {
        return (moduleName + " " + juce::String (moduleType) + " "
                + juce::String::toHexString ((int) moduleID).paddedLeft ('0', 4).toUpperCase() + " "
                + juce::String (channel) + " " + juce::String (aux) + " " + juce::String (parameter))
            .toStdString();
    }

    /** False makes it an identifier of another kind, which the services pass over. */
    bool deviceParameter = true;

    juce::String moduleName;
    juce::uint8 moduleType = 0;
    juce::uint16 moduleID = 0;
    juce::uint8 channel = 0, aux = 0, parameter = 0;

    /** The key last computed, and how often XgetUniqueKey ran. */
    juce::int64 key = 0;
    int keyComputations = 0;
};
