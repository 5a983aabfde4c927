/*
 * Backs the discovered-device interface with public fields that a test sets and reads directly; a
 * proxy switch decides whether the getters that depend on a proxy give the scripted value or an
 * empty one. Configuration calls and panel loads change none of the scripted state: they are
 * appended to logs in the order they arrive. Listener registration fills three separate lists, and
 * destruction walks the status list. A small registry maps keys to devices and takes the place of
 * the current instance for its lifetime, so that lookups by key reach the scripted devices.
 */
#pragma once

#include "containers/DiscoveredDevice.h"
#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "containers/XPhysicalDeviceStatusListener.h"

#include <algorithm>
#include <map>
#include <vector>

/**
    A discovered device as a test scripts it: key, names, family, proxy and
    online state, MAC, picture, IO counts, firmware and password state, Dante
    counts, sampling rate, clock state and channel tables. It keeps real listener lists
    and records every Dante configuration request as a line ("label 0 Out A", "name 1 In B",
    "connect 0 Ch@Dev", "clear 2", "mute 1 on"). It may be scripted as a
    panel unit, and then records each panel load with the remote command the
    physical device would queue and its arguments (accepted or refused as
    scripted). Its destructor sends the
    deletion notice to its status listeners, the last registered first, on
    whatever thread destroys it. Header only: the test program links the
    containers library.
*/
class XFakeDiscoveredDevice final : public DiscoveredDevice
{
public:
    explicit XFakeDiscoveredDevice (juce::uint64 key = 0) : deviceKey (key) {}

    ~XFakeDiscoveredDevice() override
    {
        // Works on a copy, because a listener may unregister itself while it is being told, which
        // would invalidate iterators into the member list. A listener removed by another one's
        // callback is therefore still told.
        const auto listeners = statusListeners;

        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            (*it)->XphysicalDeviceDeleted (this);
    }

    //==============================================================================
    juce::uint64 XgetDeviceKey() const override                 { return proxy ? deviceKey : 0; }
    juce::String XgetDeviceName() const override                { return name; }
    juce::String getModelName() const override                  { return modelName; }
    Family getFamily() const override                           { return family; }
    bool hasProxy() const override                              { return proxy; }
    juce::uint8 getProxyOnlineState() const override            { return proxy ? proxyOnline : (juce::uint8) 0; }
    // Unlike the proxy's state, this one is returned whether or not there is a proxy.
    juce::uint8 getStoredOnlineState() const override           { return storedOnline; }
    std::optional<int> getProxyLoadState() const override       { return proxy ? proxyLoadState : std::nullopt; }
    // The stored state counts only without a proxy: with a proxy at 0 and a stored state of 1 the
    // device is offline, and clearing the proxy flag turns it online.
    bool XisDeviceOnline() const override                       { return (proxy ? proxyOnline : storedOnline) != 0; }
    juce::String getImageName() const override                  { return imageName; }

    int getIOCount (int pointType, int direction) const override
    {
        // A pair that was never scripted counts as 0, so a test sets only the counts it needs.
        const auto found = ioCounts.find ({ pointType, direction });
        return found != ioCounts.end() ? found->second : 0;
    }

    std::optional<std::array<juce::uint8, 6>> XgetProxyMac() const override { return proxy ? mac : std::nullopt; }
    // Two different answers are possible here: no value at all without a proxy, and a present word
    // of 0 by default with one.
    std::optional<juce::uint32> getProxyStateWord() const override  { return proxy ? proxyStateWord : std::nullopt; }
    juce::String getDevicePassword() const override             { return devicePassword; }
    juce::String getLoginPassword() const override              { return loginPassword; }

    bool isDanteCapable() const override                        { return danteCapable; }
    juce::String XgetDanteDeviceName() const override           { return danteName; }
    int getDanteInputCount() const override                     { return danteInputs; }
    int getDanteOutputCount() const override                    { return danteOutputs; }

