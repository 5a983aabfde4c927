/*
 * Drives the general setup screen through its buttons and checks renaming, passwords, reset and
 * downloads. A click leads to questions answered by a fake presenter, and an accepted action ends
 * as one command in the device's queue, where the tests read its number and arguments. Layout
 * tests compare the sections shown with what the device's definition, passwords and online state
 * allow. Several tests delete a device while it is attached or in the middle of a question,
 * because the screen must let go of it without sending anything.
 */
#include "DeviceSetupTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XSettingsSandbox.h"
#include "../widgets/WidgetTestHelpers.h"
#include "gui/dialogs/XDeviceSetupGeneralScreen.h"
#include "proxies/XPhysicalDeviceManager.h"

#include <gtest/gtest.h>

namespace
{
    using Box = XMessageBoxPresenter;
    using Section = XDeviceSetupGeneralScreen::SectionIndex;

    constexpr auto passwordAndReset = "SET_PASS=\"TRUE\" REMOTE_RST=\"TRUE\"";

    class GeneralScreen : public ::testing::Test
    {
    protected:
        // The width is fixed for the whole fixture; the height is only a start value, as attaching
        // a device sets it from the sections shown.
        GeneralScreen() { screen.setSize (600, 10); }

        // The online state comes first because the screen enables its buttons from it when the
        // device is attached.
        void attach (XCompactSetupDevice& compact, bool online = true)
        {
            compact.setOnline (online);
            screen.XsetPhysicalDevice (compact.device.get());
        }

        // Calls the handler directly, so nothing is posted and the result can be checked on the
        // next line. It also skips the button's enabled state, which tests have to check for
        // themselves.
        void click (juce::Button& button)   { screen.buttonClicked (&button); }

        /** Starts editing, types the name and presses "Apply". */
        void rename (const juce::String& name)
        {
            click (screen.XgetModifyButton());
            // A fatal check leaves only this helper, not the calling test, so the caller's own
            // checks still run after a failure.
            ASSERT_TRUE (screen.XisEditingName());
            screen.XgetNameEditor().setText (name);
            // The same button starts and applies the edit: outside editing a click opens the
            // field, and during editing it submits the text.
            click (screen.XgetModifyButton());
        }

        // Reduces the recorded boxes to their messages, so a case can compare both wording and
        // order in a single check.
        std::vector<juce::String> shownMessages() const
        {
            std::vector<juce::String> messages;

            for (const auto& box : boxes.shown)
                messages.push_back (box.message);

            return messages;
        }

        // The screen is declared last and so destroyed first, while the text lookup and the
        // message boxes are still installed.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        XDeviceSetupGeneralScreen screen;
    };

    /** Runs an action when a question is asked, then answers it. */
    class InterruptingPresenter final : public XMessageBoxPresenter
    {
    public:
        // Takes the place of the current presenter and keeps it, so that the destructor can put it
        // back. Instances therefore have to be destroyed in the reverse order of their creation.
        InterruptingPresenter() : previous (setInstance (this)) {}
        ~InterruptingPresenter() override { setInstance (previous); }

        bool showMessageBox (Icon icon, Buttons, const juce::String&) override
        {
            // The action runs while the screen is still waiting inside its own call, which is the
            // moment when a real user could lose the device. Boxes other than questions just
            // return yes.
            if (icon == Icon::question && onQuestion != nullptr)
                onQuestion();

            return true;
        }

        int showYesNoCancelBox (const juce::String&) override                                      { return cancelAnswer; }
        bool showTextInputBox (const juce::String&, const juce::String&, juce::String&, bool) override { return false; }
        juce::File chooseFile (FileMode, const juce::String&, const juce::File&, const juce::String&) override { return {}; }

        // May stay empty; a question is then simply answered with yes.
        std::function<void()> onQuestion;

    private:
        // Not owned: this is the fixture's presenter here, which lives longer than this one.
        XMessageBoxPresenter* previous;
    };
}

