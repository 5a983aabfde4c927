/*
 * Tests the editor that lists a project's published parameters, and the helper that makes names
 * and range texts for it. Entries are children of a container; the table reads, sorts, renames and
 * deletes them, and each entry's identity leads to the device, module and parameter texts shown in
 * its row. When the list changes size, the table tells the editor, which resizes the canvas.
 * Controls dropped from a panel become entries if they may be published and their parameter is not
 * listed yet. Entries a test adds directly appear only when the editor is opened afterwards or the
 * table is refreshed.
 */
#include "ListTableTestSupport.h"
#include "XLogCapture.h"
#include "XRecordingGUIComponentListener.h"
#include "XScopedDefinitionLibraries.h"

#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "gui/canvas/XGUIDragableComponent.h"
#include "gui/editors/ThirdPartyEntryTexts.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    using Table = XSM3rdPartyControlTable;

    constexpr int listTypeID = 130016;
    constexpr int entryTypeID = 78105;
    constexpr juce::uint16 eqModule = 3, mixerModule = 4;
    constexpr juce::uint8 noInputChannel = 255;

    // Builds the identity of a parameter on the environment's device. Input channel and band count
    // from 0 here while the table shows them from 1, and 255 stands for no input channel.
    std::unique_ptr<XDSPTavrinParameterID> identityOf (juce::uint16 module, juce::uint8 parameter,
                                                       juce::uint8 inputChannel = 0, juce::uint8 band = 0)
    {
        auto identity = std::make_unique<XDSPTavrinParameterID>();
        identity->XsetDevicePermID (ListTableEnvironment::deviceID);
        identity->XsetComponentID (module);
        // This name differs from the one the device gives the module, "MODULE_3" against "Input
        // EQ", so a row or entry name showing the latter got it from the device.
        identity->XsetModuleName ("MODULE_" + juce::String (module));
        identity->XsetModType (3);
        identity->XsetChannelID (inputChannel);
        identity->XsetAuxID (band);
        identity->XsetParamID (parameter);
        return identity;
    }

    // The base environment supplies the device and project before the list is created in them.
    // Tests add entries first and then call open(); table(), names() and row() use the editor and
    // need it to exist.
    class ThirdPartyControlEditor : public ::testing::Test, protected ListTableEnvironment
    {
    protected:
        ThirdPartyControlEditor()
        {
            device->addModule (eqModule, "Input EQ");
            device->addModule (mixerModule, "Main Mixer");
            // The first pair of numbers is the control range shown with the unit, the second the
            // raw data range.
            device->addParameter (eqModule, 2, { "Gain", -80.0, 10.5, 0, 905, "dB" });
            device->addParameter (eqModule, 5, { "Mute", 0.0, 1.0, 0, 1, "" });
            device->addParameter (mixerModule, 1, { "Level", -60.0, 0.0, -600, 0, "dB" });
        }

        // The list owns the entry. The returned pointer is valid as long as the entry stays in the
        // list, so a test that deletes rows must not use it afterwards.
        XProjectThirdPartyControlComponent* add (const juce::String& name, juce::uint16 module, juce::uint8 parameter,
                                                 juce::uint8 inputChannel = 0, juce::uint8 band = 0)
        {
            auto entry = createObjectAs<XProjectThirdPartyControlComponent> (entryTypeID, list.get());
            entry->XsetName (name);
            entry->XsetParameterID (*identityOf (module, parameter, inputChannel, band));
            auto* added = entry.get();
            list->XaddChild (std::move (entry));
            return added;
        }

        // Builds a new editor over the current list and replaces any earlier one, so references
        // taken from table() before a second call no longer hold.
        XSM3rdPartyControlEditor& open()
        {
            editor = std::make_unique<XSM3rdPartyControlEditor> (list.get());
            return *editor;
        }

        Table& table()      { return editor->getTable(); }

        // Gives the names in the order the table shows them, which depends on the active sort and
        // need not be the container's child order.
        juce::StringArray names()
        {
            juce::StringArray listed;

            for (auto* entry : table().getEntries())
                listed.add (entry->XgetName());

            return listed;
        }

        // Column IDs start at 1 and the returned array at 0, so a column's text is at its ID minus
        // 1.
        juce::StringArray row (int index)
        {
            juce::StringArray cells;

            for (int column = Table::itemColumn; column <= Table::deleteColumn; ++column)
                cells.add (table().getCellText (index, column));

            return cells;
        }

        // Declared before the editor, so the editor is destroyed while the list it shows still
        // exists.
        std::unique_ptr<XProjectThirdPartyControlContainer> list {
            createObjectAs<XProjectThirdPartyControlContainer> (listTypeID, &project) };
        std::unique_ptr<XSM3rdPartyControlEditor> editor;
    };
}

