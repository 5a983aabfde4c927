// The main window's commands and menu bar as the Console answers them: the
// command information, what each command does, Exit, Help and the recovery.

#include "ConsoleFixture.h"

#include "app/ConsoleDialogs.h"
#include "app/XConsolePreferenceDialog.h"
#include "containers/XProjectContainer.h"
#include "foundation/XEditions.h"
#include "gui/dialogs/XConsoleBOMDialog.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/dialogs/XConsoleProjectPrintDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XHardwareDefinitions.h"

#include "XMenuLines.h"
#include "XTemporaryFolder.h"

namespace
{
    // Finds the dialog window around a content component. It accepts null, so the result of
    // XgetExistingInstance can be passed straight in, and null comes back both for no dialog and
    // for content outside a dialog window.
    juce::DialogWindow* windowOf (juce::Component* content)
    {
        return content != nullptr ? content->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
    }

    // Runs commands against a Console that has been started, with a command manager connected to
    // it and a presenter that answers message boxes and file choosers from queued answers.
    class ConsoleCommands : public ConsoleFixture
    {
    protected:
        // The order counts: the Console must exist before the manager can register its commands
        // and take it as first target.
        void SetUp() override
        {
            ConsoleFixture::SetUp();
            startConsole();
            console->XsetCommandManager (&manager);
            manager.registerAllCommandsForTarget (console.get());
            manager.setFirstCommandTarget (console.get());
            // Forgets what was shown during the start, so the tests can count their own messages
            // from zero.
            presenter.shown.clear();
        }

        // The manager lets go of the Console before the base fixture is torn down, as it holds
        // only a plain pointer to it.
        void TearDown() override
        {
            manager.setFirstCommandTarget (nullptr);
            ConsoleFixture::TearDown();
        }

        // Calls perform directly, so a greyed command is not held back by the manager. The result
        // tells whether the id is a known command, not whether it did anything: 8224 without a
        // project returns true and opens nothing.
        bool invoke (juce::CommandID command)
        {
            return console->perform (juce::ApplicationCommandTarget::InvocationInfo (command));
        }

        // Asks with a fresh info each time, so the answer follows the Console's present project
        // and view.
        bool isActive (juce::CommandID command)
        {
            juce::ApplicationCommandInfo info (command);
            console->getCommandInfo (command, info);
            return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
        }

        // The menu is chosen by its index alone here, so the name is left empty.
        juce::StringArray menu (int index) { return describeMenu (console->getMenuForIndex (index, {})); }

        juce::ApplicationCommandManager manager;
    };
}

//==============================================================================
TEST_F (ConsoleCommands, TheCommandsAndMenusFollowTheOpenProject)
{
    juce::Array<juce::CommandID> commands;
    console->getAllCommands (commands);
    EXPECT_EQ (commands.size(), 21);
    // 8197 lies in the hole between Close and Exit; an unknown id is reported as not performed.
    EXPECT_FALSE (invoke (8197));
    EXPECT_FALSE (invoke (0));
    EXPECT_EQ (console->getMenuBarNames(), juce::StringArray ({ "File", "Settings", "View", "Project", "Device Management",
                                                                "About", "Help" }));

    // No project is open yet: saving and the project view are greyed, while the recovery is
    // available. Opening a project below turns all three around.
    EXPECT_FALSE (isActive (8194));
    EXPECT_FALSE (isActive (8258));
    EXPECT_TRUE (isActive (8240));
    EXPECT_EQ (menu (4)[0], "[" + XUtility::XgetRecoveryMenuTitle (0) + "]");

    // Goes through the command itself, which also switches to the project view, as the ticked View
    // item shows.
    ASSERT_TRUE (invoke (8192));
    ASSERT_NE (console->getProject(), nullptr) << "New Project made one";
    EXPECT_TRUE (isActive (8194));
    EXPECT_TRUE (isActive (8258));
    EXPECT_FALSE (isActive (8240));
    EXPECT_EQ (menu (2), juce::StringArray ({ "8256 Network View", "8257 Dante View", "8258 Project View (ticked)" }));
    EXPECT_EQ (menu (4), juce::StringArray ("8240 " + XUtility::XgetGUIText (683) + " (off)"));

    EXPECT_TRUE (invoke (8257));
    EXPECT_EQ (console->getCurrentView(), Console::danteView);
    EXPECT_TRUE (menu (2).contains ("8257 Dante View (ticked)"));

    // Clears the flag so that closing has no unsaved changes to ask about.
    console->getProject()->xsetModifiedFlag (false);
    EXPECT_TRUE (invoke (8196));
    EXPECT_EQ (console->getProject(), nullptr) << "Close Project closed it";
    // With the project gone its view cannot stay, and the Console returns to the network view.
    EXPECT_EQ (console->getCurrentView(), Console::networkView);
}

