/*
 * Drives the project password dialog with scripted message boxes: a test queues the texts to be
 * typed and the yes/no answers, works the screen by a button click or a direct call, then compares
 * the prompts asked, the boxes shown and the value the project stores. The project keeps a check
 * value instead of the typed text, so most expectations go through checkValueOf. Direct calls on
 * the screen have finished when they return, while triggerClick() only posts a message and needs
 * pump() before anything is read.
 */
#include "ProjectDialogTestHelpers.h"
#include "../widgets/DialogTestHelpers.h"

#include "XLogCapture.h"

namespace
{
    using Rect = juce::Rectangle<int>;
    using Answers = std::deque<std::optional<juce::String>>;

    class ProjectPassword : public ::testing::Test
    {
    protected:
        XConsoleProjectPasswordScreen& screen() { return dialog->getScreen(); }

        void open()
        {
            dialog->XsetProject (fixture.project.get());
        }

        // Forgets the recorded boxes and prompts and queues the texts for the next run, one per
        // prompt in the order asked; std::nullopt stands for a cancelled prompt, an empty string
        // for an empty entry. The yes/no answers in boxes.answers are left as they are, so a test
        // that needs one assigns it separately.
        void reset (Answers texts)
        {
            fixture.boxes.shown.clear();
            fixture.boxes.textInputs.clear();
            fixture.boxes.textAnswers = std::move (texts);
        }

        // Keeps the prompts in the order they were asked, so one comparison checks which were
        // asked, how many and in what sequence.
        juce::StringArray askedTexts() const
        {
            juce::StringArray asked;

            for (const auto& input : fixture.boxes.textInputs)
                asked.add (input.message);

            return asked;
        }

        const juce::String& stored() const  { return fixture.project->XgetProjectPassword(); }

        ProjectDialogFixture fixture;
        // The fixture is declared before this member, so it is complete when the dialog instance
        // is fetched.
        XConsoleProjectPasswordDialog* dialog = XConsoleProjectPasswordDialog::XgetInstance();
    };

    /** The check value as the shell computes it: h = h * 101 + code point, modulo 2^64, as signed decimal. */
    juce::String checkValueOf (const juce::String& text)
    {
        juce::uint64 h = 0;

        // Unsigned arithmetic wraps by definition. For "abc": 97, then 97 * 101 + 98 = 9895, then
        // 9895 * 101 + 99 = 999494; an empty text leaves 0.
        for (auto c = text.getCharPointer(); ! c.isEmpty();)
            h = h * 101u + (juce::uint64) c.getAndAdvance();

        return juce::String ((juce::int64) h);
    }
}

TEST_F (ProjectPassword, AProjectWithoutPasswordOffersOnlyToAddOne)
{
    open();

    EXPECT_FALSE (screen().hasPassword());
    EXPECT_EQ (screen().getStatusText(), "Project has No password");
    EXPECT_EQ (screen().getChangeButton().getButtonText(), "Add Password");
    EXPECT_EQ (screen().getClearButton().getButtonText(), "Clear Password");
    EXPECT_FALSE (screen().getClearButton().isEnabled());
    // A component counts as showing only inside a visible window, so for a dialog that is not on
    // screen the parent check is what proves the button present.
    EXPECT_TRUE (screen().getChangeButton().isShowing() || screen().getChangeButton().getParentComponent() == &screen());
    EXPECT_EQ (screen().getHeight(), 75);
}

