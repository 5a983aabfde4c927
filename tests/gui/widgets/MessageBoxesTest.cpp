/*
 * Opens real alert windows and file choosers and answers them from within. A blocking box does not
 * return until it is dismissed, so a timer set up beforehand fires inside its modal loop, records
 * what the box shows and presses a button or key; the test then compares the return value with the
 * record. Boxes that return at once are handled by the test itself, which pumps messages until
 * they have gone. The fixture registers the GUI presenter that the box functions go through. Where
 * the fake text lookup is in place, titles and buttons appear as table row numbers.
 */
#include "WidgetTestHelpers.h"
#include "XFakeTextLookup.h"
#include "XScopedTextTables.h"
#include "XTemporaryFolder.h"
#include "gui/widgets/GuiMessageBoxPresenter.h"
#include "gui/widgets/MessageBoxWindows.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;
    using IconType = juce::MessageBoxIconType;

    /** Registers a GUI presenter for one test and puts back what was there. */
    class ScopedGuiPresenter
    {
    public:
        // Members are initialised in the order they are declared, so the presenter is complete
        // before its address is registered. The previous one is returned by the same call.
        ScopedGuiPresenter() : previous (XMessageBoxPresenter::setInstance (&presenter)) {}
        // The body runs before the members are destroyed, so the registered pointer is replaced
        // while the presenter still exists.
        ~ScopedGuiPresenter() { XMessageBoxPresenter::setInstance (previous); }

        GuiMessageBoxPresenter presenter;

    private:
        XMessageBoxPresenter* previous;
    };

    /** What a box showed when it was answered. */
    struct SeenBox
    {
        // Copies taken while the box is up, because the window itself may be gone when the test
        // looks.
        juce::String title;
        IconType icon = IconType::NoIcon;
        juce::StringArray buttons;
        // Stays 0 if the box has no text field or shows its text openly.
        juce::juce_wchar passwordCharacter = 0;
        bool showing = false;
    };

    // Lists the buttons in child order, which the tests compare too, and looks only at direct
    // children.
    juce::StringArray buttonTextsOf (juce::Component& window)
    {
        juce::StringArray texts;

        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());

        return texts;
    }

    /**
        Answers the modal alert windows that come up while a box runs its
        modal loop: it records each box and answers it with the action. A box
        still up after five seconds is closed with 0, so a wrong answer fails
        the test instead of hanging it.
    */
    class BoxAnswerer final : private juce::Timer
    {
    public:
        using Action = std::function<void (juce::AlertWindow&)>;

        // One tick every 10 ms, so the 500 ticks counted below make about five seconds. Create it
        // before the call that blocks, or nothing will answer the box.
        explicit BoxAnswerer (Action actionToUse) : action (std::move (actionToUse)) { startTimer (10); }

        std::vector<SeenBox> seen;
        bool timedOut = false;

    private:
        // Runs on the message thread, inside the box's modal loop. A tick that finds no alert
        // window, or only the one already answered, does nothing but count the wait; a new window
        // is recorded, marked as answered and then acted on.
        void timerCallback() override
        {
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

            if (alert == nullptr || alert == answered.getComponent())
            {
                // Counts only ticks on which an answered box is still up, and starts again with
                // the next box.
                if (alert != nullptr && ++ticksWaiting > 500)
                {
                    timedOut = true;
                    alert->exitModalState (0);
                }

                return;
            }

            // Recorded before the action, which may close the window.
            SeenBox box { alert->getName(), alert->getAlertType(), buttonTextsOf (*alert) };
            box.showing = alert->isShowing();

            if (auto* editor = alert->getTextEditor ("UserInput"))
                box.passwordCharacter = editor->getPasswordCharacter();

            seen.push_back (box);
            // Marked before the action, since a button click is delivered later and the box can
            // still be up at the next tick. Without the mark it would be recorded and answered
            // again.
            answered = alert;
            ticksWaiting = 0;
            action (*alert);
        }

        Action action;
        // Turns null when the window is deleted, so a later window at the same address is not
        // taken for the answered one.
        juce::Component::SafePointer<juce::AlertWindow> answered;
        int ticksWaiting = 0;
    };

    BoxAnswerer::Action pressButton (const juce::String& text)
    {
        // The text is captured by value, as the action runs long after this function has returned.
        return [text] (juce::AlertWindow& alert) { alert.triggerButtonClick (text); };
    }

    BoxAnswerer::Action pressKey (int keyCode)
    {
        // Calls through Component, where keyPressed() is public; the call is virtual and still
        // reaches the alert window's own handling. The key goes straight to the window, so no
        // keyboard focus is needed.
        return [keyCode] (juce::AlertWindow& alert) { static_cast<juce::Component&> (alert).keyPressed (juce::KeyPress (keyCode)); };
    }

    BoxAnswerer::Action typeThenPress (const juce::String& typed, const juce::String& button)
    {
        return [typed, button] (juce::AlertWindow& alert)
        {
            // Needs a box with the "UserInput" field, so this action is only for the text input
            // box.
            alert.getTextEditor ("UserInput")->setText (typed);
            alert.triggerButtonClick (button);
        };
    }

    class MessageBoxes : public ::testing::Test
    {
    protected:
        // Declared before the presenter, so JUCE is up first and goes down last.
        juce::ScopedJuceInitialiser_GUI gui;
        ScopedGuiPresenter presenter;
    };

    class MessageBoxTexts : public MessageBoxes
    {
    protected:
        XFakeTextLookup texts;
    };
}

