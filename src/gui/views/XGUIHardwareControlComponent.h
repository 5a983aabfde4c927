#pragma once

#include "gui/views/XGUIControlComponent.h"

/**
    The base of the placeholders of CAN and mini-panel controls: they operate
    no value, and in design mode offer "Clear Control", which unbinds every
    parameter of the control. Message thread only.
*/
class XGUIHardwareControlComponent : public XGUIControlComponent
{
public:
    explicit XGUIHardwareControlComponent (XComponent* dataModel) : XGUIControlComponent (dataModel) {}

    /** In design mode "Clear Control" before the base items. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** "Clear Control" unbinds every parameter; other ids go to the base. */
    void XperformPopupAction (int itemID) override;
};
