#pragma once

/**
    What a graph thumb (XControlGraphThumb) tells the graph widget that owns
    it. The thumb passes back its thumb type, item index and band index
    unchanged with every call; what a type means is the widget's.

    Implemented by the graph widget. Called on the message thread; the owner
    may delete the thumb during a call.
*/
class ControlGraphThumbOwner
{
public:
    virtual ~ControlGraphThumbOwner() = default;

    /** Action 0, press: (x, y) is the thumb's centre, the drag origin;
        1, release: the drag origin is cleared; 2, drag: (x, y) are the
        distances from the press point, already divided by the drag scale. */
    virtual void XgraphThumbAction (int action, int thumbType, int item, int band, double x, double y) = 0;

    /** A side handle moved: the new bandwidth or angle value, 0 to 1. */
    virtual void XgraphThumbValueChanged (int thumbType, int item, int band, double value) = 0;
};