//==============================================================================
TEST_F (ThirdPartyControlEditor, TheTableHasTenColumnsUnderTheHelpTextAndTheSortButtons)
{
    open();

    struct Column { int heading, width, minimum; };
    const Column expected[] { { 506, 40, 20 }, { 484, 170, 40 }, { 546, 150, 40 }, { 547, 150, 40 }, { 548, 60, 40 },
                              { 549, 60, 40 }, { 550, 60, 40 }, { 705, 100, 40 }, { 706, 100, 40 }, { 89, 40, 40 } };
    auto& header = table().getTable().getHeader();
    // The loop below reads one expected entry per column ID, so a different number of columns has
    // to end the test here.
    ASSERT_EQ (header.getNumColumns (true), 10);

    for (int id = 1; id <= 10; ++id)
    {
        const auto& column = expected[id - 1];
        EXPECT_EQ (header.getColumnName (id), "GUI row " + juce::String (column.heading)) << "column " << id;
        EXPECT_EQ (header.getColumnWidth (id), column.width) << "column " << id;
        // A width of 5 is under every minimum, so the header has to clamp it, to 20 for the first
        // column and 40 for the others.
        header.setColumnWidth (id, 5);
        EXPECT_EQ (header.getColumnWidth (id), column.minimum) << "column " << id;
    }

    // Only the delete column has a maximum.
    header.setColumnWidth (Table::deleteColumn, 90);
    header.setColumnWidth (Table::dataRangeColumn, 300);
    EXPECT_EQ (header.getColumnWidth (Table::deleteColumn), 40);
    EXPECT_EQ (header.getColumnWidth (Table::dataRangeColumn), 300);

    EXPECT_EQ (table().getHelpLabel().getText(), "message row 269");
    EXPECT_EQ (table().getHelpLabel().getBounds(), juce::Rectangle<int> (0, 0, 950, 80));
    EXPECT_EQ (table().getHelpLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0xFFEAEAEA));
    EXPECT_EQ (table().getSortByNameButton().getButtonText(), "GUI row 709");
    EXPECT_EQ (table().getSortByNameButton().getBounds(), juce::Rectangle<int> (0, 60, 100, 20));
    EXPECT_EQ (table().getOtherSortButton().getButtonText(), "GUI row 711");
    // Both sort buttons lie over the lowest 20 pixels of the help label, from y 60 to 80, where
    // the table begins.
    EXPECT_EQ (table().getOtherSortButton().getBounds(), juce::Rectangle<int> (100, 60, 100, 20));
    EXPECT_EQ (table().getTable().findColour (juce::ListBox::outlineColourId), juce::Colour (0xFF808080));
    EXPECT_EQ (table().getTable().getRowHeight(), 22);
}

TEST_F (ThirdPartyControlEditor, SortByNameIsActiveAtFirstAndTheButtonsSwitchOrderAndColours)
{
    // Children are added as Zone, Alpha, Mid. Sorting by name gives Alpha, Mid, Zone and sorting
    // by device gives Alpha, Zone, Mid, so the three orders can be told apart.
    add ("Zone", mixerModule, 1);
    // Released first and then passed on as a pointer to the base type: the project ends up owning
    // the device, and the reference serves for the calls in between.
    auto& other = *createObjectAs<XFakeParameterDirectoryDevice> (compactDeviceTypeID, &project).release();
    other.XsetComponentID (3);
    project.XaddChild (std::unique_ptr<XBaseObject> (&other));
    auto* early = add ("Alpha", eqModule, 2);
    auto identity = identityOf (eqModule, 5);
    // Moves the entry to the second device. ID 3 is lower than the environment's device ID, so
    // this entry leads when sorting by device.
    identity->XsetDevicePermID (3);
    early->XsetParameterID (*identity);
    add ("Mid", eqModule, 5);
    open();

    const auto colourOf = [] (juce::TextButton& button) { return button.findColour (juce::TextButton::buttonColourId); };

    EXPECT_EQ (colourOf (table().getSortByNameButton()), juce::Colour (0xFF808080));
    EXPECT_EQ (colourOf (table().getOtherSortButton()), juce::Colour (0xFFD3D3D3));
    EXPECT_EQ (names(), juce::StringArray ({ "Alpha", "Mid", "Zone" }));

    table().getOtherSortButton().triggerClick();
    pumpFor (20);
    // The darker grey marks the active order, so both buttons have to change with each switch.
    EXPECT_EQ (colourOf (table().getSortByNameButton()), juce::Colour (0xFFD3D3D3));
    EXPECT_EQ (colourOf (table().getOtherSortButton()), juce::Colour (0xFF808080));
    EXPECT_EQ (names(), juce::StringArray ({ "Alpha", "Zone", "Mid" })) << "device 3 first, then device 7 in child order";

    table().getSortByNameButton().triggerClick();
    pumpFor (20);
    EXPECT_EQ (colourOf (table().getSortByNameButton()), juce::Colour (0xFF808080));
    EXPECT_EQ (names(), juce::StringArray ({ "Alpha", "Mid", "Zone" }));
}

