#pragma once

#include "gui/widgets/XBaseTableScreen.h"
#include "model/XBOMItem.h"

class XProjectContainer;

/**
    The content of the bill-of-material dialog: the project's bill of
    material as a table of eleven columns, one line per entry, and the
    "Export to MS Excel" button, enabled only while there are entries.

    Lines of one item show the item's number, name, maker, model and options
    only on its first line; a cable's number only on the first line that
    carries it. The export writes the workbook to a file the user chooses
    and tells the outcome in an information box.

    Owns its entries (refilled from the project by XsetProject); does not
    own the project, which must outlive it or be cleared first. Message
    thread only: the export runs synchronously in the button handler.
*/
class XConsoleBOMScreen : public XBaseTableScreen,
                          private juce::Button::Listener
{
public:
    /** Column identifiers, in table order. */
    enum Column
    {
        itemColumn = 1,
        nameColumn,
        manufacturerColumn,
        modelColumn,
        optionsColumn,
        inputColumn,
        cableNumberColumn,
        wireTypeColumn,
        cableIDColumn,
        cableLengthColumn,
        descriptionColumn
    };

    XConsoleBOMScreen();
    ~XConsoleBOMScreen() override;

    /** Shows the project's bill of material (none: an empty table). */
    void XsetProject (XProjectContainer* project);

    /** Forgets the project and the entries; the table is not repainted. */
    void XclearProject();

    /** Writes the workbook to a file the user chooses; nothing without a project. */
    void XexportToExcel();

    const juce::OwnedArray<XBOMItem>& XgetEntries() const noexcept  { return entries; }

    /** The text a cell shows (empty for none): see the class comment. The
        row must hold an entry and the column be one of the table's. */
    juce::String getCellText (int row, int columnId) const;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XProjectContainer* project = nullptr;
    juce::OwnedArray<XBOMItem> entries;
    juce::TableListBox table;
    juce::TextButton exportButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleBOMScreen)
};
