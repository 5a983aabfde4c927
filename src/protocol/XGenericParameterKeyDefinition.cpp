/*
 * Holds one parameter definition and moves it between XML, memory and edited text. The data type
 * decides the rest: it selects the check for a typed value and the neutral text that replaces an
 * empty default. Loading and XcopyTo take the default text as it is, without either step.
 */
#include "protocol/XGenericParameterKeyDefinition.h"

#include "protocol/GenericFieldValues.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericProtocolXMLNames.h"

int XGenericParameterKeyDefinition::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using GenericProtocolText::readInteger;

    // An absent ID becomes -1, and the description drops a definition with a negative ID when it
    // reads its lists.
    definitionId = readInteger (element, Xml::id, -1);
    dataType = readInteger (element, Xml::parameterType, 0);
    name = element.getStringAttribute (Xml::name);
    defaultText = element.getStringAttribute (Xml::defaultValue);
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

bool XGenericParameterKeyDefinition::XcheckValueText (const juce::String& text, juce::String& message) const
{
    return GenericFieldValues::checkParameterValueText (dataType, text, message);
}

juce::String XGenericParameterKeyDefinition::XgetNeutralValueText() const
{
    switch (dataType)
    {
        case X_BINARY:
            return "00";

        case X_UINT8: case X_UINT16: case X_UINT32: case X_UINT64:
        case X_INT8:  case X_INT16:  case X_INT32:  case X_INT64:
        case X_BOOL:
            return "0";

        case X_DOUBLE:
        case X_FLOAT:
            return "0.0";

        // Type 0 and each type not listed above start from an empty text, so XsetDefault can still
        // store an empty default for them.
        default:
            return {};
    }
}

void XGenericParameterKeyDefinition::XsetDefault (const juce::String& text)
{
    // Set the data type first: with X_FLOAT an empty text stores "0.0". A later setDataType leaves
    // the stored text unchanged.
    defaultText = text.isNotEmpty() ? text : XgetNeutralValueText();
}
