/*
 * Chooses the typeface for the configured language, turns the font-size setting into a scale
 * factor, and draws menu bars, labels, alert boxes, buttons and toggles with them. Construction
 * picks the first preferred typeface that is installed, together with its size setting. The font
 * getters read the current scale at each call, so a new setting shows at the next layout or
 * repaint. Label, button and toggle texts each have one layout method, shared by the drawing code
 * and by the lookup that tells a caller how a component's text is laid out.
 */
#include "gui/widgets/XLookAndFeel.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XValueTables.h"

namespace
{
    // Indexed by the font-size setting. The factors are not sorted, so a higher setting does not
    // mean larger text: 0 gives 1.3, 3 gives 0.8 and 4 gives 1.2.
    constexpr float scaleForSetting[] = { 1.3f, 1.0f, 0.9f, 0.8f, 1.2f, 1.1f };
    constexpr float normalHeight = 15.0f;
    constexpr float otherSettingScale = 0.9f;
    constexpr float popupMenuHeight = 17.0f;
    constexpr float menuBarShare = 0.7f;
    constexpr float comboBoxShare = 0.8f;
    constexpr int minimumMenuBarItemWidth = 40;
    constexpr int buttonTextLines = 2;
    constexpr int toggleTextLines = 10;
    constexpr int tightIndent = 2;
    constexpr float disabledAlpha = 0.5f;

    /** The framework's toggle geometry: text and tick size follow the height. */
    float toggleFontHeight (const juce::ToggleButton& button)
    {
        return juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    }

    // A button 16 high gets text of height 12 and a tick 13.2 wide; from a height of 20 on they
    // stay at 15 and 16.5.
    float toggleTickWidth (const juce::ToggleButton& button)
    {
        return toggleFontHeight (button) * 1.1f;
    }

    // Guards each index into the scale table; settings 0 to 5 pass, negative ones do not.
    bool isKnownSetting (int setting)
    {
        return juce::isPositiveAndBelow (setting, (int) std::size (scaleForSetting));
    }
}

XLookAndFeel::XLookAndFeel()
    : XLookAndFeel (juce::Font::findAllTypefaceNames())
{
}

// Takes the installed names as a list, so the choice depends on that list and the system settings
// alone. When no preferred font is in it, neither typeface nor scale is set here.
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

    // A language outside the table uses row 0, which keeps the index below within bounds.
    if (! juce::isPositiveAndBelow (language, XUtility::XnumLanguages))
        language = 0;

    // The order of the candidates is their priority: the first installed one ends the search.
    for (const auto& candidate : XUtility::XgetPreferredFonts()[(size_t) language])
    {
        if (! installedTypefaces.contains (candidate.typefaceName))
            continue;

        XUtility::XlogMessageString (XUtility::XlogInfo,
                                     "XLookAndFeel::xpickPerferredFonts: Pick preferred font for language :"
                                       + juce::String (language) + " Font name :" + candidate.typefaceName);
        makeDefaultTypeface (candidate.typefaceName);
        // Each candidate brings its own size setting, so picking a typeface also replaces the
        // current scale.
        XsetFontSizeScale (candidate.fontSizeChoice);
        return true;
    }

    return false;
}

// Changes the typeface but, unlike the pick by language, leaves the font scale as it is. A name
// that is not installed changes nothing and returns false.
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

// Recomputes the fixed heights from the scale. Setting 2 gives 0.9, so the normal height becomes
// 13.5 and the huge one 27. An unknown setting is remembered but keeps the earlier scale.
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

juce::String XLookAndFeel::getTypefaceNameInUse() const
{
    if (defaultTypefaceName.isNotEmpty())
        return defaultTypefaceName;

    // The framework's placeholder for the system's sans-serif face, looked up to the face it stands for.
    const juce::Font placeholder (juce::Font::getDefaultSansSerifFontName(), normalHeight, juce::Font::plain);
    const auto typeface = juce::Font::getDefaultTypefaceForFont (placeholder);
    // An empty string means that no typeface could be resolved.
    return typeface != nullptr ? typeface->getName() : juce::String();
}

// Both steps belong together: the stored name is what getTypefaceNameInUse reports, and the
// framework call makes this look resolve the default sans-serif font to that face.
void XLookAndFeel::makeDefaultTypeface (const juce::String& typefaceName)
{
    defaultTypefaceName = typefaceName;
    setDefaultSansSerifTypefaceName (typefaceName);
}

// Gives the normal height for a setting without applying it. Setting 0 gives 19.5, and one outside
// the table gives 13.5, whatever scale is in use.
float XLookAndFeel::XgetFontHeightForSize (int setting)
{
    return normalHeight * (isKnownSetting (setting) ? scaleForSetting[setting] : otherSettingScale);
}

juce::Font XLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The button height is scaled rather than the finished font, so the framework's own upper
    // limit on the font height still holds.
    return LookAndFeel_V2::getTextButtonFont (button, (int) ((float) buttonHeight * fontSizeScale));
}

