#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <limits>

/**
    One row of the property sheet as the selected objects fill it: the first
    value given, whether more objects gave one and whether they agreed, whether
    any of them forbade editing, the choices they all offer, and a range
    record (a flag and three numbers) that a writer may fill for its reader.

    Saved: nothing; an entry lives for one filling of the sheet.
*/
class XObjectPropertyEntry
{
public:
    /** The range record of a row; reset to an unset flag, the largest int as
        minimum, minus the largest int (not the smallest int) as maximum, and 0. */
    struct Range
    {
        bool isSet = false;
        int minimum = std::numeric_limits<int>::max();
        int maximum = -std::numeric_limits<int>::max();
        int further = 0;
    };

    XObjectPropertyEntry() = default;

    /** Merges one object's value. A read-only mark is kept once given. The
        first value is stored; a later one only sets the multiple flag and the
        equal flag to whether it equals the stored value (the var comparison, so
        the number 5 and the text "5" agree). Returns the multiple flag. */
    bool XmergeValue (bool readOnly, const juce::var& value);

    /** Merges one object's choice list: the first list is copied; a later one
        keeps, in their current order and with their current values, only the
        texts it also holds. */
    void XmergeChoices (const juce::StringArray& texts, const juce::Array<int>& values);

    /** Back to the empty state: no value (the stored one stays but counts as
        absent), no choices, not multiple, not read-only, the range record reset. */
    void Xreset();

    const juce::var& XgetValue() const noexcept            { return value; }
    bool XhasValue() const noexcept                         { return hasValue; }
    bool XisMultiple() const noexcept                       { return multiple; }
    bool XisReadOnly() const noexcept                       { return readOnly; }
    bool XisEqual() const noexcept                          { return equal; }
    bool XhasChoices() const noexcept                       { return hasChoices; }
    const juce::StringArray& XgetChoiceTexts() const noexcept { return choiceTexts; }
    const juce::Array<int>& XgetChoiceValues() const noexcept { return choiceValues; }

    const Range& getRange() const noexcept                  { return range; }
    void setRange (const Range& newRange) noexcept          { range = newRange; }

private:
    juce::var value;
    bool hasValue = false;
    bool multiple = false;
    bool readOnly = false;
    bool equal = false;
    bool hasChoices = false;
    juce::StringArray choiceTexts;
    juce::Array<int> choiceValues;
    Range range;
};

//==============================================================================
/**
    The property sheet's table: one entry per property number, which every
    selected object fills through its XfillPropertyList operation.

    Owned by the property sheet; used on the message thread. A property number
    outside the table is refused: nothing is stored and the refusal is logged
    at XlogError.
*/
class XObjectPropertyTable
{
public:
    static constexpr int XnumProperties = 196;

    XObjectPropertyTable() = default;

    /** Clears the multiple-objects flag and resets every entry. */
    void Xreset();

    /** Merges a value into the entry of the property number; when the entry then
        holds values of several objects, the table's multiple-objects flag is set. */
    void XsetPropertyValue (int propertyNumber, bool readOnly, const juce::var& value);

    /** The entry of a property number; null outside the table. */
    XObjectPropertyEntry* XgetEntry (int propertyNumber) noexcept;
    const XObjectPropertyEntry* XgetEntry (int propertyNumber) const noexcept;

    bool XhasMultipleObjects() const noexcept  { return multipleObjects; }

private:
    std::array<XObjectPropertyEntry, XnumProperties> entries;
    bool multipleObjects = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XObjectPropertyTable)
};
