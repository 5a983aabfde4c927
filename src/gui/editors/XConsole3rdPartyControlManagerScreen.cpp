/*
 * Turns the project's 3rd party control entries into table rows and sends edits back to the
 * project. collectEntries fills one array of pointers, and the painting, the cell components, the
 * help text and the export all read from it by row index. The name and delete cells are components
 * that report back here, where the input is checked before the project is asked to change. A
 * delete invalidates the pointers, so the array is collected again straight after it.
 */
#include "gui/editors/XConsole3rdPartyControlManagerScreen.h"
#include "gui/widgets/TextFitting.h"
#include "containers/XProjectContainer.h"
#include "export/XMSExcel3rdPartyDocWriter.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/editors/ThirdPartyControlTexts.h"
#include "gui/editors/XConsole3rdPartyProtocolListScreen.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XTextEditorTableComponent.h"
#include "schematic/XDSP3rdPartyControlList.h"

namespace
{
    // The first three rows are read through guiText and the others through messageText. These are
    // two separate lookups, so a row given to the wrong function fetches an unrelated text.
    enum TextRow
    {
        notApplicableRow = 551,
        deleteTextRow = 89,
        exportTextRow = 565,
        emptyNameMessage = 90,
        forbiddenCharacterMessage = 154,
        nameTakenMessage = 155,
        setNameFailedMessage = 152,
        nameTooLongMessage = 280,
        helpMessage = 183,
        noElementsMessage = 184,
        removeQuestionMessage = 185,
        proceedQuestionMessage = 36,
        chooserTitleMessage = 189,
        savedMessage = 190,
        saveFailedMessage = 191
    };

    // One table column as handed to the header. A maximum width of -1 means no upper limit; the
    // delete column has 40 for all three widths and so cannot be resized.
    struct ColumnSpec
    {
        int id;
        int headingRow;
        int width;
        int minimumWidth;
        int maximumWidth;
    };

    using Screen = XConsole3rdPartyControlManagerScreen;

    constexpr ColumnSpec columns[] {
        { Screen::deviceColumn, 546, 180, 40, -1 },
        { Screen::itemColumn, 506, 40, 20, -1 },
        { Screen::moduleColumn, 547, 180, 40, -1 },
        { Screen::inputChannelColumn, 548, 60, 40, -1 },
        { Screen::bandColumn, 549, 60, 40, -1 },
        { Screen::parameterColumn, 550, 60, 40, -1 },
        { Screen::nameColumn, 493, 210, 40, -1 },
        { Screen::deleteColumn, 89, 40, 40, 40 },
        { Screen::dataTypeColumn, 494, 60, 40, -1 },
        { Screen::capabilityColumn, 159, 100, 40, -1 },
        { Screen::controlMaxColumn, 474, 60, 40, -1 },
        { Screen::controlMinColumn, 475, 60, 40, -1 },
        { Screen::rawMaxColumn, 495, 60, 40, -1 },
        { Screen::rawMinColumn, 496, 60, 40, -1 },
        { Screen::toggleColumn, 497, 60, 40, -1 },
        { Screen::incrementColumn, 498, 60, 40, -1 }
    };

    const juce::Colour lineColour { 0xff808080 };
    const juce::Colour selectedRowColour { 0xffadd8e6 };
    const juce::Colour oddRowColour { 0xffeeeeee };

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // Shows the message and returns false, so a handler can report a refusal and leave in one
    // statement. The detail is appended to the text, as with the forbidden characters.
    bool refuse (int messageRow, const juce::String& detail = {})
    {
        XshowWarningOkCancelBox (messageText (messageRow) + detail);
        return false;
    }
}

