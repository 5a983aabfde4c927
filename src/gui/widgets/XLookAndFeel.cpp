#include "gui/widgets/XLookAndFeel.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XValueTables.h"

namespace
{
    constexpr float scaleForSetting[] = { 1.3f, 1.0f, 0.9f, 0.8f, 1.2f, 1.1f };
    constexpr float normalHeight = 15.0f;
    constexpr float otherSettingScale = 0.9f;
    constexpr float popupMenuHeight = 17.0f;
    constexpr float menuBarShare = 0.7f;
    constexpr float comboBoxShare = 0.8f;
    constexpr int minimumMenuBarItemWidth = 40;

    bool isKnownSetting (int setting)
    {
        return juce::isPositiveAndBelow (setting, (int) std::size (scaleForSetting));
    }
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

    if (! juce::isPositiveAndBelow (language, XUtility::XnumLanguages))
        language = 0;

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
    makeDefaultTypeface (typefaceName);
    return true;
}

void XLookAndFeel::XsetFontSizeScale (int setting)
{
    fontSizeSetting = setting;

    if (isKnownSetting (setting))
        fontSizeScale = scaleForSetting[setting];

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

float XLookAndFeel::XgetFontHeightForSize (int setting)
{
    return normalHeight * (isKnownSetting (setting) ? scaleForSetting[setting] : otherSettingScale);
}

juce::Font XLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return LookAndFeel_V2::getTextButtonFont (button, (int) ((float) buttonHeight * fontSizeScale));
}

juce::Font XLookAndFeel::getPopupMenuFont()
{
    return juce::Font (popupMenuHeight * fontSizeScale);
}

juce::Font XLookAndFeel::getMenuBarFont (juce::MenuBarComponent& menuBar, int, const juce::String&)
{
    return juce::Font ((float) menuBar.getHeight() * menuBarShare * fontSizeScale);
}

int XLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& itemText)
{
    const auto textWidth = getMenuBarFont (menuBar, itemIndex, itemText).getStringWidthFloat (itemText);
    return juce::jmax (minimumMenuBarItemWidth, menuBar.getHeight() + juce::roundToInt (std::ceil (textWidth)));
}

juce::Font XLookAndFeel::getComboBoxFont (juce::ComboBox& comboBox)
{
    return juce::Font ((float) comboBox.getHeight() * comboBoxShare * fontSizeScale);
}

int XLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    const auto& bar = button.getTabbedButtonBar();
    const int room = bar.isVertical() ? bar.getHeight() : bar.getWidth();
    int oneLineTotal = 0;

    for (int i = 0; i < bar.getNumTabs(); ++i)
        if (auto* tab = bar.getTabButton (i))
            oneLineTotal += LookAndFeel_V3::getTabButtonBestWidth (*tab, tabDepth);

    if (oneLineTotal <= room)
        return LookAndFeel_V3::getTabButtonBestWidth (button, tabDepth);

    // The caption is laid out in half the depth's font (see drawTabButton),
    // and the depth holds two lines: the narrowest split into two lines wins.
    const juce::Font captionFont ((float) tabDepth * 0.5f);
    const auto words = juce::StringArray::fromTokens (button.getButtonText().trim(), false);
    const auto widthOf = [&] (int start, int end)
    {
        return captionFont.getStringWidthFloat (words.joinIntoString (" ", start, end - start));
    };

    float twoLines = widthOf (0, words.size());

    for (int split = 1; split < words.size(); ++split)
        twoLines = juce::jmin (twoLines, juce::jmax (widthOf (0, split), widthOf (split, words.size())));

    const int margins = 6 + getTabButtonOverlap (tabDepth) * 2;
    return juce::jmax (tabDepth * 2, juce::roundToInt (std::ceil (twoLines)) + margins);
}
