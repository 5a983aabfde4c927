/*
 * Checks the about dialog's layout, its handling of logo names and the result its Ok button
 * reports. The layout tests set the contents and compare bounds worked out from the logo's
 * proportions and the fixed heights of the texts. The result test clicks Ok and runs the message
 * loop until a listener has recorded the outcome, first with the dialog on its own and then
 * launched in a window.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "app/XAboutDialog.h"

#include <gtest/gtest.h>

namespace
{
    // An embedded image of 195 x 77 pixels.
    const char* const logo = "BrennLogo_png";

    // The member order matters: JUCE is initialised before the dialog is built, and the dialog is
    // destroyed before the listener registered with it and before JUCE shuts down.
    class AboutDialog : public ::testing::Test
    {
    protected:
        AboutDialog() { dialog.XaddResultListener (&results); }

        // Collects the screen's direct children in child order, so index 0 is the first text and
        // index 1 the second.
        juce::Array<juce::Label*> labels()
        {
            juce::Array<juce::Label*> found;

            for (auto* child : dialog.getScreen().getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    found.add (label);

            return found;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        RecordingDialogResults results;
        XAboutDialog dialog;
    };
}

TEST (AboutLogo, IsAtMost20NarrowerThanTheScreenAnd270WideWithItsProportions)
{
    struct Case { const char* name; int w, h, width; juce::Point<int> drawn; };
    // The drawn width is the smaller of the dialog width less 20 and 270. At 250 that is 230, and
    // 230 * 120 / 540 gives 51; at 400 the limit of 270 applies, giving a height of 60.
    const Case cases[] = {
        { "wide logo, narrow dialog", 540, 120, 250, { 230, 51 } },
        { "wide logo, wide dialog", 540, 120, 400, { 270, 60 } },
        { "small logo is enlarged", 100, 100, 250, { 230, 230 } },
        { "no width", 0, 120, 250, { 0, 0 } },
        { "no height", 540, 0, 250, { 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XAboutScreen::getDrawnLogoSize (c.w, c.h, c.width), c.drawn) << c.name;
}

TEST_F (AboutDialog, CentresLogoAndTextsInTheAreaAboveOk)
{
    dialog.XsetContents (logo, "Harborline 4_0_0", "All rights reserved");

    // Logo 230 x 90; the content (90 + 85) is centred in the 250 above the button.
    EXPECT_EQ (dialog.getScreen().getBounds(), juce::Rectangle<int> (0, 0, 250, 250));
    // The height is 230 * 77 / 195, cut to 90. The offset is (250 - 175) / 2, cut to 37, and the
    // logo starts 10 below it.
    EXPECT_EQ (dialog.getScreen().getLogoArea(), juce::Rectangle<int> (10, 37 + 10, 230, 90));

    const auto texts = labels();
    ASSERT_EQ (texts.size(), 2);
    EXPECT_EQ (texts[0]->getText(), "Harborline 4_0_0");
    EXPECT_EQ (texts[0]->getBounds(), juce::Rectangle<int> (10, 90 + 37 + 20, 230, 25));
    EXPECT_EQ (texts[1]->getText(), "All rights reserved");
    EXPECT_EQ (texts[1]->getBounds(), juce::Rectangle<int> (10, 90 + 37 + 55, 230, 20));
    EXPECT_EQ (findChild<juce::TextButton> (dialog, "Ok")->getBounds(), juce::Rectangle<int> (90, 260, 70, 30));
}

TEST_F (AboutDialog, AnEmptyNameDropsTheLogoAndAnUnknownOneKeepsIt)
{
    dialog.XsetContents (logo, "first", "second");
    // The logo set just before is what an unknown name must leave in place, while the texts still
    // change.
    dialog.XsetContents ("NoSuchLogo_png", "first again", "second again");
    EXPECT_EQ (dialog.getScreen().getLogoArea().getHeight(), 90);
    EXPECT_EQ (labels()[0]->getText(), "first again");

    dialog.XsetContents ({}, "only text", "");
    EXPECT_TRUE (dialog.getScreen().getLogoArea().isEmpty());
    EXPECT_EQ (labels()[0]->getY(), (250 - 85) / 2 + 20) << "the first label starts 20 below the top offset";
}

TEST_F (AboutDialog, ALowDialogScrollsTheContentInsteadOfSqueezingIt)
{
    dialog.XsetContents (logo, "first", "second");
    dialog.setSize (250, 150);

    // The 90 of the logo and the 85 of the texts keep their full height although the dialog is
    // only 150 high; with no room to spare, the top offset is 0.
    EXPECT_EQ (dialog.getScreen().getHeight(), 175);
    EXPECT_EQ (dialog.getScreen().getLogoArea().getY(), 10);
}

TEST_F (AboutDialog, OkEndsWithZeroInAWindowAndOutsideOne)
{
    // The click is delivered through the message loop, so the result has to be waited for. Outside
    // a window the recorded id is -1.
    findChild<juce::TextButton> (dialog, "Ok")->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));
    EXPECT_EQ (results.results.back(), std::make_pair (-1, 0));

    RecordingDialogResults launched;
    XModalDialogResultListener::XaddListener (&launched);
    XlaunchAsyncModalDialog (&dialog, "About", true, false, 5);
    findChild<juce::TextButton> (dialog, "Ok")->triggerClick();
    // An expectation rather than an assertion, so that a failure still reaches the removal below;
    // the listener is local and must not stay registered after the test.
    EXPECT_TRUE (pumpUntil ([&] { return ! launched.results.empty(); }));
    XModalDialogResultListener::XremoveListener (&launched);

    EXPECT_EQ (launched.results, (std::vector<std::pair<int, int>> { { 5, 0 } }));
    EXPECT_EQ (results.results.size(), 1u) << "inside a window the own listeners hear nothing";
}