TEST_F (MessageBoxTexts, EachBoxShowsItsTitleIconAndButtonsAndAnswersByButtonOrKey)
{
    struct Case
    {
        const char* name;
        // Opens the box and blocks until it is answered, then gives the answer as a number.
        std::function<int()> show;
        juce::String title;
        IconType icon;
        juce::StringArray buttons;
        BoxAnswerer::Action answer;
        int expected;
    };

    const auto escape = juce::KeyPress::escapeKey;
    const auto returnKey = juce::KeyPress::returnKey;
    // The rows stand for Ok 79, Cancel 80, Yes 81 and No 82.
    const juce::StringArray okCancel { "GUI row 79", "GUI row 80" };
    const juce::StringArray yesNo { "GUI row 81", "GUI row 82" };
    const juce::StringArray yesNoCancel { "GUI row 81", "GUI row 82", "GUI row 80" };

    // Wraps a box function into a call without arguments. The cast to int lets two-way and
    // three-way answers share one column of the table.
    auto box = [] (auto function) { return [function] { return (int) function ("message"); }; };
    auto warningOk = [] { return (int) XMessageBoxPresenter::getInstance()->showMessageBox (Icon::warning, Buttons::ok, "message"); };

    // With two choices, No and Cancel both answer 0. The three-way box has to tell them apart, so
    // there No is 2 and Cancel or Escape is 0. A box with Ok alone answers 1 even to Escape.
    const Case cases[] =
    {
        { "warning Ok", box (XshowWarningOkCancelBox), "GUI row 341", IconType::WarningIcon, okCancel, pressButton ("GUI row 79"), 1 },
        { "warning Cancel", box (XshowWarningOkCancelBox), "GUI row 341", IconType::WarningIcon, okCancel, pressButton ("GUI row 80"), 0 },
        { "warning Return", box (XshowWarningOkCancelBox), "GUI row 341", IconType::WarningIcon, okCancel, pressKey (returnKey), 1 },
        { "warning Escape", box (XshowWarningOkCancelBox), "GUI row 341", IconType::WarningIcon, okCancel, pressKey (escape), 0 },
        { "question Yes", box (XshowQuestionYesNoBox), "GUI row 85", IconType::QuestionIcon, yesNo, pressButton ("GUI row 81"), 1 },
        { "question No", box (XshowQuestionYesNoBox), "GUI row 85", IconType::QuestionIcon, yesNo, pressButton ("GUI row 82"), 0 },
        { "question Ok", box (XshowQuestionOkCancelBox), "GUI row 85", IconType::QuestionIcon, okCancel, pressKey (returnKey), 1 },
        { "question Cancel", box (XshowQuestionOkCancelBox), "GUI row 85", IconType::QuestionIcon, okCancel, pressKey (escape), 0 },
        { "three-way Yes", box (XshowQuestionYesNoCancelBox), "GUI row 85", IconType::QuestionIcon, yesNoCancel, pressButton ("GUI row 81"), 1 },
        { "three-way No", box (XshowQuestionYesNoCancelBox), "GUI row 85", IconType::QuestionIcon, yesNoCancel, pressButton ("GUI row 82"), 2 },
        { "three-way Cancel", box (XshowQuestionYesNoCancelBox), "GUI row 85", IconType::QuestionIcon, yesNoCancel, pressButton ("GUI row 80"), 0 },
        { "three-way Escape", box (XshowQuestionYesNoCancelBox), "GUI row 85", IconType::QuestionIcon, yesNoCancel, pressKey (escape), 0 },
        // The landed callers' boxes.
        { "landed question", box (XshowOkCancelQuestionBox), "GUI row 85", IconType::QuestionIcon, yesNo, pressButton ("GUI row 81"), 1 },
        { "landed warning", box (XshowOkCancelWarningBox), "GUI row 341", IconType::WarningIcon, okCancel, pressButton ("GUI row 80"), 0 },
        { "warning notice", warningOk, "GUI row 341", IconType::WarningIcon, { "GUI row 79" }, pressKey (escape), 1 },
    };

    for (const auto& c : cases)
    {
        // A new answerer for each case, so the count of one below means that the call opened a
        // single box.
        BoxAnswerer answerer (c.answer);

        EXPECT_EQ (c.show(), c.expected) << c.name;

        EXPECT_FALSE (answerer.timedOut) << c.name;
        // Stops here if no box was seen, as the lines below read the first entry.
        ASSERT_EQ (answerer.seen.size(), 1u) << c.name;
        EXPECT_EQ (answerer.seen[0].title, c.title) << c.name;
        EXPECT_EQ (answerer.seen[0].icon, c.icon) << c.name;
        EXPECT_EQ (answerer.seen[0].buttons, c.buttons) << c.name;
        EXPECT_TRUE (answerer.seen[0].showing) << c.name << ": a window of its own on the desktop";
    }
}

