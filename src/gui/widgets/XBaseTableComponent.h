#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XBaseTableScreen;

/**
    A component placed into one cell of a table screen's table: it holds one
    widget, inset by 2 pixels, draws grey lines along its right and bottom
    edges (the table's grid), and hands the widget's edits to the owning
    screen with its row and column. The owner is not owned and may be null,
    in which case every edit is kept.

    Message thread only.
*/
class XBaseTableComponent : public juce::Component
{
public:
    XBaseTableComponent (int row, int column, XBaseTableScreen* owner);

    /** The widget inside the cell. */
    virtual juce::Component* XgetCellComponent() = 0;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    XBaseTableScreen* const owner;
    const int row;
    const int column;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseTableComponent)
};
