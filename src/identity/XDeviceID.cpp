#include "identity/XDeviceID.h"

#include "foundation/XAddressConversions.h"
#include "identity/XDeviceIDAttributes.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlText.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
    constexpr juce::juce_wchar replacementCharacter = 0xFFFD;

    /** Characters XML 1.0 has no form for at all, not even as a reference. */
    bool hasNoXmlForm (juce::juce_wchar c)
    {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
    }

    /** What a stored name keeps none of: the characters XML cannot hold, and
        DEL and the C1 controls, which it can but which show as nothing or
        steer a terminal. */
    bool isReplacedInNames (juce::juce_wchar c)
    {
        return hasNoXmlForm (c) || (c >= 0x7F && c <= 0x9F);
    }

    /** A free text as an attribute value that every XML reader takes and that
        keeps the text within its attribute: the five markup characters as
        entities, tab, line feed and carriage return as character references,
        and the control characters XML cannot hold as U+FFFD. Names come from
        the network, so a hostile one must not break the known-device list. */
    juce::String encodeAttributeText (const juce::String& text)
    {
        const auto encoded = XUtility::XencodeXMLEntities (text);
        bool plain = true;

        for (auto c : encoded)
            plain = plain && c >= 0x20 && c != 0xFFFE && c != 0xFFFF;

        if (plain)
            return encoded;

        // Line breaks and tabs go as references, which a reader gives back as they
        // were (a literal one would be read as a blank). The other control
        // characters have no form in XML 1.0 at all: other readers would refuse the
        // whole file, so they become U+FFFD.
        juce::String result;

        for (auto c : encoded)
        {
            if (c == '\t' || c == '\n' || c == '\r')
                result << "&#" << (int) c << ";";
            else if (hasNoXmlForm (c))
                result << juce::String::charToString (replacementCharacter);
            else
                result << juce::String::charToString (c);
        }

        return result;
    }

    // The digits a stored number starts with, after white space and a sign.
    // The magnitude saturates at the largest 64-bit value instead of wrapping.
    struct LeadingDecimal
    {
        bool negative = false;
        juce::uint64 magnitude = 0;
    };

    LeadingDecimal readLeadingDecimal (const juce::String& text)
    {
        constexpr auto maximum = std::numeric_limits<juce::uint64>::max();

        LeadingDecimal result;
        auto p = text.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        if (*p == '-' || *p == '+')
            result.negative = (p.getAndAdvance() == '-');

        while (juce::CharacterFunctions::isDigit (*p))
        {
            const auto digit = (juce::uint64) (p.getAndAdvance() - '0');

            result.magnitude = result.magnitude > (maximum - digit) / 10 ? maximum
                                                                        : result.magnitude * 10 + digit;
        }

        return result;
    }

    juce::int64 toSaturatedSigned (const LeadingDecimal& number)
    {
        constexpr auto largest = (juce::uint64) std::numeric_limits<juce::int64>::max();

        if (! number.negative)
            return number.magnitude > largest ? std::numeric_limits<juce::int64>::max()
                                              : (juce::int64) number.magnitude;

        return number.magnitude > largest ? std::numeric_limits<juce::int64>::min()
                                          : -(juce::int64) number.magnitude;
    }

    juce::String presetHashAttributeName (int presetNumber)
    {
        return XDeviceIDXml::presetHashPrefix + juce::String (presetNumber);
    }

    bool isValidPresetNumber (int presetNumber)
    {
        return presetNumber >= 0 && presetNumber < XDeviceID::XnumPresetHashes;
    }
}

juce::String XDeviceID::boundName (const juce::String& text)
{
    // Replaced before the cut, as the list will store it: a replacement takes
    // three bytes, and a name cut first would grow past the bound when stored
    // and change when read back.
    // No more characters than bytes are kept, whatever their size.
    const auto head = text.substring (0, (int) maxNameBytes);
    juce::String storable;

    for (auto c : head)
        storable << juce::String::charToString (isReplacedInNames (c) ? replacementCharacter : c);

    return XUtility::leadingUtf8Bytes (storable, maxNameBytes);
}

//==============================================================================
XDeviceID::XDeviceID()
{
    broadcastText = formatAddress (broadcast);
}

XDeviceID::~XDeviceID() = default;

bool XDeviceID::XloadXMLElement (const juce::XmlElement& element)
{
    return XloadXML (element);
}

bool XDeviceID::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XDeviceIDXml;

    id = readUnsignedNumber (element.getStringAttribute (Xml::id));
    setText (name, boundName (element.getStringAttribute (Xml::name)));
    setText (modelName, element.getStringAttribute (Xml::modelName));
    setText (version, element.getStringAttribute (Xml::version));

    XUtility::XparseMACAddress (element.getStringAttribute (Xml::mac), mac);   // zero bytes when malformed
    readAddressAttribute (element, Xml::ip, ip);
    readAddressAttribute (element, Xml::gateway, gateway);
    readAddressAttribute (element, Xml::subnetMask, subnetMask);

    // Unlike a fresh record, a stored one without the attribute has a static address.
    dhcp = (juce::uint8) readNumberAttribute (element, Xml::dhcp);
    setText (ipText, formatAddress (ip));

    std::map<int, juce::String> loadedHashes;

    for (int n = 0; n < XnumPresetHashes; ++n)
    {
        const auto hash = element.getStringAttribute (presetHashAttributeName (n));

        if (hash.isNotEmpty())
            loadedHashes[n] = hash;
    }

    {
        const juce::SpinLock::ScopedLockType guard (textLock);
        presetHashes.swap (loadedHashes);
    }

    xupdateBroadcastAddress();
    return true;
}

