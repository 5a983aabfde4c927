#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iterator>
#include <map>

/**
    The identity record of one device on the network: its 64-bit key, name,
    model, firmware version, network settings, the hash texts of the presets
    stored in it, and a little run-time state the views show (the status word
    the device last reported, local flags, and the progress of a local
    operation on the device).

    Each device family derives its own record and adds fields; every record is
    saved as one childless XML element whose attributes are its saved fields.
    Saved to XML: ID, NAME, MODEL_NAME, VERSION, MAC, IP, GATEWAY, SUBNET_MASK,
    DHCP and the preset hashes. Transient: the IP and broadcast texts, the
    broadcast bytes, the status word, the local flags and the progress.

    Addresses are held as four bytes in dotted order (byte 0 is the first number
    of the dotted text). The broadcast address is derived from IP and mask and
    recomputed whenever the IP address is set or the record is loaded.

    Ownership: a device proxy owns its record; the reader of the known-device
    list fills temporary ones. Records are not copyable; use XcopyFrom.

    Thread: the texts and the preset hashes sit behind a small lock of the
    record's own, and their getters return copies: a proxy hands its record to
    a service thread while a discovery report may merge into it. The numbers
    and address bytes have no lock; their owner serialises changes to them.

    Failure: the writers return false at the first write the stream refuses;
    loading never fails (malformed numbers read as 0 or their leading digits,
    malformed addresses as zero bytes). Nothing here logs.
*/
class XDeviceID
{
public:
    /** Preset numbers 0 to this - 1 can hold a hash. */
    static constexpr int XnumPresetHashes = 200;

    /** Bit 0 of the local flags: a local operation on the device is in progress. */
    static constexpr juce::uint32 XlocalOperationFlag = 0x1;

    /** A fresh record: everything 0 or empty, DHCP on, broadcast 255.255.255.255. */
    XDeviceID();

    //==============================================================================
    // Virtual operations, in the same slots in every family.

    virtual ~XDeviceID();

    /** Loads the record from an element by forwarding it to XloadXML. The
        system-device file is loaded through here, so the element is read with
        the rules of the record's own family whatever its name. */
    virtual bool XloadXMLElement (const juce::XmlElement& element) final;

    /** Reads the record's attributes from a parsed element (entities already
        decoded). Always succeeds; see the class notes for malformed values. */
    virtual bool XloadXML (const juce::XmlElement& element);

    /** Writes the whole element: a line feed, the opening tag with the
        attributes, ">", a line feed and the closing tag. False at the first
        refused write; what was written stays in the stream. */
    virtual bool XwriteXMLElement (juce::OutputStream& stream) const;

    /** Writes the attributes only, each as a blank, name, '=' and the quoted
        value. False at the first refused write. */
    virtual bool XwriteXMLAttributes (juce::OutputStream& stream) const;

    /** True when the identity-relevant fields equal those of the other record:
        ID, NAME, MODEL_NAME, VERSION, MAC, IP, gateway, mask and DHCP. */
    virtual bool XisEqual (const XDeviceID& other) const;

    /** Copies ID, the texts, the addresses (with their texts) and DHCP from
        the other record. Unless keepPresetHashes is set the preset hashes
        become a copy of the other's. Status word, local flags and progress are
        never copied. Copying a record onto itself changes nothing. */
    virtual void XcopyFrom (const XDeviceID& other, bool keepPresetHashes);

    /** The version text shown to the user: VERSION here. */
    virtual juce::String XgetVersion() const;

    //==============================================================================
    void XsetID (juce::uint64 newID) noexcept                 { id = newID; }
    /** The most bytes of a device name the record keeps: the rack protocol's
        text frames give no field size of their own. A longest-possible list
        of such names still fits the known-device list's bound. */
    static constexpr size_t maxNameBytes = 255;

