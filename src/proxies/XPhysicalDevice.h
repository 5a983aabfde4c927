#pragma once

#include "containers/DiscoveredDevice.h"
#include "containers/DravikDSPUnit.h"
#include "containers/HalvoranDSPUnit.h"
#include "containers/HalvoranSMUnit.h"

#include <juce_events/juce_events.h>

class XDeviceProxy;
class XDanteDeviceID;
class XHalvoranDeviceProxy;
class XDravikDSPDeviceProxy;
class XHalvoranDSPDeviceProxy;
class XHalvoranSMDeviceProxy;

/**
    The project-side face of one discovered device: it reads its device
    proxy (and the Dante proxy the registry attaches to a box that carries a
    Dante interface) and turns the proxies' action messages into calls of its
    status listeners.

    Owner: XPhysicalDeviceManager, which deletes it before its proxy goes.
    Thread: made and deleted on the proxy manager's thread (holding the
    message-manager lock) or the message thread; everything else on the
    message thread. Fails soft: getters answer their defaults without the
    proxy, record or definition they read.
*/
class XPhysicalDevice : public DiscoveredDevice,
                        public juce::ChangeBroadcaster,
                        public juce::ChangeListener,
                        public juce::ActionListener
{
public:
    static constexpr int typeID = 320000;

    /** Registers with the proxy's broadcasters (proxy may be null). */
    explicit XPhysicalDevice (XDeviceProxy* proxy);

    /** Tells the status listeners, last first, then leaves both proxies. */
    ~XPhysicalDevice() override;

    /** The name of the proxy's identity record, empty without. */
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
    juce::String XgetFirmwareVersion() const;
    juce::String XgetFullVersionText() const;

    /** Address getters of a Dante interface (0 or 1); others are logged when
        a Dante proxy exists and answer nothing. */
    virtual std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (int interfaceIndex) const;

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
    int getIOCount (int pointType, int direction) const override;
    std::optional<juce::uint32> getProxyStateWord() const override;
    juce::String getDevicePassword() const override;
    juce::String getLoginPassword() const override;

    bool isDanteCapable() const override                        { return getDanteRecord() != nullptr; }
    juce::String XgetDanteDeviceName() const override;
    int getDanteInputCount() const override;
    int getDanteOutputCount() const override;
    std::optional<juce::StringArray> getDanteReceiveChannelNames() const override     { return {}; }
    std::optional<juce::StringArray> getDanteTransmitChannelNames() const override    { return {}; }
    std::optional<juce::StringArray> getDanteTransmitChannelLabels() const override   { return {}; }
    void XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label) override;
    void XconfigSetDeviceReceiveChannelName (int channel, const juce::String& name) override;
    void XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannelName,
                                             const juce::String& transmitDeviceName) override;
    void XconfigClearDeviceReceiveChannel (int channel) override;
    void XconfigSetDeviceTransmitChannelMute (int channel, bool mute) override;

    void XaddStatusListener (XPhysicalDeviceStatusListener* listener) override;
    void XremoveStatusListener (XPhysicalDeviceStatusListener* listener) override;
    void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) override;
    void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener* listener) override;
    void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) override;
    void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener* listener) override;

    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void actionListenerCallback (const juce::String& message) override;

protected:
    /** The Dante proxy this device reads: its own for a Dante device, else the attached one. */
    virtual XDeviceProxy* activeDanteProxy() const noexcept     { return danteProxy; }
    XDanteDeviceID* getDanteRecord() const;

    /** Family letters a subclass handles before the common ones; true when handled. */
    virtual bool handleFamilyAction (const juce::String&)       { return false; }

    void sendChange();

    /** The channel letters ("u" to "J" but "w" and "A"); true when the code was one. */
    bool handleChannelAction (const juce::String& code, int index);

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

    XDeviceProxy* deviceProxy = nullptr;
    XDeviceProxy* danteProxy = nullptr;
    juce::uint8 online = 0;
    int loadState = 0;
    juce::String name;
    juce::Array<XPhysicalDanteDeviceStatusListener*> danteStatusListeners, danteDetailListeners;

    JUCE_DECLARE_NON_COPYABLE (XPhysicalDevice)
};

//==============================================================================
/** The compact and rack family: a box that may carry a Dante interface. */
class XHalvoranPhysicalDevice : public XPhysicalDevice
{
public:
    explicit XHalvoranPhysicalDevice (XDeviceProxy* proxy, int typeIdentifier, int viewObjectID);