XConsole3rdPartyControlManagerScreen::XConsole3rdPartyControlManagerScreen()
{
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, lineColour);
    table.setOutlineThickness (1);

    auto& header = table.getHeader();

    for (const auto& column : columns)
    {
        // Columns from firstHiddenColumn on lose just the visible flag. They keep the flag that
        // lists them in the header's menu, where the user can switch them on.
        const auto columnFlags = column.id >= firstHiddenColumn
                             ? juce::TableHeaderComponent::defaultFlags & ~juce::TableHeaderComponent::visible
                             : juce::TableHeaderComponent::defaultFlags;
        header.addColumn (guiText (column.headingRow), column.id, column.width, column.minimumWidth,
                          column.maximumWidth, columnFlags);
    }

    addAndMakeVisible (table);

    exportButton.setButtonText (guiText (exportTextRow));
    exportButton.addListener (this);
    exportButton.setEnabled (false);
    addAndMakeVisible (exportButton);

    setSize (initialWidth, 530);
}

XConsole3rdPartyControlManagerScreen::~XConsole3rdPartyControlManagerScreen()
{
    exportButton.removeListener (this);
    // The table holds this object as its model, so the pointer is taken back before the members
    // are destroyed.
    table.setModel (nullptr);
}

void XConsole3rdPartyControlManagerScreen::XsetProjectContainer (XProjectContainer* newProject)
{
    project = newProject;
    collectEntries();
}

void XConsole3rdPartyControlManagerScreen::XclearProject()
{
    // The table is not told of the change and may still ask for its former rows until its next
    // update. paintCell and refreshComponentForCell meet such a row with a null check and a log
    // entry.
    project = nullptr;
    entries.clear();
    exportButton.setEnabled (false);
}

void XConsole3rdPartyControlManagerScreen::collectEntries()
{
    // The old pointers go first, so that with a null project the list simply ends up empty.
    entries.clear();

    if (project != nullptr)
        project->XcollectModule3rdPartyControls (entries);

    exportButton.setEnabled (! entries.isEmpty());
    // Makes the table read the row count again and refresh its cell components. The repaint below
    // is for the help text, which differs between an empty and a filled list.
    table.updateContent();
    repaint();
}

//==============================================================================
bool XConsole3rdPartyControlManagerScreen::XcellTextChanged (int row, int column, const juce::String& text)
{
    // Array's operator[] returns null for an index out of range, so a stale row number ends in the
    // check below instead of reading past the list.
    auto* entry = entries[row];

    if (project == nullptr || entry == nullptr || column != nameColumn)
        return false;

    if (text.isEmpty())
        return refuse (emptyNameMessage);

    // An unchanged name counts as accepted and returns before the availability check, which could
    // otherwise meet the element's own name. The project is not called.
    if (text == entry->name)
        return true;

    juce::String forbidden;

    // The check fills in the forbidden characters, which are then shown behind the message.
    if (! XUtility::XcheckForbiddenCharacters (text, forbidden))
        return refuse (forbiddenCharacterMessage, forbidden);

    if (text.length() > XDSP3rdPartyControlList::maximumNameLength)
        return refuse (nameTooLongMessage);

    if (! project->XisModulePresetNameAvailable (entry->deviceComponentID, text))
        return refuse (nameTakenMessage);

    if (! project->XaddModulePreset (entry->XgetEntryKey(), entry->deviceComponentID, entry->moduleComponentID, text))
        return refuse (setNameFailedMessage);

    return true;
}

bool XConsole3rdPartyControlManagerScreen::XcellButtonClicked (int row, int, int)
{
    auto* entry = entries[row];

    if (project == nullptr || entry == nullptr)
        return false;

    // The question is put together while the entry still exists; after XremoveModulePreset the
    // pointer must not be used again.
    const auto question = messageText (removeQuestionMessage) + "\"" + entry->name + "\".\n\n"
                        + messageText (proceedQuestionMessage);

    if (! XshowQuestionYesNoBox (question))
        return false;

    if (! project->XremoveModulePreset (entry->XgetEntryKey(), entry->deviceComponentID, entry->moduleComponentID))
        return refuse (setNameFailedMessage);

    // The removed element is gone with its module's list: the pointers must be collected anew.
    collectEntries();
    return true;
}

