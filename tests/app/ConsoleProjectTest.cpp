// The project operations of the main window: new, open, save, save as,
// close, and a project from the devices picked in the network view.

#include "ConsoleFixture.h"

#include "app/ProjectFileOpening.h"
#include "containers/XProjectContainer.h"
#include "foundation/XXmlText.h"
#include "dante/XDanteDeviceProxy.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/widgets/XTitleBar.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "model/XBaseObject.h"
#include "model/XObjectPropertyTable.h"
#include "model/XSizableComponent.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "text/XTextTables.h"

#include "XLogCapture.h"
#include "XSaveTemporaries.h"
#include "XRackProjectBuilder.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Row in the hint texts. The save button is recognised by this tooltip, so the row has to
    // match the one the title bar uses.
    constexpr int saveHintRow = 17;
    constexpr int powerOnPresetRow = 112;

    /** The title a bar shows (the bar keeps it for its own painting). */
    struct TitleOf : XTitleBar
    {
        // getTitle is not reachable from outside the bar. Naming it through the derived struct
        // passes the access check, and the resulting member pointer can be applied to a bar that
        // is not a TitleOf.
        static juce::String of (const XTitleBar& bar) { return (bar.*(&TitleOf::getTitle))(); }
    };

    juce::String titleOf (XProjectEditorPanel& panel)   { return TitleOf::of (*panel.getTitleBar()); }

    // Searches the title bar's direct children for an image button with the save hint. A button
    // that exists but is hidden counts as not shown.
    bool isSaveShown (XProjectEditorPanel& panel)
    {
        for (auto* child : panel.getTitleBar()->getChildren())
            if (auto* button = dynamic_cast<juce::ImageButton*> (child))
                if (button->isVisible() && button->getTooltip() == XUtility::XgetHintText (saveHintRow))
                    return true;

        return false;
    }

    class ConsoleProject : public ConsoleFixture
    {
    protected:
        // The base class must run first, since it checks the display and writes the profile that
        // the Console reads. Boxes shown during start-up are dropped, so tests can count only
        // those they cause.
        void SetUp() override
        {
            ConsoleFixture::SetUp();
            startConsole();
            presenter.shown.clear();
        }

        /** A saved empty project whose header says what the case wants, and its password check value. */
        juce::File writeProject (const juce::String& name, const juce::String& application, const juce::String& version,
                                 int edition, const juce::String& passwordKey = {})
        {
            // `object` owns the project until the function returns, and `project` is just a typed
            // view of it. The cast gives null if the type number makes some other class.
            auto object = XBaseObject::XcreateObject (130001);
            auto* project = dynamic_cast<XProjectContainer*> (object.get());
            jassert (project != nullptr);
            project->XsetName ("Stage");

            // This takes the check value, not the password itself. Callers make it with
            // XProjectContainer::makePasswordKey.
            if (passwordKey.isNotEmpty())
                project->XsetProjectPassword (passwordKey);

            // The project goes through the real save first and only its header is patched
            // afterwards, so everything but the header is what the program writes.
            const auto file = files.getFolder().getChildFile (name);
            const bool saved = project->XsaveProjectXML (file);
            jassert (saved);
            juce::ignoreUnused (saved);

            // Must match the saved header character for character, including the attribute order.
            // Otherwise the replacement below finds nothing and the file keeps its own header,
            // which the assertion reports in debug builds.
            const auto header = "XML_CONSOLE_APP=\"DravikConsole\" XML_APP_VERSION=\"4_0_0\" XML_OEM_ID=\"1\"";
            const auto text = file.loadFileAsString();
            jassert (text.contains (header));
            // For example "Plexcon", "2_0" and 1 give XML_CONSOLE_APP="Plexcon"
            // XML_APP_VERSION="2_0" XML_OEM_ID="1".
            file.replaceWithText (text.replace (header, "XML_CONSOLE_APP=\"" + application + "\" XML_APP_VERSION=\""
                                                            + version + "\" XML_OEM_ID=\"" + juce::String (edition) + "\""));
            return file;
        }

        // Queues the file as the one answer to the file dialog, then opens as the user would.
        // Later file choices in the same test get no answer unless more are queued.
        void open (const juce::File& file)
        {
            presenter.fileAnswers = { file };
            console->XopenProject();
        }

        /** A saved installation of rack DSP devices, each with a chain of modules, and project presets. */
        juce::File writeInstallation (const juce::String& name, int devices, int modulesPerDevice, int presets)
        {
            XRackProjectBuilder builder (devices, modulesPerDevice, presets);
            const auto file = files.getFolder().getChildFile (name);
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value. Hence the separate null check that follows.
            EXPECT_NE (builder.project, nullptr);

            if (builder.project != nullptr)
            {
                // Only the last suffix is cut off, so "Stadium.pjxml" gives a project named
                // "Stadium".
                builder.project->XsetName (name.upToLastOccurrenceOf (".", false, false));
                EXPECT_TRUE (builder.project->XsaveProjectXML (file)) << name;
            }

            return file;
        }

        XTemporaryFolder files;

        // The registry's devices refer to them until the Console goes in TearDown.
        std::vector<std::unique_ptr<XDanteDeviceProxy>> proxies;
        std::vector<std::unique_ptr<XDravikDSPDeviceProxy>> rackProxies;
    };
}

