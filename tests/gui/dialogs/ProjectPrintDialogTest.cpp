/*
 * Checks the export of a project's drawings as JPEG pictures or DXF files through the print
 * dialog. The fixture builds a project with two devices, each holding a schematic with its own
 * page size, and hands it to the dialog, which lists one toggle per drawing. An export takes its
 * target from a queue of file answers, asks before replacing existing files, writes the drawings
 * and ends in one success or warning box. The tests read the recorded choosers and boxes together
 * with the files left in a temporary folder.
 */
#include "ProjectDialogTestHelpers.h"
#include "../widgets/DialogTestHelpers.h"

#include "gui/dialogs/DrawingFileNames.h"
#include "gui/dialogs/XConsoleProjectPrintDialog.h"

#include "XFakeDrawingImageRenderer.h"
#include "XTemporaryFolder.h"

namespace
{
    /** A device's DSP schematic: a document answering the schematic's kind bit. */
    class SchematicDocument : public XDocumentContainer
    {
    public:
        SchematicDocument (int pageWidth, int pageHeight)     { XsetContainerSize (pageWidth, pageHeight); }
        // Answers just the bit of value 2, which is enough to be listed as a drawing;
        // OtherDocument keeps the base class's answer and is passed over.
        bool XisContainerKindInMask (int kindMask) const override  { return (kindMask & 2) != 0; }
    };

    /** A document that is no drawing of its own (a control schematic, say). */
    class OtherDocument : public XDocumentContainer {};

    class ProjectPrint : public ::testing::Test
    {
    protected:
        ProjectPrint()
        {
            fixture.project->XsetName ("Harbour");
            addSchematic (*fixture.addDSPDevice ("Stage"), 700, 500);
            addSchematic (*fixture.addDSPDevice ("Lobby"), 300, 200);
            fixture.project->XsetContainerSize (800, 600);   // after the additions, which fit the size
            // The tree is complete before the dialog gets the project; a test that adds a drawing
            // later sets the project again to have it listed.
            dialog->XsetProject (fixture.project.get());
        }

        // Deletes the shared instance while the fixture's project and boxes still exist, since the
        // members are destroyed only after this body has run.
        ~ProjectPrint() override
        {
            XConsoleProjectPrintDialog::XdeleteInstance();
        }

        // The parent link is set while the schematic is still owned here; XaddChild then takes
        // over the ownership. The cast gives null for a device that is no XBaseObject.
        static void addSchematic (XBaseContainer& device, int width, int height)
        {
            auto schematic = std::make_unique<SchematicDocument> (width, height);
            schematic->XsetParentObject (dynamic_cast<XBaseObject*> (&device));
            device.XaddChild (std::move (schematic));
        }

        XConsoleProjectPrintScreen& screen()  { return dialog->getScreen(); }

        juce::StringArray toggleTexts()
        {
            juce::StringArray texts;

            for (auto* toggle : screen().getDrawingToggles())
                texts.add (toggle->getButtonText() + (toggle->getToggleState() ? " [on]" : " [off]"));

            return texts;
        }

        void choose (juce::ComboBox& box, int id)
        {
            // The synchronous notification runs the combo box's listeners within this call, so the
            // screen is up to date without pumping.
            box.setSelectedId (id, juce::sendNotificationSync);
        }

        // Queues the chooser's answer before the click, as the export asks for its target while
        // pump() handles that click. An empty juce::File stands for a cancelled chooser.
        void exportTo (const juce::File& chosen)
        {
            fixture.boxes.fileAnswers.push_back (chosen);
            screen().getExportButton().triggerClick();
            ProjectDialogFixture::pump();
        }

        ProjectDialogFixture fixture;
        XConsoleProjectPrintDialog* dialog = XConsoleProjectPrintDialog::XgetInstance();
        XTemporaryFolder folder;
    };
}

TEST_F (ProjectPrint, ListsTheProjectThenEverySchematicInTreeOrderAllSwitchedOn)
{
    EXPECT_EQ (toggleTexts(), juce::StringArray ({ "Harbour - Project Overview [on]", "Stage - Schematic Design [on]",
                                                   "Lobby - Schematic Design [on]" }));
    // Rows start 20 below each group's title.
    EXPECT_EQ (screen().getDrawingToggles()[2]->getBounds(), juce::Rectangle<int> (75, 170 + 20 + 45 + 80, 450, 30));
    // The third toggle starts at 170 + 20 + 45 + 80 = 315 and the screen ends 50 below that, at
    // 365.
    EXPECT_EQ (screen().getHeight(), 170 + 20 + 45 + 80 + 50);

    // A container that is no drawing is passed over, its children are not.
    auto other = std::make_unique<OtherDocument>();
    addSchematic (*other, 100, 100);
    fixture.project->XaddChild (std::move (other));
    dialog->XsetProject (fixture.project.get());
    // Three drawings from the fixture plus the schematic inside the passed-over container.
    EXPECT_EQ (screen().getDrawingToggles().size(), 4);
}

