#include "containers/XDravikControlPanelContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "model/XObjectPropertyTable.h"

#include "XLimitedWriting.h"
#include "XLogCapture.h"
#include "XProjectTestObjects.h"

#include <sys/stat.h>

namespace
{
    // Writes the project element into memory, so a test can read the text without a target file. A
    // failed write is reported but does not stop the test, and whatever was written is still
    // returned.
    juce::String savedProject (const XProjectContainer& project)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (project.XsaveXML (stream, true, false, false));
        return stream.toString();
    }

    /** The text from the start tag of the element to the end of its start tag. */
    juce::String startTagOf (const juce::String& text, const juce::String& elementName)
    {
        // The space after the name keeps "<PROJECT " from matching "<PROJECT_PRESET_LIST ". An
        // element without attributes is therefore not found.
        const auto start = text.indexOf ("<" + elementName + " ");
        // The + 1 keeps the closing ">" in the result, which callers rely on when they compare the
        // end of the tag. A missing element gives an empty text.
        return start < 0 ? juce::String() : text.substring (start, text.indexOf (start, ">") + 1);
    }

    // The attributes from COMPANY_NAME on stand in the order in which a save writes them, because
    // the round-trip test compares that part literally. The power-on preset 4 is one of the two
    // presets listed, so removing 4 and removing 5 can be told apart.
    constexpr const char* fullProject =
        "\n<PROJECT DEF_ID=\"130001\" NAME=\"Hall\" COMPANY_NAME=\"Tide &amp; Co\" PROJECT_TYPE=\"1\""
        " PROJECT_ID=\"1700000000000\" COMPANY_ADDRESS=\"Quay 1\" AUTHOR=\"Ann\" DESC=\"Main\" NOTE=\"n\""
        " KEY=\"-42\" POWERON_PRESET=\"4\">"
        "\n<PROJECT_PRESET_LIST DEF_ID=\"78100\">"
        "\n<PROJECT_PRESET DEF_ID=\"78101\" ID=\"4\" NAME=\"Four\" NOMUTE=\"TRUE\"></PROJECT_PRESET>"
        "\n<PROJECT_PRESET DEF_ID=\"78101\" ID=\"5\" NAME=\"Five\" NOMUTE=\"TRUE\"></PROJECT_PRESET>"
        "\n</PROJECT_PRESET_LIST>"
        "\n</PROJECT>";
}

//==============================================================================
TEST (ProjectContainer, AFreshProjectWritesItsTypeAlwaysAndNoEmptyTextsOrPowerOnPreset)
{
    ProjectFixture fixture;
    ASSERT_NE (fixture.project, nullptr);
    ASSERT_NE (fixture.project->XgetPresetContainer(), nullptr);
    ASSERT_NE (fixture.project->getScheduleContainer(), nullptr);
    ASSERT_NE (fixture.schematic(), nullptr);

    const auto text = savedProject (*fixture.project);
    const auto tag = startTagOf (text, "PROJECT");

    // The type is written even when it is 0, unlike the attributes checked below.
    EXPECT_TRUE (tag.contains (" PROJECT_TYPE=\"0\"")) << tag;

    // Each name is searched with a space before it and "=" after it, so a longer attribute name
    // that contains it does not count as a match.
    for (auto* absent : { "COMPANY_NAME", "PROJECT_ID", "COMPANY_ADDRESS", "AUTHOR", "DESC", "NOTE", "KEY", "POWERON_PRESET" })
        EXPECT_EQ (tag.indexOf (juce::String (" ") + absent + "="), -1) << absent << " in " << tag;

    // 1000 means that no preset was chosen, and it is the value for which POWERON_PRESET is left
    // out of the file.
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 1000);
}

TEST (ProjectContainer, WritesChildrenEditingAttributesPresetsScheduleAndControlSchematicInOrder)
{
    ProjectFixture fixture;
    // The device and the preset are there to be found: without them the text would have no
    // COMPONENT or PROJECT_PRESET to place in the order.
    fixture.addDevice (DeviceTypes::rackControl, "Wall");
    ASSERT_TRUE (fixture.project->XgetPresetContainer()->XaddProjectPresetData (0, "Zero", true));
    ASSERT_NE (fixture.project->XgetEditingAttributes(), nullptr);

    const auto text = savedProject (*fixture.project);
    const juce::StringArray order { "\n<PROJECT ", "\n<COMPONENT ", "\n<EDIT_ATTR", "\n<PROJECT_PRESET_LIST ",
                                    "\n<PROJECT_PRESET ", "\n<SCHEDULER ", "\n<CTL_SCHEMATIC " };
    // Starts at -1 so that a part at position 0 would pass. A missing part gives -1, which is
    // never greater than previous, so the loop catches missing parts as well as misplaced ones.
    int previous = -1;

    for (const auto& part : order)
    {
        const auto at = text.indexOf (part);
        EXPECT_GT (at, previous) << part.trim() << " in " << text;
        previous = at;
    }

    EXPECT_TRUE (text.endsWith ("\n</CTL_SCHEMATIC>\n</PROJECT>")) << text;
}

TEST (ProjectContainer, AttributesRoundTripInTheirOrderAfterTheDocumentOnes)
{
    ProjectFixture fixture;
    const auto file = fixture.writeProjectFile (fullProject);
    ASSERT_TRUE (fixture.project->XloadProjectXML (file));

    // In memory the name has a plain "&"; the file and the saved tag carry "&amp;".
    EXPECT_EQ (fixture.project->XgetCompanyName(), "Tide & Co");
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 4);
    EXPECT_EQ (fixture.project->XgetProjectID(), "1700000000000");
    EXPECT_EQ (fixture.project->XgetProjectPassword(), "-42");
    EXPECT_EQ (fixture.project->XgetProjectFilePath(), file.getFullPathName());

    const auto tag = startTagOf (savedProject (*fixture.project), "PROJECT");
    // Compares the end of the tag only, since the document's own attributes, such as DEF_ID and
    // NAME, come before these.
    EXPECT_TRUE (tag.endsWith (" COMPANY_NAME=\"Tide &amp; Co\" PROJECT_TYPE=\"1\" PROJECT_ID=\"1700000000000\""
                               " COMPANY_ADDRESS=\"Quay 1\" AUTHOR=\"Ann\" DESC=\"Main\" NOTE=\"n\" KEY=\"-42\""
                               " POWERON_PRESET=\"4\">")) << tag;
}

