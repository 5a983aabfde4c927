/*
 * Keeps the rule that builds a parameter ID and value from a received message, and the edits made
 * to it. Two structures work together by key index: keyFields names the source field of each key,
 * and hardcodedKeys holds the value for a key whose entry is -1. The key setters change both, so a
 * key that takes a field keeps no hard-coded value. After the message's fields or the key
 * definitions change, the XfitTo and remap methods bring the references back in line.
 */
#include "protocol/XGenericProcessProxy.h"

#include "foundation/XLeadingInteger.h"
#include "protocol/GenericFieldValues.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericParameterKeyDefinition.h"
#include "protocol/XGenericProtocolXMLNames.h"

bool XGenericProcessProxy::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    // The cast keeps the low eight bits, so an ID of 300 becomes 44.
    proxyId = (juce::uint8) readInteger (element, Xml::id, 255);

    keyFields.clearQuick();

    // The position is the key index: "3 -1 5" takes key 0 from field 3, hard-codes key 1 and takes
    // key 2 from field 5.
    for (const auto& token : splitTokens (element.getStringAttribute (Xml::keyFields)))
        keyFields.add (XUtility::XreadLeadingInteger (token));

    valueField = readInteger (element, Xml::valueField, -1);
    createProxy = readFlag (element, Xml::createProxy);
    valueBitMask = readHexToken (element.getStringAttribute (Xml::valueBitMask)).lowestByte;
    valueBitShift = (juce::uint8) readInteger (element, Xml::valueBitShift, 0);

    hardcodedKeys.clear();
    hardcodedKeys.loadEntries (element);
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

    if (valueBitShift != 0)
        attributes.number (Xml::valueBitShift, valueBitShift);

    attributes.flag (Xml::createProxy, createProxy);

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

//==============================================================================
void XGenericProcessProxy::XclearKey (int keyIndex)
{
    if (juce::isPositiveAndBelow (keyIndex, keyFields.size()))
        keyFields.set (keyIndex, -1);

    // Runs for an index outside the entries too, so a value stored for a key past the end of the
    // list is also removed.
    hardcodedKeys.removeKey (keyIndex);
}

void XGenericProcessProxy::XfitToFields (const juce::Array<int>& fieldIds)
{
    if (! fieldIds.contains (valueField))
        valueField = 0;

    // With field ids 1, 2 and 4, the entries 1, 3, -1 become 1, -1, -1.
    for (auto& fieldId : keyFields)
        if (! fieldIds.contains (fieldId))
            fieldId = -1;
}

void XGenericProcessProxy::XfitToKeyDefinitions (const juce::OwnedArray<XGenericParameterKeyDefinition>& keyDefinitions)
{
    const int count = keyDefinitions.size();

    while (keyFields.size() < count)
        keyFields.add (-1);

    // With three definitions, five entries lose the last two; after the loop above has added
    // entries the range is empty and nothing is cut.
    keyFields.removeRange (count, keyFields.size() - count);
    hardcodedKeys.removeKeysFrom (count);
}

bool XGenericProcessProxy::XgetHardcodedKey (int keyIndex, juce::String& text, int& fieldType, int& width) const
{
    // An entry that names a field wins over a stored value.
    if (! juce::isPositiveAndBelow (keyIndex, keyFields.size()) || keyFields[keyIndex] != -1)
        return false;

    const auto* entry = hardcodedKeys.findFirst (keyIndex);

    if (entry == nullptr)
        return false;

    text = GenericHardcodedKeys::xformatHardcodedValue (entry->fieldType, entry->value);
    fieldType = entry->fieldType;
    width = entry->getWidth();
    return true;
}

bool XGenericProcessProxy::XsetHardcodedKey (int keyIndex, const juce::String& text, int fieldType)
{
    if (! juce::isPositiveAndBelow (keyIndex, keyFields.size()))
        return false;

    keyFields.set (keyIndex, -1);
    // The old value goes first, so the new one does not join it under the same key.
    hardcodedKeys.removeKey (keyIndex);
    hardcodedKeys.add (keyIndex, fieldType, GenericFieldValues::convertFieldValueText (fieldType, text));
    return true;
}

bool XGenericProcessProxy::XsetKeyField (int keyIndex, int fieldId)
{
    if (! juce::isPositiveAndBelow (keyIndex, keyFields.size()))
        return false;

    // The id is not compared with the message's fields here; XfitToFields turns one that is gone
    // into -1.
    keyFields.set (keyIndex, fieldId);
    hardcodedKeys.removeKey (keyIndex);
    return true;
}

void XGenericProcessProxy::remapFieldIds (const std::map<int, int>& oldToNew)
{
    if (auto found = oldToNew.find (valueField); found != oldToNew.end())
        valueField = found->second;

    // Each entry is looked up once by its old id, so swaps work: with 1 to 2 and 2 to 1, the
    // entries 2, 1 become 1, 2. Ids missing from the map stay.
    for (auto& fieldId : keyFields)
        if (auto found = oldToNew.find (fieldId); found != oldToNew.end())
            fieldId = found->second;
}

void XGenericProcessProxy::remapHardcodedKeyNumbers (const std::map<int, int>& oldToNew)
{
    // Moves only the hard-coded values; the entries of keyFields keep their positions.
    hardcodedKeys.remapKeyNumbers (oldToNew);
}
