/*
 * Exercises DesignLossWatch with two fake devices and a fake message box presenter: a loss is
 * reported by hand and the warning it leads to is read back from boxes.shown. A test starts the
 * watch on a list of devices, calls reportDesignLost, runs the message loop with pumpUntil or
 * pumpFor and compares the box text with lostLine. A box can be expected only after the loop has
 * run. endNotice then ends the open box, with true for a dismissal by the user and false for a box
 * that went by itself.
 */
#include "../widgets/WidgetTestHelpers.h"
#include "XFakeLoadingDevice.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLogCapture.h"
#include "XScopedTextTables.h"

#include "gui/editors/DesignLossWatch.h"

#include <gtest/gtest.h>

namespace
{
    class DesignLossWatchTest : public ::testing::Test
    {
    protected:
        DesignLossWatchTest()
        {
            stage.setName ("Stage");
            booth.setName ("Booth");
        }

        // Includes the closing line break, so the text of a box naming two devices is simply
        // lostLine (a) + lostLine (b).
        static juce::String lostLine (const juce::String& name)
        {
            return "Device \"" + name + "\" no longer holds the design that was loaded into it: its controls stay "
                   "disabled until the design is loaded again.\n";
        }

        // Built in this order and destroyed in reverse: JUCE is up before the other members and
        // goes last, and the watch goes before the devices it listens to.
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        XFakeMessageBoxPresenter boxes;
        XFakeLoadingDevice stage, booth;
        DesignLossWatch watch;
    };
}

TEST_F (DesignLossWatchTest, TheDevicesAreWatchedFromTheStartUntilTheStop)
{
    // The null entry is passed over, and Stage, listed twice, must still get one listener, hence
    // the count of 1 below.
    watch.start ({ &stage, nullptr, &booth, &stage });

    EXPECT_TRUE (watch.isWatching());
    EXPECT_TRUE (stage.isDesignWatched());
    EXPECT_TRUE (booth.isDesignWatched());
    EXPECT_EQ (stage.getListenerCount(), 1);

    watch.stop();
    EXPECT_FALSE (watch.isWatching());
    EXPECT_FALSE (stage.isDesignWatched());
    EXPECT_FALSE (booth.isDesignWatched());
    EXPECT_EQ (stage.getListenerCount(), 0);
    EXPECT_EQ (booth.getListenerCount(), 0);
}

TEST_F (DesignLossWatchTest, EachDeviceFoundWithoutItsDesignIsNamedOnce)
{
    watch.start ({ &stage, &booth });

    // The false report says that Booth still holds its design, so the box may name Stage alone.
    booth.reportDesignLost (false);
    stage.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }));
    // pumpUntil returns as soon as one box is there; another 50 ms give a surplus box time to
    // appear before the count.
    pumpFor (50);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::ok);
    EXPECT_EQ (boxes.shown[0].message, lostLine ("Stage"));
    ASSERT_TRUE (boxes.endNotice (true));

    // Stage again, back and lost again: told already. Booth now: named alone.
    stage.reportDesignLost (true);
    stage.reportDesignLost (false);
    stage.reportDesignLost (true);
    booth.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return boxes.shown.size() > 1; }));
    pumpFor (50);
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[1].message, lostLine ("Booth"));
    ASSERT_TRUE (boxes.endNotice (true));

    // The next time the project goes online, a device is told of anew.
    watch.start ({ &stage });
    // The start above came without a stop: it replaces the old list and forgets who was told, so
    // Stage, already named in the first box, is named again in the third.
    stage.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return boxes.shown.size() > 2; }));
    EXPECT_EQ (boxes.shown[2].message, lostLine ("Stage"));
    EXPECT_FALSE (booth.isDesignWatched()) << "the watch before was stopped";
}

TEST_F (DesignLossWatchTest, SeveralDevicesLostTogetherAreNamedInOneWarningAndNothingAfterTheStop)
{
    watch.start ({ &stage, &booth });
    // Both reports come before the loop runs, so they have to end up in one box, not two.
    stage.reportDesignLost (true);
    booth.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }));
    pumpFor (50);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, lostLine ("Stage") + lostLine ("Booth"));

    watch.start ({ &stage });
    watch.stop();
    stage.reportDesignLost (true);
    pumpFor (100);
    EXPECT_EQ (boxes.shown.size(), 1u) << "no warning after the watch ended";
}

