/*
 * Passes a widget's events on to its builder listeners and gives its child controls a common look.
 * The xnotify methods hold no state of their own: they run one operation over the listener list.
 * xapplySize joins layout to notification, comparing sizes first so that a layout that changes
 * nothing stays silent.
 */
#include "gui/editors/XGUIBuilderBaseComponent.h"

void XGUIBuilderBaseComponent::XaddBuilderListener (XGUIBuilderComponentListener* listener)
{
    listeners.add (listener);
}

void XGUIBuilderBaseComponent::XremoveBuilderListener (XGUIBuilderComponentListener* listener)
{
    listeners.remove (listener);
}

void XGUIBuilderBaseComponent::XrefreshLayout()
{
    XupdateLayout();
}

void XGUIBuilderBaseComponent::xnotifySizeChanged()
{
    listeners.call (&XGUIBuilderComponentListener::XcomponentSizeChanged);
}

void XGUIBuilderBaseComponent::xnotifyParameterKeyDefinitionChanged()
{
    listeners.call (&XGUIBuilderComponentListener::XparameterKeyDefinitionChanged);
}

void XGUIBuilderBaseComponent::xnotifyParameterKeyValueChanged()
{
    listeners.call (&XGUIBuilderComponentListener::XparameterKeyValueChanged);
}

void XGUIBuilderBaseComponent::xnotifyFieldKindChanged()
{
    listeners.call (&XGUIBuilderComponentListener::XfieldKindChanged);
}

void XGUIBuilderBaseComponent::xapplySize (int width, int height)
{
    // Without this return, an owner that lays out again on every size notification could be sent
    // round in circles.
    if (getWidth() == width && getHeight() == height)
        return;

    // The size is set before the notification, so a listener that reads the widget's bounds gets
    // the new ones.
    setSize (width, height);
    xnotifySizeChanged();
}

void XGUIBuilderBaseComponent::xaddLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    // The fixed label widths of the rows hold their longest texts at this size.
    label.setFont (juce::Font (13.0f));
    label.setBorderSize (juce::BorderSize<int> (1, 2, 1, 4));
    label.setMinimumHorizontalScale (0.8f);
    label.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    addAndMakeVisible (label);
}

void XGUIBuilderBaseComponent::xaddChoice (juce::ComboBox& choice, juce::ComboBox::Listener* listener)
{
    choice.setColour (juce::ComboBox::textColourId, juce::Colour (choiceTextColour));
    xsetBackground (choice, builtBoxColour);
    choice.addListener (listener);
    addAndMakeVisible (choice);
}

void XGUIBuilderBaseComponent::xsetBackground (juce::Component& box, juce::uint32 colour)
{
    // The box may be a choice or a text editor, and these look up different colour ids, so both
    // are set.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (colour));
    box.setColour (juce::TextEditor::backgroundColourId, juce::Colour (colour));
}
