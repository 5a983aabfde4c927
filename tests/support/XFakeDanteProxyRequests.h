/*
 * Answers Dante queries from tables held in memory and turns each configuration call into one line
 * of text. The constructor fills the tables, a test may overwrite them, and the channel getters
 * and getChannelTables read the same members, so both views agree. Configuration calls go one way:
 * they append to requests and leave the tables alone, so after a mute request the mute getter
 * still answers the old state until the test changes it. Apart from receiveConnections, the
 * answers do not depend on which proxy is asked. No lock guards the members.
 */
#pragma once

#include "proxies/DanteProxyRequestRole.h"
#include "proxies/XDeviceProxy.h"

#include <map>

/**
    A Dante proxy request role for tests: every transmit channel is named
    "tx<index>", labelled "label<index>" and muted, every receive channel is
    named "rxname<index>" and connected to "rx<index>" unless the test gives
    the proxy its own subscriptions (the per-channel
    getters and the channel tables read the same member tables; a channel
    past them answers the pattern), every interface has the
    address 10.0.0.<interface> and the link speed 100 + interface, and the
    requests are recorded as text. The tables, the interface and device
    states and the formats are members a test may change. Registers itself
    while it lives and puts back the role registered before.
*/
class XFakeDanteProxyRequests final : public DanteProxyRequestRole
{
public:
    /* previous is declared last, so the tables already exist when setInstance publishes this
       object, but they are filled only in the body below. Fakes that overlap must go in reverse
       order of creation, since each puts back the role it found. */
    XFakeDanteProxyRequests() : previous (DanteProxyRequestRole::setInstance (this))
    {
        /* Channel 3 gets "tx3", "label3", muted and "rxname3". receiveConnections stays empty,
           which is what selects the "rx<index>" answers. */
        for (int i = 0; i < numChannels; ++i)
        {
            transmitNames[(size_t) i] = "tx" + juce::String (i);
            transmitLabels[(size_t) i] = "label" + juce::String (i);
            transmitMutes[(size_t) i] = true;
            receiveNames[(size_t) i] = "rxname" + juce::String (i);
        }

        for (int i = 0; i < 2; ++i)
        {
            interfaces[i].ip = std::array<juce::uint8, 4> { 10, 0, 0, (juce::uint8) i };
            interfaces[i].mac = std::array<juce::uint8, 6> { 0, 1, 2, 3, 4, (juce::uint8) i };
            interfaces[i].linkSpeed = 100 + i;
        }
    }

    ~XFakeDanteProxyRequests() override { DanteProxyRequestRole::setInstance (previous); }

    juce::String XgetDanteTransmitChannelName (const XDeviceProxy&, int channel) const override
    {
        /* The range check comes before the cast, because a negative channel would become a huge
           index. Channel -1 answers "tx-1". */
        return isChannel (channel) ? transmitNames[(size_t) channel] : "tx" + juce::String (channel);
    }
    juce::String XgetDanteTransmitChannelLabel (const XDeviceProxy&, int channel) const override
    {
        return isChannel (channel) ? transmitLabels[(size_t) channel] : "label" + juce::String (channel);
    }
    bool XgetDanteTransmitChannelMuteState (const XDeviceProxy&, int channel) const override
    {
        return ! isChannel (channel) || transmitMutes[(size_t) channel];
    }
    bool XgetDanteTransmitChannelEnableState (const XDeviceProxy&, int) const override            { return true; }
    const dr_format_t* XgetDanteTransmitChannelSamplingRate (const XDeviceProxy&, int) const override { return transmitFormat; }
    juce::String XgetDanteReceiveChannelName (const XDeviceProxy&, int channel) const override
    {
        return isChannel (channel) ? receiveNames[(size_t) channel] : "rxname" + juce::String (channel);
    }
    juce::String XgetDanteReceiveConnectionName (const XDeviceProxy& dante, int channel) const override
    {
        /* The key is the address of the proxy object, so a test must enter the very object that is
           passed here. */
        const auto found = receiveConnections.find (&dante);

        /* Once a proxy has its own table the pattern no longer applies to it: a channel outside
           the table then answers an empty name, not "rx<index>". */
        if (found != receiveConnections.end())
            return isChannel (channel) ? found->second[(size_t) channel] : juce::String();

        return "rx" + juce::String (channel);
    }
    bool XgetDanteReceiveChannelMuteState (const XDeviceProxy&, int) const override               { return false; }
    const dr_format_t* XgetDanteReceiveChannelSamplingRate (const XDeviceProxy&, int) const override  { return receiveFormat; }

    /** 48000 for the transmit format, 96000 for the receive format, 0 for null. */
    juce::int64 getSampleRate (const dr_format_t* format) const override
    {
        /* Formats are compared by address and never read. The null checks matter because both
           members start as null, and a null format would otherwise match transmitFormat and answer
           48000. If both members point to one format, 48000 wins. */
        return format == transmitFormat && format != nullptr ? 48000 : (format == receiveFormat && format != nullptr ? 96000 : 0);
    }

    ChannelTables getChannelTables (const XDeviceProxy& dante) const override
    {
        /* The tables are handed out as pointers to the members, so later changes by the test show
           through them, and they are valid only as long as this object. */
        ChannelTables tables;
        tables.transmitNames = &transmitNames;
        tables.transmitLabels = &transmitLabels;
        tables.transmitMutes = &transmitMutes;
        tables.receiveNames = &receiveNames;

        /* Without an entry the pointer keeps its ChannelTables default. std::map keeps its
           elements in place when others are added, so the pointer lasts until this entry is
           erased. */
        if (const auto found = receiveConnections.find (&dante); found != receiveConnections.end())
            tables.receiveConnections = &found->second;

        return tables;
    }

