#pragma once

#include <juce_core/juce_core.h>

/**
    The shared-string part of a workbook: every cell text once, cells refer
    to it by its position (0-based).

    Texts are told apart by their content, so two different texts never share
    an entry. The template's header cells refer to fixed positions: those
    texts are added with addFixed, which gives each its own entry even when an
    equal text is already there; add then answers the first entry of a text.

    The part is written as the XML declaration, one line feed, then
    `<sst xmlns="..." count="references" uniqueCount="entries">`, one
    `<si><t>text</t></si>` per entry and `</sst>`, with nothing after it.
    Texts are escaped so that any of them gives well-formed XML (see write).

    A plain object; the writers keep one and use it on the message thread.
*/
class XSharedStringTable
{
public:
    /** Empties the table: no entries, no references. */
    void reset();

    /** Counts one reference to the text and returns the position of its first
        entry, adding an entry at the end when the text is new. */
    int add (const juce::String& text);

    /** Counts one reference and always adds a new entry at the end; returns its position. */
    int addFixed (const juce::String& text);

    /** References counted since the last reset (the part's count). */
    int getReferenceCount() const noexcept { return referenceCount; }

    /** Entries in the table (the part's uniqueCount). */
    int getEntryCount() const noexcept { return texts.size(); }

    /** The text of an entry, or the empty text outside the table. */
    const juce::String& getText (int position) const noexcept { return texts[position]; }

    /** Writes the whole part as UTF-8. "&", "<" and ">" become character
        references; a control character other than tab, line feed and carriage
        return, and U+FFFE and U+FFFF, none of which XML may hold, become
        _xHHHH_ (upper-case hexadecimal), and an underscore that would read as
        the start of such an escape becomes _x005F_ so the text reads back as
        written. False at the first write the stream refuses. */
    bool write (juce::OutputStream& out) const;

private:
    juce::StringArray texts;
    juce::HashMap<juce::String, int> firstEntries;
    int referenceCount = 0;
};
