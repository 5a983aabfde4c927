#pragma once

#include "containers/DiscoveredDevice.h"
#include "containers/DravikDSPUnit.h"
#include "containers/HalvoranDSPUnit.h"
#include "containers/HalvoranSMUnit.h"
#include "model/XNamedComponent.h"
#include "proxies/DanteProxyRequestRole.h"
#include "model/XTavrinFirmware.h"
#include "model/XTavrinNetworkConfig.h"
#include "identity/XIP232DeviceID.h"

#include <juce_events/juce_events.h>

#include <functional>

class DesignHoldingProxy;
class XBaseProxy;
class XDeviceProxy;
class XDeviceID;
class XDravikDeviceProxy;
class XDravikDeviceID;
class XDanteDeviceID;
class XHalvoranDeviceProxy;
class XDravikDSPDeviceProxy;
class XHalvoranDSPDeviceProxy;
class XHalvoranSMDeviceProxy;

/**
    The project-side face of one discovered device: it reads its device
    proxy (and the Dante proxy the registry attaches to a box that carries a
    Dante interface) and turns the proxies' action messages into calls of its
    status listeners. A named component built by the factory (320000 to
    320012) with its proxy as the context; its name is the proxy record's.

    Owner: XPhysicalDeviceManager, which deletes it before its proxy goes.
    Thread: made, used and deleted on the message thread. Fails soft: getters answer their defaults without the
    proxy, record or definition they read; a bad interface number is logged
    when there is a Dante proxy to ask.
*/
class XPhysicalDevice : public XNamedComponent,
                        public DiscoveredDevice
{
public:
    static constexpr int typeID = 320000;
    static constexpr int defaultWidth = 200, defaultHeight = 300;

    /** Registers with the proxy's broadcasters (proxy may be null). */
    explicit XPhysicalDevice (XDeviceProxy* proxy);

    /** Tells the status listeners, last first, then leaves both proxies. */
    ~XPhysicalDevice() override;

    /** "Name", the component's initialisation and the class's default size,
        then the name of the proxy's record. */
    void XobjectInitialize() override;

    /** Refused and logged: a physical device stands for one discovered device. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The NAME of the proxy's identity record, empty without. */
    juce::String getName() const;

    XDeviceProxy* getDeviceProxy() const noexcept               { return deviceProxy; }
    XDeviceProxy* getDanteProxy() const noexcept                { return danteProxy; }

    /** Attaches (or replaces) the Dante proxy and tells the status listeners. */
    void XsetDanteProxy (XDeviceProxy* dante);

    /** Leaves the Dante proxy before its manager deletes it. */
    void detachDanteProxy (XDeviceProxy* dante);

    virtual int XgetNetworkViewObjectID() const;
    virtual juce::String XgetManufacturerName() const;
    virtual juce::String XgetDeviceTypeName() const;
    virtual juce::String XgetFirmwareVersion() const;
    virtual juce::String XgetFullVersionText() const;

    /** The proxy's IO count of a kind and direction; 0 without proxy. */
    int XgetDeviceIOCount (int kind, int direction) const;

    //==============================================================================
    // Dante state and requests (XPhysicalDeviceDante.cpp). They read the Dante
    // proxy (a plain Dante device's own proxy, else the attached one) and its
    // Dante record; without either they answer the defaults and do nothing.

    using TextTable = DanteProxyRequestRole::TextTable;
    using StateTable = DanteProxyRequestRole::StateTable;
    using FormatTable = DanteProxyRequestRole::FormatTable;

    juce::String XgetDanteDeviceName() const override;

    /** Empty without a Dante proxy or while Dante monitoring is reached; else
        the status that replaces what only monitoring reports. */
    juce::String getDanteMonitoringUnavailableText() const override;
    juce::String XgetDanteVendorName() const;
    juce::String XgetDanteProductType() const;
    juce::String XgetDanteProductVersion() const;
    juce::String XgetDanteModelName() const;
    juce::String XgetDanteSoftwareVersion() const;
    juce::String XgetDanteFirmwareVersion() const;
    juce::int64 XgetDanteSamplingRate() const override;
    juce::Array<juce::uint64> XgetDanteAvailableSamplingRates() const;
    juce::int64 XgetDanteEncoding() const;
    juce::Array<juce::uint64> XgetDanteAvailableEncodings() const;
    juce::int64 XgetDanteLatency() const;
    juce::int64 XgetDanteFramesPerPacket() const;
    juce::int64 XgetDanteMinimumLatency() const;
    juce::uint32 XgetDanteCapabilityMask() const;
    juce::int32 XgetDanteDeviceClockState (int interfaceIndex) const override;
    juce::int32 XgetDanteClockStatus() const override;
    juce::String XgetDanteDeviceClockStateName (int interfaceIndex) const override;
    juce::String XgetDanteClockStatusName() const override;
    bool XisDantePreferredMaster() const override;
    juce::uint32 XgetDanteClockDetail1() const;
    juce::uint32 XgetDanteClockDetail2() const;
    juce::int16 XgetDanteClockDetail3() const;
    int XgetDanteInterfaceCount() const;

    /** Interface 0 or 1; another number is logged when there is a Dante proxy. */
    bool XgetDanteInterfaceOnline (int interfaceIndex) const override;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (int interfaceIndex) const override;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceSubnetMask (int interfaceIndex) const override;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceGateway (int interfaceIndex) const override;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceDNS (int interfaceIndex) const;
    bool XgetDanteDeviceDHCP (int interfaceIndex) const override;
    std::optional<std::array<juce::uint8, 6>> XgetDanteDeviceMac (int interfaceIndex) const override;
    juce::uint32 XgetDanteInterfaceSpeed (int interfaceIndex) const override;
    juce::uint32 XgetDanteInterfaceTxUtil (int interfaceIndex) const;
    juce::uint32 XgetDanteInterfaceTxError (int interfaceIndex) const;
    juce::uint32 XgetDanteInterfaceRxUtil (int interfaceIndex) const;
    juce::uint32 XgetDanteInterfaceRxError (int interfaceIndex) const;
    juce::uint16 XgetDanteInterfaceFlags (int interfaceIndex) const;

    int XgetDanteInputCount() const;
    int XgetDanteOutputCount() const;

    /** The Dante proxy's own tables (128 entries), or null. */
    const TextTable* XgetDanteTransmitChannelNameTable() const;
    const TextTable* XgetDanteTransmitChannelLabelTable() const;
    const StateTable* XgetDanteTransmitChannelMuteTable() const;
    const StateTable* XgetDanteTransmitChannelEnableTable() const;
    const FormatTable* XgetDanteTransmitChannelSamplingRateTable() const;
    const TextTable* XgetDanteReceiveChannelNameTable() const;
    const TextTable* XgetDanteReceiveConnectionNameTable() const;
    const StateTable* XgetDanteReceiveChannelMuteTable() const;
    const FormatTable* XgetDanteReceiveChannelSamplingRateTable() const;

    juce::String XgetDanteTransmitChannelName (int channel) const override;
    juce::String XgetDanteTransmitChannelLabel (int channel) const override;
    bool XgetDanteTransmitChannelMuteState (int channel) const override;
    bool XgetDanteTransmitChannelEnableState (int channel) const;
    const dr_format_t* XgetDanteTransmitChannelSamplingRate (int channel) const;
    juce::String XgetDanteReceiveChannelName (int channel) const;
    juce::String XgetDanteReceiveConnectionName (int channel) const;
    bool XgetDanteReceiveChannelMuteState (int channel) const;
    const dr_format_t* XgetDanteReceiveChannelSamplingRate (int channel) const;

    /** Stores the flag in the Dante proxy (it polls interface statistics while set). */
    void XsetDanteProxyFlag (juce::uint8 flag);

    void XcleanupAndDisconnectDevice();
    void XsendDeviceSoftReset() override;
    void XsendDeviceIdentify() override;
    void XsendDeviceIfstatQuery();
    void XsendDeviceIfstatClearError();

    void XconfigDeviceClockingPerferredMaster (bool preferredMaster) override;
    void XconfigDeviceClockingSlaveOnly (bool slaveOnly);
    void XconfigDeviceSamplingRate (juce::int64 samplingRate) override;
    void XconfigDeviceEncodingFormat (juce::int64 encoding) override;
    void XconfigDeviceInterfaceDynamic (int interfaceIndex);
    void XconfigDeviceInterfaceStatic (int interfaceIndex, juce::uint32 address, juce::uint32 netmask,
                                       juce::uint32 dnsServer, juce::uint32 gateway);
    void XconfigDeviceUnicastPerformance (juce::int64 latencyMicroseconds, juce::int64 framesPerPacket) override;
    void XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannelName,
                                             const juce::String& transmitDeviceName) override;
    void XconfigClearDeviceReceiveChannel (int channel) override;
    void XconfigSetDeviceReceiveChannelName (int channel, const juce::String& name) override;
    void XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label) override;
    void XconfigSetDeviceReceiveChannelMute (int channel, bool mute);
    void XconfigSetDeviceTransmitChannelMute (int channel, bool mute) override;
    void XconfigSetDeviceTransmitChannelEnable (int channel, bool enable);
    void XconfigSetDeviceName (const juce::String& name) override;

    //==============================================================================
    juce::uint64 XgetDeviceKey() const override;
    juce::String XgetDeviceName() const override                { return getName(); }
    juce::String getModelName() const override;
    Family getFamily() const override                           { return Family::other; }
    bool hasProxy() const override                              { return deviceProxy != nullptr; }
    juce::uint8 getProxyOnlineState() const override;
    juce::uint8 getStoredOnlineState() const override           { return online; }
    bool XisDeviceOnline() const override;
    juce::String getImageName() const override                  { return XgetDeviceTypeName(); }
    int getIOCount (int pointType, int direction) const override { return XgetDeviceIOCount (pointType, direction); }
    std::optional<juce::uint32> getProxyStateWord() const override;
    std::optional<int> getProxyLoadState() const override;
    std::optional<double> getLoadProgress() const override;
    DesignLoadOutcome getDesignLoadOutcome() const override;
    void abandonLoadProgress() override;

    /** Through a proxy whose processor holds a design (DesignHoldingProxy);
        nothing otherwise. A device mapped to a project device is one of the
        user's (noteTouchedByUser). */
    void watchDesign (bool watch) override;
    void followDesign (bool mapped) override;
    bool hasLostDesign() const override;
    juce::String getDevicePassword() const override;
    juce::String getLoginPassword() const override;

    bool isDanteCapable() const override                        { return getDanteRecord() != nullptr; }
    int getDanteInputCount() const override                     { return XgetDanteInputCount(); }
    int getDanteOutputCount() const override                    { return XgetDanteOutputCount(); }
    int getDanteInterfaceCount() const override                 { return XgetDanteInterfaceCount(); }
    juce::int64 XgetDanteDeviceEncoding() const override        { return XgetDanteEncoding(); }
    juce::int64 XgetDanteDeviceFramesPerPacket() const override { return XgetDanteFramesPerPacket(); }
    std::optional<juce::StringArray> getDanteReceiveChannelNames() const override;
    std::optional<juce::StringArray> getDanteTransmitChannelNames() const override;
    std::optional<juce::StringArray> getDanteTransmitChannelLabels() const override;
    std::optional<juce::StringArray> getDanteReceiveConnectionNames() const override;

    void XaddStatusListener (XPhysicalDeviceStatusListener* listener) override;
    void XremoveStatusListener (XPhysicalDeviceStatusListener* listener) override;
    void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) override;
    void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) override;
    void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) override;
    void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) override;

    //==============================================================================
    /** Readers of the proxy and its identity for any family, and the
        serial-bridge operations. Defaults without a proxy or identity of the
        family: empty, null, false, 0; the bridge getters 0.0.0.0, 0, 0, 1,
        600 and 3. Message thread. */
    juce::String XgetDeviceModelName() const                    { return getModelName(); }
    XDeviceID* XgetDeviceID() const;
    std::optional<std::array<juce::uint8, 6>> XgetProxyMac() const override;
    std::optional<std::array<juce::uint8, 4>> XgetProxyGateway() const;
    std::optional<std::array<juce::uint8, 4>> XgetProxySubnetMask() const;

    /** Local flag 0x2 (the device clock is 30 s or more off); writes flag
        0x10 (the device clock is later) to clockIsLater. */
    bool XgetDeviceStatusBits (bool& clockIsLater) const;

    /** Queues command 22 with the bridge record on a serial-bridge proxy. */
    bool XsendIP232Config (XIP232DeviceID::Ptr configuration);
    std::array<juce::uint8, 4> XgetIP232TargetIP() const;
    int XgetIP232TargetPort() const;
    int XgetIP232DevicePort() const;
    int XgetIP232Mode() const;
    juce::uint32 XgetIP232BaudRate() const;
    int XgetIP232Param() const;

    //==============================================================================
    /** The proxies' action messages (message thread); letters nobody here
        handles go to the component's own handling. */
    void actionListenerCallback (const juce::String& message) override;

