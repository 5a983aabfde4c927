#pragma once

#include "containers/XControlPanelContainer.h"

/**
    The panel of a wall-panel device: the common control panel without
    password and logout rows, saved as "PELMA_PANEL" (kind bit 9), whose
    layout comes from an embedded resource that the device names. Owner,
    thread and failures as for the common panel.
*/
class XPelmaPanelContainer : public XControlPanelContainer
{
public:
    static constexpr int kindBit = 9;

    XPelmaPanelContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The common panel's rows without rows 70, 151 and 152. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Loads the panel from the "PELMA_PANEL" element of the resource's
        document; false, logged, when the resource is no XML or lacks it. */
    bool XloadContainerXMLFromResource (const juce::String& resourceName) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XPelmaPanelContainer)
};
