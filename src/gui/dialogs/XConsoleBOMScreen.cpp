/*
 * Collects a project's bill of material into a list of entries and serves that list both to a
 * table and to a workbook export. XsetProject refills the list, after which the table asks for its
 * rows through getNumRows and paintCell, and paintCell takes its text from getCellText. The export
 * hands the same entries to the workbook writer in a fixed order: prepare, add rows, choose a
 * file, generate. Entries that share an item or a cable must stand next to each other for repeated
 * values to be blanked, as a line is compared only with the one above.
 */
#include "gui/dialogs/XConsoleBOMScreen.h"
#include "gui/widgets/TextFitting.h"
#include "containers/XProjectContainer.h"
#include "export/XBOMWorkbookRows.h"
#include "export/XMSExcelBOMDocWriter.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"

namespace
{
    // Rows of two different tables: exportTextRow is looked up with guiText, the other three with
    // messageText.
    enum TextRow
    {
        exportTextRow = 565,
        chooserTitleRow = 186,
        savedMessageRow = 187,
        saveFailedMessageRow = 188
    };

    struct ColumnSpec
    {
        int id;
        int headingRow;
        int width;
    };

    // Each line gives the column's identifier, the text row of its heading and its starting width;
    // the constructor adds the columns in this order.
    constexpr ColumnSpec columns[] {
        { XConsoleBOMScreen::itemColumn, 506, 40 },
        { XConsoleBOMScreen::nameColumn, 131, 180 },
        { XConsoleBOMScreen::manufacturerColumn, 111, 120 },
        { XConsoleBOMScreen::modelColumn, 152, 150 },
        { XConsoleBOMScreen::optionsColumn, 831, 150 },
        { XConsoleBOMScreen::inputColumn, 555, 120 },
        { XConsoleBOMScreen::cableNumberColumn, 556, 50 },
        { XConsoleBOMScreen::wireTypeColumn, 557, 80 },
        { XConsoleBOMScreen::cableIDColumn, 147, 80 },
        { XConsoleBOMScreen::cableLengthColumn, 558, 80 },
        { XConsoleBOMScreen::descriptionColumn, 559, 100 }
    };

    constexpr int minimumColumnWidth = 40;

    const juce::Colour lineColour { 0xff808080 };
    const juce::Colour selectedRowColour { 0xffadd8e6 };
    const juce::Colour oddRowColour { 0xffeeeeee };

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // A text that is not present is shown as an empty cell.
    juce::String textOf (const XBOMItem::Text& text)
    {
        return text.isPresent() ? text.get() : juce::String();
    }
}

XConsoleBOMScreen::XConsoleBOMScreen()
{
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, lineColour);
    table.setOutlineThickness (1);

    // The last argument, -1, sets no upper limit to a column's width.
    for (const auto& column : columns)
        table.getHeader().addColumn (guiText (column.headingRow), column.id, column.width, minimumColumnWidth, -1);

    addAndMakeVisible (table);

    exportButton.setButtonText (guiText (exportTextRow));
    exportButton.addListener (this);
    exportButton.setEnabled (false);
    addAndMakeVisible (exportButton);

    setSize (880, 530);
}

XConsoleBOMScreen::~XConsoleBOMScreen()
{
    exportButton.removeListener (this);
    // The table is a member and outlives this destructor's body, so it must not keep a model that
    // is being destroyed.
    table.setModel (nullptr);
}

void XConsoleBOMScreen::XsetProject (XProjectContainer* newProject)
{
    project = newProject;
    // The old entries go first, so a null project leaves an empty table and a disabled export
    // button.
    entries.clear();

    if (project != nullptr)
        project->XcollectBOM (entries);

    exportButton.setEnabled (! entries.isEmpty());
    // updateContent makes the table read the new row count; the repaint covers cells whose text
    // changed while the count stayed the same.
    table.updateContent();
    table.repaint();
}

void XConsoleBOMScreen::XclearProject()
{
    project = nullptr;
    entries.clear();
    exportButton.setEnabled (false);
}

