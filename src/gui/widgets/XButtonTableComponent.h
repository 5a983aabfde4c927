#pragma once

#include "gui/widgets/XBaseTableComponent.h"

/** A table cell holding a text button; a click goes to the owner's
    XcellButtonClicked with the cell's row, column and tag. Message thread only. */
class XButtonTableComponent : public XBaseTableComponent,
                              private juce::Button::Listener
{
public:
    XButtonTableComponent (int row, int column, XBaseTableScreen* owner, const juce::String& buttonText, int tag);
    ~XButtonTableComponent() override;

    void XsetButtonColour (juce::Colour colour);

    juce::Component* XgetCellComponent() override { return &button; }

private:
    void buttonClicked (juce::Button*) override;

    const int tag;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XButtonTableComponent)
};