//==============================================================================
TEST_F (GeneralScreen, AttachingFollowsOneDeviceAndADeletedDeviceIsLetGo)
{
    XCompactSetupDevice first (passwordAndReset, "First");
    XCompactSetupDevice second (passwordAndReset, "Second");

    attach (first);
    EXPECT_EQ (screen.XgetPhysicalDevice(), first.device.get());
    EXPECT_EQ (screen.XgetNameEditor().getText(), "First");

    attach (second);
    EXPECT_EQ (screen.XgetPhysicalDevice(), second.device.get());
    EXPECT_EQ (screen.XgetNameEditor().getText(), "Second");

    // The first device no longer reaches the screen.
    first.device.reset();
    // Deleting a device the screen has left must not clear the one it now shows.
    EXPECT_EQ (screen.XgetPhysicalDevice(), second.device.get());

    click (screen.XgetModifyButton());
    ASSERT_TRUE (screen.XisEditingName());
    // Deleted in the middle of an edit, so the edit has to end along with the device; otherwise a
    // later "Apply" would act on nothing.
    second.device.reset();

    EXPECT_EQ (screen.XgetPhysicalDevice(), nullptr);
    EXPECT_FALSE (screen.XisEditingName());
    EXPECT_FALSE (screen.XgetNameEditor().isEnabled());

    // "Done" after the device went: nothing is touched.
    screen.XclearPhysicalDevice();
    // The queue can still be read because the proxy that records it is kept apart from the device.
    EXPECT_TRUE (second.queued().empty());
}

TEST_F (GeneralScreen, ADeviceDeletedWhileTheRenameQuestionIsOpenGetsNothing)
{
    XCompactSetupDevice compact (passwordAndReset);
    attach (compact);
    click (screen.XgetModifyButton());
    screen.XgetNameEditor().setText ("Stage");

    // Installed only now, so it answers the second click. Declared after the device, it is gone
    // before the reference captured below ends.
    InterruptingPresenter presenter;
    // The question is still answered with yes after this, so the screen must notice on return that
    // its device is gone, and must not queue the name.
    presenter.onQuestion = [&compact] { compact.device.reset(); };
    click (screen.XgetModifyButton());

    EXPECT_EQ (compact.device, nullptr);
    EXPECT_EQ (screen.XgetPhysicalDevice(), nullptr);
    EXPECT_TRUE (compact.queued().empty());
    EXPECT_FALSE (screen.XisEditingName());
}

