#pragma once

#include "model/XDSPTavrinParameterID.h"
#include "proxies/DSPProxyServices.h"

/**
    A fresh device-parameter identifier together with the view the device
    services read and write it through: what the compact service's parameter
    maker hands out for every listed read and every value it receives. The
    service owns each one it asks for; one thread at a time.
*/
class OwnedTavrinParameter final : public DSPParameterView
{
public:
    OwnedTavrinParameter() = default;

    bool isDeviceParameter() const override                         { return view.isDeviceParameter(); }
    juce::String getTargetPath() override                           { return view.getTargetPath(); }
    juce::int64 XgetUniqueKey() override                            { return view.XgetUniqueKey(); }

    juce::uint16 XgetModuleID() const override                      { return view.XgetModuleID(); }
    juce::String XgetModuleDefinitionName() const override          { return view.XgetModuleDefinitionName(); }
    juce::uint8 XgetModuleType() const override                     { return view.XgetModuleType(); }
    juce::uint8 XgetChannelID() const override                      { return view.XgetChannelID(); }
    juce::uint8 XgetAuxID() const override                          { return view.XgetAuxID(); }
    juce::uint8 XgetParamID() const override                        { return view.XgetParamID(); }

    void XsetModuleID (juce::uint16 moduleID) override              { view.XsetModuleID (moduleID); }
    void XsetModuleDefinitionName (const juce::String& name) override { view.XsetModuleDefinitionName (name); }
    void XsetModuleType (juce::uint8 moduleType) override           { view.XsetModuleType (moduleType); }
    void XsetChannelID (juce::uint8 channel) override               { view.XsetChannelID (channel); }
    void XsetAuxID (juce::uint8 aux) override                       { view.XsetAuxID (aux); }
    void XsetParamID (juce::uint8 parameter) override               { view.XsetParamID (parameter); }

private:
    XDSPTavrinParameterID identifier;
    TavrinParameterView view { identifier };    // after the identifier it refers to

    JUCE_DECLARE_NON_COPYABLE (OwnedTavrinParameter)
};
