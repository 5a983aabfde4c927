// The roads of a compact DSP device emptied while a project is online: one
// that restarts while nobody touches anything is found so when it is heard
// again, one that drops the connection the application holds and comes back
// at once without missing a beat is found so at once; the next load puts the
// whole design back, every preset with it.

#include "OnlineCompactRoad.h"

#include <atomic>

using namespace road;

namespace
{
    class CompactRestartRoad : public OnlineCompactRoad
    {
    protected:
        using Bytes = XFakeCompactDevice::Bytes;

        // A restart as long as a device's own, beyond a few heartbeats lost on the way.
        static constexpr int restartMs = 6000;

        // A rack that restarts is found again within seconds of its return; a compact device must be too.
        static constexpr int foundAfterReturnMs = 20000;

        /** Clicks Mute until, at a write made while no read of its design is under way, the
            compact device is emptied (another controller clears it) and drops the connection
            the write came on, the one the application holds; it takes new connections at once
            and beats all along. Nothing is clicked afterwards. */
        void emptyAndDropTheHeldConnection (XTestDisplay::WindowId window)
        {
            auto& compact = devices.getCompact();
            droppingAnswering = compact.answerWith ([this, &compact, readUnderWay = false, writesInRead = 0]
                                                   (const Bytes& frame) mutable -> std::optional<Bytes>
            {
                // A read of the design begins with the netlist's information and ends with the current
                // values; one that reads no values is over by the time several clicks have written.
                if (isCommand (frame, netlistInformation))
                    readUnderWay = true, writesInRead = 0;
                else if (isCommand (frame, currentValuesReadEnd, XFakeCompactStore::currentValueSlot))
                    readUnderWay = false;
                else if (isModuleWrite (frame) && readUnderWay && ++writesInRead > writesOutlastingARead)
                    readUnderWay = false;

                auto reply = compactStore.answer (frame);

                if (isModuleWrite (frame))
                    ++writesSeen;

                if (! dropped && ! readUnderWay && isModuleWrite (frame))
                {
                    compactStore.clear();
                    compact.hangUpAfterAnswer();
                    dropped = true;
                }

                return reply;
            });

            auto lastClick = 0.0;
            ASSERT_TRUE (waitBeating ([&]
            {
                if (! dropped && juce::Time::getMillisecondCounterHiRes() - lastClick > clickIntervalMs)
                {
                    clickMute (window);
                    lastClick = juce::Time::getMillisecondCounterHiRes();
                }

                return dropped.load();
            }, startTimeoutMs)) << "no write reached the compact device while no read was under way ("
                                << writesSeen.load() << " writes in all)";
        }

        static bool isCommand (const Bytes& frame, juce::uint16 command, int preset = -1)
        {
            return frame.size() > 22 && frame[17] == 1 && ((frame[19] << 8) | frame[20]) == command
                && (preset < 0 || ((frame[21] << 8) | frame[22]) == preset);
        }

        static bool isModuleWrite (const Bytes& frame)
        {
            return frame.size() > 17 && frame[17] == 0 && XFakeCompactDevice::frameLengthOf (frame) == dspWriteLength;
        }

        static constexpr juce::uint16 netlistInformation = 17, currentValuesReadEnd = 47;

        static constexpr int writesOutlastingARead = 4;

        std::atomic<bool> dropped { false };
        std::atomic<int> writesSeen { 0 };

        // Made after what it reads, so it ends first.
        XFakeCompactDevice::Answering droppingAnswering;
    };
}

TEST_F (CompactRestartRoad, ACompactDeviceRestartedEmptyIsNamedOnItsReturnAndTakesEveryPresetAgainAtTheNextLoad)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2, compactDevice));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    HeldDesign loadedDesign;
    ASSERT_NO_FATAL_FAILURE (goOnlineWithTheDesignLoaded (app, window, loadedDesign));

    // Off and on again without the design; nothing is touched meanwhile or after.
    ASSERT_NO_FATAL_FAILURE (restartCompact (restartMs, false));
    EXPECT_TRUE (waitBeating ([&] { return display.findWindowByTitle (warningTitle) != 0; }, foundAfterReturnMs))
        << "nothing said the compact device lost its design once it was back: see "
        << saveWindowPicture (display, window, "compact-return-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));

    // Back in design mode, the next load puts the whole design back, every preset with it, and its controls
    // write to it again.
    ASSERT_NO_FATAL_FAILURE (reloadTheWholeDesign (window, loadedDesign));
}

TEST_F (CompactRestartRoad, ACompactDeviceThatDropsTheHeldConnectionAndComesBackEmptiedAtOnceIsNamedAndLoadedAgain)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2, compactDevice));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    HeldDesign loadedDesign;
    ASSERT_NO_FATAL_FAILURE (goOnlineWithTheDesignLoaded (app, window, loadedDesign));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";

    // Emptied without a beat gap, it dropped the connection: that alone must tell of the loss.
    ASSERT_NO_FATAL_FAILURE (emptyAndDropTheHeldConnection (window));
    EXPECT_TRUE (waitBeating ([&] { return display.findWindowByTitle (warningTitle) != 0; }, foundAfterReturnMs))
        << "nothing said the compact device lost its design once it had dropped the connection: see "
        << saveWindowPicture (display, window, "compact-drop-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));

    // The next load offers the whole design, not the skip, and puts it back, every preset with it.
    ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
    const auto dialog = pressLoad (window);
    ASSERT_NE (dialog, 0u) << "no load dialog";
    EXPECT_FALSE (offersSkippingTheLoad (dialog)) << "the emptied compact device was offered the skip: see "
                                                  << saveWindowPicture (display, dialog, "compact-drop-skip-offered");
    ASSERT_NO_FATAL_FAILURE (pressOk (dialog));
    EXPECT_TRUE (loadEnds (window)) << "the load failed: see " << saveWindowPicture (display, window, "compact-drop-reload-failed");
    EXPECT_TRUE (heldDesign() == loadedDesign) << "the compact device holds another design than the load put on it";
}