    // The four channel tables have no value until a test sets them, which differs from a table
    // that is present but empty.
    std::optional<juce::StringArray> getDanteReceiveChannelNames() const override   { return receiveNames; }
    std::optional<juce::StringArray> getDanteTransmitChannelNames() const override  { return transmitNames; }
    std::optional<juce::StringArray> getDanteTransmitChannelLabels() const override { return transmitLabels; }
    std::optional<juce::StringArray> getDanteReceiveConnectionNames() const override { return receiveConnections; }
    juce::int64 XgetDanteSamplingRate() const override          { return danteSamplingRate; }

    // The mask keeps the index within the two entries: 0 and 2 read the first, 1 and 3 the second.
    juce::uint32 XgetDanteInterfaceSpeed (int interfaceNumber) const override   { return interfaceSpeeds[interfaceNumber & 1]; }
    bool XgetDanteInterfaceOnline (int interfaceNumber) const override          { return interfaceNumber == 0; }
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (int interfaceNumber) const override
    {
        return std::array<juce::uint8, 4> { 127, 0, 0, (juce::uint8) (interfaceNumber + 1) };
    }
    juce::String XgetDanteTransmitChannelName (int channel) const override      { return "Tx " + juce::String (channel); }
    // Fixed answer: channel 3 is muted and the others are not, whatever mute requests have been
    // recorded.
    bool XgetDanteTransmitChannelMuteState (int channel) const override         { return channel == 3; }
    juce::int64 XgetDanteDeviceEncoding() const override                        { return danteEncoding; }
    int getDanteInterfaceCount() const override                                 { return danteInterfaces; }
    juce::int32 XgetDanteDeviceClockState (int interfaceIndex) const override   { return clockStates[interfaceIndex & 1]; }
    juce::String XgetDanteDeviceClockStateName (int interfaceIndex) const override
    {
        return clockStateNames[interfaceIndex & 1];
    }
    juce::int32 XgetDanteClockStatus() const override                           { return clockStatus; }
    juce::String XgetDanteClockStatusName() const override                      { return clockStatusName; }
    bool XisDantePreferredMaster() const override                               { return preferredMaster; }
    juce::String getDanteMonitoringUnavailableText() const override             { return monitoringUnavailableText; }

    // Requests are only logged. The name that the getters return stays as scripted, so a test that
    // wants the change to take effect sets the field itself.
    void XconfigSetDeviceName (const juce::String& newName) override            { requests.add ("device name " + newName); }
    void XconfigDeviceSamplingRate (juce::int64 rate) override                  { requests.add ("rate " + juce::String (rate)); }
    void XsendDeviceIdentify() override                                         { requests.add ("identify"); }