TEST_F (GeneralScreen, SectionsFollowWhatTheDeviceOffersAndStackFromTheTop)
{
    struct Case
    {
        const char* name;
        const char* definition;
        const char* devicePassword;
        const char* localPassword;
        bool online;
        // Sections missing from this list are expected to be hidden.
        std::vector<std::pair<Section, int>> tops;
        int height;
        bool modifyEnabled;
        const char* passwordButton;
    };

    // Hidden sections take no space. Name takes 65, identity 115, security and reset 65 each: 10 +
    // 65 + 115 + 65 + 65 = 320. Without the reset the height is 255, and without security too it
    // is 190. A password that isn't accepted hides the reset and blocks renaming, whereas being
    // offline blocks renaming but leaves the layout alone.
    const Case cases[] {
        { "all offered, no password", passwordAndReset, "", "", true,
          { { Section::nameSection, 10 }, { Section::identitySection, 75 }, { Section::securitySection, 190 },
            { Section::resetSection, 255 } }, 320, true, "GUI row 224" },
        { "a password the application knows", passwordAndReset, "ABC", "ABC", true,
          { { Section::nameSection, 10 }, { Section::identitySection, 75 }, { Section::securitySection, 190 },
            { Section::resetSection, 255 } }, 320, true, "GUI row 223" },
        { "a password not accepted", passwordAndReset, "ABC", "", true,
          { { Section::nameSection, 10 }, { Section::identitySection, 75 }, { Section::securitySection, 190 } },
          255, false, "GUI row 223" },
        { "offline", passwordAndReset, "", "", false,
          { { Section::nameSection, 10 }, { Section::identitySection, 75 }, { Section::securitySection, 190 },
            { Section::resetSection, 255 } }, 320, false, "GUI row 224" },
        { "nothing offered", "", "", "", true,
          { { Section::nameSection, 10 }, { Section::identitySection, 75 } }, 190, true, nullptr },
    };

    for (const auto& c : cases)
    {
        XCompactSetupDevice compact (c.definition);
        // The device's password and the one the application holds are set separately; the cases
        // where they agree or differ decide what is unlocked.
        compact.identity->XsetPassword (c.devicePassword);
        compact.identity->XsetLocalPassword (c.localPassword);
        attach (compact, c.online);

        // Every section is visited, not just the listed ones, so one that appears by mistake fails
        // the case.
        for (int index = 0; index < Section::numSections; ++index)
        {
            const auto expected = std::find_if (c.tops.begin(), c.tops.end(),
                                                [index] (const auto& top) { return top.first == index; });
            const auto& section = screen.XgetSection ((Section) index);
            EXPECT_EQ (section.shown, expected != c.tops.end()) << c.name << ", section " << index;

            if (expected != c.tops.end())
            {
                EXPECT_EQ (section.top, expected->second) << c.name << ", section " << index;
            }
        }

        EXPECT_EQ (screen.getHeight(), c.height) << c.name;
        EXPECT_EQ (screen.XgetModifyButton().isEnabled(), c.modifyEnabled) << c.name;
        EXPECT_EQ (screen.XgetResetButton().isVisible(), screen.XgetSection (Section::resetSection).shown) << c.name;
        EXPECT_FALSE (screen.XgetNameEditor().isEnabled()) << c.name;

        // Null marks a case without a security section, where the password buttons have nothing to
        // show.
        if (c.passwordButton != nullptr)
        {
            EXPECT_EQ (screen.XgetPasswordButton().getButtonText(), c.passwordButton) << c.name;
            // Clearing depends on the device having a password and being online, not on the
            // application knowing it: "a password not accepted" still expects the button enabled.
            EXPECT_EQ (screen.XgetClearPasswordButton().isEnabled(), c.online && juce::String (c.devicePassword).isNotEmpty())
                << c.name;
        }

        EXPECT_FALSE (screen.XgetBackupButton().isVisible()) << c.name << ": only a rack DSP device has a backup";
        // The device lives for one pass only, so the screen is detached before it goes.
        screen.XclearPhysicalDevice();
    }
}

TEST_F (GeneralScreen, TheFieldsWidgetsSitWhereTheLookPutsThem)
{
    XCompactSetupDevice compact (passwordAndReset);
    screen.setSize (600, 10);
    attach (compact);
    // The edit is started first because Cancel appears only while editing.
    click (screen.XgetModifyButton());

    // The editor ends at 425 and a gap of 5 leads to Modify at 430; Cancel follows at 480 and ends
    // at 530. The password buttons end at 530 too.
    EXPECT_EQ (screen.XgetNameEditor().getBounds(), juce::Rectangle<int> (195, 30, 230, 20));
    EXPECT_EQ (screen.XgetModifyButton().getBounds(), juce::Rectangle<int> (430, 30, 50, 25));
    EXPECT_EQ (screen.XgetCancelButton().getBounds(), juce::Rectangle<int> (480, 30, 50, 25));
    EXPECT_EQ (screen.XgetClearPasswordButton().getBounds(), juce::Rectangle<int> (350, 210, 90, 25));
    EXPECT_EQ (screen.XgetPasswordButton().getBounds(), juce::Rectangle<int> (440, 210, 90, 25));
    // Centred in the width of 600: (600 - 150) / 2 = 225.
    EXPECT_EQ (screen.XgetResetButton().getBounds(), juce::Rectangle<int> (225, 275, 150, 25));
    EXPECT_TRUE (screen.XgetCancelButton().isVisible());
    EXPECT_EQ (screen.XgetModifyButton().getButtonText(), "GUI row 225");
    // The field is light while it can be edited and turns darker again after Cancel.
    EXPECT_EQ (screen.XgetNameEditor().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffededed));

    click (screen.XgetCancelButton());
    EXPECT_FALSE (screen.XgetCancelButton().isVisible());
    EXPECT_EQ (screen.XgetModifyButton().getButtonText(), "GUI row 220");
    EXPECT_EQ (screen.XgetNameEditor().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffaaaaaa));
}