TEST_F (DesignLossWatchTest, ADeviceThatGoesAwayIsDropped)
{
    auto roof = std::make_unique<XFakeLoadingDevice>();
    roof->setName ("Roof");
    watch.start ({ roof.get(), &stage });
    // The device is deleted while it is watched. The watch has to let go of it by itself, or the
    // next report and the stop would reach a deleted object.
    roof.reset();

    stage.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }));
    EXPECT_EQ (boxes.shown[0].message, lostLine ("Stage"));

    watch.stop();
    EXPECT_FALSE (stage.isDesignWatched());
}

TEST_F (DesignLossWatchTest, NamesTheWatchedDevicesWithoutTheirDesignForARefusedRecall)
{
    EXPECT_TRUE (watch.getLostDeviceNames().isEmpty());

    watch.start ({ &stage, &booth });
    // The names follow the latest report at once, without pumping, and a device whose design came
    // back drops out again.
    booth.reportDesignLost (true);
    EXPECT_EQ (watch.getLostDeviceNames(), juce::StringArray ("Booth"));

    booth.reportDesignLost (false);
    stage.reportDesignLost (true);
    EXPECT_EQ (watch.getLostDeviceNames(), juce::StringArray ("Stage"));

    watch.stop();
    EXPECT_TRUE (watch.getLostDeviceNames().isEmpty()) << "nothing is watched";
}

TEST_F (DesignLossWatchTest, ADeviceLostWhileABoxIsOnTheScreenIsNamedInTheNextOnceThatOneIsDismissed)
{
    watch.start ({ &stage, &booth });
    stage.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }));

    booth.reportDesignLost (true);
    pumpFor (100);
    EXPECT_EQ (boxes.shown.size(), 1u) << "a box over the one not yet dismissed";

    // Dismissing the first box settles Stage and makes way for the waiting warning, which
    // therefore names Booth alone.
    ASSERT_TRUE (boxes.endNotice (true));
    ASSERT_TRUE (pumpUntil ([this] { return boxes.shown.size() > 1; })) << "the box queued behind the first never showed";
    EXPECT_EQ (boxes.shown[1].message, lostLine ("Booth"));
}

TEST_F (DesignLossWatchTest, ADeviceIsToldOnlyOnceABoxNamingItIsOnTheScreenAndTheUserDismissedIt)
{
    XLogCapture log (1);
    watch.start ({ &stage, &booth });

    // The box cannot be shown: Stage is not told, and is named as soon as a box can show.
    boxes.noticesShow = false;
    stage.reportDesignLost (true);
    pumpFor (100);
    EXPECT_TRUE (boxes.shown.empty());
    boxes.noticesShow = true;
    // No further report is made, so the box can only come from the watch trying again after
    // showAgainMilliseconds; the extra 2000 ms allow for a slow machine.
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, DesignLossWatch::showAgainMilliseconds + 2000))
        << "a device whose box never showed was taken as told";
    EXPECT_EQ (boxes.shown[0].message, lostLine ("Stage"));

    // The box goes without the user's word: it comes back, with a device found meanwhile.
    booth.reportDesignLost (true);
    // Lets the watch take in Booth's loss while Stage's box is still open, so that the repeated
    // box names both.
    pumpFor (50);
    ASSERT_TRUE (boxes.endNotice (false));
    ASSERT_TRUE (pumpUntil ([this] { return boxes.shown.size() > 1; }, DesignLossWatch::showAgainMilliseconds + 2000))
        << "a box that went by itself was not shown again";
    EXPECT_EQ (boxes.shown[1].message, lostLine ("Stage") + lostLine ("Booth"));

    // Dismissed by the user: nothing more.
    ASSERT_TRUE (boxes.endNotice (true));
    // Longer than one interval for showing again, so a repeat still due after the dismissal would
    // be caught.
    pumpFor (DesignLossWatch::showAgainMilliseconds + 200);
    EXPECT_EQ (boxes.shown.size(), 2u);

    // Each loss is logged once, however often its box was shown.
    int lossLines = 0;

    for (const auto& line : log.getMessages())
        lossLines += line.contains ("no longer holds the design loaded into it") ? 1 : 0;

    // One line for Stage and one for Booth, although Stage was named in two boxes.
    EXPECT_EQ (lossLines, 2);
}
