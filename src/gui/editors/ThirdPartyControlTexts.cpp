/*
 * Turns a type number or a flag into a row of the GUI text table and returns a copy of that row's
 * text.
 */
#include "gui/editors/ThirdPartyControlTexts.h"
#include "foundation/XTextLookup.h"

namespace
{
    const juce::String& guiText (int row)   { return XTextLookup::XgetInstance().XgetGUIText (row); }
}

juce::String ThirdPartyControlTexts::dataType (int type)
{
    constexpr int rows[] { 453, 492, 491, 490 };
    // Negative numbers are refused as well, so the index stays within the four rows.
    return juce::isPositiveAndBelow (type, 4) ? guiText (rows[type]) : juce::String();
}

juce::String ThirdPartyControlTexts::capability (bool readOnly)
{
    return guiText (readOnly ? 504 : 503);
}

juce::String ThirdPartyControlTexts::yesNo (bool yes)
{
    return guiText (yes ? 81 : 82);
}
