#pragma once

#include "dante/XDanteDeviceProxy.h"
#include "dante/XDanteListeners.h"
#include "model/XUnique64BitID.h"
#include "proxies/DanteProxyManagerRole.h"
#include "proxies/XProxyListener.h"
#include "transport/LockedListenerList.h"

#include <functional>
#include <map>
#include <unordered_map>

/**
    Turns the device events of Dante control into XDanteDeviceProxy objects
    and keeps them: a proxy is made the first time a device is reported,
    entered by device name and, once its device key is known, by that key;
    it is announced to the added-listeners once both its channel counts and
    its manufacturer data are known, every later event goes to its update
    operations, and an offline proxy is removed on request.

    Proxies without a device key yet carry an ID from the manager's own
    allocator, at or above 2^48; only keys below that enter the ID map.
    Without a local monitoring server no manufacturer data and no device key
    come: a proxy is then announced once its channel counts are known, under
    its allocator ID (found by that ID too), and when a server later brings
    its key it is announced removed under the old ID and added again under
    the key.

    Life: a process-wide singleton made by XgetInstance, which registers it
    as the Dante proxy manager role of the physical-device layer; deleted by
    XdeleteInstance on the message thread, deleting every proxy it owns
    without telling any listener.

    Thread: the network listener operations are called on the Dante
    processing thread; each copies its values and posts them to the message
    thread, where the proxy is found by name again and the work is done (on
    the message thread itself it runs at once; without a message manager the
    event is dropped). Announcements, removals and proxy updates therefore
    all run on the message thread, outside the manager's lock, which guards
    only the maps, the owned proxies and the allocator so that look-ups may
    come from any thread.

    Failures: duplicate IDs and names replace the older entry with a warning;
    events for unknown names are dropped or logged; a failed removal answers
    false with its log line.
*/
class XDanteDeviceProxyManager final : public XDanteNetworkListener,
                                       public DanteProxyManagerRole
{
public:
    /** Where the manager's own IDs begin: above every MAC-derived device key. */
    static constexpr juce::uint64 firstAllocatorID = 0x0001000000000000ULL;

    /** The factory's type identifier of the Dante device proxy. */
    static constexpr int danteDeviceProxyTypeID = 300006;

    /** The instance, created (and registered as the role) on first use. Any thread. */
    static XDanteDeviceProxyManager* XgetInstance();

    /** The instance, or null when there is none. Any thread. */
    static XDanteDeviceProxyManager* getInstanceIfExists() noexcept;

    /** Deletes the instance, if there is one. Message thread. */
    static void XdeleteInstance();

    ~XDanteDeviceProxyManager() override;

    //==============================================================================
    XDanteDeviceProxy* XgetDeviceProxyByName (const juce::String& name) const override;
    XDanteDeviceProxy* XgetDeviceProxyByID (juce::uint64 id) const override;

    void XaddProxyAddedListener (XProxyListener* listener) override;
    void XremoveProxyAddedListener (XProxyListener* listener) override;
    void XaddProxyRemovedListener (XProxyListener* listener) override;
    void XremoveProxyRemovedListener (XProxyListener* listener) override;

    /** Message thread. False, logged at XlogWarning, for an ID without proxy or
        an online proxy; otherwise the proxy is removed and deleted. */
    bool XremoveOfflineProxy (juce::uint64 id) override;

    /** Feeds the saved identity through the manager's own event handling:
        manufacturer data, channel counts, then for each interface its address
        and a link-down event, so the proxy ends announced and offline under
        the saved key. Any thread; the work runs on the message thread. */
    void XaddKnownDevice (juce::uint64 key, const XDanteDeviceID& saved) override;

    //==============================================================================
    // Dante network events: any thread, handled on the message thread.

    void XdeviceDanteOnlineStatusChangedHandler (const juce::String& deviceName, bool online) override;
    void XdeviceDanteManufacturerInfoChangedHandler (const juce::String& deviceName, const juce::String& vendorName,
                                                     juce::uint64 manufacturerId, const juce::String& manufacturerModelName,
                                                     juce::uint64 modelId, const juce::String& productVersion) override;
    void XdeviceDanteInterfaceAddressChangedHandler (const juce::String& deviceName, juce::uint64 deviceId, int interfaceCount,
                                                     int interfaceIndex, const XDanteMacAddress& macAddress,
                                                     const XDanteIPv4& ipAddress) override;
    void XdeviceDanteInterfaceLinkChangedHandler (const juce::String& deviceName, juce::uint64 deviceId, int interfaceIndex,
                                                  bool linkUp, juce::uint32 linkSpeed) override;
    void XdeviceDanteInterfaceConfigChangedHandler (const juce::String& deviceName, int interfaceIndex,
                                                    const XDanteIPv4& subnetMask, const XDanteIPv4& gateway,
                                                    const XDanteIPv4& dnsServer, bool dhcp) override;
    void XdeviceDanteVersionsChangedHandler (const juce::String& deviceName, const juce::String& modelName,
                                             const juce::String& softwareVersion, const juce::String& firmwareVersion,
                                             juce::int32 capabilityMask) override;
    void XdeviceDanteSampleRateChangedHandler (const juce::String& deviceName, juce::uint64 sampleRate,
                                               const juce::Array<juce::uint64>& availableSampleRates) override;
    void XdeviceDanteEncodingChangedHandler (const juce::String& deviceName, juce::uint64 encoding,
                                             const juce::Array<juce::uint64>& availableEncodings) override;
    void XdeviceDanteClockingChangedHandler (const juce::String& deviceName, juce::int32 servoState, bool preferredMaster,
                                             juce::uint32 clockingWord, juce::uint32 clockingExtWord,
                                             juce::int16 clockingExtField) override;
    void XdeviceDanteClockStateChangedHandler (const juce::String& deviceName, int portIndex, juce::int32 clockState) override;
    void XdeviceDanteInterfaceStatisticsChangedHandler (const juce::String& deviceName, int interfaceIndex,
                                                        juce::uint32 txErrors, juce::uint32 txUtilisation,
                                                        juce::uint32 rxErrors, juce::uint32 rxUtilisation,
                                                        juce::uint16 interfaceFlags) override;
    void XdeviceDantePropertyInfoChangedHandler (const juce::String& deviceName, juce::uint64 latencyUs,
                                                 juce::uint64 framesPerPacket, juce::uint64 minLatencyUs) override;
    void XdeviceNumberOfDanteIOUpdateHandler (const juce::String& deviceName, int receiveChannels, int transmitChannels) override;
    void XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& deviceName, int channel,
                                                        const juce::String& name, const juce::String& label) override;
    void XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& deviceName, int channel,
                                                        const dr_format_t* format, bool enabled, bool muted) override;
    void XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& deviceName, int channel,
                                                       const juce::String& name) override;
    void XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& deviceName, int channel,
                                                             const juce::String& connection) override;
    void XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& deviceName, int channel,
                                                       const dr_format_t* format, bool muted) override;

    /** Every proxy tells its views to show what monitoring reports again, or its status. */
    void monitoringAvailabilityChanged (bool available) override;

    //==============================================================================
    /** Enters a proxy the manager owns under the ID (below 2^48 only) and the
        name, replacing, with a warning, another proxy under either; true when
        the proxy is to be announced now (once only, when its channel counts
        and manufacturer data are both known and it is under a device key).
        Message thread. */
    bool xaddDeviceProxy (juce::uint64 id, const juce::String& name, XDanteDeviceProxy& proxy);