TEST_F (ProjectPassword, AddingAsksTheNewPasswordTwiceMaskedAndStoresItsCheckValue)
{
    open();
    XLogCapture log;

    const juce::String longPassword ("correct horse battery staple");
    // The long text must set the top bit so that the negative decimal form is covered; without the
    // minus sign this case would add little to the short one.
    ASSERT_TRUE (checkValueOf (longPassword).startsWith ("-"));

    // A null key means that the expected value is computed; the literal for "abc" pins the result
    // without relying on checkValueOf.
    struct Case { const char* typed; const char* key; };
    const Case cases[] = { { "abc", "999494" }, { "correct horse battery staple", nullptr } };

    for (const auto& c : cases)
    {
        // Back to no password, with the screen reloaded; otherwise the second case would start as
        // a change and be asked for the current password, message 130, first.
        fixture.project->XsetProjectPassword ({});
        open();
        reset ({ juce::String (c.typed), juce::String (c.typed) });

        screen().getChangeButton().triggerClick();
        ProjectDialogFixture::pump();

        EXPECT_EQ (askedTexts(), juce::StringArray (messageText (131), messageText (132))) << c.typed;

        for (const auto& input : fixture.boxes.textInputs)
        {
            EXPECT_TRUE (input.isPassword) << c.typed;
            EXPECT_EQ (input.title, "Change Password") << c.typed;
            EXPECT_EQ (input.text, "") << c.typed;
        }

        EXPECT_EQ (stored(), c.key != nullptr ? juce::String (c.key) : checkValueOf (c.typed)) << c.typed;
        EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (133))) << c.typed;
        EXPECT_EQ (screen().getStatusText(), "Project has password protection");
        EXPECT_EQ (screen().getChangeButton().getButtonText(), "Change Password");
        EXPECT_TRUE (screen().getClearButton().isEnabled());
    }

    EXPECT_TRUE (stored().startsWith ("-"));

    for (const auto& line : log.getLines())
        EXPECT_FALSE (line.contains ("abc") || line.contains ("horse")) << line;
}

TEST_F (ProjectPassword, AWrongCurrentPasswordDifferingEntriesAndCancelChangeNothing)
{
    fixture.project->XsetProjectPassword (checkValueOf ("old"));
    open();

    // A message of 0 means that no box is expected. A cancelled prompt ends the operation
    // silently, whereas an empty entry is checked like any other: its value 0 differs from
    // 1143319, the value of "old", and leads to message 47.
    struct Case { const char* name; bool clear; Answers texts; juce::StringArray asked; int message; };
    const Case cases[] =
    {
        { "wrong current on change", false, { juce::String ("bad") }, { messageText (130) }, 47 },
        { "empty current on change", false, { juce::String() }, { messageText (130) }, 47 },
        { "wrong current on clear", true, { juce::String ("bad") }, { messageText (130) }, 47 },
        { "entries differ", false, { juce::String ("old"), juce::String ("new"), juce::String ("neW") },
          { messageText (130), messageText (131), messageText (132) }, 46 },
        { "cancel the current", false, { std::nullopt }, { messageText (130) }, 0 },
        { "cancel the confirmation", false, { juce::String ("old"), juce::String ("new"), std::nullopt },
          { messageText (130), messageText (131), messageText (132) }, 0 },
    };

    for (const auto& c : cases)
    {
        reset (c.texts);
        // Cleared for each case, so XisModified() below reports on this case alone.
        fixture.project->XsetModifiedState (false);

        if (c.clear)
            screen().XclearPassword();
        else
            screen().XchangePassword();

        EXPECT_EQ (askedTexts(), c.asked) << c.name;
        const auto expected = c.message == 0 ? juce::StringArray() : juce::StringArray (messageText (c.message));
        EXPECT_EQ (fixture.shownMessages(), expected) << c.name;
        EXPECT_EQ (stored(), checkValueOf ("old")) << c.name;
        EXPECT_FALSE (fixture.project->XisModified()) << c.name;
    }
}

TEST_F (ProjectPassword, ClearingAsksTheCurrentPasswordThenConfirmsAndTheNextAddAsksNoCurrentOne)
{
    fixture.project->XsetProjectPassword (checkValueOf ("old"));
    open();

    // The right current password gets as far as the question, message 48, but refusing it leaves
    // the stored value alone and message 134 does not follow.
    reset ({ juce::String ("old") });
    fixture.boxes.answers = { false };
    screen().getClearButton().triggerClick();
    ProjectDialogFixture::pump();
    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (48)));
    EXPECT_EQ (stored(), checkValueOf ("old"));

    reset ({ juce::String ("old") });
    fixture.boxes.answers = { true };
    screen().getClearButton().triggerClick();
    ProjectDialogFixture::pump();

    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (48), messageText (134)));
    EXPECT_EQ (fixture.boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    // Cleared means an empty string, which differs from "0", the value stored for an empty
    // password.
    EXPECT_EQ (stored(), "");
    EXPECT_TRUE (fixture.project->XisModified());
    EXPECT_FALSE (screen().getClearButton().isEnabled());
    EXPECT_EQ (screen().getChangeButton().getButtonText(), "Add Password");

    reset ({ juce::String ("next"), juce::String ("next") });
    screen().XchangePassword();
    EXPECT_EQ (askedTexts(), juce::StringArray (messageText (131), messageText (132)));
    EXPECT_EQ (stored(), checkValueOf ("next"));
}

