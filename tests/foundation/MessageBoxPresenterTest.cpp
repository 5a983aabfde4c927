/*
 * Checks the free functions that show message boxes, text inputs and file choosers, all of which
 * go through the one presenter registered at the time. A fake presenter registers itself for its
 * lifetime, hands out queued answers in order and records what it was asked, so a test fills the
 * queues, calls the functions and then reads the records. Without a presenter the functions log
 * the box and give the answer that changes nothing. The last tests cover the file extension that
 * the save chooser adds, and the question it asks when the longer name already exists.
 */
#include "foundation/XMessageBoxPresenter.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;
}

TEST (MessageBoxPresenter, TheTwoBoxesReachThePresenterWithTheirIconButtonsAndMessage)
{
    XFakeMessageBoxPresenter presenter;
    // Answers are used up in call order: No for the question, then OK for the warning. As they
    // differ, a function that returned a constant would fail.
    presenter.answers = { false, true };

    EXPECT_FALSE (XshowOkCancelQuestionBox ("Delete it?"));
    EXPECT_TRUE (XshowOkCancelWarningBox ("Name in use"));

    ASSERT_EQ (presenter.shown.size(), 2u);
    EXPECT_EQ (presenter.shown[0].icon, Icon::question);
    EXPECT_EQ (presenter.shown[0].buttons, Buttons::yesNo);
    EXPECT_EQ (presenter.shown[0].message, "Delete it?");
    EXPECT_EQ (presenter.shown[1].icon, Icon::warning);
    EXPECT_EQ (presenter.shown[1].buttons, Buttons::okCancel);
    EXPECT_EQ (presenter.shown[1].message, "Name in use");
}

TEST (MessageBoxPresenter, EachStandardBoxReachesThePresenterWithItsIconAndButtons)
{
    // The three functions share one signature, so a plain function pointer lets the loop below run
    // the same checks on each.
    struct Case { const char* name; bool (*show) (const juce::String&); Icon icon; Buttons buttons; };

    const Case cases[] =
    {
        { "XshowWarningOkCancelBox", XshowWarningOkCancelBox, Icon::warning, Buttons::okCancel },
        { "XshowQuestionYesNoBox", XshowQuestionYesNoBox, Icon::question, Buttons::yesNo },
        { "XshowQuestionOkCancelBox", XshowQuestionOkCancelBox, Icon::question, Buttons::okCancel },
    };

    for (const auto& c : cases)
    {
        XFakeMessageBoxPresenter presenter;
        // Both answers go through each function, so that its result is seen to follow the
        // presenter and not a fixed value.
        presenter.answers = { true, false };

        EXPECT_TRUE (c.show ("first")) << c.name;
        EXPECT_FALSE (c.show ("second")) << c.name;

        ASSERT_EQ (presenter.shown.size(), 2u) << c.name;
        EXPECT_EQ (presenter.shown[1].icon, c.icon) << c.name;
        EXPECT_EQ (presenter.shown[1].buttons, c.buttons) << c.name;
        EXPECT_EQ (presenter.shown[1].message, "second") << c.name;
    }

    // These boxes have a single button and return nothing to check, so only the records tell
    // whether they were shown.
    XFakeMessageBoxPresenter presenter;
    XshowInformationBox ("Saved");
    showWarningBox ("Cannot open");
    ASSERT_EQ (presenter.shown.size(), 2u);
    EXPECT_EQ (presenter.shown[0].icon, Icon::information);
    EXPECT_EQ (presenter.shown[0].buttons, Buttons::ok);
    EXPECT_EQ (presenter.shown[1].icon, Icon::warning);
    EXPECT_EQ (presenter.shown[1].buttons, Buttons::ok);
    EXPECT_EQ (presenter.shown[1].message, "Cannot open");
}

