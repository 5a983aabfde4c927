/*
 * Keeps one table's texts and integers in two maps, one for each direction: textByValue is the
 * master copy and valueByText the index for lookups by text. Loading fills both maps entry by
 * entry and refuses duplicates, while the single-entry edits change textByValue and then rebuild
 * the index from it. Saving walks textByValue alone, which is why the entries come out in
 * ascending order of the integer.
 */
#include "protocol/XGenericStringToValueTable.h"

#include "foundation/XLog.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericProtocolXMLNames.h"

bool XGenericStringToValueTable::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    tableId = readInteger (element, Xml::tableId, -1);

    for (auto* entry : element.getChildIterator())
    {
        if (! hasTag (*entry, Xml::tableEntry))
            continue;

        const auto text = entry->getStringAttribute (Xml::deviceText);
        const int value = readInteger (*entry, Xml::deviceInteger, 0);

        // An entry with an empty text stops at the first test and is passed over without a log
        // line; a refused duplicate is logged, and loading goes on with the next entry.
        if (text.isNotEmpty() && ! addLoadedEntry (text, value))
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XGenericStringToValueTable::XloadXML: Duplicate table entry:"
                                             + text + " : " + juce::String (value));
    }

    return true;
}

bool XGenericStringToValueTable::addLoadedEntry (const juce::String& text, int value)
{
    // Both maps are checked before either is changed, so a refused entry leaves no half of itself
    // behind. With "ON" = 5 held, "ON" = 6 and "OFF" = 5 are both refused.
    if (valueByText.count (text) != 0 || textByValue.count (value) != 0)
        return false;

    valueByText[text] = value;
    textByValue[value] = text;
    return true;
}

bool XGenericStringToValueTable::XwriteXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    AttributeText tableAttributes;
    tableAttributes.number (Xml::tableId, tableId);

    if (! writeStartTag (stream, Xml::stringTable, tableAttributes))
        return false;

    for (const auto& [value, text] : textByValue)
    {
        AttributeText attributes;
        attributes.text (Xml::deviceText, text).number (Xml::deviceInteger, value);

        if (! writeStartTag (stream, Xml::tableEntry, attributes) || ! writeEndTag (stream, Xml::tableEntry, false))
            return false;
    }

    return writeEndTag (stream, Xml::stringTable, ! textByValue.empty());
}

void XGenericStringToValueTable::XcopyTo (XGenericStringToValueTable* target) const
{
    if (target == nullptr || target == this)
        return;

    target->tableId = tableId;
    target->textByValue = textByValue;
    target->valueByText = valueByText;
}

juce::String XGenericStringToValueTable::XlookupTextByValue (int value) const
{
    const auto found = textByValue.find (value);
    return found != textByValue.end() ? found->second : juce::String();
}

int XGenericStringToValueTable::XlookupValueByText (const juce::String& text) const
{
    const auto found = valueByText.find (text);
    // A text stored with the integer 0 gives the same result as an unknown text, so the result
    // alone does not tell the two apart.
    return found != valueByText.end() ? found->second : 0;
}

//==============================================================================
bool XGenericStringToValueTable::XaddEntry (int value)
{
    if (XisIntegerUsed (value))
        return false;

    textByValue[value] = juce::String (value);
    // The decimal text may already belong to another entry: with 3 = "7" held, adding 7 leaves the
    // lookup of "7" at 3, the lower integer.
    rebuildValueIndex();
    return true;
}

bool XGenericStringToValueTable::XchangeInteger (int oldValue, int newValue)
{
    // Moving an entry to its own integer is refused as well, because that integer counts as used.
    if (! XisIntegerUsed (oldValue) || XisIntegerUsed (newValue))
        return false;

    textByValue[newValue] = textByValue[oldValue];
    textByValue.erase (oldValue);
    rebuildValueIndex();
    return true;
}

bool XGenericStringToValueTable::XremoveEntry (int value)
{
    if (textByValue.erase (value) == 0)
        return false;

    rebuildValueIndex();
    return true;
}

bool XGenericStringToValueTable::XsetText (int value, const juce::String& text)
{
    const auto found = textByValue.find (value);

    if (found == textByValue.end())
        return false;

    // An empty text is accepted: the integer stays in the table, but the rebuild leaves it out of
    // the index by text.
    found->second = text;
    rebuildValueIndex();
    return true;
}

void XGenericStringToValueTable::XclearContents()
{
    textByValue.clear();
    valueByText.clear();
}

void XGenericStringToValueTable::rebuildValueIndex()
{
    // Edits may give two integers one text; the lowest integer keeps it, as it
    // would once the table is saved (ascending) and read back (first one wins).
    valueByText.clear();

    for (const auto& [value, text] : textByValue)
        if (text.isNotEmpty())
            valueByText.emplace (text, value);
}
