#include "ScreenTextCheck.h"
#include "ScreenshotRegistry.h"
#include "gui/widgets/FittedTextTooltipWindow.h"
#include "gui/widgets/XDisplayPreparation.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTableLookup.h"

#include <gtest/gtest.h>

namespace
{
    /** The set-up the picture program has: display, English texts, the application's look. */
    class PictureEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            display = std::make_unique<XDisplayPreparation>();
            ASSERT_TRUE (display->XisReady()) << "the pictures need a display";
            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            XTextTableLookup::XregisterWithFoundation();
            lookAndFeel = std::make_unique<XLookAndFeel>();
            lookAndFeel->XsetFontSizeScale (2);
            juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        }

        void TearDown() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            lookAndFeel.reset();
            gui.reset();
            display.reset();
        }

    private:
        std::unique_ptr<XDisplayPreparation> display;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
        std::unique_ptr<XLookAndFeel> lookAndFeel;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new PictureEnvironment);

    class ScreenshotsReadWell : public ::testing::TestWithParam<Screenshot> {};

    /**
        Texts whose box the layout fixes too small for this machine's faces,
        even at the smallest font the fitting allows: they may end in an
        ellipsis, with the whole text as the tooltip. Every other cut fails.
    */
    const juce::StringArray textsInFixedBoxes {
        // Choices in the preferences' and device set-up's option boxes (width W - 260, W - 265).
        "If more than 10 objects selected, use rectangle as object when moving",
        "(UTC+01:00) Amsterdam, Berlin, Bern, Rme, Stockholm, Vienna",
    };

    bool isAllowedCut (const ScreenTextCheck::Problem& problem)
    {
        return problem.kind == ScreenTextCheck::Problem::shortened && textsInFixedBoxes.contains (problem.text);
    }
}

// The check paints every component of the picture; a debug build of the framework prints what it asserts.
TEST_P (ScreenshotsReadWell, ShowEveryTextWholeAndApartAndDrawWithoutAnAssertion)
{
    testing::internal::CaptureStderr();
    const auto component = GetParam().make();
    const auto problems = component != nullptr ? ScreenTextCheck::findProblems (*component)
                                               : std::vector<ScreenTextCheck::Problem>();
    const auto printed = testing::internal::GetCapturedStderr();
    ASSERT_NE (component, nullptr);
    EXPECT_EQ (printed.find ("JUCE Assertion"), std::string::npos) << printed;

    for (const auto& problem : problems)
    {
        if (! isAllowedCut (problem))
        {
            ADD_FAILURE() << problem.describe();
        }
        else if (problem.component != nullptr)
        {
            EXPECT_TRUE (FittedTextTooltipWindow::getWholeTip (*problem.component).contains (problem.text))
                << "no tooltip tells the whole text: " << problem.describe();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Pictures, ScreenshotsReadWell, ::testing::ValuesIn (getRegisteredScreenshots()),
                          [] (const ::testing::TestParamInfo<Screenshot>& paramInfo) { return paramInfo.param.name.toStdString(); });