TEST (ProjectContainer, TheFiveProjectTextsAreStoredAsGivenAndSavedWithoutMarkingTheProject)
{
    ProjectFixture fixture;
    // Clears marks left from building the fixture, so the check below speaks for the five setters
    // alone.
    fixture.project->XsetModifiedState (false);

    fixture.project->XsetCompanyName ("Harbour & Sons");
    fixture.project->XsetCompanyAddress ("Quay 2\nDock 7");
    fixture.project->XsetAuthor ("Bo");
    fixture.project->XsetDescription ("Hall");
    fixture.project->XsetNote ("line one\nline two");

    // These setters leave the flag alone, so a caller who wants the change to count as unsaved has
    // to mark the project. XsetProjectPassword behaves differently and does mark it.
    EXPECT_FALSE (fixture.project->XisModified());
    EXPECT_EQ (fixture.project->XgetCompanyAddress(), "Quay 2\nDock 7");
    EXPECT_EQ (fixture.project->XgetDescription(), "Hall");
    EXPECT_EQ (fixture.project->XgetNote(), "line one\nline two");

    const auto file = fixture.file ("Texts.pjxml");
    ASSERT_TRUE (fixture.project->XsaveProjectXML (file));

    // A second project starts without these texts, so what it returns after loading can only come
    // from the file. The line breaks in the address and the note must survive as well.
    ProjectFixture reloaded;
    ASSERT_TRUE (reloaded.project->XloadProjectXML (file));
    EXPECT_EQ (reloaded.project->XgetCompanyName(), "Harbour & Sons");
    EXPECT_EQ (reloaded.project->XgetCompanyAddress(), "Quay 2\nDock 7");
    EXPECT_EQ (reloaded.project->XgetAuthor(), "Bo");
    EXPECT_EQ (reloaded.project->XgetDescription(), "Hall");
    EXPECT_EQ (reloaded.project->XgetNote(), "line one\nline two");
}

TEST (ProjectContainer, ASaveWritesTheFileAndClearsEveryModifiedFlag)
{
    ProjectFixture fixture;
    auto* device = fixture.addDevice (DeviceTypes::rackDSP, "DSP");
    ASSERT_TRUE (fixture.project->XgetPresetContainer()->XaddProjectPresetData (1, "One", true));
    // The schematic and the schedule are marked by hand, so that their cleared flags below are the
    // work of the save.
    fixture.schematic()->XsetModified (true);
    fixture.project->getScheduleContainer()->XsetModified (true);

    const auto target = fixture.file();
    ASSERT_TRUE (fixture.project->XsaveProjectXML (target));

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.contains ("XML_TYPE=\"4\"")) << text;
    EXPECT_TRUE (text.contains ("\n<PROJECT DEF_ID=\"130001\"")) << text;
    EXPECT_TRUE (text.endsWith ("\n</PROJECT></TAVRIN>")) << text;
    // Without findings the save asks nothing.
    EXPECT_TRUE (fixture.boxes.shown.empty());

    EXPECT_FALSE (fixture.project->XisModified());
    EXPECT_FALSE (device->XisModified());
    EXPECT_FALSE (fixture.project->XgetPresetContainer()->XisModified());
    EXPECT_FALSE (fixture.project->getScheduleContainer()->XisModified());
    EXPECT_FALSE (fixture.schematic()->XisModified());
    // One save calls the device's hook once.
    EXPECT_EQ (device->hookCalls, 1);

    // The file loads back into a project of the same devices and presets.
    ProjectFixture other;
    ASSERT_TRUE (other.project->XloadProjectXML (target));
    EXPECT_EQ (other.project->XgetChildCount(), 1);
    EXPECT_EQ (other.project->XgetPresetContainer()->XgetPresetName (1), "One");
}

TEST (ProjectContainer, FourSavesKeepTheThreePreviousFilesAsBackupsNewestFirst)
{
    ProjectFixture fixture;
    const auto target = fixture.file();
    juce::StringArray versions;

    for (int save = 0; save < 4; ++save)
    {
        // A different name per save makes the four files differ, so each backup can be matched to
        // its save.
        fixture.project->XsetName ("Version " + juce::String (save));
        ASSERT_TRUE (fixture.project->XsaveProjectXML (target)) << save;
        versions.add (target.loadFileAsString());
    }

    // Backups lie beside the target with a number added to the full file name; 1 is the newest.
    const auto backup = [&target] (int n) { return juce::File (target.getFullPathName() + "_Backup_" + juce::String (n)); };

    // After four saves the target holds "Version 3", backup 1 holds "Version 2", backup 2 "Version
    // 1" and backup 3 "Version 0". The first save had no previous file to keep, so there is no
    // backup 4.
    EXPECT_EQ (target.loadFileAsString(), versions[3]);
    EXPECT_EQ (backup (1).loadFileAsString(), versions[2]);
    EXPECT_EQ (backup (2).loadFileAsString(), versions[1]);
    EXPECT_EQ (backup (3).loadFileAsString(), versions[0]);
    EXPECT_FALSE (backup (4).exists());
}

TEST (ProjectContainer, ASaveThroughALinkWritesTheFileTheLinkPointsToAndKeepsTheLink)
{
    ProjectFixture fixture;
    // The real file lies in a folder of its own, so a backup beside it can be told from one beside
    // the link.
    const auto kept = fixture.file ("kept/Site.pjxml");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (kept.replaceWithText ("previous"));
    const auto link = fixture.file ("Site.pjxml");
    // Creates the link at Site.pjxml in the upper folder, pointing to the file in "kept".
    ASSERT_TRUE (kept.createSymbolicLink (link, true));

    fixture.project->XsetName ("Through the link");
    ASSERT_TRUE (fixture.project->XsaveProjectXML (link));

    EXPECT_TRUE (link.isSymbolicLink()) << "the link became a file of its own";
    EXPECT_TRUE (kept.loadFileAsString().contains ("NAME=\"Through the link\"")) << kept.loadFileAsString();
    // The backup goes where the real file is, not where the link is.
    EXPECT_EQ (juce::File (kept.getFullPathName() + "_Backup_1").loadFileAsString(), "previous");
    EXPECT_FALSE (juce::File (link.getFullPathName() + "_Backup_1").exists());
    EXPECT_FALSE (fixture.project->XisModified());

    // Links that lead nowhere refuse the save, which leaves the project to save.
    const auto loop = fixture.file ("Loop.pjxml");
    // The link points to itself, so following it never reaches a file. The save has to give up
    // before it writes anything, and the link has to stay as it is.
    ASSERT_TRUE (loop.createSymbolicLink (loop, true));
    // The successful save above cleared the flag; it is set again so that its survival after the
    // refused save means something.
    fixture.project->XsetModified (true);

    XLogCapture log;
    EXPECT_FALSE (fixture.project->XsaveProjectXML (loop));
    EXPECT_TRUE (log.hasMessage ("XProjectContainer::XsaveProjectXML: Error creating temp file"))
        << log.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (fixture.project->XisModified());
    EXPECT_TRUE (loop.isSymbolicLink());
}