TEST_F (GeneralScreen, ARenameIsCheckedAskedAndQueued)
{
    struct Case
    {
        const char* name;
        const char* typed;
        std::deque<bool> answers;
        // Makes the proxy turn the command down, so the failure after a yes can be tested.
        bool refusing;
        std::vector<juce::String> messages;
        bool queued;
        // The name in the field afterwards: the typed one only if the command was queued,
        // otherwise the device's own.
        const char* shownName;
    };

    // The same name and blanks are turned down before any question, so they need no answer. A
    // valid name gives a question built from row 103, the quoted name and row 36, and after a yes
    // a second box reports success (row 49) or failure (row 50).
    const Case cases[] {
        { "the same name", "Foyer", {}, false, { "message row 101" }, false, "Foyer" },
        { "blanks", "   ", {}, false, { "message row 51" }, false, "Foyer" },
        { "yes", "Stage", { true }, false,
          { "message row 103\"Stage\"message row 36", "message row 49" }, true, "Stage" },
        { "a refused queue", "Stage", { true }, true,
          { "message row 103\"Stage\"message row 36", "message row 50" }, false, "Foyer" },
        { "no", "Stage", { false }, false, { "message row 103\"Stage\"message row 36" }, false, "Foyer" },
    };

    for (const auto& c : cases)
    {
        XCompactSetupDevice compact (passwordAndReset);
        // Set before attaching, so it holds for the whole pass.
        compact.proxy->refusing = c.refusing;
        attach (compact);
        // Cleared for each case because the presenter is shared by all passes and keeps recording.
        boxes.shown.clear();
        boxes.answers = c.answers;

        rename (c.typed);

        EXPECT_EQ (shownMessages(), c.messages) << c.name;
        EXPECT_FALSE (screen.XisEditingName()) << c.name;
        EXPECT_FALSE (screen.XgetNameEditor().isEnabled()) << c.name;
        EXPECT_EQ (screen.XgetNameEditor().getText(), c.shownName) << c.name;
        // Fatal, so the entry read below is sure to exist.
        ASSERT_EQ (compact.queued().size(), c.queued ? 1u : 0u) << c.name;

        if (c.queued)
        {
            EXPECT_EQ (compact.queued()[0].mode, XBaseProxy::asynchronousMode) << c.name;
            EXPECT_EQ (compact.queued()[0].command, 1) << c.name;
            EXPECT_EQ (describeArguments (compact.queued()[0].arguments), "Stage") << c.name;
        }

        screen.XclearPhysicalDevice();
    }
}

