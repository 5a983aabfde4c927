#pragma once

#include "gui/views/XGUIHardwareControlComponent.h"

/**
    The placeholder of a CAN panel control (XControlCANControlComponent): it
    shows whether a parameter is bound (green) or not (pink), offers "Clear
    Control" in design mode, and takes dropped control widgets by the rules
    of its dial and button below. It operates no value.

    A model of another class leaves the base widget's behaviour. Message
    thread only.
*/
class XGUIControlCANControlComponent : public XGUIHardwareControlComponent
{
public:
    explicit XGUIControlCANControlComponent (XComponent* dataModel) : XGUIHardwareControlComponent (dataModel) {}

    void paint (juce::Graphics& g) override;
};

/** The dial of a CAN panel: takes rack parameters of its own device whose
    definition is of kind 1 or 3. */
class XGUIControlCANDialComponent final : public XGUIControlCANControlComponent
{
public:
    explicit XGUIControlCANDialComponent (XComponent* dataModel) : XGUIControlCANControlComponent (dataModel) {}

    bool XisInterestedInControlDrop (const juce::var& dragDescription) override;
};

/** The button of a CAN panel: takes rack parameters of its own device whose
    definition is of kind 2 or 3. */
class XGUIControlCANButtonComponent final : public XGUIControlCANControlComponent
{
public:
    explicit XGUIControlCANButtonComponent (XComponent* dataModel) : XGUIControlCANControlComponent (dataModel) {}

    bool XisInterestedInControlDrop (const juce::var& dragDescription) override;
};
