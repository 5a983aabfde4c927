/*
 * Gathers the values and choice lists of several objects into one row per property number. Values
 * enter through the table, which finds the row, lets it merge and raises its own flag from the
 * result; choice lists are merged on the row itself. Xreset must run before each new filling,
 * since merging only builds on what earlier objects left.
 */
#include "model/XObjectPropertyTable.h"

#include "foundation/XLog.h"

bool XObjectPropertyEntry::XmergeValue (bool isReadOnly, const juce::var& newValue)
{
    if (isReadOnly)
        readOnly = true;

    if (! hasValue)
    {
        value = newValue;
        hasValue = true;
        equal = true;
    }
    else
    {
        multiple = true;
        equal = (value == newValue);
    }

    return multiple;
}

void XObjectPropertyEntry::XmergeChoices (const juce::StringArray& texts, const juce::Array<int>& values)
{
    // Tested by flag, not by an empty list: once the objects share no text, the row stays empty
    // instead of taking the next list as a first one.
    if (! hasChoices)
    {
        hasChoices = true;
        choiceTexts = texts;
        choiceValues = values;
        return;
    }

    juce::StringArray keptTexts;
    juce::Array<int> keptValues;

    for (int i = 0; i < choiceTexts.size(); ++i)
    {
        if (texts.contains (choiceTexts[i]))
        {
            keptTexts.add (choiceTexts[i]);
            // Texts A, B, C with values 1, 2, merged with B, C, keep B as 2 and C as 0, so both
            // lists stay index-aligned.
            keptValues.add (i < choiceValues.size() ? choiceValues.getUnchecked (i) : 0);
        }
    }

    choiceTexts = std::move (keptTexts);
    choiceValues = std::move (keptValues);
}

void XObjectPropertyEntry::Xreset()
{
    hasValue = false;
    multiple = false;
    readOnly = false;
    equal = false;
    hasChoices = false;
    choiceTexts.clear();
    choiceValues.clear();
    range = {};
}

//==============================================================================
void XObjectPropertyTable::Xreset()
{
    multipleObjects = false;

    for (auto& entry : entries)
        entry.Xreset();
}

void XObjectPropertyTable::XsetPropertyValue (int propertyNumber, bool readOnly, const juce::var& value)
{
    if (auto* entry = XgetEntry (propertyNumber))
    {
        if (entry->XmergeValue (readOnly, value))
            multipleObjects = true;

        return;
    }

    XUtility::XlogMessageString (XUtility::XlogError,
                                 "XObjectPropertyTable::XsetPropertyValue: Property number out of range: "
                                     + juce::String (propertyNumber));
}

XObjectPropertyEntry* XObjectPropertyTable::XgetEntry (int propertyNumber) noexcept
{
    // Accepts 0 to 195; negatives are rejected before the cast could turn them into huge indexes.
    return juce::isPositiveAndBelow (propertyNumber, XnumProperties) ? &entries[(size_t) propertyNumber] : nullptr;
}

const XObjectPropertyEntry* XObjectPropertyTable::XgetEntry (int propertyNumber) const noexcept
{
    return juce::isPositiveAndBelow (propertyNumber, XnumProperties) ? &entries[(size_t) propertyNumber] : nullptr;
}