protected:
    /** The Dante proxy this device reads: its own for a Dante device, else the attached one. */
    virtual XDeviceProxy* activeDanteProxy() const noexcept     { return danteProxy; }
    XDanteDeviceID* getDanteRecord() const;

    /** Whether a preset recall must not go to the processor: it lost the
        design a project counts on (logged, naming the device). */
    bool refusesRecall (const DesignHoldingProxy& processor) const;

    /** Queues the processor's recall (remote command 21) of the preset, with
        the answer its proxy gives once the device confirmed or failed it. */
    static bool queueRecall (XBaseProxy& processor, int presetNumber, PresetRecall::Answer::Ptr answer);
    static constexpr int recallCommand = 21;

    /** Sets the size the class starts with (and keeps after initialisation). */
    void setDefaultSize (int newWidth, int newHeight) noexcept;

    /** Family letters a subclass handles before the common ones; true when handled. */
    virtual bool handleFamilyAction (const juce::String&)       { return false; }

    /** How the interface getters from XgetDanteInterfaceOnline on name their owner in a log line. */
    virtual const char* interfaceLogOwner() const noexcept      { return "XPhysicalDevice->"; }

    /** The Dante interface's state, or nothing after logging a bad number
        (only when there is a Dante proxy to ask). */
    std::optional<DanteProxyRequestRole::InterfaceState> getInterfaceState (int interfaceIndex, const char* operation,
                                                                             const char* logOwner) const;

    void sendChange();

    /** The user named this device, logged in to it or placed it in the
        project: the known-device list keeps it first when it is full
        (XPhysicalDeviceManager::noteUsersDevice). */
    void noteTouchedByUser() const;

    /** Stores the load state this device last saw or set. */
    void storeLoadState (int state) noexcept                    { loadState = state; }

    /** The getter's answer from the proxy or record, or the fallback when there is none. */
    template <typename Source, typename Getter, typename Result>
    static Result readOr (Source* source, Getter getter, Result fallback)
    {
        return source != nullptr ? static_cast<Result> (std::invoke (getter, *source)) : fallback;
    }

    template <typename Listener, typename Call>
    static void callEach (juce::Array<Listener*>& list, Call&& call)
    {
        // Re-read the count each time: a listener may leave during its call.
        for (int i = list.size(); --i >= 0;)
        {
            if (i >= list.size())
                continue;
            call (*list.getUnchecked (i));
        }
    }

    juce::Array<XPhysicalDeviceStatusListener*> statusListeners;

