/*
 * Loads, saves, compares and copies the Dante part of an identity record, with the base class
 * handling its own fields first in each of these operations. The per-interface settings sit in a
 * fixed array of two, and numInterfaces decides how many of them take part in saving, loading,
 * comparing and copying. Loading and the count setter both pass that count through one limiter,
 * which keeps those loops inside the array. The per-interface accessors go through interfaceFor
 * instead, which checks the number against the array size and logs a refusal.
 */
#include "identity/XDanteDeviceID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "identity/XDeviceIDAttributes.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
    // Attribute names of the Dante record end in the interface number itself, 0 or 1.
    juce::String interfaceAttributeName (const char* prefix, int interfaceNumber)
    {
        // Number 1 gives a name ending in 1, whereas DanteInterfaceAddresses::attributeName gives
        // that ending for index 0. The two helpers share some prefixes, so they must not be
        // swapped.
        return prefix + juce::String (interfaceNumber);
    }

    juce::int32 limitInterfaceCount (juce::int64 count) noexcept
    {
        // Limiting in 64 bits before the cast keeps a huge count from wrapping: 4294967297 gives
        // 2, not 1, and -1 gives 0.
        return (juce::int32) juce::jlimit<juce::int64> (0, XDanteDeviceID::XnumDanteInterfaces, count);
    }

    juce::String joinValues (const juce::Array<juce::uint64>& values)
    {
        juce::String text;

        for (int i = 0; i < values.size(); ++i)
        {
            // The blank goes between values and not at the ends, because readValueList would turn
            // a leading or trailing one into an extra 0.
            if (i > 0)
                text << ' ';

            text << juce::String (values.getUnchecked (i));
        }

        return text;
    }

    bool isListSeparator (juce::juce_wchar c) noexcept
    {
        // The terminating zero is not a separator; readValueList tests for it on its own because
        // it also ends the loop.
        return c == ' ' || c == '\n' || c == '\r' || c == '\t';
    }
}

//==============================================================================
bool XDanteDeviceID::InterfaceSettings::operator== (const InterfaceSettings& other) const noexcept
{
    // XisEqual reaches this comparison through std::equal, so a field added to the settings must
    // be added here to count as a difference.
    return sameArrays (mac, other.mac)
        && sameArrays (ip, other.ip)
        && sameArrays (subnetMask, other.subnetMask)
        && sameArrays (gateway, other.gateway)
        && sameArrays (dns, other.dns)
        && dhcp == other.dhcp;
}

//==============================================================================
bool XDanteDeviceID::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XDeviceIDXml;

    // When the base refuses the element, the fields added by this class keep their former values.
    if (! XDeviceID::XloadXML (element))
        return false;

    manufacturerId = readUnsignedNumberAttribute (element, Xml::danteManufacturerId);
    modelId = readUnsignedNumberAttribute (element, Xml::danteModelId);

    // A missing text attribute gives an empty string. This matches the writer, which leaves empty
    // texts out, and clears old text when a record is loaded again.
    vendorName = element.getStringAttribute (Xml::danteVendorName);
    productType = element.getStringAttribute (Xml::danteProductType);
    productVersion = element.getStringAttribute (Xml::danteProductVersion);
    danteModelName = element.getStringAttribute (Xml::danteModelName);
    softwareVersion = element.getStringAttribute (Xml::danteSoftwareVersion);
    firmwareVersion = element.getStringAttribute (Xml::danteFirmwareVersion);

    currentSampleRate = readUnsignedNumberAttribute (element, Xml::danteSampleRate);
    availableSampleRates = readValueList (element.getStringAttribute (Xml::danteAvailableSampleRates));
    currentEncoding = readUnsignedNumberAttribute (element, Xml::danteEncoding);
    availableEncodings = readValueList (element.getStringAttribute (Xml::danteAvailableEncodings));

    // The mask is written unsigned: read in 64 bits, a value from 2^31 keeps its bits.
    capabilityMask = (juce::uint32) readNumberAttribute (element, Xml::danteCapabilityMask);
    clockPreferredMaster = readFlagAttribute (element, Xml::danteClockPreferredMaster);
    clockSlaveOnly = readFlagAttribute (element, Xml::danteClockSlaveOnly);

    numIn = (juce::int32) readNumberAttribute (element, Xml::danteNumIn);
    numOut = (juce::int32) readNumberAttribute (element, Xml::danteNumOut);
    // The count must be limited before the loop below uses it as an array bound: a stored 5
    // becomes 2, so the highest index read is 1.
    numInterfaces = limitInterfaceCount (readNumberAttribute (element, Xml::danteNumInterface));

    // Interfaces at or above the loaded count are not reset; with a count of 1, interface 1 keeps
    // what it held.
    for (int i = 0; i < numInterfaces; ++i)
        readInterfaceAttributes (element, i);

    return true;
}

