#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the screens that show a table (bill of material, presets,
    3rd-party protocols and controls, the scheduler): a component that is
    also the model of the juce::TableListBox its subclass owns, and that
    receives the edits of the cells it places in that table (the
    XBaseTableComponent kinds), accepting or refusing each.

    The base has no rows and draws nothing; subclasses override the model and
    the cell callbacks. Message thread only.
*/
class XBaseTableScreen : public juce::Component,
                         public juce::TableListBoxModel
{
public:
    XBaseTableScreen();

    /** A text cell was edited; true keeps the text, false puts the old one back. The base refuses. */
    virtual bool XcellTextChanged (int row, int column, const juce::String& text);

    /** A combo cell picked the item id; true keeps it, false selects the old one again. The base refuses. */
    virtual bool XcellComboChanged (int row, int column, int itemId);

    /** A button cell was clicked; tag is the one the cell was made with. The result is not used. */
    virtual bool XcellButtonClicked (int row, int column, int tag);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseTableScreen)
};
