#pragma once

#include "containers/HalvoranDSPUnit.h"
#include "containers/HalvoranSMUnit.h"

#include "XFakeDiscoveredDevice.h"

#include <vector>

/**
    A compact DSP physical device as the compact DSP device tests script it:
    a discovered device that is a compact DSP unit. It records each remote
    command it would queue, with the data it was handed. Header only; it must
    outlive the devices mapped to it.
*/
class XFakeHalvoranDSPDevice final : public DiscoveredDevice,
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

    explicit XFakeHalvoranDSPDevice (juce::uint64 key) : discovered (key)
    {
        discovered.proxy = true;
        discovered.proxyOnline = 0;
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


    bool XrecallHalvoranPreset (int presetNumber) override
    {
        Command command;
        command.number = 21;
        command.argument = presetNumber;
        commands.push_back (command);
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
    juce::String netlistHash, schematicHash;
    std::vector<juce::String> presetHashes;
    std::vector<Command> commands;
    XFakeDiscoveredDevice discovered;
};

/** A site-manager physical device: records each upload (command 20) with the lists it was handed. */
class XFakeHalvoranSMDevice final : public DiscoveredDevice,
                                    public HalvoranSMUnit
{
public:
    explicit XFakeHalvoranSMDevice (juce::uint64 key) : discovered (key)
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

    bool XloadWebFiles (XHalvoranWebFileListConfig::Ptr webFiles, XHalvoranPanelImageConfig::Ptr panelImages,
                        const juce::String& deviceName) override
    {
        if (refuse)
            return false;

        uploads.push_back ({ 20, webFiles, panelImages, deviceName });
        return true;
    }

    struct Upload
    {
        int command = 0;
        XHalvoranWebFileListConfig::Ptr webFiles;
        XHalvoranPanelImageConfig::Ptr panelImages;
        juce::String deviceName;
    };

    bool refuse = false;
    std::vector<Upload> uploads;
    XFakeDiscoveredDevice discovered;
};