void XDanteDeviceID::readInterfaceAttributes (const juce::XmlElement& element, int interfaceNumber)
{
    namespace Xml = XDeviceIDXml;
    // The index is not checked here. The caller stays below numInterfaces, which is at most 2.
    auto& settings = interfaces[interfaceNumber];

    // Absent or malformed addresses give zero bytes.
    XUtility::XparseMACAddress (element.getStringAttribute (interfaceAttributeName (Xml::danteMacAddressPrefix, interfaceNumber)),
                                settings.mac);
    readAddressAttribute (element, interfaceAttributeName (Xml::danteIpAddressPrefix, interfaceNumber), settings.ip);
    readAddressAttribute (element, interfaceAttributeName (Xml::danteSubnetPrefix, interfaceNumber), settings.subnetMask);
    readAddressAttribute (element, interfaceAttributeName (Xml::danteGatewayPrefix, interfaceNumber), settings.gateway);
    readAddressAttribute (element, interfaceAttributeName (Xml::danteDnsPrefix, interfaceNumber), settings.dns);
    settings.dhcp = readFlagAttribute (element, interfaceAttributeName (Xml::danteDhcpPrefix, interfaceNumber));
}

juce::Array<juce::uint64> XDanteDeviceID::readValueList (const juce::String& text)
{
    juce::Array<juce::uint64> values;

    // Without this exit the loop would add one 0 for the empty token, and a saved empty list would
    // come back with one entry.
    if (text.isEmpty())
        return values;

    // Every separator ends a token, so two in a row (or one at either end)
    // leave an empty token between them, which reads as 0.
    auto tokenStart = text.getCharPointer();

    // The loop has no end condition of its own, because the terminating zero must first close the
    // last token. "44100 48000" gives 44100 at the blank and 48000 at the terminator.
    for (auto p = tokenStart;; ++p)
    {
        const auto c = *p;

        if (c == 0 || isListSeparator (c))
        {
            // The token runs from tokenStart up to, but not including, p, so the separator is not
            // part of the number.
            values.add (readUnsignedNumber (juce::String (tokenStart, p)));

            if (c == 0)
                break;

            tokenStart = p + 1;
        }
    }

    return values;
}

bool XDanteDeviceID::XwriteXMLElement (juce::OutputStream& stream) const
{
    return writeElement (stream, XDeviceIDXml::danteDeviceElement);
}