TEST (MessageBoxPresenter, TheThreeWayQuestionTextInputAndFileChoiceReachThePresenter)
{
    XFakeMessageBoxPresenter presenter;
    // A single answer for two questions: the second call finds the queue empty and gets Cancel,
    // which is 0, where No is 2.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    // The empty optional stands for a cancelled box, which must return false and not write to the
    // caller's string.
    presenter.textAnswers = { juce::String ("edited"), std::nullopt };
    // Only the first of the three choosers below gets a file. The other two find the queue empty
    // and return an empty File, the same as when nothing is chosen.
    presenter.fileAnswers = { juce::File ("/tmp/chosen.pjxml") };

    EXPECT_EQ (XshowQuestionYesNoCancelBox ("Save first?"), 2);
    EXPECT_EQ (XshowQuestionYesNoCancelBox ("Save first?"), 0) << "an empty queue answers Cancel";
    EXPECT_EQ (presenter.yesNoCancelShown, (std::vector<juce::String> { "Save first?", "Save first?" }));

    juce::String text ("start");
    EXPECT_TRUE (XshowTextInputBox ("Name", "New name:", text, true));
    EXPECT_EQ (text, "edited");
    EXPECT_FALSE (XshowTextInputBox ("Name", "New name:", text, false));
    EXPECT_EQ (text, "edited") << "a cancelled box leaves the caller's text";
    ASSERT_EQ (presenter.textInputs.size(), 2u);
    EXPECT_EQ (presenter.textInputs[0].text, "start");
    EXPECT_TRUE (presenter.textInputs[0].isPassword);

    const juce::File home ("/home/someone");
    // The chosen name already has the extension of the pattern, so it comes back unchanged.
    EXPECT_EQ (chooseFileToSave ("Save to", home, "*.pjxml"), juce::File ("/tmp/chosen.pjxml"));
    EXPECT_EQ (chooseFileToOpen ("Open", home, "*.img"), juce::File());
    EXPECT_EQ (chooseDirectory ("Folder", home), juce::File());
    ASSERT_EQ (presenter.fileChoices.size(), 3u);
    EXPECT_EQ (presenter.fileChoices[2].mode, XMessageBoxPresenter::FileMode::directory);
    EXPECT_EQ (presenter.fileChoices[2].title, "Folder");
    EXPECT_EQ (presenter.fileChoices[0].mode, XMessageBoxPresenter::FileMode::save);
    EXPECT_EQ (presenter.fileChoices[1].mode, XMessageBoxPresenter::FileMode::open);
    EXPECT_EQ (presenter.fileChoices[1].folder, home);
    EXPECT_EQ (presenter.fileChoices[1].pattern, "*.img");
}

TEST (MessageBoxPresenter, WithoutAPresenterABoxIsLoggedAndAnsweredNo)
{
    // The rest holds only with no presenter registered. One left behind by an earlier test would
    // take the boxes, so the test stops here.
    ASSERT_EQ (XMessageBoxPresenter::getInstance(), nullptr);
    XLogCapture log (1);

    EXPECT_FALSE (XshowOkCancelWarningBox ("Name in use"));
    EXPECT_FALSE (XshowOkCancelQuestionBox ("Delete it?"));

    // The logged line starts with the name of the function that was called, so the log tells which
    // box was not shown.
    EXPECT_TRUE (log.hasMessage ("XshowOkCancelWarningBox: No message box presenter, not shown: Name in use"));
    EXPECT_TRUE (log.hasMessage ("XshowOkCancelQuestionBox: No message box presenter, not shown: Delete it?"));

    EXPECT_EQ (XshowQuestionYesNoCancelBox ("Save first?"), XMessageBoxPresenter::cancelAnswer)
        << "Cancel changes nothing, where No would go on without saving";

    juce::String text ("kept");
    EXPECT_FALSE (XshowTextInputBox ("Name", "New name:", text, false));
    EXPECT_EQ (text, "kept");
    EXPECT_EQ (chooseFileToOpen ("Open", juce::File ("/tmp"), "*"), juce::File());
    // The log carries the prompt of the text box, not its title.
    EXPECT_TRUE (log.hasMessage ("XshowTextInputBox: No message box presenter, not shown: New name:"));

    bool told = false;
    EXPECT_FALSE (showWarningNotice ("Lost", [&] (bool) { told = true; }));
    EXPECT_FALSE (told) << "a notice never shown never went";
    EXPECT_TRUE (log.hasMessage ("showWarningNotice: No message box presenter, not shown: Lost"));
}

