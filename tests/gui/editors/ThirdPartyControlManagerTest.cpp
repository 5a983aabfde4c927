/*
 * Drives the dialog that lists third-party control elements through its real widgets, with fakes
 * for the devices, texts, message boxes and file chooser. A test fills a project with fake devices
 * and hands it to the dialog, which lists their elements as table rows. It then reads cells,
 * clicks buttons or edits names, and compares the messages shown and the requests recorded by the
 * devices. Clicks, key presses and cell updates arrive through the message loop, so tests pump it
 * before looking at the outcome. Expected texts are row numbers because the fake lookup returns
 * the row instead of real wording.
 */
#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XCommandRun.h"
#include "XFake3rdPartyControlDevice.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"
#include "containers/XProjectContainer.h"
#include "gui/editors/XConsole3rdPartyControlManagerDialog.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XTextEditorTableComponent.h"

#include <gtest/gtest.h>

namespace
{
    using Screen = XConsole3rdPartyControlManagerScreen;

    // Members are built in declaration order and destroyed in reverse. The GUI initialiser
    // therefore comes first and outlives every component, and the dialog comes last, so it is gone
    // before the project and the result listener whose addresses it was given.
    class ThirdPartyControlManager : public ::testing::Test
    {
    protected:
        ThirdPartyControlManager()
        {
            project.XsetName ("Harbour Hall");
            dialog.XaddResultListener (&results);
        }

        ~ThirdPartyControlManager() override
        {
            // Runs while all members still exist, so the dialog lets go of the project before
            // either is destroyed.
            dialog.XclearProject();
        }

        // Hands the device to the project and returns a reference for the test to keep. The
        // reference is taken before the move, because the unique_ptr is empty afterwards; the
        // object itself stays where it is.
        XFake3rdPartyControlDevice& addDevice (const juce::String& name, juce::uint16 id)
        {
            auto device = std::make_unique<XFake3rdPartyControlDevice>();
            device->XsetName (name);
            auto& added = *device;
            project.XaddChild (std::move (device));
            // Set after the device has joined the project, so the id the test asked for is the
            // last one written.
            added.XsetComponentID (id);
            return added;
        }

        /** Rack (id 7): "Gain A" and "Gain B" in module "Input" (3), "Level" in "Output" (4);
            Stage (id 8): "Mute" in "Input" (3). */
        void addFourElements()
        {
            // These pointers do not own the devices, which belong to the project. They stay null
            // in tests that don't call this function.
            rack = &addDevice ("Rack", 7);
            rack->addEntry ("Input", 3, 0x01000102, "Gain A");
            // An aux of 1 shows as "2" in the band column, which sets this row apart from "Gain
            // A", whose band reads as GUI row 551.
            rack->addEntry ("Input", 3, 0x01010102, "Gain B").aux = 1;
            rack->addEntry ("Output", 4, 0x02000002, "Level");
            stage = &addDevice ("Stage", 8);
            stage->addEntry ("Input", 3, 0x01000105, "Mute");
            // Comes after the entries are added, so the dialog collects a complete list. The rows
            // follow the order of adding: 0 "Gain A", 1 "Gain B", 2 "Level", 3 "Mute".
            dialog.XsetProjectContainer (&project);
        }

        Screen& screen()                    { return dialog.getScreen(); }
        juce::TableListBox& table()         { return *findChild<juce::TableListBox> (screen()); }
        juce::TextButton& exportButton()    { return *findChild<juce::TextButton> (screen()); }
        XScrollWindow& viewport()           { return *findChild<XScrollWindow> (dialog); }

        // Gathers the texts of one row across all sixteen columns. Column ids start at 1 and the
        // array at 0, so row (1)[4] is the text of column 5.
        juce::StringArray row (int index)
        {
            juce::StringArray cells;

            for (int column = Screen::deviceColumn; column <= Screen::incrementColumn; ++column)
                cells.add (screen().getCellText (index, column));

            return cells;
        }

