#pragma once

#include "gui/views/XGUIControlComponent.h"

class XControlLedComponent;

/**
    The panel widget of an LED (XControlLedComponent): one lamp, lit when
    the bound value has reached THRESHOLD (the other way round with
    REVERSE), drawn at (5, 5, 15, height - 10) in LED_COLOR (red when the
    name is no colour), or in that colour at alpha 0.3 when off; the
    threshold's value text stands beside it.

    It sends nothing. A model that is not an LED leaves only the base
    drawing. Message thread only.
*/
class XGUIControlLedComponent : public XGUIControlComponent
{
public:
    explicit XGUIControlLedComponent (XComponent* dataModel);

    /** The base initialisation, then the colours; the lamp off. */
    void XobjectInitialize() override;

    /** The base part, then the colours and the lamp state. */
    void XobtainDataFromModel() override;

    /** The model's rows, then the "Detail Config" row (DetailConfigRow). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** Repaints the lamp when its state changed. */
    void XcontrolValueChanged (XControlBaseComponent* component) override;

    void paint (juce::Graphics& g) override;

    bool isLit() const noexcept                 { return lit; }
    juce::Colour getOnColour() const noexcept   { return onColour; }
    juce::Rectangle<int> getLampBounds() const  { return { 5, 5, 15, getHeight() - 10 }; }

private:
    XControlLedComponent* getLed() const;
    bool isLampOn() const;
    void readColours();

    juce::Colour onColour { juce::Colours::red }, offColour { juce::Colours::red.withAlpha (0.3f) };
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlLedComponent)
};
