/*
 * Checks the bill of material dialog from its table to the written workbook, with scripted lines
 * in place of real devices. Tests that need lines add a component to the project and hand the
 * project to the dialog, which collects them through XfillBOMList; the assertions read the cells
 * back through the screen and the table's model. An export starts with a click on the button.
 * Clicks arrive as messages, so the loop has to run before the recorded boxes, the log or the
 * target folder can be judged.
 */
#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "XScopedWorkbookTemplate.h"
#include "XTemporaryFolder.h"
#include "containers/XProjectContainer.h"
#include "containers/XSystemComponent.h"
#include "export/XMSExcelBOMDocWriter.h"
#include "gui/dialogs/XConsoleBOMDialog.h"

#include <gtest/gtest.h>

namespace
{
    /** One entry the test component files: its item number, name, input and cable. */
    struct ScriptedEntry
    {
        int item;
        const char* name;
        const char* input;
        // Zero stands for no cable: the number is still copied, but the four cable texts stay
        // unset.
        int cable;
    };

    /** A system component whose bill of material is the list the test gives. */
    class ScriptedBOMComponent final : public XSystemComponent
    {
    public:
        explicit ScriptedBOMComponent (std::vector<ScriptedEntry> rows) : entries (std::move (rows)) {}

        // Appends one item per scripted row, in the order given. The unnamed arguments are
        // ignored, so neither the flags nor the two counters influence the result.
        void XfillBOMList (std::unique_ptr<XBOMItem>&, bool, bool& added, juce::OwnedArray<XBOMItem>& list, bool,
                           int&, int&) override
        {
            for (const auto& row : entries)
            {
                // The OwnedArray takes ownership of the new item; the pointer it returns is used
                // just to fill the fields in.
                auto* entry = list.add (new XBOMItem());
                entry->itemNumber = row.item;
                entry->cableNumber = row.cable;

                // An empty name leaves the manufacturer, model and options unset as well, so a row
                // can describe a line without a device.
                if (juce::String (row.name).isNotEmpty())
                {
                    entry->name.set (row.name);
                    entry->manufacturer.set ("Brenn");
                    entry->model.set ("DX-8");
                    entry->deviceOptions.set ("Dante card");
                }

                if (juce::String (row.input).isNotEmpty())
                    entry->inputConnection.set (row.input);

                if (row.cable > 0)
                {
                    entry->wireType.set ("CAT6");
                    entry->cableID.set ("C-" + juce::String (row.cable));
                    entry->cableLength.set ("10 m");
                    entry->cableDescription.set ("Stage");
                }
            }

            // Reports whether this component contributed anything; an empty script sets it to
            // false.
            added = ! entries.empty();
        }

    private:
        std::vector<ScriptedEntry> entries;
    };

    class BOMDialog : public ::testing::Test
    {
    protected:
        BOMDialog()
        {
            project.XsetName ("Harbour Hall");
            dialog.XaddResultListener (&results);
        }

        // Runs before the members are destroyed, so the dialog lets go of the project while both
        // still exist.
        ~BOMDialog() override
        {
            dialog.XclearProject();
        }

        // Adds a further component on each call and keeps the earlier ones, so lines accumulate:
        // show ({}) followed by show (twoItems) gives 0 + 3 = 3 rows. The project is handed over
        // after the child is in it, so the dialog finds the new lines at once.
        void show (std::vector<ScriptedEntry> rows)
        {
            project.XaddChild (std::make_unique<ScriptedBOMComponent> (std::move (rows)));
            dialog.XsetProject (&project);
        }

        XScrollWindow& viewport()        { return *findChild<XScrollWindow> (dialog); }
        XConsoleBOMScreen& screen()      { return *dynamic_cast<XConsoleBOMScreen*> (viewport().getViewedComponent()); }
        juce::TableListBox& table()      { return *findChild<juce::TableListBox> (screen()); }
        // The search starts at the screen and not at the dialog, which has a text button of its
        // own for OK.
        juce::TextButton& exportButton() { return *findChild<juce::TextButton> (screen()); }
        juce::TextButton& okButton()     { return *findChild<juce::TextButton> (dialog); }

