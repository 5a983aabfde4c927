#pragma once

#include "containers/DesignLoadOutcome.h"
#include "model/XDSPTavrinSchematic.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XHalvoranPanelConfig.h"
#include "model/XHalvoranPanelImageConfig.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

class XPhysicalDeviceStatusListener;
class XPhysicalDanteDeviceStatusListener;

/**
    A device found on the network, as a project device sees it when it is
    mapped to it: its key and names, its proxy's online state, its picture
    and IO counts, its firmware and password state, its Dante channel tables
    and the Dante configuration requests it forwards to its Dante proxy, and
    its listener lists.

    The physical devices of the proxies library implement it; they are made
    and owned by the physical-device registry (DiscoveredDeviceRegistry). A
    project device keeps a plain pointer to the one it is mapped to and lets
    go of it when the device announces its deletion
    (XPhysicalDeviceStatusListener::XphysicalDeviceDeleted).

    Asked on the message thread. An implementation guards its own state and
    must not call back into the project device while holding a lock. Getters
    answer 0, false, empty texts or nothing where the device lacks the proxy
    or identity record a value comes from; requests without a Dante proxy do
    nothing.
*/
class DiscoveredDevice
{
public:
    /** What family the device belongs to, as far as the project devices ask. */
    enum class Family
    {
        compactOrRack,  ///< a compact- or rack-family device (XHalvoranPhysicalDevice and below)
        dante,          ///< a plain Dante device (XDantePhysicalDevice)
        other
    };

    virtual ~DiscoveredDevice() = default;

    //==============================================================================
    /** The 64-bit key of its proxy's identity; 0 without proxy. */
    virtual juce::uint64 XgetDeviceKey() const = 0;

    /** NAME and MODEL_NAME of its proxy's identity; empty without. */
    virtual juce::String XgetDeviceName() const = 0;
    virtual juce::String getModelName() const = 0;

    virtual Family getFamily() const = 0;

    /** Whether it has a device proxy; the proxy's online state (0 without). */
    virtual bool hasProxy() const = 0;
    virtual juce::uint8 getProxyOnlineState() const = 0;

    /** Its own stored online state, kept for when it has no proxy. */
    virtual juce::uint8 getStoredOnlineState() const = 0;

    /** The proxy's online flag, or the stored one without a proxy. */
    virtual bool XisDeviceOnline() const = 0;

    /** The name of the picture resource that shows it; empty by default. */
    virtual juce::String getImageName() const = 0;

    /** Its IO points of a kind (0 to 19) and direction (0 in, 1 out); 0 by default. */
    virtual int getIOCount (int pointType, int direction) const = 0;

    /** The MAC address of its proxy's identity; nothing without proxy or identity. */
    virtual std::optional<std::array<juce::uint8, 6>> XgetProxyMac() const     { return {}; }

    /** The proxy state word of its identity; nothing without proxy or identity.
        Bit value 8: firmware not supported; bit value 4: firmware supported
        with restrictions. */
    virtual std::optional<juce::uint32> getProxyStateWord() const = 0;

    /** The device password (PASSWORD0) and the one entered at login
        (LOCAL_PASS) of a compact- or rack-family identity; empty otherwise. */
    virtual juce::String getDevicePassword() const = 0;
    virtual juce::String getLoginPassword() const = 0;

    //==============================================================================
    /** True for a Dante device and for a device that carries a Dante proxy. */
    virtual bool isDanteCapable() const = 0;

    /** NAME of its Dante identity; empty without. */
    virtual juce::String XgetDanteDeviceName() const = 0;

    /** DANTE_NUM_IN and DANTE_NUM_OUT of its Dante identity; 0 without. */
    virtual int getDanteInputCount() const = 0;
    virtual int getDanteOutputCount() const = 0;

    /** Its Dante proxy's tables of 128 channel texts; nothing without. */
    virtual std::optional<juce::StringArray> getDanteReceiveChannelNames() const = 0;
    virtual std::optional<juce::StringArray> getDanteTransmitChannelNames() const = 0;
    virtual std::optional<juce::StringArray> getDanteTransmitChannelLabels() const = 0;

    /** Its Dante proxy's table of receive-channel connections ("channel@device",
        empty: not subscribed); nothing without. Not every device has one. */
    virtual std::optional<juce::StringArray> getDanteReceiveConnectionNames() const  { return {}; }

    /** DANTE_SRATE of its Dante identity; 0 without. */
    virtual juce::int64 XgetDanteSamplingRate() const           { return 0; }

    /** Empty while Dante monitoring is reached (or the device has no Dante
        side); else the status to show in place of what only monitoring
        reports: interface addressing, clocking, encoding, sample rate,
        statistics and identity. */
    virtual juce::String getDanteMonitoringUnavailableText() const { return {}; }

