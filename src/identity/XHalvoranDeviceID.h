#pragma once

#include "identity/XFamilyDeviceID.h"

/**
    The identity record of a compact-family device (compact DSP processors, the
    family's panels and site managers), and of the PC's own system device.

    Adds to XDeviceID the device's two passwords, its boot and board
    identifiers, the settings of its two Dante interfaces, time settings, the
    console-application number, the sizes and hash texts of the netlist and
    schematic loaded into it, and two upgrade indications. Saved as the element
    DEVICE_HALVORAN; the system device is read from an element named DEVICE
    with these same rules.

    Saved to XML: every field added here. Note that the passwords are stored as
    entity-encoded plain text, as the known-device file has always held them.

    Ownership, thread and failure: as XDeviceID.
*/
class XHalvoranDeviceID : public XFamilyDeviceID
{
public:
    /** The network settings of one Dante interface; addresses in dotted order. */
    using XDanteInterfaceSettings = DanteInterfaceAddresses;

    static constexpr int XnumDanteInterfaces = 2;

    XHalvoranDeviceID() = default;
    ~XHalvoranDeviceID() override = default;

    //==============================================================================
    bool XloadXML (const juce::XmlElement& element) override;
    bool XwriteXMLElement (juce::OutputStream& stream) const override;
    bool XwriteXMLAttributes (juce::OutputStream& stream) const override;

    /** False unless the other record is compact too; then the base fields,
        PASSWORD0, the boot and board identifiers, both Dante interfaces, DNS,
        NTP, time zone, console application and the two upgrade flags. The
        local password, last recalled preset, UNINIT, sizes and hashes do not
        take part. */
    bool XisEqual (const XDeviceID& other) const override;

    /** The base copy; then, from a compact record, every field added here
        (the sizes and hashes whatever keepPresetHashes says). */
    void XcopyFrom (const XDeviceID& other, bool keepPresetHashes) override;

    //==============================================================================
    void XsetBootID (juce::uint16 value) noexcept              { bootId = value; }
    juce::uint16 XgetBootID() const noexcept                   { return bootId; }
    void XsetAnalogID (juce::uint8 value) noexcept             { analogId = value; }
    juce::uint8 XgetAnalogID() const noexcept                  { return analogId; }
    void XsetAnalogVersion (juce::uint8 value) noexcept        { analogVersion = value; }
    juce::uint8 XgetAnalogVersion() const noexcept             { return analogVersion; }
    void XsetPanelID (juce::uint8 value) noexcept              { panelId = value; }
    juce::uint8 XgetPanelID() const noexcept                   { return panelId; }
    void XsetPanelVersion (juce::uint8 value) noexcept         { panelVersion = value; }
    juce::uint8 XgetPanelVersion() const noexcept              { return panelVersion; }
    /** The two bytes the device reports after PANEL_VERSION (index 0 and 1;
        fresh values 255 and 1). They are carried in device-information frames
        only: not saved, compared or copied. Other indexes are ignored (the
        getter answers 0). */
    void setPanelTrailingByte (int index, juce::uint8 value) noexcept;
    juce::uint8 getPanelTrailingByte (int index) const noexcept;

    void XsetLastRecalledPreset (juce::uint8 value) noexcept   { lastRecalledPreset = value; }
    juce::uint8 XgetLastRecalledPreset() const noexcept        { return lastRecalledPreset; }
    void XsetUninit (juce::uint8 value) noexcept               { uninit = value; }
    juce::uint8 XgetUninit() const noexcept                    { return uninit; }

    /** Interface index 0 is the first interface (attributes ending "_1"),
        index 1 the second ("_2"). The setter ignores other indexes; the
        getter answers fresh settings for them. */
    void XsetDanteInterface (int index, const XDanteInterfaceSettings& settings);
    const XDanteInterfaceSettings& XgetDanteInterface (int index) const override;

    void XsetConsoleApp (juce::int32 value) noexcept           { consoleApp = value; }
    juce::int32 XgetConsoleApp() const noexcept                { return consoleApp; }

    void XsetNetlistSize (juce::uint32 size) noexcept          { design.netlistSize = size; }
    juce::uint32 XgetNetlistSize() const noexcept              { return design.netlistSize; }
    void XsetNetlistHash (const juce::String& hash)            { design.netlistHash = hash; }
    const juce::String& XgetNetlistHash() const noexcept       { return design.netlistHash; }
    void XsetSchematicSize (juce::uint32 size) noexcept        { design.schematicSize = size; }
    juce::uint32 XgetSchematicSize() const noexcept            { return design.schematicSize; }
    void XsetSchematicHash (const juce::String& hash)          { design.schematicHash = hash; }
    const juce::String& XgetSchematicHash() const noexcept     { return design.schematicHash; }

    void XsetFirmwareUpgrade (bool pending) noexcept           { firmwareUpgrade = pending; }
    bool XisFirmwareUpgrade() const noexcept                   { return firmwareUpgrade; }

private:
    //==============================================================================
    juce::uint16 bootId = 0;
    juce::uint8 analogId = 0, analogVersion = 0;
    juce::uint8 panelId = 0, panelVersion = 0;
    juce::uint8 panelTrailingBytes[2] = { 255, 1 };     // transient
    juce::uint8 lastRecalledPreset = 0, uninit = 0;
    XDanteInterfaceSettings dante[XnumDanteInterfaces];
    juce::int32 consoleApp = 0;
    LoadedDesign design;
    bool firmwareUpgrade = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranDeviceID)
};
