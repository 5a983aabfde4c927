#include "foundation/XMessageBoxPresenter.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;
}

TEST (MessageBoxPresenter, TheTwoBoxesReachThePresenterWithTheirIconButtonsAndMessage)
{
    XFakeMessageBoxPresenter presenter;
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
        presenter.answers = { true, false };

        EXPECT_TRUE (c.show ("first")) << c.name;
        EXPECT_FALSE (c.show ("second")) << c.name;

        ASSERT_EQ (presenter.shown.size(), 2u) << c.name;
        EXPECT_EQ (presenter.shown[1].icon, c.icon) << c.name;
        EXPECT_EQ (presenter.shown[1].buttons, c.buttons) << c.name;
        EXPECT_EQ (presenter.shown[1].message, "second") << c.name;
    }

    XFakeMessageBoxPresenter presenter;
    XshowInformationBox ("Saved");
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].icon, Icon::information);
    EXPECT_EQ (presenter.shown[0].buttons, Buttons::ok);
}

TEST (MessageBoxPresenter, TheThreeWayQuestionTextInputAndFileChoiceReachThePresenter)
{
    XFakeMessageBoxPresenter presenter;
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    presenter.textAnswers = { juce::String ("edited"), std::nullopt };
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
    ASSERT_EQ (XMessageBoxPresenter::getInstance(), nullptr);
    XLogCapture log (1);

    EXPECT_FALSE (XshowOkCancelWarningBox ("Name in use"));
    EXPECT_FALSE (XshowOkCancelQuestionBox ("Delete it?"));

    EXPECT_TRUE (log.hasMessage ("XshowOkCancelWarningBox: No message box presenter, not shown: Name in use"));
    EXPECT_TRUE (log.hasMessage ("XshowOkCancelQuestionBox: No message box presenter, not shown: Delete it?"));

    EXPECT_EQ (XshowQuestionYesNoCancelBox ("Save first?"), XMessageBoxPresenter::cancelAnswer)
        << "Cancel changes nothing, where No would go on without saving";

    juce::String text ("kept");
    EXPECT_FALSE (XshowTextInputBox ("Name", "New name:", text, false));
    EXPECT_EQ (text, "kept");
    EXPECT_EQ (chooseFileToOpen ("Open", juce::File ("/tmp"), "*"), juce::File());
    EXPECT_TRUE (log.hasMessage ("XshowTextInputBox: No message box presenter, not shown: New name:"));
}

TEST (MessageBoxPresenter, ARegistrationForATestPutsBackThePresenterBeforeIt)
{
    XFakeMessageBoxPresenter outer;
    outer.defaultAnswer = false;

    {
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
