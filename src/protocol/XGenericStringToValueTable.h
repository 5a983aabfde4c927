#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/**
    A STRING_TO_INT_TABLE: the texts a device sends or expects, each standing
    for one integer of the controls. Texts and integers are both unique.

    Texts are keyed by the text itself: two different texts never share an
    entry, however their hash codes fall.

    Saved as STRING_TO_INT_TABLE with TABLE_ID and one ENTRY (DSP_STR, DSP_INT)
    per integer, in ascending order. Reading skips entries with an empty text
    and refuses (with a log line) a text or integer already present; the first
    one wins.

    Owned by its protocol description, which links message fields to it by
    TABLE_ID. One thread at a time (the owner's).
*/
class XGenericStringToValueTable
{
public:
    /** A new table: TABLE_ID -1, no entries. */
    XGenericStringToValueTable() = default;

    /** Reads TABLE_ID and the ENTRY children, adding to the entries held.
        Always true. */
    bool XloadXML (const juce::XmlElement& element);

    /** Writes the STRING_TO_INT_TABLE element with its entries. False at the
        first refused write or when a text holds a character XML cannot carry. */
    bool XwriteXML (juce::OutputStream& stream) const;

    /** Makes the target's id and entries a copy of these; nothing for a null target. */
    void XcopyTo (XGenericStringToValueTable* target) const;

    //==============================================================================
    /** The device text of a control integer; empty when the integer is not in the table. */
    juce::String XlookupTextByValue (int value) const;

    /** The control integer of a device text; 0 when the text is empty or not in the table. */
    int XlookupValueByText (const juce::String& text) const;

    //==============================================================================
    // Editing, as the string table editor changes the table.

    /** Adds the integer with its decimal text; false when it is already used. */
    bool XaddEntry (int value);

    /** Moves an entry to another integer; false when the old one is absent or
        the new one used. */
    bool XchangeInteger (int oldValue, int newValue);

    /** The text of an integer; empty when absent. */
    juce::String XgetText (int value) const                     { return XlookupTextByValue (value); }

    bool XisIntegerUsed (int value) const                       { return textByValue.count (value) != 0; }

    /** Removes an entry; false when absent. */
    bool XremoveEntry (int value);

    /** Replaces an entry's text; false when the integer is absent. */
    bool XsetText (int value, const juce::String& text);

    /** Removes every entry. */
    void XclearContents();

    //==============================================================================
    int getTableId() const noexcept                             { return tableId; }
    void setTableId (int newId) noexcept                        { tableId = newId; }

    /** Every entry, integer to text, in ascending order of the integer. */
    const std::map<int, juce::String>& getEntries() const noexcept { return textByValue; }

private:
    bool addLoadedEntry (const juce::String& text, int value);
    void rebuildValueIndex();

    int tableId = -1;
    std::map<int, juce::String> textByValue;
    std::map<juce::String, int> valueByText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericStringToValueTable)
};

/** The string tables of a description by TABLE_ID, as message fields resolve them. */
using GenericStringTables = std::map<int, std::unique_ptr<XGenericStringToValueTable>>;