TEST (ProjectContainer, AnErrorFindingShowsTheWarningBoxAndWritesNothingWhateverTheAnswer)
{
    ProjectFixture fixture;
    auto* first = fixture.addDevice (DeviceTypes::rackDSP, "First");
    auto* second = fixture.addDevice (DeviceTypes::rackControl, "Second");
    // Level 1 is a warning and level 2 an error. One error among warnings is enough to refuse the
    // save, and the warnings still appear in the same box.
    first->findingLevel = 1;
    first->finding = "first warns\n";
    second->findingLevel = 2;
    second->finding = "second fails\n";
    fixture.schematic()->findingLevel = 1;
    fixture.schematic()->finding = "schematic warns\n";

    const auto target = fixture.file();
    target.replaceWithText ("previous");

    // Runs once with OK and once with Cancel as the answer, since with an error neither may lead
    // to a save.
    for (const bool answer : { true, false })
    {
        fixture.boxes.shown.clear();
        fixture.boxes.defaultAnswer = answer;

        EXPECT_FALSE (fixture.project->XsaveProjectXML (target)) << answer;
        ASSERT_EQ (fixture.boxes.shown.size(), 1u) << answer;
        EXPECT_EQ (fixture.boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
        EXPECT_EQ (fixture.boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel);
        // The findings are joined as they are, devices in the order they were added and the
        // schematic last. Each text brings its own line break.
        EXPECT_EQ (fixture.boxes.shown[0].message, "first warns\nsecond fails\nschematic warns\n");
    }

    EXPECT_EQ (target.loadFileAsString(), "previous");
    // No backup was made, so the refusal comes before the previous file is touched.
    EXPECT_FALSE (juce::File (target.getFullPathName() + "_Backup_1").exists());
    // The devices' hook is not called either: the findings are checked before the devices are
    // prepared for the save.
    EXPECT_EQ (first->hookCalls, 0);
}

TEST (ProjectContainer, WarningsAloneAskOkOrCancelAndOnlyOkSaves)
{
    ProjectFixture fixture;
    fixture.schematic()->findingLevel = 1;
    fixture.schematic()->finding = "check the blocks";
    const auto target = fixture.file();

    // The box is answered with Cancel here and with OK further down. Only the second save may
    // create the file.
    fixture.boxes.answers = { false };
    EXPECT_FALSE (fixture.project->XsaveProjectXML (target));
    ASSERT_EQ (fixture.boxes.shown.size(), 1u);
    // Warnings alone come with the question icon; the same OK and Cancel buttons come with the
    // warning icon when there is an error.
    EXPECT_EQ (fixture.boxes.shown[0].icon, XMessageBoxPresenter::Icon::question);
    EXPECT_EQ (fixture.boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel);
    EXPECT_EQ (fixture.boxes.shown[0].message, "check the blocks");
    EXPECT_FALSE (target.exists());

    fixture.boxes.answers = { true };
    EXPECT_TRUE (fixture.project->XsaveProjectXML (target));
    EXPECT_TRUE (target.existsAsFile());
}

TEST (ProjectContainer, ASaveThatCannotReachItsTargetIsLoggedAndLeavesTheProjectModified)
{
    ProjectFixture fixture;
    fixture.project->XsetModified (true);
    // A folder stands where the file should go, so the save fails at its first step, making the
    // temporary file.
    const auto folder = fixture.file ("AFolder");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    XLogCapture log;
    EXPECT_FALSE (fixture.project->XsaveProjectXML (folder));
    EXPECT_TRUE (log.hasMessage ("XProjectContainer::XsaveProjectXML: Error creating temp file"));
    EXPECT_TRUE (fixture.project->XisModified());
}

TEST (ProjectContainer, ASaveRefusedOnceTheFileIsWrittenLeavesTheTargetAndTheProjectModified)
{
    // Both states are tried because a save clears flags: a refused one must leave a modified
    // project modified, but must not mark one that was unmodified.
    struct Case { const char* name; bool modifiedBefore; };
    const Case cases[] = { { "a modified project", true }, { "an unmodified project", false } };

    for (const auto& c : cases)
    {
        ProjectFixture fixture;
        fixture.addDevice (DeviceTypes::rackDSP, "DSP");
        // Adding the device marked the project, which would spoil the unmodified case.
        fixture.project->XsetModifiedState (false);

        // Marks the schematic only; the mark climbs to the project, whose flag is compared below.
        if (c.modifiedBefore)
            fixture.schematic()->XsetModified (true);

        // A write-protected target is refused only after the new file is whole.
        const auto target = fixture.file();
        ASSERT_TRUE (target.replaceWithText ("the previous project")) << c.name;
        ASSERT_TRUE (target.setReadOnly (true)) << c.name;

        XLogCapture log;
        EXPECT_FALSE (fixture.project->XsaveProjectXML (target)) << c.name;
        // "Error copying temp file", not "Error creating temp file": this failure comes after the
        // new file was written, which is the later of the two steps.
        EXPECT_TRUE (log.hasMessage ("XProjectContainer::XsaveProjectXML: Error copying temp file")) << c.name;
        EXPECT_EQ (target.loadFileAsString(), "the previous project") << c.name;
        EXPECT_EQ (fixture.project->XisModified(), c.modifiedBefore) << c.name;

        // The write permission is given back before the fixture and its files go.
        ASSERT_TRUE (target.setReadOnly (false)) << c.name;
    }
}

TEST (ProjectContainer, LoadingRefusesMissingFilesAndFilesWithoutAProjectElement)
{
    ProjectFixture fixture;

    // When create is false the file is never written, and content is not used.
    struct Case { const char* name; juce::String content; bool create; const char* logLine; };
    const Case cases[] =
    {
        { "missing file", {}, false, "XProjectContainer::XloadProjectXML: Project file does not exists!" },
        { "no PROJECT", "<TAVRIN><SCHEMATIC/></TAVRIN>", true,
          "XProjectContainer::XloadProjectXML: Project Node not found, Invalid XML file!" },
        { "not XML", "just text", true, "XProjectContainer::XloadProjectXML: Project Node not found, Invalid XML file!" },
    };

    for (const auto& c : cases)
    {
        // The cases share one fixture, so each gets a file name of its own: "missing file" becomes
        // "missing_file.pjxml".
        const auto file = fixture.file (juce::String (c.name).replaceCharacter (' ', '_') + ".pjxml");

        if (c.create)
            file.replaceWithText (c.content);

        XLogCapture log;
        EXPECT_FALSE (fixture.project->XloadProjectXML (file)) << c.name;
        EXPECT_TRUE (log.hasMessage (c.logLine)) << c.name;

        if (c.create)
        {
            // The path is taken over as soon as the file exists, even though the load is refused
            // afterwards. A caller must not take a set path as the sign of a successful load.
            EXPECT_EQ (fixture.project->XgetProjectFilePath(), file.getFullPathName()) << c.name;
        }
    }
}

TEST (ProjectContainer, ADeviceEntryThatNamesNoDeviceClassRefusesTheLoadBeforeAnythingIsBuilt)
{
    // The problem names an entry by its tag and DEF_ID only, so "Lobby" does not appear in it;
    // without a DEF_ID just "<COMPONENT>" is left.
    struct Case { const char* name; const char* entry; const char* named; };
    const Case cases[] =
    {
        { "garbage type",   "<COMPONENT DEF_ID=\"rack\" NAME=\"Lobby\"/>",   "<COMPONENT DEF_ID=\"rack\">" },
        { "unknown type",   "<COMPONENT DEF_ID=\"424242\" NAME=\"Lobby\"/>", "<COMPONENT DEF_ID=\"424242\">" },
        { "no type",        "<COMPONENT NAME=\"Lobby\"/>",                    "<COMPONENT>" },
        { "not a device",   "<COMPONENT DEF_ID=\"78101\" NAME=\"Lobby\"/>",  "<COMPONENT DEF_ID=\"78101\">" },
    };

    for (const auto& c : cases)
    {
        ProjectFixture fixture;
        // A valid device stands before the wrong entry. A load that built while it checked would
        // already have added it, so the child count of 0 below shows that all types are checked
        // first.
        const auto file = fixture.writeProjectFile (juce::String ("\n<PROJECT DEF_ID=\"130001\" NAME=\"P\">"
                                                                  "\n<COMPONENT DEF_ID=\"700700\" COMP_ID=\"7\" NAME=\"Rack\"/>\n")
                                                    + c.entry + "\n</PROJECT>");
        XLogCapture log;
        EXPECT_FALSE (fixture.project->XloadProjectXML (file)) << c.name;
        EXPECT_TRUE (log.hasMessage (juce::String ("XProjectContainer::XloadProjectXML: Unknown device type: ") + c.named))
            << c.name;
        EXPECT_EQ (fixture.project->XgetChildCount(), 0) << c.name << ": nothing was built";

        // The same file goes the second way, through ProjectFileReading and loadProjectElement,
        // where the problem is returned as a kind and an entry instead of a log line.
        const auto reading = ProjectFileReading::read (file);
        // Must stop the test on failure, since the element is dereferenced in the next line.
        ASSERT_NE (reading.getProjectElement(), nullptr) << c.name;
        const auto problem = fixture.project->loadProjectElement (*reading.getProjectElement());
        EXPECT_EQ (problem.kind, ProjectFileProblem::Kind::unknownDeviceType) << c.name;
        EXPECT_EQ (problem.entry, c.named) << c.name;
    }
}

TEST (ProjectContainer, TheLoadProgressCountsTheProjectsOwnEntriesUpToAll)
{
    ProjectFixture fixture;
    // Five entries lie directly under PROJECT: three devices, the editing attributes and the
    // preset list. The progress counts them all, while the child count below is 3, since the other
    // two are not devices.
    const auto file = fixture.writeProjectFile ("\n<PROJECT DEF_ID=\"130001\" NAME=\"P\">"
                                                "\n<COMPONENT DEF_ID=\"700700\" COMP_ID=\"7\" NAME=\"One\"/>"
                                                "\n<COMPONENT DEF_ID=\"700700\" COMP_ID=\"8\" NAME=\"Two\"/>"
                                                "\n<EDIT_ATTR X=\"0\"/>"
                                                "\n<COMPONENT DEF_ID=\"700700\" COMP_ID=\"9\" NAME=\"Three\"/>"
                                                "\n<PROJECT_PRESET_LIST DEF_ID=\"78100\"/>"
                                                "\n</PROJECT>");
    juce::StringArray told;
    // The callback writes into told by reference, so the project must not load again once told is
    // gone.
    fixture.project->setLoadProgress ([&told] (int loaded, int total) { told.add (juce::String (loaded) + "/" + juce::String (total)); });

    ASSERT_TRUE (fixture.project->XloadProjectXML (file));
    EXPECT_EQ (told, (juce::StringArray { "1/5", "2/5", "3/5", "4/5", "5/5" }));
    EXPECT_EQ (fixture.project->XgetChildCount(), 3);
}

TEST (ProjectContainer, LoadsTheFirstPresetListOnlyAndLeavesTheProjectUnmodified)
{
    ProjectFixture fixture;
    // Everything is there twice, because the two kinds follow opposite rules: of the preset lists
    // the first one counts, of the schedulers the last.
    const auto file = fixture.writeProjectFile (
        "\n<PROJECT DEF_ID=\"130001\" NAME=\"P\">"
        "\n<PROJECT_PRESET_LIST DEF_ID=\"78100\"><PROJECT_PRESET DEF_ID=\"78101\" ID=\"1\" NAME=\"First\"/></PROJECT_PRESET_LIST>"
        "\n<PROJECT_PRESET_LIST DEF_ID=\"78100\"><PROJECT_PRESET DEF_ID=\"78101\" ID=\"2\" NAME=\"Second\"/></PROJECT_PRESET_LIST>"
        "\n<SCHEDULER DEF_ID=\"130017\"><SCHEDULE_OBJECT DEF_ID=\"114001\" NAME=\"Old\"/></SCHEDULER>"
        "\n<SCHEDULER DEF_ID=\"130017\"><SCHEDULE_OBJECT DEF_ID=\"114001\" NAME=\"New\"/></SCHEDULER>"
        "\n</PROJECT>");

    ASSERT_TRUE (fixture.project->XloadProjectXML (file));
    auto* presets = fixture.project->XgetPresetContainer();
    EXPECT_EQ (presets->XgetChildCount(), 1);
    EXPECT_EQ (presets->getTableName (1), "First");
    EXPECT_EQ (presets->XgetProjectPreset (2), nullptr);
    // The file has no POWERON_PRESET, so the value for "none chosen" remains.
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 1000);

    auto* schedule = fixture.project->getScheduleContainer();
    ASSERT_EQ (schedule->XgetChildCount(), 1);
    int index = 0;
    EXPECT_EQ (dynamic_cast<XNamedComponent*> (schedule->XgetNextChild (index))->XgetName(), "New");

    // Loading adds presets and schedule entries, which would otherwise mark their containers; the
    // flags must be clear once the load is over.
    EXPECT_FALSE (fixture.project->XisModified());
    EXPECT_FALSE (presets->XisModified());
    EXPECT_FALSE (schedule->XisModified());
}

