/*
 * Connects the foundation's lookup interface to the XUtility text tables.
 */
#include "text/XTextTableLookup.h"
#include "text/XTextTables.h"

const juce::String& XTextTableLookup::XgetMessageText (int row) const noexcept
{
    return XUtility::XgetMessageText (row);
}

const juce::String& XTextTableLookup::XgetGUIText (int row) const noexcept
{
    return XUtility::XgetGUIText (row);
}

// The tables keep separate languages, so all three are switched here, one after the other.
void XTextTableLookup::XsetTextLanguages (int language) noexcept
{
    XUtility::XsetGUITextLanguage (language);
    XUtility::XsetMessageTextLanguage (language);
    XUtility::XsetHintTextLanguage (language);
}

void XTextTableLookup::XregisterWithFoundation() noexcept
{
    // Static, so the registered address stays valid after this call returns.
    static XTextTableLookup lookup;
    XTextLookup::XsetInstance (&lookup);
}