bool XDeviceID::XwriteXMLElement (juce::OutputStream& stream) const
{
    return writeElement (stream, XDeviceIDXml::deviceElement);
}

bool XDeviceID::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    if (! writeAttribute (stream, Xml::id, juce::String (id)))
        return false;

    const auto nameText = getText (name);
    const auto modelText = getText (modelName);
    const auto versionText = getText (version);

    if (nameText.isNotEmpty() && ! writeTextAttribute (stream, Xml::name, nameText))
        return false;

    if (modelText.isNotEmpty() && ! writeTextAttribute (stream, Xml::modelName, modelText))
        return false;

    if (versionText.isNotEmpty() && ! writeTextAttribute (stream, Xml::version, versionText))
        return false;

    if (! (writeAttribute (stream, Xml::mac, XUtility::XmacToString (mac))
            && writeAttribute (stream, Xml::ip, formatAddress (ip))
            && writeAttribute (stream, Xml::gateway, formatAddress (gateway))
            && writeAttribute (stream, Xml::subnetMask, formatAddress (subnetMask))
            && writeAttribute (stream, Xml::dhcp, juce::String ((int) dhcp))))
        return false;

    // Hashes are encoded like every other free text: one holding a quote or
    // '<' would otherwise break the whole known-device file. Digest texts
    // have nothing to encode, so their attributes stay as they always were.
    std::map<int, juce::String> hashes;

    {
        const juce::SpinLock::ScopedLockType guard (textLock);
        hashes = presetHashes;
    }

    for (const auto& [presetNumber, hash] : hashes)
        if (! writeTextAttribute (stream, presetHashAttributeName (presetNumber), hash))
            return false;

    return true;
}

bool XDeviceID::XisEqual (const XDeviceID& other) const
{
    return id == other.id
        && XgetName() == other.XgetName()
        && XgetModelName() == other.XgetModelName()
        && getText (version) == other.getText (other.version)
        && sameArrays (mac, other.mac)
        && sameArrays (ip, other.ip)
        && sameArrays (gateway, other.gateway)
        && sameArrays (subnetMask, other.subnetMask)
        && dhcp == other.dhcp;
}

void XDeviceID::XcopyFrom (const XDeviceID& other, bool keepPresetHashes)
{
    // Copying onto itself must not empty the hash map it is copying from.
    if (&other == this)
        return;

    juce::String otherName, otherModel, otherVersion, otherIP, otherBroadcast;
    std::map<int, juce::String> otherHashes;

    {
        const juce::SpinLock::ScopedLockType guard (other.textLock);
        otherName = other.name;
        otherModel = other.modelName;
        otherVersion = other.version;
        otherIP = other.ipText;
        otherBroadcast = other.broadcastText;

        if (! keepPresetHashes)
            otherHashes = other.presetHashes;
    }

    id = other.id;

    {
        const juce::SpinLock::ScopedLockType guard (textLock);
        name.swapWith (otherName);
        modelName.swapWith (otherModel);
        version.swapWith (otherVersion);
        ipText.swapWith (otherIP);
        broadcastText.swapWith (otherBroadcast);

        if (! keepPresetHashes)
            presetHashes.swap (otherHashes);
    }

    std::copy (std::begin (other.mac), std::end (other.mac), mac);
    std::copy (std::begin (other.ip), std::end (other.ip), ip);
    std::copy (std::begin (other.gateway), std::end (other.gateway), gateway);
    std::copy (std::begin (other.subnetMask), std::end (other.subnetMask), subnetMask);
    std::copy (std::begin (other.broadcast), std::end (other.broadcast), broadcast);
    dhcp = other.dhcp;
}

juce::String XDeviceID::XgetVersion() const
{
    return getText (version);
}

//==============================================================================
void XDeviceID::XsetMACAddress (const juce::uint8* macBytes)
{
    jassert (macBytes != nullptr);

    if (macBytes != nullptr)
        std::copy (macBytes, macBytes + 6, mac);
}

void XDeviceID::XsetIPAddress (const juce::uint8* addressBytes)
{
    jassert (addressBytes != nullptr);

    if (addressBytes == nullptr)
        return;

    std::copy (addressBytes, addressBytes + 4, ip);
    setText (ipText, formatAddress (ip));
    xupdateBroadcastAddress();
}

void XDeviceID::XsetGateway (const juce::uint8* addressBytes)
{
    jassert (addressBytes != nullptr);

    if (addressBytes != nullptr)
        std::copy (addressBytes, addressBytes + 4, gateway);
}