        // Collects the texts of one table line by walking the column identifiers in order, so cell
        // n of the result belongs to column n + 1.
        juce::StringArray row (int index)
        {
            juce::StringArray cells;

            for (int column = XConsoleBOMScreen::itemColumn; column <= XConsoleBOMScreen::descriptionColumn; ++column)
                cells.add (screen().getCellText (index, column));

            return cells;
        }

        // Declaration order matters here: JUCE is started before anything that uses it and shut
        // down last, while the dialog comes after the project and the listener it refers to and is
        // therefore destroyed before them.
        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        XTemporaryFolder targets;
        XProjectContainer project;
        RecordingDialogResults results;
        XConsoleBOMDialog dialog;
    };

    // Three lines for two items: the first two differ in their input alone, and the third has
    // neither input nor cable.
    const std::vector<ScriptedEntry> twoItems {
        { 1, "Amp", "In 1", 1 },
        { 1, "Amp", "In 2", 1 },
        { 2, "Desk", "", 0 }
    };
}

TEST_F (BOMDialog, TheTableHasElevenColumnsWithTheirHeadingsAndWidths)
{
    // The heading is a row number of the text table. The fake lookup answers with that number, so
    // 506 is expected as "GUI row 506".
    struct Column { int heading, width; };
    const Column expected[] { { 506, 40 }, { 131, 180 }, { 111, 120 }, { 152, 150 }, { 831, 150 }, { 555, 120 },
                              { 556, 50 }, { 557, 80 }, { 147, 80 }, { 558, 80 }, { 559, 100 } };
    auto& header = table().getHeader();

    // Counts the visible columns. It is an assertion because the loop below relies on the
    // identifiers 1 to 11 existing.
    ASSERT_EQ (header.getNumColumns (true), 11);

    for (int id = 1; id <= 11; ++id)
    {
        // Identifiers start at 1 and the array at 0: column 3 is expected[2], with heading 111,
        // width 120 and position 2.
        const auto& column = expected[id - 1];
        EXPECT_EQ (header.getColumnName (id), "GUI row " + juce::String (column.heading)) << "column " << id;
        EXPECT_EQ (header.getColumnWidth (id), column.width) << "column " << id;
        EXPECT_EQ (header.getIndexOfColumnId (id, true), id - 1) << "column " << id;
    }

    EXPECT_EQ (exportButton().getButtonText(), "GUI row 565");
    EXPECT_EQ (okButton().getButtonText(), "GUI row 79");
}

TEST_F (BOMDialog, LinesOfOneItemAndOneCableShowTheirSharedTextsOnlyOnce)
{
    show (twoItems);
    ASSERT_EQ (table().getModel()->getNumRows(), 3);

    EXPECT_EQ (row (0), juce::StringArray ({ "1", "Amp", "Brenn", "DX-8", "Dante card", "In 1", "1", "CAT6", "C-1", "10 m", "Stage" }));
    // Same item and same cable: only the input and the cable's texts.
    EXPECT_EQ (row (1), juce::StringArray ({ "", "", "", "", "", "In 2", "", "CAT6", "C-1", "10 m", "Stage" }));
    // No cable: nothing from column 7 on.
    EXPECT_EQ (row (2), juce::StringArray ({ "2", "Desk", "Brenn", "DX-8", "Dante card", "", "", "", "", "", "" }));
    EXPECT_TRUE (exportButton().isEnabled());
}

