#pragma once

#include "gui/views/XGUIHardwareControlComponent.h"

class XControlMiniControlComponent;

/**
    The placeholder of a mini-panel control (XControlMiniControlComponent):
    green while a parameter is bound, pink otherwise, with the control's
    label in light grey; "Clear Control" in design mode; dropped control
    widgets are taken by the rules of its dial and button below. It
    operates no value.

    A model of another class leaves the base widget's behaviour. Message
    thread only.
*/
class XGUIControlMiniControlComponent : public XGUIHardwareControlComponent
{
public:
    static const juce::Colour labelColour;

    explicit XGUIControlMiniControlComponent (XComponent* dataModel) : XGUIHardwareControlComponent (dataModel) {}

    void paint (juce::Graphics& g) override;

protected:
    XControlMiniControlComponent* getMiniControl() const;
};

/** The knob of a mini panel: takes compact parameters whose definition is
    of kind 1 or 3. */
class XGUIControlMiniDialComponent final : public XGUIControlMiniControlComponent
{
public:
    explicit XGUIControlMiniDialComponent (XComponent* dataModel) : XGUIControlMiniControlComponent (dataModel) {}

    bool XisInterestedInControlDrop (const juce::var& dragDescription) override;
};

/**
    The button of a mini panel: takes compact parameters whose definition is
    of kind 2 or 3, and while unbound a CPU action (a project preset), which
    binds the CPU's action parameter and makes the button an action button
    that sends the preset's number. A dropped button decides whether it
    toggles (toggle and momentary looks) or acts with that button's VALUE.
*/
class XGUIControlMiniButtonComponent final : public XGUIControlMiniControlComponent
{
public:
    explicit XGUIControlMiniButtonComponent (XComponent* dataModel) : XGUIControlMiniControlComponent (dataModel) {}

    bool XisInterestedInControlDrop (const juce::var& dragDescription) override;
    bool XcontrolItemDropped (const juce::var& dragDescription) override;
};