private:
    void attachTo (XDeviceProxy* proxy);
    void detachFrom (XDeviceProxy* proxy);
    bool handleDeviceAction (const juce::String& message);
    bool handleDanteAction (XDeviceProxy& dante, const juce::String& message);
    bool handleChannelAction (XDeviceProxy& dante, const juce::String& code, int index);
    DanteProxyRequestRole::DeviceState getDeviceState() const;
    DanteProxyRequestRole::ChannelTables getChannelTables() const;

    XDeviceProxy* deviceProxy = nullptr;
    XDeviceProxy* danteProxy = nullptr;
    juce::uint8 online = 0;
    int loadState = 0;
    int initialWidth = defaultWidth, initialHeight = defaultHeight;
    juce::Array<XPhysicalDanteDeviceStatusListener*> danteStatusListeners, danteDetailListeners;

    JUCE_DECLARE_NON_COPYABLE (XPhysicalDevice)
};

//==============================================================================
/** The compact and rack family: a box that may carry a Dante interface. */
class XHalvoranPhysicalDevice : public XPhysicalDevice
{
public:
    static constexpr int typeID = 320001;
    static constexpr int familyWidth = 250, familyHeight = 120;

    explicit XHalvoranPhysicalDevice (XDeviceProxy* proxy);

    int XgetNetworkViewObjectID() const override                { return 410001; }

