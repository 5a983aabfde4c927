/*
 * Drives the start-up dialog through its buttons and toggle and checks the results it reports, the
 * settings it stores and its layout. The fixture puts the dialog over a settings sandbox and fake
 * texts, so buttons are found by captions such as "GUI row 515" and the saved value is read back
 * from Settings.xml. Clicks are delivered through the message loop, so a test triggers one and
 * then pumps until its effect shows. Logo scaling is checked apart from the fixture, through a
 * static function.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "XFakeTextLookup.h"
#include "XSettingsSandbox.h"
#include "app/XConsoleStartUpDialog.h"
#include "foundation/XSystemSettings.h"

#include <gtest/gtest.h>

namespace
{
    class StartUpDialog : public ::testing::Test
    {
    protected:
        // The dialog is given the address of results, which is declared before it and therefore
        // outlives it.
        StartUpDialog() { dialog.XaddResultListener (&results); }

        juce::Button& button (const juce::String& text)
        {
            // The text must be the caption of an existing button, since the result is
            // dereferenced; in a debug build the jassert stops at a wrong caption.
            auto* found = findChild<juce::Button> (dialog, text);
            jassert (found != nullptr);
            return *found;
        }

        juce::ToggleButton& toggle() { return *findChild<juce::ToggleButton> (dialog); }

        /** DISPLAY_STARTUP as Settings.xml holds it, "missing" without the file. */
        juce::String storedDisplayStartup() const
        {
            // parseXML also gives null for a file it cannot parse, so "missing" covers that case
            // as well. The other fallback texts tell an absent element from an absent attribute
            // when a check fails.
            const auto xml = juce::parseXML (sandbox.getApplicationFolder().getChildFile ("Settings.xml"));

            if (xml == nullptr)
                return "missing";

            const auto* element = xml->getChildByName ("SYSTEM_SETTINGS");
            return element == nullptr ? "no SYSTEM_SETTINGS" : element->getStringAttribute ("DISPLAY_STARTUP", "no attribute");
        }

        // The order of these members matters: the sandbox, the texts and JUCE are in place before
        // the dialog is constructed, and they are torn down after it.
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        juce::ScopedJuceInitialiser_GUI gui;
        RecordingDialogResults results;
        XConsoleStartUpDialog dialog;
    };
}

TEST_F (StartUpDialog, EveryButtonSavesTheOppositeOfTheToggleThenEndsWithItsResult)
{
    // The stored text is the negation of ticked: row 515 with the toggle off must write "TRUE",
    // row 516 with it on "FALSE".
    struct Case { const char* button; bool ticked; int result; const char* stored; };
    const Case cases[] = {
        { "GUI row 515", false, 1, "TRUE" },
        { "GUI row 516", true, 2, "FALSE" },
        { "GUI row 517", true, 3, "FALSE" },
        { "GUI row 518", false, 4, "TRUE" },
        { "GUI row 14", true, -1, "FALSE" },
    };

    for (const auto& c : cases)
    {
        // All cases share one dialog, so the file and the recorded results of the previous click
        // are removed first; otherwise an old value could satisfy the checks.
        sandbox.getApplicationFolder().getChildFile ("Settings.xml").deleteFile();
        results.results.clear();
        toggle().setToggleState (c.ticked, juce::dontSendNotification);

        button (c.button).triggerClick();
        // Has to be an ASSERT, because back() on an empty vector is undefined.
        ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); })) << c.button;

        EXPECT_EQ (results.results.back().second, c.result) << c.button;
        EXPECT_EQ (storedDisplayStartup(), c.stored) << c.button;
        EXPECT_EQ (XSystemSettings::XgetSystemSettings().displayStartup, ! c.ticked) << c.button;
        EXPECT_FALSE (XSystemSettings::XgetSystemSettings().changed) << c.button;
    }
}

TEST_F (StartUpDialog, TheToggleAloneChangesNothing)
{
    toggle().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return toggle().getToggleState(); }));
    // The toggle has already flipped by now; pumping on gives a wrongly sent result or save time
    // to appear before the checks that nothing happened.
    pumpFor (50);

    EXPECT_TRUE (results.results.empty());
    EXPECT_EQ (storedDisplayStartup(), "missing");
    EXPECT_FALSE (XSystemSettings::XgetSystemSettings().changed);
}

