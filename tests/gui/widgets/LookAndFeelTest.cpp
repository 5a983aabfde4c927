/*
 * Checks which typeface a look-and-feel picks from a list of installed names, how a size setting
 * scales the font heights, and how menus, combo boxes, buttons and tabs are measured and drawn
 * with it. The constructor picks the face by the current language and sets the size with it, so
 * the language has to be right before an object is built. Scale and heights are static and the
 * language sits in the shared settings, so whatever one test changes would reach the next; the
 * fixture resets both.
 */
#include "XLogCapture.h"
#include "gui/widgets/XLookAndFeel.h"
#include "foundation/XSystemSettings.h"

#include <gtest/gtest.h>

namespace
{
    class LookAndFeel : public ::testing::Test
    {
    protected:
        void SetUp() override    { settings.language = 0; }

        void TearDown() override
        {
            // The temporary object may go at once, since the values it sets are static. Setting 1
            // is the scale of 1.0.
            settings.language = 0;
            // The scale is shared by the process: leave it as a fresh process has it.
            XLookAndFeel (juce::StringArray {}).XsetFontSizeScale (1);
        }

        XSystemSettings& settings = XSystemSettings::XgetSystemSettings();
        juce::ScopedJuceInitialiser_GUI gui;
    };
}

TEST_F (LookAndFeel, PicksTheFirstInstalledPreferredFaceOfTheLanguage)
{
    // Capture starts before the look-and-feel is built, because the constructor already writes the
    // message looked for below.
    XLogCapture log (3);
    // Courier is listed first, yet Arial wins: the place in the installed list does not decide.
    XLookAndFeel lookAndFeel (juce::StringArray { "Courier", "Arial", "Times New Roman" });

    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Arial");
    EXPECT_EQ (lookAndFeel.XgetFontSizeSetting(), 2);
    EXPECT_FLOAT_EQ (XLookAndFeel::fontSizeScale, 0.9f);
    // The unscaled height is 30, and 30 * 0.9 gives 27.
    EXPECT_FLOAT_EQ (XLookAndFeel::fontHeightHuge, 27.0f);
    EXPECT_TRUE (log.hasMessage ("XLookAndFeel::xpickPerferredFonts: Pick preferred font for language :0 Font name :Arial"));

    settings.language = 4;
    ASSERT_TRUE (lookAndFeel.xpickPerferredFonts());
    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Arial");

    settings.language = 1;
    // A failed pick reports false and leaves the face as it was.
    EXPECT_FALSE (lookAndFeel.xpickPerferredFonts()) << "no Chinese face is installed";
    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Arial");
}

TEST_F (LookAndFeel, WithoutAPreferredFaceKeepsTheSystemDefaultAndWarns)
{
    XLogCapture log (2);
    XLookAndFeel lookAndFeel (juce::StringArray { "Some Face" });

    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "");
    // Setting 1 leaves the heights unscaled, whereas a pick of Arial brings setting 2.
    EXPECT_EQ (lookAndFeel.XgetFontSizeSetting(), 1);
    EXPECT_TRUE (log.hasMessage ("XLookAndFeel::XLookAndFeel: Preferred font not found. Use system default font"));

    // The face it draws with meanwhile is the system's, by the name the system lists it under.
    const auto systemFace = lookAndFeel.getTypefaceNameInUse();
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (systemFace)) << "\"" << systemFace << "\"";

    EXPECT_FALSE (lookAndFeel.XsetDefaultFontTypeFaceName ("Not Installed"));
    // A name counts as installed if it is in the list given to the constructor, even if the
    // machine has no such face.
    EXPECT_TRUE (lookAndFeel.XsetDefaultFontTypeFaceName ("Some Face"));
    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Some Face");
    EXPECT_EQ (lookAndFeel.getTypefaceNameInUse(), "Some Face");
}

TEST_F (LookAndFeel, SizeSettingsScaleTheSharedHeights)
{
    XLookAndFeel lookAndFeel (juce::StringArray {});

    struct Case { int setting; float scale; };
    // Settings outside 0 to 5 scale by 1.1, as 5 does, but are still reported back as they were
    // given.
    const Case cases[] = { { 0, 1.3f }, { 1, 1.0f }, { 2, 0.9f }, { 3, 0.8f }, { 4, 1.2f }, { 5, 1.1f }, { 9, 1.1f }, { -1, 1.1f } };

    for (const auto& c : cases)
    {
        lookAndFeel.XsetFontSizeScale (c.setting);
        EXPECT_EQ (lookAndFeel.XgetFontSizeSetting(), c.setting);
        EXPECT_FLOAT_EQ (XLookAndFeel::fontSizeScale, c.scale) << c.setting;

        const float heights[] = { XLookAndFeel::fontHeightHuge, XLookAndFeel::fontHeightLarge, XLookAndFeel::fontHeightNormal,
                                  XLookAndFeel::fontHeightSmall, XLookAndFeel::fontHeightSmaller, XLookAndFeel::fontHeightTiny };
        // Same order as the heights above, as the loop pairs them by index: at setting 2 the
        // fourth, 12, becomes 10.8.
        const float bases[] = { 30, 18, 15, 12, 11, 10 };

        for (size_t i = 0; i < std::size (heights); ++i)
            EXPECT_FLOAT_EQ (heights[i], bases[i] * c.scale) << "setting " << c.setting << " height " << i;
    }
}