    /** The proxy's definition's MANUFACTURER; "Tavrin" without a definition. */
    juce::String XgetManufacturerName() const override;

    /** The proxy's image; without proxy the IMAGE of the device's own
        compact or rack definition, else "device_default_png". */
    juce::String XgetDeviceTypeName() const override;

    Family getFamily() const override                           { return Family::compactOrRack; }
    bool isPanelUnit (PanelUnit unit) const override;

    /** Without Dante proxy: the compact proxy's own Dante settings, interface 0
        from the first, 1 from the second. */
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (int interfaceIndex) const override;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceSubnetMask (int interfaceIndex) const override;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceGateway (int interfaceIndex) const override;
    bool XgetDanteDeviceDHCP (int interfaceIndex) const override;

    //==============================================================================
    /** Firmware loads. Each checks the file against the device's model, keeps
        the image as the device's firmware image and queues it on the proxy
        (command 23 over the network, 24 over USB serial). Failures answer
        false with the reason in errorText (message rows 210, 213, 214, 301,
        327); the image is let go on every failure. The version is chosen by
        the proxy: compact family and rack control panel; rack DSP and wall
        panel; the touch-screen panel, which takes Android archives only.
        A proxy of another family: false, no text. Message thread. */
    virtual bool XloadDeviceFirmware (int kind, const juce::String& file, juce::String& errorText);
    virtual bool XloadDeviceRecoveryFirmware (int kind, const juce::String& file, juce::String& errorText);
    virtual bool XloadDeviceUSBFirmware (int kind, const juce::String& description, const juce::String& file,
                                         juce::String& errorText);

