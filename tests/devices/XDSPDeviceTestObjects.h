#pragma once

#include "containers/DravikDSPUnit.h"
#include "devices/DSPDeviceServices.h"
#include "devices/XDravikBaseDevice.h"

#include "XFakeDiscoveredDevice.h"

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

    bool XrecallDravikPreset (int presetNumber) override
    {
        if (! hasRackProxy)
            return false;

        Command command;
        command.number = 21;
        command.argument = presetNumber;
        commands.push_back (command);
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
    int samplingRate = 0;
    juce::String netlistHash, schematicHash, controlDeviceHash, schedulerHash, controllerHash;
    std::vector<juce::String> presetHashes;
    bool schedulerOn = false, controllerOn = false;
    std::vector<Command> commands;
};

/** The discovered device and the rack DSP unit in one object, as the physical
    device is. Its listener lists are those of the inner fake, which sends no
    deletion notice naming this object: it must outlive the devices mapped to it. */
class XFakeDravikDSPDevice final : public DiscoveredDevice,
                                   public XFakeDravikDSPUnit
{
public:
    explicit XFakeDravikDSPDevice (juce::uint64 key) : discovered (key)
    {
        discovered.proxy = true;
        discovered.proxyOnline = 1;
        discovered.family = Family::compactOrRack;
    }

    juce::uint64 XgetDeviceKey() const override                 { return discovered.XgetDeviceKey(); }
    juce::String XgetDeviceName() const override                { return discovered.XgetDeviceName(); }
    juce::String getModelName() const override                  { return discovered.getModelName(); }
    Family getFamily() const override                           { return discovered.getFamily(); }
    bool hasProxy() const override                              { return discovered.hasProxy(); }
    juce::uint8 getProxyOnlineState() const override            { return discovered.getProxyOnlineState(); }
    juce::uint8 getStoredOnlineState() const override           { return discovered.getStoredOnlineState(); }
    bool XisDeviceOnline() const override                       { return discovered.XisDeviceOnline(); }
    juce::String getImageName() const override                  { return discovered.getImageName(); }
    int getIOCount (int pointType, int direction) const override    { return discovered.getIOCount (pointType, direction); }
    std::optional<juce::uint32> getProxyStateWord() const override  { return discovered.getProxyStateWord(); }
    juce::String getDevicePassword() const override             { return discovered.getDevicePassword(); }
    juce::String getLoginPassword() const override              { return discovered.getLoginPassword(); }
    bool isDanteCapable() const override                        { return discovered.isDanteCapable(); }
    juce::String XgetDanteDeviceName() const override           { return discovered.XgetDanteDeviceName(); }
    int getDanteInputCount() const override                     { return discovered.getDanteInputCount(); }
    int getDanteOutputCount() const override                    { return discovered.getDanteOutputCount(); }
    std::optional<juce::StringArray> getDanteReceiveChannelNames() const override   { return discovered.getDanteReceiveChannelNames(); }
    std::optional<juce::StringArray> getDanteTransmitChannelNames() const override  { return discovered.getDanteTransmitChannelNames(); }
    std::optional<juce::StringArray> getDanteTransmitChannelLabels() const override { return discovered.getDanteTransmitChannelLabels(); }

    void XconfigSetDeviceTransmitChannelLabel (int c, const juce::String& l) override   { discovered.XconfigSetDeviceTransmitChannelLabel (c, l); }
    void XconfigSetDeviceReceiveChannelName (int c, const juce::String& n) override     { discovered.XconfigSetDeviceReceiveChannelName (c, n); }
    void XconfigConnectDeviceReceiveChannel (int c, const juce::String& t, const juce::String& d) override
    {
        discovered.XconfigConnectDeviceReceiveChannel (c, t, d);
    }
    void XconfigClearDeviceReceiveChannel (int c) override                  { discovered.XconfigClearDeviceReceiveChannel (c); }
    void XconfigSetDeviceTransmitChannelMute (int c, bool m) override       { discovered.XconfigSetDeviceTransmitChannelMute (c, m); }

    void XaddStatusListener (XPhysicalDeviceStatusListener* l) override         { discovered.XaddStatusListener (l); }
    void XremoveStatusListener (XPhysicalDeviceStatusListener* l) override      { discovered.XremoveStatusListener (l); }
    void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* l) override     { discovered.XaddDanteStatusListener (l); }
    void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* l) override  { discovered.XremoveDanteStatusListener (l); }
    void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* l) override     { discovered.XaddDanteDetailListener (l); }
    void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* l) override  { discovered.XremoveDanteDetailListener (l); }

    XFakeDiscoveredDevice discovered;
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