TEST (MessageBoxPresenter, APresenterThatOnlyBlocksShowsTheWarningNoticeAsAnOkBoxAndTellsOfItsEndBeforeReturning)
{
    // A presenter of the blocking boxes alone takes the notice through the base's own form.
    class BlockingPresenter final : public XMessageBoxPresenter
    {
    public:
        // The only box function here that records anything. The notice has to arrive through it,
        // as this class has no notice function of its own.
        bool showMessageBox (Icon icon, Buttons buttons, const juce::String& message) override
        {
            shown.push_back ({ icon, buttons, message });
            return true;
        }

        int showYesNoCancelBox (const juce::String&) override                                { return cancelAnswer; }
        bool showTextInputBox (const juce::String&, const juce::String&, juce::String&, bool) override   { return false; }
        juce::File chooseFile (FileMode, const juce::String&, const juce::File&, const juce::String&) override { return {}; }

        std::vector<XFakeMessageBoxPresenter::Box> shown;
    };

    BlockingPresenter presenter;
    // This presenter does not register itself as the fake does, so the one before it is kept here
    // and put back by hand.
    auto* previous = XMessageBoxPresenter::setInstance (&presenter);
    // Empty until the callback runs, which tells a callback that never came from one that came
    // with false.
    std::optional<bool> endedByUser;
    EXPECT_TRUE (showWarningNotice ("Lost", [&] (bool byUser) { endedByUser = byUser; }));
    // Put back before the first ASSERT, which may leave the test early and would then leave a
    // pointer to a destroyed local object registered.
    XMessageBoxPresenter::setInstance (previous);

    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].icon, Icon::warning);
    EXPECT_EQ (presenter.shown[0].buttons, Buttons::ok);
    EXPECT_EQ (presenter.shown[0].message, "Lost");
    EXPECT_EQ (endedByUser, std::optional<bool> (true));
}

TEST (MessageBoxPresenter, ARegistrationForATestPutsBackThePresenterBeforeIt)
{
    XFakeMessageBoxPresenter outer;
    // The default answer is used when no answer is queued. With false here and the fake's own true
    // in the inner one, the result of a box also tells which presenter took it.
    outer.defaultAnswer = false;

    {
        // The inner braces end this presenter's life before the outer one is checked, and its
        // destruction is what brings the outer one back.
        XFakeMessageBoxPresenter inner;
        EXPECT_EQ (XMessageBoxPresenter::getInstance(), &inner);
        EXPECT_TRUE (XshowOkCancelWarningBox ("first"));
        EXPECT_EQ (inner.shown.size(), 1u);
    }

    EXPECT_EQ (XMessageBoxPresenter::getInstance(), &outer);
    EXPECT_FALSE (XshowOkCancelWarningBox ("second"));
    ASSERT_EQ (outer.shown.size(), 1u);
    EXPECT_EQ (outer.shown[0].message, "second");
}