    /** Load state 3 here and on the proxy (which sends "b" when it changed). */
    void XsetDeviceBusy();

    /** Remote commands of a compact- or rack-family proxy: each queues its
        command on a worker and answers whether it was queued (false without
        such a proxy). */
    bool XremoteResetDevice();
    bool XsetDeviceName (const juce::String& deviceName);
    bool XsetPanelFlash (bool on);
    bool XsetDeviceMute (bool on);
    bool XsetDevicePassword (const juce::String& password);
    bool XperformTcpTest();
    bool XperformUdpTest();
    bool XperformUdpTestOnInterface (const juce::String& interfaceName);
    bool XstopNetworkTest();
    bool XclearDeviceUserData();
    bool XsyncDeviceClock();

    /** The four bytes most significant first; null sends 0. */
    bool XsetDNSServerIP (const juce::uint8* address);
    bool XsetTimeZone (bool ntpOn, const juce::String& timeZone);

    /** Takes the proxy offline (true) without waiting for its heartbeat to run out. */
    bool XsetDeviceOffline();

    /** Asks the compact devices to report their device information anew (the
        compact service's request), so that a device back from a firmware
        recovery is read again; false without a compact-family proxy or when
        the request was not sent. */
    bool XrequestDeviceInfoRefresh();

    /** The proxy's check of the login password; "Devices.xml" is rewritten
        in every case, so the stored LOCAL_PASS follows. */
    bool XsetLocalPassword (const juce::String& password, bool skipCheck);

    juce::String XgetDevicePassword() const;
    bool XisPasswordAccepted() const;
    juce::String XgetTimeZone() const;
    bool XisNTPEnabled() const;
    std::optional<std::array<juce::uint8, 4>> XgetDNSServerIP() const;
    bool XisUSBLoadInProgress() const;
    bool XabortUSBLoad();
    juce::uint16 XgetDeviceBootID() const;
    int XgetDeviceFirmwareType() const;
    bool XhasDanteInterface() const;

    /** Message rows of the test states; 59 "not available" without a proxy of the family. */
    int XgetTcpTestMessageRow() const;
    int XgetUdpTestMessageRow() const;

    /** Writes the UDP test's sent and lost counts; nothing, outs untouched, without proxy. */
    std::optional<std::array<int, 13>> XgetUdpTestHistogram (int& sent, int& lost) const;

    /** New Dante interface settings, keeping the device's own address
        (interface 0 from the first four values, 1 from the last four). */
    bool XsetHalvoranNetworkConfig (std::array<juce::uint8, 4> ip0, std::array<juce::uint8, 4> mask0,
                                    std::array<juce::uint8, 4> gateway0, bool dhcp0,
                                    std::array<juce::uint8, 4> ip1, std::array<juce::uint8, 4> mask1,
                                    std::array<juce::uint8, 4> gateway1, bool dhcp1);

    /** A new address of the device itself, keeping the Dante interfaces the
        Dante proxy reports. The record is kept even when nothing is queued. */
    bool XsetDeviceNetworkAndDanteConfig (std::array<juce::uint8, 4> ip, std::array<juce::uint8, 4> mask,
                                          std::array<juce::uint8, 4> gateway, bool dhcp, std::array<juce::uint8, 4> dns);

    XTavrinNetworkConfig::Ptr getNetworkConfig() const noexcept { return networkConfig; }
    XTavrinFirmware::Ptr getFirmwareImage() const noexcept      { return firmwareImage; }

