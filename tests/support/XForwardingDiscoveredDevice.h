/*
 * Presents one fake device through the DiscoveredDevice interface by holding another fake and
 * passing each overridden call straight to it. State lives only in the inner object: getters read
 * it at the time of the call, configuration calls and listener registrations go into it, and
 * nothing is cached on the way. A test therefore prepares or changes the device through the public
 * inner object, and code that holds the DiscoveredDevice reference sees the change at its next
 * call. A derived class can add a further role without repeating these overrides.
 */
#pragma once

#include "XFakeDiscoveredDevice.h"

/**
    A discovered device whose answers and listener lists are those of the inner
    fake (`discovered`), for fakes that also play a unit role and so cannot be
    the fake itself. Starts as a compact-or-rack device with a proxy in the
    online state given. The inner fake sends no deletion notice naming this
    object: it must outlive the devices mapped to it.
*/
class XForwardingDiscoveredDevice : public DiscoveredDevice
{
public:
    /* The key goes to the inner fake's constructor, and XgetDeviceKey() later asks that fake for
       it, so the wrapper keeps no second copy that could differ. The three values set in the body
       are only a starting state: a test may overwrite them through the inner fake afterwards. */
    XForwardingDiscoveredDevice (juce::uint64 key, juce::uint8 proxyOnline) : discovered (key)
    {
        discovered.proxy = true;
        discovered.proxyOnline = proxyOnline;
        discovered.family = Family::compactOrRack;
    }

    juce::uint64 XgetDeviceKey() const override                 { return discovered.XgetDeviceKey(); }
    juce::String XgetDeviceName() const override                { return discovered.XgetDeviceName(); }
    juce::String getModelName() const override                  { return discovered.getModelName(); }
    Family getFamily() const override                           { return discovered.getFamily(); }
    bool hasProxy() const override                              { return discovered.hasProxy(); }
    juce::uint8 getProxyOnlineState() const override            { return discovered.getProxyOnlineState(); }
    juce::uint8 getStoredOnlineState() const override           { return discovered.getStoredOnlineState(); }
    std::optional<int> getProxyLoadState() const override       { return discovered.getProxyLoadState(); }
    bool XisDeviceOnline() const override                       { return discovered.XisDeviceOnline(); }
    juce::String getImageName() const override                  { return discovered.getImageName(); }
    int getIOCount (int pointType, int direction) const override    { return discovered.getIOCount (pointType, direction); }
    /* The optional is handed on unchanged, so an empty one stays distinct from a state word of 0. */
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

    /* Configuration calls change nothing in the wrapper; a test that wants to see their effect has
       to look at the inner fake. */
    void XconfigSetDeviceTransmitChannelLabel (int c, const juce::String& l) override   { discovered.XconfigSetDeviceTransmitChannelLabel (c, l); }
    void XconfigSetDeviceReceiveChannelName (int c, const juce::String& n) override     { discovered.XconfigSetDeviceReceiveChannelName (c, n); }
    void XconfigConnectDeviceReceiveChannel (int c, const juce::String& t, const juce::String& d) override
    {
        discovered.XconfigConnectDeviceReceiveChannel (c, t, d);
    }
    void XconfigClearDeviceReceiveChannel (int c) override                  { discovered.XconfigClearDeviceReceiveChannel (c); }
    void XconfigSetDeviceTransmitChannelMute (int c, bool m) override       { discovered.XconfigSetDeviceTransmitChannelMute (c, m); }

    /* Adding and removing must both reach the inner fake, because its lists are the ones that hold
       the listener. If an override kept only one half of a pair here, a removed listener would
       stay registered there. */
    void XaddStatusListener (XPhysicalDeviceStatusListener* l) override         { discovered.XaddStatusListener (l); }
    void XremoveStatusListener (XPhysicalDeviceStatusListener* l) override      { discovered.XremoveStatusListener (l); }
    void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* l) override     { discovered.XaddDanteStatusListener (l); }
    void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* l) override  { discovered.XremoveDanteStatusListener (l); }
    void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* l) override     { discovered.XaddDanteDetailListener (l); }
    void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* l) override  { discovered.XremoveDanteDetailListener (l); }

    /* Held by value, so it lives exactly as long as the wrapper. Its address is not the wrapper's:
       code that identifies devices by pointer must be given the wrapper throughout, though both
       report the same key. */
    XFakeDiscoveredDevice discovered;
};