TEST (MessageBoxPresenter, APatternNamesTheExtensionASavedNameWithoutOneGets)
{
    struct Case { const char* pattern; const char* extension; const char* chosen; const char* saved; };

    // The extension comes from the first pattern of a list, with blanks around it cut off:
    // "*.xlsx;*.xls" gives ".xlsx", so "bom" is saved as "bom.xlsx". A bare wildcard, an empty
    // pattern, a lone dot or a double extension such as "*.tar.gz" gives none. A name that has an
    // extension keeps it, even a foreign one, and "my.project" counts as such a name.
    const Case cases[] =
    {
        { "*.pjxml",        ".pjxml", "/tmp/show",            "/tmp/show.pjxml" },
        { "*.xlsx;*.xls",   ".xlsx",  "/tmp/bom",             "/tmp/bom.xlsx" },
        { " *.dxf ",        ".dxf",   "/tmp/hall",            "/tmp/hall.dxf" },
        { "*.pjxml",        ".pjxml", "/tmp/show.pjxml",      "/tmp/show.pjxml" },
        { "*.pjxml",        ".pjxml", "/tmp/show.xml",        "/tmp/show.xml" },
        { "*.pjxml",        ".pjxml", "/tmp/my.project",      "/tmp/my.project" },
        { "*",              "",       "/tmp/report",          "/tmp/report" },
        { "*.*",            "",       "/tmp/report",          "/tmp/report" },
        { "",               "",       "/tmp/report",          "/tmp/report" },
        { "*.tar.gz",       "",       "/tmp/archive",         "/tmp/archive" },
        { "*.",             "",       "/tmp/report",          "/tmp/report" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (extensionOfPattern (c.pattern), c.extension) << "pattern \"" << c.pattern << "\"";
        EXPECT_EQ (withExtensionOfPattern (juce::File (c.chosen), c.pattern), juce::File (c.saved))
            << c.chosen << " with \"" << c.pattern << "\"";
    }
}

TEST (MessageBoxPresenter, AnExistingFileReachedOnlyThroughTheAddedExtensionIsAskedAbout)
{
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    // This name has no extension and no file is ever written under it. Only "show.pjxml" exists,
    // so a chooser given "show" has no existing file to ask about.
    const auto typed = folder.getFolder().getChildFile ("show");
    const auto existing = folder.writeFile ("show.pjxml", "the saved show");
    // The question must quote the full path with the added extension, as that is the file that
    // would be replaced.
    const auto question = "message row 208\"" + existing.getFullPathName() + "\"message row 199";

    {
        // Yes: the existing file is the target.
        XFakeMessageBoxPresenter presenter;
        presenter.fileAnswers = { typed };
        presenter.answers = { true };
        EXPECT_EQ (chooseFileToSave ("Save to", folder.getFolder(), "*.pjxml"), existing);
        ASSERT_EQ (presenter.shown.size(), 1u);
        EXPECT_EQ (presenter.shown[0].icon, Icon::question);
        EXPECT_EQ (presenter.shown[0].buttons, Buttons::yesNo);
        EXPECT_EQ (presenter.shown[0].message, question);
    }

    {
        // No: the chooser again; a new name there is taken with its extension.
        XFakeMessageBoxPresenter presenter;
        // One file for each round: the first leads to the question, the second is what the chooser
        // returns after the No.
        presenter.fileAnswers = { typed, folder.getFolder().getChildFile ("encore") };
        presenter.answers = { false };
        // "encore.pjxml" does not exist, so it is taken without a second question, and the count
        // of shown boxes stays at 1.
        EXPECT_EQ (chooseFileToSave ("Save to", folder.getFolder(), "*.pjxml"), folder.getFolder().getChildFile ("encore.pjxml"));
        EXPECT_EQ (presenter.fileChoices.size(), 2u);
        EXPECT_EQ (presenter.shown.size(), 1u);
    }

    {
        // No, then nothing chosen: nothing.
        XFakeMessageBoxPresenter presenter;
        // The second round finds the queue empty. That empty choice must come back as an empty
        // File, not as a name made of the extension alone.
        presenter.fileAnswers = { typed };
        presenter.answers = { false };
        EXPECT_EQ (chooseFileToSave ("Save to", folder.getFolder(), "*.pjxml"), juce::File());
    }

    {
        // The name chosen as it is: the chooser itself asked about it, so nothing more is asked.
        XFakeMessageBoxPresenter presenter;
        presenter.fileAnswers = { existing };
        EXPECT_EQ (chooseFileToSave ("Save to", folder.getFolder(), "*.pjxml"), existing);
        EXPECT_TRUE (presenter.shown.empty());
    }

    // The Yes above only picks the target. Writing is left to the caller, so the contents must
    // have survived all the rounds.
    EXPECT_EQ (existing.loadFileAsString(), "the saved show") << "choosing writes nothing";
}