TEST_F (ThirdPartyControlEditor, ARowShowsWhereItsParameterLivesAndItsRanges)
{
    // Input channel 2 and band 1 appear as 3 and 2, since both columns count from 1.
    add ("Stage Gain", eqModule, 2, 2, 1);
    add ("Master", mixerModule, 1, noInputChannel, 0);
    open();

    EXPECT_EQ (row (0), juce::StringArray ({ "1", "Master", "Stage Rack", "Main Mixer", "GUI row 551", "1", "Level",
                                              "-60dB : 0dB", "-600 : 0", "" }))
        << "no input channel reads N/A";
    EXPECT_EQ (row (1), juce::StringArray ({ "2", "Stage Gain", "Stage Rack", "Input EQ", "3", "2", "Gain",
                                              "-80dB : 10.5dB", "0 : 905", "" }));
    // Two entries fill rows 0 and 1. Asking for a row past the end gives empty texts in every
    // column.
    EXPECT_EQ (row (2), juce::StringArray ({ "", "", "", "", "", "", "", "", "", "" }));

    // The name and delete columns hold components of their own, which is why the row texts above
    // say nothing about the button and it is checked here.
    auto* name = cellOf<XTextEditorTableComponent> (table(), 1, Table::nameColumn);
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (name->XgetCellComponent())->getText(), "Stage Gain");
    auto* remove = cellOf<XButtonTableComponent> (table(), 1, Table::deleteColumn);
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (dynamic_cast<juce::Button*> (remove->XgetCellComponent())->getButtonText(), "GUI row 89");
}

TEST_F (ThirdPartyControlEditor, RowsAreLightBlueWhenSelectedAndLightGreyWhenOdd)
{
    for (int i = 0; i < 4; ++i)
        add ("Entry " + juce::String (i), eqModule, (juce::uint8) (10 + i));

    open();
    // Row 2 is even and would not be filled by itself, so its colour can only come from the
    // selection.
    table().getTable().selectRow (2);
    // The first four columns end at 510, and the grid line is painted on a cell's last pixel.
    // Position 511 is just inside the fifth column and clear of that line.
    const int insideInputChannel = 40 + 170 + 150 + 150 + 1;

    EXPECT_EQ (rowPixel (table(), 1, insideInputChannel), juce::Colour (0xFFEEEEEE));
    EXPECT_EQ (rowPixel (table(), 2, insideInputChannel), juce::Colour (0xFFADD8E6));
    EXPECT_EQ (rowPixel (table(), 3, insideInputChannel), juce::Colour (0xFFEEEEEE));
    EXPECT_NE (rowPixel (table(), 0, insideInputChannel), juce::Colour (0xFFEEEEEE)) << "even rows are not filled";
    EXPECT_NE (rowPixel (table(), 0, insideInputChannel), juce::Colour (0xFFADD8E6));
}