        juce::StringArray shownMessages() const
        {
            juce::StringArray messages;

            for (const auto& box : boxes.shown)
                messages.add (box.message);

            return messages;
        }

        // Fetches the live component in a cell, or null if the table has none there or it is of
        // another type, so callers assert on it first. Fetch it again after the list has changed,
        // since the table may have replaced or dropped the old one.
        template <typename Cell>
        Cell* cellOf (int rowNumber, int column)
        {
            // The header's pending column notices refresh every cell, which would put back the names.
            table().updateContent();
            // Lets the pending column notices arrive now. Delivered later, they would overwrite
            // whatever the test types into the cell.
            pumpFor (20);
            // The table takes the column before the row, the reverse of this helper's own
            // parameters.
            return dynamic_cast<Cell*> (table().getCellComponent (column, rowNumber));
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        XTemporaryFolder targets;
        XProjectContainer project;
        XFake3rdPartyControlDevice* rack = nullptr;
        XFake3rdPartyControlDevice* stage = nullptr;
        RecordingDialogResults results;
        XConsole3rdPartyControlManagerDialog dialog;
    };
}

TEST_F (ThirdPartyControlManager, TheTableHasSixteenColumnsOfWhichTheLastSevenStartHidden)
{
    struct Column { int heading, width, minimum, maximum; };
    // One entry per column, in id order, so id 1 is expected[0]. A maximum of -1 means no upper
    // limit, while column 8 has 40 for both limits and so cannot be resized.
    const Column expected[] { { 546, 180, 40, -1 }, { 506, 40, 20, -1 }, { 547, 180, 40, -1 }, { 548, 60, 40, -1 },
                              { 549, 60, 40, -1 }, { 550, 60, 40, -1 }, { 493, 210, 40, -1 }, { 89, 40, 40, 40 },
                              { 494, 60, 40, -1 }, { 159, 100, 40, -1 }, { 474, 60, 40, -1 }, { 475, 60, 40, -1 },
                              { 495, 60, 40, -1 }, { 496, 60, 40, -1 }, { 497, 60, 40, -1 }, { 498, 60, 40, -1 } };
    auto& header = table().getHeader();

    ASSERT_EQ (header.getNumColumns (false), 16);
    EXPECT_EQ (header.getNumColumns (true), 9);

    for (int id = 1; id <= 16; ++id)
    {
        const auto& column = expected[id - 1];
        EXPECT_EQ (header.getColumnName (id), "GUI row " + juce::String (column.heading)) << "column " << id;
        EXPECT_EQ (header.getColumnWidth (id), column.width) << "column " << id;
        // Ids 1 to 9 are visible and 10 to 16 hidden, which gives the 9 of 16 counted above.
        EXPECT_EQ (header.isColumnVisible (id), id < 10) << "column " << id;
    }

    // The limits show when the user drags a column narrower or wider than they allow.
    header.setColumnWidth (2, 5);
    // A width of 5 is raised to each column's minimum, 20 for column 2 and 40 for column 8. The
    // later 100 is cut back to 40 by column 8's maximum.
    header.setColumnWidth (8, 5);
    EXPECT_EQ (header.getColumnWidth (2), 20);
    EXPECT_EQ (header.getColumnWidth (8), 40);
    header.setColumnWidth (8, 100);
    EXPECT_EQ (header.getColumnWidth (8), 40);
}

TEST_F (ThirdPartyControlManager, AProjectWithoutElementsSaysSoAndDisablesTheExport)
{
    addDevice ("Rack", 7);
    dialog.XsetProjectContainer (&project);

    EXPECT_EQ (table().getModel()->getNumRows(), 0);
    EXPECT_EQ (screen().getHelpText(), "message row 184");
    EXPECT_FALSE (exportButton().isEnabled());
    EXPECT_EQ (exportButton().getButtonText(), "GUI row 565");

    // Adds two more devices and sets the same project again. The dialog must collect its list anew
    // even though the pointer has not changed, or the help text and the button would keep their
    // empty state.
    addFourElements();
    EXPECT_EQ (screen().getHelpText(), "message row 183");
    EXPECT_TRUE (exportButton().isEnabled());
}

TEST_F (ThirdPartyControlManager, RowsOfOneDeviceAndModuleNameThemOnlyInTheirFirstRow)
{
    addFourElements();
    ASSERT_EQ (table().getModel()->getNumRows(), 4);

    // The seventh and eighth texts are empty because the name and delete columns are filled by
    // components instead of painted text.
    EXPECT_EQ (row (0), juce::StringArray ({ "Rack", "1", "Input", "1", "GUI row 551", "Gain", "", "", "GUI row 490",
                                             "GUI row 503", "10.0 dB", "-80.0 dB", "900", "0", "GUI row 82", "GUI row 82" }));
    EXPECT_EQ (row (1)[0], "");
    EXPECT_EQ (row (1)[2], "") << "same device, same module";
    EXPECT_EQ (row (1)[4], "2");
    EXPECT_EQ (row (2)[0], "");
    EXPECT_EQ (row (2)[2], "Output") << "same device, another module";
    EXPECT_EQ (row (3)[0], "Stage");
    // The module name is compared together with its device: "Input" returns here although Rack has
    // already shown it, since a new device starts a new group.
    EXPECT_EQ (row (3)[2], "Input") << "another device, a module of the same name";
}

TEST_F (ThirdPartyControlManager, ChannelsAndFactsReadAsTheirTextsAtTheEdges)
{
    rack = &addDevice ("Rack", 7);
    auto& entry = rack->addEntry ("Input", 3, 1, "Gain A");
    dialog.XsetProjectContainer (&project);

    // Channel and aux are stored from 0 and shown from 1, so channel 254 reads "255" and aux 7
    // reads "8". Channel 255 and aux -1 are the special values that read as GUI row 551. Type 4
    // has no text and leaves its cell empty.
    struct Case { int channel, aux, type; bool readOnly, toggle, increment; const char* channelText; const char* auxText; const char* typeText; const char* capability; };

    for (const auto& c : { Case { 254, 0, 0, true, true, false, "255", "1", "GUI row 453", "GUI row 504" },
                           Case { 255, -1, 1, false, false, true, "GUI row 551", "GUI row 551", "GUI row 492", "GUI row 503" },
                           Case { 0, 7, 2, false, true, true, "1", "8", "GUI row 491", "GUI row 503" },
                           Case { 3, 0, 4, false, false, false, "4", "1", "", "GUI row 503" } })
    {
        // The entry is changed in place with no new listing between cases, so the cells must be
        // read from the entry at the time of asking.
        entry.channel = c.channel;
        entry.aux = c.aux;
        entry.thirdPartyType = (juce::uint8) c.type;
        entry.moduleTypeOne = c.readOnly;
        entry.toggle = c.toggle;
        entry.increment = c.increment;

        EXPECT_EQ (screen().getCellText (0, Screen::inputChannelColumn), c.channelText) << c.channel;
        EXPECT_EQ (screen().getCellText (0, Screen::bandColumn), c.auxText) << c.aux;
        EXPECT_EQ (screen().getCellText (0, Screen::dataTypeColumn), c.typeText) << c.type;
        EXPECT_EQ (screen().getCellText (0, Screen::capabilityColumn), c.capability);
        EXPECT_EQ (screen().getCellText (0, Screen::toggleColumn), c.toggle ? "GUI row 81" : "GUI row 82");
        EXPECT_EQ (screen().getCellText (0, Screen::incrementColumn), c.increment ? "GUI row 81" : "GUI row 82");
    }
}

TEST_F (ThirdPartyControlManager, RowsAreShadedAlternatelyAndBadCellsAreLogged)
{
    addFourElements();

    // Paints one row background on a cleared image and samples its middle. A row that paints
    // nothing therefore reads as transparent black, which is what the unshaded row 0 must give.
    const auto background = [this] (int rowNumber, bool selected)
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        screen().paintRowBackground (g, rowNumber, 10, 10, selected);
        return image.getPixelAt (5, 5);
    };

