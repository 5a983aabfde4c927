#pragma once

class XSelectableDisplay;

/**
    What a selectable display tells the panel that hosts it: the selection
    changed, a preset was written from the selection, a swipe, a zoom step.

    Implemented by the title-bar panels. Called on the message thread, the
    last registered listener first; the display does not own its listeners.
*/
class XSelectableDisplayListener
{
public:
    virtual ~XSelectableDisplayListener() = default;

    /** The selection of the display changed. */
    virtual void XdisplaySelectionChangedHandler (XSelectableDisplay* display) = 0;

    /** The selected components copied their values to, or removed them from, the preset. */
    virtual void XdisplayPresetChangedHandler (int presetIndex) = 0;

    /** A swipe in swipe mode: 0 up, 1 down, 2 left, 3 right. */
    virtual void XdisplaySwipeHandler (int direction) = 0;

    /** Ctrl with the vertical wheel: +0.01 or -0.01. */
    virtual void XdisplayZoomRequestHandler (float step) = 0;
};
