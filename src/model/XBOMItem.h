#pragma once

#include <juce_core/juce_core.h>

/**
    One line of the bill of material: an equipment entry (a device or a system
    component) or a cable entry (a connection at an input point).

    The components fill the texts and numbers through their XfillBOMList slot;
    the texts are copies, each with a mark whether it was given, so an entry
    stays valid when the component is renamed or deleted before the export.
    A list of entries (juce::OwnedArray) owns them.

    A plain record: no thread of its own, used by whoever fills or reads it.
*/
class XBOMItem
{
public:
    /** A text of the entry: a copy of what was given, and whether anything was. */
    class Text
    {
    public:
        void set (const juce::String& newText)       { text = newText; present = true; }
        void clear()                                  { text = {}; present = false; }

        bool isPresent() const noexcept               { return present; }
        const juce::String& get() const noexcept      { return text; }

    private:
        juce::String text;
        bool present = false;
    };

    XBOMItem() = default;

    /** The equipment number; -1 until the entry is numbered. */
    int itemNumber = -1;
    Text name;
    Text manufacturer;
    Text model;
    Text deviceOptions;
    Text inputConnection;

    /** The cable number; -1 until the entry is numbered. */
    int cableNumber = -1;
    Text wireType;
    Text cableID;
    Text cableLength;
    Text cableDescription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBOMItem)
};