private:
    XDanteDeviceProxyManager();

    using Work = std::function<void (XDanteDeviceProxyManager&)>;

    /** Runs the work on the message thread: now when already there, else posted;
        a posted one finds the instance again and is dropped when it is gone. */
    void onMessageThread (Work work);

    /** The proxy of the name for an update, or null after logging the operation's
        "Cannot find device Proxy" line when the operation logs one. */
    XDanteDeviceProxy* proxyForUpdate (const juce::String& name, const char* loggedOperation) const;

    // The message-thread halves of the events that create, key and announce.
    void onlineStatusChanged (const juce::String& name, bool online);
    void manufacturerInfoChanged (const juce::String& name, const juce::String& vendorName, juce::uint64 manufacturerId,
                                  const juce::String& modelName, juce::uint64 modelId, const juce::String& productVersion);
    void interfaceAddressChanged (const juce::String& name, juce::uint64 key, int count, int index,
                                  const XDanteMacAddress& mac, const XDanteIPv4& ip);
    void interfaceLinkChanged (const juce::String& name, juce::uint64 key, int index, bool linkUp, juce::uint32 speed);
    void numberOfIOChanged (const juce::String& name, int receiveChannels, int transmitChannels);

    /** Makes a proxy of the name under a fresh allocator ID and enters it; null,
        logged, when the factory cannot make one. */
    XDanteDeviceProxy* createDeviceProxy (const juce::String& name);

    /** Moves the proxy's name entry from the old name to the new one and sets its
        identity's name; false when either is empty, the old entry is not this
        proxy's or the new name is taken. */
    bool xrenameDeviceProxy (XDanteDeviceProxy& proxy, const juce::String& oldName, const juce::String& newName);

    /** Takes the ID's proxy out of the maps, tells the removal listeners and the
        DSP parameter proxies, and deletes it. */
    void xremoveDeviceProxy (juce::uint64 id);

    /** Gives the proxy its device key in place of an allocator ID and enters it
        under the key; true when it is to be announced now. Under the lock. */
    bool rekeyLocked (XDanteDeviceProxy& proxy, juce::uint64 key, const juce::String& name);

    /** Marks the proxy announced when it is not yet and both its counts and its
        manufacturer data are known (the counts alone while no monitoring
        server is reached); true then. Under the lock. */
    static bool takeAnnouncement (XDanteDeviceProxy& proxy);

    /** True for a proxy announced before its device key was known. Under the lock. */
    static bool isShownWithoutKey (const XDanteDeviceProxy& proxy);

    /** Re-keys a proxy announced under an allocator ID: the removal listeners
        hear it go under that ID first; true when it is to be announced again
        under the key. Outside the lock. */
    bool rekeyShown (XDanteDeviceProxy& proxy, juce::uint64 key, const juce::String& name);

    void announceAdded (XDanteDeviceProxy& proxy);

    XDanteDeviceProxy* findByNameLocked (const juce::String& name) const;
    XDanteDeviceProxy* findByIDLocked (juce::uint64 id) const;

    //==============================================================================
    juce::CriticalSection lock;
    std::unordered_map<juce::uint64, XDanteDeviceProxy*> proxiesByID;
    std::map<juce::String, XDanteDeviceProxy*> proxiesByName;
    juce::OwnedArray<XDanteDeviceProxy> ownedProxies;
    XUnique64BitID allocator { firstAllocatorID };

    LockedListenerList<XProxyListener> addedListeners, removedListeners;

    JUCE_DECLARE_NON_COPYABLE (XDanteDeviceProxyManager)
};
