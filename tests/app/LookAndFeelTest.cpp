/*
 * Checks how XLookAndFeel picks a typeface and scales its font heights, with the list of installed
 * faces passed in so that the machine's own fonts don't decide the result. The font choice depends
 * on the language in the shared system settings, which the fixture puts back to 0 around each
 * test. The scale and the heights are static, so they outlive the object that set them.
 */
#include "XLogCapture.h"
#include "app/XLookAndFeel.h"
#include "foundation/XSystemSettings.h"

#include <gtest/gtest.h>

namespace
{
    class LookAndFeel : public ::testing::Test
    {
    protected:
        void SetUp() override    { settings.language = 0; }
        void TearDown() override { settings.language = 0; }

        XSystemSettings& settings = XSystemSettings::XgetSystemSettings();
        juce::ScopedJuceInitialiser_GUI gui;
    };
}

TEST_F (LookAndFeel, PicksTheFirstInstalledPreferredFaceOfTheLanguage)
{
    // The capture comes first because the constructor already picks the font and logs the choice.
    XLogCapture log (3);
    XLookAndFeel lookAndFeel (juce::StringArray { "Courier", "Arial", "Times New Roman" });

    // Courier stands first in the installed list, yet Arial wins: the language's order of
    // preference decides. The pick also sets size setting 2, so the huge height is 30 * 0.9 = 27.
    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Arial");
    EXPECT_EQ (lookAndFeel.XgetFontSizeSetting(), 2);
    EXPECT_FLOAT_EQ (XLookAndFeel::fontSizeScale, 0.9f);
    EXPECT_FLOAT_EQ (XLookAndFeel::fontHeightHuge, 27.0f);
    EXPECT_TRUE (log.hasMessage ("XLookAndFeel::xpickPerferredFonts: Pick preferred font for language :0 Font name :Arial"));

    settings.language = 4;
    ASSERT_TRUE (lookAndFeel.xpickPerferredFonts());
    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Arial");

    // A failed pick returns false and leaves the earlier face in place.
    settings.language = 1;
    EXPECT_FALSE (lookAndFeel.xpickPerferredFonts()) << "no Chinese face is installed";
    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Arial");
}

TEST_F (LookAndFeel, WithoutAPreferredFaceKeepsTheSystemDefaultAndWarns)
{
    XLogCapture log (2);
    XLookAndFeel lookAndFeel (juce::StringArray { "Some Face" });

    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "");
    EXPECT_EQ (lookAndFeel.XgetFontSizeSetting(), 1);
    EXPECT_TRUE (log.hasMessage ("XLookAndFeel::XLookAndFeel: Preferred font not found. Use system default font"));

    // A face set by name must be installed, but needn't be a preferred one.
    EXPECT_FALSE (lookAndFeel.XsetDefaultFontTypeFaceName ("Not Installed"));
    EXPECT_TRUE (lookAndFeel.XsetDefaultFontTypeFaceName ("Some Face"));
    EXPECT_EQ (lookAndFeel.XgetCurrentTypefaceName(), "Some Face");
}

TEST_F (LookAndFeel, SizeSettingsScaleTheSharedHeights)
{
    XLookAndFeel lookAndFeel (juce::StringArray {});

    struct Case { int setting; float scale; };
    // The scales don't rise with the setting. Outside 0 to 4 the scale is 1.1, while the setting
    // is kept as given, not clamped.
    const Case cases[] = { { 0, 1.3f }, { 1, 1.0f }, { 2, 0.9f }, { 3, 0.8f }, { 4, 1.2f }, { 5, 1.1f }, { 9, 1.1f }, { -1, 1.1f } };

    for (const auto& c : cases)
    {
        lookAndFeel.XsetFontSizeScale (c.setting);
        EXPECT_EQ (lookAndFeel.XgetFontSizeSetting(), c.setting);
        EXPECT_FLOAT_EQ (XLookAndFeel::fontSizeScale, c.scale) << c.setting;

        const float heights[] = { XLookAndFeel::fontHeightHuge, XLookAndFeel::fontHeightLarge, XLookAndFeel::fontHeightNormal,
                                  XLookAndFeel::fontHeightSmall, XLookAndFeel::fontHeightSmaller, XLookAndFeel::fontHeightTiny };
        // The heights at scale 1. Each setting scales from these and not from the last result:
        // after 1.3, setting 1 gives 30 again.
        const float bases[] = { 30, 18, 15, 12, 11, 10 };

        for (size_t i = 0; i < std::size (heights); ++i)
            EXPECT_FLOAT_EQ (heights[i], bases[i] * c.scale) << "setting " << c.setting << " height " << i;
    }

    // Puts the static heights back to scale 1 for whatever runs next in this process.
    lookAndFeel.XsetFontSizeScale (1);
}
