#pragma once

#include "foundation/XTextLookup.h"

/**
    Stands in for the text tables while it lives: every message row reads
    "message row N" and every GUI row "GUI row N", so a test sees which row the
    code under test used. It registers itself on construction and puts back
    the lookup that was registered before on destruction.

    Thread: rows may be read from any thread while it lives.
*/
class XFakeTextLookup final : public XTextLookup
{
public:
    XFakeTextLookup() : previous (registered())  { XTextLookup::XsetInstance (this); }
    ~XFakeTextLookup() override                  { XTextLookup::XsetInstance (previous); }

    const juce::String& XgetMessageText (int row) const noexcept override
    {
        return textOf (messageTexts, "message row ", row);
    }

    const juce::String& XgetGUIText (int row) const noexcept override
    {
        return textOf (guiTexts, "GUI row ", row);
    }

    void XsetTextLanguages (int language) noexcept override { lastLanguage = language; }

    int lastLanguage = -1;

private:
    /** What XgetInstance answers now, or null when that is the empty fallback. */
    static XTextLookup* registered()
    {
        auto& current = XTextLookup::XgetInstance();
        XTextLookup::XsetInstance (nullptr);
        auto* fallback = &XTextLookup::XgetInstance();
        auto* result = &current != fallback ? &current : nullptr;
        XTextLookup::XsetInstance (result);
        return result;
    }

    // Rows are made once and never replaced, so a returned reference stays valid.
    const juce::String& textOf (juce::HashMap<int, juce::String>& texts, const char* caption, int row) const
    {
        const juce::ScopedLock sl (lock);

        if (! texts.contains (row))
            texts.set (row, caption + juce::String (row));

        return texts.getReference (row);
    }

    XTextLookup* const previous;
    juce::CriticalSection lock;
    mutable juce::HashMap<int, juce::String> messageTexts, guiTexts;

    JUCE_DECLARE_NON_COPYABLE (XFakeTextLookup)
};
