/*
 * Moves one parameter definition between XML attributes and memory, and copies it to another
 * object. Loading overwrites the same four fields that writing and copying use, with a default for
 * an absent attribute, so nothing from an earlier load remains in them.
 */
#include "thirdparty/protocol/XGenericParameterKeyDefinition.h"

#include "thirdparty/protocol/GenericProtocolText.h"
#include "thirdparty/protocol/XGenericProtocolXMLNames.h"

int XGenericParameterKeyDefinition::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using GenericProtocolText::readInteger;

    definitionId = readInteger (element, Xml::id, -1);
    dataType = readInteger (element, Xml::parameterType, 0);
    name = element.getStringAttribute (Xml::name);
    defaultText = element.getStringAttribute (Xml::defaultValue);
    // Doubles as the result: -1 tells the caller that the element had no usable ID.
    return definitionId;
}

bool XGenericParameterKeyDefinition::XwriteXML (juce::OutputStream& stream, const char* elementName) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    AttributeText attributes;
    attributes.number (Xml::id, definitionId)
              .number (Xml::parameterType, dataType)
              .text (Xml::name, name)
              .text (Xml::defaultValue, defaultText);

    // The end tag is tried only if the start tag was written; false says that there are no child
    // elements.
    return writeStartTag (stream, elementName, attributes) && writeEndTag (stream, elementName, false);
}

void XGenericParameterKeyDefinition::XcopyTo (XGenericParameterKeyDefinition* target) const
{
    if (target == nullptr)
        return;

    target->definitionId = definitionId;
    target->dataType = dataType;
    target->name = name;
    target->defaultText = defaultText;
}
