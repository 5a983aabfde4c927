#pragma once

#include <juce_core/juce_core.h>

class XBaseObject;
class XGUIComponent;

/**
    Where a page request of a system-view device block leads: the container
    whose editor opens in a child panel of the project, and the key and
    extra value the panel is asked with (XEditorListener::XeditContainerRequest).

    Kinds: 1 the project's schedule, 2 the project's controller (its
    control-logic schematic), 3 the design of a touch panel attached to a rack
    DSP device, 4 the design of the device's built-in panel (opened under the
    DSP device), 5 the rack DSP device's CAN bus controller. A rack DSP block
    names the panel of kinds 3 and 4 while it asks; a rack control block asks
    for its own design. Kind 0 (the web interface) and a request that the
    project or the device cannot answer lead nowhere: the container is null.

    Message thread only.
*/
struct DevicePageRequest
{
    enum Kind
    {
        webPage = 0,
        schedulePage = 1,
        controllerPage = 2,
        attachedPanelPage = 3,
        builtInPanelPage = 4,
        canControllerPage = 5
    };

    /** The editors of the project's schedule and controller are keyed by these ids. */
    static constexpr juce::uint16 scheduleEditorID = 0xFFFF;
    static constexpr juce::uint16 controllerEditorID = 0xFFFE;

    XBaseObject* container = nullptr;
    juce::uint16 componentID = 0;
    int discriminator = 0;
    int extra = 0;

    /** The page the block asks for with the kind. */
    static DevicePageRequest of (XGUIComponent* block, int kind);
};