TEST_F (BOMDialog, AnEmptyBillOfMaterialDisablesTheExportAndClearingEmptiesTheTable)
{
    show ({});
    EXPECT_EQ (table().getModel()->getNumRows(), 0);
    EXPECT_FALSE (exportButton().isEnabled());

    // The empty component from the first call is still in the project, but it adds no line, so the
    // count is exactly the three of twoItems.
    show (twoItems);
    EXPECT_EQ (table().getModel()->getNumRows(), 3);
    EXPECT_TRUE (exportButton().isEnabled());

    dialog.XclearProject();
    EXPECT_EQ (screen().XgetEntries().size(), 0);
    EXPECT_FALSE (exportButton().isEnabled());

    // JUCE drops a triggered click while a button is disabled. Enabling it by hand lets the click
    // reach the export handler, which must then stop by itself because there is no project.
    exportButton().setEnabled (true);
    exportButton().triggerClick();   // without a project nothing is asked
    pumpFor (20);
    EXPECT_TRUE (boxes.fileChoices.empty());
}

TEST_F (BOMDialog, RowsAreShadedAlternatelyAndBlueWhenSelectedAndBadCellsAreLogged)
{
    show (twoItems);

    // Paints one row background into a cleared image and returns a pixel from its middle. A fully
    // transparent result therefore means that the row painted no colour there.
    const auto background = [this] (int rowNumber, bool selected)
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        screen().paintRowBackground (g, rowNumber, 10, 10, selected);
        return image.getPixelAt (5, 5);
    };

    EXPECT_EQ (background (0, false), juce::Colours::transparentBlack);
    EXPECT_EQ (background (1, false), juce::Colour (0xffeeeeee));
    // Row 2 would be unshaded as an even row, so the blue comes from the selection alone.
    EXPECT_EQ (background (2, true), juce::Colour (0xffadd8e6));

    XLogCapture log;
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    // Each call breaks one rule: row 3 is one past the last of the three lines, and column 12 is
    // one past the eleventh.
    screen().paintCell (g, 3, 1, 40, 20, false);
    screen().paintCell (g, 0, 12, 40, 20, false);

    EXPECT_TRUE (log.getMessages().contains ("XConsoleBOMScreen::paintCell: Invalid row number"));
    EXPECT_TRUE (log.getMessages().contains ("XConsoleBOMScreen::paintCell: Invalid Column ID"));
    // The border on the cell's right edge is drawn before the checks, half in the cell.
    EXPECT_EQ (image.getPixelAt (39, 10).withAlpha (1.0f), juce::Colour (0xff808080));
    // The comparison above overrides the alpha, so the pixel's own alpha is checked separately to
    // prove that something was drawn.
    EXPECT_GT (image.getPixelAt (39, 10).getAlpha(), 0);
}

// The screen is as wide as the dialog less 24, but at least 880: 904 gives 880, 905 gives 881 and
// 1000 gives 976. The export button and the table follow the screen's width, whereas OK is centred
// on the scroll window: at 900 that is 896 wide, and (900 - 74) / 2 + 35 = 448 is its middle.
TEST_F (BOMDialog, TheScreenKeeps880PixelsBelowADialogOf904AndWidensAbove)
{
    struct Case { int dialogWidth, screenWidth; };

    for (const auto& c : { Case { 900, 880 }, Case { 903, 880 }, Case { 904, 880 }, Case { 905, 881 }, Case { 1000, 976 } })
    {
        dialog.setSize (c.dialogWidth, 700);
        EXPECT_EQ (viewport().getBounds(), juce::Rectangle<int> (0, 0, c.dialogWidth - 4, 646)) << c.dialogWidth;
        EXPECT_EQ (screen().getBounds(), juce::Rectangle<int> (0, 0, c.screenWidth, 530)) << c.dialogWidth;
        EXPECT_EQ (okButton().getBounds(), juce::Rectangle<int> ((c.dialogWidth - 74) / 2, 661, 70, 30)) << c.dialogWidth;
        EXPECT_EQ (exportButton().getBounds(), juce::Rectangle<int> (c.screenWidth - 110, 10, 100, 30)) << c.dialogWidth;
        EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (10, 50, c.screenWidth - 20, 470)) << c.dialogWidth;
    }
}

