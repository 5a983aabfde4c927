/*
 * Holds the settings of a serial bridge on top of the base device record and moves them between
 * memory, XML and other records. Loading, writing, comparing and copying each run the base class's
 * version first and then handle the bridge fields, so a field added here has to be added to all
 * four. Two texts are kept beside the numbers they are made from: XsetVersionNumber makes the
 * version text, while XsetTargetIP and XloadXML make the address text.
 */
#include "identity/XIP232DeviceID.h"

#include "identity/XDeviceIDAttributes.h"

#include <algorithm>
#include <iterator>

// The remaining defaults come from the member initialisers. The version text starts empty, not
// "0.0", until XsetVersionNumber is called.
XIP232DeviceID::XIP232DeviceID()
{
    XsetName (bridgeModelName);
    XsetModelName (bridgeModelName);
    XsetDHCP (false);
}

//==============================================================================
bool XIP232DeviceID::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XDeviceIDXml;

    // When the base class refuses the element, the bridge fields keep their earlier values.
    if (! XDeviceID::XloadXML (element))
        return false;

    // The number only: the text stays what XsetVersionNumber last made.
    versionNumber = (juce::uint8) readNumberAttribute (element, Xml::ip232Version);

    readAddressAttribute (element, Xml::targetIp, targetIp);

    // Numbers keep the low bits that fit their field (DEVICE_PORT -15536 reads as 50000).
    targetPort = (juce::uint16) readNumberAttribute (element, Xml::targetPort);
    devicePort = (juce::uint16) readNumberAttribute (element, Xml::devicePort);
    ip232Mode = (juce::uint8) readNumberAttribute (element, Xml::ip232Mode);
    baudRate = (juce::uint32) readNumberAttribute (element, Xml::baudRate);
    ip232Param = (juce::uint8) readNumberAttribute (element, Xml::ip232Param);
    ip232Id = (juce::uint16) readNumberAttribute (element, Xml::ip232Id);
    ip232IdType = (juce::uint8) readNumberAttribute (element, Xml::ip232IdType);

    // The address text is not saved, so it is rebuilt from the bytes to keep both getters in
    // agreement.
    targetIpText = formatAddress (targetIp);
    return true;
}

bool XIP232DeviceID::XwriteXMLElement (juce::OutputStream& stream) const
{
    return writeElement (stream, XDeviceIDXml::ip232DeviceElement);
}

bool XIP232DeviceID::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    // The chain stops at the first failed write, so a false result can leave some attributes
    // already in the stream.
    return XDeviceID::XwriteXMLAttributes (stream)
        && writeAttribute (stream, Xml::ip232Version, juce::String ((int) versionNumber))
        && writeAttribute (stream, Xml::targetIp, formatAddress (targetIp))
        && writeAttribute (stream, Xml::targetPort, juce::String ((int) targetPort))
        && writeAttribute (stream, Xml::devicePort, juce::String ((int) devicePort))
        && writeAttribute (stream, Xml::ip232Mode, juce::String ((int) ip232Mode))
        && writeAttribute (stream, Xml::baudRate, juce::String (baudRate))
        && writeAttribute (stream, Xml::ip232Param, juce::String ((int) ip232Param))
        && writeAttribute (stream, Xml::ip232Id, juce::String ((int) ip232Id))
        && writeAttribute (stream, Xml::ip232IdType, juce::String ((int) ip232IdType));
}

bool XIP232DeviceID::XisEqual (const XDeviceID& other) const
{
    const auto* bridge = dynamic_cast<const XIP232DeviceID*> (&other);

    // The cast gives null for a record of another kind, which therefore never equals a bridge.
    if (bridge == nullptr || ! XDeviceID::XisEqual (other))
        return false;

    return versionNumber == bridge->versionNumber
        && sameArrays (targetIp, bridge->targetIp)
        && targetPort == bridge->targetPort
        && devicePort == bridge->devicePort
        && ip232Mode == bridge->ip232Mode
        && baudRate == bridge->baudRate
        && ip232Param == bridge->ip232Param
        && ip232Id == bridge->ip232Id
        && ip232IdType == bridge->ip232IdType;
}

void XIP232DeviceID::XcopyFrom (const XDeviceID& other, bool keepPresetHashes)
{
    XDeviceID::XcopyFrom (other, keepPresetHashes);

    const auto* bridge = dynamic_cast<const XIP232DeviceID*> (&other);

    // The base fields are already copied here, even from a record that is not a bridge. Copying
    // onto itself ends here too, because std::copy must not write into its own source range.
    if (bridge == nullptr || bridge == this)
        return;

    versionNumber = bridge->versionNumber;
    // Copied rather than rebuilt from the number, since after a load the text may belong to an
    // earlier number.
    versionText = bridge->versionText;
    std::copy (std::begin (bridge->targetIp), std::end (bridge->targetIp), targetIp);
    targetIpText = bridge->targetIpText;
    targetPort = bridge->targetPort;
    devicePort = bridge->devicePort;
    ip232Mode = bridge->ip232Mode;
    baudRate = bridge->baudRate;
    ip232Param = bridge->ip232Param;
    ip232Id = bridge->ip232Id;
    ip232IdType = bridge->ip232IdType;
}

juce::String XIP232DeviceID::XgetVersion() const
{
    return versionText;
}

//==============================================================================
void XIP232DeviceID::XsetVersionNumber (juce::uint8 number)
{
    versionNumber = number;
    // Each half is printed in decimal, so a half can take two digits: 0xA3 gives 10 and 3, hence
    // "10.3".
    versionText = juce::String (number >> 4) + "." + juce::String (number & 0x0F);
}

void XIP232DeviceID::XsetTargetIP (const juce::uint8* addressBytes)
{
    jassert (addressBytes != nullptr);

    // A null address leaves both the bytes and their text as they were; otherwise four bytes must
    // be readable.
    if (addressBytes == nullptr)
        return;

    std::copy (addressBytes, addressBytes + 4, targetIp);
    targetIpText = formatAddress (targetIp);
}
