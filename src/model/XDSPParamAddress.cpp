/*
 * Moves a parameter's four address bytes between XML attributes and the object. Loading picks one
 * of two attribute sets and overwrites all four fields from it. Saving knows only the short set,
 * so an address read from the long form is written back in the short one.
 */
#include "model/XDSPParamAddress.h"

#include "foundation/XLeadingInteger.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace
{
    namespace Attributes = XObjectXMLNames::Attributes;

    juce::uint8 readByte (const juce::XmlElement& element, const XObjectXMLKey& key)
    {
        // The mask wraps instead of clamping: 256 loads as 0 and 260 as 4.
        return (juce::uint8) (XUtility::XreadLeadingInteger (element.getStringAttribute (key.name)) & 0xff);
    }
}

void XDSPParamAddress::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (element.getStringAttribute (Attributes::moduleDefNameLegacy.name).isNotEmpty())
    {
        moduleType = readByte (element, Attributes::moduleTypeLegacy);
        channel = readByte (element, Attributes::channelIdLegacy);
        aux = readByte (element, Attributes::auxIdLegacy);
        parameter = readByte (element, Attributes::paramIdLegacy);
        return;
    }

    moduleType = readByte (element, Attributes::mt);
    channel = readByte (element, Attributes::c);
    aux = readByte (element, Attributes::a);
    parameter = readByte (element, Attributes::p);
}

bool XDSPParamAddress::XsaveXMLAttribute (juce::OutputStream& stream) const
{
    // The chain stops at the first refusal, so attributes written before it stay in the stream.
    return XObjectXML::XwriteAttribute (stream, Attributes::mt, (int) moduleType)
        && XObjectXML::XwriteAttribute (stream, Attributes::c, (int) channel)
        && XObjectXML::XwriteAttribute (stream, Attributes::a, (int) aux)
        && XObjectXML::XwriteAttribute (stream, Attributes::p, (int) parameter);
}