TEST_F (BOMDialog, OkEndsTheDialogWithOne)
{
    dialog.XsetResultId (9);
    okButton().triggerClick();
    // The result comes in through the message loop. The test has to stop here if none arrives, as
    // back() on an empty list is undefined.
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));
    EXPECT_EQ (results.results.back(), std::make_pair (9, 1));
}

// No answer is queued for the chooser, which the fake treats as a cancelled choice. The request
// itself is still recorded and can be inspected.
TEST_F (BOMDialog, CancellingTheChooserShowsNothingAndWritesNothing)
{
    show (twoItems);
    exportButton().triggerClick();
    pumpFor (20);

    ASSERT_EQ (boxes.fileChoices.size(), 1u);
    const auto& choice = boxes.fileChoices.front();
    EXPECT_EQ (choice.mode, XMessageBoxPresenter::FileMode::save);
    EXPECT_EQ (choice.title, "message row 186");
    EXPECT_EQ (choice.pattern, "*.xlsx");
    EXPECT_EQ (choice.folder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (targets.getFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (BOMDialog, AChosenPathGetsTheWorkbookAndTheSuccessMessageWithThePath)
{
    show (twoItems);
    // The name has to be queued before the click, since the fake answers while the loop runs.
    boxes.fileAnswers.push_back (targets.getFolder().getChildFile ("bom"));   // typed without extension
    const auto target = targets.getFolder().getChildFile ("bom.xlsx");
    exportButton().triggerClick();
    pumpFor (20);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::information);
    // The path follows the message text directly, with the extension that the export added.
    EXPECT_EQ (boxes.shown[0].message, "message row 187" + target.getFullPathName());

    // An xlsx workbook is a zip package, so the sheet can be read back without a spreadsheet
    // program.
    juce::ZipFile package (target);
    ASSERT_NE (package.getEntry ("xl/worksheets/sheet1.xml"), nullptr);
    std::unique_ptr<juce::InputStream> sheet (package.createStreamForEntry (*package.getEntry ("xl/worksheets/sheet1.xml")));
    ASSERT_NE (sheet, nullptr);
    const auto text = sheet->readEntireStreamAsString();
    EXPECT_TRUE (text.contains ("<row r=\"10\"")) << "three equipment rows, 8 to 10";
    // Row 11 must be absent, which shows that the three bill lines fill one sheet row each and
    // nothing follows them.
    EXPECT_FALSE (text.contains ("<row r=\"11\""));
}

TEST_F (BOMDialog, AFailedWriteShowsTheFailureAndLeavesTheTargetAlone)
{
    show (twoItems);
    // A plain file stands where the target's folder should be, so no file can be created below it.
    // Its content shows afterwards whether the export touched it.
    const auto notAFolder = targets.getFolder().getChildFile ("plain file");
    ASSERT_TRUE (notAFolder.replaceWithText ("old"));
    const auto target = notAFolder.getChildFile ("bom.xlsx");
    boxes.fileAnswers.push_back (target);
    exportButton().triggerClick();
    pumpFor (20);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "message row 188");
    EXPECT_EQ (notAFolder.loadFileAsString(), "old");
}

TEST_F (BOMDialog, AFailedPreparationStopsTheExportWithoutAskingOrShowing)
{
    show (twoItems);
    // The replacement has to be in place before the click. The workbook is prepared before the
    // path is asked for, so a failure at this point leaves the list of chooser requests empty as
    // well as the list of messages.
    XScopedWorkbookTemplate missing ("BOM_Excel_xlsx", {});
    XLogCapture log;
    exportButton().triggerClick();
    pumpFor (20);

    EXPECT_TRUE (boxes.fileChoices.empty());
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_TRUE (log.getMessages().contains ("XMSExcelDocWriter::XprepareTempDocument: Error unzip resource: BOM_Excel_xlsx"));
}
