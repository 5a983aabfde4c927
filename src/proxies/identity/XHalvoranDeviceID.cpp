/*
 * Loads, writes, compares and copies the compact-family identity record, with the base record
 * handling its own fields before this class turns to the ones it adds. Loading converts XML
 * attributes into fixed-width fields and writing converts them back to text, so a stored field
 * needs a matching line in both. Comparison and copying each keep their own list of fields, and
 * the lists differ, so a new field has to be considered for each one. The Dante settings are an
 * array by interface index, which the accessors check.
 */
#include "proxies/identity/XHalvoranDeviceID.h"

#include "proxies/identity/XDeviceIDAttributes.h"

#include <algorithm>
#include <iterator>

namespace
{
    // Attribute names of Dante interface index 0 end in "_1", of index 1 in "_2".
    juce::String danteAttributeName (const char* prefix, int index)
    {
        return prefix + juce::String (index + 1);
    }

    bool isValidDanteIndex (int index)
    {
        return index >= 0 && index < XHalvoranDeviceID::XnumDanteInterfaces;
    }
}

//==============================================================================
bool XHalvoranDeviceID::XDanteInterfaceSettings::operator== (const XDanteInterfaceSettings& other) const noexcept
{
    // The addresses are plain arrays, for which == would compare pointers, so they are compared
    // byte by byte. XisEqual relies on this operator when it compares the Dante arrays.
    return std::equal (std::begin (ip), std::end (ip), std::begin (other.ip))
        && std::equal (std::begin (gateway), std::end (gateway), std::begin (other.gateway))
        && std::equal (std::begin (subnetMask), std::end (subnetMask), std::begin (other.subnetMask))
        && dhcp == other.dhcp;
}

//==============================================================================
bool XHalvoranDeviceID::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XDeviceIDXml;

    // When the base record refuses the element, the fields of this class keep their earlier
    // values.
    if (! XDeviceID::XloadXML (element))
        return false;

    localPassword = element.getStringAttribute (Xml::localPassword);
    password = element.getStringAttribute (Xml::password);

    // Numbers keep the low bits that fit their field (BOOT_ID 70000 reads as 4464).
    bootId             = (juce::uint16) readNumberAttribute (element, Xml::bootId);
    // Single-byte fields wrap at 256: a stored 300 reads as 44.
    analogId           = (juce::uint8)  readNumberAttribute (element, Xml::analogId);
    analogVersion      = (juce::uint8)  readNumberAttribute (element, Xml::analogVersion);
    panelId            = (juce::uint8)  readNumberAttribute (element, Xml::panelId);
    panelVersion       = (juce::uint8)  readNumberAttribute (element, Xml::panelVersion);
    lastRecalledPreset = (juce::uint8)  readNumberAttribute (element, Xml::lastRecalledPreset);
    uninit             = (juce::uint8)  readNumberAttribute (element, Xml::uninitialised);

    for (int i = 0; i < XnumDanteInterfaces; ++i)
    {
        auto& settings = dante[i];
        readAddressAttribute (element, danteAttributeName (Xml::danteIpPrefix, i), settings.ip);
        readAddressAttribute (element, danteAttributeName (Xml::danteGatewayPrefix, i), settings.gateway);
        readAddressAttribute (element, danteAttributeName (Xml::danteSubnetPrefix, i), settings.subnetMask);
        // Stored as a number and not as TRUE or FALSE, so it is read with the number reader,
        // unlike NTP below.
        settings.dhcp = (juce::uint8) readNumberAttribute (element, danteAttributeName (Xml::danteDhcpPrefix, i));
    }

    readAddressAttribute (element, Xml::dnsIp, dnsIp);
    ntp = readFlagAttribute (element, Xml::ntp);
    timeZone = element.getStringAttribute (Xml::timeZone);
    consoleApp = (juce::int32) readNumberAttribute (element, Xml::consoleApp);

    netlistSize = (juce::uint32) readNumberAttribute (element, Xml::netlistSize);
    netlistHash = element.getStringAttribute (Xml::netlistHash);
    schematicSize = (juce::uint32) readNumberAttribute (element, Xml::schematicSize);
    schematicHash = element.getStringAttribute (Xml::schematicHash);

    firmwareUpgrade = readFlagAttribute (element, Xml::firmwareUpgrade);
    upgrading = readFlagAttribute (element, Xml::upgrading);
    // Once the base record has loaded, no attribute read here can make the load fail.
    return true;
}

