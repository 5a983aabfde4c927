/*
 * Fills, compares and writes the owner of a parameter. Loading chooses an attribute set by whether
 * the long-form name is present and replaces all four fields either way, so nothing from an
 * earlier load survives. Saving uses the short set only and leaves out zero numbers, which load as
 * 0 again because they are missing.
 */
#include "model/XDSPParamOwner.h"

#include "foundation/XLeadingInteger.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace
{
    namespace Attributes = XObjectXMLNames::Attributes;

    juce::uint16 readUInt16 (const juce::XmlElement& element, const XObjectXMLKey& key)
    {
        return (juce::uint16) (XUtility::XreadLeadingInteger (element.getStringAttribute (key.name)) & 0xffff);
    }
}

void XDSPParamOwner::XsetShortName (const char* text)
{
    if (text == nullptr)
    {
        moduleName.clear();
        return;
    }

    int length = 0;

    // The limit is tested before the byte is read, so a full eight-byte field without a zero is
    // not overrun.
    while (length < shortNameBytes && text[length] != 0)
        ++length;

    // Seven ASCII bytes followed by the first byte of a two-byte character give length 8, which
    // fails the test and becomes 7.
    while (length > 0 && ! XUtility::isWellFormedUtf8 (text, (size_t) length))
        --length;

    moduleName = juce::String::fromUTF8 (text, length);
}

bool XDSPParamOwner::XisEqual (const XDSPParamOwner& other) const noexcept
{
    return XisSameModuleName (other) && isSameDevice (other) && isSameComponentID (other);
}

bool XDSPParamOwner::XisSameModuleName (const XDSPParamOwner& other) const noexcept
{
    // With an empty name this is false even for an owner compared with itself, and so is XisEqual.
    return moduleName.isNotEmpty() && other.moduleName.isNotEmpty() && moduleName == other.moduleName;
}

void XDSPParamOwner::XloadXMLAttribute (const juce::XmlElement& element)
{
    const auto longFormName = element.getStringAttribute (Attributes::moduleDefNameLegacy.name);

    if (longFormName.isNotEmpty())
    {
        moduleName = longFormName;
        componentID = readUInt16 (element, Attributes::moduleIdLegacy);
        permanentID = readUInt16 (element, Attributes::deviceIdLegacy);
        physicalID = 0;
        return;
    }

    moduleName = element.getStringAttribute (Attributes::moduleName.name);
    componentID = readUInt16 (element, Attributes::moduleId);
    physicalID = XUtility::readLeadingUnsigned64 (element.getStringAttribute (Attributes::devicePhysicalId.name));
    permanentID = readUInt16 (element, Attributes::devicePermanentId);
}

bool XDSPParamOwner::XsaveXMLAttribute (juce::OutputStream& stream) const
{
    if (! XObjectXML::writeEncodedAttribute (stream, Attributes::moduleName, moduleName))
        return false;

    if (componentID != 0
        && ! XObjectXML::XwriteAttribute (stream, Attributes::moduleId, (int) componentID))
        return false;

    if (physicalID != 0
        && ! XObjectXML::XwriteAttribute (stream, Attributes::devicePhysicalId, physicalID))
        return false;

    return permanentID == 0
        || XObjectXML::XwriteAttribute (stream, Attributes::devicePermanentId, (int) permanentID);
}
