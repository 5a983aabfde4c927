#pragma once

#include "containers/XControlPanelContainer.h"

/**
    The panel of a PC control device: the common control panel, saved as
    "PC_PANEL" (kind bit 4). Owner, thread and failures as for the common panel.
*/
class XControlPanelPCContainer : public XControlPanelContainer
{
public:
    static constexpr int kindBit = 4;

    XControlPanelPCContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanelPCContainer)
};
