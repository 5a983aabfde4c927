#pragma once

#include <juce_core/juce_core.h>

/**
    How the foundation reaches the localised text tables, which live in the
    text library above it.

    The application registers the real tables once at start-up, before any
    other thread runs. Until something is registered, a lookup gives the empty
    text and a language change goes nowhere.
*/
class XTextLookup
{
public:
    virtual ~XTextLookup() = default;

    /** A message-table row in the current message language (English where
        that cell is empty). */
    virtual const juce::String& XgetMessageText (int row) const noexcept = 0;

    /** A GUI-table row in the current GUI language (English where that cell
        is empty): labels, menu entries and progress captions. */
    virtual const juce::String& XgetGUIText (int row) const noexcept = 0;

    /** Switches the GUI, message and hint tables to one language together. */
    virtual void XsetTextLanguages (int language) noexcept = 0;

    /** Makes this object the one every foundation lookup goes to; null goes
        back to the empty fallback. The object must outlive its use. */
    static void XsetInstance (XTextLookup* lookup) noexcept;

    /** The registered lookup, or the empty fallback. Any thread. */
    static XTextLookup& XgetInstance() noexcept;
};
