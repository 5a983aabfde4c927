#pragma once

#include "containers/DiscoveredDevice.h"
#include "containers/XBaseContainer.h"
#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "containers/XPhysicalDeviceStatusListener.h"
#include "model/DeviceRemapTables.h"

#include <array>
#include <memory>
#include <optional>

class XGenericFieldBuffer;
class XGenericProtocolDescription;

/**
    The device interface every project device implements, beside the
    component chain that puts it on the system view: what the project, the
    editors, the views and the compile, push and online roads ask of a
    device. Each operation has a default here; the device classes override
    what applies to them.

    Through its container base a device owns its documents (schematic,
    panels, web server, scheduler, 3rd party control list) and loads them
    from the nine child element names "SCHEMATIC" to "EXPANABLE_PANEL".

    It also carries the link to the discovered device it stands for: the
    mapped device key (0: not mapped; saved by the device classes as
    MAPPED_DEVICE_ID), a plain pointer to that device while it is attached,
    the control IP text of an IP-controlled device (MAPPED_CONTROL_IP) with
    its key (0x0F000000 in the high 32 bits, the IPv4 address value in the
    low ones), the device's cached generic-protocol object (owned) and the
    online state last read from the mapped device. While attached it listens
    to the discovered device, and to its two Dante lists when that device is
    Dante-capable.

    A second base of every device class: owned with the device by its
    project; owns its documents and the generic-protocol object, never the
    discovered device.

    Thread: the message thread, except the deletion notice, which the
    discovered device sends from its destructor on its own thread. That
    notice drops the mapping at once under the mapping lock, which every
    reader of key and pointer takes; nothing is called out under it.
    Failures are answers (false, 0, empty text); nothing here logs.
*/
class XBaseDevice : public XBaseContainer,
                    public XPhysicalDeviceStatusListener,
                    public XPhysicalDanteDeviceStatusListener
{
public:
    /** The high 32 bits of every control IP key. */
    static constexpr juce::uint64 controlIPKeyMark = 0x0F000000ull << 32;

    /** The network-view canvas class of a device without one of its own. */
    static constexpr int genericNetworkViewGUIObjectID = 410000;

    /** Maps to the discovered device when one is given. */
    explicit XBaseDevice (DiscoveredDevice* physicalDevice = nullptr);

    /** Unmaps (without marking anything modified), then deletes the
        generic-protocol object; the container base deletes the children. */
    ~XBaseDevice() override;

    //==============================================================================
    // The device operations, each with its default.

    virtual juce::uint16 XgetComponentID() const;

    /** MODEL_NAME of the attached device; empty when not attached. */
    virtual juce::String XgetModelName() const;
    virtual juce::String XgetPhysicalModel() const;
    virtual juce::String XgetProcessorName() const;
    virtual bool XisFixedArchitecture() const;
    virtual bool XhasFixedModules() const;

    /** The attached device's proxy online state when the key is not 0; else 0. */
    virtual juce::uint8 XgetMappedDeviceStatus() const;

    /** True (with the message) when the address is already this device's. False here. */
    virtual bool XcheckDuplicateMappedIP (const juce::String& ipAddress, juce::String& message) const;

    virtual int XgetNetworkViewGUIObjectID() const;

    /** Unmaps, then looks the key up in the registry: false (and unmapped)
        when nobody knows it; else listens to the device and keeps key and
        pointer. Message thread. */
    virtual bool XmapPhysicalDevice (juce::uint64 deviceKey);

    /** Stops listening, clears key and pointer; true. Message thread. */
    virtual bool XunmapPhysicalDevice();

    /** Attaches the discovered device when this device keeps its key from
        the project file but was left unattached, the device not being known
        when the project opened. The mapping itself does not change, so
        nothing is marked modified. True when it attached. Message thread. */
    bool attachDeviceHeardLate (DiscoveredDevice& physicalDevice);

    /** Keeps the text and derives the control IP key from it; true. */
    virtual bool XsetMappedIPAddress (const juce::String& ipAddress);

    /** Empties the text, and the key becomes 0; true. */
    virtual bool XclearMappedIPAddress();

    virtual bool XisDSPDevice() const;
    virtual bool XcanExportDesign() const;
    virtual bool XcanImportDesign() const;

    /** Whether the device must be mapped to be compiled and loaded. */
    virtual bool XhasConfigMap() const;

    /** Whether the device is controlled through a control IP address. */
    virtual bool XhasControlMap() const;

    virtual XGenericFieldBuffer* XgetGenericProtocol();
    virtual const XGenericProtocolDescription* XgetControlProtocolDefinition() const;

    /** Takes the Dante channel names of the attached device into the labels
        of the network audio points; does nothing here. */
    virtual void XupdateDanteIONamesFromPhysicalDevice (int& receiveCount, int& transmitCount);

    /** "Unknown" here. */
    virtual juce::String XgetManufacturerName() const;

    //==============================================================================
    // Dante state of the mapped device (XBaseDeviceDante.cpp), for the Dante
    // set-up pages and views. Message thread. Unmapped: 0, false, nothing,
    // empty texts, muted. An interface number other than 0 or 1 is logged
    // (XlogError) and answered as unmapped.

    juce::uint32 XgetDanteInterfaceSpeed (int interfaceNumber) const;
    bool XgetDanteInterfaceOnline (int interfaceNumber) const;
    std::optional<std::array<juce::uint8, 6>> XgetDanteDeviceMac (int interfaceNumber) const;
    bool XgetDanteDeviceDHCP (int interfaceNumber) const;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceIp (int interfaceNumber) const;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceSubnetMask (int interfaceNumber) const;
    std::optional<std::array<juce::uint8, 4>> XgetDanteDeviceGateway (int interfaceNumber) const;
    juce::String XgetDanteTransmitChannelName (int channel) const;
    juce::String XgetDanteTransmitChannelLabel (int channel) const;
    bool XgetDanteTransmitChannelMuteState (int channel) const;
    juce::String XgetDanteDeviceName() const;
    juce::int64 XgetDanteDeviceSamplingRate() const;
    juce::int64 XgetDanteDeviceEncoding() const;
    juce::int64 XgetDanteDeviceFramesPerPacket() const;

    /** The proxy's online state of the mapped device, kept as the last one (0
        when it has no proxy); unmapped, the last one kept. */
    juce::uint8 XgetOnlineState();

    /** The attached device's picture; "device_default_png" when not attached. */
    virtual juce::String XgetDeviceImageName() const;

    virtual int XgetDSPType() const;

    /** The attached device's count of points of the kind and direction; 0 when not attached. */
    virtual int XgetIOCount (int pointType, int direction) const;

    virtual juce::uint16 XgetMaxAudioIO() const;
    virtual juce::uint16 XgetMaxNetworkIO() const;
    virtual juce::uint16 XgetMaxLogicIO() const;
    virtual juce::uint16 XgetMaxControlPoints() const;
    virtual juce::uint16 XgetMaxTriggerIO() const;
    virtual juce::uint16 XgetMaxReservedIO() const;
    virtual juce::uint16 XgetMaxHWChannel() const;
    virtual juce::uint16 XgetHWModuleID() const;
    virtual juce::uint16 XgetMaxCPUChannel() const;
    virtual juce::uint16 XgetCPUModuleID() const;
    virtual juce::uint16 XgetMaxSystemChannel() const;
    virtual juce::uint16 XgetSystemModuleID() const;

    /** Called by the project save with the tables the compile gets; nothing here. */
    virtual void XdeviceHook (const DeviceRemapTables& tables);

    /** Compiles the device. The outputs: whether it has what it needs to be
        loaded, the name of the mapped device (or the control IP), its online
        state, the synchronisation state (0 not compared, 1 same, 2 differs,
        3 IP-controlled, 4 other sampling rate), failures appended to the
        message, and the error code (1 not mapped, the answer staying true).
        True with the outputs untouched here. */
    virtual bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                                 juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode);

    /** False with severity 1 (warning) or 2 (error) when the device is not
        ready to be saved; true here. */
    virtual bool XvalidateDevice (int& severity, juce::String& message);

    virtual bool XmuteDanteTransmitChannels (int, int);

    //==============================================================================
    // What the project asks of its devices when they come and go, so that it
    // never has to know the device classes.

    /** The kinds of device the project treats specially. */
    enum class DeviceKind
    {
        other,
        rackDSP,            ///< a rack DSP device: may take the scheduler and controller roles
        rackControl,        ///< a rack control device: rack DSP devices refer to it
        siteManager,        ///< a site-manager device
        console             ///< a compact console device
    };

    /** The two roles a rack DSP device can take in a project (SCHEDULE_OPTION
        and CONTROLLER_OPTION); the numbers are the ones the project's role
        queries take. */
    enum ProjectRole
    {
        schedulerRole = 0,
        controllerRole = 1
    };

    /** Other here. */
    virtual DeviceKind getDeviceKind() const;

    /** Whether the device runs a schedule of its own (a site manager, or a
        console whose compact definition is of the site-manager kind), so that
        no rack DSP device of its project runs the project schedule. False here. */
    virtual bool hostsOwnSchedule() const;

    /** Whether the device's definition offers the role (SCHEDULER, CONTROLLER). False here. */
    virtual bool offersProjectRole (ProjectRole role) const;

    /** Whether the device has the role. False here. */
    virtual bool hasProjectRole (ProjectRole role) const;

    /** Gives or takes the role; marks nothing modified (the project does).
        Nothing here. */
    virtual void setProjectRole (ProjectRole role, bool shouldHaveRole);

    /** True for a device made since the program started, false once it was
        loaded from a file: only new devices get roles on their own. False here. */
    virtual bool isNewDevice() const;

    /** Detaches a rack control device (also one leaving the project); true
        when it was detached. False here. */
    virtual bool XremoveControlDevice (XBaseDevice* controlDevice);

    /** Looks the devices the device refers to up again in the container that
        holds it, after a load or a copy. Nothing here. */
    virtual void resolveDeviceReferences (const XBaseContainer& container);

    /** Whether the mapped device's scheduler (resp. controller) role differs
        from the device's, or the role is set and the device holds another
        schedule (resp. compiled control schematic) than the one of this hash:
        the compile pass then marks the device as needing a push. False here. */
    virtual bool XisSchedulerOutOfDate (const juce::String& scheduleHash) const;
    virtual bool XisControllerOutOfDate (const juce::String& controlSchematicHash) const;

    /** Whether the mapped device still reports the design its last compile
        found it holding (synchronisation state 1), so that its load may be
        skipped: asked again when the load is confirmed, since the device may
        have restarted or been emptied meanwhile. False here, so that a device
        that cannot tell is loaded. */
    virtual bool stillHoldsCompiledDesign();

    /** The device a stored reference names: 65535 stands for the device the
        referring device holds itself (given as heldDevice, may be null); any
        other identifier is looked up among the container's children, and is
        null when missing or no device. For resolveDeviceReferences. */
    static XBaseDevice* findReferencedDevice (const XBaseContainer& container, juce::uint16 componentID,
                                              XBaseDevice* heldDevice);

    /** The device among the container's children, other than the one given,
        that is mapped to the discovered device with this key by the key it
        keeps (attached or not); null for none and for key 0. A discovered
        device takes one project device's design: both would be compiled for
        it and loaded into it, the second undoing the first. */
    static XBaseDevice* findDeviceMappedTo (const XBaseContainer& container, juce::uint64 deviceKey,
                                            const XBaseDevice* except);

    /** The identifier that stands for the referring device's own held device. */
    static constexpr juce::uint16 heldDeviceReference = 0xFFFF;

    /** Sends the compiled data to the attached device, appending each
        device sent to; true here. */
    virtual bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                               bool skipDante, juce::String& message);

    virtual bool XunmuteDanteTransmitChannels (int, int);
    virtual bool XupdateFromPhysicalDevice (int, int);

    //==============================================================================
    /** Unmaps when the device going away is the mapped one. Any thread. */
    void XphysicalDeviceDeleted (DiscoveredDevice* physicalDevice) override;

    //==============================================================================
    /** Key and attached device, read under the mapping lock. */
    juce::uint64 getMappedDeviceKey() const;
    DiscoveredDevice* getMappedPhysicalDevice() const;

    /** True while a device is attached and it is Dante-capable. */
    DiscoveredDevice* getMappedDanteCapableDevice() const;

    const juce::String& getMappedControlIP() const noexcept     { return controlIPText; }
    juce::uint64 getControlIPKey() const noexcept               { return controlIPKey; }

    juce::uint8 getLastOnlineState() const noexcept             { return lastOnlineState; }
    void setLastOnlineState (juce::uint8 state) noexcept        { lastOnlineState = state; }

    /** Gives the modified state to every child document that is a component. */
    void XsetChildrenModifiedState (bool flag);

    /** The control IP key of a text: the mark, plus the address value when
        the text is a dotted IPv4 address. */
    static juce::uint64 makeControlIPKey (const juce::String& ipAddress);

