#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/**
    The hard-coded key values of a field proxy or a process proxy: for a key
    number, the bytes that replace that key field of a parameter ID, with the
    field type that says how to read them. A value's width is its byte count.

    Saved as HARDCODE_PARAM_ID elements with PARAM_KEY_NUM, FIELD_D_TYPE,
    HARDCODED_VALUE and VALUE_WIDTH. Entries with a negative key number or no
    value bytes are never kept; a stored VALUE_WIDTH that differs from the byte
    count is ignored.

    A plain value owned by its proxy record; copies are deep. One thread at a
    time (the owner's).
*/
class GenericHardcodedKeys
{
public:
    struct Entry
    {
        int keyNumber = -1;
        int fieldType = 0;
        juce::MemoryBlock value;

        int getWidth() const noexcept    { return (int) value.getSize(); }
    };

    const std::vector<Entry>& getEntries() const noexcept   { return entries; }
    bool isEmpty() const noexcept                           { return entries.empty(); }

    /** Appends an entry unless the key number is negative or the value empty;
        true when it was appended. */
    bool add (int keyNumber, int fieldType, juce::MemoryBlock value);

    /** The first entry of a key number, or null. */
    const Entry* findFirst (int keyNumber) const noexcept;

    void clear() noexcept                                   { entries.clear(); }

    /** Removes every entry of a key number. */
    void removeKey (int keyNumber);

    /** Removes every entry whose key number is the count or above. */
    void removeKeysFrom (int count);

    /** Gives every entry whose key number is a key of the map the mapped number. */
    void remapKeyNumbers (const std::map<int, int>& oldToNew);

    //==============================================================================
    /** Appends the entry of one HARDCODE_PARAM_ID element when it is kept. */
    void loadEntry (const juce::XmlElement& element);

    /** Appends the entries of every HARDCODE_PARAM_ID child of the element. */
    void loadEntries (const juce::XmlElement& parent);

    /** Writes one HARDCODE_PARAM_ID element per entry. False at the first
        refused write or when a text value holds a character XML cannot carry. */
    bool writeXML (juce::OutputStream& stream) const;

    //==============================================================================
    /** The HARDCODED_VALUE text of a value: the text itself for the ASCII kinds
        30 to 32, otherwise two lower-case hex digits per byte separated by
        single blanks. */
    static juce::String xformatHardcodedValue (int fieldType, const juce::MemoryBlock& value);

    /** The value of a HARDCODED_VALUE text: the UTF-8 bytes for the ASCII kinds
        30 to 32, otherwise one byte per blank-, tab- or line-separated hex
        token. An empty text gives no bytes. */
    static juce::MemoryBlock xparseHardcodedValue (int fieldType, const juce::String& text);

private:
    std::vector<Entry> entries;
};
