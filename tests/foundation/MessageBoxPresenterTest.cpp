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

TEST (MessageBoxPresenter, WithoutAPresenterABoxIsLoggedAndAnsweredNo)
{
    ASSERT_EQ (XMessageBoxPresenter::getInstance(), nullptr);
    XLogCapture log (1);

    EXPECT_FALSE (XshowOkCancelWarningBox ("Name in use"));
    EXPECT_FALSE (XshowOkCancelQuestionBox ("Delete it?"));

    EXPECT_TRUE (log.hasMessage ("XshowOkCancelWarningBox: No message box presenter, not shown: Name in use"));
    EXPECT_TRUE (log.hasMessage ("XshowOkCancelQuestionBox: No message box presenter, not shown: Delete it?"));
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
