#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

class XBaseObject;
class XDravikDeviceDefinition;
class XSchematicContainer;

/**
    The copy of a discovered DSP device's schematic that the network view
    shows for live control: read from the schematic text the device's proxy
    fetched, and set up with the figures of the device's definition as a
    project's device would set it up. Nothing is written back to the device.
    Message thread only.
*/
namespace DeviceControlSchematic
{
    /** The IO kinds whose physical counts a schematic of DSP type 0 takes, in order. */
    constexpr std::array<int, 3> ioKinds { 4, 2, 5 };

    /** What is read of a device to open it for control. */
    struct Source
    {
        juce::uint64 key = 0;
        juce::String name;
        const XDravikDeviceDefinition* definition = nullptr;

        /** The schematic text the proxy holds (not owned; valid until the proxy reads again). */
        const void* data = nullptr;
        size_t size = 0;

        /** Inputs and outputs of each of ioKinds. */
        std::array<std::array<int, 2>, 3> ioCounts {};
    };

    /** Reads a compact DSP device (counts from its definition) or a rack DSP
        device (counts from the device) whose proxy has a device definition;
        false for any other object. */
    bool read (XBaseObject* object, Source& source);

    /** A schematic loaded from the source's text and given the definition's
        panel name, channel limits, DSP type and core count and, for DSP type
        0, the source's IO counts. Null when there is no text or it does not load. */
    std::unique_ptr<XSchematicContainer> make (const Source& source);
}
