#pragma once

#include "containers/PasswordHolder.h"
#include "devices/XDravikBaseDevice.h"

/**
    The project device of a rack-family wall panel: no DSP schematic, one
    wall panel ("PELMA_PANEL") made from the embedded layout its definition's
    CHILD names, and one access text, PASSWORD, which is empty or four digits.

    Its compile re-addresses the panel only when it is mapped to a wall-panel
    unit (the project save does not). Its push writes the device file
    ("PELMA_DEVICE" under header type 13) and, when controls use generic
    protocols, the file of those protocols, reads both into a panel
    configuration and hands it to the unit; then the rack base's common push
    runs.

    Saved (after the rack base's attributes): PASSWORD, entity-encoded, only
    when not empty. It travels to the unit in clear inside the device file
    (its format); it is never logged, and the device file is written
    readable by its owner alone.

    Made by the factory (701021) with an optional discovered device; owned by
    its project; owns its panel and, only while a push runs, the panel
    configuration. Message thread only. Failures are false answers with a
    line in the caller's message text or the log; a refused password shows
    message 424 in the warning box.
*/
class XPelmaDevice : public XDravikBaseDevice,
                     public PasswordHolder
{
public:
    static constexpr int panelTypeID = 130023;
    static constexpr int panelEditorTypeID = 220018;

    explicit XPelmaDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XPelmaDevice() override;

    //==============================================================================
    /** No password; the rack base initialisation; the view extent 200 x 800. */
    void XobjectInitialize() override;

    /** The rack base copy, then the password into another wall panel device;
        another target logs "XPelmaDevice::XobjectClone: Invalid object type!". */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The rack base rows, then 69 (PASSWORD). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The rack base rows first; 69 takes an empty or four-digit password,
        anything else shows message 424 and is refused. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    /** The wall panel editor (220018) of the first child; editor kind 0. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** The wall panel, loaded from the layout resource the definition names. */
    XBaseObject* XcreateDefaultChild() override;

    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** Severity 0, true. */
    bool XvalidateDevice (int& severity, juce::String& message) override;

    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    //==============================================================================
    /** Writes the device file; clears the modified state on success. */
    bool XsavePelmaDeviceXML (const juce::String& targetPath);

    const juce::String& getPassword() const noexcept            { return password; }

    /** PasswordHolder: an access text is set. */
    bool holdsPasswords() const override                        { return password.isNotEmpty(); }

private:
    XHalvoranPanelConfig::Ptr panelConfiguration;
    juce::String password;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XPelmaDevice)
};