    /** Panel loads: each queues its proxy's load command, then the device is
        busy (load state 3). False, changing nothing, without a proxy of the
        matching class or when the proxy refuses. */
    bool XloadHalvoranTouchPanel (XHalvoranPanelConfig::Ptr configuration, XHalvoranPanelImageConfig::Ptr images,
                                  const juce::String& deviceName);
    bool XloadHalvoranPCPanel (XHalvoranPanelConfig::Ptr configuration, XHalvoranPanelImageConfig::Ptr images,
                               const juce::String& deviceName);
    bool XloadHalvoranMiniPanel (XHalvoranMiniPanelConfig::Ptr image, XDSPTavrinSchematic::Ptr panelSchematic,
                                 const juce::String& deviceName);
    bool XloadHalvoranSMConfig (XHalvoranWebFileListConfig::Ptr webFiles, XHalvoranPanelImageConfig::Ptr images,
                                const juce::String& deviceName);
    bool XloadDravikControlPanel (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName);
    bool XloadLumoraConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName);
    bool XloadPelmaConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName);

    bool XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName) override;
    bool XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, XHalvoranPanelImageConfig::Ptr images,
                           const juce::String& deviceName) override;
    bool XloadMiniPanelConfig (XHalvoranMiniPanelConfig::Ptr image, XDSPTavrinSchematic::Ptr panelSchematic,
                               const juce::String& deviceName) override;

    /** The rack family's cards: CARD_DANTE, the card in slot 0 to 23 (0
        otherwise), the model's IOCARD_MAX and IOCARD_CONFIGURABLE. */
    int XgetDravikDanteCardID() const;
    int XgetInstalledCardID (int slot) const;
    int XgetDravikIOCardMax() const;
    bool XisDravikIOCardConfigurable() const;

    /** Whether the project's cards (slot order) and Dante card can run on the
        installed ones: a differing card must be one the installed card's
        board lists as compatible. */
    bool XcompareInstalledCards (const juce::Array<int>& cardIDs, int danteCardID) const;

protected:
    bool handleFamilyAction (const juce::String& message) override;
    XHalvoranDeviceProxy* getFamilyProxy() const;
    XDravikDeviceProxy* getRackProxy() const;
    XDravikDeviceID* getRackIdentity() const;

    /** Marks the device busy and queues a load command on the proxy, which
        follows it as a design load; when it cannot be queued the load ends
        as failed and the load state goes back to what it was. */
    template <typename... Arguments>
    bool queueLoad (XDeviceProxy* proxy, int command, Arguments&&... arguments);

private:
    /** False with message row 210 when the proxy is offline. */
    bool isOnlineForFirmware (juce::String& errorText) const;

    /** The network load of every family: the image of the family's class, kept
        and loaded; a file of kindCheckedForBootID must pass the boot-identifier
        check; then queued. */
    bool loadNetworkFirmware (XTavrinFirmware::Ptr image, int kind, int kindCheckedForBootID,
                              const juce::String& file, juce::String& errorText);
    bool loadRackRecoveryFirmware (int kind, const juce::String& file, juce::String& errorText);
    bool loadCompactUSBFirmware (int kind, const juce::String& description, const juce::String& file,
                                 juce::String& errorText);
    bool loadRackUSBFirmware (int kind, const juce::String& description, const juce::String& file,
                              juce::String& errorText);
    bool releaseFirmwareImage();

    XTavrinNetworkConfig::Ptr networkConfig;
    XTavrinFirmware::Ptr firmwareImage;
};

//==============================================================================
/** A compact mini panel. */
class XHalvoranMiniPhysicalDevice : public XHalvoranPhysicalDevice
{
public:
    static constexpr int typeID = 320003;
    using XHalvoranPhysicalDevice::XHalvoranPhysicalDevice;
    int XgetNetworkViewObjectID() const override                { return 410003; }
};

/** A compact touch panel. */
class XHalvoranTouchPhysicalDevice : public XHalvoranPhysicalDevice
{
public:
    static constexpr int typeID = 320004;
    using XHalvoranPhysicalDevice::XHalvoranPhysicalDevice;
    int XgetNetworkViewObjectID() const override                { return 410004; }
};

/** A PC panel. */
class XHalvoranPCPhysicalDevice : public XHalvoranPhysicalDevice
{
public:
    static constexpr int typeID = 320005;
    using XHalvoranPhysicalDevice::XHalvoranPhysicalDevice;
    int XgetNetworkViewObjectID() const override                { return 410005; }
};