    InterfaceState getInterfaceState (const XDeviceProxy&, int interfaceIndex) const override
    {
        /* Reads of an index other than 0 or 1 are counted too; they answer a default
           InterfaceState. */
        ++interfaceReads;
        return interfaceIndex == 0 || interfaceIndex == 1 ? interfaces[interfaceIndex] : InterfaceState();
    }

    DeviceState getDeviceState (const XDeviceProxy&) const override          { return device; }
    juce::String getMonitoringUnavailableText() const override               { return monitoringUnavailableText; }

    void XconfigSetDeviceName (XDeviceProxy&, const juce::String& name) override  { requests.add ("name " + name); }
    void XconfigSetDeviceTransmitChannelEnable (XDeviceProxy&, int channel, bool enable) override
    {
        requests.add ("enable " + juce::String (channel) + " " + juce::String ((int) enable));
    }
    void XconfigSetDeviceTransmitChannelMute (XDeviceProxy&, int channel, bool mute) override
    {
        requests.add ("mute " + juce::String (channel) + " " + juce::String ((int) mute));
    }
    void XconfigSetDeviceReceiveChannelMute (XDeviceProxy&, int channel, bool mute) override
    {
        requests.add ("rxmute " + juce::String (channel) + " " + juce::String ((int) mute));
    }
    void XconfigSetDeviceTransmitChannelLabel (XDeviceProxy&, int channel, const juce::String& label) override
    {
        requests.add ("label " + juce::String (channel) + " " + label);
    }
    void XconfigSetDeviceReceiveChannelName (XDeviceProxy&, int channel, const juce::String& name) override
    {
        requests.add ("rxname " + juce::String (channel) + " " + name);
    }
    void XconfigClearDeviceReceiveChannel (XDeviceProxy&, int channel) override  { requests.add ("clear " + juce::String (channel)); }
    void XconfigConnectDeviceReceiveChannel (XDeviceProxy&, int channel, const juce::String& txChannel, const juce::String& txDevice) override
    {
        /* Channel 4 to "tx1" of "Stage" is noted as "connect 4 tx1@Stage". */
        requests.add ("connect " + juce::String (channel) + " " + txChannel + "@" + txDevice);
    }
    void XconfigDeviceUnicastPerformance (XDeviceProxy&, juce::uint64 latency, juce::uint64 framesPerPacket) override
    {
        requests.add ("latency " + juce::String ((juce::int64) latency) + " " + juce::String ((juce::int64) framesPerPacket));
    }
    void XconfigDeviceInterfaceStatic (XDeviceProxy&, int i, juce::uint32 address, juce::uint32 netmask, juce::uint32 dns,
                                       juce::uint32 gateway) override
    {
        /* The order is address, netmask, DNS, gateway. toHexString writes no leading zeros, so
           0x0a000001 appears as "a000001", while 0xffffff00 appears as "ffffff00". */
        requests.add ("static " + juce::String (i) + " " + juce::String::toHexString ((int) address) + " "
                      + juce::String::toHexString ((int) netmask) + " " + juce::String::toHexString ((int) dns) + " "
                      + juce::String::toHexString ((int) gateway));
    }
    void XconfigDeviceInterfaceDynamic (XDeviceProxy&, int i) override           { requests.add ("dynamic " + juce::String (i)); }
    void XconfigDeviceEncodingFormat (XDeviceProxy&, juce::uint32 encoding) override { requests.add ("encoding " + juce::String (encoding)); }
    void XconfigDeviceSamplingRate (XDeviceProxy&, juce::uint32 rate) override   { requests.add ("rate " + juce::String (rate)); }
    void XconfigDeviceClockingSlaveOnly (XDeviceProxy&, bool on) override        { requests.add ("slave " + juce::String ((int) on)); }
    void XconfigDeviceClockingPerferredMaster (XDeviceProxy&, bool on) override  { requests.add ("master " + juce::String ((int) on)); }
    void XsendDeviceIfstatClearError (XDeviceProxy&) override                    { requests.add ("clear errors"); }
    void XsendDeviceIfstatQuery (XDeviceProxy&) override                         { requests.add ("ifstat"); }
    void XsendDeviceIdentify (XDeviceProxy&) override                            { requests.add ("identify"); }
    void XsendDeviceSoftReset (XDeviceProxy&) override                           { requests.add ("reset"); }
    void XcleanupAndDisconnectDevice (XDeviceProxy&) override                    { requests.add ("cleanup"); }
    void setProxyFlag (XDeviceProxy&, juce::uint8 flag) override                 { requests.add ("flag " + juce::String ((int) flag)); }

    /* One entry per configuration call, in call order and with repeats kept. Queries leave no
       entry. */
    juce::StringArray requests;
    TextTable transmitNames, transmitLabels, receiveNames;

    /** The subscriptions of a proxy's receive channels, when a test gives them:
        its connection table and connection names. Without, a proxy has no
        table and channel i is connected to "rx<i>". */
    std::map<const XDeviceProxy*, TextTable> receiveConnections;
    StateTable transmitMutes {};
    InterfaceState interfaces[2];
    DeviceState device;
    /* Neither format is owned or dereferenced here; one pointer serves every channel and proxy,
       and the test must keep its target alive for whoever reads it. */
    const dr_format_t* transmitFormat = nullptr;
    const dr_format_t* receiveFormat = nullptr;
    mutable int interfaceReads = 0;

    /** Set to show the screens without a monitoring server. */
    juce::String monitoringUnavailableText;

private:
    static bool isChannel (int channel) noexcept { return channel >= 0 && channel < numChannels; }

    DanteProxyRequestRole* previous;
};
