#pragma once

#include "containers/XControlPanelContainer.h"

/**
    The panel of a rack-family control device (touch panels and other
    screens): a control panel sized to one of 14 screens (656 x 369 at first),
    saved as "DRAVIK_PANEL" (kind bit 7), whose background colour and image
    name are property rows of their own. A change of either is told to the
    container listeners (XbackgroundChanged) so that open editors repaint.

    A new image name only marks the image pending: its bytes are read by
    XloadBackgroundImage. Owner, thread and failures as for the common panel.
*/
class XDravikControlPanelContainer : public XControlPanelContainer
{
public:
    static constexpr int kindBit = 7;

    XDravikControlPanelContainer();

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The common panel's rows, then 153 (background colour) and 154
        (background image name), read-only on the same terms. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The common panel's rows first. Row 153 sets the colour ("DEFAULT"
        gives none); row 154 the image name: a name marks the image pending,
        no name drops the image. Either tells the listeners and marks the
        panel modified. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikControlPanelContainer)
};