/** A rack control panel (its proxy is of the compact family). */
class XDravikControlPhysicalDevice : public XHalvoranPhysicalDevice
{
public:
    static constexpr int typeID = 320009;
    using XHalvoranPhysicalDevice::XHalvoranPhysicalDevice;
    int XgetNetworkViewObjectID() const override                { return 410009; }
};

//==============================================================================
/** The rack family's base: never built on its own. */
class XDravikPhysicalDevice : public XHalvoranPhysicalDevice
{
public:
    using XHalvoranPhysicalDevice::XHalvoranPhysicalDevice;
};

/** A Lumora touch screen: shown as a rack control panel. */
class XLumoraPhysicalDevice : public XDravikPhysicalDevice
{
public:
    static constexpr int typeID = 320011;
    using XDravikPhysicalDevice::XDravikPhysicalDevice;
    int XgetNetworkViewObjectID() const override                { return 410009; }
};

/** A Pelma wall panel. */
class XPelmaPhysicalDevice : public XDravikPhysicalDevice
{
public:
    static constexpr int typeID = 320012;
    using XDravikPhysicalDevice::XDravikPhysicalDevice;
    int XgetNetworkViewObjectID() const override                { return 410011; }
};

//==============================================================================
/** A rack DSP processor: the rack DSP unit role, through its rack DSP proxy. */
class XDravikDSPPhysicalDevice : public XDravikPhysicalDevice,
                                 public DravikDSPUnit
{
public:
    static constexpr int typeID = 320008;
    explicit XDravikDSPPhysicalDevice (XDeviceProxy* proxy) : XDravikPhysicalDevice (proxy) {}

    int XgetNetworkViewObjectID() const override                { return 410008; }

    bool XrecallDravikPreset (int presetNumber, PresetRecall::Answer::Ptr answer) override;
    bool XloadCompiledDSPData (bool fullLoad, XDSPDravikNetlist::Ptr netlist, XDSPDravikPreset::Ptr presets,
                               XDSPTavrinSchematic::Ptr design, XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                               bool hasControlDevices, const juce::String& deviceName,
                               const juce::String& projectFilePath) override;

    bool hasReportedDesign() const override;

    int XgetDravikSamplingRate() const override;
    juce::String XgetDravikNetlistHash() const override;
    juce::String XgetDravikSchematicHash() const override;
    juce::String XgetDravikControlDeviceHash() const override;
    juce::String XgetDravikPresetHash (int presetNumber) const override;
    bool XisDravikSchedulerOn() const override;
    bool XisDravikControllerOn() const override;
    juce::String XgetDravikSchedulerHash() const override;
    juce::String XgetDravikControllerHash() const override;

    //==============================================================================
    /** Writes the design the device last reported (its proxy's cached schematic
        with every stored preset's values, without the option-card modules) as
        a schematic file. Refused while the proxy loads a design into the
        caches. Message thread; false with a line at XlogError, leaving the
        file alone, on failure (XPhysicalDeviceDesignExport.cpp). */
    bool XexportDeviceSchamaticAndPresetToFile (const juce::String& filePath);

    /** Queues command 14 (full) or 13 with the four objects, full, and the two texts; then busy. */
    bool XloadDravikDesign (XDSPDravikNetlist::Ptr netlist, XDSPTavrinSchematic::Ptr design,
                            XDSPDravikPreset::Ptr presets, XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                            bool full, const juce::String& text1, const juce::String& text2);
    bool XsetDravikSamplingRate (int index);
    bool XreadDravikUsageInfo();
    bool XreadDravikDeviceReport (const juce::String& localFile);
    bool XreadDravikProjectBackup (const juce::String& localFile);
    juce::String XgetDravikControlHash() const                  { return XgetDravikControllerHash(); }
    juce::String XgetDravikLumoraHash() const                   { return XgetDravikControlDeviceHash(); }
    bool XhasDravikScheduler() const                            { return XisDravikSchedulerOn(); }
    bool XhasDravikController() const                           { return XisDravikControllerOn(); }
    bool XhasDravikDanteCard() const;

    /** The usage figures command 32 stored: the first six into the outs, then the seventh and eighth. */
    bool XgetDravikUsageInfo (juce::uint32& value1, juce::uint32& value2, juce::uint32& value3,
                              juce::uint32& value4, juce::uint32& value5, juce::uint32& value6) const;
    juce::uint32 XgetDravikUsageValueA() const;
    juce::uint32 XgetDravikUsageValueB() const;

    /** The proxy's schematic bytes, valid while the proxy is not loading; null without a rack DSP proxy. */
    const void* XgetDravikSchematicBuffer (size_t& size) const;

private:
    XDravikDSPDeviceProxy* getDSPProxy() const;
    bool queueDesignLoad (bool full, XDSPDravikNetlist::Ptr netlist, XDSPTavrinSchematic::Ptr design,
                          XDSPDravikPreset::Ptr presets, XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                          bool flag, const juce::String& text1, const juce::String& text2);
};