//==============================================================================
TEST_F (ConsoleProject, ANewProjectIsModifiedTitledNewProjectAndShowsSave)
{
    // Fatal, because the lines below work on the project and the panel that this call creates.
    ASSERT_TRUE (console->XcreateNewProject());
    auto* project = console->getProject();
    auto* panel = console->getProjectEditorPanel();
    ASSERT_NE (project, nullptr);
    ASSERT_NE (panel, nullptr);

    EXPECT_TRUE (project->XisModified());
    EXPECT_TRUE (project->XgetProjectID().isNotEmpty());
    EXPECT_EQ (titleOf (*panel), "New Project");
    EXPECT_TRUE (isSaveShown (*panel));
    EXPECT_EQ (console->getCurrentView(), Console::projectView);

    // Its type lets the property sheet offer the power-on preset.
    EXPECT_EQ (project->getProjectType(), 1);
    // The property sheet is filled from the project, and the power-on row has to be present and
    // hold a value.
    XObjectPropertyTable table;
    ASSERT_TRUE (project->XfillPropertyList (table, true, true));
    ASSERT_NE (table.XgetEntry (powerOnPresetRow), nullptr);
    EXPECT_TRUE (table.XgetEntry (powerOnPresetRow)->XhasValue());

    // A second new project first closes this one: Cancel keeps it.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::cancelAnswer };
    // The project is still modified, so closing it asks, and the queued Cancel stops the whole
    // request. The same pointer afterwards shows that no new project took its place.
    EXPECT_FALSE (console->XcreateNewProject());
    EXPECT_EQ (console->getProject(), project);
}

TEST_F (ConsoleProject, SaveAsNamesTheProjectAfterTheFileAndSaveThenWritesThere)
{
    ASSERT_TRUE (console->XcreateNewProject());
    const auto target = files.getFolder().getChildFile ("my.project.pjxml");
    presenter.fileAnswers = { target };

    ASSERT_TRUE (console->XsaveProjectAs());
    auto* project = console->getProject();
    // The name is the file name without its last suffix. "my.project.pjxml" gives "my.project", so
    // the inner dot survives.
    EXPECT_EQ (project->XgetName(), "my.project");
    EXPECT_EQ (project->XgetProjectFilePath(), target.getFullPathName());
    EXPECT_FALSE (project->XisModified());
    EXPECT_EQ (titleOf (*console->getProjectEditorPanel()), "my.project");
    EXPECT_FALSE (isSaveShown (*console->getProjectEditorPanel()));
    EXPECT_EQ (presenter.fileChoices.back().mode, XMessageBoxPresenter::FileMode::save);
    EXPECT_EQ (presenter.fileChoices.back().pattern, "*.pjxml");
    EXPECT_TRUE (target.existsAsFile());

    // Marks a change by hand, so that the plain save has something to write and its clearing of
    // the flag can be seen.
    project->xsetModifiedFlag (true);
    // A plain save must not open a file dialog, so the number of choices has to stay the same
    // across it.
    const auto chosenBefore = presenter.fileChoices.size();
    EXPECT_TRUE (console->XsaveProject());
    EXPECT_EQ (presenter.fileChoices.size(), chosenBefore) << "a project with a path saves there";
    EXPECT_FALSE (project->XisModified());

    // No file chosen: nothing saved.
    EXPECT_FALSE (console->XsaveProjectAs());
}