    /** The Dante state its Dante proxy and identity hold, per interface (0
        primary, 1 secondary) or channel; the proxy checks channel numbers.
        Without a Dante proxy: 0, false, nothing, empty texts, and a transmit
        channel counts as muted. */
    virtual juce::uint32 XgetDanteInterfaceSpeed (int interfaceNumber) const                   { juce::ignoreUnused (interfaceNumber); return 0; }
    virtual bool XgetDanteInterfaceOnline (int interfaceNumber) const                          { juce::ignoreUnused (interfaceNumber); return false; }
    virtual std::optional<std::array<juce::uint8, 6>> XgetDanteDeviceMac (int interfaceNumber) const
    {
        juce::ignoreUnused (interfaceNumber);
        return {};
    }
    virtual bool XgetDanteDeviceDHCP (int interfaceNumber) const                               { juce::ignoreUnused (interfaceNumber); return false; }
    virtual std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (int interfaceNumber) const
    {
        juce::ignoreUnused (interfaceNumber);
        return {};
    }
    virtual std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceSubnetMask (int interfaceNumber) const
    {
        juce::ignoreUnused (interfaceNumber);
        return {};
    }
    virtual std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceGateway (int interfaceNumber) const
    {
        juce::ignoreUnused (interfaceNumber);
        return {};
    }
    virtual juce::String XgetDanteTransmitChannelName (int channel) const                     { juce::ignoreUnused (channel); return {}; }
    virtual juce::String XgetDanteTransmitChannelLabel (int channel) const                    { juce::ignoreUnused (channel); return {}; }
    virtual bool XgetDanteTransmitChannelMuteState (int channel) const                        { juce::ignoreUnused (channel); return true; }
    virtual juce::int64 XgetDanteDeviceEncoding() const                                       { return 0; }
    virtual juce::int64 XgetDanteDeviceFramesPerPacket() const                                { return 0; }

    /** DANTE_NUM_INTERFACE of its Dante identity; 0 without. */
    virtual int getDanteInterfaceCount() const                                                { return 0; }

    /** The clock as its Dante proxy reports it: per interface (0 or 1) the
        clock state (6: synchronised) and its text, the device's clock status
        (3: locked) and its text, and whether it is the preferred master.
        Without a Dante proxy: 0, empty texts and false. */
    virtual juce::int32 XgetDanteDeviceClockState (int interfaceIndex) const                 { juce::ignoreUnused (interfaceIndex); return 0; }
    virtual juce::String XgetDanteDeviceClockStateName (int interfaceIndex) const            { juce::ignoreUnused (interfaceIndex); return {}; }
    virtual juce::int32 XgetDanteClockStatus() const                                          { return 0; }
    virtual juce::String XgetDanteClockStatusName() const                                     { return {}; }
    virtual bool XisDantePreferredMaster() const                                              { return false; }

    /** Further Dante requests, forwarded to the Dante proxy; nothing without one. */
    virtual void XconfigSetDeviceName (const juce::String& name)                              { juce::ignoreUnused (name); }
    virtual void XconfigDeviceUnicastPerformance (juce::int64 latencyMicroseconds, juce::int64 framesPerPacket)
    {
        juce::ignoreUnused (latencyMicroseconds, framesPerPacket);
    }
    virtual void XconfigDeviceEncodingFormat (juce::int64 encoding)                           { juce::ignoreUnused (encoding); }
    virtual void XconfigDeviceSamplingRate (juce::int64 samplingRate)                         { juce::ignoreUnused (samplingRate); }
    virtual void XconfigDeviceClockingPerferredMaster (bool preferredMaster)                  { juce::ignoreUnused (preferredMaster); }
    virtual void XsendDeviceIdentify()                                                        {}
    virtual void XsendDeviceSoftReset()                                                       {}

