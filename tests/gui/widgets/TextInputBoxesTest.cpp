/*
 * Drives the text and number property boxes as an owner and a user would: a value is set, keys go
 * to the inner editor, and a recording listener shows what was reported. Single-line boxes commit
 * on Return or when the focus leaves, and Escape brings back the text the owner last set. While
 * the selection is undetermined the editor shows the marker <-->, which is never reported as a
 * value. Number boxes also undo unsuitable input during typing and turn the text into an int or
 * int64 on commit. Tests about focus changes put the box into a BoxWindow; the others send keys
 * straight to the editor.
 */
#include "PropertyBoxTestHelpers.h"
#include "XRecordingPropertyInputBoxListener.h"
#include "gui/widgets/FittedTextTooltipWindow.h"
#include "gui/widgets/XNumberInputTextBox.h"
#include "gui/widgets/XStringInputTextBox.h"

#include <limits>

namespace
{
    constexpr int propertyID = 33;
    using Texts = XRecordingPropertyInputBoxListener::Texts;

    class TextBoxes : public ::testing::Test
    {
    protected:
        // Makes a box ready to report to the fixture's listener. That listener is shared by all
        // boxes of a test, so a test that checks several boxes one by one has to clear the reports
        // in between.
        template <typename Box>
        void attach (Box& box)
        {
            box.XsetPropertyID (propertyID);
            box.XaddListener (&listener);
            box.XsetEnabled (true);
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XRecordingPropertyInputBoxListener listener;
    };

    // The box's component must be a juce::TextEditor, since the result of the cast is dereferenced
    // at once.
    juce::TextEditor& editorOf (XPropertyInputBox& box)
    {
        return *dynamic_cast<juce::TextEditor*> (box.XgetComponent());
    }

    // After makeUndetermined a value that is set appears as the marker. After makeSingle the tests
    // set the value again before they expect the editor to show it.
    void makeUndetermined (XPropertyInputBox& box)  { box.XsetMultiSelection (true, false); }
    void makeSingle (XPropertyInputBox& box)        { box.XsetMultiSelection (false, true); }

