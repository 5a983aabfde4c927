/*
 * Lists the third-party control entries of a container, one per row, and lets the user rename or
 * delete them in place. The container fills the entry array in the chosen order, and painting,
 * cell widgets and edits then find their entry by row number in that array. Device, module,
 * parameter and range texts are not stored here but looked up in the project from the entry's
 * parameter ID. Edits go back to the container, which may refuse them with an error text. Rows
 * therefore stay meaningful only until the entries are collected again.
 */
#include "gui/editors/XSM3rdPartyControlTable.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/ThirdPartyEntryTexts.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XTextEditorTableComponent.h"

namespace
{
    using Table = XSM3rdPartyControlTable;

    // Row numbers in the text tables. The Delete and not-applicable texts are read with guiText,
    // the name and removal texts with messageText, so a number must be used with the right lookup.
    constexpr int helpMessageRow = 269;
    constexpr int sortByDeviceRow = 711;
    constexpr int deleteTextRow = 89;
    constexpr int notApplicableRow = 551;
    constexpr int nameTooLongRow = 280;
    constexpr int removeQuestionRow = 185;
    constexpr int proceedQuestionRow = 36;

    constexpr int helpHeight = 80;
    constexpr int deleteTag = 0;

    struct ColumnLayout
    {
        int id, headingRow, width, minimum, maximum;
    };

    // A maximum of -1 means no upper limit to the JUCE header. The delete column has 40 as width,
    // minimum and maximum, so it cannot be resized. The starting widths add up to 930, within the
    // table's 950.
    const ColumnLayout columns[]
    {
        { Table::itemColumn, 506, 40, 20, -1 },
        { Table::nameColumn, 484, 170, 40, -1 },
        { Table::deviceColumn, 546, 150, 40, -1 },
        { Table::moduleColumn, 547, 150, 40, -1 },
        { Table::inputChannelColumn, 548, 60, 40, -1 },
        { Table::bandColumn, 549, 60, 40, -1 },
        { Table::parameterColumn, 550, 60, 40, -1 },
        { Table::parameterRangeColumn, 705, 100, 40, -1 },
        { Table::dataRangeColumn, 706, 100, 40, -1 },
        { Table::deleteColumn, 89, 40, 40, 40 }
    };

    juce::String guiText (int row)        { return XTextLookup::XgetInstance().XgetGUIText (row); }
    juce::String messageText (int row)    { return XTextLookup::XgetInstance().XgetMessageText (row); }
}

XSM3rdPartyControlTable::XSM3rdPartyControlTable()
    : ListTableScreen (width, helpHeight, helpMessageRow, sortByDeviceRow)
{
    auto& header = getTable().getHeader();

    for (const auto& column : columns)
        header.addColumn (guiText (column.headingRow), column.id, column.width, column.minimum, column.maximum);
}

XSM3rdPartyControlTable::~XSM3rdPartyControlTable() = default;

void XSM3rdPartyControlTable::XsetControlContainer (XProjectContainer* projectToUse,
                                                    XProjectThirdPartyControlContainer* containerToShow)
{
    // Both pointers are set before the refresh because collecting reads the container and the cell
    // texts read the project.
    project = projectToUse;
    container = containerToShow;
    refreshList (true);
}

void XSM3rdPartyControlTable::collectEntries()
{
    // Drops the pointers but keeps the array's storage; the entries themselves belong to the
    // container. Without a container the list stays empty.
    entries.clearQuick();

    if (container != nullptr)
        container->XcollectControls (entries, isSortedByName());
}

//==============================================================================
juce::String XSM3rdPartyControlTable::getCellText (int row, int column) const
{
    // A JUCE array returns a null pointer for an index out of range, so the test below also covers
    // a row that is not listed.
    auto* entry = entries[row];

    if (entry == nullptr)
        return {};

    const auto& identity = entry->XgetParameterID();
    const auto device = identity.XgetDevicePermID();
    const auto module = identity.XgetComponentID();

    switch (column)
    {
        case itemColumn:            return juce::String (row + 1);
        case nameColumn:            return entry->XgetName();
        case deviceColumn:          return project != nullptr ? project->XgetChildName (device) : juce::String();
        case moduleColumn:          return project != nullptr ? project->XgetDSPDeviceModuleName (device, module) : juce::String();
        case inputChannelColumn:
        {
            // Channels count from 0 and a negative number means there is none: 0 is shown as "1",
            // and -1 as the not-applicable text.
            const int inputChannel = ThirdPartyEntryTexts::getInputChannel (identity);
            return inputChannel < 0 ? guiText (notApplicableRow) : juce::String (inputChannel + 1);
        }
        // The stored number counts from 0, so 0 is shown as 1.
        case bandColumn:            return juce::String ((int) identity.XgetAuxID() + 1);
        case parameterColumn:
            return project != nullptr ? project->XgetDSPDeviceParameterName (device, module, identity.XgetParamID())
                                      : juce::String();
        case parameterRangeColumn:  return describeRange (*entry, false);
        case dataRangeColumn:       return describeRange (*entry, true);
        default:                    return {};
    }
}