TEST (ProjectContainer, OlderFilesWithBarePresetsLoadThemIntoThePresetContainer)
{
    ProjectFixture fixture;
    // The presets stand directly under PROJECT, without a PROJECT_PRESET_LIST around them.
    const auto file = fixture.writeProjectFile (
        "\n<PROJECT DEF_ID=\"130001\" NAME=\"P\">"
        "\n<PROJECT_PRESET DEF_ID=\"78101\" ID=\"3\" NAME=\"Three\" NOMUTE=\"TRUE\"/>"
        "\n<PROJECT_PRESET DEF_ID=\"78101\" ID=\"1\" NAME=\"One\"/>"
        "\n</PROJECT>");

    ASSERT_TRUE (fixture.project->XloadProjectXML (file));
    auto* presets = fixture.project->XgetPresetContainer();
    EXPECT_EQ (presets->XgetChildCount(), 2);
    // A choice ID is the preset ID plus one, so presets 3 and 1 give 4 and 2, in the order of the
    // file. The 201 in front is the choice "Last Power Off Value".
    EXPECT_EQ (presets->XgetPresetChoiceIDs(), juce::Array<int> (201, 4, 2));
    EXPECT_TRUE (presets->XgetProjectPreset (3)->XgetNoMute());
    // A preset without a NOMUTE attribute loads as false.
    EXPECT_FALSE (presets->XgetProjectPreset (1)->XgetNoMute());
    EXPECT_FALSE (fixture.project->XisModified());
}