    const juce::KeyPress returnKey { juce::KeyPress::returnKey };
    const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
    const juce::KeyPress backspaceKey { juce::KeyPress::backspaceKey };
}

//==============================================================================
TEST_F (TextBoxes, ListenersAreToldLastAddedFirstAndMayRemoveThemselvesWhileTold)
{
    XStringInputTextBox box;
    box.XsetPropertyID (propertyID);

    Texts order;
    XRecordingPropertyInputBoxListener first, second, third;
    first.onReport = [&] (int, const juce::var&) { order.push_back ("first"); };
    // Removes itself while the round of reports is still running; "first", which comes after it,
    // must be told all the same.
    second.onReport = [&] (int, const juce::var&) { order.push_back ("second"); box.XremoveListener (&second); };
    third.onReport = [&] (int, const juce::var&) { order.push_back ("third"); };

    // "first" is added twice and a null follows; the expected order shows that neither adds a
    // further report.
    for (auto* l : { &first, &second, &third, &first })
        box.XaddListener (l);
    box.XaddListener (nullptr);

    box.XnotifyPropertyDataChanged ("x");
    box.XnotifyPropertyDataChanged ("y");

    // "x" reaches third, second and first. By then second has removed itself, so "y" reaches only
    // third and first, which makes five entries.
    EXPECT_EQ (order, (Texts { "third", "second", "first", "third", "first" }));
    ASSERT_EQ (first.reports.size(), 2u);
    EXPECT_EQ (first.reports[1].propertyID, propertyID);
    EXPECT_EQ (first.reports[1].value.toString(), "y");
}

TEST_F (TextBoxes, TypingIntoTheMarkerReplacesItAndReturnReportsWhileUndeterminedEvenAnUnchangedText)
{
    struct Case { const char* name; bool caretAtStart; };

    for (const auto& c : { Case { "caret after the marker", false }, Case { "caret before the marker", true } })
    {
        XStringInputTextBox box;
        attach (box);
        makeUndetermined (box);
        box.XsetValue ("old");
        auto& editor = editorOf (box);
        ASSERT_EQ (editor.getText(), "<-->") << c.name;

        // The marker is four characters long, so position 4 is just behind it.
        editor.setCaretPosition (c.caretAtStart ? 0 : 4);
        // The marker must go as a whole, leaving neither "<-->a" nor "a<-->".
        type (editor, "a");
        EXPECT_EQ (editor.getText(), "a") << c.name;

        press (editor, returnKey);
        press (editor, returnKey);
        EXPECT_EQ (listener.reportedTexts(), (Texts { "a", "a" })) << c.name << ": undetermined, the second Return reports the same text again";
        listener.reports.clear();
    }

    XStringInputTextBox single;
    attach (single);
    single.XsetValue ("old");
    auto& editor = editorOf (single);
    editor.moveCaretToEnd();
    // "old" becomes "older", which the first Return reports. The second Return finds nothing new.
    type (editor, "er");
    press (editor, returnKey);
    press (editor, returnKey);
    EXPECT_EQ (listener.reportedTexts(), (Texts { "older" })) << "one object: an unchanged text is not reported again";
}

TEST_F (TextBoxes, FocusLeavingReportsAnEditButNeverTheMarker)
{
    XStringInputTextBox box;
    attach (box);
    // A real window, because the commit under test hangs on the editor gaining and then losing the
    // keyboard focus.
    BoxWindow window (box);
    auto& editor = editorOf (box);

    makeUndetermined (box);
    box.XsetValue ("old");
    editor.grabKeyboardFocus();
    // The focus came and went without any typing, so the editor still holds the marker at this
    // point.
    window.focusElsewhere();
    EXPECT_TRUE (listener.reports.empty()) << "the marker is no value";

    window.focus (editor);
    editor.moveCaretToEnd();
    // The typed letter takes the marker's place, so what the focus loss commits is "b" and not
    // "<-->b".
    type (editor, "b");
    window.focusElsewhere();
    EXPECT_EQ (listener.reportedTexts(), (Texts { "b" }));
}

TEST_F (TextBoxes, EscapeRestoresTheTextLastSetNotTheTextLastCommitted)
{
    XStringInputTextBox box;
    attach (box);
    box.XsetValue ("set");
    auto& editor = editorOf (box);

    editor.selectAll();
    type (editor, "committed");
    press (editor, returnKey);
    editor.selectAll();
    type (editor, "abandoned");
    // Return reported "committed" but did not make it the text to go back to; that is still "set",
    // the last text given by the owner.
    press (editor, escapeKey);

    EXPECT_EQ (editor.getText(), "set");
    EXPECT_EQ (listener.reportedTexts(), (Texts { "committed" }));

    // The text shown follows the restored one: typing goes on from it.
    editor.moveCaretToEnd();
    type (editor, "!");
    EXPECT_EQ (editor.getText(), "set!");
}

TEST_F (TextBoxes, SettingTheShownTextChangesNothingUnlessTheMarkerWasShown)
{
    {
        XStringInputTextBox box;
        box.XsetText ("a");
        auto& editor = editorOf (box);
        editor.moveCaretToEnd();
        type (editor, "b");
        // The editor already shows "ab" from typing, so this call changes nothing and "a" stays
        // the text that Escape restores.
        box.XsetText ("ab");
        press (editor, escapeKey);
        EXPECT_EQ (editor.getText(), "a") << "setting the shown text did not make it the text Escape restores";
    }
    {
        XStringInputTextBox box;
        makeUndetermined (box);
        box.XsetText ("a");
        makeSingle (box);
        auto& editor = editorOf (box);
        editor.selectAll();
        type (editor, "b");
        // The typed "b" equals the text being set, as in the block above. Here the marker was
        // shown before, so the call is not skipped and "b" becomes the text that Escape restores.
        box.XsetText ("b");
        press (editor, escapeKey);
        EXPECT_EQ (editor.getText(), "b") << "after the marker, the shown text is set like any other";
    }
}

TEST_F (TextBoxes, TheMultiLineBoxTakesReturnAsANewLineAndReportsWhenTheFocusLeaves)
{
    XMultilineInputTextBox box;
    attach (box);
    BoxWindow window (box, { 10, 10, 200, 40 });
    auto& editor = editorOf (box);
    EXPECT_TRUE (editor.isMultiLine());

    window.focus (editor);
    type (editor, "one");
    press (editor, returnKey);
    type (editor, "two");
    // Return went into the text as a line feed, so losing the focus is the commit left to this
    // box.
    EXPECT_EQ (editor.getText(), "one\ntwo");
    EXPECT_TRUE (listener.reports.empty());

    window.focusElsewhere();
    EXPECT_EQ (listener.reportedTexts(), (Texts { "one\ntwo" }));
}

TEST_F (TextBoxes, DateAndTimeBoxesTakeAnyTextAndNeverReport)
{
    XDateSelectorBox date;
    XTimeSelectorBox time;

    // Both boxes derive from XStringInputTextBox, so one loop puts them through the same steps as
    // an ordinary string box.
    for (auto* box : std::initializer_list<XStringInputTextBox*> { &date, &time })
    {
        attach (*box);
        BoxWindow window (*box);
        box->XsetValue ("2024-01-31");
        auto& editor = editorOf (*box);

        window.focus (editor);
        editor.selectAll();
        type (editor, "any text, 12:30");
        EXPECT_EQ (editor.getText(), "any text, 12:30");
        // Return and the focus loss are the two ways an ordinary string box commits; here neither
        // may lead to a report.
        press (editor, returnKey);
        window.focusElsewhere();
    }

    // The reports are not cleared between the two boxes, so one check at the end covers both.
    EXPECT_TRUE (listener.reports.empty());
}

TEST_F (TextBoxes, APasswordBoxShowsBulletsAndReportsTheTypedText)
{
    XStringInputTextBox box;
    attach (box);
    // U+2022 is the bullet character. It changes only what is drawn: the editor's text stays as
    // typed, and that is what gets reported.
    box.XsetPasswordCharacter (0x2022);
    auto& editor = editorOf (box);

    EXPECT_EQ (editor.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    type (editor, "s3cret");
    press (editor, returnKey);
    EXPECT_EQ (listener.reportedTexts(), (Texts { "s3cret" }));
}

TEST_F (TextBoxes, ReturnThenAFocusTakenByTheOwnersBoxCommitsOnce)
{
    XStringInputTextBox box;
    attach (box);
    BoxWindow window (box);
    auto& editor = editorOf (box);
    makeUndetermined (box);
    box.XsetValue ("old");

    // The owner answers the report with a box that takes the focus and runs its own loop.
    listener.onReport = [&window] (int, const juce::var&)
    {
        // Taking the focus here makes the editor lose it while its own commit is still running,
        // and the pump then handles messages inside that commit. A box that also committed on this
        // focus loss would report "new" twice.
        window.other.grabKeyboardFocus();
        pumpFor (50);
    };

    window.focus (editor);
    editor.selectAll();
    type (editor, "new");
    press (editor, returnKey);
    // Lets messages still queued after the nested loop run first, so a late second report would be
    // counted.
    settle();

    EXPECT_FALSE (editor.hasKeyboardFocus (false));
    EXPECT_EQ (listener.reportedTexts(), (Texts { "new" })) << "the focus loss during the commit is no second commit";
}

TEST_F (TextBoxes, DisablingGreysTheBackgroundAndEnablingRestoresIt)
{
    XStringInputTextBox box;
    box.XsetBounds (0, 0, 100, 20);
    auto& editor = editorOf (box);

    // The box is empty, so the pixel at its centre shows the background and no text.
    EXPECT_EQ (pixelOf (editor, { 50, 10 }).getARGB(), 0xffedededu) << "as made";
    box.XsetEnabled (false);
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_EQ (pixelOf (editor, { 50, 10 }).getARGB(), 0xff9a9a9au);
    box.XsetEnabled (true);
    EXPECT_EQ (pixelOf (editor, { 50, 10 }).getARGB(), 0xffedededu);
}

TEST_F (TextBoxes, TheBoxAppliesBoundsSizePositionAndVisibilityToItsEditor)
{
    XInt32InputTextBox box;
    auto& editor = editorOf (box);

    box.XsetBounds (5, 6, 70, 18);
    // The size changes while the position stays at 5, 6; XsetPosition then moves the editor and
    // keeps the 80 by 20.
    box.XsetSize (80, 20);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (5, 6, 80, 20));
    box.XsetPosition (9, 10);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (9, 10, 80, 20));