protected:
    /** Stores a loaded key without looking the device up. */
    void setMappedDeviceKey (juce::uint64 deviceKey);

    /** Reads MAPPED_DEVICE_ID and MAPPED_CONTROL_IP as the file holds them,
        without marking the device modified. */
    void readMappedDeviceAttributes (const juce::XmlElement& element);

    /** Writes MAPPED_DEVICE_ID when a key is set and MAPPED_CONTROL_IP
        (entity-encoded) when an address is; false when a write fails. */
    bool writeMappedDeviceAttributes (juce::OutputStream& stream) const;

    /** Takes the generic-protocol object the device class built. */
    void setGenericProtocol (std::unique_ptr<XGenericFieldBuffer> protocol);

    /** The generic-protocol object the device holds, without making one. */
    const XGenericFieldBuffer* getHeldGenericProtocol() const noexcept    { return genericProtocol.get(); }

    /** The base unmap, for destructors and the deletion notice. */
    void unmapWithoutNotice();

private:
    void attach (DiscoveredDevice& physicalDevice, juce::uint64 deviceKey);

    /** Clears key and pointer and stops listening; with a device given, only
        when that one is attached. */
    void detach (DiscoveredDevice* onlyThisDevice);

    mutable juce::CriticalSection mappingLock;
    juce::uint64 mappedDeviceKey = 0;
    DiscoveredDevice* mappedDevice = nullptr;
    bool listensToDante = false;

    juce::String controlIPText;
    juce::uint64 controlIPKey = 0;
    std::unique_ptr<XGenericFieldBuffer> genericProtocol;
    juce::uint8 lastOnlineState = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseDevice)
};