TEST_F (ConsoleCommands, DialogsOpenWithAProjectOnlyAndTheExportsAskToSaveFirst)
{
    // The return value is true even so, hence the check that no dialog window exists.
    EXPECT_TRUE (invoke (8224)) << "a command of the table, though it does nothing now";
    EXPECT_EQ (windowOf (XConsoleDocumentDataDialog::XgetExistingInstance()), nullptr);

    // Preferences need no project, unlike the project information opened further down.
    EXPECT_TRUE (invoke (8208));
    auto* preferences = windowOf (XConsolePreferenceDialog::XgetExistingInstance());
    ASSERT_NE (preferences, nullptr);
    EXPECT_EQ (preferences->getName(), "System Preference");
    // Each dialog is closed before the next step, so a later lookup of an existing instance does
    // not find this one.
    XcloseDialogWindowWithoutResult (*XConsolePreferenceDialog::XgetExistingInstance());

    ASSERT_TRUE (console->XcreateNewProject());
    EXPECT_TRUE (invoke (8224));
    auto* information = windowOf (XConsoleDocumentDataDialog::XgetExistingInstance());
    ASSERT_NE (information, nullptr);
    EXPECT_EQ (information->getName(), "Project Information");
    XcloseDialogWindowWithoutResult (*XConsoleDocumentDataDialog::XgetExistingInstance());

    // A new project is unsaved: No opens nothing.
    ASSERT_TRUE (console->getProject()->XisModified());
    // One queued "No" for the question whether to save before exporting.
    presenter.answers = { false };
    EXPECT_TRUE (invoke (8228));
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, message (10));
    EXPECT_EQ (windowOf (XConsoleProjectPrintDialog::XgetExistingInstance()), nullptr);

    // The same command on a project without changes skips the question and opens the dialog at
    // once; the count of shown messages stays at one.
    console->getProject()->xsetModifiedFlag (false);
    EXPECT_TRUE (invoke (8228));
    auto* print = windowOf (XConsoleProjectPrintDialog::XgetExistingInstance());
    ASSERT_NE (print, nullptr);
    EXPECT_EQ (print->getName(), "Export Project Design Drawings");
    EXPECT_EQ (presenter.shown.size(), 1u) << "a saved project is not asked about";
    XcloseDialogWindowWithoutResult (*XConsoleProjectPrintDialog::XgetExistingInstance());

    EXPECT_TRUE (invoke (8230));
    EXPECT_EQ (presenter.shown.size(), 1u) << "the site-manager backup does nothing";
}

TEST_F (ConsoleCommands, TheExportsSaveAProjectThatHasAFileThereWithoutAskingForAFile)
{
    XTemporaryFolder files;
    const auto file = files.getFolder().getChildFile ("Hall.pjxml");
    ASSERT_TRUE (console->XcreateNewProject());
    // Answers the file chooser of Save As, which gives the project its file. From here on a save
    // has a place to go.
    presenter.fileAnswers = { file };
    ASSERT_TRUE (console->XsaveProjectAs());
    // Remembered after Save As, so any further file chooser would raise the count and fail the
    // comparison in the loop.
    const auto choicesBefore = presenter.fileChoices.size();

    // Both exports take the same road, so each round edits the project again, clears the shown
    // messages and agrees to save.
    for (auto command : { 8229, 8228 })
    {
        SCOPED_TRACE (command);
        auto* project = console->getProject();
        // The new name is text that can be looked for in the file, to show that the edited project
        // was written there.
        project->XsetName ("Hall, edited");
        project->xsetModifiedFlag (true);
        presenter.shown.clear();
        presenter.answers = { true };

        EXPECT_TRUE (invoke (command));
        ASSERT_EQ (presenter.shown.size(), 1u);
        EXPECT_EQ (presenter.shown[0].message, message (10));
        EXPECT_EQ (presenter.fileChoices.size(), choicesBefore) << "the project's own file is used";
        EXPECT_FALSE (project->XisModified());
        EXPECT_TRUE (file.loadFileAsString().contains ("Hall, edited"));

        // The two dialogs have different types, so one is cast to the common base to give the
        // conditional a single type.
        juce::Component* dialog = command == 8229 ? static_cast<juce::Component*> (XConsoleBOMDialog::XgetExistingInstance())
                                                  : XConsoleProjectPrintDialog::XgetExistingInstance();
        // Also guards the close below, which dereferences the dialog.
        ASSERT_NE (windowOf (dialog), nullptr);
        XcloseDialogWindowWithoutResult (*dialog);
    }
}

