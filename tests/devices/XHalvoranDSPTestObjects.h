#pragma once

#include "containers/HalvoranDSPUnit.h"

#include "XForwardingDiscoveredDevice.h"

#include <vector>

/**
    A compact DSP physical device as the compact DSP device tests script it:
    a discovered device that is a compact DSP unit. It records each remote
    command it would queue, with the data it was handed. Header only; it must
    outlive the devices mapped to it.
*/
class XFakeHalvoranDSPDevice final : public XForwardingDiscoveredDevice,
                                     public HalvoranDSPUnit
{
public:
    struct Command
    {
        int number = 0;
        int argument = 0;
        XDSPHalvoranNetlist::Ptr netlist;
        XDSPHalvoranPreset::Ptr presets;
        XDSPTavrinSchematic::Ptr design;
        XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData;
        juce::String deviceName;
    };

    explicit XFakeHalvoranDSPDevice (juce::uint64 key) : XForwardingDiscoveredDevice (key, 0) {}

    bool XrecallHalvoranPreset (int presetNumber, PresetRecall::Answer::Ptr answer) override
    {
        Command command;
        command.number = 21;
        command.argument = presetNumber;
        commands.push_back (command);
        recallAnswer = std::move (answer);
        return ! refuse;
    }

    bool XloadNetlistPresetSchematic (XDSPHalvoranNetlist::Ptr netlist, XDSPHalvoranPreset::Ptr presets,
                                      XDSPTavrinSchematic::Ptr design, XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                      const juce::String& deviceName, bool fullLoad) override
    {
        if (refuse)
            return false;

        commands.push_back ({ fullLoad ? 14 : 13, 0, netlist, presets, design, thirdPartyData, deviceName });
        return true;
    }

    bool hasReportedDesign() const override                     { return reportedDesign; }
    juce::String XgetHalvoranNetlistHash() const override       { return netlistHash; }
    juce::String XgetHalvoranSchematicHash() const override     { return schematicHash; }

    juce::String XgetHalvoranPresetHash (int presetNumber) const override
    {
        return juce::isPositiveAndBelow (presetNumber, (int) presetHashes.size()) ? presetHashes[(size_t) presetNumber]
                                                                                  : juce::String();
    }

    /** Takes the hashes of the last load, as a processor loaded with it reports them. */
    void holdLastLoad()
    {
        const auto& load = commands.back();
        netlistHash = load.netlist->XgetHash();
        schematicHash = load.design->XgetHash();
        presetHashes.clear();
        load.presets->XgenerateAllHashes();

        for (int number = 0; number < 70; ++number)
            presetHashes.push_back (load.presets->XgetHash ((juce::uint16) number));
    }

    bool refuse = false;

    /** Whether the processor reported its hashes this session, rather than
        only having them remembered. */
    bool reportedDesign = true;
    juce::String netlistHash, schematicHash;
    std::vector<juce::String> presetHashes;
    std::vector<Command> commands;
    PresetRecall::Answer::Ptr recallAnswer;   // the last recall's, held until the test gives it
};