TEST_F (GeneralScreen, AnotherDevicesNameIsRefusedAndReturnAppliesEscapeCancels)
{
    XSettingsSandbox sandbox;
    XCompactSetupDevice other (passwordAndReset, "Stage");
    auto* registry = XPhysicalDeviceManager::XgetInstance();
    // The registered device is built on the other device's proxy, which gives it the name "Stage".
    // The check for names in use looks in this registry, not at the attached device.
    ASSERT_TRUE (registry->XaddDevice (0x77, new XHalvoranPhysicalDevice (other.proxy.get())));

    XCompactSetupDevice compact (passwordAndReset);
    attach (compact);
    rename ("Stage");
    // The clash is reported straight away, without the question a valid name would bring.
    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 52" });
    EXPECT_EQ (screen.XgetNameEditor().getText(), "Foyer");

    // Return applies; Escape cancels.
    boxes.shown.clear();
    click (screen.XgetModifyButton());
    screen.XgetNameEditor().setText ("Hall");
    screen.XgetNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // JUCE's text editor posts Return and Escape as messages instead of calling its listeners at
    // once, so the message loop has to run before the result can be seen.
    pumpFor (20);
    EXPECT_EQ (compact.queued().size(), 1u);

    click (screen.XgetModifyButton());
    screen.XgetNameEditor().setText ("Lobby");
    screen.XgetNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (20);
    EXPECT_FALSE (screen.XisEditingName());
    // The field returns to "Foyer", not to "Hall": that rename is only queued, and the device
    // still reports its old name.
    EXPECT_EQ (screen.XgetNameEditor().getText(), "Foyer");
    EXPECT_EQ (compact.queued().size(), 1u);

    screen.XclearPhysicalDevice();
    // The registry is deleted while the proxy that its device was built on still exists.
    XPhysicalDeviceManager::XdeleteInstance();
}

TEST_F (GeneralScreen, PasswordsAreCheckedMaskedAndSentInUpperCase)
{
    struct Case
    {
        const char* name;
        const char* devicePassword;
        bool clear;
        // The replies to the text boxes in order: first the current password if there is one, then
        // the new one, then its confirmation. Clearing asks for the current one only.
        std::deque<std::optional<juce::String>> entries;
        std::vector<juce::String> messages;
        const char* sent;       // null: nothing queued
    };

    // Passwords are compared in upper case: "abc" and "aBc" both become "ABC" and match, while
    // "abc" and "abd" don't. A wrong current password stops after the first box, which is why
    // those cases list one entry. In "cancelled" the confirmation is missing, and nothing is
    // reported or sent.
    const Case cases[] {
        { "add", "", false, { "abc", "abc" }, { "message row 43" }, "ABC" },
        { "a confirmation in another case", "", false, { "abc", "aBc" }, { "message row 43" }, "ABC" },
        { "a mismatch", "", false, { "abc", "abd" }, { "message row 46" }, nullptr },
        { "the current password in lower case", "ABC", false, { "abc", "new", "new" }, { "message row 43" }, "NEW" },
        { "a wrong current password", "ABC", false, { "abd" }, { "message row 47" }, nullptr },
        { "cancelled", "", false, { "abc" }, {}, nullptr },
        { "clear", "ABC", true, { "abc" }, { "message row 48", "message row 45" }, "" },
        { "clear with a wrong password", "ABC", true, { "xyz" }, { "message row 47" }, nullptr },
    };

    for (const auto& c : cases)
    {
        XCompactSetupDevice compact (passwordAndReset);
        compact.identity->XsetPassword (c.devicePassword);
        // The application knows the password in every case, so the device is unlocked and only the
        // typed entries decide the outcome.
        compact.identity->XsetLocalPassword (c.devicePassword);
        attach (compact);
        boxes.shown.clear();
        // The text boxes are recorded apart from the messages and need their own reset.
        boxes.textInputs.clear();
        boxes.textAnswers = c.entries;

        click (c.clear ? screen.XgetClearPasswordButton() : screen.XgetPasswordButton());

        EXPECT_EQ (shownMessages(), c.messages) << c.name;

        for (const auto& input : boxes.textInputs)
        {
            EXPECT_TRUE (input.isPassword) << c.name;
            EXPECT_EQ (input.title, "GUI row 223") << c.name;
        }

        ASSERT_EQ (compact.queued().size(), c.sent != nullptr ? 1u : 0u) << c.name;

        if (c.sent != nullptr)
        {
            EXPECT_EQ (compact.queued()[0].command, 4) << c.name;
            EXPECT_EQ (describeArguments (compact.queued()[0].arguments), c.sent) << c.name;
            // A queued password is also kept on the application's side, in the form that was sent,
            // so the device stays unlocked.
            EXPECT_EQ (compact.identity->XgetLocalPassword(), c.sent) << c.name;
        }

        screen.XclearPhysicalDevice();
    }
}

