/*
 * Passes clicks on a table cell's button on to the owning table screen, listening to the button
 * from construction until destruction.
 */
#include "gui/widgets/XButtonTableComponent.h"

#include "gui/widgets/XBaseTableScreen.h"

XButtonTableComponent::XButtonTableComponent (int cellRow, int cellColumn, XBaseTableScreen* cellOwner,
                                              const juce::String& buttonText, int buttonTag)
    : XBaseTableComponent (cellRow, cellColumn, cellOwner), tag (buttonTag), button (buttonText)
{
    button.addListener (this);
    addAndMakeVisible (button);
}

XButtonTableComponent::~XButtonTableComponent()
{
    button.removeListener (this);
}

void XButtonTableComponent::XsetButtonColour (juce::Colour colour)
{
    button.setColour (juce::TextButton::buttonColourId, colour);
}

void XButtonTableComponent::buttonClicked (juce::Button*)
{
    // Without an owner a click goes nowhere; the tag lets the owner tell buttons apart.
    if (owner != nullptr)
        owner->XcellButtonClicked (row, column, tag);
}
