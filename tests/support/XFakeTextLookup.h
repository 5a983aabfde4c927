#pragma once

#include "foundation/XTextLookup.h"

/**
    Stands in for the text tables while it lives: every message row reads
    "message row N", so a test sees which row the code under test used. It
    registers itself on construction and unregisters on destruction.
*/
class XFakeTextLookup final : public XTextLookup
{
public:
    XFakeTextLookup()           { XTextLookup::XsetInstance (this); }
    ~XFakeTextLookup() override { XTextLookup::XsetInstance (nullptr); }

    const juce::String& XgetMessageText (int row) const noexcept override
    {
        texts.set (row, "message row " + juce::String (row));
        return texts.getReference (row);
    }

    void XsetTextLanguages (int language) noexcept override { lastLanguage = language; }

    int lastLanguage = -1;

private:
    mutable juce::HashMap<int, juce::String> texts;

    JUCE_DECLARE_NON_COPYABLE (XFakeTextLookup)
};
