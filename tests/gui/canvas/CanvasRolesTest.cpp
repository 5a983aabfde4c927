/*
 * Checks that launch hands a dialog request to the launcher registered last and returns that
 * launcher's answer, or false when there is none. Creating a fake registers it and destroying it
 * brings back the one before, so the scopes decide who gets a request.
 */
#include "XFakeCanvasDialogLauncher.h"

#include <gtest/gtest.h>

namespace
{
    XCanvasDialogLauncher::Request presetRequest()
    {
        XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::newPreset, "New Preset", 17);
        request.values.set ("slotCount", 200);
        return request;
    }
}

TEST (CanvasDialogLauncher, WithoutALauncherNoDialogOpens)
{
    ASSERT_EQ (XCanvasDialogLauncher::getInstance(), nullptr);
    EXPECT_FALSE (XCanvasDialogLauncher::launch (presetRequest()));
}

TEST (CanvasDialogLauncher, TheRegisteredLauncherGetsTheRequestAndTheOneBeforeComesBack)
{
    XFakeCanvasDialogLauncher outer;
    {
        XFakeCanvasDialogLauncher inner;
        // The false below is this launcher's own answer and not the sign of a missing launcher, as
        // the recorded request shows.
        inner.answerLaunched = false;

        EXPECT_FALSE (XCanvasDialogLauncher::launch (presetRequest()));
        ASSERT_EQ (inner.requests.size(), 1u);
        EXPECT_EQ (inner.requests[0].dialog, XCanvasDialogLauncher::Dialog::newPreset);
        EXPECT_EQ (inner.requests[0].title, "New Preset");
        EXPECT_EQ (inner.requests[0].resultID, 17);
        EXPECT_EQ ((int) inner.requests[0].values["slotCount"], 200);
    }

    EXPECT_EQ (XCanvasDialogLauncher::getInstance(), &outer);
    outer.results[XCanvasDialogLauncher::Dialog::deviceIPMapping].set ("address", "192.168.0.20");
    EXPECT_TRUE (XCanvasDialogLauncher::launch (presetRequest()));
    EXPECT_EQ (outer.requests.size(), 1u);
    EXPECT_EQ (outer.getDialogResults (XCanvasDialogLauncher::Dialog::deviceIPMapping)["address"].toString(), "192.168.0.20");
}