TEST_F (ProjectPassword, AnEmptyNewPasswordStoresZeroWhichTheEmptyEntryThenMatches)
{
    open();
    reset ({ juce::String(), juce::String() });
    screen().XchangePassword();

    EXPECT_EQ (stored(), "0");
    EXPECT_TRUE (screen().hasPassword());

    // The empty entry gives 0 and so matches the stored "0"; on a mismatch the prompts would stop
    // after message 130.
    reset ({ juce::String(), juce::String ("x"), juce::String ("x") });
    screen().XchangePassword();

    EXPECT_EQ (askedTexts(), juce::StringArray (messageText (130), messageText (131), messageText (132)));
    EXPECT_EQ (stored(), checkValueOf ("x"));
}

TEST_F (ProjectPassword, WithoutAProjectTheButtonsGoAndTheScreenShrinks)
{
    open();
    dialog->XsetProject (nullptr);

    EXPECT_EQ (screen().getClearButton().getParentComponent(), nullptr);
    EXPECT_EQ (screen().getChangeButton().getParentComponent(), nullptr);
    EXPECT_EQ (screen().getHeight(), 10);

    // Two answers are queued so that a prompt opened by mistake would be answered and recorded;
    // the empty lists then show that both calls return without asking.
    reset ({ juce::String ("x"), juce::String ("x") });
    screen().XchangePassword();
    screen().XclearPassword();
    EXPECT_TRUE (fixture.boxes.textInputs.empty());
    EXPECT_TRUE (fixture.boxes.shown.empty());
}

TEST_F (ProjectPassword, LaysOutTheGroupAndButtonsAndOkEndsWithZero)
{
    open();

    struct Case { int width, height, screenWidth; };
    // At 550 the scroll window is 546 wide and the screen 20 less, 526. At 480 the same
    // subtraction would give 456, yet the screen stays 480 wide, wider than its window, and the
    // buttons still count from the screen's right edge: 480 - 250 = 230.
    const Case cases[] = { { 550, 150, 526 }, { 480, 200, 480 } };

    for (const auto& c : cases)
    {
        dialog->setSize (c.width, c.height);
        EXPECT_EQ (dialog->getScrollWindow().getWidth(), c.width - 4);
        EXPECT_EQ (dialog->getScrollWindow().getHeight(), c.height - 54);
        EXPECT_EQ (screen().getWidth(), c.screenWidth) << c.width;
        EXPECT_EQ (screen().getClearButton().getBounds(), Rect (c.screenWidth - 250, 30, 90, 25)) << c.width;
        EXPECT_EQ (screen().getChangeButton().getBounds(), Rect (c.screenWidth - 160, 30, 90, 25)) << c.width;
        EXPECT_EQ (dialog->getOkButton().getBounds(), Rect ((c.width - 74) / 2, c.height - 39, 70, 30)) << c.width;
    }

    // The group's light outline runs down x = 50 over the dialog's background.
    const juce::Colour background (0xffbfc6cd);
    EXPECT_EQ (pixelOf (screen(), { 20, 40 }), background);
    EXPECT_GT (pixelOf (screen(), { 50, 40 }).getBrightness(), background.getBrightness());

    RecordingDialogResults results;
    dialog->XaddResultListener (&results);
    dialog->getOkButton().triggerClick();
    ProjectDialogFixture::pump();
    ASSERT_EQ (results.results.size(), 1u);
    EXPECT_EQ (results.results[0].second, 0);
}