    /** The name is kept as the known-device list will store it: the control
        characters but tab, line feed and carriage return (DEL and the C1
        controls too) become U+FFFD, then it is held to
        maxNameBytes of UTF-8 (cut between characters). It comes from the
        device, from the network. */
    void XsetName (const juce::String& newName)               { setText (name, boundName (newName)); }
    void XsetModelName (const juce::String& newModelName)     { setText (modelName, newModelName); }
    void XsetVersion (const juce::String& newVersion)         { setText (version, newVersion); }
    void XsetDHCP (bool useDHCP) noexcept                     { dhcp = useDHCP ? 1 : 0; }

    /** Copies six MAC bytes, first byte first. */
    void XsetMACAddress (const juce::uint8* macBytes);

    /** Stores four address bytes in dotted order, sets the IP text to their
        dotted form and recomputes the broadcast address. */
    void XsetIPAddress (const juce::uint8* addressBytes);

    /** Stores four gateway bytes in dotted order; nothing else changes. */
    void XsetGateway (const juce::uint8* addressBytes);

    /** Stores four mask bytes in dotted order and recomputes the broadcast
        address. */
    void XsetSubnetMask (const juce::uint8* addressBytes);

    /** Recomputes the broadcast bytes, (IP AND mask) OR (NOT mask) byte by
        byte, and their dotted text. */
    void xupdateBroadcastAddress();

    //==============================================================================
    /** Stores a hash text for a preset number 0-199; other numbers are ignored. */
    void XsetPresetHash (int presetNumber, const juce::String& hashText);

    /** The hash text of a preset, or "" when it has none. */
    juce::String XgetPresetHash (int presetNumber) const;

    /** Forgets every preset hash. */
    void XclearPresetHashes();

    //==============================================================================
    /** Marks a local operation as running and stores its progress (0.0-1.0) and text. */
    void XsetProgress (double fraction, const juce::String& text);

    /** Marks the local operation as finished: flag cleared, fraction 0, text empty. */
    void XclearProgress();

    double XgetProgress() const noexcept                      { return progress; }
    juce::String XgetProgressText() const                     { return getText (progressText); }

    //==============================================================================
    /** The status word as the device last reported it; its bits belong to the
        device protocols and are not interpreted here. */
    juce::uint32 XgetStatusWord() const noexcept              { return statusWord; }
    void XsetStatusWord (juce::uint32 newStatusWord) noexcept { statusWord = newStatusWord; }

    /** True when bit bitIndex (0-31) of the status word is set. */
    bool XisStatusBitSet (int bitIndex) const noexcept;

    /** The local flags, kept by the proxies (see XlocalOperationFlag). */
    juce::uint32 XgetLocalFlags() const noexcept              { return localFlags; }
    void XsetLocalFlags (juce::uint32 newFlags) noexcept      { localFlags = newFlags; }

    //==============================================================================
    /** True when the IP text equals ipAddressText, the dotted gateway
        gatewayText and the dotted mask maskText (exact comparisons), and DHCP
        equals useDHCP. */
    bool XisNetworkConfigEqual (const juce::String& ipAddressText, const juce::String& gatewayText,
                                const juce::String& maskText, bool useDHCP) const;

    //==============================================================================
    juce::uint64 XgetID() const noexcept                      { return id; }
    juce::String XgetName() const                             { return getText (name); }
    juce::String XgetModelName() const                        { return getText (modelName); }
    juce::String XgetIPAddressText() const                    { return getText (ipText); }
    juce::String XgetBroadcastAddressText() const             { return getText (broadcastText); }
    const juce::uint8* XgetMACAddress() const noexcept        { return mac; }
    const juce::uint8* XgetIPAddress() const noexcept         { return ip; }
    const juce::uint8* XgetGateway() const noexcept           { return gateway; }
    const juce::uint8* XgetSubnetMask() const noexcept        { return subnetMask; }
    const juce::uint8* XgetBroadcastAddress() const noexcept  { return broadcast; }
    bool XisDHCP() const noexcept                             { return dhcp != 0; }