TEST_F (ConsoleProject, SavingOntoAFifoIsRefusedWithTheSaveFailedWarningAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE (console->XcreateNewProject());
    const auto target = files.getFolder().getChildFile ("pipe.pjxml");
    ASSERT_EQ (::mkfifo (target.getFullPathName().toRawUTF8(), 0600), 0);
    presenter.fileAnswers = { target };
    presenter.shown.clear();

    // Should the save wait on the FIFO all the same, a writer comes after five seconds and lets it go.
    std::atomic<bool> saved { false };
    // The thread uses locals by reference, so it must be joined before the test can return. That
    // is why no fatal assertion stands between here and the join.
    std::thread rescuer ([&]
    {
        // Looks every 10 ms, for at most 500 rounds, and leaves early once the save has returned.
        for (int waited = 0; ! saved && waited < 5000; waited += 10)
            juce::Thread::sleep (10);

        // Opening a FIFO for writing without blocking succeeds only if a reader has it open, and
        // that releases a reader stuck in its own open. With no reader the open fails at once, so
        // the rescuer cannot hang itself.
        if (! saved)
            ::close (::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
    });

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const bool result = console->XsaveProjectAs();
    // Measured before the join, so the time the rescuer takes to finish is not counted as the
    // save's.
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    // Set before the join. Otherwise the thread would wait out its five seconds even after a quick
    // refusal.
    saved = true;
    rescuer.join();

    EXPECT_FALSE (result);
    // The rescuer steps in only after about 5000 ms, so a save that returned only thanks to it
    // fails here.
    EXPECT_LT (elapsed, 5000.0) << "the save waited on the FIFO";
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, message (6));

    struct stat status {};
    // A save that writes a temporary file and moves it over the target would leave a regular file
    // here. The target must still be the FIFO.
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode)) << "it was replaced";
    EXPECT_TRUE (XSaveTemporaries::besides (target).isEmpty());
    // A failed save must not leave its target behind as the project's path, or the next plain save
    // would go there without asking.
    EXPECT_TRUE (console->getProject()->XgetProjectFilePath().isEmpty());
}

TEST_F (ConsoleProject, SaveAsGivesANameTypedWithoutExtensionTheProjectFilesSoOpenListsIt)
{
    ASSERT_TRUE (console->XcreateNewProject());
    presenter.fileAnswers = { files.getFolder().getChildFile ("Gala") };

    ASSERT_TRUE (console->XsaveProjectAs());
    // The extension is added to the typed name, so "Gala" ends up as "Gala.pjxml" and nothing
    // called plain "Gala" is created.
    const auto saved = files.getFolder().getChildFile ("Gala.pjxml");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (files.getFolder().getChildFile ("Gala").exists());
    EXPECT_EQ (console->getProject()->XgetProjectFilePath(), saved.getFullPathName());
    EXPECT_EQ (console->getProject()->XgetName(), "Gala");
    EXPECT_EQ (files.getFolder().findChildFiles (juce::File::findFiles, false, "*.pjxml").size(), 1)
        << "the Open dialog's filter finds it";

    // Saved again under the same typed name: the existing file is asked about first.
    console->getProject()->xsetModifiedFlag (true);
    // Taken before the second save, to show that declining leaves the existing file untouched.
    const auto before = saved.getLastModificationTime();
    // Only one file is queued. The queued No turns it down, the next choice finds no answer, and
    // the save returns false with the project still modified.
    presenter.fileAnswers = { files.getFolder().getChildFile ("Gala") };
    presenter.answers = { false };
    EXPECT_FALSE (console->XsaveProjectAs()) << "No, then nothing chosen";
    EXPECT_TRUE (console->getProject()->XisModified());
    EXPECT_EQ (saved.getLastModificationTime(), before);
    ASSERT_FALSE (presenter.shown.empty());
    // The question names the path with its extension, so the check for an existing file is made on
    // "Gala.pjxml" and not on the name as typed.
    EXPECT_TRUE (presenter.shown.back().message.contains (saved.getFullPathName()));
}