TEST (ProjectContainer, LoadedDevicesAreResolvedInTheProjectAndGetNoRoles)
{
    ProjectFixture fixture;
    const auto file = fixture.writeProjectFile ("\n<PROJECT DEF_ID=\"130001\" NAME=\"P\">"
                                                "\n<COMPONENT DEF_ID=\"700700\" COMP_ID=\"7\" NAME=\"Rack\"/>"
                                                "\n</PROJECT>");
    ASSERT_TRUE (fixture.project->XloadProjectXML (file));

    auto* device = dynamic_cast<XProjectDeviceDouble*> (fixture.project->XgetChildByComponentID (7));
    ASSERT_NE (device, nullptr);
    // Shows that the device was resolved against this project. Both sides are compared as
    // XBaseContainer pointers.
    EXPECT_EQ (device->resolvedIn, static_cast<const XBaseContainer*> (fixture.project.get()));
    // Roles are handed out to devices added as new. A loaded device must not pick one up, or
    // opening a file would change the project.
    EXPECT_FALSE (device->roles[XBaseDevice::schedulerRole]);
    EXPECT_FALSE (device->roles[XBaseDevice::controllerRole]);
    EXPECT_FALSE (device->XisModified());
}

TEST (ProjectContainer, OnlyTheFirstNewRackDSPDeviceTakesTheRolesAndASiteManagerTakesTheSchedulerAway)
{
    ProjectFixture fixture;
    auto* first = fixture.addDevice (DeviceTypes::rackDSP, "First");
    EXPECT_TRUE (first->roles[XBaseDevice::schedulerRole]);
    EXPECT_TRUE (first->roles[XBaseDevice::controllerRole]);
    EXPECT_TRUE (fixture.project->XhasDSPDeviceWithRole (XBaseDevice::schedulerRole));
    EXPECT_EQ (fixture.project->XfindFlaggedDSPDevice (ProjectDeviceDirectory::controllerOption), first->XgetComponentID());

    // Both roles are already taken by the first device, so the second gets neither.
    auto* second = fixture.addDevice (DeviceTypes::rackDSP, "Second");
    EXPECT_FALSE (second->roles[XBaseDevice::schedulerRole]);
    EXPECT_FALSE (second->roles[XBaseDevice::controllerRole]);

    // Clears the marks from adding the devices, so that the flags below show what the site
    // manager's arrival changed.
    fixture.project->XsetModifiedState (false);
    fixture.addDevice (DeviceTypes::siteManager, "Site");
    EXPECT_FALSE (first->roles[XBaseDevice::schedulerRole]);
    EXPECT_TRUE (first->roles[XBaseDevice::controllerRole]);
    // Only the first device lost a role, so only it is marked; the second had none to lose.
    EXPECT_TRUE (first->XisModified());
    EXPECT_FALSE (second->XisModified());
    EXPECT_FALSE (fixture.project->XhasDSPDeviceWithRole (XBaseDevice::schedulerRole));
    // 0 stands for "no device has this role".
    EXPECT_EQ (fixture.project->XgetDSPDeviceIDWithRole (XBaseDevice::schedulerRole), 0);
    // A number that is no role is answered with false.
    EXPECT_FALSE (fixture.project->XhasDSPDeviceWithRole (7));

    // With the site manager in the project a new rack DSP device runs no schedule.
    fixture.project->XremoveChild (second);
    // The third device gets no scheduler role because of the site manager, and no controller role
    // because the first device still has it.
    auto* third = fixture.addDevice (DeviceTypes::rackDSP, "Third");
    EXPECT_FALSE (third->roles[XBaseDevice::schedulerRole]);
    EXPECT_FALSE (third->roles[XBaseDevice::controllerRole]);
}

TEST (ProjectContainer, AConsoleOfTheSiteManagerKindKeepsTheSchedulerRoleFromNewDevices)
{
    ProjectFixture fixture;
    auto* console = fixture.addDevice (DeviceTypes::console, "Console");
    // Set after the console was added, so the project has to ask for it when the next device
    // arrives.
    console->hostsSchedule = true;

    auto* rack = fixture.addDevice (DeviceTypes::rackDSP, "Rack");
    EXPECT_FALSE (rack->roles[XBaseDevice::schedulerRole]);
    // The two roles are decided separately: the console keeps back the scheduler role, but the
    // controller role is still free.
    EXPECT_TRUE (rack->roles[XBaseDevice::controllerRole]);
    EXPECT_TRUE (fixture.project->XhasSchedulerHost());
}

TEST (ProjectContainer, ARackDSPDeviceWhoseDefinitionOffersNoRoleGetsNone)
{
    ProjectFixture fixture;
    // Made by hand instead of through fixture.addDevice, because the offers and roles must be set
    // before the project receives the device.
    auto device = createObjectAs<XProjectDeviceDouble> (DeviceTypes::rackDSP, fixture.project.get());
    device->offers[0] = device->offers[1] = false;
    // Both roles start as true, so the checks below show that adding the device takes them away
    // and does not merely leave them unset.
    device->roles[0] = device->roles[1] = true;
    auto* added = device.get();
    fixture.project->XaddChild (std::move (device));

    EXPECT_FALSE (added->roles[0]);
    EXPECT_FALSE (added->roles[1]);
}

TEST (ProjectContainer, ALeavingRackControlDeviceIsForgottenByEveryRackDSPDeviceFirst)
{
    ProjectFixture fixture;
    auto* first = fixture.addDevice (DeviceTypes::rackDSP, "First");
    auto* second = fixture.addDevice (DeviceTypes::rackDSP, "Second");
    auto* control = fixture.addDevice (DeviceTypes::rackControl, "Control");
    auto* other = fixture.addDevice (DeviceTypes::siteManager, "Site");

    // A leaving site manager is not announced to the rack DSP devices; only a leaving rack control
    // device is.
    fixture.project->XremoveChild (other);
    EXPECT_TRUE (first->forgotten.isEmpty());

    fixture.project->XremoveChild (control);
    EXPECT_EQ (first->forgotten, juce::Array<XBaseDevice*> (static_cast<XBaseDevice*> (control)));
    EXPECT_EQ (second->forgotten.size(), 1);
    // The notice comes before the removal, while the leaving device is still a child and can be
    // looked up in the project.
    EXPECT_TRUE (first->forgottenWhileStillChild);
    EXPECT_EQ (fixture.project->XgetChildCount(), 2);
}