TEST_F (ThirdPartyControlEditor, TheTableAndTheCanvasGrowWithTheEntriesButNotBelowTheMinimumHeight)
{
    add ("One", eqModule, 1);
    add ("Two", eqModule, 2);
    auto& shown = open();

    // The height is 80 for the help text, 30 for the table beyond its rows and 22 per entry: 80 +
    // 30 + 2 * 22 = 154.
    EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (0, 0, 950, 154));
    EXPECT_EQ (table().getTable().getBounds(), juce::Rectangle<int> (0, 80, 950, 74));
    EXPECT_EQ (list->XgetContainerWidth(), 950);
    EXPECT_EQ (list->XgetContainerHeight(), 400) << "two entries: the canvas stays 400 high";
    EXPECT_EQ (shown.getCanvasHeight(), 400);

    // Below the table the editor is plain light grey, also once it is made editable again.
    shown.XsetEditable (true);
    shown.XsetModifiable (true);
    // The table ends at y 154, so a pixel at y 300 belongs to the editor's own background.
    EXPECT_EQ (shown.createComponentSnapshot ({ 500, 300, 1, 1 }).getPixelAt (0, 0), juce::Colour (0xFFEAEAEA));

    for (int i = 3; i <= 10; ++i)
        add ("Entry " + juce::String (i), eqModule, (juce::uint8) (10 + i));

    shown.XupdateEditorSize();
    table().XrefreshControlList();
    // Ten entries need 80 + 30 + 220 = 330, still under the minimum of 400, so the table grows
    // while the canvas keeps its height.
    EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (0, 0, 950, 330));
    EXPECT_EQ (table().getTable().getBounds(), juce::Rectangle<int> (0, 80, 950, 250));
    EXPECT_EQ (list->XgetContainerHeight(), 400);

    // Lowering the minimum takes effect at once: the canvas shrinks to the 330 the table needs.
    shown.XsetMinimumHeight (200);
    EXPECT_EQ (list->XgetContainerHeight(), 330);

    for (int i = 11; i <= 20; ++i)
        add ("Entry " + juce::String (i), eqModule, (juce::uint8) (10 + i));

    // Only the table is refreshed this time. The canvas can reach 80 + 30 + 440 = 550 only if the
    // editor is notified.
    table().XrefreshControlList();
    EXPECT_EQ (list->XgetContainerHeight(), 550) << "the table tells the editor it grew";
    EXPECT_EQ (shown.getCanvasHeight(), 550);
}

TEST_F (ThirdPartyControlEditor, RenamesAreCheckedInOrderBeforeTheContainerIsAsked)
{
    auto* gain = add ("Gain", eqModule, 2);
    add ("Level", mixerModule, 1);
    open();
    const auto thirtyTwo = juce::String::repeatedString ("N", 32);

    // Each refused text breaks a single rule, so its message shows which check caught it. The
    // forbidden characters found are appended to row 154, as in =" for a=b"c.
    struct Case { juce::String text; bool accepted; const char* message; juce::String nameAfter; };

    for (const auto& c : { Case { "", false, "message row 90", "Gain" },
                           Case { "Gain", true, "", "Gain" },
                           Case { "Stage Gain", false, "message row 154 ", "Gain" },
                           Case { "a=b\"c", false, "message row 154=\"", "Gain" },
                           Case { thirtyTwo + "N", false, "message row 280", "Gain" },
                           Case { "Level", false, "message row 275", "Gain" },
                           Case { "LEVEL", false, "message row 275", "Gain" },
                           Case { thirtyTwo, true, "", thirtyTwo } })
    {
        boxes.shown.clear();
        // Looked up again in every round, because an accepted rename sorts the list anew and can
        // move the entry to another row.
        const int row = table().getEntries().indexOf (gain);
        ASSERT_GE (row, 0);

        EXPECT_EQ (table().XcellTextChanged (row, Table::nameColumn, c.text), c.accepted) << c.text;
        EXPECT_EQ (shownMessages().joinIntoString ("|"), c.message) << c.text;
        EXPECT_EQ (gain->XgetName(), c.nameAfter) << c.text;
    }

    EXPECT_FALSE (table().XcellTextChanged (5, Table::nameColumn, "Other")) << "no such row";
}

TEST_F (ThirdPartyControlEditor, ARefusedNameCellShowsItsOldTextAgain)
{
    add ("Gain", eqModule, 2);
    add ("Level", mixerModule, 1);
    open();

    auto* cell = cellOf<XTextEditorTableComponent> (table(), 0, Table::nameColumn);
    ASSERT_NE (cell, nullptr);
    // Goes through the cell's own editor instead of calling the table, because putting the old
    // text back is the cell's part after a refusal.
    auto& cellEditor = commitText (*cell, "Level");

    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 275"));
    EXPECT_EQ (cellEditor.getText(), "Gain");
    EXPECT_EQ (names(), juce::StringArray ({ "Gain", "Level" }));
}