void XConsoleBOMScreen::XexportToExcel()
{
    if (project == nullptr)
        return;

    // When the preparation fails, the export ends here without a message of its own.
    if (! XMSExcelBOMDocWriter::XprepareBOMTempDocument (project->XgetName(), project->XgetCompanyName(),
                                                         project->XgetAuthor()))
        return;

    // The rows are added before the file is chosen; only the generating step needs the path.
    XBOMWorkbookRows::addRows (entries);

    const auto target = chooseFileToSave (messageText (chooserTitleRow),
                                          juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.xlsx");

    // No file chosen: the user cancelled, and the working folder stays prepared.
    if (target == juce::File())
        return;

    const auto path = target.getFullPathName();

    if (XMSExcelBOMDocWriter::XgenerateBOMExcelFile (path))
        XshowInformationBox (messageText (savedMessageRow) + path);
    else
        XshowInformationBox (messageText (saveFailedMessageRow));
}

//==============================================================================
int XConsoleBOMScreen::getNumRows()
{
    return entries.size();
}

void XConsoleBOMScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (selectedRowColour);
    else if (row % 2 == 1)
        g.fillAll (oddRowColour);
}

void XConsoleBOMScreen::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // The grid lines are drawn before the checks, so a cell that is then refused still has its
    // borders.
    g.setColour (lineColour);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
    g.drawLine ((float) width, 0.0f, (float) width, (float) height);

    // The array's index operator gives null for a row out of range. This check is what allows
    // getCellText to fetch the entry unchecked.
    if (entries[row] == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XConsoleBOMScreen::paintCell: Invalid row number");
        return;
    }

    // The identifiers run without a gap from itemColumn (1) to descriptionColumn (11), so a range
    // check is enough.
    if (columnId < itemColumn || columnId > descriptionColumn)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XConsoleBOMScreen::paintCell: Invalid Column ID");
        return;
    }

    const auto centred = columnId == itemColumn || columnId == cableNumberColumn;
    TextFitting::draw (g, getCellText (row, columnId), { 2, 0, width - 4, height }, centred ? juce::Justification::centred : juce::Justification::topLeft);
}

// Blanks what the line above already shows. With item numbers 1, 1, 2 the item column reads "1",
// "", "2", and name, maker, model and options follow the same pattern. The input connection is
// shown on each line.
juce::String XConsoleBOMScreen::getCellText (int row, int columnId) const
{
    const auto& entry = *entries.getUnchecked (row);
    // For row 0 the index is -1, which gives null, so the first line shows its item in full.
    const auto* above = entries[row - 1];
    const auto sameItem = above != nullptr && above->itemNumber == entry.itemNumber;
    // A cable number of 0 or less means no cable: all five cable columns stay empty, whatever
    // texts the entry holds.
    const auto hasCable = entry.cableNumber > 0;

    switch (columnId)
    {
        case itemColumn:            return sameItem ? juce::String() : juce::String (entry.itemNumber);
        case nameColumn:            return sameItem ? juce::String() : textOf (entry.name);
        case manufacturerColumn:    return sameItem ? juce::String() : textOf (entry.manufacturer);
        case modelColumn:           return sameItem ? juce::String() : textOf (entry.model);
        case optionsColumn:         return sameItem ? juce::String() : textOf (entry.deviceOptions);
        case inputColumn:           return textOf (entry.inputConnection);

        case cableNumberColumn:
            // Only the line directly above counts: cable numbers 3, 3, 0, 3 show as "3", "", "",
            // "3".
            return hasCable && (above == nullptr || above->cableNumber != entry.cableNumber)
                       ? juce::String (entry.cableNumber) : juce::String();

        case wireTypeColumn:        return hasCable ? textOf (entry.wireType) : juce::String();
        case cableIDColumn:         return hasCable ? textOf (entry.cableID) : juce::String();
        case cableLengthColumn:     return hasCable ? textOf (entry.cableLength) : juce::String();
        case descriptionColumn:     return hasCable ? textOf (entry.cableDescription) : juce::String();
        default:                    return {};
    }
}

void XConsoleBOMScreen::resized()
{
    exportButton.setBounds (getWidth() - 110, 10, 100, 30);
    table.setBounds (10, 50, getWidth() - 20, getHeight() - 60);
}

void XConsoleBOMScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton)
        XexportToExcel();
}
