#pragma once

#include "containers/XBaseDevice.h"
#include "containers/XDSPBaseDevice.h"
#include "model/XNamedComponent.h"
#include "schematic/XModulePresetValue.h"

#include "XComponentTestObjects.h"

#include <memory>
#include <vector>

/**
    A DSP project device for the dialogs that act on the project's presets:
    it notes every preset copy and removal the project asks of it ("copy 2
    to 70", "remove 3") and answers them as the test says, and it holds
    stored module values per preset number, which it hands to the preset
    walk in the order they were added, their list fields filled as the
    modules fill them. Header only: the test program links the containers
    and schematic libraries.
*/
class XFakeDSPProjectDevice : public XWholeElement<XNamedComponent>,
                              public XBaseDevice,
                              public XDSPBaseDevice
{
public:
    juce::uint16 XgetComponentID() const override       { return XBaseObject::XgetComponentID(); }
    bool XisDSPDevice() const override                  { return true; }

    /** A stored value of the preset, shown under this device's name. */
    XModulePresetValue& addValue (int presetNumber, const juce::String& module, int channel, int band,
                                  const juce::String& parameter, const juce::String& valueText)
    {
        auto value = std::make_unique<XModulePresetValue>();
        auto& fields = value->getExportFields();
        fields.filled = true;
        fields.dataText = module;
        fields.channel = channel;
        fields.aux = band;
        fields.parameterName = parameter;
        fields.displayText = valueText;

        values.push_back ({ presetNumber, std::move (value) });
        return *values.back().second;
    }

    //==============================================================================
    bool XcopyPreset (int source, int target) override
    {
        calls.add ("copy " + juce::String (source) + " to " + juce::String (target));
        return presetsSucceed;
    }

    bool XremoveModulePresets (int presetNumber) override
    {
        calls.add ("remove " + juce::String (presetNumber));
        return presetsSucceed;
    }

    void XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber) override
    {
        for (auto& [number, value] : values)
        {
            if (number == presetNumber)
            {
                value->getExportFields().ownerText = XgetName();
                list.add (value.get());
            }
        }
    }

    bool XexportSchematic (const juce::File&) override                          { return false; }
    bool XimportSchematic (const juce::File&, juce::String&) override           { return false; }
    juce::String XgetModuleName (juce::uint16) override                         { return {}; }
    juce::String XgetParameterName (juce::uint16, int) override                 { return {}; }
    void XgetParameterRange (juce::uint16, int, double&, double&, int&, int&, juce::String&) override {}
    bool XapplyPreset (int) override                                            { return true; }
    bool recallPreset (int, PresetRecall&) override                             { return true; }
    bool XhasModulePreset (int) override                                        { return false; }
    bool XhasModule3rdPartyControls() override                                  { return false; }
    bool XsetCurrentValueToPreset (int) override                                { return false; }
    bool XisModule3rdPartyControlNameFree (const juce::String&) override        { return true; }
    void XcountModule3rdPartyControls (int&) override                           {}
    void XcollectModule3rdPartyControlNames() override                          {}
    void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>&) override {}
    int XgetModule3rdPartyControlCount() override                               { return 0; }
    bool XaddModule3rdPartyControl (int, juce::uint16, const juce::String&) override { return false; }
    bool XremoveModule3rdPartyControl (int, juce::uint16) override              { return false; }
    void settleThirdPartyControlNames() override                                {}

    //==============================================================================
    juce::StringArray calls;
    bool presetsSucceed = true;
    std::vector<std::pair<int, std::unique_ptr<XModulePresetValue>>> values;
};
