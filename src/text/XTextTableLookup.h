#pragma once

#include "foundation/XTextLookup.h"

/**
    Hands the foundation's text lookups to the text tables. The application
    calls XregisterWithFoundation once at start-up.
*/
class XTextTableLookup final : public XTextLookup
{
public:
    const juce::String& XgetMessageText (int row) const noexcept override;
    const juce::String& XgetGUIText (int row) const noexcept override;
    void XsetTextLanguages (int language) noexcept override;

    /** Registers the one process-wide instance; calling it again changes nothing. */
    static void XregisterWithFoundation() noexcept;
};