juce::String XSM3rdPartyControlTable::describeRange (const XProjectThirdPartyControlComponent& entry, bool raw) const
{
    if (project == nullptr)
        return {};

    const auto& identity = entry.XgetParameterID();
    // Starting from zero keeps the text defined if the project leaves the values alone; the raw
    // range then reads "0 : 0". The call below takes each maximum before its minimum, the reverse
    // of the order shown.
    double maximum = 0.0, minimum = 0.0;
    int rawMaximum = 0, rawMinimum = 0;
    juce::String unit;
    project->XgetDSPDeviceParameterRange (identity.XgetDevicePermID(), identity.XgetComponentID(), identity.XgetParamID(),
                                          maximum, minimum, rawMaximum, rawMinimum, unit);

    if (raw)
        return juce::String (rawMinimum) + " : " + juce::String (rawMaximum);

    // The unit follows both ends directly, so any space before it has to come from the unit text.
    return ThirdPartyEntryTexts::formatReal (minimum) + unit + " : " + ThirdPartyEntryTexts::formatReal (maximum) + unit;
}

void XSM3rdPartyControlTable::paintCell (juce::Graphics& g, int row, int column, int cellWidth, int cellHeight, bool)
{
    paintGridLines (g, cellWidth, cellHeight);

    if (! juce::isPositiveAndBelow (row, entries.size()))
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSM3rdPartyControlTable::paintCell: Invalid row number");
        return;
    }

    // The delete column lies beyond this range because its cell is filled by a button, not by
    // painted text.
    if (column < itemColumn || column > dataRangeColumn)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSM3rdPartyControlTable::paintCell: Invalid Column ID");
        return;
    }

    paintCellText (g, getCellText (row, column), cellWidth, cellHeight, column == itemColumn);
}

juce::Component* XSM3rdPartyControlTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    // JUCE passes ownership of the old cell component to this method. Holding it here deletes it
    // on the paths that return null, while release hands it back when a cell is returned.
    std::unique_ptr<juce::Component> component (existing);
    auto* entry = entries[row];

    if (entry == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSM3rdPartyControlTable::refreshComponentForCell: Invalid row number");
        return nullptr;
    }

    if (column == nameColumn)
    {
        // The text is set on a reused cell too, since its row may by now show a different entry.
        cellFor<XTextEditorTableComponent> (component, row, column).cell->XsetCellText (entry->XgetName());
        return component.release();
    }

    if (column == deleteColumn)
    {
        cellFor<XButtonTableComponent> (component, row, column, guiText (deleteTextRow), deleteTag);
        return component.release();
    }

    return nullptr;
}

//==============================================================================
bool XSM3rdPartyControlTable::XcellTextChanged (int row, int, const juce::String& text)
{
    auto* entry = entries[row];

    if (container == nullptr || entry == nullptr)
        return false;

    // The checks run from the shared name rules to the length limit and then to the container, so
    // the container is not asked about a name that has already failed. An unchanged name counts as
    // success without a rename.
    switch (checkNewName (text, entry->XgetName()))
    {
        case NameCheck::refused:    return false;
        case NameCheck::unchanged:  return true;
        case NameCheck::passed:     break;
    }

    // A name of 32 characters passes and one of 33 is refused.
    if (text.length() > maximumNameLength)
        return refuse (messageText (nameTooLongRow));

    juce::String errorText;

    if (! container->XrenameControl (entry->XgetParameterID(), text, errorText))
        return refuse (errorText);

    // In name order the new name can move the row, so the list is collected again. In device order
    // the rows stay as they are.
    if (isSortedByName())
        XrefreshControlList();

    return true;
}

bool XSM3rdPartyControlTable::XcellButtonClicked (int row, int, int tag)
{
    auto* entry = entries[row];

    if (container == nullptr || entry == nullptr)
        return false;

    // A button with another tag is reported as handled, and nothing is removed.
    if (tag != deleteTag)
        return true;

    const auto question = messageText (removeQuestionRow) + "\"" + entry->XgetName() + "\".\n\n"
                        + messageText (proceedQuestionRow);

    // The callback holds the entry rather than its row number, so it removes the entry whose name
    // the question shows.
    return confirmAndRemove (question, [this, entry] (juce::String& errorText)
    {
        return container->XremoveControl (entry->XgetParameterID(), errorText);
    });
}
