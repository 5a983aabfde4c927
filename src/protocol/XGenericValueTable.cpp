/*
 * Translates between device values, control values and display texts through maps that addEntry
 * fills side by side while a table is loaded. The numbers in the display texts are also keyed as
 * scaled integers, one map for each count of decimals, so that a typed or shown number can be
 * matched without comparing doubles. Storing and looking up share scaledKey, which makes equal
 * numbers give equal keys. The lookups only read the maps, and saving walks the entries by device
 * value.
 */
#include "protocol/XGenericValueTable.h"

#include "foundation/XLog.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericProtocolXMLNames.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr double powersOfTen[] = { 1.0, 10.0, 100.0, 1000.0, 10000.0 };

    // trunc(number x 10^k), clamped to the 32-bit range; false for a product that is not a number.
    bool scaledKey (double number, int decimals, int& key)
    {
        // decimals is used as an index without a check, so callers must keep it from 0 to 4.
        const double product = number * powersOfTen[decimals];

        // A NaN would pass through the clamp unchanged, and its conversion to int is undefined.
        if (std::isnan (product))
            return false;

        // The clamp has to come before the cast, because converting a double outside the int range
        // is undefined. With 1 decimal, 2.57 becomes 25.7 and the key 25; -2.57 gives -25, since
        // trunc cuts towards zero.
        constexpr double lowest = (double) std::numeric_limits<int>::min();
        constexpr double highest = (double) std::numeric_limits<int>::max();
        key = (int) std::trunc (juce::jlimit (lowest, highest, product));
        return true;
    }
}

bool XGenericValueTable::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    tableId = readInteger (element, Xml::tableId, -1);
    // Read before the entries, because addEntry uses it to decide how many maps to fill. Only the
    // upper end is limited; a negative count is kept as it is.
    numDecimals = juce::jmin (readInteger (element, Xml::decimals, 0), maxDecimals);

    for (auto* entry : element.getChildIterator())
    {
        if (! hasTag (*entry, Xml::tableEntry))
            continue;

        const int controlValue = readInteger (*entry, Xml::controlValue, 0);
        auto text = entry->getStringAttribute (Xml::displayText);

        if (text.isEmpty())
            text = juce::String (controlValue);

        addEntry (readInteger (*entry, Xml::deviceValue, 0), controlValue, text);
    }

    return true;
}

void XGenericValueTable::addEntry (int deviceValue, int controlValue, const juce::String& text)
{
    // controlByDevice and textByDevice are filled together and so hold the same keys, which
    // XwriteXML relies on when it fetches a text with at().
    if (controlByDevice.count (deviceValue) == 0)
    {
        controlByDevice[deviceValue] = controlValue;
        textByDevice[deviceValue] = text;
    }
    else
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XGenericValueTable::XloadXML: Duplicate table entry:"
                                                              + juce::String (deviceValue));
    }

    // This also runs for a repeated device value. After device 5 = control 10 and then device 5 =
    // control 11, control 11 leads to device 5, while device 5 still leads to control 10.
    deviceByControl.emplace (controlValue, deviceValue);

    // getDoubleValue reads the number at the start of the text and gives 0 when there is none, so
    // "Off" is keyed as 0.
    const double number = text.getDoubleValue();

    for (int k = 0; k <= juce::jmax (0, numDecimals); ++k)
    {
        int key = 0;

        // emplace keeps an existing key, so of several entries with the same scaled number the
        // first one loaded answers.
        if (scaledKey (number, k, key))
            controlByScaledNumber[(size_t) k].emplace (key, controlValue);
    }
}

bool XGenericValueTable::XwriteXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    AttributeText tableAttributes;
    tableAttributes.number (Xml::tableId, tableId);

    if (numDecimals >= 1)
        tableAttributes.number (Xml::decimals, numDecimals);

    if (! writeStartTag (stream, Xml::valueTable, tableAttributes))
        return false;

    for (const auto& [deviceValue, controlValue] : controlByDevice)
    {
        AttributeText attributes;
        attributes.number (Xml::deviceValue, deviceValue)
                  .number (Xml::controlValue, controlValue)
                  .text (Xml::displayText, textByDevice.at (deviceValue));

        if (! writeStartTag (stream, Xml::tableEntry, attributes) || ! writeEndTag (stream, Xml::tableEntry, false))
            return false;
    }

    return writeEndTag (stream, Xml::valueTable, ! controlByDevice.empty());
}

void XGenericValueTable::XcopyTo (XGenericValueTable* target) const
{
    if (target == nullptr || target == this)
        return;

    target->tableId = tableId;
    target->numDecimals = numDecimals;
    target->controlByDevice = controlByDevice;
    target->textByDevice = textByDevice;
    target->deviceByControl = deviceByControl;
    target->controlByScaledNumber = controlByScaledNumber;
}

bool XGenericValueTable::XlookupValue (int controlValue, int& deviceValue) const
{
    const auto found = deviceByControl.find (controlValue);

    if (found == deviceByControl.end())
        return false;

    deviceValue = found->second;
    return true;
}

bool XGenericValueTable::XlookupReverseValue (int deviceValue, int& controlValue) const
{
    const auto found = controlByDevice.find (deviceValue);

    if (found == controlByDevice.end())
        return false;

    controlValue = found->second;
    return true;
}

bool XGenericValueTable::XlookupControlValueByNumber (double number, int& controlValue) const
{
    // With 1 decimal and only "2.5" = control 7 held, 2.54 gives the key 25 and finds 7 at once.
    // 2.7 misses with 27, then matches on the whole number 2 and also gives 7.
    for (int k = juce::jmin (numDecimals, maxDecimals); k >= 0; --k)
    {
        int key = 0;

        if (! scaledKey (number, k, key))
            return false;

        const auto& map = controlByScaledNumber[(size_t) k];
        const auto found = map.find (key);

        if (found != map.end())
        {
            controlValue = found->second;
            return true;
        }
    }

    return false;
}

const juce::String* XGenericValueTable::XgetDisplayTextForControlValue (int controlValue) const
{
    int deviceValue = 0;
    return XlookupValue (controlValue, deviceValue) ? XgetDisplayTextForDeviceValue (deviceValue) : nullptr;
}

const juce::String* XGenericValueTable::XgetDisplayTextForDeviceValue (int deviceValue) const
{
    const auto found = textByDevice.find (deviceValue);
    // The pointer refers to the string inside the map, so it must not be used after the table is
    // destroyed or overwritten by XcopyTo.
    return found != textByDevice.end() ? &found->second : nullptr;
}