TEST_F (MessageBoxTexts, TheInformationBoxReturnsBeforeItIsDismissed)
{
    // No answerer is set up, because this call returns with the box still open.
    XshowInformationBox ("Saved");

    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (alert, nullptr) << "the box is still up after the call returned";
    EXPECT_EQ (alert->getName(), "GUI row 83");
    EXPECT_EQ (alert->getAlertType(), IconType::InfoIcon);
    EXPECT_EQ (buttonTextsOf (*alert), juce::StringArray { "GUI row 79" });

    alert->triggerButtonClick ("GUI row 79");
    // The click takes effect only when messages run. Waiting for the last modal window to go also
    // keeps the box from staying up into the next test.
    EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}

TEST_F (MessageBoxTexts, TheWarningNoticeReturnsAtOnceAndTellsWhetherTheUserOrTheScreenEndedIt)
{
    struct Case { const char* name; std::function<void (juce::AlertWindow&)> end; bool byUser; };
    const Case cases[] = {
        { "its Ok",                [] (juce::AlertWindow& alert) { alert.triggerButtonClick ("GUI row 79"); },            true },
        { "Escape",                [] (juce::AlertWindow& alert) { static_cast<juce::Component&> (alert).keyPressed (
                                                                       juce::KeyPress (juce::KeyPress::escapeKey)); },   true },
        { "taken off the screen",  [] (juce::AlertWindow& alert) { alert.setVisible (false); },                          false },
    };

    for (const auto& c : cases)
    {
        // Empty until the callback runs, which keeps "not told yet" apart from "told false".
        std::optional<bool> endedByUser;
        ASSERT_TRUE (showWarningNotice ("Lost", [&] (bool byUser) { endedByUser = byUser; })) << c.name << ": not on the screen";

        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (alert, nullptr) << c.name << ": the box is not up after the call returned";
        EXPECT_EQ (alert->getName(), "GUI row 341") << c.name;
        EXPECT_EQ (buttonTextsOf (*alert), juce::StringArray { "GUI row 79" }) << c.name;
        EXPECT_FALSE (endedByUser.has_value()) << c.name;

        // Nothing blocks in this test, so the window is ended directly and the pump below delivers
        // the callback.
        c.end (*alert);
        ASSERT_TRUE (pumpUntil ([&] { return endedByUser.has_value(); })) << c.name << ": its end was not told";
        EXPECT_EQ (*endedByUser, c.byUser) << c.name;
        EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; })) << c.name;
    }
}