TEST_F (LookAndFeel, AccessorsAnswerTheFaceTheSizeAndTheInstalledList)
{
    const juce::StringArray installed { "Courier", "Arial" };
    XLookAndFeel lookAndFeel (installed);

    EXPECT_EQ (lookAndFeel.XgetFontList(), installed);
    EXPECT_EQ (lookAndFeel.XgetDefaultFontTypeFaceName(), "Arial");
    EXPECT_EQ (lookAndFeel.XgetFontSize(), 2);
    EXPECT_FLOAT_EQ (XLookAndFeel::XgetFontSizeScale(), 0.9f);

    // Courier was passed over by the automatic pick but can be set by name, since it is in the
    // installed list.
    ASSERT_TRUE (lookAndFeel.XsetDefaultFontTypeFaceName ("Courier"));
    EXPECT_EQ (lookAndFeel.XgetDefaultFontTypeFaceName(), "Courier");
    EXPECT_EQ (lookAndFeel.XgetFontSize(), 2) << "a new face keeps the size setting";
}

TEST_F (LookAndFeel, FontHeightForASizeIsAPreviewThatChangesNothing)
{
    XLookAndFeel lookAndFeel (juce::StringArray {});
    lookAndFeel.XsetFontSizeScale (3);

    // Each height is the normal 15 times the scale of the asked size, so 0 gives 15 * 1.3 = 19.5.
    // Unknown sizes give 13.5 here, a scale of 0.9, while setting such a size for real scales by
    // 1.1.
    const std::pair<int, float> cases[] = { { 0, 19.5f }, { 1, 15.0f }, { 2, 13.5f }, { 3, 12.0f },
                                            { 4, 18.0f }, { 5, 16.5f }, { 7, 13.5f }, { -1, 13.5f } };

    for (const auto& [setting, height] : cases)
        EXPECT_FLOAT_EQ (XLookAndFeel::XgetFontHeightForSize (setting), height) << "setting " << setting;

    // The setting made before the previews still holds: 15 * 0.8 = 12.
    EXPECT_EQ (lookAndFeel.XgetFontSize(), 3);
    EXPECT_FLOAT_EQ (XLookAndFeel::XgetFontSizeScale(), 0.8f);
    EXPECT_FLOAT_EQ (XLookAndFeel::fontHeightNormal, 12.0f);
}

TEST_F (LookAndFeel, MenuComboAndButtonFontsFollowTheScale)
{
    XLookAndFeel lookAndFeel (juce::StringArray {});
    lookAndFeel.XsetFontSizeScale (2);

    juce::MenuBarComponent menuBar;
    menuBar.setSize (300, 20);
    juce::ComboBox comboBox;
    comboBox.setSize (100, 20);
    juce::TextButton button ("Ok");

    // At a scale of 0.9 the unscaled heights are 17 for popup menus, 16 for combo boxes and 14 for
    // this menu bar.
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 15.3f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (comboBox).getHeight(), 14.4f);
    EXPECT_FLOAT_EQ (lookAndFeel.getMenuBarFont (menuBar, 0, "File").getHeight(), 12.6f);

    EXPECT_EQ (lookAndFeel.getMenuBarItemWidth (menuBar, 0, "a"), 40) << "a short item still makes a 40-pixel target";
    const juce::String longText ("Preferences and Settings");
    // Measured with the look's own font, so the expected width holds whatever face the machine
    // supplies: the text rounded up, plus 20 pixels.
    const auto textWidth = lookAndFeel.getMenuBarFont (menuBar, 0, longText).getStringWidthFloat (longText);
    EXPECT_EQ (lookAndFeel.getMenuBarItemWidth (menuBar, 0, longText), 20 + (int) std::ceil (textWidth));

    // The V2 font takes 0.6 of the height, at most 15; the scaled height is truncated first (21 * 0.9 -> 18).
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 21).getHeight(), 18 * 0.6f);
    // 40 * 0.9 is 36, and 0.6 of that is 21.6, which the limit cuts to 15.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 40).getHeight(), 15.0f);

    lookAndFeel.XsetFontSizeScale (0);
    // The fonts are worked out on each call, so a new scale reaches the same object at once.
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 17 * 1.3f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (comboBox).getHeight(), 16 * 1.3f);
}

