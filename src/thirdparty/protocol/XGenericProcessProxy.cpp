/*
 * Loads, saves and copies one proxy: the fields that form its key, the field that holds its value,
 * the mask and shift for that value, and a nested list of fixed keys. Scalars travel as attributes
 * of the element, the fixed keys as its children, and loading replaces what was held before.
 */
#include "thirdparty/protocol/XGenericProcessProxy.h"

#include "foundation/XLeadingInteger.h"
#include "thirdparty/protocol/GenericProtocolText.h"
#include "thirdparty/protocol/XGenericProtocolXMLNames.h"

bool XGenericProcessProxy::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    // The cast keeps 8 bits, so 256 would become 0; a missing ID reads as 255.
    proxyId = (juce::uint8) readInteger (element, Xml::id, 255);

    // The loop below appends, so without this a second load would add to the old list.
    keyFields.clearQuick();

    for (const auto& token : splitTokens (element.getStringAttribute (Xml::keyFields)))
        keyFields.add (XUtility::XreadLeadingInteger (token));

    valueField = readInteger (element, Xml::valueField, -1);
    createProxy = readFlag (element, Xml::createProxy);
    valueBitMask = readHexToken (element.getStringAttribute (Xml::valueBitMask)).lowestByte;
    valueBitShift = (juce::uint8) readInteger (element, Xml::valueBitShift, 0);

    hardcodedKeys.clear();
    hardcodedKeys.loadEntries (element);
    // There is no failure result: absent numbers have taken their defaults by now.
    return true;
}

bool XGenericProcessProxy::XwriteXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    juce::StringArray keyFieldTexts;

    for (auto fieldId : keyFields)
        keyFieldTexts.add (juce::String (fieldId));

    AttributeText attributes;
    attributes.number (Xml::id, proxyId)
              .plain (Xml::keyFields, keyFieldTexts.joinIntoString (" "))
              .number (Xml::valueField, valueField);

    if (valueBitMask != 0)
        attributes.plain (Xml::valueBitMask, "0x" + formatHexByte (valueBitMask));

    // Left out at 0, the value XloadXML takes for a missing shift, so saving and loading agree.
    if (valueBitShift != 0)
        attributes.number (Xml::valueBitShift, valueBitShift);

    attributes.flag (Xml::createProxy, createProxy);

    // The parts must go out in this order. The first failed write stops the rest and gives false,
    // leaving the element unfinished in the stream. The end tag has to know whether children came
    // before it.
    return writeStartTag (stream, Xml::processProxy, attributes)
        && hardcodedKeys.writeXML (stream)
        && writeEndTag (stream, Xml::processProxy, ! hardcodedKeys.isEmpty());
}

void XGenericProcessProxy::XcopyTo (XGenericProcessProxy* target) const
{
    if (target == nullptr || target == this)
        return;

    target->proxyId = proxyId;
    target->keyFields = keyFields;
    target->valueField = valueField;
    target->createProxy = createProxy;
    target->valueBitMask = valueBitMask;
    target->valueBitShift = valueBitShift;
    target->hardcodedKeys = hardcodedKeys;
}
