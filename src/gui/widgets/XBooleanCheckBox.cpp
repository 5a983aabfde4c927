/*
 * Keeps a stored value, the button's toggle state and its ON or OFF caption in step. XsetValue
 * shows a value without notifying, while a click goes through XcommitToggle, which reports only a
 * state that differs from the stored one.
 */
#include "gui/widgets/XBooleanCheckBox.h"

XBooleanCheckBox::XBooleanCheckBox()
{
    button.addListener (this);
}

XBooleanCheckBox::~XBooleanCheckBox()
{
    button.removeListener (this);
}

void XBooleanCheckBox::XsetEnabled (bool shouldBeEnabled)
{
    button.setEnabled (shouldBeEnabled);
}

juce::Component* XBooleanCheckBox::XgetComponent()
{
    return &button;
}

void XBooleanCheckBox::XshowUndetermined()
{
    // Only the caption changes; the value and the toggle state stay. The caption then matches
    // neither state text, which makes the next XsetValue show its value even when it is equal.
    button.setButtonText (undeterminedText);
}

void XBooleanCheckBox::XsetValue (bool newValue)
{
    // The first value, or one after "<-->", is shown even when it equals the stored one.
    if (newValue != value || XisUndetermined() || button.getButtonText() != stateText (newValue))
    {
        value = newValue;
        button.setToggleState (value, juce::dontSendNotification);
        showState();
    }
}

void XBooleanCheckBox::XcommitToggle (juce::Button& clicked)
{
    const bool state = clicked.getToggleState();

    if (state != value)
    {
        value = state;
        showState();
        XnotifyPropertyDataChanged (state);
    }
}

void XBooleanCheckBox::buttonClicked (juce::Button* clicked)
{
    if (clicked == &button)
        XcommitToggle (button);
}

void XBooleanCheckBox::showState()
{
    button.setButtonText (stateText (value));
}

juce::String XBooleanCheckBox::stateText (bool state)
{
    return state ? "ON" : "OFF";
}