TEST (ProjectContainer, DeletingThePowerOnPresetSetsItBackTo1000)
{
    ProjectFixture fixture;
    ASSERT_TRUE (fixture.project->XloadProjectXML (fixture.writeProjectFile (fullProject)));
    ASSERT_EQ (fixture.project->XgetPowerOnPreset(), 4);

    auto* presets = fixture.project->XgetPresetContainer();
    // Removing a preset that is not the power-on preset leaves the choice as it is.
    ASSERT_TRUE (presets->XremoveProjectPresetData (5));
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 4);

    ASSERT_TRUE (presets->XremoveProjectPresetData (4));
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 1000);
    // Back at 1000 the attribute is left out of the saved tag again.
    EXPECT_EQ (startTagOf (savedProject (*fixture.project), "PROJECT").indexOf ("POWERON_PRESET"), -1);
}

TEST (ProjectContainer, AProjectOfTypeOneOffersThePowerOnPresetByName)
{
    ProjectFixture fixture;
    XObjectPropertyTable table;
    ASSERT_TRUE (fixture.project->XfillPropertyList (table, true, true));
    // A fresh project has type 0, and there entry 112 comes without a value. fullProject has type
    // 1, which is what brings the choice out.
    EXPECT_FALSE (table.XgetEntry (112)->XhasValue());

    ASSERT_TRUE (fixture.project->XloadProjectXML (fixture.writeProjectFile (fullProject)));
    // Emptied before it is filled again, so the entry read below comes from the loaded project.
    table.Xreset();
    ASSERT_TRUE (fixture.project->XfillPropertyList (table, true, true));
    const auto* entry = table.XgetEntry (112);
    EXPECT_EQ (entry->XgetValue().toString(), "Four");
    EXPECT_EQ (entry->XgetChoiceTexts(), juce::StringArray ("Last Power Off Value", "Four", "Five"));
    // Texts and values run in parallel: 201 belongs to "Last Power Off Value", and presets 4 and 5
    // appear as 5 and 6, one more than their IDs.
    EXPECT_EQ (entry->XgetChoiceValues(), juce::Array<int> (201, 5, 6));

    // The value is set by its name; "Five" is looked up and stored as preset ID 5, not as the
    // choice value 6.
    EXPECT_TRUE (fixture.project->XsetPropertyValue (112, "Five"));
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 5);
    EXPECT_TRUE (fixture.project->XisModified());
    // Setting the value it already has changes nothing and answers false.
    EXPECT_FALSE (fixture.project->XsetPropertyValue (112, "Five"));

    // The first choice is stored as 1000, the value for "no preset chosen", and not as 201.
    EXPECT_TRUE (fixture.project->XsetPropertyValue (112, "Last Power Off Value"));
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 1000);
}

TEST (ProjectContainer, EveryDeviceLearnsTheMappingsOfTheOthersBeforeTheSave)
{
    ProjectFixture fixture;
    auto* rack = fixture.addDevice (DeviceTypes::rackDSP, "Rack");
    rack->setMappedDeviceKey (0x1111);
    rack->dspType = 3;
    auto* panel = fixture.addDevice (DeviceTypes::rackControl, "Panel");
    panel->setMappedDeviceKey (0x2222);
    // With controlMap set and an IP address given, the panel's entry in the tables is made from
    // the address.
    panel->controlMap = true;
    panel->XsetMappedIPAddress ("10.0.0.5");

    ASSERT_TRUE (fixture.project->XsaveProjectXML (fixture.file()));
    ASSERT_EQ (panel->hookCalls, 1);

    // What the panel's hook was given during the save: the mappings of all devices, its own
    // included.
    const auto& tables = panel->hookTables;
    const auto rackID = rack->XgetComponentID(), panelID = panel->XgetComponentID();
    EXPECT_EQ (tables.deviceKeys.at (rackID), 0x1111u);
    EXPECT_EQ (tables.deviceKeys.at (panelID), XBaseDevice::makeControlIPKey ("10.0.0.5"));
    // The DSP tables hold the rack alone, while the general tables hold both devices.
    EXPECT_EQ (tables.dspDeviceKeys.size(), 1u);
    EXPECT_EQ (tables.dspDeviceKeys.at (rackID), 0x1111u);
    EXPECT_EQ (tables.dspTypes.at (rackID), 3);
    EXPECT_EQ (tables.genericProtocols.size(), 2u);
}

TEST (ProjectContainer, TheWebConfigFileOfAProjectWithoutDSPDevicesIsFiveLines)
{
    ProjectFixture fixture;
    fixture.project->XsetName ("Hall");
    fixture.addDevice (DeviceTypes::rackControl, "Panel");

    const auto file = fixture.sandbox.getApplicationFolder().getChildFile ("project.conf");
    // Filled with twenty lines, more than the five to be written. If the old content were not
    // dropped, the rest of it would show in the comparison.
    file.replaceWithText (juce::String::repeatedString ("stale line\n", 20));

    ASSERT_TRUE (fixture.project->XgenerateProjectWebConfigFile (fixture.sandbox.getApplicationFolder()));
    // The panel is no DSP device, so no DEVICE line stands between the PROJECT tags.
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<PROJECT NAME=\"Hall\">\n"
                                        "</PROJECT>\n</TAVRIN>\n");
}

TEST (ProjectContainer, TheWebConfigFileListsEveryDSPDeviceByItsPaddedKeyAndEncodesTheName)
{
    ProjectFixture fixture;
    fixture.project->XsetName ("A & \"B\"");
    // The key is written in capitals and padded to twelve hexadecimal digits: 0x1A2B becomes
    // 0x000000001A2B.
    fixture.addDevice (DeviceTypes::rackDSP, "Rack")->setMappedDeviceKey (0x1A2B);
    fixture.addDevice (DeviceTypes::siteManager, "Site")->setMappedDeviceKey (0x5555);
    // Has no key set and is listed with twelve zeros. The site manager has a key but is not listed
    // at all.
    fixture.addDevice (DeviceTypes::console, "Console");
    // Fills all twelve digits and needs more than 32 bits, so it shows that the key is not cut
    // short on the way.
    fixture.addDevice (DeviceTypes::rackDSP, "Big")->setMappedDeviceKey (0xABCDEF012345ull);

    ASSERT_TRUE (fixture.project->XgenerateProjectWebConfigFile (fixture.sandbox.getApplicationFolder()));
    const auto text = fixture.sandbox.getApplicationFolder().getChildFile ("project.conf").loadFileAsString();
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<PROJECT NAME=\"A &amp; &quot;B&quot;\">\n"
                     "    <DEVICE ID=\"0x000000001A2B\"></DEVICE>\n"
                     "    <DEVICE ID=\"0x000000000000\"></DEVICE>\n"
                     "    <DEVICE ID=\"0xABCDEF012345\"></DEVICE>\n"
                     "</PROJECT>\n</TAVRIN>\n");
    // The name holds an ampersand and quotes, which would break the XML if they were written as
    // they are.
    EXPECT_NE (juce::parseXML (text), nullptr);
}