    box.XsetVisible (true);
    EXPECT_TRUE (editor.isVisible());
    box.XsetVisible (false);
    EXPECT_FALSE (editor.isVisible());
}

//==============================================================================
TEST_F (TextBoxes, NumberBoxesUndoWhatIsNoSignedNumberWithinTheirLimitsWhileTyping)
{
    struct Case { const char* typed; const char* shown; };
    // Keys arrive one by one, and a key that makes the text invalid is undone before the next. For
    // "1-2" the text goes "1", then "1-" is refused, then "12". The limit is 1152921504606846975
    // (2 to the power of 60, less 1) on either side of zero, so the last 6 of
    // "-1152921504606846976" is dropped and one digit fewer remains.
    const Case cases[] =
    {
        { "1-2", "12" },
        { "12a", "12" },
        { "-5", "-5" },
        { "+5", "+5" },
        { "5+", "5" },
        { "--5", "-5" },
        { "1.5", "15" },
        { "3000000000", "3000000000" },
        { "1152921504606846975", "1152921504606846975" },
        { "11529215046068469751", "1152921504606846975" },
        { "-1152921504606846975", "-1152921504606846975" },
        { "-1152921504606846976", "-115292150460684697" },
    };

    for (const auto& c : cases)
    {
        XInt32InputTextBox box32;
        XInt64InputTextBox box64;

        // Both boxes apply the same limits during typing, so the 32-bit box also shows 3000000000,
        // although no int can hold it. Narrowing waits for the commit.
        for (auto* box : std::initializer_list<XNumberInputTextBox*> { &box32, &box64 })
        {
            auto& editor = editorOf (*box);
            type (editor, c.typed);
            EXPECT_EQ (editor.getText(), c.shown) << "typed " << c.typed;
        }
    }

    XInt32InputTextBox box;
    box.XsetValue (7);
    auto& editor = editorOf (box);
    editor.moveCaretToEnd();
    press (editor, backspaceKey);
    EXPECT_EQ (editor.getText(), "") << "the empty text is taken";
    type (editor, "-");
    EXPECT_EQ (editor.getText(), "-") << "so is a lone sign";

    editor.selectAll();
    // The paste is one single change, so undoing it returns to "-". Typed key by key, the same
    // "12a" would have left "12".
    editor.insertTextAtCaret ("12a");
    // JUCE posts a text editor's change callback as a message, so the refusal takes effect only
    // once the loop has run.
    settle();
    EXPECT_EQ (editor.getText(), "-") << "a refused paste is undone whole";
}