TEST_F (ThirdPartyControlEditor, ARenameResortsByNameAndTheCellThenShowsTheEntryNowInItsRow)
{
    add ("Bass", eqModule, 2);
    add ("Level", mixerModule, 1);
    open();
    RecordingListListener listener;
    table().XaddListResizedListener (&listener);

    auto* cell = cellOf<XTextEditorTableComponent> (table(), 0, Table::nameColumn);
    ASSERT_NE (cell, nullptr);
    auto& cellEditor = commitText (*cell, "Treble");

    // "Treble" sorts after "Level", so the renamed entry moves to row 1 while the cell being
    // edited stays in row 0.
    EXPECT_EQ (names(), juce::StringArray ({ "Level", "Treble" }));
    // A rename has to notify the size listeners once, although the number of rows is the same.
    EXPECT_EQ (listener.sizes.size(), 1);
    EXPECT_EQ (cellEditor.getText(), "Level") << "row 0 lists the other entry now";

    // The cell keeps what it shows: Escape brings back "Level", not the name typed before.
    cellEditor.setText ("Lev");
    cellEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (20);
    EXPECT_EQ (cellEditor.getText(), "Level");
    EXPECT_TRUE (boxes.shown.empty());

    table().XremoveListResizedListener (&listener);
}

TEST_F (ThirdPartyControlEditor, SortedByDeviceARenameKeepsTheOrder)
{
    add ("Bass", eqModule, 2);
    add ("Level", mixerModule, 1);
    open();
    table().getOtherSortButton().triggerClick();
    pumpFor (20);

    // Both entries belong to one device and keep their child order. Sorting by name would have put
    // "Level" first.
    EXPECT_TRUE (table().XcellTextChanged (0, Table::nameColumn, "Treble"));
    EXPECT_EQ (names(), juce::StringArray ({ "Treble", "Level" }));
}

TEST_F (ThirdPartyControlEditor, DeleteAsksWithTheQuotedNameAndOnlyYesRemoves)
{
    add ("Gain", eqModule, 2);
    add ("Level", mixerModule, 1);
    auto& shown = open();
    RecordingListListener listener;
    table().XaddListResizedListener (&listener);

    // One answer is queued, a no for the first question. The second call finds the queue empty and
    // relies on the presenter answering yes.
    boxes.answers = { false };
    // False covers both a declined question and a row that does not exist; an accepted deletion
    // returns true.
    EXPECT_FALSE (table().XcellButtonClicked (1, Table::deleteColumn, 0));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "message row 185\"Level\".\n\nmessage row 36");
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    EXPECT_EQ (list->XgetChildCount(), 2);

    EXPECT_TRUE (table().XcellButtonClicked (1, Table::deleteColumn, 0));
    EXPECT_EQ (names(), juce::StringArray ("Gain"));
    EXPECT_EQ (list->XgetChildCount(), 1);
    // One entry is left: 80 + 30 + 22 = 132.
    EXPECT_EQ (table().getBounds().getHeight(), 132);
    // The declined deletion must not have notified anyone, so the single size recorded belongs to
    // the second call.
    ASSERT_EQ (listener.sizes.size(), 1);
    EXPECT_EQ (listener.sizes[0], juce::Point<int> (950, 132));
    EXPECT_EQ (shown.getCanvasHeight(), 400);

    // The last argument is the button's tag, and only 0 deletes. Any entry removed here would show
    // in the child count below.
    EXPECT_TRUE (table().XcellButtonClicked (0, Table::deleteColumn, 3)) << "another tag does nothing";
    EXPECT_FALSE (table().XcellButtonClicked (4, Table::deleteColumn, 0)) << "no such row";
    EXPECT_EQ (list->XgetChildCount(), 1);
    table().XremoveListResizedListener (&listener);
}

TEST_F (ThirdPartyControlEditor, TheDeleteButtonOfTheLastRowRemovesItsEntry)
{
    add ("Gain", eqModule, 2);
    add ("Level", mixerModule, 1);
    open();

    auto* cell = cellOf<XButtonTableComponent> (table(), 1, Table::deleteColumn);
    ASSERT_NE (cell, nullptr);
    // The click removes the very row its button sits in, so the cell may be gone once the loop has
    // run. Nothing after this point uses the pointer.
    dynamic_cast<juce::Button*> (cell->XgetCellComponent())->triggerClick();
    pumpFor (50);

    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 185\"Level\".\n\nmessage row 36"));
    EXPECT_EQ (names(), juce::StringArray ("Gain"));
}

