/*
 * Compares, loads and saves three groups of identity fields held as XML attributes. A read passes
 * each field of its group through the attribute helpers, and a write emits them in a fixed order
 * joined with &&. The first refused write therefore ends the group with false, while attributes
 * already written stay in the stream.
 */
#include "identity/DeviceIDFieldGroups.h"

#include "identity/XDeviceIDAttributes.h"

#include <algorithm>

namespace Xml = XDeviceIDXml;

//==============================================================================
bool XDeviceID::DanteInterfaceAddresses::operator== (const DanteInterfaceAddresses& other) const noexcept
{
    return sameArrays (ip, other.ip)
        && sameArrays (gateway, other.gateway)
        && sameArrays (subnetMask, other.subnetMask)
        && dhcp == other.dhcp;
}

juce::String XDeviceID::DanteInterfaceAddresses::attributeName (const char* prefix, int index)
{
    // Attribute names count from one: index 0 with the prefix DANTE_IP_ gives DANTE_IP_1.
    return prefix + juce::String (index + 1);
}

void XDeviceID::DanteInterfaceAddresses::read (const juce::XmlElement& element, int index)
{
    readAddressAttribute (element, attributeName (Xml::danteIpPrefix, index), ip);
    readAddressAttribute (element, attributeName (Xml::danteGatewayPrefix, index), gateway);
    readAddressAttribute (element, attributeName (Xml::danteSubnetPrefix, index), subnetMask);
    // The cast keeps the low eight bits, so a stored 257 would load as 1.
    dhcp = (juce::uint8) readNumberAttribute (element, attributeName (Xml::danteDhcpPrefix, index));
}

bool XDeviceID::DanteInterfaceAddresses::write (juce::OutputStream& stream, int index) const
{
    // As an int the DHCP byte is written as a decimal number.
    return writeAttribute (stream, attributeName (Xml::danteIpPrefix, index), formatAddress (ip))
        && writeAttribute (stream, attributeName (Xml::danteGatewayPrefix, index), formatAddress (gateway))
        && writeAttribute (stream, attributeName (Xml::danteSubnetPrefix, index), formatAddress (subnetMask))
        && writeAttribute (stream, attributeName (Xml::danteDhcpPrefix, index), juce::String ((int) dhcp));
}

//==============================================================================
bool XDeviceID::TimeSettings::operator== (const TimeSettings& other) const noexcept
{
    return sameArrays (dnsIp, other.dnsIp)
        && ntp == other.ntp
        && timeZone == other.timeZone;
}

void XDeviceID::TimeSettings::setDNSServer (const juce::uint8* addressBytes)
{
    jassert (addressBytes != nullptr);

    // The assertion acts in debug builds; this test keeps a null pointer from being read in
    // release builds too.
    if (addressBytes != nullptr)
        std::copy (addressBytes, addressBytes + 4, dnsIp);
}

void XDeviceID::TimeSettings::read (const juce::XmlElement& element)
{
    readAddressAttribute (element, Xml::dnsIp, dnsIp);
    ntp = readFlagAttribute (element, Xml::ntp);
    timeZone = element.getStringAttribute (Xml::timeZone);
}

bool XDeviceID::TimeSettings::write (juce::OutputStream& stream) const
{
    if (! (writeAttribute (stream, Xml::dnsIp, formatAddress (dnsIp))
            && writeFlagAttribute (stream, Xml::ntp, ntp)))
        return false;

    // Leaving out an empty time zone counts as success, and a missing attribute loads as empty
    // text again.
    return timeZone.isEmpty() || writeTextAttribute (stream, Xml::timeZone, timeZone);
}

//==============================================================================
void XDeviceID::LoadedDesign::read (const juce::XmlElement& element)
{
    // The number is narrowed after reading, so sizes from 2^31 up to the 32-bit limit survive.
    netlistSize = (juce::uint32) readNumberAttribute (element, Xml::netlistSize);
    netlistHash = element.getStringAttribute (Xml::netlistHash);
    schematicSize = (juce::uint32) readNumberAttribute (element, Xml::schematicSize);
    schematicHash = element.getStringAttribute (Xml::schematicHash);
}

bool XDeviceID::LoadedDesign::write (juce::OutputStream& stream) const
{
    // Unlike the time zone, empty hashes are written as well. The sizes are plain digits and need
    // no entity encoding.
    return writeAttribute (stream, Xml::netlistSize, juce::String (netlistSize))
        && writeTextAttribute (stream, Xml::netlistHash, netlistHash)
        && writeAttribute (stream, Xml::schematicSize, juce::String (schematicSize))
        && writeTextAttribute (stream, Xml::schematicHash, schematicHash);
}