    int getPhysicalTypeID() const noexcept                      { return physicalTypeID; }
    int XgetNetworkViewObjectID() const override                { return viewID; }
    juce::String XgetManufacturerName() const override;
    juce::String XgetDeviceTypeName() const override;
    Family getFamily() const override                           { return Family::compactOrRack; }
    bool isPanelUnit (PanelUnit unit) const override;

    /** Without Dante proxy: the compact proxy's own Dante addresses, interface 0 from the first, 1 from the second. */
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (int interfaceIndex) const override;

protected:
    bool handleFamilyAction (const juce::String& message) override;
    XHalvoranDeviceProxy* getFamilyProxy() const;

private:
    const int physicalTypeID, viewID;
};

//==============================================================================
/** A rack DSP processor: the rack DSP unit role, through its rack DSP proxy. */
class XDravikDSPPhysicalDevice : public XHalvoranPhysicalDevice,
                                 public DravikDSPUnit
{
public:
    explicit XDravikDSPPhysicalDevice (XDeviceProxy* proxy, int typeIdentifier, int viewObjectID)
        : XHalvoranPhysicalDevice (proxy, typeIdentifier, viewObjectID) {}

    bool XrecallDravikPreset (int presetNumber) override;
    bool XloadCompiledDSPData (bool fullLoad, XDSPDravikNetlist::Ptr netlist, XDSPDravikPreset::Ptr presets,
                               XDSPTavrinSchematic::Ptr design, XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                               bool hasControlDevices, const juce::String& deviceName,
                               const juce::String& projectFilePath) override;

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

private:
    XDravikDSPDeviceProxy* getDSPProxy() const;
};

//==============================================================================
/** A compact DSP processor: the compact DSP unit role, through its compact DSP proxy. */
class XHalvoranDSPPhysicalDevice : public XHalvoranPhysicalDevice,
                                   public HalvoranDSPUnit
{
public:
    explicit XHalvoranDSPPhysicalDevice (XDeviceProxy* proxy, int typeIdentifier, int viewObjectID)
        : XHalvoranPhysicalDevice (proxy, typeIdentifier, viewObjectID) {}

    bool XrecallHalvoranPreset (int presetNumber) override;

    bool XloadNetlistPresetSchematic (XDSPHalvoranNetlist::Ptr netlist, XDSPHalvoranPreset::Ptr presets,
                                      XDSPTavrinSchematic::Ptr design,
                                      XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                      const juce::String& deviceName, bool fullLoad) override;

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

private:
    XHalvoranDSPDeviceProxy* getDSPProxy() const;
};

//==============================================================================
/** A site manager: the site-manager unit role, through its proxy. */
class XHalvoranSMPhysicalDevice : public XHalvoranPhysicalDevice,
                                  public HalvoranSMUnit
{
public:
    explicit XHalvoranSMPhysicalDevice (XDeviceProxy* proxy, int typeIdentifier, int viewObjectID)
        : XHalvoranPhysicalDevice (proxy, typeIdentifier, viewObjectID) {}

    bool XloadWebFiles (XHalvoranWebFileListConfig::Ptr webFiles, XHalvoranPanelImageConfig::Ptr panelImages,
                        const juce::String& deviceName) override;
};

//==============================================================================
/** A plain Dante device: its own proxy is the Dante proxy. */
class XDantePhysicalDevice : public XPhysicalDevice
{
public:
    static constexpr int typeID = 320007;
    explicit XDantePhysicalDevice (XDeviceProxy* proxy) : XPhysicalDevice (proxy) {}

    int XgetNetworkViewObjectID() const override                { return 410007; }
    juce::String XgetManufacturerName() const override;
    Family getFamily() const override                           { return Family::dante; }

protected:
    XDeviceProxy* activeDanteProxy() const noexcept override    { return getDeviceProxy(); }
};

//==============================================================================
/** A serial bridge. */
class XIP232PhysicalDevice : public XPhysicalDevice
{
public:
    static constexpr int typeID = 320010;
    explicit XIP232PhysicalDevice (XDeviceProxy* proxy) : XPhysicalDevice (proxy) {}

    int XgetNetworkViewObjectID() const override                { return 410010; }
    juce::String XgetManufacturerName() const override          { return "Tavrin"; }
};