TEST_F (ThirdPartyControlEditor, ThePaintOfAMissingRowIsLoggedAndDrawsOnlyTheGrid)
{
    add ("Gain", eqModule, 2);
    open();
    XLogCapture log (1);
    // The image starts fully transparent, so every pixel with colour in it was painted by the
    // cell.
    juce::Image image (juce::Image::ARGB, 60, 22, true);
    juce::Graphics g (image);

    table().paintCell (g, 3, Table::moduleColumn, 60, 22, false);

    EXPECT_TRUE (log.hasMessage ("XSM3rdPartyControlTable::paintCell: Invalid row number"));
    // The grid line takes the last pixel column, x 59 of a cell 60 wide, and is drawn even without
    // an entry. The inside has to stay transparent.
    EXPECT_EQ (image.getPixelAt (59, 5), juce::Colour (0xFF808080));
    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);

    // The row exists this time, but the delete column holds a button and has no text to paint, so
    // it is reported as an invalid column.
    table().paintCell (g, 0, Table::deleteColumn, 60, 22, false);
    EXPECT_TRUE (log.hasMessage ("XSM3rdPartyControlTable::paintCell: Invalid Column ID"));
}

TEST_F (ThirdPartyControlEditor, AnEditorOfAnotherContainerShowsNoTable)
{
    // A container of another type. The editor must still be constructible and its table usable,
    // only not shown and without entries.
    auto other = createObjectAs<XBaseContainer> (130017, &project);
    ASSERT_NE (other, nullptr);
    XSM3rdPartyControlEditor foreign (other.get());

    EXPECT_FALSE (foreign.getTable().isVisible() && foreign.getTable().getParentComponent() == &foreign);
    EXPECT_EQ (foreign.getTable().getEntries().size(), 0);
}

//==============================================================================
// New entries are made from a name the rules of a rename allow.