TEST_F (MessageBoxTexts, TheTextBoxReturnsTheEditOnOkAndLeavesTheCallersTextOtherwise)
{
    struct Case { const char* name; bool password; BoxAnswerer::Action answer; bool expected; juce::String text; };

    const Case cases[] =
    {
        { "Ok", false, typeThenPress ("Dravik 2", "GUI row 79"), true, "Dravik 2" },
        { "Return", false, [] (juce::AlertWindow& alert)
                           {
                               alert.getTextEditor ("UserInput")->setText ("Dravik 3");
                               // pressKey() only builds the action; the second pair of brackets
                               // runs it on this window, after the text is in.
                               pressKey (juce::KeyPress::returnKey) (alert);
                           }, true, "Dravik 3" },
        { "Cancel after editing", false, typeThenPress ("Dravik 2", "GUI row 80"), false, "Dravik 1" },
        { "Escape", false, pressKey (juce::KeyPress::escapeKey), false, "Dravik 1" },
        { "password", true, typeThenPress ("s3cret!", "GUI row 79"), true, "s3cret!" },
    };

    for (const auto& c : cases)
    {
        BoxAnswerer answerer (c.answer);
        // Goes in as the field's first text and comes back changed only on Ok, so each case starts
        // from a new copy.
        juce::String text ("Dravik 1");

        EXPECT_EQ (XshowTextInputBox ("Rename", "New name:", text, c.password), c.expected) << c.name;
        EXPECT_EQ (text, c.text) << c.name;

        ASSERT_EQ (answerer.seen.size(), 1u) << c.name;
        EXPECT_EQ (answerer.seen[0].title, "Rename") << c.name;
        EXPECT_EQ (answerer.seen[0].icon, IconType::QuestionIcon) << c.name;
        EXPECT_EQ (answerer.seen[0].buttons, (juce::StringArray { "GUI row 79", "GUI row 80" })) << c.name;
        // 0x2022 is the bullet character, drawn in place of each typed letter.
        EXPECT_EQ (answerer.seen[0].passwordCharacter, c.password ? 0x2022 : 0) << c.name;
        EXPECT_TRUE (answerer.seen[0].showing) << c.name;
    }
}

TEST_F (MessageBoxes, OnAnEightHundredWideScreenEveryLineOfALongMessageFitsBesideTheIcon)
{
    XScopedTextTables tables;
    const juce::Rectangle<int> smallScreen (0, 0, 800, 600);
    const auto font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();

    // The device import note, the USB recovery's erase warning.
    for (const int row : { 141, 244 })
    {
        const auto message = XTextLookup::XgetInstance().XgetMessageText (row);
        // The box is built but not run, so it can be measured against a made-up screen area and
        // nobody has to answer it.
        auto box = MessageBoxWindows::createMessageBox (Icon::warning, Buttons::okCancel, message, smallScreen);
        // 800 * 0.7 = 560.
        EXPECT_LE (box->getWidth(), 560) << "row " << row << ": seven tenths of the screen";

        // The text is drawn between the box's gaps, right of an icon column of 80.
        const auto column = (float) (box->getWidth() - 2 * 10 - 80);
        // What the box shows and tells a screen reader: its title, ". " and the message.
        const auto shown = box->getDescription().fromFirstOccurrenceOf (box->getName() + ". ", false, false);
        const auto lines = juce::StringArray::fromLines (shown);

        for (const auto& line : lines)
            EXPECT_LE (font.getStringWidthFloat (line), column) << "row " << row << ": \"" << line << "\"";

        // Splits at blanks and line ends alike and treats a non-breaking space as a blank, so two
        // texts that differ only in where their lines break give the same words.
        const auto words = [] (juce::String text)
        {
            return juce::StringArray::fromTokens (text.replaceCharacter ((juce::juce_wchar) 0x00A0, ' '), " \n", {});
        };
        EXPECT_EQ (words (shown), words (message)) << "row " << row << ": every word, in order";
        // Guards against a pass without any wrapping: the shown text must have more lines than the
        // message came with.
        EXPECT_GT (lines.size(), juce::StringArray::fromLines (message).size()) << "row " << row << ": broken into more lines";
    }
}

TEST_F (MessageBoxes, AnEmptyCellOfTheLanguageShowsTheEnglishText)
{
    XScopedTextTables tables;
    XTextLookup::XgetInstance().XsetTextLanguages (4);

    BoxAnswerer answerer (pressKey (juce::KeyPress::escapeKey));
    EXPECT_EQ (XshowQuestionYesNoCancelBox ("Salvare?"), 0);
    // Put back before the checks, as a failing ASSERT leaves the test at once and would skip it.
    XTextLookup::XgetInstance().XsetTextLanguages (0);

    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].title, "Please Select");
    EXPECT_EQ (answerer.seen[0].buttons, (juce::StringArray { "Yes", "No", "Cancel" }));
}

