#pragma once

#include "gui/views/XGUIControlComponent.h"

class XControlPresetButtonComponent;

/**
    The panel widget of a preset button (XControlPresetButtonComponent): it
    shows the preset's number (PRESET_ID + 1) in its corner and its name in
    the middle, wears a red outline while its preset is the project's
    current one, and turns red while pressed. On release it sends PRESET_ID
    as the control's value, which recalls the preset. A read-only button
    takes no press.

    The button's smallest size holds the number's corner box.

    A model of another class leaves only the background and sends nothing.
    Message thread only.
*/
class XGUIControlPresetButtonComponent : public XGUIControlComponent
{
public:
    static const juce::Colour currentOutlineColour;
    static const juce::Colour pressedColour;

    /** Where the number is drawn. */
    static const juce::Rectangle<int> numberBox;

    explicit XGUIControlPresetButtonComponent (XComponent* dataModel);

    /** Not pressed; then the base initialisation. */
    void XobjectInitialize() override;

    void xcontrolMouseDown (const juce::MouseEvent& event) override;
    void xcontrolMouseUp (const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;

    bool isPressed() const noexcept         { return pressed; }

    /** The number text drawn in the corner ("1001" for no preset). */
    juce::String getNumberText() const;

private:
    XControlPresetButtonComponent* getPresetButton() const;

    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlPresetButtonComponent)
};

//==============================================================================
/**
    The on-canvas body of the preset update control
    (XControlPresetUpdateComponent): its background; everything else is the
    base widget's.
*/
class XGUIControlPresetUpdateComponent : public XGUIControlComponent
{
public:
    explicit XGUIControlPresetUpdateComponent (XComponent* dataModel) : XGUIControlComponent (dataModel) {}

    void paint (juce::Graphics& g) override;
};
