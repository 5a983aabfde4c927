/*
 * Ties a name to the identity of one DSP parameter and a number of decimals, and carries all three
 * through copying, XML and the binding line. The base class handles the name and the identity
 * object reads and writes its own attributes, so only the precision is handled directly here. A
 * binding line uses the device identifier held at that moment, so any remapping must come before
 * the lines are written.
 */
#include "containers/XProjectThirdPartyControlComponent.h"

#include "containers/XContainerXMLNames.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // A blank, the name, "=" and the value in double quotes.
    void appendAttribute (juce::String& line, const char* name, const juce::String& value)
    {
        // The value goes in as it stands, so texts that may hold quotes or markup must be encoded
        // by the caller. Plain numbers need no encoding.
        line << " " << name << "=\"" << value << "\"";
    }

    // Needs only the less-than operator and takes no difference, so unsigned values cannot wrap
    // around: 3 and 65535 give -1, 7 and 7 give 0.
    template <typename Value>
    int compareValues (const Value& a, const Value& b)
    {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

XProjectThirdPartyControlComponent::XProjectThirdPartyControlComponent() = default;

XProjectThirdPartyControlComponent::~XProjectThirdPartyControlComponent() = default;

//==============================================================================
void XProjectThirdPartyControlComponent::XobjectInitialize()
{
    XNamedComponent::XobjectInitialize();
}

void XProjectThirdPartyControlComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // Runs before the class of the target is checked, so a target of another class has already
    // been through the named copy when the error is logged.
    XNamedComponent::XobjectClone (target, complete);

    auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (&target);

    if (entry == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XProjectThirdPartyControlComponent::XobjectClone: Invalid object type!");
        return;
    }

    entry->parameterID.XcopyFrom (parameterID);
    entry->precision = precision;
}

bool XProjectThirdPartyControlComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    // Only the named part can fail the load. When it does, the identity and the precision keep
    // their earlier values.
    if (! XNamedComponent::XloadXMLAttribute (element))
        return false;

    parameterID.XloadDSPParamXMLAttribute (element);
    precision = XDefinitionAttributes::XreadInteger (element, Attributes::precision);
    return true;
}

bool XProjectThirdPartyControlComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XNamedComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::precision, precision)
        && parameterID.XsaveDSPParamXMLAttribute (stream);
}

bool XProjectThirdPartyControlComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::thirdPartyControlObject)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::thirdPartyControlObject, Framing::endTagEnd);
}

//==============================================================================
bool XProjectThirdPartyControlComponent::XremapDeviceID (const std::map<juce::uint16, juce::uint64>& deviceKeys)
{
    const auto permanentID = parameterID.XgetDevicePermID();

    // 0 stands for no permanent identifier and is refused before the search, so a table entry
    // under key 0 is never used. Both refusals leave the identity as it was.
    if (permanentID == 0)
        return false;

    const auto mapped = deviceKeys.find (permanentID);

    if (mapped == deviceKeys.end())
        return false;

    parameterID.XsetDeviceID (mapped->second);
    return true;
}

bool XProjectThirdPartyControlComponent::XwriteDSPBindingLine (juce::OutputStream& stream) const
{
    using namespace XContainerXMLNames::BindingLine;

    // The table is read as XML: names must not end their values. Padding comes first, so
    // the value still starts with the name.
    const auto paddedName = XgetName().paddedRight (' ', controlIDWidth);
    // Leading zeros fill the number up to 12 digits, and a longer one is not cut: 0x1a2b becomes
    // 0x000000001A2B. The prefix is added after the upper-casing, which keeps its x small.
    const auto deviceText = juce::String::toHexString ((juce::int64) parameterID.XgetDeviceID()).toUpperCase()
                                                                                               .paddedLeft ('0', 12);

    juce::String line ("<");
    line << element;
    // The width is counted before encoding, so the written value can be longer: "A&B" is padded to
    // 32 characters and takes 36 once the ampersand is written as an entity. Names over 32
    // characters are not shortened.
    appendAttribute (line, controlID, XUtility::XencodeXMLEntities (paddedName));
    appendAttribute (line, device, "0x" + deviceText);
    appendAttribute (line, ownerName, XUtility::XencodeXMLEntities (parameterID.XgetModuleName()));
    appendAttribute (line, moduleType, juce::String (parameterID.XgetModType()));
    appendAttribute (line, moduleID, juce::String (parameterID.XgetComponentID()));
    appendAttribute (line, channel, juce::String (parameterID.XgetChannelID()));
    appendAttribute (line, aux, juce::String (parameterID.XgetAuxID()));
    appendAttribute (line, parameter, juce::String (parameterID.XgetParamID()));
    // The attribute name needs its full qualification, because inside this method plain
    // "precision" means the integer member.
    appendAttribute (line, XContainerXMLNames::BindingLine::precision, juce::String (precision));
    line << "></" << element << ">\n";

    return XUtility::XwriteStringToStream (line, stream);
}

int XProjectThirdPartyControlComponent::XcompareByName (const XProjectThirdPartyControlComponent* other) const
{
    if (other == nullptr)
        return 0;

    const auto order = XgetName().compare (other->XgetName());
    // The string comparison promises only a sign, so its result is reduced to the -1, 0 or 1 that
    // the comparison by device also gives.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int XProjectThirdPartyControlComponent::XcompareByDevicePermID (const XProjectThirdPartyControlComponent* other) const
{
    if (other == nullptr)
        return 0;

    return compareValues (parameterID.XgetDevicePermID(), other->parameterID.XgetDevicePermID());
}