TEST (ThirdPartyEntryTexts, NamesANewEntryByModuleParameterAndInputChannel)
{
    // An inputChannel of -1 stands for none, and any other is written plus 1.
    struct Case { const char* name; juce::String module, parameter; int inputChannel; juce::String expected; };

    const Case cases[]
    {
        { "input channel 0 counts from 1", "M", "P", 0, "M_P_1" },
        { "no input channel ends after the parameter", "Main Mixer", "Level", -1, "Main_Mixer_Level" },
        { "blanks, equals and quotes become underscores", "EQ \"A\"", "Gain=dB", 4, "EQ__A__Gain_dB_5" },
        { "cut to 32 characters", juce::String::repeatedString ("m", 30), "Gain", 11,
          juce::String::repeatedString ("m", 30) + "_G" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ThirdPartyEntryTexts::makeEntryName (c.module, c.parameter, c.inputChannel, 32), c.expected) << c.name;
}

TEST (ThirdPartyEntryTexts, WritesRangeLimitsWithUpToSixSignificantDigits)
{
    // The cases cover a whole number without decimals, a short fraction, rounding at six digits,
    // and the switch to exponent form once the number needs more than six digits.
    EXPECT_EQ (ThirdPartyEntryTexts::formatReal (-80.0), "-80");
    EXPECT_EQ (ThirdPartyEntryTexts::formatReal (0.25), "0.25");
    EXPECT_EQ (ThirdPartyEntryTexts::formatReal (1.0 / 3.0), "0.333333");
    EXPECT_EQ (ThirdPartyEntryTexts::formatReal (1234567.0), "1.23457e+06");
}

//==============================================================================
// Drops of control elements from a device's control panel.

namespace
{
    constexpr int dialTypeID = 112000;          // a control that may be published
    constexpr int rackDialTypeID = 112001;      // DRAVIK_ONLY
    constexpr int undefinedDialTypeID = 112002; // no definition

    // Adds a source panel to the editor fixture. dragged() puts a bound control and its view on
    // the panel, and drop() hands such views to the editor as one drag. The definitions decide
    // which control types may be published.
    class ThirdPartyControlDrops : public ThirdPartyControlEditor
    {
    protected:
        ThirdPartyControlDrops()
        {
            // The editor is opened on an empty list. Entries a test adds afterwards need an
            // explicit refresh to appear in the table.
            open();
            panel.setSize (300, 300);
        }

        ~ThirdPartyControlDrops() override
        {
            // The views hold plain pointers to the controls, so they have to go first.
            views.clear();
            controls.clear();
        }

        /** A control on a panel, bound to the parameter, and its canvas component as dragged. */
        XGUIComponent* dragged (int typeID, std::unique_ptr<XDSPTavrinParameterID> identity)
        {
            // The array owns the control and the view is owned by its own array; the panel only
            // displays it. What a test gets back is a borrowed pointer.
            auto* control = controls.add (createObjectAs<XControlBaseComponent> (typeID).release());

            // A null identity leaves the control unbound, which one test uses for a control
            // without a parameter.
            if (identity != nullptr)
            {
                std::unique_ptr<XDSPParameterID> binding (identity.release());
                // An ASSERT would not compile here, as it returns without a value and this
                // function returns a pointer.
                EXPECT_TRUE (control->XupdateDSPParameterCache (binding));
            }

            auto* view = views.add (new XGUIDragableComponent (control));
            view->XaddGUIComponentListener (&panelListener);
            panel.addAndMakeVisible (view);
            return view;
        }

        void drop (juce::Array<XGUIComponent*> components)
        {
            // The drag details carry the address of this list and not a copy, so it is kept in a
            // member that outlives the call.
            draggedList = components;
            const auto details = dropOf (7, &draggedList, panel);
            // Asks for interest before dropping, in the order a drag takes. A refusal ends the
            // helper without a drop.
            ASSERT_TRUE (editor->isInterestedInDragSource (details));
            editor->itemDropped (details);
        }

        XScopedDefinitionLibraries libraries { "TavrinControlComponentConf_xml",
            "<DEFINITION ID=\"112000\" NAME=\"Dial\" DESC=\"Dial\"></DEFINITION>\n"
            "<DEFINITION ID=\"112001\" NAME=\"RackDial\" DESC=\"Rack Dial\" DRAVIK_ONLY=\"TRUE\"></DEFINITION>" };
        juce::StringArray journal;
        XRecordingGUIComponentListener panelListener { "panel", journal };
        juce::Component panel;
        // Declared ahead of the views, and the listener before both, so destruction in reverse
        // order also takes the views first.
        juce::OwnedArray<XControlBaseComponent> controls;
        juce::OwnedArray<XGUIDragableComponent> views;
        juce::Array<XGUIComponent*> draggedList;
    };
}

TEST_F (ThirdPartyControlDrops, AControlOnModuleMParameterPInputChannel0BecomesEntryM_P_1)
{
    // Band 3 is kept in the entry's identity but has no place in its name, which is made of
    // module, parameter and input channel 0 written as 1.
    drop ({ dragged (dialTypeID, identityOf (eqModule, 2, 0, 3)) });

    ASSERT_EQ (names(), juce::StringArray ("Input_EQ_Gain_1"));
    auto* entry = table().getEntries()[0];
    EXPECT_TRUE (entry->XgetParameterID().XisEqual (*identityOf (eqModule, 2, 0, 3)));
    EXPECT_EQ (entry->XgetComponentID(), 1) << "the container gave it an identifier";
    EXPECT_TRUE (boxes.shown.empty());
    // The view is deselected on the panel it came from, so the source does not keep a selection
    // after the drop.
    EXPECT_TRUE (journal.contains ("panel deselect"));
    EXPECT_EQ (table().getBounds().getHeight(), 132);
}

TEST_F (ThirdPartyControlDrops, AControlWithoutInputChannelIsNamedAfterModuleAndParameter)
{
    drop ({ dragged (dialTypeID, identityOf (mixerModule, 1, noInputChannel)) });

    EXPECT_EQ (names(), juce::StringArray ("Main_Mixer_Level"));
    EXPECT_EQ (row (0)[Table::inputChannelColumn - 1], "GUI row 551");
}

TEST_F (ThirdPartyControlDrops, AnAlreadyPublishedParameterIsRefusedWithOneWarning)
{
    add ("Gain", eqModule, 2);
    table().XrefreshControlList();

    // The existing entry is called "Gain" and the dropped one would be "Input_EQ_Gain_1". The
    // names do not clash, so the refusal rests on the parameter alone.
    drop ({ dragged (dialTypeID, identityOf (eqModule, 2)) });

    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 271\nmessage row 227"));
    EXPECT_EQ (list->XgetChildCount(), 1);
}

TEST_F (ThirdPartyControlDrops, ControlsThatCannotBePublishedAreListedInOneWarning)
{
    // The publishable control stands between two refused ones, which shows that a refusal does not
    // end the loop over the dropped list.
    drop ({ dragged (rackDialTypeID, identityOf (eqModule, 2)),
            dragged (dialTypeID, identityOf (mixerModule, 1)),
            dragged (undefinedDialTypeID, identityOf (eqModule, 5)) });

    // Refused controls are gathered and listed by their description in a single box. The type
    // without a definition has none, which leaves its list line blank after the dash.
    EXPECT_EQ (shownMessages(),
               juce::StringArray ("message row 226\n\n    - Rack Dial\n\n\n    - \n\nmessage row 227"));
    EXPECT_EQ (names(), juce::StringArray ("Main_Mixer_Level_1")) << "the publishable one is added";
    // One deselection for each dropped view, whether or not it became an entry.
    EXPECT_EQ (journal.joinIntoString (","), "panel deselect,panel deselect,panel deselect");
}

TEST_F (ThirdPartyControlDrops, ControlsWithoutOwnDeviceParameterAreSkippedQuietly)
{
    drop ({ dragged (dialTypeID, nullptr) });

    EXPECT_EQ (list->XgetChildCount(), 0);
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (journal, juce::StringArray ("panel deselect"));
}

TEST_F (ThirdPartyControlDrops, TwoControlsOfOneNameGetUniqueNames)
{
    // The bands differ, so these are two parameters and both may be published. The band is not
    // part of the name, so both start out as Input_EQ_Gain_1 and the second is counted up to _2.
    auto first = identityOf (eqModule, 2, 0, 0);
    auto second = identityOf (eqModule, 2, 0, 1);

    drop ({ dragged (dialTypeID, std::move (first)), dragged (dialTypeID, std::move (second)) });

    EXPECT_EQ (names(), juce::StringArray ({ "Input_EQ_Gain_1", "Input_EQ_Gain_2" }));
}

TEST_F (ThirdPartyControlDrops, OnlyAnEditableModifiableEditorTakesControlElements)
{
    auto* view = dragged (dialTypeID, identityOf (eqModule, 2));
    draggedList = { view };

    // The same list under another drag type is refused, so the type has to be checked before the
    // list is read as control views.
    EXPECT_FALSE (editor->isInterestedInDragSource (dropOf (13, &draggedList, panel))) << "a preset";

    editor->XsetEditable (false);
    const auto details = dropOf (7, &draggedList, panel);
    EXPECT_FALSE (editor->isInterestedInDragSource (details));
    // Dropping without regard to the refusal has to be harmless too: itemDropped must not rely on
    // the earlier question.
    editor->itemDropped (details);
    EXPECT_EQ (list->XgetChildCount(), 0);

    editor->XsetEditable (true);
    // Editable is on again, so this refusal comes from the modifiable flag alone; both are needed.
    editor->XsetModifiable (false);
    EXPECT_FALSE (editor->isInterestedInDragSource (details));
}

TEST_F (ThirdPartyControlDrops, APastedControlThatCannotBePublishedIsRefusedWithoutALog)
{
    XLogCapture log (1);
    // Passed by reference, so the editor takes the object only if it accepts it. After a refusal
    // the pointer still holds the control.
    std::unique_ptr<XBaseObject> rackDial (createObjectAs<XControlBaseComponent> (rackDialTypeID).release());
    std::unique_ptr<XBaseObject> nothing;

    EXPECT_FALSE (editor->XdropOrPasteComponentToContainer (rackDial));
    EXPECT_NE (rackDial, nullptr) << "the caller keeps it";
    EXPECT_TRUE (log.getMessages().isEmpty());

    // A null object is a caller's mistake and is logged, while the refused type above is an
    // ordinary outcome and leaves the log empty.
    EXPECT_FALSE (editor->XdropOrPasteComponentToContainer (nothing));
    EXPECT_TRUE (log.hasMessage ("XSM3rdPartyControlEditor::XdropOrPasteComponentToContainer: Null object or container"));
    EXPECT_EQ (list->XgetChildCount(), 0);
}

TEST_F (ThirdPartyControlEditor, TheListAsksTheFactoryForThisEditor)
{
    // The list creates its editor through the factory by type ID, so the editor classes have to be
    // registered before it is asked.
    XregisterEditorClasses();
    add ("Gain", eqModule, 2);
    int kind = -1;
    // Owns the editors made here. As a local it is destroyed before the fixture's list, which
    // those editors refer to.
    juce::OwnedArray<XBaseObject> editors;

    ASSERT_TRUE (list->XcreateObjectEditor (nullptr, kind, editors));
    ASSERT_EQ (editors.size(), 1);
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), XProjectThirdPartyControlContainer::listEditorTypeID);
    auto* made = dynamic_cast<XSM3rdPartyControlEditor*> (editors[0]);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getTable().getEntries().size(), 1);
}
