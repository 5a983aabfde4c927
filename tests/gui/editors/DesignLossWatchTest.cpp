#include "../widgets/WidgetTestHelpers.h"
#include "XFakeLoadingDevice.h"
#include "XFakeMessageBoxPresenter.h"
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

        static juce::String lostLine (const juce::String& name)
        {
            return "Device \"" + name + "\" no longer holds the design that was loaded into it: its controls stay "
                   "disabled until the design is loaded again.\n";
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        XFakeMessageBoxPresenter boxes;
        XFakeLoadingDevice stage, booth;
        DesignLossWatch watch;
    };
}

TEST_F (DesignLossWatchTest, TheDevicesAreWatchedFromTheStartUntilTheStop)
{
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

    booth.reportDesignLost (false);
    stage.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }));
    pumpFor (50);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[0].message, lostLine ("Stage"));

    // Stage again, back and lost again: told already. Booth now: named alone.
    stage.reportDesignLost (true);
    stage.reportDesignLost (false);
    stage.reportDesignLost (true);
    booth.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return boxes.shown.size() > 1; }));
    pumpFor (50);
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[1].message, lostLine ("Booth"));

    // The next time the project goes online, a device is told of anew.
    watch.start ({ &stage });
    stage.reportDesignLost (true);
    ASSERT_TRUE (pumpUntil ([this] { return boxes.shown.size() > 2; }));
    EXPECT_EQ (boxes.shown[2].message, lostLine ("Stage"));
    EXPECT_FALSE (booth.isDesignWatched()) << "the watch before was stopped";
}

TEST_F (DesignLossWatchTest, SeveralDevicesLostTogetherAreNamedInOneWarningAndNothingAfterTheStop)
{
    watch.start ({ &stage, &booth });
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
    booth.reportDesignLost (true);
    EXPECT_EQ (watch.getLostDeviceNames(), juce::StringArray ("Booth"));

    booth.reportDesignLost (false);
    stage.reportDesignLost (true);
    EXPECT_EQ (watch.getLostDeviceNames(), juce::StringArray ("Stage"));

    watch.stop();
    EXPECT_TRUE (watch.getLostDeviceNames().isEmpty()) << "nothing is watched";
}
