/*
 * Fixes the common control panel to a single 800 x 430 screen and saves it under the touch panel's
 * element name.
 */
#include "containers/XControlPanelTouchContainer.h"

XControlPanelTouchContainer::XControlPanelTouchContainer()
    : XControlPanelContainer (kindBit, { "800 x 430" }, 800, 430)
{
}

bool XControlPanelTouchContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::touchPanel, flag1, flag2, flag3);
}
