#pragma once

#include "gui/canvas/XGUISystemLink.h"

/**
    One Dante route in the routing matrix, drawn as the crosspoint where the
    transmit column meets the receive row: a 12 x 12 square, lime while the
    route stands and translucent red once its removal was asked for.

    A left click removes the route: the receiving device's channel is
    cleared on its Dante device and the model link is marked removed. The
    pointer over the square lights both channels. No menu, no dragging.
    Message thread only; without the devices the click is logged and
    changes nothing.
*/
class XGUISystemDanteConnectionDetailLink final : public XGUISystemLink
{
public:
    explicit XGUISystemDanteConnectionDetailLink (XComponent* dataModel);

    /** The cable's initialisation, then the square's fill and a hand cursor. */
    void XobjectInitialize() override;

    /** The fill by the removed state, then both ends re-read. */
    void XrefreshDisplay() override;

    /** Orange and 4 thick while selected, 0xFF202020 and 1 thick otherwise. */
    void XsetSelected (bool shouldBeSelected) override;

    /** The cable's re-attach; then the receive channel's crosspoint is reset. */
    bool XreConnectGUILinks() override;

    /** The square where the source's transmit column crosses the
        destination's receive row; empty without them. */
    void XupdatePathPosition() override;

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void refreshFill();
    void setChannelsHighlighted (bool highlighted);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUISystemDanteConnectionDetailLink)
};
