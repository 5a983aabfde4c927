/*
 * Gives the common control panel the PC panel's kind bit and element name; sizes and canvas stay
 * the defaults.
 */
#include "containers/XControlPanelPCContainer.h"

XControlPanelPCContainer::XControlPanelPCContainer()
    : XControlPanelContainer (kindBit, getDefaultSizeChoices(), defaultCanvasWidth, defaultCanvasHeight)
{
}

bool XControlPanelPCContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::pcPanel, flag1, flag2, flag3);
}