void XConsole3rdPartyControlManagerScreen::XexportToExcel()
{
    if (project == nullptr)
        return;

    // The document is prepared and filled before the user is asked for a file. The chosen path
    // matters in the last step alone, so a cancel returns without Xgenerate3rdPartyExcelFile being
    // called.
    if (! XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument (project->XgetName(), project->XgetCompanyName(),
                                                                   project->XgetAuthor()))
        return;

    for (int row = 0; row < entries.size(); ++row)
        XMSExcel3rdPartyDocWriter::XaddControlRow (getExportRow (row));

    const auto target = chooseFileToSave (messageText (chooserTitleMessage),
                                          juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.xlsx");

    // No file chosen: the user cancelled.
    if (target == juce::File())
        return;

    const auto path = target.getFullPathName();

    if (XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile (path))
        XshowInformationBox (messageText (savedMessage) + path);
    else
        XshowInformationBox (messageText (saveFailedMessage));
}

//==============================================================================
bool XConsole3rdPartyControlManagerScreen::startsDevice (int row) const
{
    // For row 0 the index -1 yields null, which counts as a start. Devices are compared by name,
    // so neighbouring rows with equal device names form one group.
    const auto* above = entries[row - 1];
    return above == nullptr || above->deviceName != entries.getUnchecked (row)->deviceName;
}

bool XConsole3rdPartyControlManagerScreen::startsModule (int row) const
{
    // startsDevice is asked first: it is true for row 0, so the entry above is known to exist when
    // its module name is read. It also makes a module of the same name under the next device start
    // afresh.
    return startsDevice (row) || entries[row - 1]->moduleName != entries.getUnchecked (row)->moduleName;
}

juce::String XConsole3rdPartyControlManagerScreen::getCellText (int row, int columnId) const
{
    // There is no range check here, so callers must pass a listed row. paintCell tests the row
    // before it calls, and the export loops over the list's own size.
    const auto& entry = *entries.getUnchecked (row);
    const auto notApplicable = guiText (notApplicableRow);

    switch (columnId)
    {
        case deviceColumn:          return startsDevice (row) ? entry.deviceName : juce::String();
        case itemColumn:            return juce::String (entry.runningNumber);
        case moduleColumn:          return startsModule (row) ? entry.moduleName : juce::String();
        // Channels are stored from 0 and shown from 1: 0 reads "1" and 254 reads "255". From 255
        // on the cell shows the not-applicable text.
        case inputChannelColumn:    return entry.channel <= 254 ? juce::String (entry.channel + 1) : notApplicable;
        // The same shift applies here, but a negative value is the one that means not applicable:
        // 0 reads "1" and -1 reads as the text.
        case bandColumn:            return entry.aux >= 0 ? juce::String (entry.aux + 1) : notApplicable;
        case parameterColumn:       return entry.parameterName;
        case dataTypeColumn:        return ThirdPartyControlTexts::dataType (entry.thirdPartyType);
        case capabilityColumn:      return ThirdPartyControlTexts::capability (entry.moduleTypeOne);
        case controlMaxColumn:      return entry.maximumText;
        case controlMinColumn:      return entry.minimumText;
        case rawMaxColumn:          return juce::String (entry.maximum);
        case rawMinColumn:          return juce::String (entry.minimum);
        case toggleColumn:          return ThirdPartyControlTexts::yesNo (entry.toggle);
        case incrementColumn:       return ThirdPartyControlTexts::yesNo (entry.increment);
        default:                    return {};
    }
}

std::array<juce::String, 15> XConsole3rdPartyControlManagerScreen::getExportRow (int row) const
{
    const auto& entry = *entries.getUnchecked (row);

    // The order is that of the table's columns without the delete column, which gives fifteen
    // texts. Device and module come from getCellText, so repeated names are left empty as they are
    // on screen.
    return { getCellText (row, deviceColumn), getCellText (row, itemColumn), getCellText (row, moduleColumn),
             juce::String (entry.channel + 1), juce::String (entry.aux + 1), entry.parameterName, entry.name,
             getCellText (row, dataTypeColumn), getCellText (row, capabilityColumn), entry.maximumText,
             entry.minimumText, getCellText (row, rawMaxColumn), getCellText (row, rawMinColumn),
             getCellText (row, toggleColumn), getCellText (row, incrementColumn) };
}

//==============================================================================
int XConsole3rdPartyControlManagerScreen::getNumRows()
{
    return entries.size();
}

void XConsole3rdPartyControlManagerScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (selectedRowColour);
    else if (row % 2 == 1)
        g.fillAll (oddRowColour);
}