juce::Font XLookAndFeel::getPopupMenuFont()
{
    return juce::Font (popupMenuHeight * fontSizeScale);
}

// Follows the bar's height: at 24 high and scale 1.0 the font is 16.8. Even the largest factor,
// 1.3, gives 0.91 of the bar, so the text stays lower than the bar.
juce::Font XLookAndFeel::getMenuBarFont (juce::MenuBarComponent& menuBar, int, const juce::String&)
{
    return juce::Font ((float) menuBar.getHeight() * menuBarShare * fontSizeScale);
}

void XLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                                    bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    const auto highlight = menuBar.findColour (juce::PopupMenu::highlightedBackgroundColourId);

    // Tested first, so a disabled bar shows neither the open nor the hover highlight.
    if (! menuBar.isEnabled())
    {
        g.setColour (menuBar.findColour (juce::PopupMenu::textColourId).withMultipliedAlpha (0.5f));
    }
    else if (isMenuOpen)
    {
        g.fillAll (highlight);
        g.setColour (menuBar.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // Hovering only tints the background; the text keeps its normal colour, as the highlighted
        // one is meant for the full highlight.
        if (isMouseOverItem)
            g.fillAll (highlight.withMultipliedAlpha (menuTitleTintAlpha));

        g.setColour (menuBar.findColour (juce::PopupMenu::textColourId));
    }

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

// Measures with the font that drawMenuBarItem uses, and adds the bar's height as padding. In a bar
// 24 high, a text 30.2 wide is rounded up to 31 and gives 55; one 10 wide would give 34 and is
// raised to 40.
int XLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& itemText)
{
    const auto textWidth = getMenuBarFont (menuBar, itemIndex, itemText).getStringWidthFloat (itemText);
    return juce::jmax (minimumMenuBarItemWidth, menuBar.getHeight() + juce::roundToInt (std::ceil (textWidth)));
}

juce::Font XLookAndFeel::getComboBoxFont (juce::ComboBox& comboBox)
{
    return juce::Font ((float) comboBox.getHeight() * comboBoxShare * fontSizeScale);
}

// Keeps the framework's one-line widths while all tabs fit the bar together; otherwise sizes the
// tab for a caption in two lines.
int XLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    const auto& bar = button.getTabbedButtonBar();
    const int room = bar.isVertical() ? bar.getHeight() : bar.getWidth();
    int oneLineTotal = 0;

    // Sums every tab, not just the one asked about, so that all tabs of a bar come to the same
    // decision.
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

    // The whole caption is the starting bound; it stands for a single word, where the loop below
    // has no split to try.
    float twoLines = widthOf (0, words.size());

    // A split is as wide as its wider line. With words 40, 30 and 20 wide and spaces of 5, the
    // splits need 55 and 75, so 55 wins.
    for (int split = 1; split < words.size(); ++split)
        twoLines = juce::jmin (twoLines, juce::jmax (widthOf (0, split), widthOf (split, words.size())));

    const int margins = 6 + getTabButtonOverlap (tabDepth) * 2;
    // Never narrower than twice the depth, so a short or empty caption still leaves a usable tab:
    // at depth 30 that is 60.
    return juce::jmax (tabDepth * 2, juce::roundToInt (std::ceil (twoLines)) + margins);
}

//==============================================================================
TextFitting::Layout XLookAndFeel::layOutLabelText (juce::Label& label)
{
    // As many lines as the area inside the border holds at the font the text
    // ends up in; a text that would be cut there may also use the border's
    // top and bottom (a second line in a low label).
    const auto border = getLabelBorderSize (label);
    // Set per label through its component properties; a label without the property counts as
    // false.
    const bool keepEnd = label.getProperties().getWithDefault (TextFitting::keepEndWhenCut, false);
    const auto layOutIn = [&] (juce::Rectangle<int> area)
    {
        if (keepEnd)
            return TextFitting::layOutKeepingEnd (label.getText(), getLabelFont (label), area.toFloat(),
                                                  label.getJustificationType());

        // The largest int lifts the line limit, leaving the area's height to decide how many lines
        // fit.
        return TextFitting::layOut (label.getText(), getLabelFont (label), area.toFloat(),
                                    label.getJustificationType(), std::numeric_limits<int>::max());
    };

    const auto inside = layOutIn (border.subtractedFrom (label.getLocalBounds()));

    if (! inside.shortened)
        return inside;

    // Only the top and bottom of the border are given up. The sides stay trimmed, so the text
    // keeps its horizontal place next to other labels.
    return layOutIn (label.getLocalBounds().withTrimmedLeft (border.getLeft()).withTrimmedRight (border.getRight()));
}

void XLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // During editing the text is left out, since the label's editor shows it on top.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : disabledAlpha;
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        TextFitting::draw (g, layOutLabelText (label));
        // Set after the text is drawn, because the outline at the end uses whichever colour was
        // set last.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void XLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                 juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    // The framework keeps this column left of the text whenever there is an icon.
    constexpr int iconColumnWidth = 80, iconMargin = 8;
    const auto type = alert.getAlertType();
    const int iconSpace = type == juce::MessageBoxIconType::NoIcon ? 0 : iconColumnWidth;

    if (iconSpace > 0)
    {
        // Limited by the column and by the text's height: a text area 100 high gives an icon of 64
        // with 8 free on either side, one 40 high gives 32.
        const int size = juce::jmin (iconColumnWidth - 2 * iconMargin, textArea.getHeight() - iconMargin);
        const auto area = juce::Rectangle<int> (textArea.getX(), textArea.getY() + iconMargin / 2, iconColumnWidth, size)
                              .withSizeKeepingCentre (size, size).toFloat();
        juce::Path icon;
        juce::uint32 colour;
        char character;

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            // The leading byte of these colours is the alpha, so the icon is a translucent tint
            // over the background.
            colour = 0x55ff5555;
            character = '!';
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            colour = type == juce::MessageBoxIconType::InfoIcon ? 0x605555ffu : 0x40b69900u;
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (area);
        }

        juce::GlyphArrangement mark;
        mark.addFittedText (juce::Font (area.getHeight() * 0.9f, juce::Font::bold), juce::String::charToString ((juce::juce_wchar) character),
                            area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
        // Adds the character's outline to the same path as the shape, which the fill rule below
        // depends on.
        mark.createPath (icon);
        // With even-odd filling the character inside the shape becomes a hole, and the background
        // shows through it.
        icon.setUsingNonZeroWinding (false);
        g.setColour (juce::Colour (colour));
        g.fillPath (icon);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // Moves the text right by the same column the icon occupies, or not at all without an icon.
    textLayout.draw (g, textArea.withTrimmedLeft (iconSpace).toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (alert.getLocalBounds());
}

// Tries the normal margins first and falls back to tight ones when the text would be shortened.
// The font comes from getTextButtonFont, so the font scale counts here.
TextFitting::Layout XLookAndFeel::layOutButtonText (juce::TextButton& button)
{
    // The framework's margins inside the rounded ends; above and below, only
    // the outline, so that a second line fits a low button.
    const auto font = getTextButtonFont (button, button.getHeight());
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // A side joined to a neighbouring button needs less room. For a button 80 by 24 with a font of
    // 14.4, the corner is 12 and the cap 9, so a free side gets 8 and a joined one 5.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto layOutBetween = [&] (int left, int right)
    {
        const juce::Rectangle<int> area (left, 1, button.getWidth() - left - right, button.getHeight() - 2);
        return TextFitting::layOut (button.getButtonText(), font, area.toFloat(), juce::Justification::centred,
                                    buttonTextLines);
    };

    // A small button rather lets its text reach into the rounded ends than cut it.
    const auto layout = layOutBetween (leftIndent, rightIndent);
    // With 2 on each side, a button 80 wide offers its text 76 instead of the 64 left between two
    // free ends.
    return layout.shortened ? layOutBetween (tightIndent, tightIndent) : layout;
}

// Hover and press are ignored: only the toggle state and the enabled state change the text's
// colour.
void XLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : disabledAlpha));
    TextFitting::draw (g, layOutButtonText (button));
}

TextFitting::Layout XLookAndFeel::layOutToggleText (juce::ToggleButton& button)
{
    // The tick box is drawn from x 4, so the text must start beyond its end. In a toggle 16 high
    // it ends at 17.2, and the text starts at 13 + 5 = 18. The font-size setting has no part in
    // this.
    const auto area = button.getLocalBounds().withTrimmedLeft (juce::roundToInt (toggleTickWidth (button)) + 5)
                                             .withTrimmedRight (2);
    return TextFitting::layOut (button.getButtonText(), juce::Font (toggleFontHeight (button)), area.toFloat(),
                                juce::Justification::centredLeft, toggleTextLines);
}

void XLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    // Passing true also counts focus held by a child of the button.
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (button.getLocalBounds());
    }

    const auto tickWidth = toggleTickWidth (button);
    // Centres the tick vertically: 13.2 in a button 16 high starts at y 1.4. Its size must come
    // from the same helper as the text's indent, or the two could overlap.
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : disabledAlpha));
    TextFitting::draw (g, layOutToggleText (button));
}

// Works the layout out anew from the component's present text and size, so a result is outdated
// once either changes. Components of other kinds, or drawn by another look, give no value.
std::optional<TextFitting::Layout> XLookAndFeel::findTextLayout (juce::Component& component)
{
    // Asks the component's own look, because scale and borders may differ between instances and
    // must be those used for painting.
    auto* look = dynamic_cast<XLookAndFeel*> (&component.getLookAndFeel());

    if (look == nullptr)
        return std::nullopt;

    if (auto* label = dynamic_cast<juce::Label*> (&component))
        return look->layOutLabelText (*label);

    if (auto* textButton = dynamic_cast<juce::TextButton*> (&component))
        return look->layOutButtonText (*textButton);

    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&component))
        return look->layOutToggleText (*toggle);

    return std::nullopt;
}
