#pragma once

#include "gui/editors/ListTableScreen.h"

class XProjectContainer;
class XProjectThirdPartyControlComponent;
class XProjectThirdPartyControlContainer;

/**
    The site manager's 3rd party control elements as a table: per entry its
    number, its name (edited in place), where its parameter lives (device,
    module, input channel, channel or band, parameter), the parameter's
    range and raw range, and a "Delete" button. Sorted by name, or by device
    with "Sort by Device".

    A rename passes the shared name checks and the 32-character limit
    before the container is asked; a refused name is told in a warning box
    and the cell shows the old name again. A delete asks first.

    The container and the project are not owned and must outlive the table
    (or be replaced first); the entries are pointers into the container,
    collected again after every change made here. Message thread only.
*/
class XSM3rdPartyControlTable : public ListTableScreen
{
public:
    enum Column
    {
        itemColumn = 1,
        nameColumn,
        deviceColumn,
        moduleColumn,
        inputChannelColumn,
        bandColumn,
        parameterColumn,
        parameterRangeColumn,
        dataRangeColumn,
        deleteColumn
    };

    static constexpr int width = 950;
    static constexpr int maximumNameLength = 32;

    XSM3rdPartyControlTable();
    ~XSM3rdPartyControlTable() override;

    /** Takes the container and its project and lists the entries, without
        repainting or telling the listeners. */
    void XsetControlContainer (XProjectContainer* project, XProjectThirdPartyControlContainer* container);

    /** Lists the entries again in the chosen order, sizes the table to them
        and tells the listeners. */
    void XrefreshControlList()                                      { refreshList(); }

    const juce::Array<XProjectThirdPartyControlComponent*>& getEntries() const noexcept   { return entries; }

    /** The text of a cell of a listed row (the name cell's is its name);
        empty for the delete cell and for rows that are not listed. */
    juce::String getCellText (int row, int column) const;

    //==============================================================================
    /** Renames the row's entry (the name cell). */
    bool XcellTextChanged (int row, int column, const juce::String& text) override;

    /** Removes the row's entry after the user agreed (the delete cell, tag 0). */
    bool XcellButtonClicked (int row, int column, int tag) override;

    int getNumRows() override                                       { return entries.size(); }
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool isRowSelected, juce::Component* existing) override;

private:
    void collectEntries() override;
    juce::String describeRange (const XProjectThirdPartyControlComponent& entry, bool raw) const;

    XProjectThirdPartyControlContainer* container = nullptr;
    XProjectContainer* project = nullptr;
    juce::Array<XProjectThirdPartyControlComponent*> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSM3rdPartyControlTable)
};