    EXPECT_EQ (background (0, false), juce::Colours::transparentBlack);
    EXPECT_EQ (background (1, false), juce::Colour (0xffeeeeee));
    // Row 2 would be unshaded by its number, so the colour seen here comes from the selection
    // alone.
    EXPECT_EQ (background (2, true), juce::Colour (0xffadd8e6));

    XLogCapture log;
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    // The first values past the end: four elements make row 3 the last one, and sixteen columns
    // make 17 the first unknown id. Each call has to log and return without touching an element.
    screen().paintCell (g, 4, 1, 40, 20, false);
    screen().paintCell (g, 0, 17, 40, 20, false);
    EXPECT_EQ (screen().refreshComponentForCell (4, Screen::nameColumn, false, nullptr), nullptr);

    EXPECT_TRUE (log.getMessages().contains ("XConsole3rdPartyControlManagerScreen::paintCell: Invalid row number"));
    EXPECT_TRUE (log.getMessages().contains ("XConsole3rdPartyControlManagerScreen::paintCell: Invalid Column ID"));
    EXPECT_TRUE (log.getMessages().contains ("XConsole3rdPartyControlManagerScreen::refreshComponentForCell: Invalid row number"));
}

TEST_F (ThirdPartyControlManager, TheScreenKeeps920PixelsBelowADialogOf944AndWidensAbove)
{
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 940, 580));

    struct Case { int dialogWidth, screenWidth; };

    // The screen is 24 pixels narrower than the dialog but never below 920. The two meet at 944,
    // since 944 - 24 = 920; at 945 the screen grows to 921, and at 1000 to 976.
    for (const auto& c : { Case { 940, 920 }, Case { 943, 920 }, Case { 944, 920 }, Case { 945, 921 }, Case { 1000, 976 } })
    {
        dialog.setSize (c.dialogWidth, 700);
        EXPECT_EQ (viewport().getBounds(), juce::Rectangle<int> (0, 0, c.dialogWidth - 4, 646)) << c.dialogWidth;
        EXPECT_EQ (screen().getBounds(), juce::Rectangle<int> (0, 0, c.screenWidth, 530)) << c.dialogWidth;
        // The 70 pixel button is centred in the dialog width less 4. The division drops the half,
        // so a width of 943 gives (943 - 74) / 2 = 434.
        EXPECT_EQ (dialog.getOkButton().getBounds(), juce::Rectangle<int> ((c.dialogWidth - 74) / 2, 661, 70, 30)) << c.dialogWidth;
        // Follows the right edge of the screen, not of the dialog: its left edge is at the screen
        // width less 110 and it is 100 wide, leaving a margin of 10. The table keeps the same
        // margin on both sides.
        EXPECT_EQ (exportButton().getBounds(), juce::Rectangle<int> (c.screenWidth - 110, 50, 100, 30)) << c.dialogWidth;
        EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (10, 90, c.screenWidth - 20, 430)) << c.dialogWidth;
    }
}