    void XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label) override
    {
        requests.add ("label " + juce::String (channel) + " " + label);
    }

    void XconfigSetDeviceReceiveChannelName (int channel, const juce::String& channelName) override
    {
        requests.add ("name " + juce::String (channel) + " " + channelName);
    }

    void XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannel,
                                             const juce::String& transmitDevice) override
    {
        requests.add ("connect " + juce::String (channel) + " " + transmitChannel + "@" + transmitDevice);
    }

    void XconfigClearDeviceReceiveChannel (int channel) override
    {
        requests.add ("clear " + juce::String (channel));
    }

    void XconfigSetDeviceTransmitChannelMute (int channel, bool mute) override
    {
        requests.add ("mute " + juce::String (channel) + (mute ? " on" : " off"));
    }

    //==============================================================================
    bool isPanelUnit (PanelUnit unit) const override            { return panelUnit.has_value() && *panelUnit == unit; }

    /** One panel load as the physical device would queue it. */
    struct PanelLoad
    {
        // Each load fills in only the fields it has; the other pointers stay null, which lets a
        // test tell the kinds of load apart.
        int command = 0;
        XHalvoranPanelConfig::Ptr configuration;
        XHalvoranPanelImageConfig::Ptr images;
        XHalvoranMiniPanelConfig::Ptr miniImage;
        XDSPTavrinSchematic::Ptr panelSchematic;
        juce::String deviceName;
        bool fourthValue = false;
    };

    // The overload without images is recorded as command 19, the one with images as command 17.
    bool XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName) override
    {
        PanelLoad load;
        load.command = 19;
        load.configuration = configuration;
        load.deviceName = deviceName;
        return recordLoad (load);
    }

    bool XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, XHalvoranPanelImageConfig::Ptr images,
                           const juce::String& deviceName) override
    {
        PanelLoad load;
        load.command = 17;
        load.configuration = configuration;
        load.images = images;
        load.deviceName = deviceName;
        return recordLoad (load);
    }

    bool XloadMiniPanelConfig (XHalvoranMiniPanelConfig::Ptr image, XDSPTavrinSchematic::Ptr panelSchematic,
                               const juce::String& deviceName) override
    {
        PanelLoad load;
        load.command = 18;
        load.miniImage = image;
        load.panelSchematic = panelSchematic;
        load.deviceName = deviceName;
        // Only the mini panel load sets this; the other two leave it false.
        load.fourthValue = true;
        return recordLoad (load);
    }

    /** Counts the project devices that follow its design (mapped to it). */
    void followDesign (bool mapped) override                    { followers += mapped ? 1 : -1; }

    //==============================================================================
    void XaddStatusListener (XPhysicalDeviceStatusListener* listener) override          { addOnce (statusListeners, listener); }
    void XremoveStatusListener (XPhysicalDeviceStatusListener* listener) override       { removeFirst (statusListeners, listener); }
    void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) override    { addOnce (danteListeners, listener); }
    void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) override { removeFirst (danteListeners, listener); }
    void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) override    { addOnce (detailListeners, listener); }
    void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) override { removeFirst (detailListeners, listener); }

    //==============================================================================
    /** A Dante table of 128 texts, the given ones first. */
    static juce::StringArray makeTable (const juce::StringArray& first)
    {
        // Works on a copy, so the caller's array is not padded.
        auto table = first;

        // Three given texts are followed by 125 empty ones. A list that already has 128 or more is
        // returned unchanged, not cut.
        while (table.size() < 128)
            table.add ({});

        return table;
    }

    // Kept while the proxy flag is false, although the key getter then returns 0; setting the flag
    // again brings the key back.
    juce::uint64 deviceKey;
    bool proxy = true;
    // The balance of mapped and unmapped calls, starting at 0; more unmapped than mapped calls
    // make it negative.
    int followers = 0;
    juce::String name, modelName, imageName, danteName, devicePassword, loginPassword;
    Family family = Family::compactOrRack;
    juce::uint8 proxyOnline = 0;
    juce::uint8 storedOnline = 0;
    std::optional<int> proxyLoadState;     ///< none: the proxy tells no load state
    // Keyed by point type, then direction, in the order the getter takes them.
    std::map<std::pair<int, int>, int> ioCounts;
    std::optional<juce::uint32> proxyStateWord = 0u;
    std::optional<std::array<juce::uint8, 6>> mac;

    bool danteCapable = false;
    int danteInputs = 0;
    int danteOutputs = 0;
    std::optional<juce::StringArray> receiveNames, transmitNames, transmitLabels, receiveConnections;
    juce::int64 danteSamplingRate = 0;
    juce::int64 danteEncoding = 0;
    int danteInterfaces = 0;
    juce::uint32 interfaceSpeeds[2] = { 1000, 100 };
    juce::int32 clockStates[2] = { 0, 0 };
    juce::String clockStateNames[2];
    juce::int32 clockStatus = 0;
    juce::String clockStatusName;
    bool preferredMaster = false;
    juce::String monitoringUnavailableText;

    // One line for each request, oldest first, so a test can check the order as well as the
    // content.
    juce::StringArray requests;

    /** The panel unit it is (none: no panel unit); its loads, recorded also
        when refused; whether it accepts them. */
    std::optional<PanelUnit> panelUnit;
    std::vector<PanelLoad> panelLoads;
    bool acceptsLoads = true;

    // Plain pointers that are not owned. A status listener still registered when the device is
    // destroyed gets called, so it must either outlive the device or remove itself first.
    std::vector<XPhysicalDeviceStatusListener*> statusListeners;
    // These two lists are only kept up to date here; nothing in this class calls their listeners,
    // so a test notifies them itself by walking the lists.
    std::vector<XPhysicalDanteDeviceStatusListener*> danteListeners;
    std::vector<XPhysicalDanteDeviceStatusListener*> detailListeners;