void XConsole3rdPartyControlManagerScreen::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (entries[row] == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XConsole3rdPartyControlManagerScreen::paintCell: Invalid row number");
        return;
    }

    // The column identifiers run without gaps from 1 to 16, so two comparisons cover them. A new
    // column must stay inside this range or it is logged and not drawn.
    if (columnId < deviceColumn || columnId > incrementColumn)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XConsole3rdPartyControlManagerScreen::paintCell: Invalid Column ID");
        return;
    }

    const auto text = getCellText (row, columnId);

    // Empty text is a normal case: repeated device and module names, and the name and delete
    // cells, which are components.
    if (text.isEmpty())
        return;

    g.setColour (XDialogScreenLook::labelText);
    TextFitting::draw (g, text, { 2, 0, width - 4, height }, columnId == itemColumn ? juce::Justification::centred : juce::Justification::centredLeft);
}

juce::Component* XConsole3rdPartyControlManagerScreen::refreshComponentForCell (int row, int columnId, bool,
                                                                                juce::Component* existing)
{
    // The table hands over ownership of the existing component, which must be either returned or
    // deleted. Holding it here deletes it on each path that does not release it, including the
    // columns that are only painted.
    std::unique_ptr<juce::Component> old (existing);
    auto* entry = entries[row];

    if (entry == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XConsole3rdPartyControlManagerScreen::refreshComponentForCell: Invalid row number");
        return nullptr;
    }

    // A cell made for another row would report that row.
    if (columnId == nameColumn)
    {
        // The cast gives null both when there was no component yet and when it is of another type;
        // either way a new cell is made.
        auto* cell = dynamic_cast<XTextEditorTableComponent*> (old.get());

        if (cell == nullptr || cell->getRow() != row)
        {
            old = std::make_unique<XTextEditorTableComponent> (row, columnId, this);
            cell = static_cast<XTextEditorTableComponent*> (old.get());
        }

        // The text is set on a reused cell too, so a refresh shows the name the entry has now.
        cell->XsetCellText (entry->name);
        return old.release();
    }

    if (columnId == deleteColumn)
    {
        auto* cell = dynamic_cast<XButtonTableComponent*> (old.get());

        if (cell == nullptr || cell->getRow() != row)
        {
            old = std::make_unique<XButtonTableComponent> (row, columnId, this, guiText (deleteTextRow), 0);
            cell = static_cast<XButtonTableComponent*> (old.get());
            cell->XsetButtonColour (juce::Colour (XConsole3rdPartyProtocolListScreen::warningButtonColour));
        }

        return old.release();
    }

    return nullptr;
}

//==============================================================================
juce::String XConsole3rdPartyControlManagerScreen::getHelpText() const
{
    return messageText (entries.isEmpty() ? noElementsMessage : helpMessage);
}

void XConsole3rdPartyControlManagerScreen::paint (juce::Graphics& g)
{
    g.setColour (XDialogScreenLook::labelText);
    // The width leaves 230 free, which keeps the help text clear of the export button, whose left
    // edge is 110 from the right. The text may take three lines.
    TextFitting::draw (g, getHelpText(), { 10, 10, getWidth() - 230, 80 }, juce::Justification::topLeft, 3);
}

void XConsole3rdPartyControlManagerScreen::resized()
{
    exportButton.setBounds (getWidth() - 110, 50, 100, 30);
    // The table starts at 90, where the help text's area ends, and keeps 10 free at the sides and
    // below: at 920 by 530 it is 900 by 430.
    table.setBounds (10, 90, getWidth() - 20, getHeight() - 100);
}

void XConsole3rdPartyControlManagerScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton)
        XexportToExcel();
}
