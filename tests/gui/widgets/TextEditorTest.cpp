/*
 * Checks, in a real desktop window, that a click into the editor selects its whole text 50 ms
 * later, and that losing the focus clears that selection or keeps it from appearing. The fixture
 * waits until the window is showing, because a component can hold the keyboard focus only then.
 * Each test clicks first and then lets the message loop run, as the delayed selection can arrive
 * only there.
 */
#include "WidgetTestHelpers.h"
#include "gui/widgets/XTextEditor.h"

#include <gtest/gtest.h>

namespace
{
    /** A window on the desktop holding the editor under test and another one to move the focus to. */
    class TextEditorFocus : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            editor.setBounds (10, 10, 200, 24);
            other.setBounds (10, 50, 200, 24);
            window.addAndMakeVisible (editor);
            window.addAndMakeVisible (other);
            window.setSize (240, 100);
            window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);
            ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
        }

        juce::ScopedJuceInitialiser_GUI gui;
        juce::Component window;
        XTextEditor editor;
        juce::TextEditor other;
    };
}

TEST_F (TextEditorFocus, AClickThatFocusesTheEditorSelectsTheWholeTextFiftyMillisecondsLater)
{
    editor.setText ("Dravik 1", juce::dontSendNotification);

    clickThroughWindow (editor, { 30, 12 });
    // Started straight after the click, so that a busy message loop holds up this timer and the
    // editor's delayed selection alike.
    const ReferenceTimer reference (50);

    ASSERT_TRUE (editor.hasKeyboardFocus (false));
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty()) << "the click places the caret first";

    ASSERT_TRUE (pumpUntil ([this] { return ! editor.getHighlightedRegion().isEmpty(); }));
    const auto selectedAt = juce::Time::getMillisecondCounterHiRes();
    // "Dravik 1" has eight characters, so 0 to 8 is the whole text.
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 8));

    // The selection is seen only when the pump next looks, which a loaded
    // machine delays; 30 ms still tells 50 ms from at once or 100 ms.
    ASSERT_TRUE (pumpUntil ([&reference] { return reference.hasFired(); }));
    EXPECT_NEAR (selectedAt, reference.getFiredAt(), 30.0) << "selected when a 50 ms timer started with the click fires";

    other.grabKeyboardFocus();
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty()) << "leaving the editor clears the selection";
}

TEST_F (TextEditorFocus, FocusThatLeavesWithinTheDelayLeavesNothingSelected)
{
    editor.setText ("Dravik 1", juce::dontSendNotification);

    clickThroughWindow (editor, { 30, 12 });
    ASSERT_TRUE (editor.hasKeyboardFocus (false));
    other.grabKeyboardFocus();

    // 120 ms is more than twice the delay, so a selection still pending would have appeared by
    // now.
    pumpFor (120);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty()) << "a late select-all would leave a selection nobody sees leave";
}