TEST_F (ProjectPrint, TheExportNeedsOneDrawingSwitchedOn)
{
    auto& exportButton = screen().getExportButton();
    EXPECT_TRUE (exportButton.isEnabled());

    // The toggles start switched on, so one click each switches all of them off; a second click on
    // a single one is then enough to enable the export again.
    for (auto* toggle : screen().getDrawingToggles())
        toggle->triggerClick();

    ProjectDialogFixture::pump();
    EXPECT_FALSE (exportButton.isEnabled());

    screen().getDrawingToggles()[1]->triggerClick();
    ProjectDialogFixture::pump();
    EXPECT_TRUE (exportButton.isEnabled());
}

TEST_F (ProjectPrint, JPEGHidesTheSaveModeAndDXFShowsItAgain)
{
    EXPECT_EQ (screen().getFormatChoice().getSelectedId(), XConsoleProjectPrintScreen::jpegFormat);
    EXPECT_FALSE (screen().getSaveModeChoice().isVisible());
    EXPECT_EQ (screen().getExportButton().getButtonText(), "Export to JPEG files");

    choose (screen().getFormatChoice(), XConsoleProjectPrintScreen::dxfFormat);
    EXPECT_TRUE (screen().getSaveModeChoice().isVisible());
    EXPECT_EQ (screen().getSaveModeChoice().getSelectedId(), XConsoleProjectPrintScreen::separateFiles);
    EXPECT_EQ (screen().getExportButton().getButtonText(), "Export to AutoCAD dxf File");
    EXPECT_EQ (screen().getExplanation(), "Selected drawings will be saved as separated files inside the selected directory.");

    choose (screen().getSaveModeChoice(), XConsoleProjectPrintScreen::singleFile);
    EXPECT_EQ (screen().getExplanation(), "Selected drawings will be saved to a single .dxf file.");
}

TEST (DrawingFileNames, ReplaceSlashesAndNumberNamesAlreadyTaken)
{
    // A slash becomes a colon before names are compared, so "A/B" and "A:B" collide. The first in
    // the list gets the plain name, the later ones get (2) and (3), and "Hall" stays as it is.
    EXPECT_EQ (DrawingFileNames::make ({ "A/B", "A:B", "Hall", "A/B" }, ".jpg"),
               juce::StringArray ({ "A:B.jpg", "A:B (2).jpg", "Hall.jpg", "A:B (3).jpg" }));
}

TEST_F (ProjectPrint, JPEGsAreDrawnAtTheirExtentsAfterTheReplaceQuestion)
{
    // Creating the renderer is what makes pictures possible; the test that creates none ends in
    // message 433.
    XFakeDrawingImageRenderer renderer;
    const auto directory = folder.getFolder();
    // One existing target is enough to raise the question, and its old content shows whether a
    // refusal left it alone.
    ASSERT_TRUE (directory.getChildFile ("Stage.jpg").replaceWithText ("old"));

    // No: nothing is written.
    fixture.boxes.answers.push_back (false);
    exportTo (directory);

    ASSERT_EQ (fixture.boxes.fileChoices.size(), 1u);
    EXPECT_EQ (fixture.boxes.fileChoices[0].mode, XMessageBoxPresenter::FileMode::directory);
    EXPECT_EQ (fixture.boxes.fileChoices[0].title, messageText (195));
    EXPECT_EQ (fixture.shownMessages(), juce::StringArray (messageText (208) + "\"Stage.jpg\"" + messageText (199)));
    EXPECT_TRUE (renderer.drawn.empty());
    EXPECT_EQ (directory.getChildFile ("Stage.jpg").loadFileAsString(), "old");

    // Yes: every drawing, at its document's extent.
    fixture.boxes.answers.push_back (true);
    exportTo (directory);

    ASSERT_EQ (renderer.drawn.size(), 3u);
    const std::pair<const char*, juce::Point<int>> expected[] = {
        { "Harbour.jpg", { 800, 600 } }, { "Stage.jpg", { 700, 500 } }, { "Lobby.jpg", { 300, 200 } } };

    for (const auto& [name, extent] : expected)
    {
        const auto image = juce::ImageFileFormat::loadFrom (directory.getChildFile (name));
        EXPECT_EQ (juce::Point<int> (image.getWidth(), image.getHeight()), extent) << name;
    }

    // Index 2, because the refused export left one question and the accepted one adds a second
    // question and this success message.
    EXPECT_EQ (fixture.shownMessages()[2], messageText (194) + directory.getFullPathName());
}

