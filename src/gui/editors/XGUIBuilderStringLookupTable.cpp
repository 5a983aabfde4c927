/*
 * Lists the entries of a string-to-integer table with editable cells, a delete button per row and
 * a button for new entries. rowIntegers and rowTexts mirror the table row by row, and the integer
 * in a row is the key for calls into the table. An edit goes to the table first and reaches the
 * two arrays only when the table accepts it. Adding and deleting rows also refresh the list,
 * resize the component and tell the listeners.
 */
#include "gui/editors/XGUIBuilderStringLookupTable.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextChecks.h"
#include "gui/editors/XGUIBuilderBaseComponent.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XTextEditorTableComponent.h"

namespace
{
    constexpr int rowHeight = 25;
    constexpr int deleteTag = 0;
}

XGUIBuilderStringLookupTable::XGUIBuilderStringLookupTable (XGenericStringToValueTable* tableToEdit)
    : table (tableToEdit)
{
    title.setText ("Table ID : " + juce::String (table != nullptr ? table->getTableId() : -1), juce::dontSendNotification);
    title.setColour (juce::Label::textColourId, juce::Colour (XGUIBuilderBaseComponent::labelTextColour));
    addAndMakeVisible (title);

    newEntryButton.addListener (this);
    addAndMakeVisible (newEntryButton);

    entries.setModel (this);
    entries.setOutlineThickness (1);
    entries.setRowHeight (rowHeight);
    entries.setHeaderHeight (rowHeight);
    auto& header = entries.getHeader();
    header.addColumn ("Message String", textColumn, 180, 40);
    header.addColumn ("Internal INT Value", integerColumn, 280, 40);
    header.addColumn ("Delete", deleteColumn, 60, 60);
    addAndMakeVisible (entries);

    // Rows take the order in which the table hands out its entries. The largest integer is noted
    // on the way, as the starting point for new ones.
    if (table != nullptr)
        for (const auto& [value, text] : table->getEntries())
        {
            rowIntegers.add (value);
            rowTexts.add (text);
            runningMaximum = juce::jmax (runningMaximum, value);
        }

    entries.updateContent();
    xupdateSize();
}

XGUIBuilderStringLookupTable::~XGUIBuilderStringLookupTable()
{
    // Detaches the list box first, so that it cannot call back into this model while the members
    // are being destroyed.
    entries.setModel (nullptr);
}

void XGUIBuilderStringLookupTable::XaddBuilderListener (XGUIBuilderComponentListener* listener)
{
    listeners.add (listener);
}

void XGUIBuilderStringLookupTable::xupdateSize()
{
    // Three rows give 25 * 3 + 60 = 135. resized() keeps 25 of it for the title line, leaving 110
    // for the list: 25 for its header, 75 for the rows and 10 spare.
    setSize (560, rowHeight * rowIntegers.size() + 60);
}

void XGUIBuilderStringLookupTable::afterRowsChanged()
{
    // The list must learn the new row count before it is repainted, and the size is set before the
    // listeners hear of it.
    entries.updateContent();
    entries.repaint();
    xupdateSize();
    listeners.call (&XGUIBuilderComponentListener::XcomponentSizeChanged);
}

int XGUIBuilderStringLookupTable::getNumRows()
{
    return rowIntegers.size();
}

// The list box hands over the existing cell, which has to be returned or deleted here. A cell of
// the wrong kind, or one made for another row or column, is replaced.
juce::Component* XGUIBuilderStringLookupTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (row >= rowIntegers.size())
    {
        delete existing;
        return nullptr;
    }

    if (column == deleteColumn)
    {
        auto* cell = dynamic_cast<XButtonTableComponent*> (existing);

        if (cell == nullptr || cell->getRow() != row)
        {
            delete existing;
            cell = new XButtonTableComponent (row, column, this, "Delete", deleteTag);
            cell->XsetButtonColour (juce::Colour (XGUIBuilderBaseComponent::warningBoxColour));
        }

        return cell;
    }

    auto* cell = dynamic_cast<XTextEditorTableComponent*> (existing);

    if (cell == nullptr || cell->getRow() != row || cell->getColumn() != column)
    {
        delete existing;
        cell = new XTextEditorTableComponent (row, column, this);
    }

    // Set on reused cells too: after a deletion the same row number shows a different entry.
    cell->XsetCellText (column == textColumn ? rowTexts[row] : juce::String (rowIntegers[row]));
    return cell;
}

void XGUIBuilderStringLookupTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0xffadd8e6));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xffeeeeee));
}

void XGUIBuilderStringLookupTable::paintCell (juce::Graphics& g, int, int, int width, int height, bool)
{
    g.setColour (juce::Colour (0xff808080));
    g.fillRect (width - 1, 0, 1, height);
    g.fillRect (0, height - 1, width, 1);
}

void XGUIBuilderStringLookupTable::resized()
{
    title.setBounds (10, 5, 200, 20);
    newEntryButton.setBounds (getWidth() - 110, 5, 100, 20);
    entries.setBounds (10, 25, getWidth() - 20, getHeight() - 25);
}

void XGUIBuilderStringLookupTable::buttonClicked (juce::Button* button)
{
    if (button != &newEntryButton || table == nullptr)
        return;

    // Entries 3 and 7 give 8. Deleting a row does not lower the maximum, so after 8 is deleted the
    // next new entry gets 9.
    const auto next = runningMaximum + 1;

    if (table->XaddEntry (next))
    {
        rowIntegers.add (next);
        // The table decides the text of a new entry, so it is read back and not assumed.
        rowTexts.add (table->XgetText (next));
        runningMaximum = next;
    }

    afterRowsChanged();
}

// False means that the edit was refused. A cell that no longer matches a row, or a missing table,
// has nothing to refuse and gives true.
bool XGUIBuilderStringLookupTable::XcellTextChanged (int row, int column, const juce::String& text)
{
    if (table == nullptr || row < 0 || row >= rowIntegers.size())
        return true;

    if (column == textColumn)
        return changeText (row, text);

    if (column == integerColumn)
        return changeInteger (row, text);

    return true;
}

bool XGUIBuilderStringLookupTable::changeText (int row, const juce::String& text)
{
    if (text == rowTexts[row])
        return true;

    if (! table->XsetText (rowIntegers[row], text))
    {
        XshowWarningOkCancelBox ("Error updating the string table");
        return false;
    }

    // Takes the text as the table now holds it, which keeps the mirror equal to the table.
    rowTexts.set (row, table->XgetText (rowIntegers[row]));
    return true;
}

bool XGUIBuilderStringLookupTable::changeInteger (int row, const juce::String& text)
{
    const auto refuse = [] (const juce::String& message)
    {
        XshowWarningOkCancelBox (message);
        return false;
    };

    if (! XUtility::XisIntegerText (text))
        return refuse ("Value contain non-decimal characters.");

    // Parsed as 64 bits, so that a number too large for an int can still be compared with the
    // limits before the cast.
    const auto value = text.trim().getLargeIntValue();

    // Has to come before the test for used integers, because the row's own integer is in use and
    // would be refused.
    if (value == rowIntegers[row])
        return true;

    if (value < -2147483647)
        return refuse ("Value cannot be less than -2147483647.");

    if (value > 2147483647)
        return refuse ("Value cannot be greater than 2147483648.");

    if (table->XisIntegerUsed ((int) value) || ! table->XchangeInteger (rowIntegers[row], (int) value))
        return refuse ("Integer key already in use");

    // The row keeps its place even if the new integer would sort elsewhere.
    rowIntegers.set (row, (int) value);
    return true;
}

bool XGUIBuilderStringLookupTable::XcellButtonClicked (int row, int column, int)
{
    if (table == nullptr || column != deleteColumn || row < 0 || row >= rowIntegers.size())
        return false;

    // If the table refuses, both arrays stay untouched. Otherwise the same index is removed from
    // each, and later rows move up together.
    if (! table->XremoveEntry (rowIntegers[row]))
        return false;

    rowIntegers.remove (row);
    rowTexts.remove (row);
    afterRowsChanged();
    return true;
}
