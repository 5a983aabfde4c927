#pragma once

#include "gui/widgets/XBaseTableScreen.h"

#include <array>

class XProjectContainer;
struct XDSP3rdPartyControlEntry;

/**
    The content of the 3rd party control manager: every 3rd party control
    element of the project's DSP devices in a table of sixteen columns (the
    last seven hidden until the user shows them from the header's menu),
    with the control name editable in place, a "Delete" button per row, and
    the "Export to MS Excel" button, enabled only while there are elements.

    Rows of one device show its name only in the first of them; rows of one
    module of one device the module's name likewise. A rename or delete goes
    to the project; a refused name, or a failed rename, delete or export, is
    told in a message box and changes nothing.

    The elements belong to the project's modules; the screen keeps pointers
    to them, collected by XsetProjectContainer and after a delete, so the
    project must be set again after it changed elsewhere. The project is not
    owned and must outlive the screen or be cleared first. Message thread
    only: the export runs synchronously in the button handler.
*/
class XConsole3rdPartyControlManagerScreen : public XBaseTableScreen,
                                             private juce::Button::Listener
{
public:
    /** Column identifiers, in table order. */
    enum Column
    {
        deviceColumn = 1,
        itemColumn,
        moduleColumn,
        inputChannelColumn,
        bandColumn,
        parameterColumn,
        nameColumn,
        deleteColumn,
        dataTypeColumn,
        capabilityColumn,
        controlMaxColumn,
        controlMinColumn,
        rawMaxColumn,
        rawMinColumn,
        toggleColumn,
        incrementColumn
    };

    /** The first of the columns that start hidden. */
    static constexpr int firstHiddenColumn = capabilityColumn;

    static constexpr int initialWidth = 920;

    XConsole3rdPartyControlManagerScreen();
    ~XConsole3rdPartyControlManagerScreen() override;

    /** Lists the project's elements (none: an empty table). */
    void XsetProjectContainer (XProjectContainer* project);

    /** Forgets the project and the elements; the table is not repainted. */
    void XclearProject();

    /** Writes the elements as a workbook to a file the user chooses; nothing without a project. */
    void XexportToExcel();

    const juce::Array<XDSP3rdPartyControlEntry*>& XgetEntries() const noexcept   { return entries; }

    /** The text a cell of a listed row shows (empty for none; nothing for the
        name and delete cells, which are components). */
    juce::String getCellText (int row, int columnId) const;

    /** The text above the table: how to use it, or that there is nothing to list. */
    juce::String getHelpText() const;

    /** The fifteen workbook texts of a listed row. */
    std::array<juce::String, 15> getExportRow (int row) const;

    /** Renames the row's element (the name column only). */
    bool XcellTextChanged (int row, int column, const juce::String& text) override;

    /** Deletes the row's element after the user agreed. */
    bool XcellButtonClicked (int row, int column, int tag) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existing) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void collectEntries();

    /** Whether the row starts a device, resp. a module within its device. */
    bool startsDevice (int row) const;
    bool startsModule (int row) const;

    juce::TableListBox table;
    juce::TextButton exportButton;
    XProjectContainer* project = nullptr;
    juce::Array<XDSP3rdPartyControlEntry*> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyControlManagerScreen)
};
