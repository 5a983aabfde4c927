/*
 * Picks the default typeface and keeps the shared font heights in step with the size setting.
 * Construction runs xpickPerferredFonts, which takes face and size from the language's candidates;
 * later callers can change either one alone.
 */
#include "app/XLookAndFeel.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XValueTables.h"

namespace
{
    // The position is the setting number, so sorting these by size would change what existing
    // settings mean.
    constexpr float scaleForSetting[] = { 1.3f, 1.0f, 0.9f, 0.8f, 1.2f, 1.1f };
}

XLookAndFeel::XLookAndFeel()
    : XLookAndFeel (juce::Font::findAllTypefaceNames())
{
}

XLookAndFeel::XLookAndFeel (juce::StringArray installed)
    : installedTypefaces (std::move (installed))
{
    if (! xpickPerferredFonts())
        XUtility::XlogMessage (XUtility::XlogWarning,
                               "XLookAndFeel::XLookAndFeel: Preferred font not found. Use system default font");
}

bool XLookAndFeel::xpickPerferredFonts()
{
    auto language = XSystemSettings::XgetSystemSettings().language;

    // An unknown language falls back to the candidates of language 0 and keeps the index within
    // the table.
    if (! juce::isPositiveAndBelow (language, XUtility::XnumLanguages))
        language = 0;

    // Candidates are tried in table order, so an earlier entry wins even when several are
    // installed.
    for (const auto& candidate : XUtility::XgetPreferredFonts()[(size_t) language])
    {
        if (! installedTypefaces.contains (candidate.typefaceName))
            continue;

        XUtility::XlogMessageString (XUtility::XlogInfo,
                                     "XLookAndFeel::xpickPerferredFonts: Pick preferred font for language :"
                                       + juce::String (language) + " Font name :" + candidate.typefaceName);
        makeDefaultTypeface (candidate.typefaceName);
        XsetFontSizeScale (candidate.fontSizeChoice);
        return true;
    }

    return false;
}

bool XLookAndFeel::XsetDefaultFontTypeFaceName (const juce::String& typefaceName)
{
    if (! installedTypefaces.contains (typefaceName))
        return false;

    XUtility::XlogMessageString (XUtility::XlogInfo,
                                 "XLookAndFeel::XsetDefaultFontTypeFaceName: Switching font for language :"
                                   + juce::String (XSystemSettings::XgetSystemSettings().language)
                                   + " Font name :" + typefaceName);
    // Only the face changes; the size setting stays as it was.
    makeDefaultTypeface (typefaceName);
    return true;
}

void XLookAndFeel::XsetFontSizeScale (int setting)
{
    fontSizeSetting = setting;

    if (juce::isPositiveAndBelow (setting, (int) std::size (scaleForSetting)))
        fontSizeScale = scaleForSetting[setting];

    // Computed from fixed base heights, not from the previous ones, so repeated calls do not add
    // up: setting 0 always gives 18 x 1.3 = 23.4 for the large height.
    fontHeightHuge = 30.0f * fontSizeScale;
    fontHeightLarge = 18.0f * fontSizeScale;
    fontHeightNormal = 15.0f * fontSizeScale;
    fontHeightSmall = 12.0f * fontSizeScale;
    fontHeightSmaller = 11.0f * fontSizeScale;
    fontHeightTiny = 10.0f * fontSizeScale;
}

void XLookAndFeel::makeDefaultTypeface (const juce::String& typefaceName)
{
    defaultTypefaceName = typefaceName;
    setDefaultSansSerifTypefaceName (typefaceName);
}