bool XDanteDeviceID::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    // Base attributes come first. A failure here or later returns false but does not take back
    // what the stream already holds.
    if (! XDeviceID::XwriteXMLAttributes (stream))
        return false;

    // For an identifier of 0 the && stops before the write, so the omitted attribute is not
    // mistaken for a failed one.
    if (manufacturerId != 0 && ! writeAttribute (stream, Xml::danteManufacturerId, juce::String (manufacturerId)))
        return false;

    if (modelId != 0 && ! writeAttribute (stream, Xml::danteModelId, juce::String (modelId)))
        return false;

    // The table points at the record's own strings instead of copying them; it is used within this
    // call alone. Its order is the order of the attributes in the output.
    const std::pair<const char*, const juce::String*> texts[] = {
        { Xml::danteVendorName, &vendorName },
        { Xml::danteProductType, &productType },
        { Xml::danteProductVersion, &productVersion },
        { Xml::danteModelName, &danteModelName },
        { Xml::danteSoftwareVersion, &softwareVersion },
        { Xml::danteFirmwareVersion, &firmwareVersion },
    };

    for (const auto& [attributeName, text] : texts)
        if (text->isNotEmpty() && ! writeTextAttribute (stream, attributeName, *text))
            return false;

    if (! (writeAttribute (stream, Xml::danteSampleRate, juce::String (currentSampleRate))
            && writeAttribute (stream, Xml::danteEncoding, juce::String (currentEncoding))
            && writeAttribute (stream, Xml::danteCapabilityMask, juce::String (capabilityMask))))
        return false;

    // The clock flags have no "FALSE" form: an unset flag is left out.
    if (clockPreferredMaster && ! writeFlagAttribute (stream, Xml::danteClockPreferredMaster, true))
        return false;

    if (clockSlaveOnly && ! writeFlagAttribute (stream, Xml::danteClockSlaveOnly, true))
        return false;

    // The interface count written here has to match the loop below, since loading reads back just
    // the interfaces under that count.
    if (! (writeAttribute (stream, Xml::danteNumIn, juce::String (numIn))
            && writeAttribute (stream, Xml::danteNumOut, juce::String (numOut))
            && writeAttribute (stream, Xml::danteNumInterface, juce::String (numInterfaces))))
        return false;

    for (int i = 0; i < numInterfaces; ++i)
        if (! writeInterfaceAttributes (stream, i))
            return false;

    // The lists are written even when empty. The empty value then loads as a list without numbers.
    return writeAttribute (stream, Xml::danteAvailableSampleRates, joinValues (availableSampleRates))
        && writeAttribute (stream, Xml::danteAvailableEncodings, joinValues (availableEncodings));
}

bool XDanteDeviceID::writeInterfaceAttributes (juce::OutputStream& stream, int interfaceNumber) const
{
    namespace Xml = XDeviceIDXml;
    const auto& settings = interfaces[interfaceNumber];

    // The DHCP flag is passed to the writer whether set or not, unlike the clock flags, which are
    // skipped when unset.
    return writeAttribute (stream, interfaceAttributeName (Xml::danteMacAddressPrefix, interfaceNumber), XUtility::XmacToString (settings.mac))
        && writeAttribute (stream, interfaceAttributeName (Xml::danteIpAddressPrefix, interfaceNumber), formatAddress (settings.ip))
        && writeAttribute (stream, interfaceAttributeName (Xml::danteSubnetPrefix, interfaceNumber), formatAddress (settings.subnetMask))
        && writeAttribute (stream, interfaceAttributeName (Xml::danteGatewayPrefix, interfaceNumber), formatAddress (settings.gateway))
        && writeAttribute (stream, interfaceAttributeName (Xml::danteDnsPrefix, interfaceNumber), formatAddress (settings.dns))
        && writeFlagAttribute (stream, interfaceAttributeName (Xml::danteDhcpPrefix, interfaceNumber), settings.dhcp);
}

bool XDanteDeviceID::XisEqual (const XDeviceID& other) const
{
    // The cast gives null for a record that is not a Dante one, which settles the answer before
    // the base fields are compared.
    const auto* dante = dynamic_cast<const XDanteDeviceID*> (&other);

    if (dante == nullptr || ! XDeviceID::XisEqual (other))
        return false;

    // Comparing the interface counts here also makes the range used below valid for both records.
    if (! (numIn == dante->numIn
            && numOut == dante->numOut
            && numInterfaces == dante->numInterfaces
            && vendorName == dante->vendorName
            && productType == dante->productType
            && productVersion == dante->productVersion
            && danteModelName == dante->danteModelName
            && softwareVersion == dante->softwareVersion
            && firmwareVersion == dante->firmwareVersion
            && currentSampleRate == dante->currentSampleRate
            && currentEncoding == dante->currentEncoding
            && capabilityMask == dante->capabilityMask
            && clockPreferredMaster == dante->clockPreferredMaster
            && clockSlaveOnly == dante->clockSlaveOnly))
        return false;

    // With a count of 0 the range is empty and compares equal. With a count of 1, whatever
    // interface 1 still holds makes no difference.
    return std::equal (interfaces, interfaces + numInterfaces, dante->interfaces);
}

