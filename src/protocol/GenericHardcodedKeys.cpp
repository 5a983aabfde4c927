/*
 * Keeps a list of key replacements in the order they were added and moves it to and from XML.
 * Loading goes through the same gate as adding by hand, so neither path lets in an entry with a
 * negative key number or no bytes. Key numbers may repeat: lookups give the earliest entry, while
 * removal and renumbering touch all that match.
 */
#include "protocol/GenericHardcodedKeys.h"

#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericProtocolXMLNames.h"

#include <algorithm>

namespace
{
    bool isAsciiKind (int fieldType) noexcept
    {
        return fieldType == X_FIELD_ASCII || fieldType == X_FIELD_QUOTED_ASCII
            || fieldType == X_FIELD_DOUBLE_QUOTED_ASCII;
    }
}

bool GenericHardcodedKeys::add (int keyNumber, int fieldType, juce::MemoryBlock value)
{
    if (keyNumber < 0 || value.isEmpty())
        return false;

    entries.push_back ({ keyNumber, fieldType, std::move (value) });
    return true;
}

// The pointer leads into the vector, so adding, removing or clearing entries can leave it
// dangling; use it before the next change.
const GenericHardcodedKeys::Entry* GenericHardcodedKeys::findFirst (int keyNumber) const noexcept
{
    for (const auto& entry : entries)
        if (entry.keyNumber == keyNumber)
            return &entry;

    return nullptr;
}

void GenericHardcodedKeys::removeKey (int keyNumber)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [keyNumber] (const Entry& e) { return e.keyNumber == keyNumber; }),
                   entries.end());
}

// With a count of 3, keys 0 to 2 stay; a count of 0 empties the list.
void GenericHardcodedKeys::removeKeysFrom (int count)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [count] (const Entry& e) { return e.keyNumber >= count; }),
                   entries.end());
}

// Each entry is looked up once, by its old number, so a map that swaps 0 and 1 works without an
// intermediate number. Numbers absent from the map stay as they are.
void GenericHardcodedKeys::remapKeyNumbers (const std::map<int, int>& oldToNew)
{
    for (auto& entry : entries)
        if (auto found = oldToNew.find (entry.keyNumber); found != oldToNew.end())
            entry.keyNumber = found->second;
}

void GenericHardcodedKeys::loadEntry (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    const int fieldType = readInteger (element, Xml::fieldType, X_FIELD_UNKNOW_TYPE);

    // The width is the byte count; VALUE_WIDTH is not read, so a file cannot make them disagree.
    add (readInteger (element, Xml::keyNumber, -1), fieldType,
         xparseHardcodedValue (fieldType, element.getStringAttribute (Xml::hardcodedValue)));
}

// Appends to what is already there and looks at direct children only; clear first when reloading,
// or entries double.
void GenericHardcodedKeys::loadEntries (const juce::XmlElement& parent)
{
    for (auto* child : parent.getChildIterator())
        if (GenericProtocolText::hasTag (*child, XGenericProtocolXml::hardcodedKey))
            loadEntry (*child);
}

bool GenericHardcodedKeys::writeXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    for (const auto& entry : entries)
    {
        AttributeText attributes;
        attributes.number (Xml::keyNumber, entry.keyNumber)
                  .number (Xml::fieldType, entry.fieldType)
                  .text (Xml::hardcodedValue, xformatHardcodedValue (entry.fieldType, entry.value))
                  .number (Xml::valueWidth, entry.getWidth());

        if (! writeStartTag (stream, Xml::hardcodedKey, attributes)
            || ! writeEndTag (stream, Xml::hardcodedKey, false))
            return false;
    }

    return true;
}

juce::String GenericHardcodedKeys::xformatHardcodedValue (int fieldType, const juce::MemoryBlock& value)
{
    if (isAsciiKind (fieldType))
        return value.toString();

    return GenericProtocolText::formatHexBytes (value);
}

// Must split the types exactly as the formatting does, or saved values would not load back to the
// same bytes.
juce::MemoryBlock GenericHardcodedKeys::xparseHardcodedValue (int fieldType, const juce::String& text)
{
    if (isAsciiKind (fieldType))
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());

    return GenericProtocolText::readHexBytes (text);
}
