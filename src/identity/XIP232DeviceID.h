#pragma once

#include "identity/XDeviceID.h"

/**
    The identity record of a serial bridge: a small device that carries a
    serial line over the network to a target address and port. Adds to
    XDeviceID the bridge's firmware version number and its text, the target
    address and port, the bridge's own port, its operating mode, baud rate and
    line-parameter code, and a configuration identifier with its type. The
    codes are those of the serial-bridge configuration datagram; the record
    stores them without interpreting them.

    The serial-bridge service fills it from a bridge's reply and reads it to
    configure one; the known-device list saves it as the element DEVICE_IP232.
    It is also reference-counted (count 0 when made), so a configuration can
    be handed on with a counted pointer.

    Saved to XML: every field added here except the two texts. Loading sets
    the version number only: the version text keeps what XsetVersionNumber
    last made of it.

    Ownership, thread and failure: as XDeviceID. The serial-bridge service
    hands its listeners a record it owns for the length of the call.
*/
class XIP232DeviceID : public XDeviceID,
                       public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XIP232DeviceID>;

    /** The model name every bridge starts with, as NAME and MODEL_NAME. */
    static constexpr const char* bridgeModelName = "IP232";

    /** Baud rate 115200, mode 2, line parameters 3, version number 0, DHCP
        off, NAME and MODEL_NAME the bridge's model name; everything else 0 or
        empty. */
    XIP232DeviceID();
    ~XIP232DeviceID() override = default;

    //==============================================================================
    bool XloadXML (const juce::XmlElement& element) override;
    bool XwriteXMLElement (juce::OutputStream& stream) const override;
    bool XwriteXMLAttributes (juce::OutputStream& stream) const override;

    /** False unless the other record is a bridge record too; then the base
        fields, the version number, the target address and port, the device
        port, mode, baud rate, line parameters, IP232_ID and IP232_IDTYPE. The
        two texts do not take part. */
    bool XisEqual (const XDeviceID& other) const override;

    /** The base copy; then, from a bridge record, every field added here
        (never the reference count). */
    void XcopyFrom (const XDeviceID& other, bool keepPresetHashes) override;

    /** The version text made from the version number (not VERSION). */
    juce::String XgetVersion() const override;

    //==============================================================================
    /** Stores the version number and sets the version text to its high four
        bits, ".", its low four bits, both in decimal (0x12 gives "1.2"). */
    void XsetVersionNumber (juce::uint8 number);
    juce::uint8 XgetVersionNumber() const noexcept             { return versionNumber; }

    /** Stores four target address bytes in dotted order and their dotted text. */
    void XsetTargetIP (const juce::uint8* addressBytes);
    const juce::uint8* XgetTargetIP() const noexcept           { return targetIp; }
    const juce::String& XgetTargetIPText() const noexcept      { return targetIpText; }

    void XsetTargetPort (juce::uint16 port) noexcept           { targetPort = port; }
    juce::uint16 XgetTargetPort() const noexcept               { return targetPort; }
    void XsetDevicePort (juce::uint16 port) noexcept           { devicePort = port; }
    juce::uint16 XgetDevicePort() const noexcept               { return devicePort; }
    void XsetIP232Mode (juce::uint8 mode) noexcept             { ip232Mode = mode; }
    juce::uint8 XgetIP232Mode() const noexcept                 { return ip232Mode; }
    void XsetBaudRate (juce::uint32 rate) noexcept             { baudRate = rate; }
    juce::uint32 XgetBaudRate() const noexcept                 { return baudRate; }
    void XsetIP232Param (juce::uint8 code) noexcept            { ip232Param = code; }
    juce::uint8 XgetIP232Param() const noexcept                { return ip232Param; }
    void XsetIP232ID (juce::uint16 value) noexcept             { ip232Id = value; }
    juce::uint16 XgetIP232ID() const noexcept                  { return ip232Id; }
    void XsetIP232IDType (juce::uint8 type) noexcept           { ip232IdType = type; }
    juce::uint8 XgetIP232IDType() const noexcept               { return ip232IdType; }

private:
    //==============================================================================
    juce::uint8 versionNumber = 0;
    juce::String versionText;
    juce::String targetIpText;
    juce::uint8 targetIp[4] = {};
    juce::uint16 targetPort = 0;
    juce::uint16 devicePort = 0;
    juce::uint8 ip232Mode = 2;
    juce::uint32 baudRate = 115200;
    juce::uint8 ip232Param = 3;
    juce::uint16 ip232Id = 0;
    juce::uint8 ip232IdType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XIP232DeviceID)
};
