/*
 * Shows the library's generic protocols as table rows and turns the buttons in those rows into
 * actions. Loading fetches the ids, sorts them and resolves each one to a definition pointer; the
 * table model methods then read these pointers by row number. A button cell calls back with its
 * row and tag, which picks the selected protocol and either tells the listeners or starts a
 * deletion. Since the rows point straight at library objects, a deletion has to be followed by a
 * clear and a reload before the table is used again.
 */
#include "gui/editors/XConsole3rdPartyProtocolListScreen.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XMessageBoxPresenter.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "model/XDefinitionLibraryManager.h"

XConsole3rdPartyProtocolListScreen::XConsole3rdPartyProtocolListScreen()
{
    hint.setText ("The following is a list of available protocol.\n"
                  "Some are system defined protocol and some are user defined local protocol.",
                  juce::dontSendNotification);
    hint.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (hint);

    createButton.addListener (this);
    addAndMakeVisible (createButton);

    const std::pair<const char*, int> columns[] = {
        { "ID", 70 }, { "Name", 180 }, { "Description", 220 }, { "Manufacturer", 120 }, { "Type", 110 },
        { "Edit", 80 }, { "Create Local Copy", 110 }, { "Delete", 70 }
    };

    // Column ids start at 1 because JUCE does not accept 0, and they have to match the Column
    // enum. The array order therefore matters: "Name" at index 1 gets id 2, which is nameColumn.
    for (int i = 0; i < 8; ++i)
        table.getHeader().addColumn (columns[i].first, i + 1, columns[i].second, 30, -1,
                                     juce::TableHeaderComponent::notSortable);

    table.setRowHeight (26);
    table.setModel (this);
    addAndMakeVisible (table);
}

XConsole3rdPartyProtocolListScreen::~XConsole3rdPartyProtocolListScreen()
{
    // The table keeps a plain pointer to this object as its model, so it is taken back while the
    // screen is still whole.
    table.setModel (nullptr);
}

void XConsole3rdPartyProtocolListScreen::XloadProtocolList()
{
    ids.clear();
    rows.clear();

    auto& library = XDefinitionLibraryManager::XgetInstance();
    ids = library.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindGenericProtocol);
    ids.sort();

    // An id that does not resolve to a generic protocol gets no row, so positions in ids and rows
    // can differ. With ids 3, 4 and 9 where 4 fails, row 1 is protocol 9; use rows, not ids, to
    // find a row's protocol.
    for (int id : ids)
        if (auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (library.XgetDefinition (id)))
            rows.add (protocol);

    // Updating re-reads the row count and refreshes the button cells; the repaint also renews the
    // drawn text when the count stayed the same.
    table.updateContent();
    table.repaint();
}

void XConsole3rdPartyProtocolListScreen::xclearProtocolList()
{
    ids.clear();
    rows.clear();
    table.updateContent();
}

void XConsole3rdPartyProtocolListScreen::XaddDialogScreenListener (XDialogScreenListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XConsole3rdPartyProtocolListScreen::XremoveDialogScreenListener (XDialogScreenListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void XConsole3rdPartyProtocolListScreen::report (int action)
{
    // Counting down lets a listener remove itself during the call without another being skipped.
    // juce::Array answers an index past its end with null, which the check below catches.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->XdialogScreenAction (action);
}

//==============================================================================
bool XConsole3rdPartyProtocolListScreen::XcellButtonClicked (int row, int, int tag)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return true;

    // Set before any report, so that a listener can call XgetSelectedProtocol from inside its
    // callback.
    selected = rows[row];

    if (tag == detailsKind)
        report (viewAction);
    else if (tag == editKind)
        report (editAction);
    else if (tag == deleteKind)
        deleteProtocol (*rows[row]);

    return true;
}

void XConsole3rdPartyProtocolListScreen::deleteProtocol (const XGenericProtocolDefinition& protocol)
{
    const auto question = "Are you sure you want to delete custom protocol \"" + protocol.XgetName()
                        + " (" + juce::String (protocol.XgetID()) + ")\"";

    if (! XshowQuestionOkCancelBox (question))
        return;

    auto& library = XDefinitionLibraryManager::XgetInstance();
    // This is the last use of the protocol reference, which belongs to the library; the lines
    // below must not touch it again.
    library.XremoveDefinition (protocol.XgetID(), XDefinitionLibraryManager::XkindGenericProtocol);

    // The file keeps the protocol otherwise, and it would come back at the next start.
    if (! library.XupdateCustomGenericProtocolXML())
        XshowWarningOkCancelBox ("Error saving custom XML file");

    // The selection was set to this very protocol when its button was pressed, so it has to go
    // together with the row.
    selected = nullptr;
    xclearProtocolList();
    XloadProtocolList();
}

void XConsole3rdPartyProtocolListScreen::buttonClicked (juce::Button* button)
{
    if (button != &createButton)
        return;

    // Clears an earlier row's selection, so that listeners find null for a new protocol.
    selected = nullptr;
    report (createAction);
}

//==============================================================================
int XConsole3rdPartyProtocolListScreen::getNumRows()
{
    return juce::jmin (ids.size(), rows.size());
}

void XConsole3rdPartyProtocolListScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool isSelected)
{
    if (isSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (oddRowColour));
}

