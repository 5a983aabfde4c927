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

        static constexpr juce::uint16 netlistRunCommand = 39, netlistLoadBegin = 20, presetLoadBegin = 44;

        // A DSP frame with one parameter record (14 bytes) and its value (4).
        static constexpr size_t dspWriteLength = 18 + 14 + 4;

        static constexpr ProjectDevice compactDevice { 700000, 0x001122334455ull, "DEVICE_HALVORAN" };

        XFakeCompactStore compactStore { devices.getCompact() };
    };
}