TEST_F (TextBoxes, TheThirtyTwoBitBoxCommitsTheNearestInt)
{
    struct Case { const char* typed; int reported; };
    // 3000000000 lies above the largest int, 2147483647, and becomes that; its negative becomes
    // the smallest int. A lone sign commits as 0.
    const Case cases[] =
    {
        { "3000000000", std::numeric_limits<int>::max() },
        { "-3000000000", std::numeric_limits<int>::min() },
        { "+42", 42 },
        { "-", 0 },
    };

    for (const auto& c : cases)
    {
        XInt32InputTextBox box;
        attach (box);
        // None of the cases commits 7, so each typed text is a change and has to be reported.
        box.XsetValue (7);
        auto& editor = editorOf (box);
        editor.selectAll();
        type (editor, c.typed);
        press (editor, returnKey);

        ASSERT_EQ (listener.reports.size(), 1u) << c.typed;
        // The type of the var is part of the result: the 32-bit box reports an int, the 64-bit box
        // below an int64.
        EXPECT_TRUE (listener.reports[0].value.isInt()) << c.typed;
        EXPECT_EQ ((int) listener.reports[0].value, c.reported) << c.typed;
        listener.reports.clear();
    }
}

TEST_F (TextBoxes, TheSixtyFourBitBoxCommitsAnInt64SaturatingAtItsLimits)
{
    struct Case { const char* shown; juce::int64 reported; };
    // Twenty nines are more than an int64 can hold, so the result stops at the largest or smallest
    // value. -9223372036854775808 is the smallest int64 itself and must come through exactly.
    const Case cases[] =
    {
        { "1152921504606846975", 1152921504606846975LL },
        { "99999999999999999999", std::numeric_limits<juce::int64>::max() },
        { "-99999999999999999999", std::numeric_limits<juce::int64>::min() },
        { "-9223372036854775808", std::numeric_limits<juce::int64>::min() },
    };

    for (const auto& c : cases)
    {
        XInt64InputTextBox box;
        attach (box);
        box.XsetText (c.shown);   // the owner may show what the user cannot type
        // No key was typed before this Return; a text placed by XsetText is still committed.
        press (editorOf (box), returnKey);

        ASSERT_EQ (listener.reports.size(), 1u) << c.shown;
        EXPECT_TRUE (listener.reports[0].value.isInt64()) << c.shown;
        EXPECT_EQ ((juce::int64) listener.reports[0].value, c.reported) << c.shown;
        listener.reports.clear();
    }
}

