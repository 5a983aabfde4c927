#pragma once

#include "identity/XFamilyDeviceID.h"

/**
    The identity record of a rack-family device (rack DSP processors and the
    family's control, touch and wall panels). Adds to XDeviceID the ports of
    the device's control and update services, its two passwords, its main
    firmware version, the option cards in its 24 slots and its Dante card,
    the settings of its two Dante interfaces, time settings, the sizes and
    hash texts of the netlist, schematic and other configuration files loaded
    into it, its sampling rate and eight resource values.

    The rack-device service fills it from a device-information reply and reads
    it to reach a device (ID, IP text, CONTROL_PORT, UPDATE_PORT); the rack
    proxies keep the hashes and resource values; the known-device list saves
    it as the element DEVICE_DRAVIK.

    Saved to XML: every field added here except the resource values.
    LAST_RECALLED_PRESET and UNINIT are written but never read back: they
    follow the device, not the file. The passwords are stored entity-encoded
    in plain text, as the known-device file has always held them; never log
    them.

    Slots are numbered 0 to 23 here (CARD_1 to CARD_24 in the file); the
    setters ignore any other slot and the getters answer 0 or "" for it. Dante
    interfaces are numbered 0 and 1 here (attributes ending "_1" and "_2").

    Ownership, thread and failure: as XDeviceID.
*/
class XDravikDeviceID : public XFamilyDeviceID
{
public:
    static constexpr int XnumCardSlots = 24;
    static constexpr int XnumDanteInterfaces = 2;
    static constexpr int XnumResourceValues = 8;

    /** The network settings of one Dante interface: its MAC (DANTE_MAC_1 or
        DANTE_MAC_2) besides the addresses; addresses in dotted order. */
    struct XDanteInterfaceSettings : DanteInterfaceAddresses
    {
        juce::uint8 mac[6] = {};

        bool operator== (const XDanteInterfaceSettings& other) const noexcept;
        bool operator!= (const XDanteInterfaceSettings& other) const noexcept { return ! operator== (other); }
    };

    /** Everything 0 or empty, DHCP on for the device and both Dante interfaces. */
    XDravikDeviceID() = default;
    ~XDravikDeviceID() override = default;

    //==============================================================================
    bool XloadXML (const juce::XmlElement& element) override;
    bool XwriteXMLElement (juce::OutputStream& stream) const override;
    bool XwriteXMLAttributes (juce::OutputStream& stream) const override;

    /** False unless the other record is a rack record too; then the base
        fields, PASSWORD0, both ports, MAIN_VER, both Dante interfaces, DNS,
        NTP, time zone, UPGRADING, sampling rate, the Dante card and every
        slot's card, type and version. The local password, LAST_RECALLED_PRESET,
        UNINIT, the sizes and hashes, SCHEDULER, CONTROLLER and the resource
        values do not take part. */
    bool XisEqual (const XDeviceID& other) const override;

    /** The base copy; then, from a rack record, the ports, passwords, versions,
        cards, Dante interfaces, DNS, time settings and the first seven
        resource values; unless keepPresetHashes is set also the sizes, hashes,
        SCHEDULER and CONTROLLER. LAST_RECALLED_PRESET, UNINIT, UPGRADING and
        the eighth resource value are never copied. */
    void XcopyFrom (const XDeviceID& other, bool keepPresetHashes) override;

    //==============================================================================
    void XsetControlPort (juce::uint32 port) noexcept          { controlPort = port; }
    juce::uint32 XgetControlPort() const noexcept              { return controlPort; }
    void XsetUpdatePort (juce::uint32 port) noexcept           { updatePort = port; }
    juce::uint32 XgetUpdatePort() const noexcept               { return updatePort; }

    /** MAIN_VER, the main board's firmware version. */
    void XsetMainVersion (const juce::String& text)            { mainVersion = text; }
    const juce::String& XgetMainVersion() const noexcept       { return mainVersion; }

    void XsetLastRecalledPreset (juce::uint8 value) noexcept   { lastRecalledPreset = value; }
    juce::uint8 XgetLastRecalledPreset() const noexcept        { return lastRecalledPreset; }
    void XsetUninit (juce::uint8 value) noexcept               { uninit = value; }
    juce::uint8 XgetUninit() const noexcept                    { return uninit; }

    void XsetSamplingRate (juce::int32 rate) noexcept          { samplingRate = rate; }
    juce::int32 XgetSamplingRate() const noexcept              { return samplingRate; }

    //==============================================================================
    /** The settings of Dante interface 0 or 1. The setter ignores other
        indexes; the getter answers fresh settings for them. */
    void XsetDanteInterface (int index, const XDanteInterfaceSettings& settings);
    const XDanteInterfaceSettings& XgetDanteInterface (int index) const noexcept override;