bool XHalvoranDeviceID::XwriteXMLElement (juce::OutputStream& stream) const
{
    return writeElement (stream, XDeviceIDXml::halvoranDeviceElement);
}

bool XHalvoranDeviceID::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    // Every write is checked and the first failure returns false. Attributes written before it are
    // already in the stream, so after a false result the output is incomplete and must not be kept
    // as a record.
    if (! XDeviceID::XwriteXMLAttributes (stream))
        return false;

    // An empty password gets no attribute. Loading gives the same result, since getStringAttribute
    // returns an empty string for a missing attribute.
    if (localPassword.isNotEmpty() && ! writeTextAttribute (stream, Xml::localPassword, localPassword))
        return false;

    if (password.isNotEmpty() && ! writeTextAttribute (stream, Xml::password, password))
        return false;

    // The && chain fixes the order of the attributes and stops at the first write that fails.
    if (! (writeAttribute (stream, Xml::bootId, juce::String ((int) bootId))
            && writeAttribute (stream, Xml::analogId, juce::String ((int) analogId))
            && writeAttribute (stream, Xml::analogVersion, juce::String ((int) analogVersion))
            && writeAttribute (stream, Xml::panelId, juce::String ((int) panelId))
            && writeAttribute (stream, Xml::panelVersion, juce::String ((int) panelVersion))
            && writeAttribute (stream, Xml::lastRecalledPreset, juce::String ((int) lastRecalledPreset))
            && writeAttribute (stream, Xml::uninitialised, juce::String ((int) uninit))))
        return false;

    for (int i = 0; i < XnumDanteInterfaces; ++i)
    {
        const auto& settings = dante[i];

        // Index 0 writes DANTE_IP_1, DANTE_GATEWAY_1, DANTE_SUBNET_1 and DANTE_DHCP_1, then index
        // 1 writes the same four ending in 2. The names come from the same helper as in XloadXML,
        // which keeps both sides matched.
        if (! (writeAttribute (stream, danteAttributeName (Xml::danteIpPrefix, i), formatAddress (settings.ip))
                && writeAttribute (stream, danteAttributeName (Xml::danteGatewayPrefix, i), formatAddress (settings.gateway))
                && writeAttribute (stream, danteAttributeName (Xml::danteSubnetPrefix, i), formatAddress (settings.subnetMask))
                && writeAttribute (stream, danteAttributeName (Xml::danteDhcpPrefix, i), juce::String ((int) settings.dhcp))))
            return false;
    }

    if (! (writeAttribute (stream, Xml::dnsIp, formatAddress (dnsIp))
            && writeFlagAttribute (stream, Xml::ntp, ntp)))
        return false;

    if (timeZone.isNotEmpty() && ! writeTextAttribute (stream, Xml::timeZone, timeZone))
        return false;

    // The two hashes are written even when empty, unlike the passwords and the time zone.
    if (! (writeAttribute (stream, Xml::consoleApp, juce::String (consoleApp))
            && writeAttribute (stream, Xml::netlistSize, juce::String (netlistSize))
            && writeTextAttribute (stream, Xml::netlistHash, netlistHash)
            && writeAttribute (stream, Xml::schematicSize, juce::String (schematicSize))
            && writeTextAttribute (stream, Xml::schematicHash, schematicHash)))
        return false;

    // This flag and the next appear only when set. As only TRUE reads as true, a record without
    // them loads with both off.
    if (firmwareUpgrade && ! writeFlagAttribute (stream, Xml::firmwareUpgrade, true))
        return false;

    if (upgrading && ! writeFlagAttribute (stream, Xml::upgrading, true))
        return false;

    return true;
}