TEST (ProjectContainer, TheWebConfigFileNeedsAFolder)
{
    ProjectFixture fixture;

    XLogCapture log;
    // An empty juce::File names no folder, so the call must fail and log instead of writing to
    // some default place.
    EXPECT_FALSE (fixture.project->XgenerateProjectWebConfigFile (juce::File()));
    EXPECT_TRUE (log.hasMessage ("XProjectContainer::XgenerateProjectWebConfigFile: Cannot create web config file!"));
}

TEST (ProjectContainer, OpensTheProjectEditorForItsOwnChildrenOnly)
{
    ProjectFixture fixture;
    auto* own = fixture.addDevice (DeviceTypes::rackDSP, "Own");
    // Is never added to the project, so it serves as a component that is not a child.
    XTestNamed stranger;

    auto editor = fixture.project->XcreateObjectEditorForChild (nullptr, own);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->XgetObjectTypeID(), 220000);
    // The editor works on the project, not on the child it was asked for.
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (editor.get())->subject, static_cast<XBaseObject*> (fixture.project.get()));

    XLogCapture log;
    EXPECT_EQ (fixture.project->XcreateObjectEditorForChild (nullptr, &stranger), nullptr);
    EXPECT_TRUE (log.hasMessage ("XProjectContainer->XcreateObjectEditorForChild: Child not found!"));
}

TEST (ProjectContainer, ThePasswordIsKeptAsItsHashOnly)
{
    ProjectFixture fixture;
    // The key is a running sum: each step multiplies by 101 and adds the next character code. For
    // "abc" that is (97 * 101 + 98) * 101 + 99 = 999494, and an empty text stays at 0.
    EXPECT_EQ (XProjectContainer::makePasswordKey ("abc"), "999494");
    EXPECT_EQ (XProjectContainer::makePasswordKey (""), "0");

    // Long texts wrap around 2^64 into a signed value.
    const auto longKey = XProjectContainer::makePasswordKey (juce::String::repeatedString ("z", 40));
    EXPECT_EQ (longKey, juce::String (juce::String::repeatedString ("z", 40).hashCode64()));

    fixture.project->XsetModifiedState (false);
    // The setter stores the text as it is given, so the caller has to turn the password into its
    // key first.
    fixture.project->XsetProjectPassword (XProjectContainer::makePasswordKey ("secret-pass"));
    // A new password counts as an unsaved change.
    EXPECT_TRUE (fixture.project->XisModified());

    ASSERT_TRUE (fixture.project->XsaveProjectXML (fixture.file()));
    const auto text = fixture.file().loadFileAsString();
    EXPECT_FALSE (text.contains ("secret-pass"));
    EXPECT_TRUE (text.contains (" KEY=\"" + XProjectContainer::makePasswordKey ("secret-pass") + "\""));
}

TEST (ProjectContainer, NamesDevicesModulesAndParametersOfItsDSPDevices)
{
    ProjectFixture fixture;
    auto* rack = fixture.addDevice (DeviceTypes::rackDSP, "Rack");
    auto* panel = fixture.addDevice (DeviceTypes::rackControl, "Panel");

    EXPECT_EQ (fixture.project->XgetChildName (rack->XgetComponentID()), "Rack");
    EXPECT_EQ (fixture.project->XgetDSPDeviceModuleName (rack->XgetComponentID(), 12), "module 12");
    EXPECT_EQ (fixture.project->XgetDSPDeviceParameterName (rack->XgetComponentID(), 12, 3), "parameter 12.3");
    // The panel exists but is no DSP device, and 999 is no device at all. Both give an empty text,
    // so a caller cannot tell them apart by the result.
    EXPECT_TRUE (fixture.project->XgetDSPDeviceModuleName (panel->XgetComponentID(), 12).isEmpty());
    EXPECT_TRUE (fixture.project->XgetDSPDeviceModuleName (999, 12).isEmpty());

    // The way a device reaches the directory: it finds its project container and casts that to the
    // interface.
    auto* directory = dynamic_cast<ProjectDeviceDirectory*> (rack->XfindProjectContainer());
    EXPECT_EQ (directory, static_cast<ProjectDeviceDirectory*> (fixture.project.get()));
}

TEST (ProjectContainer, TheLastControlSchematicOfAFileReplacesTheSchematicsBlocks)
{
    ProjectFixture fixture;
    auto* schematic = fixture.schematic();
    // A block that was there before the load. It has to be gone afterwards, since the schematic
    // from the file replaces the blocks and does not add to them.
    schematic->XaddChild (createObjectAs<XTestNamed> (70000, schematic));
    ASSERT_EQ (schematic->XgetChildCount(), 1);

    const auto file = fixture.writeProjectFile (
        "\n<PROJECT DEF_ID=\"130001\" NAME=\"P\">"
        "\n<CTL_SCHEMATIC DEF_ID=\"130022\"><COMPONENT DEF_ID=\"70000\" NAME=\"Early\"/></CTL_SCHEMATIC>"
        "\n<CTL_SCHEMATIC DEF_ID=\"130022\"><COMPONENT DEF_ID=\"70000\" NAME=\"Late\"/>"
        "<COMPONENT DEF_ID=\"70000\" NAME=\"Later\"/></CTL_SCHEMATIC>"
        "\n</PROJECT>");

    ASSERT_TRUE (fixture.project->XloadProjectXML (file));
    // Two blocks, "Late" and "Later": neither the earlier block nor "Early" from the first
    // CTL_SCHEMATIC is left.
    ASSERT_EQ (schematic->XgetChildCount(), 2);
    EXPECT_EQ (schematic->XgetChildName (1), "Late");
    EXPECT_FALSE (schematic->XisModified());
}