TEST_F (TextBoxes, EscapeRestoresANumberSetBeyondWhatMayBeTyped)
{
    XInt64InputTextBox box;
    attach (box);
    // 9223372036854775807 is far above the 1152921504606846975 that typing allows, so restoring it
    // must not be undone as an unsuitable entry.
    box.XsetValue (std::numeric_limits<juce::int64>::max());
    auto& editor = editorOf (box);

    editor.selectAll();
    type (editor, "5");
    press (editor, escapeKey);
    EXPECT_EQ (editor.getText(), "9223372036854775807");

    // Escape ended the edit, so a Return after it has nothing left to commit.
    press (editor, returnKey);
    EXPECT_TRUE (listener.reports.empty()) << "the abandoned edit is not committed";
}

TEST_F (TextBoxes, NumberBoxesShowTheirLastValueAgainAfterAnUndeterminedRefresh)
{
    XInt32InputTextBox box32;
    XInt64InputTextBox box64;

    box32.XsetValue (-12);
    box64.XsetValue (-12);

    for (auto* box : std::initializer_list<XPropertyInputBox*> { &box32, &box64 })
    {
        EXPECT_EQ (editorOf (*box).getText(), "-12");
        makeUndetermined (*box);
    }

    // The same number as before, yet the editor must change to the marker; a box that skipped
    // equal values would go on showing -12.
    box32.XsetValue (-12);
    box64.XsetValue (-12);
    EXPECT_EQ (editorOf (box32).getText(), "<-->");
    EXPECT_EQ (editorOf (box64).getText(), "<-->");

    makeSingle (box32);
    makeSingle (box64);
    // Equal to the last value once more. Comparing only with that value would leave the marker
    // standing after the selection became single.
    box32.XsetValue (-12);
    box64.XsetValue (-12);
    EXPECT_EQ (editorOf (box32).getText(), "-12");
    EXPECT_EQ (editorOf (box64).getText(), "-12");
}

TEST_F (TextBoxes, AStringBoxShowsItsLastValueAgainAfterAnUndeterminedRefresh)
{
    XStringInputTextBox box;
    box.XsetValue ("same");
    makeUndetermined (box);
    box.XsetValue ("same");
    makeSingle (box);
    // The string box takes the same three steps: an equal text must still replace the marker.
    box.XsetValue ("same");
    EXPECT_EQ (editorOf (box).getText(), "same");
}

TEST_F (TextBoxes, ATextWiderThanItsBoxShowsItsBeginningAndTellsTheWholeTextAsTooltip)
{
    XStringInputTextBox box;
    attach (box);
    makeSingle (box);
    auto& editor = editorOf (box);
    editor.setBounds (0, 0, 120, 20);

    const juce::String longText ("Dravik DSP, 1U, 4 Card Slots and a long description");
    box.XsetValue (longText);
    // A text editor scrolls to keep its caret in view, so a caret at 0 means the beginning is what
    // shows.
    EXPECT_EQ (editor.getCaretPosition(), 0) << "scrolled to its start";
    EXPECT_EQ (FittedTextTooltipWindow::getWholeTip (editor), longText);

    // The shorter text must also do away with the tip that belonged to the longer one.
    box.XsetValue ("Tavrin");
    EXPECT_EQ (FittedTextTooltipWindow::getWholeTip (editor), juce::String()) << "a text that fits needs no tip";
}