TEST_F (ThirdPartyControlManager, NameAndDeleteCellsHoldTheNameAndTheButton)
{
    addFourElements();
    dialog.setSize (940, 580);

    auto* name = cellOf<XTextEditorTableComponent> (1, Screen::nameColumn);
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (name->XgetCellComponent())->getText(), "Gain B");

    auto* remove = cellOf<XButtonTableComponent> (1, Screen::deleteColumn);
    ASSERT_NE (remove, nullptr);
    auto* button = dynamic_cast<juce::TextButton*> (remove->XgetCellComponent());
    EXPECT_EQ (button->getButtonText(), "GUI row 89");
    EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xffe57373));
    // Columns without a component of their own return null, which leaves them to be painted as
    // text.
    EXPECT_EQ (screen().refreshComponentForCell (1, Screen::parameterColumn, false, nullptr), nullptr);
}

// The checks run from the cheapest to the one that asks the device: empty, unchanged, forbidden
// characters, length, then whether the name is free. An empty request list proves that a name was
// turned down, or accepted as unchanged, before the device was asked.
TEST_F (ThirdPartyControlManager, RenamesAreCheckedInOrderAndOnlyAGoodNewNameReachesTheProject)
{
    addFourElements();

    struct Case { const char* text; bool accepted; const char* message; const char* requests; };

    // The cases share one element, so their order matters: "Gain B" counts as unchanged only while
    // no rename has succeeded, and the one successful rename is last. The two long names have 33
    // and 32 characters, one over the limit and exactly on it. For a b" the message lists the
    // quote before the space, so forbidden characters are not reported in the order typed.
    for (const auto& c : { Case { "", false, "message row 90", "" },
                           Case { "Gain B", true, "", "" },
                           Case { "a=b", false, "message row 154=", "" },
                           Case { "a b\"", false, "message row 154\" ", "" },
                           Case { "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", false, "message row 280", "" },
                           Case { "Level", false, "message row 155", "free Level" },
                           Case { "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true, "", "free ABCDEFGHIJKLMNOPQRSTUVWXYZ012345,set 16843010 on 3: ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" } })
    {
        // Both records are emptied for each case, so a message or request left by an earlier one
        // cannot satisfy the next comparison.
        rack->calls.clear();
        boxes.shown.clear();

        EXPECT_EQ (screen().XcellTextChanged (1, Screen::nameColumn, c.text), c.accepted) << c.text;
        EXPECT_EQ (shownMessages().joinIntoString (","), c.message) << c.text;
        // The last case expects the free query before the set request. The number is the element's
        // id in decimal, 0x01010102 = 16843010, and the 3 is its module "Input".
        EXPECT_EQ (rack->calls.joinIntoString (","), c.requests) << c.text;
    }

    EXPECT_EQ (rack->entries[1]->name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ (stage->calls.size(), 0) << "names are asked of the element's own device";
    EXPECT_FALSE (screen().XcellTextChanged (4, Screen::nameColumn, "Other")) << "no such row";
}

TEST_F (ThirdPartyControlManager, AFailedRenameIsToldAndTheCellShowsTheOldNameAgain)
{
    addFourElements();
    dialog.setSize (940, 580);
    // Makes the device refuse its requests, so the rename passes the local checks and fails only
    // at the device. That gives message row 152 instead of the 155 used for a name already taken.
    rack->requestsSucceed = false;

    auto* cell = cellOf<XTextEditorTableComponent> (0, Screen::nameColumn);
    ASSERT_NE (cell, nullptr);
    auto& editor = *dynamic_cast<juce::TextEditor*> (cell->XgetCellComponent());
    editor.setText ("Trim");
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The editor's notice of Return reaches its listeners through the message loop; without
    // pumping, neither the message nor the restored name would be there yet.
    pumpFor (20);

    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 152"));
    EXPECT_EQ (rack->entries[0]->name, "Gain A");
    EXPECT_EQ (editor.getText(), "Gain A");
}

TEST_F (ThirdPartyControlManager, DeleteAsksWithTheQuotedNameAndYesRemovesAndRelists)
{
    addFourElements();
    dialog.setSize (940, 580);

    // Queues a No for the first question only. The later clicks queue nothing, and the fake
    // presenter then lets the deletion go ahead.
    boxes.answers.push_back (false);
    EXPECT_FALSE (screen().XcellButtonClicked (2, Screen::deleteColumn, 0));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    EXPECT_EQ (boxes.shown[0].message, "message row 185\"Level\".\n\nmessage row 36");
    // After a No the device must not have been asked at all, so the call record stays empty and
    // the four rows remain.
    EXPECT_EQ (rack->calls.size(), 0);
    EXPECT_EQ (table().getModel()->getNumRows(), 4);

    // Yes through the row's own button: the list is collected anew and the row is gone.
    auto* remove = cellOf<XButtonTableComponent> (2, Screen::deleteColumn);
    ASSERT_NE (remove, nullptr);
    dynamic_cast<juce::Button*> (remove->XgetCellComponent())->triggerClick();
    pumpFor (20);

    // 33554434 is 0x02000002, the id of "Level", and 4 is its module "Output".
    EXPECT_EQ (rack->calls, juce::StringArray ("remove 33554434 on 4"));
    ASSERT_EQ (table().getModel()->getNumRows(), 3);
    // With "Level" gone, "Mute" moves up from row 3 to row 2 and its item number drops from 4 to
    // 3, so item numbers follow the position in the list and are not stored with the element.
    EXPECT_EQ (screen().getCellText (2, Screen::deviceColumn), "Stage");
    EXPECT_EQ (screen().getCellText (2, Screen::itemColumn), "3");

    // The last row's button goes with its row while it reports the click.
    auto* last = cellOf<XButtonTableComponent> (2, Screen::deleteColumn);
    ASSERT_NE (last, nullptr);
    dynamic_cast<juce::Button*> (last->XgetCellComponent())->triggerClick();
    pumpFor (20);

    // 16777477 is 0x01000105, the id of "Mute", in module 3. The request goes to Stage, and the
    // two Gain rows are left.
    EXPECT_EQ (stage->calls, juce::StringArray ("remove 16777477 on 3"));
    EXPECT_EQ (table().getModel()->getNumRows(), 2);
}

TEST_F (ThirdPartyControlManager, AFailedDeleteIsToldAndKeepsTheElement)
{
    addFourElements();
    stage->requestsSucceed = false;

    EXPECT_FALSE (screen().XcellButtonClicked (3, Screen::deleteColumn, 0));
    // Two boxes appear in order: the question, which is answered with yes, and then the failure.
    // The list and the device both keep the element.
    EXPECT_EQ (shownMessages(), juce::StringArray ({ "message row 185\"Mute\".\n\nmessage row 36", "message row 152" }));
    EXPECT_EQ (table().getModel()->getNumRows(), 4);
    EXPECT_EQ (stage->entries.size(), 1u);
}

TEST_F (ThirdPartyControlManager, TheExportRowsRepeatTheTableWithPlainNumbers)
{
    addFourElements();
    // 255 is the channel the table shows as GUI row 551. The export must write the plain number
    // instead, 255 + 1 = 256, and likewise 0 for the band that the table shows as that text.
    rack->entries[0]->channel = 255;

    const auto first = screen().getExportRow (0);
    const auto second = screen().getExportRow (1);

    // Fifteen values against the table's sixteen columns: the name is written as text and the
    // delete column is left out. Repeated device and module names stay blank, as on screen.
    EXPECT_EQ (juce::StringArray (first.data(), 15),
               juce::StringArray ({ "Rack", "1", "Input", "256", "0", "Gain", "Gain A", "GUI row 490", "GUI row 503",
                                    "10.0 dB", "-80.0 dB", "900", "0", "GUI row 82", "GUI row 82" }));
    EXPECT_EQ (second[0], "");
    EXPECT_EQ (second[2], "");
    EXPECT_EQ (second[4], "2");
    EXPECT_EQ (second[6], "Gain B");
}

TEST_F (ThirdPartyControlManager, CancellingTheChooserWritesAndShowsNothing)
{
    addFourElements();
    // No file answer is queued, which the fake presenter treats as a cancelled chooser. The
    // request is still recorded, so its title, pattern and starting folder can be checked.
    exportButton().triggerClick();
    pumpFor (20);

    ASSERT_EQ (boxes.fileChoices.size(), 1u);
    const auto& choice = boxes.fileChoices.front();
    EXPECT_EQ (choice.mode, XMessageBoxPresenter::FileMode::save);
    EXPECT_EQ (choice.title, "message row 189");
    EXPECT_EQ (choice.pattern, "*.xlsx");
    EXPECT_EQ (choice.folder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (targets.getFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (ThirdPartyControlManager, AChosenPathGetsAWorkbookAnOutsideReaderOpens)
{
    addFourElements();
    const auto target = targets.getFolder().getChildFile ("controls.xlsx");
    boxes.fileAnswers.push_back (target);
    exportButton().triggerClick();
    pumpFor (20);

    ASSERT_EQ (shownMessages(), juce::StringArray ("message row 190" + target.getFullPathName()));
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::information);
    ASSERT_TRUE (target.existsAsFile());

    const char* const python = "/usr/bin/python3";

    // Reading the workbook back needs Python with openpyxl. Where the import fails the rest is
    // skipped, but the checks above on the message and the file have already counted.
    if (XrunCommand ({ python, "-c", "import openpyxl" }).exitCode != 0)
    {
        GTEST_SKIP() << "python3-openpyxl is not installed; the workbook cannot be read back";
    }

    // Prints the first fifteen cells of sheet rows 8 to 11, where the four elements are expected,
    // with empty cells as empty strings. The last line gives the sheet's highest used row, so
    // anything written below the elements would show as a number above 11.
    const char* const reader = R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in range(8, 12):
    print("|".join("" if cell.value is None else str(cell.value) for cell in sheet[row][:15]))
print("after", sheet.max_row)
)";
    const auto result = XrunCommand ({ python, "-c", reader, target.getFullPathName().toStdString() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto lines = juce::StringArray::fromLines (juce::String (result.output).trim());
    // Four element rows and the closing line; checked first because the comparisons below index
    // into the array.
    ASSERT_EQ (lines.size(), 5) << result.output;
    EXPECT_EQ (lines[0], "Rack|1|Input|1|0|Gain|Gain A|GUI row 490|GUI row 503|10.0 dB|-80.0 dB|900|0|GUI row 82|GUI row 82");
    EXPECT_TRUE (lines[1].startsWith ("|2||1|2|Gain|Gain B|")) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("|3|Output|")) << lines[2];
    EXPECT_TRUE (lines[3].startsWith ("Stage|4|Input|")) << lines[3];
    EXPECT_EQ (lines[4], "after 11");
}

TEST_F (ThirdPartyControlManager, AFailedWriteIsToldAndLeavesTheTargetAlone)
{
    addFourElements();
    // An ordinary file stands where the target's folder should be, so the write must fail whatever
    // rights the user running the test has. Its content "old" then shows that the failed export
    // did not replace it.
    const auto notAFolder = targets.getFolder().getChildFile ("plain file");
    ASSERT_TRUE (notAFolder.replaceWithText ("old"));
    boxes.fileAnswers.push_back (notAFolder.getChildFile ("controls.xlsx"));
    exportButton().triggerClick();
    pumpFor (20);

    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 191"));
    EXPECT_EQ (notAFolder.loadFileAsString(), "old");
}

TEST_F (ThirdPartyControlManager, OkEndsTheDialogWithOneUnderItsResultIdentifier)
{
    dialog.getOkButton().triggerClick();
    // triggerClick only posts the click, so the result arrives once the message loop has run.
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));
    // The pair holds the dialog's result identifier, 8, followed by the result itself, 1 for OK.
    EXPECT_EQ (results.results.back(), std::make_pair (8, 1));
    EXPECT_EQ (dialog.getOkButton().getButtonText(), "GUI row 79");
}
