/*
 * Draws an element's text through a child label that takes no mouse clicks, so editing starts from
 * the design-mode double click instead. The model's text enters the label without notification,
 * and an edit leaves it through labelTextChanged as an undoable change. The label comes to the
 * front while it is edited and goes behind its siblings when the editor closes.
 */
#include "gui/views/XGUIDrawingLabelComponent.h"

#include "gui/views/ControlTextLabel.h"
#include "panels/XDrawingLabelComponent.h"

namespace
{
    constexpr int labelTextProperty = 33;
}

XGUIDrawingLabelComponent::XGUIDrawingLabelComponent (XComponent* dataModel) : XGUIDrawingInactiveComponent (dataModel)
{
    // Neither the label nor its children take clicks, so the text does not get in the way of
    // selecting and dragging the element.
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.addListener (this);
    addAndMakeVisible (label);
}

XGUIDrawingLabelComponent::~XGUIDrawingLabelComponent()
{
    label.removeListener (this);
}

XDrawingLabelComponent* XGUIDrawingLabelComponent::getLabelModel() const
{
    return dynamic_cast<XDrawingLabelComponent*> (XgetDataModel());
}

void XGUIDrawingLabelComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();
    auto* labelModel = getLabelModel();

    if (labelModel == nullptr)
        return;

    label.setText (labelModel->getLabelText(), juce::dontSendNotification);
    label.setColour (juce::Label::backgroundColourId, getComponentColour());
    label.setColour (juce::Label::textColourId, getTextColour());
    label.setFont (juce::Font (ControlTextLabel::limitedFontHeight (labelModel->getFontSize())));

    // A new JUCE label is left-aligned, so this branch runs on the first refresh and is skipped
    // once the text is centred.
    if (label.getJustificationType() != juce::Justification::centred)
    {
        label.setJustificationType (juce::Justification::centred);
        repaint();
    }

    // The border colour decides the label's margin.
    resized();
}

void XGUIDrawingLabelComponent::XchildDoubleClickInDesign (const juce::MouseEvent&)
{
    label.showEditor();
    // Lifts the editor above the overlays, which could otherwise cover it, and asks for the
    // keyboard focus.
    label.toFront (true);
}

void XGUIDrawingLabelComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIDrawingInactiveComponent::paint (g);
}

void XGUIDrawingLabelComponent::resized()
{
    XGUIDrawingInactiveComponent::resized();

    // With a visible border a 100 by 30 element gives its label 96 by 26, so the label's
    // background does not cover the border.
    if (getBorderColour().isTransparent())
        label.setBounds (getLocalBounds());
    else
        label.setBounds (getLocalBounds().reduced (2));
}

void XGUIDrawingLabelComponent::labelTextChanged (juce::Label*)
{
    auto* labelModel = getLabelModel();

    if (labelModel == nullptr)
        return;

    const auto text = label.getText();
    // The text is captured by value, so the edit keeps this text whatever the label shows later.
    applyUndoableModelEdit ([labelModel, text] { labelModel->XsetPropertyValue (labelTextProperty, text); });
}

void XGUIDrawingLabelComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Undoes the toFront of the double click, so the overlays lie above the text again.
    label.toBack();
}
