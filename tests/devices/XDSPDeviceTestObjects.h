#pragma once

#include "containers/DravikDSPUnit.h"
#include "devices/DSPDeviceServices.h"
#include "devices/XDravikBaseDevice.h"

#include "XForwardingDiscoveredDevice.h"

#include "../compile/XSchematicTestFixture.h"

#include <vector>

/**
    A rack DSP physical device as the DSP device tests script it: a discovered
    device that is a rack DSP unit, with or without its rack DSP proxy. It
    records each remote command it would queue with its argument. Header only.
*/
class XFakeDravikDSPUnit : public DravikDSPUnit
{
public:
    struct Command
    {
        int number = 0;
        int argument = 0;
        XDSPDravikNetlist::Ptr netlist;
        XDSPDravikPreset::Ptr presets;
        XDSPTavrinSchematic::Ptr design;
        XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData;
        bool hasControlDevices = false;
        juce::String deviceName, projectFilePath;
    };

    bool XrecallDravikPreset (int presetNumber, PresetRecall::Answer::Ptr answer) override
    {
        if (! hasRackProxy)
            return false;

        Command command;
        command.number = 21;
        command.argument = presetNumber;
        commands.push_back (command);
        recallAnswer = std::move (answer);
        return true;
    }

    bool XloadCompiledDSPData (bool fullLoad, XDSPDravikNetlist::Ptr netlist, XDSPDravikPreset::Ptr presets,
                               XDSPTavrinSchematic::Ptr design, XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                               bool hasControlDevices, const juce::String& deviceName,
                               const juce::String& projectFilePath) override
    {
        if (! hasRackProxy || refuseLoads)
            return false;

        commands.push_back ({ fullLoad ? 14 : 13, 0, netlist, presets, design, thirdPartyData, hasControlDevices,
                              deviceName, projectFilePath });
        return true;
    }

    bool hasReportedDesign() const override                         { return reportedDesign; }
    int XgetDravikSamplingRate() const override                     { return samplingRate; }
    juce::String XgetDravikNetlistHash() const override             { return netlistHash; }
    juce::String XgetDravikSchematicHash() const override           { return schematicHash; }
    juce::String XgetDravikControlDeviceHash() const override       { return controlDeviceHash; }

    juce::String XgetDravikPresetHash (int presetNumber) const override
    {
        return juce::isPositiveAndBelow (presetNumber, (int) presetHashes.size()) ? presetHashes[(size_t) presetNumber]
                                                                                  : juce::String();
    }

    bool XisDravikSchedulerOn() const override                      { return schedulerOn; }
    bool XisDravikControllerOn() const override                     { return controllerOn; }
    juce::String XgetDravikSchedulerHash() const override           { return schedulerHash; }
    juce::String XgetDravikControllerHash() const override          { return controllerHash; }

    /** Takes the hashes of what a compile holds, as a processor that was loaded with it reports them. */
    void holdHashes (XDSPDravikNetlist& netlist, XDSPTavrinSchematic& design, XDSPDravikPreset& presets)
    {
        netlistHash = netlist.XgetHash();
        schematicHash = design.XgetHash();
        presetHashes.clear();

        for (int number = 0; number < 200; ++number)
            presetHashes.push_back (presets.XgenerateHash ((juce::uint16) number));
    }

    bool hasRackProxy = true, refuseLoads = false;

    /** Whether the processor reported its hashes this session, rather than
        only having them remembered. */
    bool reportedDesign = true;
    int samplingRate = 0;
    juce::String netlistHash, schematicHash, controlDeviceHash, schedulerHash, controllerHash;
    std::vector<juce::String> presetHashes;
    bool schedulerOn = false, controllerOn = false;
    std::vector<Command> commands;
    PresetRecall::Answer::Ptr recallAnswer;   // the last recall's, held until the test gives it
};

/** The discovered device and the rack DSP unit in one object, as the physical device is. */
class XFakeDravikDSPDevice final : public XForwardingDiscoveredDevice,
                                   public XFakeDravikDSPUnit
{
public:
    explicit XFakeDravikDSPDevice (juce::uint64 key) : XForwardingDiscoveredDevice (key, 1) {}
};

/**
    A DSP device of the services alone: the rack device base with the shared
    services, its design-file services refusing. Made directly (not through
    the factory); a schematic child is added by the test.
*/
class XServicesTestDevice final : public XDravikBaseDevice,
                                  public DSPDeviceServices
{
public:
    explicit XServicesTestDevice (DiscoveredDevice* physicalDevice = nullptr)
        : XDravikBaseDevice (physicalDevice), DSPDeviceServices (*this, *this)
    {
    }

    bool XexportSchematic (const juce::File&) override                         { return false; }
    bool XimportSchematic (const juce::File&, juce::String&) override          { return false; }
};