//==============================================================================
namespace
{
    /** Every descendant of the type, depth first. */
    template <typename Type>
    void findDescendants (juce::Component& parent, juce::Array<Type*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            // A match is added before its own children are searched, so outer components come
            // first.
            if (auto* match = dynamic_cast<Type*> (child))
                found.add (match);

            findDescendants (*child, found);
        }
    }

    template <typename Type>
    Type* findDescendant (juce::Component& parent)
    {
        juce::Array<Type*> found;
        findDescendants (parent, found);
        // Null if there is no match, since getFirst() on an empty array gives a default value.
        return found.getFirst();
    }

    /**
        Answers the framework's own file chooser: types a name and presses its
        action button (or Cancel), and presses "Overwrite" when it asks
        before overwriting.
    */
    class FileChooserAnswerer final : private juce::Timer
    {
    public:
        // With confirm false the name is still typed, but Cancel is pressed.
        FileChooserAnswerer (juce::String nameToType, bool confirm) : name (std::move (nameToType)), pressAction (confirm)
        {
            startTimer (10);
        }

        juce::String chooserTitle;
        bool askedToOverwrite = false;
        bool timedOut = false;

    private:
        // Each tick looks at the front modal window. The overwrite question comes up in front of
        // the chooser that asked it, so it is dealt with before the chooser. A whole save takes
        // several ticks: one types the name and presses the button, a later one agrees to
        // overwrite, and those between find the chooser already answered.
        void timerCallback() override
        {
            auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);

            // Counts every tick with a modal window up and never starts again, so the five seconds
            // cover the chooser and its question together.
            if (modal != nullptr && ++ticks > 500)
            {
                timedOut = true;
                modal->exitModalState (0);
                return;
            }

            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal); alert != nullptr && ! askedToOverwrite)
            {
                // Both the finding the tests read and the guard that presses the button only once.
                askedToOverwrite = true;
                alert->triggerButtonClick ("Overwrite");
                return;
            }

            auto* box = dynamic_cast<juce::FileChooserDialogBox*> (modal);

            if (box == nullptr || box == answered.getComponent())
                return;

            // The click below is delivered later, so the chooser is still up at the next tick and
            // must not be answered twice.
            answered = box;
            chooserTitle = box->getName();

            auto* browser = findDescendant<juce::FileBrowserComponent> (*box);
            browser->setFileName (name);
            // The chooser labels its action button with the browser's verb, which differs between
            // opening and saving, so it is asked for here.
            const auto buttonText = pressAction ? browser->getActionVerb() : juce::String ("Cancel");

            juce::Array<juce::TextButton*> buttons;
            // The buttons sit deeper than the chooser's direct children, so the whole tree is
            // searched.
            findDescendants (*box, buttons);

            for (auto* button : buttons)
                if (button->getButtonText() == buttonText)
                    button->triggerClick();
        }

        juce::String name;
        bool pressAction;
        int ticks = 0;
        juce::Component::SafePointer<juce::Component> answered;
    };

    class FileChoice : public MessageBoxes
    {
    protected:
        void SetUp() override
        {
            if (juce::FileChooser::isPlatformDialogAvailable())
            {
                // A skip in SetUp() keeps the test body from running, and the file below is then
                // not written either.
                GTEST_SKIP() << "the platform's file chooser cannot be answered from inside the test";
            }

            // Must be there before a chooser opens: opening needs a file to pick, and saving asks
            // its question only over an existing one.
            existing = folder.writeFile ("existing.pjxml", "<PROJECT/>");
        }

        XTemporaryFolder folder;
        juce::File existing;
    };
}

TEST_F (FileChoice, SavingOverAnExistingFileAsksFirst)
{
    FileChooserAnswerer answerer ("existing.pjxml", true);

    // Returns only after both answers, the chooser's button and the "Overwrite" that follows.
    EXPECT_EQ (chooseFileToSave ("Save the project", folder.getFolder(), "*.pjxml"), existing);
    EXPECT_EQ (answerer.chooserTitle, "Save the project");
    EXPECT_TRUE (answerer.askedToOverwrite);
    EXPECT_FALSE (answerer.timedOut);
}

TEST_F (FileChoice, OpeningAnswersTheChosenFileAndCancelAnswersNone)
{
    {
        // The block ends this answerer and its timer before the next one starts, so two never
        // compete for the same window.
        FileChooserAnswerer answerer ("existing.pjxml", true);
        EXPECT_EQ (chooseFileToOpen ("Open a project", folder.getFolder(), "*.pjxml"), existing);
        EXPECT_EQ (answerer.chooserTitle, "Open a project");
        EXPECT_FALSE (answerer.timedOut);
    }
    {
        FileChooserAnswerer answerer ("existing.pjxml", false);
        // Cancel gives an empty File, and though the typed name exists, no overwrite question
        // comes up.
        EXPECT_EQ (chooseFileToSave ("Save the project", folder.getFolder(), "*.pjxml"), juce::File());
        EXPECT_FALSE (answerer.askedToOverwrite);
        EXPECT_FALSE (answerer.timedOut);
    }
}