TEST_F (StartUpDialog, InALaunchedWindowTheResultGoesToTheLauncher)
{
    RecordingDialogResults launched;
    XModalDialogResultListener::XaddListener (&launched);
    XlaunchAsyncModalDialog (&dialog, "Startup", true, false, 3);

    button ("GUI row 517").triggerClick();
    // An EXPECT, so that after a timeout the listener is still removed before launched goes out of
    // scope.
    EXPECT_TRUE (pumpUntil ([&] { return ! launched.results.empty(); }));
    XModalDialogResultListener::XremoveListener (&launched);

    // The first 3 is the number passed to the launch call, the second the result of row 517. The
    // dialog's own listener hears nothing in this case.
    EXPECT_EQ (launched.results, (std::vector<std::pair<int, int>> { { 3, 3 } }));
    EXPECT_TRUE (results.results.empty());
}

TEST_F (StartUpDialog, LaysOutTheChoicesBesideTheirLines)
{
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 650, 430));

    for (int i = 0; i < 4; ++i)
    {
        // The rows stand 75 apart, so rows 515 to 518 have their tops at 95, 170, 245 and 320.
        EXPECT_EQ (button ("GUI row " + juce::String (515 + i)).getBounds(), juce::Rectangle<int> (50, 95 + 75 * i, 150, 30)) << i;
    }

    // Counts the matched labels, since the loop would pass silently if none of the texts were
    // found.
    int described = 0;

    for (auto* child : dialog.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            for (int i = 0; i < 4; ++i)
                if (label->getText() == "GUI row " + juce::String (520 + i))
                {
                    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (220, 95 + 75 * i, 380, 30)) << i;
                    ++described;
                }

    EXPECT_EQ (described, 4);
    EXPECT_EQ (toggle().getBounds(), juce::Rectangle<int> (10, 395, 30, 30));
    EXPECT_FALSE (toggle().getToggleState());
    EXPECT_EQ (button ("GUI row 14").getBounds(), juce::Rectangle<int> (560, 395, 80, 25));
}

// The limit is 150 wide and 50 high, and logos are never enlarged. 195 x 77 narrowed to 150 is
// still about 59 high, so it shrinks again to 50, which brings the width to 127. A zero width
// gives an empty size.
TEST (StartUpLogo, FitsInto150By50KeepingItsProportions)
{
    struct Case { int w, h; juce::Point<int> drawn; };
    const Case cases[] = {
        { 300, 60, { 150, 30 } },
        { 100, 100, { 50, 50 } },
        { 195, 77, { 127, 50 } },   // narrowed, then still too high
        { 120, 40, { 120, 40 } },   // small enough as it is
        { 0, 40, { 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XConsoleStartUpDialog::fitLogo (c.w, c.h), c.drawn) << c.w << " x " << c.h;
}

TEST_F (StartUpDialog, TheHeaderTakesALogoAndAnEmptyNameRemovesIt)
{
    // Without a text, findChild is expected to yield the header label, which the text checks below
    // confirm.
    auto* header = findChild<juce::Label> (dialog);
    ASSERT_NE (header, nullptr);

    dialog.XsetHeader ("BlankImage_png", "Harborline Startup");   // 400 x 400
    // The square image is limited by its height, so 400 x 400 becomes 50 x 50.
    EXPECT_EQ (dialog.getLogoArea(), juce::Rectangle<int> (50, 20, 50, 50));
    EXPECT_EQ (header->getText(), "Harborline Startup");
    EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (220, 20, 380, 50));

    // A name that matches no image leaves the earlier logo in place, unlike the empty name below.
    dialog.XsetHeader ("NoSuchLogo_png", "Kept");
    EXPECT_EQ (dialog.getLogoArea(), juce::Rectangle<int> (50, 20, 50, 50));

    dialog.XsetHeader ({}, "No logo");
    EXPECT_TRUE (dialog.getLogoArea().isEmpty());
    EXPECT_EQ (header->getText(), "No logo");
}