void XDeviceID::XsetSubnetMask (const juce::uint8* addressBytes)
{
    jassert (addressBytes != nullptr);

    if (addressBytes == nullptr)
        return;

    std::copy (addressBytes, addressBytes + 4, subnetMask);
    xupdateBroadcastAddress();
}

void XDeviceID::xupdateBroadcastAddress()
{
    for (int i = 0; i < 4; ++i)
        broadcast[i] = (juce::uint8) ((ip[i] & subnetMask[i]) | (~subnetMask[i] & 0xFF));

    setText (broadcastText, formatAddress (broadcast));
}

void XDeviceID::XsetPresetHash (int presetNumber, const juce::String& hashText)
{
    if (! isValidPresetNumber (presetNumber))
        return;

    const juce::SpinLock::ScopedLockType guard (textLock);
    presetHashes[presetNumber] = hashText;
}

void XDeviceID::XclearPresetHashes()
{
    const juce::SpinLock::ScopedLockType guard (textLock);
    presetHashes.clear();
}

juce::String XDeviceID::XgetPresetHash (int presetNumber) const
{
    const juce::SpinLock::ScopedLockType guard (textLock);
    const auto entry = presetHashes.find (presetNumber);
    return entry != presetHashes.end() ? entry->second : juce::String();
}

void XDeviceID::XsetProgress (double fraction, const juce::String& text)
{
    localFlags |= XlocalOperationFlag;
    setText (progressText, text);
    progress = fraction;
}

void XDeviceID::XclearProgress()
{
    localFlags &= ~XlocalOperationFlag;
    progress = 0.0;
    setText (progressText, {});
}

bool XDeviceID::XisStatusBitSet (int bitIndex) const noexcept
{
    return bitIndex >= 0 && bitIndex < 32 && (statusWord & (1u << bitIndex)) != 0;
}

bool XDeviceID::XisNetworkConfigEqual (const juce::String& ipAddressText, const juce::String& gatewayText,
                                       const juce::String& maskText, bool useDHCP) const
{
    return XgetIPAddressText() == ipAddressText
        && formatAddress (gateway) == gatewayText
        && formatAddress (subnetMask) == maskText
        && XisDHCP() == useDHCP;
}

//==============================================================================
bool XDeviceID::writeElement (juce::OutputStream& stream, const char* elementName) const
{
    return XUtility::writeToStream (stream, "\n<", elementName)
        && XwriteXMLAttributes (stream)
        && XUtility::writeToStream (stream, ">\n</", elementName, ">");
}

bool XDeviceID::writeAttribute (juce::OutputStream& stream, const juce::String& attributeName,
                                const juce::String& value)
{
    return XUtility::XwriteStringToStream (" " + attributeName + "=\"" + value + "\"", stream);
}

bool XDeviceID::writeTextAttribute (juce::OutputStream& stream, const juce::String& attributeName,
                                    const juce::String& text)
{
    return writeAttribute (stream, attributeName, encodeAttributeText (text));
}

bool XDeviceID::writeFlagAttribute (juce::OutputStream& stream, const juce::String& attributeName, bool flag)
{
    return writeAttribute (stream, attributeName, juce::String (flag ? XDeviceIDXml::trueValue : XDeviceIDXml::falseValue));
}

juce::String XDeviceID::formatAddress (const juce::uint8* addressBytes)
{
    // XUtility::XipToString prints the byte at the highest address first (it
    // reads an address value, not dotted-order bytes), so it is handed the
    // bytes reversed: the text then reads first number first, as typed.
    const juce::uint8 reversed[4] = { addressBytes[3], addressBytes[2], addressBytes[1], addressBytes[0] };
    return XUtility::XipToString (reversed);
}

juce::int64 XDeviceID::readNumberAttribute (const juce::XmlElement& element, const juce::String& attributeName)
{
    if (! element.hasAttribute (attributeName))
        return 0;

    return toSaturatedSigned (readLeadingDecimal (element.getStringAttribute (attributeName)));
}

// 64-bit values are written as unsigned decimals, so one at or above 2^63 must
// read back as itself rather than saturate at the signed maximum. A negative
// text keeps its two's-complement bits, as a signed read stored in 64 unsigned
// bits would.
juce::uint64 XDeviceID::readUnsignedNumber (const juce::String& text)
{
    const auto number = readLeadingDecimal (text);

    if (number.negative)
        return (juce::uint64) toSaturatedSigned (number);

    return number.magnitude;
}

juce::uint64 XDeviceID::readUnsignedNumberAttribute (const juce::XmlElement& element, const juce::String& attributeName)
{
    return readUnsignedNumber (element.getStringAttribute (attributeName));   // an absent attribute reads ""
}

bool XDeviceID::readFlagAttribute (const juce::XmlElement& element, const juce::String& attributeName)
{
    return element.getStringAttribute (attributeName) == XDeviceIDXml::trueValue;
}

void XDeviceID::readAddressAttribute (const juce::XmlElement& element, const juce::String& attributeName,
                                      juce::uint8* addressBytes)
{
    XUtility::XparseIPAddress (element.getStringAttribute (attributeName), addressBytes);   // zero bytes when malformed
}
