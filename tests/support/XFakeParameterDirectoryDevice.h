#pragma once

#include "XFakeDSPProjectDevice.h"

#include <map>
#include <utility>

/**
    A DSP project device that names its modules and parameters and gives
    their ranges from tables the test fills, as the project's lookups
    (XgetDSPDeviceModuleName, XgetDSPDeviceParameterName,
    XgetDSPDeviceParameterRange) read them. The project asks ranges only of
    compact DSP and console devices: register this class under one of their
    class names and make it through the factory. Header only.
*/
class XFakeParameterDirectoryDevice : public XFakeDSPProjectDevice
{
public:
    struct Parameter
    {
        juce::String name;
        double minimum = 0.0, maximum = 0.0;
        int rawMinimum = 0, rawMaximum = 0;
        juce::String unit;
    };

    void addModule (juce::uint16 moduleID, const juce::String& moduleName)   { modules[moduleID] = moduleName; }

    void addParameter (juce::uint16 moduleID, int number, Parameter parameter)
    {
        parameters[{ moduleID, number }] = std::move (parameter);
    }

    juce::String XgetModuleName (juce::uint16 moduleID) override
    {
        const auto found = modules.find (moduleID);
        return found != modules.end() ? found->second : juce::String();
    }

    juce::String XgetParameterName (juce::uint16 moduleID, int number) override
    {
        const auto* parameter = find (moduleID, number);
        return parameter != nullptr ? parameter->name : juce::String();
    }

    void XgetParameterRange (juce::uint16 moduleID, int number, double& maximum, double& minimum,
                             int& rawMaximum, int& rawMinimum, juce::String& unit) override
    {
        const Parameter none;
        const auto* parameter = find (moduleID, number);
        const auto& source = parameter != nullptr ? *parameter : none;
        maximum = source.maximum;
        minimum = source.minimum;
        rawMaximum = source.rawMaximum;
        rawMinimum = source.rawMinimum;
        unit = source.unit;
    }

private:
    const Parameter* find (juce::uint16 moduleID, int number) const
    {
        const auto found = parameters.find ({ moduleID, number });
        return found != parameters.end() ? &found->second : nullptr;
    }

    std::map<juce::uint16, juce::String> modules;
    std::map<std::pair<juce::uint16, int>, Parameter> parameters;
};
