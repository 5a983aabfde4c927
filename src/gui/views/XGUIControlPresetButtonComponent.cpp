/*
 * Draws a button for one preset and sends that preset's number when the mouse is released.
 * Pressing only sets a flag for the tint; the release clears it and hands the number to the model.
 * The red outline does not follow the click directly: paint compares the model's current value
 * with the button's number, so the outline moves whenever that value does.
 */
#include "gui/views/XGUIControlPresetButtonComponent.h"
#include "gui/widgets/TextFitting.h"

#include "gui/views/ControlTextLabel.h"
#include "panels/XControlPresetButtonComponent.h"

const juce::Colour XGUIControlPresetButtonComponent::currentOutlineColour { 0xFFFF0000 };
const juce::Colour XGUIControlPresetButtonComponent::pressedColour = juce::Colour (0xFFFF0000).withAlpha (0.4f);
const juce::Rectangle<int> XGUIControlPresetButtonComponent::numberBox { 5, 5, 25, 15 };

XGUIControlPresetButtonComponent::XGUIControlPresetButtonComponent (XComponent* dataModel) : XGUIControlComponent (dataModel)
{
}

XControlPresetButtonComponent* XGUIControlPresetButtonComponent::getPresetButton() const
{
    return dynamic_cast<XControlPresetButtonComponent*> (XgetDataModel());
}

void XGUIControlPresetButtonComponent::XobjectInitialize()
{
    pressed = false;
    XGUIControlComponent::XobjectInitialize();
}

juce::String XGUIControlPresetButtonComponent::getNumberText() const
{
    auto* button = getPresetButton();
    // Preset numbers count from 0 and are shown from 1, so preset 0 reads "1". Sending and
    // comparing use the stored number.
    return button != nullptr ? juce::String ((int) button->getPresetNumber() + 1) : juce::String();
}

//==============================================================================
void XGUIControlPresetButtonComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    // A read-only button shows no tint, and the matching test on release keeps it from sending.
    if (isReadOnly())
        return;

    pressed = true;
    repaint();
}

void XGUIControlPresetButtonComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    if (isReadOnly())
        return;

    pressed = false;

    if (auto* button = getPresetButton())
        button->XupdateNetworkDSPValue ((int) button->getPresetNumber());

    repaint();
}

void XGUIControlPresetButtonComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);

    auto* button = getPresetButton();

    if (button == nullptr)
        return;

    const auto whole = getLocalBounds().toFloat();

    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    TextFitting::draw (g, getNumberText(), numberBox, juce::Justification::topLeft);

    g.setColour (getTextColour());
    g.setFont (ControlTextLabel::limitedFontHeight (button->getFontSize()));
    // The box starts 12 pixels in, so the name is centred slightly right of the middle: at width
    // 100 it is centred on 56. This leaves some room for the number in the corner.
    TextFitting::draw (g, button->getPresetName(), { 12, 0, getWidth() - 12, getHeight() }, juce::Justification::centred);

    if (button->XgetValue() == (int) button->getPresetNumber())
    {
        g.setColour (currentOutlineColour);
        // The line is centred on the widget's edge, so about half of its 5 pixels lies inside.
        g.drawRoundedRectangle (whole, 5.0f, 5.0f);
    }

    // Drawn last and partly transparent, so the name, number and outline show through the tint.
    if (pressed)
    {
        g.setColour (pressedColour);
        g.fillRoundedRectangle (whole, 5.0f);
    }
}

//==============================================================================
void XGUIControlPresetUpdateComponent::paint (juce::Graphics& g)
{
    // Nothing is added to the base drawing here, so this widget shows no number, outline or press
    // tint.
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);
}