TEST_F (ProjectPrint, WithoutARendererThePicturesAreNamedAsMissing)
{
    exportTo (folder.getFolder());

    // The folder is empty, so no replace question comes first and the warning is the only box.
    ASSERT_EQ (fixture.boxes.shown.size(), 1u);
    EXPECT_EQ (fixture.boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_TRUE (fixture.boxes.shown[0].message.startsWith (messageText (433)));
    EXPECT_TRUE (fixture.boxes.shown[0].message.contains (folder.getFolder().getChildFile ("Lobby.jpg").getFullPathName()));
}

TEST_F (ProjectPrint, DXFGoesToOneChosenFileOrOneFilePerDrawing)
{
    choose (screen().getFormatChoice(), XConsoleProjectPrintScreen::dxfFormat);
    choose (screen().getSaveModeChoice(), XConsoleProjectPrintScreen::singleFile);

    // A cancelled chooser writes nothing.
    exportTo (juce::File());
    EXPECT_TRUE (fixture.boxes.shown.empty());
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A name typed without extension gets the drawing's.
    const auto single = folder.getFolder().getChildFile ("all.dxf");
    exportTo (folder.getFolder().getChildFile ("all"));
    EXPECT_EQ (fixture.boxes.fileChoices.back().mode, XMessageBoxPresenter::FileMode::save);
    EXPECT_EQ (fixture.boxes.fileChoices.back().title, messageText (197));
    // A DXF file closes with EOF, so this ending shows that the file was written to its end.
    EXPECT_TRUE (single.loadFileAsString().endsWith ("EOF"));
    // One box so far: the cancelled chooser left none and a new file raises no question.
    EXPECT_EQ (fixture.shownMessages().joinIntoString ("|"), messageText (198) + single.getFullPathName());

    choose (screen().getSaveModeChoice(), XConsoleProjectPrintScreen::separateFiles);
    const auto directory = folder.getFolder().getChildFile ("drawings");
    ASSERT_TRUE (directory.createDirectory());
    ASSERT_TRUE (directory.getChildFile ("Lobby.dxf").replaceWithText ("old"));
    fixture.boxes.answers.push_back (true);
    exportTo (directory);

    EXPECT_EQ (fixture.boxes.fileChoices.back().mode, XMessageBoxPresenter::FileMode::directory);
    EXPECT_EQ (fixture.boxes.fileChoices.back().title, messageText (195));
    // In order: the success message of the single file, the replace question and the success
    // message for the folder.
    ASSERT_EQ (fixture.boxes.shown.size(), 3u);
    EXPECT_EQ (fixture.boxes.shown[1].message, messageText (208) + "\"Lobby.dxf\"" + messageText (199));
    EXPECT_EQ (fixture.boxes.shown[2].message, messageText (200) + directory.getFullPathName());

    for (const auto* name : { "Harbour.dxf", "Stage.dxf", "Lobby.dxf" })
        EXPECT_TRUE (directory.getChildFile (name).loadFileAsString().endsWith ("EOF")) << name;
}

TEST_F (ProjectPrint, AFileThatCannotBeWrittenIsNamedInsteadOfTheSuccess)
{
    choose (screen().getFormatChoice(), XConsoleProjectPrintScreen::dxfFormat);
    const auto locked = folder.getFolder().getChildFile ("Stage.dxf");
    ASSERT_TRUE (locked.replaceWithText ("old"));
    // Makes this one write fail although the replacement is agreed to below.
    ASSERT_TRUE (locked.setReadOnly (true));

    fixture.boxes.answers.push_back (true);
    exportTo (folder.getFolder());
    // Writable again before the checks, so that a failing ASSERT cannot leave a read-only file
    // behind.
    ASSERT_TRUE (locked.setReadOnly (false));

    EXPECT_EQ (locked.loadFileAsString(), "old");
    ASSERT_EQ (fixture.boxes.shown.size(), 2u);
    EXPECT_EQ (fixture.boxes.shown[1].icon, XMessageBoxPresenter::Icon::warning);
    // The text ends with the one path that failed; the other two drawings of the run are not
    // listed.
    EXPECT_EQ (fixture.boxes.shown[1].message, messageText (433) + locked.getFullPathName());
}

TEST_F (ProjectPrint, OkClearsTheDrawingsAndEndsWithOne)
{
    RecordingDialogResults results;
    dialog->XaddResultListener (&results);
    // This ID comes back as the first value of the recorded pair, the end value 1 as the second.
    dialog->XsetResultId (10);
    dialog->getOkButton().triggerClick();
    ProjectDialogFixture::pump();

    EXPECT_TRUE (screen().getDrawingToggles().isEmpty());
    EXPECT_EQ (results.results, (std::vector<std::pair<int, int>> { { 10, 1 } }));
    // The local results object ends with the test body, before the fixture's destructor deletes
    // the dialog, so it must not stay registered.
    dialog->XremoveResultListener (&results);
}