void XConsole3rdPartyProtocolListScreen::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    const auto& protocol = *rows[row];
    juce::String text;

    switch (column)
    {
        case idColumn:           text = juce::String (protocol.XgetID()); break;
        case nameColumn:         text = protocol.XgetName(); break;
        case descriptionColumn:  text = protocol.XgetDescription(); break;
        case manufacturerColumn: text = protocol.XgetManufacturer(); break;
        case typeColumn:
            // The row background is painted before the cells, so this tint also covers the
            // selection colour in the type column.
            if (protocol.XisCustom())
                g.fillAll (juce::Colour (customRowColour));

            text = protocol.XisCustom() ? "Custom Defined" : "System Defined";
            break;
        default:
            // Shows only where no button lies on the cell.
            g.setColour (juce::Colours::black);
            TextFitting::draw (g, "N/A", { 0, 0, width, height }, juce::Justification::centred);
            return;
    }

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (13.0f));
    TextFitting::draw (g, text, { 2, 0, width - 4, height }, juce::Justification::centredLeft);
}

juce::Component* XConsole3rdPartyProtocolListScreen::refreshComponentForCell (int row, int column, bool,
                                                                              juce::Component* existing)
{
    // The table hands over ownership of the existing component: it must be either returned or
    // deleted. From here on the unique_ptr deletes it on each path that does not release it.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
    {
        delete existing;
        return nullptr;
    }

    const bool custom = rows[row]->XisCustom();
    std::unique_ptr<juce::Component> old (existing);

    if (column == detailsColumn)
    {
        // A cell made for another row would report that row.
        auto* cell = dynamic_cast<XButtonTableComponent*> (old.get());

        if (cell == nullptr || cell->getRow() != row)
        {
            old = std::make_unique<XButtonTableComponent> (row, column, this, "Details", detailsKind);
            cell = static_cast<XButtonTableComponent*> (old.get());
        }

        // Set on each refresh, because a reused cell keeps its row number while a reload may have
        // put another protocol there.
        cell->XgetCellComponent()->setEnabled (! custom);
        return old.release();
    }

    // Edit and delete cells are built anew on each refresh, since their caption or presence
    // depends on whether the row's protocol is custom.
    if (column == editColumn)
        return new XButtonTableComponent (row, column, this, custom ? "Edit" : "Create Copy", editKind);

    if (column == deleteColumn && custom)
    {
        auto* cell = new XButtonTableComponent (row, column, this, "Delete", deleteKind);
        cell->XsetButtonColour (juce::Colour (warningButtonColour));
        return cell;
    }

    // A null result leaves the cell to paintCell. Among the button columns this happens just for
    // "Delete" on a shipped protocol, which then reads "N/A".
    return nullptr;
}

void XConsole3rdPartyProtocolListScreen::resized()
{
    // The hint ends at width - 110, exactly where the button begins, and the table starts at 60,
    // where the hint ends.
    hint.setBounds (10, 10, getWidth() - 120, 50);
    createButton.setBounds (getWidth() - 110, 20, 100, 30);
    table.setBounds (10, 60, getWidth() - 20, getHeight() - 70);
}