// False for a record of another family. The local password, last recalled preset, UNINIT value,
// panel trailing bytes and the netlist and schematic sizes and hashes are not compared here, so a
// change in those alone does not make two records differ through this class's fields.
bool XHalvoranDeviceID::XisEqual (const XDeviceID& other) const
{
    const auto* compact = dynamic_cast<const XHalvoranDeviceID*> (&other);

    if (compact == nullptr || ! XDeviceID::XisEqual (other))
        return false;

    return password == compact->password
        && bootId == compact->bootId
        && analogId == compact->analogId
        && analogVersion == compact->analogVersion
        && panelId == compact->panelId
        && panelVersion == compact->panelVersion
        && std::equal (std::begin (dante), std::end (dante), std::begin (compact->dante))
        && std::equal (std::begin (dnsIp), std::end (dnsIp), std::begin (compact->dnsIp))
        && ntp == compact->ntp
        && timeZone == compact->timeZone
        && consoleApp == compact->consoleApp
        && firmwareUpgrade == compact->firmwareUpgrade
        && upgrading == compact->upgrading;
}

void XHalvoranDeviceID::XcopyFrom (const XDeviceID& other, bool keepPresetHashes)
{
    // Runs whatever the family of the other record, so a record of another family still passes on
    // the base fields. The preset hash choice matters only to this call.
    XDeviceID::XcopyFrom (other, keepPresetHashes);

    const auto* compact = dynamic_cast<const XHalvoranDeviceID*> (&other);

    // Copying from itself stops here, which also keeps std::copy below from being given a source
    // and destination that are the same array.
    if (compact == nullptr || compact == this)
        return;

    localPassword = compact->localPassword;
    password = compact->password;
    bootId = compact->bootId;
    analogId = compact->analogId;
    analogVersion = compact->analogVersion;
    panelId = compact->panelId;
    panelVersion = compact->panelVersion;
    lastRecalledPreset = compact->lastRecalledPreset;
    uninit = compact->uninit;
    std::copy (std::begin (compact->dante), std::end (compact->dante), dante);
    std::copy (std::begin (compact->dnsIp), std::end (compact->dnsIp), dnsIp);
    ntp = compact->ntp;
    timeZone = compact->timeZone;
    consoleApp = compact->consoleApp;

    // Unlike the rack record, sizes and hashes follow whatever the flag says.
    netlistSize = compact->netlistSize;
    netlistHash = compact->netlistHash;
    schematicSize = compact->schematicSize;
    schematicHash = compact->schematicHash;

    firmwareUpgrade = compact->firmwareUpgrade;
    upgrading = compact->upgrading;
}

//==============================================================================
void XHalvoranDeviceID::XsetDanteInterface (int index, const XDanteInterfaceSettings& settings)
{
    if (isValidDanteIndex (index))
        dante[index] = settings;
}

const XHalvoranDeviceID::XDanteInterfaceSettings& XHalvoranDeviceID::XgetDanteInterface (int index) const
{
    // The method returns a reference, so a bad index needs an object that outlives the call; all
    // such calls share this default one.
    static const XDanteInterfaceSettings freshSettings;
    return isValidDanteIndex (index) ? dante[index] : freshSettings;
}

// The two bytes live in memory only: loading, writing, comparing and copying the record all pass
// them by. Any index but 0 or 1 is ignored.
void XHalvoranDeviceID::setPanelTrailingByte (int index, juce::uint8 value) noexcept
{
    if (index == 0 || index == 1)
        panelTrailingBytes[index] = value;
}

juce::uint8 XHalvoranDeviceID::getPanelTrailingByte (int index) const noexcept
{
    // A 0 can be a stored value or the answer to a bad index.
    return index == 0 || index == 1 ? panelTrailingBytes[index] : juce::uint8 { 0 };
}

void XHalvoranDeviceID::XsetDNSServerIP (const juce::uint8* addressBytes)
{
    // Stops in debug builds only; the test below makes a null pointer leave the address unchanged
    // in release builds too.
    jassert (addressBytes != nullptr);

    if (addressBytes != nullptr)
        std::copy (addressBytes, addressBytes + 4, dnsIp);
}
