#pragma once

// What the roads of a compact DSP device's design share: the rack design
// roads' project and window, with the project's device the loopback compact
// device, which beats, keeps what is loaded into it and can restart with its
// design or without it.

#include "RackDesignRoad.h"

#include "XFakeCompactStore.h"

#include <map>

namespace road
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
            compactAnswering = devices.getCompact().answerWith ([this] (const XFakeCompactStore::Bytes& frame)
                                                                { return compactStore.answer (frame); });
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

        /** What the compact device holds of the fixture's design: its netlist, whether it
            holds a schematic (which records the panels' sizes as they are at the load), and
            its presets by number. */
        struct HeldDesign
        {
            XFakeCompactStore::Bytes netlist;
            bool holdsSchematic;
            std::map<juce::uint16, XFakeCompactStore::Bytes> presets;

            bool operator== (const HeldDesign& other) const
            {
                return netlist == other.netlist && holdsSchematic == other.holdsSchematic && presets == other.presets;
            }
        };

        HeldDesign heldDesign() const
        {
            HeldDesign held { compactStore.getImage (netlistLoadBegin), compactStore.holdsDesign(), {} };

            for (juce::uint16 n = 0; n < XFakeCompactStore::currentValueSlot; ++n)
                if (auto image = compactStore.getImage (presetLoadBegin, n); ! image.empty())
                    held.presets[n] = std::move (image);

            return held;
        }

        /** Goes online with the fixture (saved with its presets) and checks the compact device
            took the design and every preset; what it holds then is given back in loaded. */
        void goOnlineWithTheDesignLoaded (RunningApplication& app, XTestDisplay::WindowId& window, HeldDesign& loaded)
        {
            ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
            loaded = heldDesign();
            ASSERT_TRUE (loaded.holdsSchematic && ! loaded.netlist.empty() && loaded.presets.size() >= 2)
                << "the design and its presets were not loaded into the compact device";
        }

        /** From online mode, back to design mode and a Load of the whole design, which must
            leave the compact device holding what it held after the first load, and its
            controls writing to it again. */
        void reloadTheWholeDesign (XTestDisplay::WindowId window, const HeldDesign& loaded)
        {
            ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
            const auto offered = loadUntilTheWholeDesignIsOffered (window, startTimeoutMs);
            ASSERT_NE (offered, 0u) << "the emptied compact device was offered no load of its design";
            ASSERT_NO_FATAL_FAILURE (pressOk (offered));
            EXPECT_TRUE (loadEnds (window)) << "the load failed: see " << saveWindowPicture (display, window, "compact-reload-failed");
            EXPECT_TRUE (heldDesign() == loaded) << "the compact device holds another design than the load put on it";
            ASSERT_TRUE (findGainThumb (window) > 0 || openTrimPanel (window) > 0) << "no control panel of the trim module";
            EXPECT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing after the load";
        }

        static constexpr juce::uint16 netlistRunCommand = 39, netlistLoadBegin = 20, presetLoadBegin = 44;

        // A DSP frame with one parameter record (14 bytes) and its value (4).
        static constexpr size_t dspWriteLength = 18 + 14 + 4;

        static constexpr ProjectDevice compactDevice { 700000, 0x001122334455ull, "DEVICE_HALVORAN" };

        XFakeCompactStore compactStore { devices.getCompact() };

        // The device answers from the store while this lives; it goes before the store.
        XFakeCompactDevice::Answering compactAnswering;
    };
}