void XDanteDeviceID::XcopyFrom (const XDeviceID& other, bool keepPresetHashes)
{
    // The base fields are copied from any kind of record, so a source that is not a Dante record
    // still updates that part and leaves the Dante fields alone.
    XDeviceID::XcopyFrom (other, keepPresetHashes);

    const auto* dante = dynamic_cast<const XDanteDeviceID*> (&other);

    // Copying a record onto itself stops here, because std::copy does not allow its destination to
    // begin inside the source range.
    if (dante == nullptr || dante == this)
        return;

    vendorName = dante->vendorName;
    productType = dante->productType;
    productVersion = dante->productVersion;
    danteModelName = dante->danteModelName;
    softwareVersion = dante->softwareVersion;
    firmwareVersion = dante->firmwareVersion;
    numIn = dante->numIn;
    numOut = dante->numOut;
    // The new count must be in place before the interfaces are copied, as it sets the length of
    // that copy. The source's count is already limited to 2.
    numInterfaces = dante->numInterfaces;
    currentSampleRate = dante->currentSampleRate;
    availableSampleRates = dante->availableSampleRates;
    currentEncoding = dante->currentEncoding;
    availableEncodings = dante->availableEncodings;
    capabilityMask = dante->capabilityMask;
    clockPreferredMaster = dante->clockPreferredMaster;
    clockSlaveOnly = dante->clockSlaveOnly;

    // Interfaces beyond the count keep what they held; the identifiers stay this record's own.
    std::copy (dante->interfaces, dante->interfaces + numInterfaces, interfaces);
}

//==============================================================================
void XDanteDeviceID::XsetDanteNumInterface (juce::int32 count) noexcept
{
    // Changing the count leaves the stored settings alone: after going from 2 to 1 and back to 2,
    // interface 1 has its earlier settings again.
    numInterfaces = limitInterfaceCount (count);
}

XDanteDeviceID::InterfaceSettings* XDanteDeviceID::interfaceFor (int interfaceNumber, const char* operation)
{
    // std::as_const selects the const overload; without it this method would call itself without
    // end. Casting the const away is allowed because this object is not const here.
    return const_cast<InterfaceSettings*> (std::as_const (*this).interfaceFor (interfaceNumber, operation));
}

const XDanteDeviceID::InterfaceSettings* XDanteDeviceID::interfaceFor (int interfaceNumber, const char* operation) const
{
    // The bound is the array size, not numInterfaces. Interface 1 can thus be filled in while the
    // count is still 1, and is saved once the count is 2.
    if (juce::isPositiveAndBelow (interfaceNumber, XnumDanteInterfaces))
        return interfaces + interfaceNumber;

    // The operation is the public method's name, giving for example
    // "XDanteDeviceID->XsetDanteDeviceIP: Invalid interface Number 2".
    XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XDanteDeviceID->") + operation
                                                        + ": Invalid interface Number " + juce::String (interfaceNumber));
    return nullptr;
}

template <size_t size>
void XDanteDeviceID::setInterfaceBytes (int interfaceNumber, const char* operation,
                                        juce::uint8 (InterfaceSettings::*field)[size], const juce::uint8* bytes)
{
    jassert (bytes != nullptr);

    // The field's array type fixes the size, 6 for the MAC and 4 for an address, and the caller's
    // buffer must hold at least that many bytes. The number is checked first, so a bad one is
    // logged even when bytes is null.
    if (auto* settings = interfaceFor (interfaceNumber, operation); settings != nullptr && bytes != nullptr)
        std::copy (bytes, bytes + size, settings->*field);
}