    /** Dante configuration requests, forwarded to the Dante proxy. */
    virtual void XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label) = 0;
    virtual void XconfigSetDeviceReceiveChannelName (int channel, const juce::String& name) = 0;
    virtual void XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannelName,
                                                     const juce::String& transmitDeviceName) = 0;
    virtual void XconfigClearDeviceReceiveChannel (int channel) = 0;
    virtual void XconfigSetDeviceTransmitChannelMute (int channel, bool mute) = 0;

    //==============================================================================
    /** The panel units a panel project device loads its configuration into,
        named after their physical device classes. */
    enum class PanelUnit
    {
        dravikControl,  ///< XDravikControlPhysicalDevice
        lumora,         ///< XLumoraPhysicalDevice
        pelma,          ///< XPelmaPhysicalDevice
        halvoranTouch,  ///< XHalvoranTouchPhysicalDevice
        halvoranPC,     ///< XHalvoranPCPhysicalDevice
        halvoranMini    ///< XHalvoranMiniPhysicalDevice
    };

    /** Whether it is (a kind of) that panel unit. A device that is no panel
        unit keeps this answer: false. */
    virtual bool isPanelUnit (PanelUnit unit) const             { juce::ignoreUnused (unit); return false; }

    /** The panel loads. Each queues the transfer as a remote command of its
        proxy (rack control, touch-screen and wall units: command 19 with the
        configuration and the name; touch and PC panels: 17 with the image
        list as well; mini panels: 18 with the image, the panel schematic, the
        name and true), keeping its own counted references, sets the load
        state to 3 and answers true; false without a proxy of the matching
        class or when the proxy refuses. Here: false. Message thread. */
    virtual bool XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName)
    {
        juce::ignoreUnused (configuration, deviceName);
        return false;
    }

    virtual bool XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, XHalvoranPanelImageConfig::Ptr images,
                                   const juce::String& deviceName)
    {
        juce::ignoreUnused (configuration, images, deviceName);
        return false;
    }

    virtual bool XloadMiniPanelConfig (XHalvoranMiniPanelConfig::Ptr image, XDSPTavrinSchematic::Ptr panelSchematic,
                                       const juce::String& deviceName)
    {
        juce::ignoreUnused (image, panelSchematic, deviceName);
        return false;
    }

    //==============================================================================
    /** The proxy's load state (1: ready); nothing without a proxy. */
    virtual std::optional<int> getProxyLoadState() const       { return {}; }

    /** How far loading the device has come, 0 to 1: the identity record's
        progress while a local operation runs on a loading proxy, else 1;
        nothing without a proxy or without an identity record. */
    virtual std::optional<double> getLoadProgress() const       { return {}; }

    /** How the last design load queued on its proxy ended; state none without
        a proxy or when none was queued. Any thread. */
    virtual DesignLoadOutcome getDesignLoadOutcome() const      { return {}; }

    /** Going online gave up the load of the device (it failed, or the device
        fell silent): the step it shows under way goes, so that the device
        shows itself again. A transfer still running may show its steps
        again as they come. Message thread. */
    virtual void abandonLoadProgress()                          {}

    /** Whether a project that is online, or loading, counts on the design the
        device holds (the one it reported, or the one loaded into it next):
        a device that restarts or is replaced then reads its design again
        before a parameter is written, and tells when it no longer holds that
        design (hasLostDesign). Devices without a design ignore it. Message
        thread. */
    virtual void watchDesign (bool watch)                       { juce::ignoreUnused (watch); }

    /** While watched: the device was found without the watched design (another
        one, or none); its controls stay disabled until a load puts the design
        back. Status listeners hear of changes (XphysicalDeviceDesignReportChanged).
        Any thread. */
    virtual bool hasLostDesign() const                          { return false; }

    /** A project device was mapped to the device (true), or is no more
        (false); counted. While any is, a device connected to anew reads its
        design again, in design mode too, so that a load offers what the
        device holds now. Devices without a design ignore it. Message thread. */
    virtual void followDesign (bool mapped)                     { juce::ignoreUnused (mapped); }

    //==============================================================================
    /** Its status listeners and its two Dante listener lists: adding ignores
        null and a listener already there; removing takes the first equal entry. */
    virtual void XaddStatusListener (XPhysicalDeviceStatusListener* listener) = 0;
    virtual void XremoveStatusListener (XPhysicalDeviceStatusListener* listener) = 0;
    virtual void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) = 0;
    virtual void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) = 0;
    virtual void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) = 0;
    virtual void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) = 0;
};

//==============================================================================
/**
    Where project devices find the discovered device of a key: the
    physical-device registry of the proxies library, which registers itself
    here when it is made. Until one is registered no key is known, so
    mapping fails and devices stay unmapped.

    Looked up on the message thread; the registry guards its table with its
    own lock.
*/
class DiscoveredDeviceRegistry
{
public:
    virtual ~DiscoveredDeviceRegistry() = default;

    /** The discovered device of that key, or null. */
    virtual DiscoveredDevice* XgetPhysicalDevice (juce::uint64 deviceKey) = 0;

    /** The keys of every registered device, in the registry's order. */
    virtual juce::Array<juce::uint64> XgetPhysicalDeviceKeys() = 0;

    /** Makes the registry the one devices ask (null: none) and returns the one
        registered before. The registry must outlive its use. */
    static DiscoveredDeviceRegistry* setInstance (DiscoveredDeviceRegistry* registry) noexcept;

    /** The registered registry, or null. */
    static DiscoveredDeviceRegistry* getInstance() noexcept;
};