TEST_F (ConsoleProject, OpeningChecksTheHeaderBeforeItLetsGoOfTheOpenProject)
{
    struct Case
    {
        const char* application;
        const char* version;
        int edition;
        bool opens;
        juce::String box;          // the warning shown, if any
        bool asksToConvert;
        const char* backup;        // the backup copy's suffix, if one is made
    };

    // Editions 0, 1 and 7 open and 3 is refused. A current file gets no backup, while an older
    // version or a file to convert does, with its version as the suffix. The slash in "a/b"
    // becomes an underscore, since it would otherwise name a folder, and an empty version gives
    // "_UnknownVersion".
    const Case cases[] = {
        { "DravikConsole", "4_0_0", 1, true, {}, false, nullptr },
        { "DravikConsole", "4_0_0", 0, true, {}, false, nullptr },
        { "DravikConsole", "4_0_0", 7, true, {}, false, nullptr },
        { "DravikConsole", "4_0_0", 3, false, message (240), false, nullptr },
        { "DravikConsole", "3_9_1", 1, true, {}, false, "_3_9_1" },
        { "DravikConsole", "a/b", 1, true, {}, false, "_a_b" },
        { "Plexcon", "4_0_0", 1, true, {}, true, "_4_0_0" },
        { "Plexcon", "", 1, true, {}, true, "_UnknownVersion" },
        { "Foreign", "4_0_0", 1, false, message (78) + "Foreign", false, nullptr },
    };

    // Gives each case a file of its own, so that backups from earlier cases are not counted among
    // its siblings.
    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.application) + " " + c.version + " " + juce::String (c.edition));

        // The project open before: unmodified, so closing it asks nothing.
        ASSERT_TRUE (console->XcreateNewProject());
        // Kept for comparing addresses only. Once another project has opened, this one may be gone
        // and must not be dereferenced.
        auto* before = console->getProject();
        before->xsetModifiedFlag (false);
        presenter.shown.clear();

        const auto file = writeProject ("case" + juce::String (index++) + ".pjxml", c.application, c.version, c.edition);
        open (file);

        // The conversion question is the first box when it is asked. In the other cases the first
        // box, if there is one, must carry a different text.
        EXPECT_EQ (! presenter.shown.empty() && presenter.shown[0].message == message (79), c.asksToConvert);

        if (c.opens)
        {
            ASSERT_NE (console->getProject(), nullptr);
            EXPECT_NE (console->getProject(), before);
            EXPECT_EQ (console->getProject()->XgetName(), "Stage");
            EXPECT_FALSE (console->getProject()->XisModified()) << "an opened project has nothing to save";
            EXPECT_EQ (titleOf (*console->getProjectEditorPanel()), "Stage");
            EXPECT_FALSE (isSaveShown (*console->getProjectEditorPanel()));
        }
        else
        {
            ASSERT_FALSE (presenter.shown.empty());
            // The box starts with the row's text and ends with the path. Both ends are checked and
            // the text between them is left open.
            EXPECT_TRUE (presenter.shown.back().message.startsWith (c.box));
            EXPECT_TRUE (presenter.shown.back().message.endsWith (file.getFullPathName())) << "the file is named";
            EXPECT_EQ (presenter.shown.back().buttons, XMessageBoxPresenter::Buttons::ok);
            EXPECT_EQ (console->getProject(), before) << "the open project stays";
        }

        // Backups lie beside the file with the suffix after the whole name. The case with version
        // "3_9_1" has index 4 and leaves "case4.pjxml_3_9_1". The pattern also catches a copy with
        // an unexpected suffix.
        const auto siblings = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, file.getFileName() + "_*");
        EXPECT_EQ (siblings.size(), c.backup != nullptr ? 1 : 0);

        if (c.backup != nullptr)
        {
            EXPECT_TRUE (juce::File (file.getFullPathName() + c.backup).existsAsFile());
        }

        // Either the old or the newly opened project is current here. Its flag is cleared so that
        // closing asks nothing and the next case starts with no project.
        console->getProject()->xsetModifiedFlag (false);
        ASSERT_TRUE (console->XcloseProject());
    }
}

TEST_F (ConsoleProject, ConvertingCanBeDeclinedAndAnUnreadableFileShowsItsRow)
{
    // The No for the conversion question, which a file from the other application brings up.
    presenter.answers = { false };
    open (writeProject ("plexcon.pjxml", "Plexcon", "2_0", 1));
    EXPECT_EQ (console->getProject(), nullptr);
    EXPECT_FALSE (juce::File (files.getFolder().getChildFile ("plexcon.pjxml_2_0")).exists()) << "declined: no copy";

    const auto garbage = files.writeFile ("garbage.pjxml", "not a project");
    open (garbage);
    ASSERT_FALSE (presenter.shown.empty());
    // The file has no readable header, so the answer is the general warning for files that cannot
    // be opened rather than one about its application or version.
    EXPECT_TRUE (presenter.shown.back().message.startsWith (message (2)));
    EXPECT_EQ (console->getProject(), nullptr);

    // Nothing chosen: nothing happens.
    presenter.shown.clear();
    console->XopenProject();
    EXPECT_TRUE (presenter.shown.empty());
    // The file dialog itself did come up, in open mode and with its own title. Only the answer was
    // missing.
    EXPECT_EQ (presenter.fileChoices.back().mode, XMessageBoxPresenter::FileMode::open);
    EXPECT_EQ (presenter.fileChoices.back().title, message (0));
}

