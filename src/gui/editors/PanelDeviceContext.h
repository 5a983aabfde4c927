#pragma once

#include <juce_core/juce_core.h>

class XBaseContainer;
class XBaseDevice;
class XBaseEditor;
class XProjectContainer;

/**
    The device a panel's controls talk to while online: the mapped device key
    (0 for none) and the device whose generic protocol they speak (null for
    none). A panel passes it down to the child panels it opens, as their
    containers decide. Message thread only.
*/
struct PanelDeviceContext
{
    juce::uint64 deviceKey = 0;
    XBaseDevice* device = nullptr;

    /** What a child editor panel's container gives it when the mode changes: a
        device its own key and protocol; a control schematic the key of the
        project's first rack DSP device with device information (no protocol);
        anything else nothing. */
    static PanelDeviceContext forModeChange (XBaseContainer* container, const XBaseEditor* editor);

    /** What a newly opened child editor panel gets: a device its own key and
        protocol; a control schematic the first informed rack DSP device's key
        and protocol when there is one; otherwise the opener's context. */
    static PanelDeviceContext forNewChild (XBaseContainer* container, const XBaseEditor* editor, PanelDeviceContext opener);

    /** The project's first rack DSP device mapped to a discovered device, or null. */
    static XBaseDevice* findFirstInformedDSPDevice (const XProjectContainer* project);
};