    //==============================================================================
    // Field groups that the rack and compact records both hold; defined in
    // DeviceIDFieldGroups.h.

    struct DanteInterfaceAddresses;

protected:
    struct TimeSettings;
    struct LoadedDesign;

    //==============================================================================
    // The text forms shared by every family's element.

    /** Writes the element with the given name around XwriteXMLAttributes. */
    bool writeElement (juce::OutputStream& stream, const char* elementName) const;

    /** Writes one attribute: blank, name, '=', the value in double quotes.
        The value goes out as given; encode free texts first. */
    static bool writeAttribute (juce::OutputStream& stream, const juce::String& attributeName,
                                const juce::String& value);

    /** Writes a free text attribute with its XML special characters encoded. */
    static bool writeTextAttribute (juce::OutputStream& stream, const juce::String& attributeName,
                                    const juce::String& text);

    /** Writes "TRUE" or "FALSE". */
    static bool writeFlagAttribute (juce::OutputStream& stream, const juce::String& attributeName, bool flag);

    /** The dotted text of four address bytes held in dotted order. */
    static juce::String formatAddress (const juce::uint8* addressBytes);

    /** A decimal attribute: leading blanks and a sign accepted, reading stops
        at the first non-digit, 0 without digits or when the attribute is
        absent; values beyond 64 bits saturate. Callers keep the low bits that
        fit their field. */
    static juce::int64 readNumberAttribute (const juce::XmlElement& element, const juce::String& attributeName);

    /** A decimal attribute read as ID is: like readNumberAttribute, but a
        value up to 2^64 - 1 comes back as itself rather than saturating at
        the signed maximum, so what the writers put out as an unsigned 64-bit
        decimal reads back unchanged. A negative text keeps its
        two's-complement bits. */
    static juce::uint64 readUnsignedNumberAttribute (const juce::XmlElement& element, const juce::String& attributeName);

    /** A decimal text read as readUnsignedNumberAttribute reads an attribute's. */
    static juce::uint64 readUnsignedNumber (const juce::String& text);

    /** True exactly when the attribute reads "TRUE". */
    static bool readFlagAttribute (const juce::XmlElement& element, const juce::String& attributeName);

    /** Parses a dotted address attribute into four bytes; zero bytes when it
        is absent or malformed. */
    static void readAddressAttribute (const juce::XmlElement& element, const juce::String& attributeName,
                                      juce::uint8* addressBytes);

    /** Whether two arrays of the same size hold the same values (address
        bytes, per-slot and per-interface fields). */
    template <typename Array>
    static bool sameArrays (const Array& a, const Array& b)
    {
        return std::equal (std::begin (a), std::end (a), std::begin (b));
    }

private:
    static juce::String boundName (const juce::String& text);

    juce::String getText (const juce::String& field) const
    {
        const juce::SpinLock::ScopedLockType guard (textLock);
        return field;
    }

    void setText (juce::String& field, const juce::String& newText)
    {
        const juce::SpinLock::ScopedLockType guard (textLock);
        field = newText;
    }

    //==============================================================================
    mutable juce::SpinLock textLock;            // guards the texts and presetHashes
    juce::uint64 id = 0;
    juce::String name, modelName, version;
    juce::String ipText;                        // transient, follows ip
    juce::String broadcastText;                 // transient, follows broadcast
    juce::uint8 mac[6] = {};
    juce::uint8 ip[4] = {};
    juce::uint8 gateway[4] = {};
    juce::uint8 subnetMask[4] = {};
    juce::uint8 broadcast[4] = { 255, 255, 255, 255 };
    juce::uint8 dhcp = 1;
    std::map<int, juce::String> presetHashes;   // keys 0-199 only
    juce::uint32 statusWord = 0;                // transient
    juce::uint32 localFlags = 0;                // transient
    juce::String progressText;                  // transient
    double progress = 0.0;                      // transient

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceID)
};
