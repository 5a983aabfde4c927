/*
 * Drives a dialog that lists the protocols of a library and opens one of them in an editor page.
 * Presses on the cell buttons choose between viewing, copying, editing and deleting, and the tests
 * follow the effect through the list, the working copy, the library and its file on disk. Message
 * boxes are answered from a prepared list and recorded, so a test can both steer and inspect them.
 * The dialog's own results are collected by a listener. The list has to be loaded again after the
 * fixture adds its custom protocol.
 */
#include "ProtocolEditorTestSupport.h"
#include "gui/editors/XConsole3rdPartyBuilderDialog.h"
#include "gui/widgets/XButtonTableComponent.h"

namespace
{
    using ListScreen = XConsole3rdPartyProtocolListScreen;
    using Dialog = XConsole3rdPartyBuilderDialog;

    /** Records the results a dialog reports to its own listeners. */
    struct ResultRecorder final : public XModalDialogResultListener
    {
        // Only the result is kept, in order of arrival, so a test can compare a whole sequence of
        // dialog endings.
        void XmodalDialogResultCallback (int, int result) override { results.add (result); }
        juce::Array<int> results;
    };

    class ProtocolBuilderDialogTest : public ProtocolLibraryTest
    {
    protected:
        ProtocolBuilderDialogTest()
        {
            custom = addCustomProtocol ("<DEFINITION ID=\"2500020\" NAME=\"Amp\" DESC=\"Amplifier\" CUSTOM=\"TRUE\"/>");
            // The dialog is a member and was built before this body ran, so its list does not yet
            // hold the protocol just added.
            dialog.listScreen.XloadProtocolList();
            dialog.XaddResultListener (&recorder);
            pumpMessages (20);
        }

        /** The button of a cell, or null when the cell has none. */
        juce::Button* cellButton (int row, int column)
        {
            // JUCE only has cell components for rows it has laid out, so the table is brought up
            // to date first. Note that getCellComponent takes the column before the row, the
            // reverse of this helper.
            dialog.listScreen.table.updateContent();
            auto* cell = dynamic_cast<XButtonTableComponent*> (dialog.listScreen.table.getCellComponent (column, row));
            return cell != nullptr ? dynamic_cast<juce::Button*> (cell->XgetCellComponent()) : nullptr;
        }

        void press (juce::Button& button)
        {
            // The click is posted as a message; without pumping, the checks after a press would
            // run before the dialog has reacted.
            button.triggerClick();
            pumpMessages (20);
        }

        // Null while the list page is open, so tests assert on it before they read from it.
        const XGenericProtocolDefinition* editing() const { return dialog.editorScreen.getWorkingDefinition(); }

        // The library's own object, kept to prove that the editor works on a different one.
        XGenericProtocolDefinition* custom = nullptr;
        Dialog dialog;
        ResultRecorder recorder;
    };
}

TEST_F (ProtocolBuilderDialogTest, ListsTheProtocolsInIdOrderWithTheirButtons)
{
    ASSERT_EQ (dialog.getPage(), Dialog::listPage);
    auto& list = dialog.listScreen;
    ASSERT_EQ (list.getNumRows(), 3);

    struct Row { int id; bool detailsEnabled; const char* edit; bool hasDelete; };
    // The first two are shipped protocols, which can be viewed or copied but not deleted. The
    // custom one is edited in place and has its details button disabled.
    const Row rows[] = { { 5, true, "Create Copy", false }, { 12, true, "Create Copy", false }, { 2500020, false, "Edit", true } };

    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        // Selects the row without going through a button, so that the row's protocol can be read
        // back.
        list.XcellButtonClicked (row, ListScreen::editColumn, -1);
        ASSERT_NE (list.XgetSelectedProtocol(), nullptr);
        EXPECT_EQ (list.XgetSelectedProtocol()->XgetID(), rows[row].id);

        auto* details = cellButton (row, ListScreen::detailsColumn);
        ASSERT_NE (details, nullptr);
        EXPECT_EQ (details->getButtonText(), "Details");
        EXPECT_EQ (details->isEnabled(), rows[row].detailsEnabled);

        auto* edit = cellButton (row, ListScreen::editColumn);
        ASSERT_NE (edit, nullptr);
        EXPECT_EQ (edit->getButtonText(), rows[row].edit);

        auto* remove = cellButton (row, ListScreen::deleteColumn);
        EXPECT_EQ (remove != nullptr, rows[row].hasDelete);
    }
}

TEST_F (ProtocolBuilderDialogTest, ShadesOddRows)
{
    auto& list = dialog.listScreen;

    for (int row = 0; row < 3; ++row)
    {
        // The image starts out transparent, so an even row that paints nothing is told apart from
        // one painted in any colour.
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        list.paintRowBackground (g, row, 10, 10, false);
        EXPECT_EQ (image.getPixelAt (5, 5), row == 1 ? juce::Colour (0xffeeeeee) : juce::Colours::transparentBlack) << row;
    }
}