    /** Copies six MAC bytes of Dante interface 0 or 1; other indexes are ignored. */
    void XsetDanteMAC (int index, const juce::uint8* macBytes);

    /** The six MAC bytes of Dante interface 0 or 1; six zero bytes for other indexes. */
    const juce::uint8* XgetDanteMAC (int index) const noexcept;

    //==============================================================================
    /** CARD_DANTE: the Dante card fitted (0: none), and its type. */
    void XsetDanteCard (juce::int32 card) noexcept             { danteCard = card; }
    juce::int32 XgetDanteCard() const noexcept                 { return danteCard; }
    void XsetDanteCardType (juce::int32 type) noexcept         { danteCardType = type; }
    juce::int32 XgetDanteCardType() const noexcept             { return danteCardType; }

    /** The card fitted in a slot (0: empty). */
    void XsetCardValue (int slot, juce::int32 card) noexcept;
    juce::int32 XgetCardValue (int slot) const noexcept;

    /** The type of the card in a slot. */
    void XsetCardType (int slot, juce::int32 type) noexcept;
    juce::int32 XgetCardType (int slot) const noexcept;

    /** The firmware version text of the card in a slot. */
    void XsetCardVersion (int slot, const juce::String& text);
    juce::String XgetCardVersion (int slot) const;

    //==============================================================================
    void XsetNetlistSize (juce::uint32 size) noexcept          { design.netlistSize = size; }
    juce::uint32 XgetNetlistSize() const noexcept              { return design.netlistSize; }
    void XsetNetlistHash (const juce::String& hash)            { design.netlistHash = hash; }
    const juce::String& XgetNetlistHash() const noexcept       { return design.netlistHash; }
    void XsetSchematicSize (juce::uint32 size) noexcept        { design.schematicSize = size; }
    juce::uint32 XgetSchematicSize() const noexcept            { return design.schematicSize; }
    void XsetSchematicHash (const juce::String& hash)          { design.schematicHash = hash; }
    const juce::String& XgetSchematicHash() const noexcept     { return design.schematicHash; }

    /** SCHEDULER and SCH_HASH: the device's scheduler information. */
    void XsetScheduler (bool enabled) noexcept                 { scheduler = enabled; }
    bool XisScheduler() const noexcept                         { return scheduler; }
    void XsetSchedulerHash (const juce::String& hash)          { schedulerHash = hash; }
    const juce::String& XgetSchedulerHash() const noexcept     { return schedulerHash; }

    /** CONTROLLER and CTL_HASH: the device's controller information. */
    void XsetController (bool enabled) noexcept                { controller = enabled; }
    bool XisController() const noexcept                        { return controller; }
    void XsetControllerHash (const juce::String& hash)         { controllerHash = hash; }
    const juce::String& XgetControllerHash() const noexcept    { return controllerHash; }

    /** PRJ_HASH: the project backup file loaded into the device. */
    void XsetProjectHash (const juce::String& hash)            { projectHash = hash; }
    const juce::String& XgetProjectHash() const noexcept       { return projectHash; }

    /** LU_HASH: the touch-panel configuration file loaded into the device. */
    void XsetLumoraConfigHash (const juce::String& hash)       { lumoraConfigHash = hash; }
    const juce::String& XgetLumoraConfigHash() const noexcept  { return lumoraConfigHash; }

    //==============================================================================
    /** Replaces all eight resource values at once, as a resource-information
        read gives them. Never saved. */
    void XsetResourceValues (const juce::uint32 (&values)[XnumResourceValues]) noexcept;

    /** Resource value 0 to 7; 0 for other indexes. */
    juce::uint32 XgetResourceValue (int index) const noexcept;

private:
    static bool isSlot (int slot) noexcept { return juce::isPositiveAndBelow (slot, XnumCardSlots); }

    bool writeCardAttributes (juce::OutputStream& stream) const;

    //==============================================================================
    juce::uint32 controlPort = 0;
    juce::uint32 updatePort = 0;
    juce::uint8 lastRecalledPreset = 0;
    juce::uint8 uninit = 0;
    juce::int32 samplingRate = 0;
    juce::int32 danteCard = 0;
    juce::int32 cardValues[XnumCardSlots] = {};
    juce::String mainVersion;
    juce::String cardVersions[XnumCardSlots];
    juce::int32 danteCardType = 0;
    juce::int32 cardTypes[XnumCardSlots] = {};
    XDanteInterfaceSettings dante[XnumDanteInterfaces];
    LoadedDesign design;
    juce::uint32 resourceValues[XnumResourceValues] = {};     // transient
    bool scheduler = false;
    bool controller = false;
    juce::String schedulerHash, controllerHash, projectHash, lumoraConfigHash;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikDeviceID)
};