TEST_F (ConsoleProject, AFileThatCannotBeOpenedIsRefusedByNameAndReasonAndTheOpenProjectStaysAsItWas)
{
    // A valid saved project is the base for most cases, so each differs from a file that opens by
    // just the one damage it describes.
    const auto good = writeProject ("good.pjxml", "DravikConsole", "4_0_0", 1).loadFileAsString();
    const auto presetList = juce::String ("<PROJECT_PRESET_LIST");
    // If the marker were missing, the replacements below would change nothing and the "damaged"
    // files would be valid ones.
    EXPECT_TRUE (good.contains (presetList));
    // Puts the entry directly before the preset list, so it lands inside the project element where
    // devices are read.
    const auto withEntry = [&] (const juce::String& entry)
    {
        return good.replace (presetList, entry + presetList);
    };

    // Cut inside the project element: the last line written is where it is damaged.
    const auto cutAt = good.indexOf (presetList) + 5;
    const auto truncated = good.substring (0, cutAt);
    // Counting the lines of the cut text gives the number of its last line, which is the number
    // the message should name.
    const auto truncatedLines = juce::StringArray::fromLines (truncated).size();

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String reason;
    };

    // Copies the UTF-8 bytes without a terminating zero, so the file holds exactly the text.
    const auto text = [] (const juce::String& t) { return juce::MemoryBlock (t.toRawUTF8(), t.getNumBytesAsUTF8()); };
    // Contains zero bytes, so its length has to come from sizeof and not from a search for the end
    // of a string.
    const juce::uint8 picture[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R' };

    // For a device type that cannot be used, the reason quotes the element with its DEF_ID only,
    // so NAME="Rack" is left out. Without a DEF_ID the bare element name is quoted. Renaming every
    // PROJECT to PROJEKT keeps the text well formed but leaves no project element to find.
    const Case cases[] = {
        { "empty",                  {},                                         message (441) },
        { "white space only",       text (" \n\t\n"),                          message (441) },
        { "binary",                 juce::MemoryBlock (picture, sizeof (picture)), message (442) },
        { "truncated",              text (truncated),                           message (443) + juce::String (truncatedLines) },
        { "other document",         text ("<TAVRIN><TAVRIN_HEADER XML_TYPE=\"1\"/><SCHEMATIC/></TAVRIN>"), message (442) },
        { "no project element",     text (good.replace ("PROJECT", "PROJEKT")),  message (442) },
        { "garbage device type",    text (withEntry ("<DRAVIK_DSP_DEVICE DEF_ID=\"x7\" NAME=\"Rack\"/>")),
                                    message (445) + "<DRAVIK_DSP_DEVICE DEF_ID=\"x7\">" },
        { "unknown device type",    text (withEntry ("<HALVORAN_DEVICE DEF_ID=\"123456\"/>")),
                                    message (445) + "<HALVORAN_DEVICE DEF_ID=\"123456\">" },
        { "device without type",    text (withEntry ("<HALVORAN_DEVICE NAME=\"Lobby\"/>")),
                                    message (445) + "<HALVORAN_DEVICE>" },
        { "part that does not load", text (withEntry ("<SCHEDULER DEF_ID=\"130017\"><SCHEDULE_OBJECT DEF_ID=\"1\"/></SCHEDULER>")),
                                    message (444) },
    };

    // Runs on across both passes, so the ten cases produce refused0 to refused19 and no file is
    // written twice.
    int index = 0;

    // The pass with an open project comes first. That project is closed at the end of the pass,
    // which leaves the second one with none.
    for (const bool withOpenProject : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (withOpenProject ? ", a project open" : ", no project open"));

            // Normally creates a project once per pass, since each refusal must leave it open for
            // the next case.
            if (withOpenProject && console->getProject() == nullptr)
            {
                ASSERT_TRUE (console->XcreateNewProject());
                console->getProject()->xsetModifiedFlag (false);
            }

            auto* before = console->getProject();
            const auto viewBefore = console->getCurrentView();
            const auto file = files.getFolder().getChildFile ("refused" + juce::String (index++) + ".pjxml");
            // The framework deletes a file it is to fill with nothing.
            ASSERT_TRUE (c.bytes.isEmpty() ? file.create().wasOk() : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
            presenter.shown.clear();
            presenter.yesNoCancelShown.clear();

            open (file);

            // Exactly one box, so a refusal is neither silent nor reported twice.
            ASSERT_EQ (presenter.shown.size(), 1u);
            EXPECT_EQ (presenter.shown[0].icon, XMessageBoxPresenter::Icon::warning);
            EXPECT_EQ (presenter.shown[0].buttons, XMessageBoxPresenter::Buttons::ok);
            // The complete text is compared: the general warning, the reason and the path, with an
            // empty line between each.
            EXPECT_EQ (presenter.shown[0].message, message (2) + "\n\n" + c.reason + "\n\n" + file.getFullPathName());
            EXPECT_TRUE (presenter.yesNoCancelShown.empty()) << "the open project was not asked about";
            EXPECT_EQ (console->getProject(), before);
            EXPECT_EQ (console->getCurrentView(), viewBefore);
            // The object that stands for a load in progress must be gone after a refusal too, not
            // just after a success.
            EXPECT_EQ (console->getProjectOpening(), nullptr);

            if (before != nullptr)
            {
                EXPECT_FALSE (before->XisModified());
                // The project was not saved before, so its path must still be empty. The path of
                // the refused file must not have reached it.
                EXPECT_TRUE (before->XgetProjectFilePath().isEmpty());
            }
        }

        if (console->getProject() != nullptr)
        {
            ASSERT_TRUE (console->XcloseProject());
        }
    }
}