//==============================================================================
TEST (ProjectContainer, NumbersOutsideTheirFieldRefuseTheLoadNamingTheAttribute)
{
    // The logged line names the class that read the attribute, the attribute and the text as it
    // stood in the file.
    struct Case { const char* name; const char* element; const char* logged; };
    // 70000 lies above 65535, the largest preset number, and the date of twenty digits lies above
    // 9223372036854775807. A bad number in a nested element refuses the load of the whole project,
    // not just that element.
    const Case cases[] =
    {
        { "power-on preset", "\n<PROJECT DEF_ID=\"130001\" POWERON_PRESET=\"70000\"></PROJECT>",
          "XProjectContainer::XloadXMLAttribute: POWERON_PRESET out of range: 70000" },
        { "schedule preset", "\n<PROJECT DEF_ID=\"130001\"><SCHEDULER DEF_ID=\"130017\">"
                             "<SCHEDULE_OBJECT DEF_ID=\"114001\" PRESET_ID=\"70000\"/></SCHEDULER></PROJECT>",
          "XProjectScheduleComponent::XloadXMLAttribute: PRESET_ID out of range: 70000" },
        { "date of twenty digits", "\n<PROJECT DEF_ID=\"130001\"><SCHEDULER DEF_ID=\"130017\">"
                                   "<SCHEDULE_OBJECT DEF_ID=\"114001\" PRESET_ID=\"3\" DATETIME=\"99999999999999999999\"/>"
                                   "</SCHEDULER></PROJECT>",
          "XProjectScheduleComponent::XloadXMLAttribute: DATETIME out of range: 99999999999999999999" },
        { "negative preset ID", "\n<PROJECT DEF_ID=\"130001\"><PROJECT_PRESET_LIST DEF_ID=\"78100\">"
                                "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"-1\" NAME=\"Minus\"/></PROJECT_PRESET_LIST></PROJECT>",
          "XProjectPreset::XloadXMLAttribute: ID out of range: -1" },
        { "negative component ID", "\n<PROJECT DEF_ID=\"130001\"><COMPONENT DEF_ID=\"70000\" COMP_ID=\"-3\"/></PROJECT>",
          "XComponent::XloadXMLAttribute: COMP_ID out of range: -3" },
    };

    for (const auto& c : cases)
    {
        // A new project per case, so nothing from a refused load reaches the next one.
        ProjectFixture fixture;
        const auto file = fixture.writeProjectFile (c.element);
        XLogCapture log;

        EXPECT_FALSE (fixture.project->XloadProjectXML (file)) << c.name;
        EXPECT_TRUE (log.hasMessage (c.logged)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
    }

    // The largest values of the fields still load.
    ProjectFixture fixture;
    // The limits themselves are allowed: 65535 for a preset and 2^63 - 1, the largest signed
    // 64-bit number, for a date.
    const auto file = fixture.writeProjectFile ("\n<PROJECT DEF_ID=\"130001\" POWERON_PRESET=\"65535\"><SCHEDULER DEF_ID=\"130017\">"
                                                "<SCHEDULE_OBJECT DEF_ID=\"114001\" PRESET_ID=\"5\" DATETIME=\"9223372036854775807\"/>"
                                                "</SCHEDULER></PROJECT>");
    EXPECT_TRUE (fixture.project->XloadProjectXML (file));
    EXPECT_EQ (fixture.project->XgetPowerOnPreset(), 65535);
}

TEST (ProjectContainer, AProjectHoldingAPanelPasswordIsWrittenReadableByItsOwnerAlone)
{
    ProjectFixture fixture;
    auto* device = fixture.addDevice (DeviceTypes::rackControl, "Wall");
    ASSERT_NE (device, nullptr);
    // The panel sits inside a device, so the project has to find the password two levels below
    // itself.
    auto panel = createObjectAs<XDravikControlPanelContainer> (130020, device);
    ASSERT_NE (panel, nullptr);
    auto* added = panel.get();
    device->XaddChild (std::move (panel));

    const auto modeOf = [] (const juce::File& file)
    {
        struct stat info;
        // Keeps only the nine permission bits of the mode. A file that cannot be examined gives
        // -1, which equals none of the expected modes.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    };

    // Fixes the mask so that the usual permissions do not depend on where the test runs: 0666
    // without 022 is 0644. The mask belongs to the whole process, so the previous one is put back
    // at the end.
    const auto previousMask = ::umask (022);
    const auto target = fixture.file();

    ASSERT_TRUE (fixture.project->XsaveProjectXML (target));
    EXPECT_EQ (modeOf (target), 0644) << "no password: the usual permissions";

    // Property 70 is the one that is saved as PASSWORD.
    ASSERT_TRUE (added->XsetPropertyValue (70, "4711"));
    ASSERT_TRUE (fixture.project->XsaveProjectXML (target));
    // The target existed with 0644, so the save has to narrow the permissions and not take over
    // those of the old file.
    EXPECT_EQ (modeOf (target), 0600);
    EXPECT_TRUE (target.loadFileAsString().contains (" PASSWORD=\"4711\""));
    // This backup is the file of the first save, which held no password, so it keeps its 0644.
    EXPECT_EQ (modeOf (target.getSiblingFile (target.getFileName() + "_Backup_1")), 0644) << "a copy of the file before";

    // A further save turns the file that holds the password into backup 1, which must not become
    // readable to others on the way.
    ASSERT_TRUE (fixture.project->XsaveProjectXML (target));
    EXPECT_EQ (modeOf (target.getSiblingFile (target.getFileName() + "_Backup_1")), 0600)
        << "the backup of a file holding the password keeps it private";

    ::umask (previousMask);
}

TEST (ProjectContainer, SavesThatCannotWriteChangeNeitherTheFileNorItsBackups)
{
    ProjectFixture fixture;
    const auto target = fixture.file();

    // Three saves leave the target and two backups, so there are older versions that a failing
    // save could damage.
    for (int save = 0; save < 3; ++save)
        ASSERT_TRUE (fixture.project->XsaveProjectXML (target));

    // Describes the folder as one text of names and contents. It covers all files in the folder,
    // so a temporary file left behind would show up as well.
    const auto contentsOfFolder = [&]
    {
        juce::StringArray files;

        for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false))
            files.add (file.getFileName() + "=" + file.loadFileAsString());

        // Sorted because the order in which a folder lists its files is not fixed, and two equal
        // folders must give equal texts.
        files.sort (false);
        return files.joinIntoString ("\n");
    };

    const auto before = contentsOfFolder();
    // 64 bytes more than the present file. The twenty devices added below need far more than that,
    // so a save cannot finish within the limit.
    const auto limit = target.getSize() + 64;

    for (int d = 0; d < 20; ++d)
        fixture.addDevice (DeviceTypes::rackControl, "Device with a long name " + juce::String (d));

    // The body returns what went wrong as text, which is checked after the run through
    // outcome.problems.
    const auto outcome = XLimitedWriting::run (XLimitedWriting::Limit::fileSizeLimit, target.getParentDirectory(), limit, [&]
    {
        std::string problems;

        // Tried three times, because a save that moved the backups along before its new file was
        // whole would lose one older version with each failure.
        for (int save = 0; save < 3; ++save)
            if (fixture.project->XsaveProjectXML (target))
                problems += "a save past the file-size limit answered true\n";

        if (contentsOfFolder() != before)
            problems += "the file or its backups changed:\n" + contentsOfFolder().toStdString();

        return problems;
    });

    // A run that did not take place must not pass: its list of problems would be empty too.
    ASSERT_TRUE (outcome.ran) << outcome.skipReason;
    EXPECT_EQ (outcome.problems, "");
}
