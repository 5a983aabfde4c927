#pragma once

#include "identity/XDeviceID.h"

/**
    The identity record of a device on the Dante audio network: a Dante device
    of its own, or the Dante card of a rack box. Adds to XDeviceID what the
    Dante control layer learns of the device: manufacturer and model
    identifiers, vendor, product and model texts, software and firmware
    versions, the sample rate and encoding in use with the lists of those
    offered, a capability mask, two clock flags, the channel counts, and the
    network settings of up to two network interfaces.

    The Dante device proxy owns one and keeps it up to date; the known-device
    list saves it as the element DEVICE_DANTE and brings devices of the
    previous run back from temporary ones.

    Saved to XML: every field added here; the identifiers only when not 0,
    the texts only when not empty, the clock flags only when set, and the
    settings only of the interfaces below DANTE_NUM_INTERFACE. That count is
    kept to 0, 1 or 2 however it is set or loaded, so nothing reads or writes
    past the two interfaces the record holds.

    Interfaces are numbered 0 and 1, here and in the attribute names. The
    per-interface accessors refuse any other number with an error line
    ("XDanteDeviceID->" + operation + ": Invalid interface Number " + number):
    a refused setter changes nothing, a refused byte getter answers null and
    a refused XgetDanteDeviceDHCP false.

    Ownership, thread and failure: as XDeviceID (this one logs only the
    refused interface numbers).
*/
class XDanteDeviceID : public XDeviceID
{
public:
    static constexpr int XnumDanteInterfaces = 2;

    /** Everything 0, false or empty, both interface DHCP flags off; the base
        record's defaults. */
    XDanteDeviceID() = default;
    ~XDanteDeviceID() override = default;

    //==============================================================================
    bool XloadXML (const juce::XmlElement& element) override;
    bool XwriteXMLElement (juce::OutputStream& stream) const override;
    bool XwriteXMLAttributes (juce::OutputStream& stream) const override;

    /** False unless the other record is a Dante record too; then the base
        fields, the channel and interface counts, the six texts, sample rate,
        encoding, capability mask, both clock flags and the settings of the
        interfaces below the count. The two identifiers, the two lists and
        interfaces at or above the count do not take part. */
    bool XisEqual (const XDeviceID& other) const override;

    /** The base copy; then, from a Dante record, everything added here but
        the two identifiers (the target keeps its own) and the settings of
        interfaces at or above the copied count. */
    void XcopyFrom (const XDeviceID& other, bool keepPresetHashes) override;

    //==============================================================================
    // Interface 0 or 1 only; see the class notes for other numbers.

    void XsetDanteDeviceMac (int interfaceNumber, const juce::uint8* macBytes);
    void XsetDanteDeviceIP (int interfaceNumber, const juce::uint8* addressBytes);
    void XsetDanteDeviceSubnetMask (int interfaceNumber, const juce::uint8* addressBytes);
    void XsetDanteDeviceGateway (int interfaceNumber, const juce::uint8* addressBytes);
    void XsetDanteDeviceDNS (int interfaceNumber, const juce::uint8* addressBytes);
    void XsetDanteDeviceDHCP (int interfaceNumber, bool useDHCP);

    /** Six MAC bytes, first byte first. */
    const juce::uint8* XgetDanteDeviceMac (int interfaceNumber) const;

    /** Four address bytes each, in dotted order. */
    const juce::uint8* XgetDanteDeviceIP (int interfaceNumber) const;
    const juce::uint8* XgetDanteDeviceSubnetMask (int interfaceNumber) const;
    const juce::uint8* XgetDanteDeviceGateway (int interfaceNumber) const;
    const juce::uint8* XgetDanteDeviceDNS (int interfaceNumber) const;

    bool XgetDanteDeviceDHCP (int interfaceNumber) const;

    //==============================================================================
    /** 0 means none reported. */
    void XsetDanteManufacturerID (juce::uint64 value) noexcept     { manufacturerId = value; }
    juce::uint64 XgetDanteManufacturerID() const noexcept          { return manufacturerId; }
    void XsetDanteModelID (juce::uint64 value) noexcept            { modelId = value; }
    juce::uint64 XgetDanteModelID() const noexcept                 { return modelId; }

    void XsetDanteVendorName (const juce::String& text)            { vendorName = text; }
    const juce::String& XgetDanteVendorName() const noexcept       { return vendorName; }
    void XsetDanteProductType (const juce::String& text)           { productType = text; }
    const juce::String& XgetDanteProductType() const noexcept      { return productType; }
    void XsetDanteProductVersion (const juce::String& text)        { productVersion = text; }
    const juce::String& XgetDanteProductVersion() const noexcept   { return productVersion; }
    /** DANTE_MODEL_NAME, apart from the base record's MODEL_NAME. */
    void XsetDanteModelName (const juce::String& text)             { danteModelName = text; }
    const juce::String& XgetDanteModelName() const noexcept        { return danteModelName; }
    void XsetDanteSoftwareVersion (const juce::String& text)       { softwareVersion = text; }
    const juce::String& XgetDanteSoftwareVersion() const noexcept  { return softwareVersion; }
    void XsetDanteFirmwareVersion (const juce::String& text)       { firmwareVersion = text; }
    const juce::String& XgetDanteFirmwareVersion() const noexcept  { return firmwareVersion; }

