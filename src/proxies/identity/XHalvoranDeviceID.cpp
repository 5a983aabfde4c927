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
    return std::equal (std::begin (ip), std::end (ip), std::begin (other.ip))
        && std::equal (std::begin (gateway), std::end (gateway), std::begin (other.gateway))
        && std::equal (std::begin (subnetMask), std::end (subnetMask), std::begin (other.subnetMask))
        && dhcp == other.dhcp;
}

//==============================================================================
bool XHalvoranDeviceID::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XDeviceIDXml;

    if (! XDeviceID::XloadXML (element))
        return false;

    localPassword = element.getStringAttribute (Xml::localPassword);
    password = element.getStringAttribute (Xml::password);

    // Numbers keep the low bits that fit their field (BOOT_ID 70000 reads as 4464).
    bootId             = (juce::uint16) xreadNumberAttribute (element, Xml::bootId);
    analogId           = (juce::uint8)  xreadNumberAttribute (element, Xml::analogId);
    analogVersion      = (juce::uint8)  xreadNumberAttribute (element, Xml::analogVersion);
    panelId            = (juce::uint8)  xreadNumberAttribute (element, Xml::panelId);
    panelVersion       = (juce::uint8)  xreadNumberAttribute (element, Xml::panelVersion);
    lastRecalledPreset = (juce::uint8)  xreadNumberAttribute (element, Xml::lastRecalledPreset);
    uninit             = (juce::uint8)  xreadNumberAttribute (element, Xml::uninitialised);

    for (int i = 0; i < XnumDanteInterfaces; ++i)
    {
        auto& settings = dante[i];
        xreadAddressAttribute (element, danteAttributeName (Xml::danteIpPrefix, i), settings.ip);
        xreadAddressAttribute (element, danteAttributeName (Xml::danteGatewayPrefix, i), settings.gateway);
        xreadAddressAttribute (element, danteAttributeName (Xml::danteSubnetPrefix, i), settings.subnetMask);
        settings.dhcp = (juce::uint8) xreadNumberAttribute (element, danteAttributeName (Xml::danteDhcpPrefix, i));
    }

    xreadAddressAttribute (element, Xml::dnsIp, dnsIp);
    ntp = xreadFlagAttribute (element, Xml::ntp);
    timeZone = element.getStringAttribute (Xml::timeZone);
    consoleApp = (juce::int32) xreadNumberAttribute (element, Xml::consoleApp);

    netlistSize = (juce::uint32) xreadNumberAttribute (element, Xml::netlistSize);
    netlistHash = element.getStringAttribute (Xml::netlistHash);
    schematicSize = (juce::uint32) xreadNumberAttribute (element, Xml::schematicSize);
    schematicHash = element.getStringAttribute (Xml::schematicHash);

    firmwareUpgrade = xreadFlagAttribute (element, Xml::firmwareUpgrade);
    upgrading = xreadFlagAttribute (element, Xml::upgrading);
    return true;
}

bool XHalvoranDeviceID::XwriteXMLElement (juce::OutputStream& stream) const
{
    return xwriteElement (stream, XDeviceIDXml::halvoranDeviceElement);
}

bool XHalvoranDeviceID::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    if (! XDeviceID::XwriteXMLAttributes (stream))
        return false;

    if (localPassword.isNotEmpty() && ! xwriteTextAttribute (stream, Xml::localPassword, localPassword))
        return false;

    if (password.isNotEmpty() && ! xwriteTextAttribute (stream, Xml::password, password))
        return false;

    if (! (xwriteAttribute (stream, Xml::bootId, juce::String ((int) bootId))
            && xwriteAttribute (stream, Xml::analogId, juce::String ((int) analogId))
            && xwriteAttribute (stream, Xml::analogVersion, juce::String ((int) analogVersion))
            && xwriteAttribute (stream, Xml::panelId, juce::String ((int) panelId))
            && xwriteAttribute (stream, Xml::panelVersion, juce::String ((int) panelVersion))
            && xwriteAttribute (stream, Xml::lastRecalledPreset, juce::String ((int) lastRecalledPreset))
            && xwriteAttribute (stream, Xml::uninitialised, juce::String ((int) uninit))))
        return false;

    for (int i = 0; i < XnumDanteInterfaces; ++i)
    {
        const auto& settings = dante[i];

        if (! (xwriteAttribute (stream, danteAttributeName (Xml::danteIpPrefix, i), xformatAddress (settings.ip))
                && xwriteAttribute (stream, danteAttributeName (Xml::danteGatewayPrefix, i), xformatAddress (settings.gateway))
                && xwriteAttribute (stream, danteAttributeName (Xml::danteSubnetPrefix, i), xformatAddress (settings.subnetMask))
                && xwriteAttribute (stream, danteAttributeName (Xml::danteDhcpPrefix, i), juce::String ((int) settings.dhcp))))
            return false;
    }

    if (! (xwriteAttribute (stream, Xml::dnsIp, xformatAddress (dnsIp))
            && xwriteFlagAttribute (stream, Xml::ntp, ntp)))
        return false;

    if (timeZone.isNotEmpty() && ! xwriteTextAttribute (stream, Xml::timeZone, timeZone))
        return false;

    if (! (xwriteAttribute (stream, Xml::consoleApp, juce::String (consoleApp))
            && xwriteAttribute (stream, Xml::netlistSize, juce::String (netlistSize))
            && xwriteTextAttribute (stream, Xml::netlistHash, netlistHash)
            && xwriteAttribute (stream, Xml::schematicSize, juce::String (schematicSize))
            && xwriteTextAttribute (stream, Xml::schematicHash, schematicHash)))
        return false;

    if (firmwareUpgrade && ! xwriteFlagAttribute (stream, Xml::firmwareUpgrade, true))
        return false;

    if (upgrading && ! xwriteFlagAttribute (stream, Xml::upgrading, true))
        return false;

    return true;
}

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
    XDeviceID::XcopyFrom (other, keepPresetHashes);

    const auto* compact = dynamic_cast<const XHalvoranDeviceID*> (&other);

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
    static const XDanteInterfaceSettings freshSettings;
    return isValidDanteIndex (index) ? dante[index] : freshSettings;
}

void XHalvoranDeviceID::setPanelTrailingByte (int index, juce::uint8 value) noexcept
{
    if (index == 0 || index == 1)
        panelTrailingBytes[index] = value;
}

juce::uint8 XHalvoranDeviceID::getPanelTrailingByte (int index) const noexcept
{
    return index == 0 || index == 1 ? panelTrailingBytes[index] : juce::uint8 { 0 };
}

void XHalvoranDeviceID::XsetDNSServerIP (const juce::uint8* addressBytes)
{
    jassert (addressBytes != nullptr);

    if (addressBytes != nullptr)
        std::copy (addressBytes, addressBytes + 4, dnsIp);
}