template <size_t size>
const juce::uint8* XDanteDeviceID::getInterfaceBytes (int interfaceNumber, const char* operation,
                                                      juce::uint8 (InterfaceSettings::*field)[size]) const
{
    const auto* settings = interfaceFor (interfaceNumber, operation);
    // The result points into this record and is not a copy: it lasts as long as the record, and
    // later changes to the field show through it.
    return settings != nullptr ? settings->*field : nullptr;
}

void XDanteDeviceID::XsetDanteDeviceMac (int interfaceNumber, const juce::uint8* macBytes)
{
    // The name passed here appears in the log line, so it should follow the method if that is
    // renamed.
    setInterfaceBytes (interfaceNumber, "XsetDanteDeviceMac", &InterfaceSettings::mac, macBytes);
}

void XDanteDeviceID::XsetDanteDeviceIP (int interfaceNumber, const juce::uint8* addressBytes)
{
    setInterfaceBytes (interfaceNumber, "XsetDanteDeviceIP", &InterfaceSettings::ip, addressBytes);
}

void XDanteDeviceID::XsetDanteDeviceSubnetMask (int interfaceNumber, const juce::uint8* addressBytes)
{
    setInterfaceBytes (interfaceNumber, "XsetDanteDeviceSubnetMask", &InterfaceSettings::subnetMask, addressBytes);
}

void XDanteDeviceID::XsetDanteDeviceGateway (int interfaceNumber, const juce::uint8* addressBytes)
{
    setInterfaceBytes (interfaceNumber, "XsetDanteDeviceGateway", &InterfaceSettings::gateway, addressBytes);
}

void XDanteDeviceID::XsetDanteDeviceDNS (int interfaceNumber, const juce::uint8* addressBytes)
{
    setInterfaceBytes (interfaceNumber, "XsetDanteDeviceDNS", &InterfaceSettings::dns, addressBytes);
}

void XDanteDeviceID::XsetDanteDeviceDHCP (int interfaceNumber, bool useDHCP)
{
    // The flag is a single bool, not a byte array, so it bypasses setInterfaceBytes and uses
    // interfaceFor directly.
    if (auto* settings = interfaceFor (interfaceNumber, "XsetDanteDeviceDHCP"))
        settings->dhcp = useDHCP;
}

const juce::uint8* XDanteDeviceID::XgetDanteDeviceMac (int interfaceNumber) const
{
    // Getters log a refused number just as setters do, and callers must check for null before
    // reading the bytes.
    return getInterfaceBytes (interfaceNumber, "XgetDanteDeviceMac", &InterfaceSettings::mac);
}

const juce::uint8* XDanteDeviceID::XgetDanteDeviceIP (int interfaceNumber) const
{
    return getInterfaceBytes (interfaceNumber, "XgetDanteDeviceIP", &InterfaceSettings::ip);
}

const juce::uint8* XDanteDeviceID::XgetDanteDeviceSubnetMask (int interfaceNumber) const
{
    return getInterfaceBytes (interfaceNumber, "XgetDanteDeviceSubnetMask", &InterfaceSettings::subnetMask);
}

const juce::uint8* XDanteDeviceID::XgetDanteDeviceGateway (int interfaceNumber) const
{
    return getInterfaceBytes (interfaceNumber, "XgetDanteDeviceGateway", &InterfaceSettings::gateway);
}

const juce::uint8* XDanteDeviceID::XgetDanteDeviceDNS (int interfaceNumber) const
{
    return getInterfaceBytes (interfaceNumber, "XgetDanteDeviceDNS", &InterfaceSettings::dns);
}

bool XDanteDeviceID::XgetDanteDeviceDHCP (int interfaceNumber) const
{
    const auto* settings = interfaceFor (interfaceNumber, "XgetDanteDeviceDHCP");
    // False can mean either that DHCP is off or that the number was refused; the log line is what
    // tells them apart.
    return settings != nullptr && settings->dhcp;
}