TEST_F (ConsoleCommands, ExitActsOnlyWhenTheShutdownIsAgreedAndTheStartUpHasEnded)
{
    // Closing the modified project is cancelled: the application stays.
    ASSERT_TRUE (console->XcreateNewProject());
    // Cancel on the save question stops the shutdown: the project, the idle state and the missing
    // shutdown label all show that nothing was begun. The command still counts as performed.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::cancelAnswer };
    EXPECT_TRUE (invoke (8198));
    EXPECT_EQ (console->getStartUpState(), Console::startUpIdle);
    EXPECT_NE (console->getProject(), nullptr);
    EXPECT_EQ (console->getShutdownLabel(), nullptr);

    // Agreed (No: close without saving): the start-up timer quits in its next tick.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    // Exit does not quit by itself; it closes the project and sets the quit state. The timer has
    // to be running, since its tick acts on that state.
    EXPECT_TRUE (invoke (8198));
    EXPECT_EQ (console->getProject(), nullptr);
    EXPECT_EQ (console->getStartUpState(), Console::startUpQuit);
    EXPECT_TRUE (console->isTimerRunning());
}

TEST_F (ConsoleCommands, ExitDuringTheStartUpDoesNotQuit)
{
    // The fixture's Console has already finished its start-up, so a new one is made and caught at
    // its first step.
    console.reset();
    makeConsole();
    ASSERT_EQ (console->getStartUpState(), Console::startUpFirstStep);

    EXPECT_TRUE (console->perform (juce::ApplicationCommandTarget::InvocationInfo (8198)));
    EXPECT_EQ (console->getStartUpState(), Console::startUpFirstStep) << "the start-up goes on";
    // Lets the start-up run to its end, which shows that the refused Exit did not stall it.
    EXPECT_TRUE (runUntil ([this] { return isStarted(); }));
}

TEST_F (ConsoleCommands, HelpHandsTheDocumentAddressToTheBrowser)
{
    // The replacement only records the address, so no browser is started by the test.
    juce::StringArray addresses;
    console->setHelpBrowser ([&] (const juce::String& address) { addresses.add (address); });

    EXPECT_TRUE (invoke (8320));
    ASSERT_EQ (addresses.size(), 1);
    EXPECT_EQ (addresses[0], ConsoleDialogs::getHelpAddress());
    EXPECT_TRUE (addresses[0].startsWith ("https://")) << addresses[0];
}

TEST_F (ConsoleCommands, RecoveryRunsThroughTheConsolesDialogResults)
{
    // A model of the shipped definitions that names its models.
    auto& libraries = XDefinitionLibraryManager::XgetInstance();
    // Takes a model with a non-zero boot ID and at least one model name. The loop does not stop at
    // a match, so the last suitable one is used; the assertion covers finding none.
    const XDeviceModelDefinition* model = nullptr;

    for (const auto id : libraries.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindDeviceModel))
        if (auto* candidate = dynamic_cast<XDeviceModelDefinition*> (libraries.XgetDefinition (id)))
            if (candidate->XgetBootID() != 0 && ! candidate->XgetModelNameList().isEmpty())
                model = candidate;

    ASSERT_NE (model, nullptr);
    XTemporaryFolder folder;
    const auto code = model->XgetBootID();
    // Writes the boot ID as two hex bytes, high byte first. An ID of 0x0123 gives "01" and "23",
    // and the whole text is 006000010004012300. The ID has to fit in 16 bits for this layout.
    const auto image = folder.writeFile ("device.img", "0060" + juce::String::formatted ("00010004%02X%02X00", code >> 8, code & 0xff));

    // The first run is refused at the warning, so no file chooser may have been opened.
    presenter.answers = { false };
    EXPECT_TRUE (invoke (8240));
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, message (244)) << "the erase warning comes first; Cancel ends the run";
    EXPECT_TRUE (presenter.fileChoices.empty());

    // The second run gets two agreements and the image file, enough to bring it to the model
    // prompt.
    presenter.answers = { true, true };
    presenter.fileAnswers = { image };
    EXPECT_TRUE (invoke (8240));

    auto* prompt = XAsyncUserSelectionDialog::XgetExistingInstance();
    ASSERT_NE (windowOf (prompt), nullptr);
    EXPECT_EQ (windowOf (prompt)->getName(), XUtility::XgetGUIText (682));

    // The model prompt's Ok reaches the Console, which hands it on: the port prompt follows.
    for (auto* child : prompt->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Ok")
            button->triggerClick();

    // The click is delivered through the message loop, so the test must keep it running until the
    // title changes. The same dialog component is used for both prompts; the null check covers a
    // moment when it is in no window.
    ASSERT_TRUE (runUntil ([prompt] { return windowOf (prompt) != nullptr && windowOf (prompt)->getName() == XUtility::XgetGUIText (679); }, 5000));
    XcloseDialogWindowWithoutResult (*prompt);
}