TEST_F (LookAndFeel, TabCaptionsTakeTwoLinesOnABarTooNarrowForThemOnOneLine)
{
    XLookAndFeel lookAndFeel (juce::StringArray {});
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.setLookAndFeel (&lookAndFeel);
    tabs.setTabBarDepth (25);

    for (const auto* caption : { "General", "Network", "Device Option Configuration", "Resource Usage", "Dante",
                                 "Dante Network Setup", "Dante Config", "Dante Channel Setup" })
        tabs.addTab (caption, juce::Colours::lightgrey, nullptr, false);

    // Half the bar's depth of 25, the height of one line when a caption takes two.
    const juce::Font captionFont (12.5f);
    auto& bar = tabs.getTabbedButtonBar();

    // Wide: every caption on one line, as the base look has it.
    tabs.setSize (1400, 300);
    for (int i = 0; i < bar.getNumTabs(); ++i)
        EXPECT_GE (bar.getTabButton (i)->getWidth(), captionFont.getStringWidth (bar.getTabNames()[i]))
            << bar.getTabNames()[i].toStdString();

    // 600 wide: no tab goes to the overflow menu and no word is wider than its tab.
    tabs.setSize (600, 300);
    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        auto* tab = bar.getTabButton (i);
        // JUCE hides the tabs it moves to the overflow menu, so a visible tab is one that kept its
        // place on the bar.
        ASSERT_TRUE (tab->isVisible()) << i;

        // The 25-pixel depth holds two lines: some break leaves both halves narrower than the tab.
        const auto words = juce::StringArray::fromTokens (bar.getTabNames()[i], false);
        bool fitsTwoLines = words.size() == 1 && captionFont.getStringWidth (words[0]) < tab->getTextArea().getWidth();

        // Tries each break between words. "Device Option Configuration" may split after "Device"
        // or after "Device Option"; one split with both halves narrow enough will do.
        for (int split = 1; split < words.size(); ++split)
            fitsTwoLines = fitsTwoLines
                        || (captionFont.getStringWidth (words.joinIntoString (" ", 0, split)) < tab->getTextArea().getWidth()
                            && captionFont.getStringWidth (words.joinIntoString (" ", split)) < tab->getTextArea().getWidth());

        EXPECT_TRUE (fitsTwoLines) << bar.getTabNames()[i].toStdString();
    }

    tabs.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeel, AMenuTitleUnderThePointerIsOnlyTintedAndAnOpenMenusTitleHighlighted)
{
    XLookAndFeel lookAndFeel (juce::StringArray {});
    juce::MenuBarComponent bar;
    bar.setLookAndFeel (&lookAndFeel);
    const auto highlight = bar.findColour (juce::PopupMenu::highlightedBackgroundColourId);

    // The corner of the title's box, away from its text.
    const auto cornerOf = [&] (bool pointerOver, bool menuOpen)
    {
        // Starts fully transparent, so an alpha of 0 at the sampled pixel means that nothing was
        // painted there.
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawMenuBarItem (g, 60, 20, 0, "File", pointerOver, menuOpen, pointerOver, bar);
        return image.getPixelAt (1, 1);
    };

    // The image keeps its pixels premultiplied: a colour read back may be a step off.
    const auto isHighlight = [&] (juce::Colour c)
    {
        return std::abs (c.getRed() - highlight.getRed()) <= 2 && std::abs (c.getGreen() - highlight.getGreen()) <= 2
            && std::abs (c.getBlue() - highlight.getBlue()) <= 2 && c.getAlpha() == highlight.getAlpha();
    };

    EXPECT_EQ (cornerOf (false, false).getAlpha(), 0) << "a plain title leaves the bar as it is";
    // An open menu's title is highlighted the same way with or without the pointer over it.
    EXPECT_TRUE (isHighlight (cornerOf (false, true)));
    EXPECT_TRUE (isHighlight (cornerOf (true, true)));

    const auto tint = cornerOf (true, false);
    EXPECT_GT (tint.getAlpha(), 0) << "the title under the pointer shows it";
    EXPECT_LT (tint.getAlpha(), highlight.getAlpha() / 2) << "and never looks like an open menu";

    bar.setLookAndFeel (nullptr);
}
