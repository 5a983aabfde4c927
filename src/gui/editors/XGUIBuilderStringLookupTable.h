#pragma once

#include "foundation/ReentrantListenerList.h"
#include "gui/editors/XGUIBuilderComponentListener.h"
#include "gui/widgets/XBaseTableScreen.h"
#include "protocol/XGenericStringToValueTable.h"

/**
    Edits one STRING_TO_INT_TABLE: a table of its entries (text, integer,
    "Delete") under the table id and a "New Table Entry" button. A new entry
    takes the next integer above the largest one it has handed out or found;
    when that integer is already in use nothing is added. Integers typed into a
    row are checked and refused with a message, keeping the table as it was.

    It sizes itself, 560 wide and 25 per row plus 60, and sends its builder
    listeners the size notification whenever a row is added or deleted.
    Message thread only.
*/
class XGUIBuilderStringLookupTable : public XBaseTableScreen,
                                     private juce::Button::Listener
{
public:
    explicit XGUIBuilderStringLookupTable (XGenericStringToValueTable* table);
    ~XGUIBuilderStringLookupTable() override;

    /** Adds the listener unless it is null or already present. */
    void XaddBuilderListener (XGUIBuilderComponentListener* listener);

    XGenericStringToValueTable* XgetTableRecord() const noexcept { return table; }

    int getNumRows() override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void resized() override;

    bool XcellTextChanged (int row, int column, const juce::String& text) override;
    bool XcellButtonClicked (int row, int column, int tag) override;

    enum Column { textColumn = 1, integerColumn = 2, deleteColumn = 3 };

    // The controls; tests drive them through these.
    juce::Label title;
    juce::TextButton newEntryButton { "New Table Entry" };
    juce::TableListBox entries;

private:
    void buttonClicked (juce::Button*) override;

    void xupdateSize();
    void afterRowsChanged();
    bool changeText (int row, const juce::String& text);
    bool changeInteger (int row, const juce::String& text);

    XGenericStringToValueTable* table;
    juce::Array<int> rowIntegers;
    juce::StringArray rowTexts;
    int runningMaximum = 0;
    ReentrantListenerList<XGUIBuilderComponentListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIBuilderStringLookupTable)
};