TEST_F (ConsoleProject, AProjectAboveTheSizeBoundIsRefusedAsTooLargeNotAsDamaged)
{
    // Sparse: as large as it says, without taking the disk.
    const auto file = files.getFolder().getChildFile ("huge.pjxml");
    // The text is an unclosed element, which would count as damaged if it were parsed. Getting the
    // size message instead shows that the length is checked first.
    ASSERT_TRUE (file.replaceWithText ("<TAVRIN>"));
    // One byte above the bound, so the test also fails if the limit is raised by a single byte.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) XUtility::maxXmlTextBytes + 1);
    presenter.shown.clear();

    open (file);

    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, message (2) + "\n\n" + message (448) + "\n\n" + file.getFullPathName());
    EXPECT_EQ (console->getProject(), nullptr);
}

TEST_F (ConsoleProject, OpeningAndClosingAnUneditedProjectAsksNothing)
{
    struct Case { const char* name; int devices, modules, presets; };
    const Case cases[] = {
        { "small, without presets", 1, 2, 0 },
        { "small, with presets", 1, 2, 3 },
        { "50 devices of 100 modules", 50, 100, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeInstallation (juce::String (c.name) + ".pjxml", c.devices, c.modules, c.presets);
        open (file);
        ASSERT_NE (console->getProject(), nullptr);
        // Only the devices are direct children of the project. Presets must not change the count,
        // so "small, with presets" still gives 1.
        EXPECT_EQ (console->getProject()->XgetChildCount(), c.devices);

        // What the opened project set off arrives: the title bar's preset choice, the layout.
        dispatchPendingMessages();
        // A second round, because messages handled in the first may post others. A late one that
        // marks the project modified has to arrive before the check below.
        dispatchPendingMessages();

        EXPECT_FALSE (console->getProject()->XisModified());
        // Cleared right before closing, so that a question found afterwards can only come from the
        // close.
        presenter.yesNoCancelShown.clear();
        EXPECT_TRUE (console->XcloseProject());
        EXPECT_TRUE (presenter.yesNoCancelShown.empty()) << "closing asked to save";
    }
}

TEST_F (ConsoleProject, WhileAProjectLoadsTheWindowShowsItIsBusyAndRefusesInputVisibly)
{
    const auto file = writeInstallation ("Convention centre.pjxml", 12, 40, 2);

    // The Console in a window of its own, so that clicks and keys take the framework's way in.
    console->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    console->setVisible (true);
    auto* peer = console->getPeer();
    ASSERT_NE (peer, nullptr);

    // The callback only records and the checks follow after the open has returned. The defaults
    // fail those checks, so a value the callback did not reach cannot pass.
    struct Seen
    {
        bool ran = false, noticeShown = false, waitCursor = false, modal = false, blocked = false;
        int refusedBefore = 0, refusedAfter = 0, viewAfter = -1;
        bool flashed = false;
    } seen;

    const auto viewBefore = console->getCurrentView();

    // Posted before the open, run while it reads and builds: the message loop keeps going meanwhile.
    juce::MessageManager::callAsync ([&]
    {
        // Null means that no load is under way. The callback then leaves `ran` false, and the test
        // reports that instead of using a missing notice.
        auto* opening = console->getProjectOpening();

        if (opening == nullptr)
            return;

        auto& notice = opening->getNotice();
        seen.ran = true;
        // The notice has to cover the whole Console, or clicks beside it would land on the views
        // beneath.
        seen.noticeShown = notice.isShowing() && notice.getBounds() == console->getLocalBounds();
        seen.waitCursor = notice.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::WaitCursor);
        seen.modal = juce::Component::getCurrentlyModalComponent() == &notice;
        // The network view is the sample for what lies beneath: it must be blocked because the
        // notice is modal.
        seen.blocked = console->getNetworkViewPanel()->isCurrentlyBlockedByAnotherModalComponent();
        seen.refusedBefore = notice.getRefusedInputCount();

        // A click on the Dante view's place in the window and a key, as the user makes them.
        const juce::Point<float> where (5.0f, 5.0f);
        const auto now = juce::Time::getMillisecondCounter();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        // The release that completes the click, 10 ms after the press. Press and release together
        // count as one refused input.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 10);
        peer->handleKeyPress (juce::KeyPress ('n', juce::ModifierKeys::commandModifier, 'n'));

        // Read straight after the events, which the peer handles before its calls return. The
        // count should have grown by 2, one for the click and one for the key.
        seen.refusedAfter = notice.getRefusedInputCount();
        seen.flashed = notice.isFlashing();
        seen.viewAfter = console->getCurrentView();
    });

    open (file);

    ASSERT_TRUE (seen.ran) << "the message loop did not run while the project loaded";
    EXPECT_TRUE (seen.noticeShown);
    EXPECT_TRUE (seen.waitCursor);
    EXPECT_TRUE (seen.modal);
    EXPECT_TRUE (seen.blocked);
    EXPECT_EQ (seen.refusedAfter - seen.refusedBefore, 2) << "the click and the key were refused";
    EXPECT_TRUE (seen.flashed);
    EXPECT_EQ (seen.viewAfter, viewBefore) << "nothing beneath changed";

    // Then the project opens, and the window is the user's again.
    ASSERT_NE (console->getProject(), nullptr);
    EXPECT_EQ (console->getProject()->XgetChildCount(), 12);
    // The notice and its modal state must end with the load, or the window would keep refusing
    // input.
    EXPECT_EQ (console->getProjectOpening(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (console->getCurrentView(), Console::projectView);

    console->getProject()->xsetModifiedFlag (false);
    ASSERT_TRUE (console->XcloseProject());
    // Undoes the addToDesktop above, so the Console is a plain component again when TearDown
    // destroys it.
    console->removeFromDesktop();
}

TEST_F (ConsoleProject, AWindowCloseDuringALoadIsRefusedAndTheLoadEnds)
{
    const auto file = writeInstallation ("Stadium.pjxml", 4, 20, 0);
    // Stays false if the callback finds no load in progress as well, so a load that finished too
    // early cannot pass as a refusal.
    bool refused = false;

    juce::MessageManager::callAsync ([&]
    {
        // The close request is made from inside the load. It must return false and count as one
        // refused input on the notice, just like a click.
        if (console->getProjectOpening() != nullptr)
            refused = ! console->XrequestShutdown() && console->getProjectOpening()->getNotice().getRefusedInputCount() == 1;
    });

    open (file);
    EXPECT_TRUE (refused);
    ASSERT_NE (console->getProject(), nullptr);
    // No shutdown may have begun, not even one put off until the load was over.
    EXPECT_EQ (console->getShutdownLabel(), nullptr);
}

TEST_F (ConsoleProject, APasswordIsAskedMaskedAndAWrongOneOpensNothing)
{
    // The file stores the check value made from "pw", while the cases below type the password
    // itself.
    const auto file = writeProject ("locked.pjxml", "DravikConsole", "4_0_0", 1, XProjectContainer::makePasswordKey ("pw"));

    // An empty optional stands for a cancelled box, which differs from an empty password typed and
    // confirmed.
    struct Case { std::optional<juce::String> typed; bool opens; bool warns; };
    // The case that opens has to come last. With a project left open, the check for no project
    // would fail in the cases after it.
    const Case cases[] = {
        { juce::String ("wrong"), false, true },
        { std::nullopt, false, false },            // the box cancelled
        { juce::String ("pw"), true, false },
    };

    for (const auto& c : cases)
    {
        presenter.shown.clear();
        presenter.textInputs.clear();
        presenter.textAnswers = { c.typed };
        open (file);

        // Asked once per open: a wrong password ends the attempt and does not bring the box up
        // again.
        ASSERT_EQ (presenter.textInputs.size(), 1u);
        EXPECT_TRUE (presenter.textInputs[0].isPassword);
        EXPECT_EQ (presenter.textInputs[0].title, XUtility::XgetGUIText (223));
        EXPECT_EQ (presenter.textInputs[0].message, message (130));
        EXPECT_EQ (presenter.textInputs[0].text, "");
        EXPECT_EQ (console->getProject() != nullptr, c.opens);
        // Only a wrong password brings the warning. Cancelling was the user's own choice and stays
        // silent.
        EXPECT_EQ (wasShown (message (47)), c.warns);
    }
}

TEST_F (ConsoleProject, PickedDevicesWiderThanTheirSpacingStandSideBySide)
{
    // Rack processors are 200 wide: 150 apart they would lie over each other.
    auto* registry = XPhysicalDeviceManager::XgetInstance();

    for (const juce::uint64 key : { 0x21, 0x22, 0x23 })
    {
        auto identity = std::make_unique<XDravikDeviceID>();
        identity->XsetID (key);
        identity->XsetName ("rack" + juce::String ((int) key));
        // The model name selects the entry in the shipped library that gives the device its size.
        // A name the library lacks would leave fewer than three blocks.
        identity->XsetModelName ("DRAVIK_1U");
        rackProxies.push_back (std::make_unique<XDravikDSPDeviceProxy> (std::move (identity)));
        ASSERT_TRUE (registry->XaddDevice (key, new XDravikDSPPhysicalDevice (rackProxies.back().get())));
    }

    console->XnewProjectFromDevicesRequest ({ 0x21, 0x22, 0x23 });
    auto* project = console->getProject();
    ASSERT_NE (project, nullptr);

    juce::Array<juce::Rectangle<int>> blocks;
    int index = 0;

    // The call moves `index` on by itself, so the loop has no increment and ends when null comes
    // back. Children that are not sizable devices are passed over.
    while (auto* child = project->XgetNextChild (index))
        if (auto* device = dynamic_cast<XSizableComponent*> (child); device != nullptr && dynamic_cast<XBaseDevice*> (child) != nullptr)
            blocks.add ({ device->getX(), device->getY(), device->getWidth(), device->getHeight() });

    ASSERT_EQ (blocks.size(), 3) << "the shipped library has the model";
    EXPECT_EQ (blocks[0].getPosition(), juce::Point<int> (100, 50));

    // Each block starts 20 to the right of where the one before ends. With a width of 200 the left
    // edges are 100, 320 and 540.
    for (int i = 1; i < blocks.size(); ++i)
    {
        EXPECT_EQ (blocks[i].getY(), 50) << i;
        EXPECT_EQ (blocks[i].getX(), blocks[i - 1].getRight() + 20) << "device " << i << " stands beside the one before";
    }
}

TEST_F (ConsoleProject, PickedDevicesBecomeAProjectInARow)
{
    auto* registry = XPhysicalDeviceManager::XgetInstance();
    const juce::uint64 keys[] = { 0x0A, 0x0B, 0x0C };

    for (auto key : keys)
    {
        auto identity = std::make_unique<XDanteDeviceID>();
        identity->XsetID (key);
        // The key is written in decimal, so 0x0A gives "amp10".
        identity->XsetName ("amp" + juce::String ((int) key));
        identity->XsetDanteNumIn (2);
        identity->XsetDanteNumOut (2);
        proxies.push_back (std::make_unique<XDanteDeviceProxy> (std::move (identity)));
        ASSERT_TRUE (registry->XaddDevice (key, new XDantePhysicalDevice (proxies.back().get())));
    }

    // A device of no family a project takes, and a key nobody has.
    proxies.push_back (std::make_unique<XDanteDeviceProxy> (std::make_unique<XDanteDeviceID>()));
    // Registered as the plain base class, so it matches neither of the device kinds the other
    // tests and lines register. It borrows a Dante proxy just to have one.
    ASSERT_TRUE (registry->XaddDevice (0x0D, new XPhysicalDevice (proxies.back().get())));

    // Has to exist before the request, since the message about the unknown device is logged while
    // the project is being built.
    const XLogCapture log (1);
    // The unsuitable device and the unknown key stand between the good ones, to show that they are
    // skipped and do not end the run.
    console->XnewProjectFromDevicesRequest ({ 0x0A, 0x0D, 0x0B, 0x99, 0x0C });

    auto* project = console->getProject();
    ASSERT_NE (project, nullptr);
    EXPECT_TRUE (project->XisModified());
    EXPECT_EQ (titleOf (*console->getProjectEditorPanel()), "New Project");
    EXPECT_TRUE (log.hasMessage ("Console->xnewProject: Unknown physical device type. Device NOT created!"));

    juce::Array<juce::Point<int>> positions;

    int index = 0;

    while (auto* child = project->XgetNextChild (index))
        if (auto* device = dynamic_cast<XSizableComponent*> (child))
            if (dynamic_cast<XBaseDevice*> (child) != nullptr)
                positions.add ({ device->getX(), device->getY() });

    // Dante interfaces are 250 wide: each stands 20 pixels after the one before.
    const juce::Array<juce::Point<int>> expected { juce::Point<int> (100, 50), juce::Point<int> (370, 50), juce::Point<int> (640, 50) };
    // Skipped entries take up no room: 100 + 250 + 20 gives 370, and 370 + 250 + 20 gives 640. The
    // order is that of the request.
    EXPECT_EQ (positions, expected);

    // With a project open the request is refused.
    presenter.shown.clear();
    // The key itself is a good one that worked above, so the open project is the reason for the
    // refusal.
    console->XnewProjectFromDevicesRequest ({ 0x0A });
    EXPECT_TRUE (wasShown (message (111)));
}