private:
    bool recordLoad (const PanelLoad& load)
    {
        // Recorded before the answer is given, so the log grows whatever the scripted result is.
        panelLoads.push_back (load);
        return acceptsLoads;
    }

    // Null and repeated listeners are ignored, so a listener added twice is told once and a single
    // removal is enough.
    template <typename Listener>
    static void addOnce (std::vector<Listener*>& list, Listener* listener)
    {
        if (listener != nullptr && std::find (list.begin(), list.end(), listener) == list.end())
            list.push_back (listener);
    }

    // Removing a listener that is not in the list does nothing. Erasing keeps the order of the
    // rest, which the reversed notice on destruction depends on.
    template <typename Listener>
    static void removeFirst (std::vector<Listener*>& list, Listener* listener)
    {
        const auto found = std::find (list.begin(), list.end(), listener);

        if (found != list.end())
            list.erase (found);
    }

    JUCE_DECLARE_NON_COPYABLE (XFakeDiscoveredDevice)
};

//==============================================================================
/**
    Stands in for the physical-device registry while it lives: it knows the
    devices a test adds (not owned) by their keys, registers itself on
    construction and puts back the registry registered before when it goes.
*/
class XFakeDiscoveredDeviceRegistry final : public DiscoveredDeviceRegistry
{
public:
    // The call that installs this registry also hands back the one it replaces, which is kept for
    // the destructor. Nested registries must therefore go in the reverse order of their creation,
    // or a registry that is already gone would be put back.
    XFakeDiscoveredDeviceRegistry() : previous (DiscoveredDeviceRegistry::setInstance (this)) {}
    ~XFakeDiscoveredDeviceRegistry() override { DiscoveredDeviceRegistry::setInstance (previous); }

    // The key is read once, at this moment. A device without a proxy is filed under 0, and a later
    // change of its key or proxy flag does not move the entry. A second device with the same key
    // replaces the first.
    void add (DiscoveredDevice& device)             { devices[device.XgetDeviceKey()] = &device; }
    // Takes the key it was added under; an unknown key is ignored. As only a pointer is held, a
    // device should be removed before it is destroyed if lookups may follow.
    void remove (juce::uint64 key)                  { devices.erase (key); }

    DiscoveredDevice* XgetPhysicalDevice (juce::uint64 key) override
    {
        // Uses find rather than the index operator, which would insert a null entry for an unknown
        // key and make that key appear in the list of keys.
        const auto found = devices.find (key);
        return found != devices.end() ? found->second : nullptr;
    }

    juce::Array<juce::uint64> XgetPhysicalDeviceKeys() override
    {
        juce::Array<juce::uint64> keys;

        // The map is sorted, so the keys come out in ascending order, not in the order the devices
        // were added.
        for (const auto& entry : devices)
            keys.add (entry.first);

        return keys;
    }

private:
    DiscoveredDeviceRegistry* previous;
    std::map<juce::uint64, DiscoveredDevice*> devices;

    JUCE_DECLARE_NON_COPYABLE (XFakeDiscoveredDeviceRegistry)
};