//==============================================================================
/** A compact DSP processor: the compact DSP unit role, through its compact DSP proxy. */
class XHalvoranDSPPhysicalDevice : public XHalvoranPhysicalDevice,
                                   public HalvoranDSPUnit
{
public:
    static constexpr int typeID = 320002;
    explicit XHalvoranDSPPhysicalDevice (XDeviceProxy* proxy) : XHalvoranPhysicalDevice (proxy) {}

    int XgetNetworkViewObjectID() const override                { return 410002; }

    bool XrecallHalvoranPreset (int presetNumber, PresetRecall::Answer::Ptr answer) override;

    bool XloadNetlistPresetSchematic (XDSPHalvoranNetlist::Ptr netlist, XDSPHalvoranPreset::Ptr presets,
                                      XDSPTavrinSchematic::Ptr design,
                                      XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                      const juce::String& deviceName, bool fullLoad) override;

    bool hasReportedDesign() const override;
    juce::String XgetHalvoranNetlistHash() const override;
    juce::String XgetHalvoranSchematicHash() const override;
    juce::String XgetHalvoranPresetHash (int presetNumber) const override;

    //==============================================================================
    /** Writes the design the device last reported (its proxy's cached schematic
        with the values of its presets 0 to 69 from the cached netlist and
        preset data) as a schematic file. Refused while the proxy loads a
        design into the caches. Message thread; false with a line at
        XlogError, leaving the file alone, on failure
        (XPhysicalDeviceDesignExport.cpp). */
    bool XexportDeviceSchamaticAndPresetToFile (const juce::String& filePath);

    /** Queues command 14 (full) or 13 with the four objects and the name; then busy. */
    bool XloadHalvoranDesign (XDSPHalvoranNetlist::Ptr netlist, XDSPTavrinSchematic::Ptr design,
                              XDSPHalvoranPreset::Ptr presets, XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                              const juce::String& deviceName, bool full);

private:
    XHalvoranDSPDeviceProxy* getDSPProxy() const;
};

//==============================================================================
/** A site manager: the site-manager unit role, through its proxy. */
class XHalvoranSMPhysicalDevice : public XHalvoranPhysicalDevice,
                                  public HalvoranSMUnit
{
public:
    static constexpr int typeID = 320006;
    explicit XHalvoranSMPhysicalDevice (XDeviceProxy* proxy) : XHalvoranPhysicalDevice (proxy) {}

    int XgetNetworkViewObjectID() const override                { return 410006; }

    bool XloadWebFiles (XHalvoranWebFileListConfig::Ptr webFiles, XHalvoranPanelImageConfig::Ptr panelImages,
                        const juce::String& deviceName) override;
};

//==============================================================================
/** A plain Dante device: its own proxy is the Dante proxy. */
class XDantePhysicalDevice : public XPhysicalDevice
{
public:
    static constexpr int typeID = 320007;
    explicit XDantePhysicalDevice (XDeviceProxy* proxy);

    int XgetNetworkViewObjectID() const override                { return 410007; }

    /** DANTE_VENDOR_NAME of its record: "Unknown" without proxy, empty without record. */
    juce::String XgetManufacturerName() const override;

    /** The image of the maker its DANTE_MANUFACTURER_ID names, else the proxy's. */
    juce::String XgetDeviceTypeName() const override;

    /** Both the product version of its Dante record. */
    juce::String XgetFirmwareVersion() const override;
    juce::String XgetFullVersionText() const override;

    Family getFamily() const override                           { return Family::dante; }

protected:
    XDeviceProxy* activeDanteProxy() const noexcept override    { return getDeviceProxy(); }
    const char* interfaceLogOwner() const noexcept override     { return "XDanteDevice->"; }
};

//==============================================================================
/** A serial bridge. */
class XIP232PhysicalDevice : public XPhysicalDevice
{
public:
    static constexpr int typeID = 320010;
    explicit XIP232PhysicalDevice (XDeviceProxy* proxy);

    int XgetNetworkViewObjectID() const override                { return 410010; }
    juce::String XgetManufacturerName() const override          { return "Tavrin"; }
};
