// The roads of a project online with a compact DSP device that restarts:
// back with its design it keeps working; back empty it takes no write, is
// named once and is offered the whole design at the next load.

#include "RackDesignRoad.h"

#include "XFakeCompactStore.h"

using namespace road;

namespace
{
    class OnlineCompactRoad : public RackDesignRoad
    {
    protected:
        OnlineCompactRoad()
        {
            rackBeats = false;
            compactBeats = true;
            projectDevice = compactDevice;
        }

        void SetUp() override
        {
            RackDesignRoad::SetUp();
            devices.getCompact().setAnswer ([this] (const XFakeCompactStore::Bytes& frame) { return compactStore.answer (frame); });
        }

        // The device's thread answers from the store until the answer is taken away.
        void TearDown() override
        {
            devices.getCompact().setAnswer ({});
            RackDesignRoad::TearDown();
        }

        /** The compact device was told to run a netlist (CPU command 39). */
        bool hasRunANetlist() override
        {
            return countCommand (netlistRunCommand) > 0;
        }

        /** The DSP values written to the compact device: frames of payload type 0 carrying a value. */
        size_t moduleWrites() override
        {
            size_t count = 0;

            for (const auto& frame : devices.getCompact().getTcpFrames())
                if (frame.size() > 17 && frame[17] == 0 && XFakeCompactDevice::frameLengthOf (frame) == dspWriteLength)
                    ++count;

            return count;
        }

        /** The TCP frames the compact device received of a CPU command. */
        int countCommand (juce::uint16 command)
        {
            int count = 0;

            for (const auto& frame : devices.getCompact().getTcpFrames())
                if (frame.size() > 20 && frame[17] == 1 && ((frame[19] << 8) | frame[20]) == command)
                    ++count;

            return count;
        }

        /** The compact device is switched off for the time given and on again, on the same MAC
            and ports: with the design it held, or with nothing. It beats again once it runs. */
        void restartCompact (int offMilliseconds, bool keepingDesign)
        {
            devices.stopCompact();

            if (! keepingDesign)
                compactStore.clear();

            waitBeating ([] { return false; }, offMilliseconds);
            ASSERT_TRUE (devices.startCompact()) << "the compact device could not listen again";
        }

        static constexpr juce::uint16 netlistRunCommand = 39, netlistLoadBegin = 20;

        // A DSP frame with one parameter record (14 bytes) and its value (4).
        static constexpr size_t dspWriteLength = 18 + 14 + 4;

        static constexpr ProjectDevice compactDevice { 700000, 0x001122334455ull, "DEVICE_HALVORAN" };

        XFakeCompactStore compactStore { devices.getCompact() };
    };
}

TEST_F (OnlineCompactRoad, ACompactDeviceRestartedEmptyTakesNoWriteIsNamedOnceAndIsOfferedTheWholeDesignAtTheNextLoad)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 0, compactDevice));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    ASSERT_TRUE (compactStore.holdsDesign()) << "the design was not loaded into the compact device";
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    // Off for half a second, then on again without the design.
    ASSERT_NO_FATAL_FAILURE (restartCompact (500, false));

    // The user goes on clicking Mute: nothing reaches the device, which is found empty, and the user is told once.
    const auto warned = warnedWhileClickingMute (window, startTimeoutMs);
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the emptied compact device";
    ASSERT_TRUE (warned) << "nothing said the compact device lost its design: see "
                         << saveWindowPicture (display, window, "compact-restart-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return"));
    EXPECT_FALSE (warnedWhileClickingMute (window, 10000)) << "the lost design was told twice";
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the emptied compact device";

    // Back in design mode, Load offers the whole design again, and Ok loads it.
    ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
    const auto offered = loadUntilTheWholeDesignIsOffered (window, startTimeoutMs);
    ASSERT_NE (offered, 0u) << "the emptied compact device was offered no load of its design";
    ASSERT_NO_FATAL_FAILURE (pressOk (offered));
    EXPECT_TRUE (waitBeating ([&] { return countCommand (netlistLoadBegin) > 0 && hasRunANetlist(); }, startTimeoutMs))
        << "the emptied compact device was not loaded with the design";
    EXPECT_TRUE (compactStore.holdsDesign());
}

TEST_F (OnlineCompactRoad, ACompactDeviceRestartedWithItsDesignKeepsWorkingAndIsToldNothing)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 0, compactDevice));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    ASSERT_NO_FATAL_FAILURE (restartCompact (500, true));
    EXPECT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the compact device back with its design took no write";
    EXPECT_EQ (display.findWindowByTitle (warningTitle), 0u) << "a compact device back with its design was warned about";
}
