#pragma once

#include "containers/XControlPanelContainer.h"

/**
    The panel of a compact touch-panel device: a control panel with the one
    screen size of the touch panel, 800 x 430, saved as "TOUCH_PANEL" (kind
    bit 3). Everything else is the common panel's: owner, thread and failures.
*/
class XControlPanelTouchContainer : public XControlPanelContainer
{
public:
    static constexpr int kindBit = 3;

    XControlPanelTouchContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanelTouchContainer)
};