TEST_F (ProtocolBuilderDialogTest, DeletingAsksThenRemovesTheProtocolFromLibraryAndFile)
{
    // The file must contain the protocol before the delete, or its absence afterwards would prove
    // nothing.
    ASSERT_TRUE (library().XupdateCustomGenericProtocolXML());
    const auto file = XGenericProtocolDefinitionLibrary::XgetCustomProtocolFile();
    ASSERT_TRUE (file.loadFileAsString().contains ("2500020"));

    // Used up in order: the first delete is declined, the second confirmed.
    boxes.answers = { false, true };
    press (*cellButton (2, ListScreen::deleteColumn));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Are you sure you want to delete custom protocol \"Amp (2500020)\"");
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::question);
    EXPECT_EQ (dialog.listScreen.getNumRows(), 3) << "declined";

    press (*cellButton (2, ListScreen::deleteColumn));
    EXPECT_EQ (dialog.listScreen.getNumRows(), 2);
    EXPECT_FALSE (library().XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindGenericProtocol).contains (2500020));
    EXPECT_FALSE (file.loadFileAsString().contains ("2500020"));
    // The count covers both questions, so an error box would have made it three.
    EXPECT_EQ (boxes.shown.size(), 2u) << "no error after a rewrite that worked";
}

TEST_F (ProtocolBuilderDialogTest, AFailedRewriteAfterADeleteIsReported)
{
    const auto file = XGenericProtocolDefinitionLibrary::XgetCustomProtocolFile();
    ASSERT_TRUE (library().XupdateCustomGenericProtocolXML());
    // The rewrite replaces the file through a temporary one; a folder in the file's place refuses that.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    // The child keeps the folder from being empty, since an empty one could be deleted like a file
    // and let the rewrite succeed.
    ASSERT_TRUE (file.getChildFile ("keep").create());

    press (*cellButton (2, ListScreen::deleteColumn));
    // The first box is the question, the second the error.
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[1].message, "Error saving custom XML file");
    // The protocol stays removed from the list even though the file could not be written.
    EXPECT_EQ (dialog.listScreen.getNumRows(), 2);
}

TEST_F (ProtocolBuilderDialogTest, EditOpensACopyUnderAUniqueOrItsOwnName)
{
    // Row 1 is the shipped protocol 12, "Matrix". Its name is taken, so the copy becomes
    // "Matrix-1" and moves to an ID in the custom range.
    press (*cellButton (1, ListScreen::editColumn));
    ASSERT_EQ (dialog.getPage(), Dialog::editorPage);
    ASSERT_NE (editing(), nullptr);
    EXPECT_EQ (editing()->XgetName(), "Matrix-1");
    EXPECT_TRUE (editing()->XisCustom());
    EXPECT_GT (editing()->XgetID(), 2500000);
    EXPECT_TRUE (dialog.editorScreen.nameBox.isEnabled());
    EXPECT_TRUE (dialog.saveButton.isVisible());
    EXPECT_FALSE (dialog.closeButton.isVisible());

    dialog.XdialogScreenAction (3);
    EXPECT_EQ (dialog.getPage(), Dialog::listPage);
    // Going back to the list drops the working copy, so the next edit starts from the library
    // again.
    EXPECT_EQ (editing(), nullptr);

    press (*cellButton (2, ListScreen::editColumn));
    ASSERT_NE (editing(), nullptr);
    EXPECT_EQ (editing()->XgetName(), "Amp");
    // A custom protocol keeps name and ID, so saving it can replace the library's entry.
    EXPECT_EQ (editing()->XgetID(), 2500020);
    EXPECT_NE (editing(), custom) << "a copy, not the library's object";
}

TEST_F (ProtocolBuilderDialogTest, DetailsOpensAReadOnlyCopy)
{
    press (*cellButton (0, ListScreen::detailsColumn));
    ASSERT_NE (editing(), nullptr);
    EXPECT_EQ (editing()->XgetName(), "NewProtocol");
    EXPECT_FALSE (dialog.editorScreen.nameBox.isEnabled());

    press (dialog.saveButton);
    EXPECT_EQ (dialog.getPage(), Dialog::editorPage) << "the viewed copy clashes with its original's name";
    EXPECT_TRUE (boxes.shown.back().message.startsWith ("Not able to replace old protocol ID :"));
    // A failed save reports no result, so whoever waits for the dialog does not take it as
    // finished.
    EXPECT_TRUE (recorder.results.isEmpty());
}

TEST_F (ProtocolBuilderDialogTest, CreateNewProtocolOpensANewCustomProtocolAndSaveEndsWithOne)
{
    // Read before the button is pressed, because the new protocol takes the next number.
    const auto highest = XGenericProtocolDefinition::XgetHighestCustomID();
    press (dialog.listScreen.createButton);
    ASSERT_NE (editing(), nullptr);
    const int id = editing()->XgetID();
    EXPECT_EQ (id, (int) highest + 1);
    EXPECT_EQ (editing()->XgetName(), "NewProtocol-1");

    press (dialog.saveButton);
    EXPECT_EQ (recorder.results, juce::Array<int> ({ 1 }));
    EXPECT_NE (library().XgetDefinition (id), nullptr);
}

TEST_F (ProtocolBuilderDialogTest, CloseGivesOneAndCancelZero)
{
    press (dialog.closeButton);
    press (dialog.listScreen.createButton);
    press (dialog.cancelButton);
    // The first press closes from the list page and gives 1; the cancel comes from the editor page
    // and gives 0.
    EXPECT_EQ (recorder.results, juce::Array<int> ({ 1, 0 }));
}