    //==============================================================================
    void XsetDanteSampleRate (juce::uint64 rate) noexcept          { currentSampleRate = rate; }
    juce::uint64 XgetDanteSampleRate() const noexcept              { return currentSampleRate; }
    void XsetDanteEncoding (juce::uint64 encoding) noexcept        { currentEncoding = encoding; }
    juce::uint64 XgetDanteEncoding() const noexcept                { return currentEncoding; }

    /** The lists replace the record's with a copy, in the order given. */
    void XsetDanteAvailableSampleRates (const juce::Array<juce::uint64>& rates) { availableSampleRates = rates; }
    const juce::Array<juce::uint64>& XgetDanteAvailableSampleRates() const noexcept { return availableSampleRates; }
    void XsetDanteAvailableEncodings (const juce::Array<juce::uint64>& encodings) { availableEncodings = encodings; }
    const juce::Array<juce::uint64>& XgetDanteAvailableEncodings() const noexcept { return availableEncodings; }

    /** Capability bits as reported; not interpreted here. */
    void XsetDanteCapabilityMask (juce::uint32 mask) noexcept      { capabilityMask = mask; }
    juce::uint32 XgetDanteCapabilityMask() const noexcept          { return capabilityMask; }

    void XsetDanteClockPreferredMaster (bool preferred) noexcept   { clockPreferredMaster = preferred; }
    bool XisDanteClockPreferredMaster() const noexcept             { return clockPreferredMaster; }
    void XsetDanteClockSlaveOnly (bool slaveOnly) noexcept         { clockSlaveOnly = slaveOnly; }
    bool XisDanteClockSlaveOnly() const noexcept                   { return clockSlaveOnly; }

    void XsetDanteNumIn (juce::int32 count) noexcept               { numIn = count; }
    juce::int32 XgetDanteNumIn() const noexcept                    { return numIn; }
    void XsetDanteNumOut (juce::int32 count) noexcept              { numOut = count; }
    juce::int32 XgetDanteNumOut() const noexcept                   { return numOut; }

    /** The number of interfaces in use, kept to 0-2. */
    void XsetDanteNumInterface (juce::int32 count) noexcept;
    juce::int32 XgetDanteNumInterface() const noexcept             { return numInterfaces; }

private:
    /** The settings of one network interface; addresses in dotted order. */
    struct InterfaceSettings
    {
        juce::uint8 mac[6] = {};
        juce::uint8 ip[4] = {};
        juce::uint8 subnetMask[4] = {};
        juce::uint8 gateway[4] = {};
        juce::uint8 dns[4] = {};
        bool dhcp = false;

        bool operator== (const InterfaceSettings& other) const noexcept;
    };

    /** The interface, or null after logging the refusal for the operation. */
    InterfaceSettings* interfaceFor (int interfaceNumber, const char* operation);
    const InterfaceSettings* interfaceFor (int interfaceNumber, const char* operation) const;

    /** Copies bytes into one byte field (MAC or an address) of the interface;
        a refused number or null bytes change nothing. */
    template <size_t size>
    void setInterfaceBytes (int interfaceNumber, const char* operation,
                            juce::uint8 (InterfaceSettings::*field)[size], const juce::uint8* bytes);

    /** One byte field of the interface; null for a refused number. */
    template <size_t size>
    const juce::uint8* getInterfaceBytes (int interfaceNumber, const char* operation,
                                          juce::uint8 (InterfaceSettings::*field)[size]) const;

    bool writeInterfaceAttributes (juce::OutputStream& stream, int interfaceNumber) const;
    void readInterfaceAttributes (const juce::XmlElement& element, int interfaceNumber);

    /** The numbers of a list attribute: blanks, tabs and line ends each end
        one, and an empty one reads as 0; an empty text gives no number. */
    static juce::Array<juce::uint64> readValueList (const juce::String& text);

    //==============================================================================
    juce::uint64 manufacturerId = 0, modelId = 0;
    juce::String vendorName, productType, productVersion, danteModelName, softwareVersion, firmwareVersion;
    juce::uint64 currentSampleRate = 0;
    juce::Array<juce::uint64> availableSampleRates;
    juce::uint64 currentEncoding = 0;
    juce::Array<juce::uint64> availableEncodings;
    juce::uint32 capabilityMask = 0;
    bool clockPreferredMaster = false, clockSlaveOnly = false;
    juce::int32 numIn = 0, numOut = 0;
    juce::int32 numInterfaces = 0;      // 0-2
    InterfaceSettings interfaces[XnumDanteInterfaces];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceID)
};
