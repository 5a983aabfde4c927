#pragma once

#include "containers/PasswordHolder.h"
#include "devices/XDravikBaseDevice.h"

/**
    The project device of a rack-family control panel unit or touch-screen
    control unit: no DSP schematic, one or more rack control panels
    ("DRAVIK_PANEL") whose controls are bound to the parameters of other
    devices, and two access texts, PASSWORD and LOAD_PASSWORD.

    Its compile re-addresses the panel controls (mapped or not) and reports
    whether the unit is present and online; the project save re-addresses
    them again. Its push writes the device file ("DRAVIK_CONTROL_DEVICE"
    under header type 3) and, when controls use generic protocols, the file
    of those protocols, reads both into a panel configuration and hands it
    to the mapped unit; then the rack base's common push runs.

    Saved (after the rack base's attributes): PASSWORD and LOAD_PASSWORD,
    each entity-encoded and only when not empty. The two texts travel to the
    unit in clear inside the device file (its format); they are never
    logged, and the device file is written readable by its owner alone.

    Made by the factory (700165, 700166, 701003, 701012 to 701015) with an
    optional discovered device; owned by its project; owns its panels and,
    only while a push runs, the panel configuration. Message thread only.
    Failures are false answers with a line in the caller's message text or
    the log.
*/
class XDravikControlDevice : public XDravikBaseDevice,
                             public PasswordHolder
{
public:
    static constexpr int panelTypeID = 130020;
    static constexpr int panelEditorTypeID = 220011;

    explicit XDravikControlDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XDravikControlDevice() override;

    //==============================================================================
    /** No access texts; then the rack base initialisation. */
    void XobjectInitialize() override;

    /** The rack base copy, then both texts into another control device;
        another target logs "XDravikControlDevice::XobjectClone: Invalid object type!". */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The rack base rows, then 69 (PASSWORD) and 172 (LOAD_PASSWORD). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The rack base rows first; 69 and 172 store their text as given. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    /** One rack control panel editor (220011) per panel, in display order;
        editor kind 1; true. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** The first rack control panel, "Page 1". */
    XBaseObject* XcreateDefaultChild() override;

    /** A rack control device: the project compiles it before every other
        device, and its rack DSP devices forget it when it leaves. */
    DeviceKind getDeviceKind() const override                   { return DeviceKind::rackControl; }

    void XdeviceHook (const DeviceRemapTables& tables) override;

    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** Severity 0, true. */
    bool XvalidateDevice (int& severity, juce::String& message) override;

    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    //==============================================================================
    /** Writes the device file (see the class comment); clears the modified
        state on success. */
    bool XsaveDravikControlDeviceXML (const juce::String& targetPath);

    /** Writes the panel design alone (header type 3, each panel's
        "DRAVIK_PANEL" and the editing attributes directly under the root, the
        footer), saved atomically and readable by its owner alone; the
        modified state stays. False, logged, when the file cannot be written. */
    bool XexportUniversalControlDesign (const juce::File& destination);

    /** Loads the device from the "DRAVIK_CONTROL_DEVICE" element of a device
        file; a missing file logs "XDravikControlDevice::XloadDravikControlDeviceXML:
        Panel Device file does not exists!". */
    bool XloadDravikControlDeviceXML (const juce::String& sourcePath);

    /** Own-device controls of every panel take the component identifier and key. */
    void XsetPanelParameterOwner (juce::uint16 componentID, juce::uint64 deviceKey);

    /** Hands the configuration to a rack control or touch-screen control
        unit, after adding the unit to the pushed devices. */
    static bool xloadPanelConfigToDevice (const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                          XHalvoranPanelConfig* configuration,
                                          juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message);

    const juce::String& getPassword() const noexcept            { return password; }
    const juce::String& getLoadPassword() const noexcept        { return loadPassword; }

    /** PasswordHolder: an access text is set. */
    bool holdsPasswords() const override     { return password.isNotEmpty() || loadPassword.isNotEmpty(); }

private:
    juce::String getDeviceName() const;

    XHalvoranPanelConfig::Ptr panelConfiguration;
    juce::String password;
    juce::String loadPassword;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikControlDevice)
};
