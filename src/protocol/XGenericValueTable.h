#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <map>

/**
    A VALUE_TABLE: translates between a device's values (DSP), the integer
    values of the controls (UI) and display texts (DS), and turns a displayed
    number back into a control value.

    Each ENTRY gives DSP, UI and DS (absent or empty DS: the UI value as
    text). The first entry of a DSP value wins the DSP-side lookups, the first
    entry of a UI value the UI-side ones. For the number lookup each entry's
    display number is keyed as trunc(number x 10^k) for k = 0 and for each k up
    to NUM_DECIMAL (at most 4); keys are clamped to the 32-bit range and a
    number that is not a number gives none.

    Saved as VALUE_TABLE with TABLE_ID, NUM_DECIMAL (only when 1 or more) and
    one ENTRY per DSP value, in ascending order. A repeated DSP value is logged
    when read.

    Owned by its protocol description; messages name it by LOOKUP_TABLE. One
    thread at a time (the owner's); the lookups are const.
*/
class XGenericValueTable
{
public:
    /** The largest number of decimals a table keys. */
    static constexpr int maxDecimals = 4;

    /** A new table: TABLE_ID -1, NUM_DECIMAL 0, no entries. */
    XGenericValueTable() = default;

    /** Reads TABLE_ID, NUM_DECIMAL and the ENTRY children, adding to the
        entries held. Always true. */
    bool XloadXML (const juce::XmlElement& element);

    /** Writes the VALUE_TABLE element with its entries. False at the first
        refused write or when a text holds a character XML cannot carry. */
    bool XwriteXML (juce::OutputStream& stream) const;

    /** Makes the target a copy of this table; nothing for a null target. */
    void XcopyTo (XGenericValueTable* target) const;

    //==============================================================================
    /** The DSP value of a UI value; false when the UI value is not in the table. */
    bool XlookupValue (int controlValue, int& deviceValue) const;

    /** The UI value of a DSP value; false when the DSP value is not in the table. */
    bool XlookupReverseValue (int deviceValue, int& controlValue) const;

    /** The UI value of a displayed number, trying the most decimals first (up
        to NUM_DECIMAL), then the whole number; false when none matches or
        NUM_DECIMAL is negative. */
    bool XlookupControlValueByNumber (double number, int& controlValue) const;

    /** The display text of a UI value (through its DSP value), or null. */
    const juce::String* XgetDisplayTextForControlValue (int controlValue) const;

    /** The display text of a DSP value, or null. */
    const juce::String* XgetDisplayTextForDeviceValue (int deviceValue) const;

    //==============================================================================
    int getTableId() const noexcept                             { return tableId; }
    void setTableId (int newId) noexcept                        { tableId = newId; }

    int getNumDecimals() const noexcept                         { return numDecimals; }

private:
    void addEntry (int deviceValue, int controlValue, const juce::String& text);

    int tableId = -1;
    int numDecimals = 0;
    std::map<int, int> controlByDevice;
    std::map<int, juce::String> textByDevice;
    std::map<int, int> deviceByControl;
    /** Map k: trunc(number x 10^k) to UI value. */
    std::array<std::map<int, int>, maxDecimals + 1> controlByScaledNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericValueTable)
};
