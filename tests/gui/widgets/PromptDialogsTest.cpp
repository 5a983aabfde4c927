/*
 * Drives the selection prompt and the text prompt through their real child widgets: a test fills a
 * dialog, presses a button or key, lets the message loop run, then reads back the stored answer
 * and the reported result. Results arrive by two routes, from a listener added to the dialog
 * itself and from a listener registered for launched windows, which gets the result together with
 * the id given at launch. A result of 0 means the prompt was confirmed, 1 that it was cancelled or
 * closed.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserInputDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    class Prompts : public ::testing::Test
    {
    protected:
        Prompts()
        {
            selection.XaddResultListener (&results);
            input.XaddResultListener (&results);
        }

        // Gives -99 when nothing has been reported yet, so a missing report cannot pass for 0 or
        // 1.
        int lastResult() const { return results.results.empty() ? -99 : results.results.back().second; }

        // Declared first so that JUCE is running before the dialogs are built and shuts down after
        // they are gone. The recorder likewise comes before the dialogs that are given its
        // address.
        juce::ScopedJuceInitialiser_GUI gui;
        RecordingDialogResults results;
        XAsyncUserSelectionDialog selection;
        XAsyncUserInputDialog input;
    };

    juce::Button& button (juce::Component& dialog, const juce::String& text)
    {
        auto* found = findChild<juce::TextButton> (dialog, text);
        jassert (found != nullptr);
        return *found;
    }
}

// An empty text gets no item but still uses up its position. Ids are the position plus one, so "c"
// at position 2 has id 3, not 2; a ComboBox reserves id 0 for no selection.
TEST_F (Prompts, SelectionShowsTheNonEmptyTextsWithTheirPositionsAsIds)
{
    selection.XsetChoices ("Pick one", { "a", "", "c" });

    auto* box = findChild<juce::ComboBox> (selection);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getItemId (0), 1);
    EXPECT_EQ (box->getItemId (1), 3);
    EXPECT_EQ (box->getText(), "a");
    EXPECT_EQ (selection.XgetSelection(), 0);
    EXPECT_EQ (findChild<juce::Label> (selection)->getText(), "Pick one");
}

TEST_F (Prompts, SelectionAnswersWithThePositionInTheGivenList)
{
    // chosenId counts from one, selectionAfter from zero: id 3 with Ok gives 2. Cancel drops the
    // choice and gives -1; Ok on an empty list also gives -1, yet still reports 0.
    struct Case { juce::StringArray texts; int chosenId; const char* pressed; int selectionAfter; int result; };
    const Case cases[] = {
        { { "a", "", "c" }, 3, "Ok", 2, 0 },
        { { "a", "", "c" }, 1, "Ok", 0, 0 },
        { { "a", "", "c" }, 3, "Cancel", -1, 1 },
        { {}, 0, "Ok", -1, 0 },
    };

    for (const auto& c : cases)
    {
        selection.XsetChoices ("Pick", c.texts);
        if (c.chosenId > 0)
            findChild<juce::ComboBox> (selection)->setSelectedId (c.chosenId, juce::dontSendNotification);

        button (selection, c.pressed).triggerClick();
        // triggerClick posts the click instead of running it, so the answer is there only after
        // the loop has run.
        pumpFor (20);

        EXPECT_EQ (selection.XgetSelection(), c.selectionAfter) << c.pressed << " on " << c.chosenId;
        EXPECT_EQ (lastResult(), c.result) << c.pressed << " on " << c.chosenId;
    }
}

// The listener launches the same dialog again from inside the delivery of its first result, so
// finishing the first launch must not take down the second. The counter limits this to one
// relaunch; without it the second Ok would open the dialog once more.
TEST_F (Prompts, SelectionRelaunchedFromItsOwnResultCallbackShowsTheNewChoicesAndReportsAgain)
{
    RecordingDialogResults registered;
    int launches = 0;
    registered.onResult = [&]
    {
        if (launches++ == 0)
        {
            selection.XsetChoices ("Port", { "ttyUSB0", "ttyUSB1" });
            XlaunchAsyncModalDialog (&selection, "Port", false, true, 11);
        }
    };
    XModalDialogResultListener::XaddListener (&registered);

    selection.XsetChoices ("Model", { "M1", "M2" });
    XlaunchAsyncModalDialog (&selection, "Model", false, true, 11);
    button (selection, "Ok").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return registered.results.size() == 1; }));

    ASSERT_TRUE (pumpUntil ([&] { return selection.isShowing(); }));
    auto* box = findChild<juce::ComboBox> (selection);
    EXPECT_EQ (box->getItemText (0), "ttyUSB0");
    // Id 2 is position 1, the selection expected at the end.
    box->setSelectedId (2, juce::dontSendNotification);
    button (selection, "Ok").triggerClick();

    EXPECT_TRUE (pumpUntil ([&] { return registered.results.size() == 2; }));
    // The recorder is a local object, so it has to leave the static listener list before the test
    // returns.
    XModalDialogResultListener::XremoveListener (&registered);
    EXPECT_EQ (selection.XgetSelection(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return selection.getParentComponent() == nullptr; }));
}

TEST_F (Prompts, ClosingTheWindowStoresAndReportsWhatCancelDoes)
{
    RecordingDialogResults registered;
    XModalDialogResultListener::XaddListener (&registered);

    input.XsetPromptAndText ("Name", "kept");
    XlaunchAsyncModalDialog (&input, "Name", false, true, 7);
    input.findParentComponentOfClass<juce::DialogWindow>()->closeButtonPressed();

    selection.XsetChoices ("Pick", { "a" });
    XlaunchAsyncModalDialog (&selection, "Pick", false, true, 8);
    selection.findParentComponentOfClass<juce::DialogWindow>()->closeButtonPressed();

    EXPECT_TRUE (pumpUntil ([&] { return registered.results.size() == 2; }));
    XModalDialogResultListener::XremoveListener (&registered);
    // Sorting by launch id makes the comparison independent of which of the two closed windows
    // reports first.
    std::sort (registered.results.begin(), registered.results.end());
    EXPECT_EQ (registered.results, (std::vector<std::pair<int, int>> { { 7, 1 }, { 8, 1 } }));
    EXPECT_EQ (input.XgetText(), "");
    EXPECT_EQ (selection.XgetSelection(), -1);
}

// Each round starts with "old" stored and "typed" in the editor, so an empty answer after Cancel
// or Escape shows that neither text was kept.
TEST_F (Prompts, TextInputStoresTheTextOnOkOrReturnAndNothingOnCancelOrEscape)
{
    auto* editor = findChild<juce::TextEditor> (input);
    ASSERT_NE (editor, nullptr);

    struct Case { const char* action; const char* answer; int result; };
    const Case cases[] = { { "Ok", "typed", 0 }, { "Return", "typed", 0 }, { "Cancel", "", 1 }, { "Escape", "", 1 } };

    for (const auto& c : cases)
    {
        input.XsetPromptAndText ("Name", "old");
        editor->setText ("typed");
        const juce::String action (c.action);

        if (action == "Return")
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else if (action == "Escape")
            editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            button (input, action).triggerClick();
        pumpFor (20);

        EXPECT_EQ (input.XgetText(), c.answer) << c.action;
        EXPECT_EQ (lastResult(), c.result) << c.action;
    }
}

// At 300 by 200 the rows keep 30 pixels free on both sides (30 + 240 + 30), and the buttons 40 (40
// to 110 and 190 to 260).
TEST_F (Prompts, PromptsLayOutTheirRowsAndPaintAFramedBackground)
{
    input.setSize (300, 200);
    selection.setSize (300, 200);
    auto* prompt = findChild<juce::Label> (input);
    EXPECT_EQ (prompt->getBounds(), juce::Rectangle<int> (30, 42, 240, 25));
    EXPECT_EQ (findChild<juce::TextEditor> (input)->getBounds(), juce::Rectangle<int> (30, 79, 240, 25));
    EXPECT_EQ (findChild<juce::ComboBox> (selection)->getBounds(), juce::Rectangle<int> (30, 79, 240, 25));
    EXPECT_EQ (button (selection, "Ok").getBounds(), juce::Rectangle<int> (40, 160, 70, 30));
    EXPECT_EQ (button (selection, "Cancel").getBounds(), juce::Rectangle<int> (190, 160, 70, 30));

    for (juce::Component* dialog : { (juce::Component*) &input, (juce::Component*) &selection })
    {
        EXPECT_EQ (pixelOf (*dialog, { 0, 0 }), juce::Colour (0xff555555));
        EXPECT_EQ (pixelOf (*dialog, { 299, 199 }), juce::Colour (0xff555555));
        EXPECT_EQ (pixelOf (*dialog, { 5, 5 }), juce::Colour (0xffbfc6cd));
    }

    // A new font height also resizes the dialog, here from 300 by 200 to 350 by 150, and the
    // prompt row follows: 30 + 290 + 30 = 350.
    input.XsetFontHeight (12.0f);
    EXPECT_EQ (input.getBounds(), juce::Rectangle<int> (0, 0, 350, 150));
    EXPECT_EQ (prompt->getBounds(), juce::Rectangle<int> (30, 25, 290, 20));
    EXPECT_FLOAT_EQ (prompt->getFont().getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (findChild<juce::TextEditor> (input)->getFont().getHeight(), 12.0f);
}
