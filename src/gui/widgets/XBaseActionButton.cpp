/*
 * Forwards the clicks of one text button as property changes: XsetText keeps a copy of the text it
 * puts on the button, and buttonClicked reports that copy.
 */
#include "gui/widgets/XBaseActionButton.h"

XBaseActionButton::XBaseActionButton()
{
    button.addListener (this);
}

XBaseActionButton::~XBaseActionButton()
{
    button.removeListener (this);
}

void XBaseActionButton::XsetEnabled (bool shouldBeEnabled)
{
    button.setEnabled (shouldBeEnabled);
    button.setColour (juce::TextButton::buttonColourId, shouldBeEnabled ? enabledBackground : disabledBackground);
}

juce::Component* XBaseActionButton::XgetComponent()
{
    return &button;
}

void XBaseActionButton::XshowUndetermined()
{
    // Only the button is disabled here; its background keeps the colour XsetEnabled last gave it.
    button.setEnabled (false);
}

void XBaseActionButton::XsetText (const juce::String& newText)
{
    text = newText;
    button.setButtonText (text);
}

void XBaseActionButton::buttonClicked (juce::Button*)
{
    XnotifyPropertyDataChanged (text);
}
