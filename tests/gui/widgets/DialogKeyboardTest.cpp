/*
 * Checks that the dialogs can be worked from the keyboard. One test asks each dialog's own focus
 * traverser for its parts and compares their order with the expected one, inputs first and then
 * the buttons. The other launches the selection prompt and follows an Escape from the combo up to
 * the dialog, until the cancel result arrives and the window lets go.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "gui/widgets/XAsyncCANPanelConfigDialog.h"
#include "gui/widgets/XAsyncControlPageSizeDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserInputDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"

#include <gtest/gtest.h>

namespace
{
    /** What Tab walks through, each part named by its kind and text. */
    juce::StringArray tabOrder (juce::Component& dialog)
    {
        juce::StringArray order;

        // Asking the traverser needs no window and no real focus. Parts of other kinds are left
        // out of the list.
        for (auto* part : dialog.createKeyboardFocusTraverser()->getAllComponents (&dialog))
        {
            if (auto* button = dynamic_cast<juce::Button*> (part))
                order.add (button->getButtonText());
            else if (dynamic_cast<juce::ComboBox*> (part) != nullptr)
                order.add ("combo");
            else if (dynamic_cast<juce::TextEditor*> (part) != nullptr)
                order.add ("editor");
        }

        return order;
    }

    class DialogKeyboard : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };
}

TEST_F (DialogKeyboard, TabGoesDownTheInputsAndThenOkAndCancel)
{
    XAsyncUserSelectionDialog selection;
    XAsyncUserInputDialog input;
    XAsyncControlPageSizeDialog pageSize;
    XAsyncCANPanelConfigDialog canPanel;
    // Loaded as a new panel, because editing an existing one disables the type combo, and the
    // traverser passes over disabled parts. Neither a controller nor a panel is needed for this.
    canPanel.XsetCANPanel (nullptr, nullptr, "Panel");

    EXPECT_EQ (tabOrder (selection), juce::StringArray ({ "combo", "Ok", "Cancel" }));
    EXPECT_EQ (tabOrder (input), juce::StringArray ({ "editor", "Ok", "Cancel" }));
    EXPECT_EQ (tabOrder (pageSize), juce::StringArray ({ "combo", "editor", "editor", "Ok", "Cancel" }));
    EXPECT_EQ (tabOrder (canPanel), juce::StringArray ({ "editor", "combo", "combo", "Ok", "Cancel" }));
}

TEST_F (DialogKeyboard, EscapeInTheLaunchedSelectionPromptCancelsIt)
{
    XAsyncUserSelectionDialog selection;
    RecordingDialogResults registered;
    XModalDialogResultListener::XaddListener (&registered);

    selection.XsetChoices ("Pick", { "a", "b" });
    XlaunchAsyncModalDialog (&selection, "Pick", false, false, 5);
    auto* combo = findChild<juce::ComboBox> (selection);
    // JUCE offers a key to the focused component and then to its parents; the two calls follow
    // that path by hand, so the combo has to decline the key first.
    ASSERT_FALSE (combo->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));   // passed on to the dialog
    ASSERT_TRUE (selection.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    EXPECT_TRUE (pumpUntil ([&] { return ! registered.results.empty(); }));
    XModalDialogResultListener::XremoveListener (&registered);
    // 5 is the launch ID and 1 the result of Cancel.
    EXPECT_EQ (registered.results, (std::vector<std::pair<int, int>> { { 5, 1 } }));
    // Cancelling leaves no choice, which reads as -1.
    EXPECT_EQ (selection.XgetSelection(), -1);
    // The prompt is a local object, so the window has to release it before the test returns.
    EXPECT_TRUE (pumpUntil ([&] { return selection.getParentComponent() == nullptr; }));
}
