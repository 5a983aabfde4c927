#pragma once

#include <juce_core/juce_core.h>

#include <map>

class XGenericFieldBuffer;

/**
    The four tables with which the project save and the device compiles
    re-address the DSP parameters that panel controls are bound to, after
    devices were mapped, copied or replaced. Each is keyed by the component
    identifier of a project device.

    The project builds them once per pass and hands the same tables, unchanged,
    through every device and panel to the controls. A plain value owned by the
    pass; the protocol objects belong to their devices. Message thread.
*/
struct DeviceRemapTables
{
    /** Every device: the key of the device it is mapped to (for control, when
        it has a control map). */
    std::map<juce::uint16, juce::uint64> deviceKeys;

    /** The DSP devices alone, with the same keys: the devices a control bound
        "to all devices" covers. */
    std::map<juce::uint16, juce::uint64> dspDeviceKeys;

    /** Every device: its generic-protocol object, or null. */
    std::map<juce::uint16, const XGenericFieldBuffer*> genericProtocols;

    /** The DSP devices: their DSP type. */
    std::map<juce::uint16, int> dspTypes;
};