TEST_F (GeneralScreen, ARefusedPasswordQueueReportsTheFailure)
{
    XCompactSetupDevice compact (passwordAndReset);
    // Both entries match, so the only thing that can fail is the queue itself.
    compact.proxy->refusing = true;
    attach (compact);
    boxes.textAnswers = { "abc", "abc" };

    click (screen.XgetPasswordButton());

    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 44" });
    // The local password may change only after the command was accepted; otherwise the application
    // would hold a password the device doesn't have.
    EXPECT_EQ (compact.identity->XgetLocalPassword(), juce::String()) << "nothing stored when nothing was sent";
}

TEST_F (GeneralScreen, TheResetIsAskedThenQueuedWithoutArguments)
{
    XCompactSetupDevice compact (passwordAndReset);
    attach (compact);

    // One "no" for the first click. The second click finds no prepared answer left, and the
    // presenter then lets the reset go ahead.
    boxes.answers = { false };
    click (screen.XgetResetButton());
    EXPECT_TRUE (compact.queued().empty());

    click (screen.XgetResetButton());
    ASSERT_EQ (compact.queued().size(), 1u);
    EXPECT_EQ (compact.queued()[0].command, 0);
    EXPECT_TRUE (compact.queued()[0].arguments.isEmpty());
    // The question names the device: row 31, its name, then row 36.
    EXPECT_EQ (boxes.shown.back().message, "message row 31Foyermessage row 36");
    EXPECT_EQ (boxes.shown.back().buttons, Box::Buttons::okCancel);
}

TEST_F (GeneralScreen, DownloadsAskForASaveFileAndQueueItsPath)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Only the path is used; the test neither creates nor writes this file.
    const auto target = home.getChildFile ("backup.pjxml");

    struct Case { const char* name; bool backup; std::deque<bool> answers; std::deque<juce::File> files; int command; };
    // A yes to the question is followed by the file dialog. "No file" gets that far, but without a
    // choice nothing may be queued; -1 stands for that.
    const Case cases[] {
        { "backup", true, { true }, { target }, 37 },
        { "report", false, { true }, { target }, 31 },
        { "cancelled question", true, { false }, { target }, -1 },
        { "no file", true, { true }, {}, -1 },
    };

    for (const auto& c : cases)
    {
        // A rack device is needed because the compact one has no backup button.
        XRackDSPSetupDevice rack (passwordAndReset);
        rack.setOnline (true);
        screen.XsetPhysicalDevice (rack.device.get());
        boxes.answers = c.answers;
        boxes.fileAnswers = c.files;
        boxes.fileChoices.clear();

        screen.buttonClicked (c.backup ? &screen.XgetBackupButton() : &screen.XgetDiagnosticButton());

        // The file dialog is expected only after a yes, so its title, pattern and start folder are
        // checked just for those cases.
        if (c.answers.front())
        {
            ASSERT_EQ (boxes.fileChoices.size(), 1u) << c.name;
            EXPECT_EQ (boxes.fileChoices[0].mode, Box::FileMode::save) << c.name;
            EXPECT_EQ (boxes.fileChoices[0].title, c.backup ? "GUI row 823" : "GUI row 787") << c.name;
            EXPECT_EQ (boxes.fileChoices[0].pattern, c.backup ? "*.pjxml" : "*") << c.name;
            EXPECT_EQ (boxes.fileChoices[0].folder, home) << c.name;
        }

        ASSERT_EQ (rack.queued().size(), c.command >= 0 ? 1u : 0u) << c.name;

        if (c.command >= 0)
        {
            EXPECT_EQ (rack.queued()[0].command, c.command) << c.name;
            // The command carries the full path as its one argument, so whatever handles it needs
            // to know nothing of the dialog.
            EXPECT_EQ (describeArguments (rack.queued()[0].arguments), target.getFullPathName()) << c.name;
        }

        screen.XclearPhysicalDevice();
    }
}
