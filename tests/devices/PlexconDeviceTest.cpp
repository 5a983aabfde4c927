/*
 * Creates console devices of different kinds and runs them through default child creation, compile
 * and push, against fake units that record what they are sent. In most tests a fixture supplies
 * the project and the registry, and a console is added by type ID with the unit it maps to, or
 * with none. A successful compile leaves data in the console; a push hands that data to the unit
 * and releases it, so a second push without a new compile has nothing to send. Failures are judged
 * by their message text, in which "message row N" stands for a row of the text table. The tests
 * thereby pin the order compile, then push, and the differences between the kinds.
 */
#include "XConsoleTestObjects.h"
#include "XDeviceTestObjects.h"
#include "../compile/XSchematicCompileTestObjects.h"
#include "XFakeTextLookup.h"
#include "XFakeHalvoranSMDevice.h"
#include "XHalvoranDSPTestObjects.h"
#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include "compile/XSchematicContainer.h"
#include "containers/XControlPanelMiniContainer.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "containers/XProjectWebServerContainer.h"
#include "devices/XHalvoranDSPDevice.h"
#include "devices/XHalvoranSMDevice.h"
#include "devices/XPlexconDevice.h"
#include "foundation/XSystemSettings.h"
#include "model/XDataHolderFiles.h"
#include "panels/XDrawingImageComponent.h"
#include "schematic/XDSPIOModuleComponent.h"

#include <juce_graphics/juce_graphics.h>

using namespace ConsoleTestObjects;

//==============================================================================
TEST (PlexconDevice, TheDefaultChildrenFollowTheCompileType)
{
    ShippedWithConsoles definitions;
    ASSERT_TRUE (definitions.loaded);
    XFakeTextLookup texts;

    // One console kind with the children it must get, in the order they are added. An empty list
    // means that no child is created, and a null name means that the name is not checked.
    struct Case
    {
        const char* name;
        int typeID;
        std::vector<int> childTypes;
        const char* firstName;
    };

    const Case cases[] =
    {
        { "DSP", Consoles::dsp, { 130005 }, nullptr },
        { "touch", Consoles::touch, { 130013 }, "Page 1" },
        { "mini", Consoles::mini, { 130008 }, nullptr },
        { "PC", Consoles::pc, { 130007 }, "Page 1" },
        { "site manager", Consoles::siteManager, { 130014, 130016, 130017 }, nullptr },
        { "rack control", Consoles::rackControl, { 130020 }, "Page 1" },
        { "rack DSP", Consoles::rackDSP, {}, nullptr },
        { "unknown", Consoles::unknown, {}, nullptr },
        { "no definition", Consoles::undefined, {}, nullptr },
    };

    for (const auto& c : cases)
    {
        // The created object owns the console for one pass of the loop; the raw pointer is a typed
        // view of it and must not outlive that pass.
        auto created = XBaseObject::XcreateObject (c.typeID);
        auto* console = dynamic_cast<XPlexconDevice*> (created.get());
        ASSERT_NE (console, nullptr) << c.name;

        // Capturing starts after the console is created, so only what is logged from the default
        // child onwards counts against the case.
        XLogCapture log;
        auto* first = console->XcreateDefaultChild();
        // This has to stop the test: the loop below dereferences a child for each listed type and
        // would meet a null pointer if one were missing.
        ASSERT_EQ (console->XgetChildCount(), (int) c.childTypes.size()) << c.name << ": " << log.getMessages().joinIntoString ("|");
        EXPECT_TRUE (log.getMessages().isEmpty()) << c.name << ": " << log.getMessages().joinIntoString ("|");

        int index = 0;

        // XgetNextChild takes the index by reference and moves it on, which is why nothing is
        // incremented here and why the index is set back to 0 afterwards.
        for (auto typeID : c.childTypes)
            EXPECT_EQ (console->XgetNextChild (index)->XgetObjectTypeID(), typeID) << c.name;

        index = 0;
        // For the kinds without children there is nothing at index 0, so the call must have
        // answered null as well.
        EXPECT_EQ (first, console->XgetNextChild (index)) << c.name << ": the first child added is the answer";

        if (c.firstName != nullptr)
        {
            EXPECT_EQ (dynamic_cast<XNamedComponent*> (first)->XgetName(), c.firstName) << c.name;
        }
    }
}

TEST (PlexconDevice, ADSPConsoleGivesItsDefaultSchematicTheDefinitionValues)
{
    ShippedWithConsoles definitions;
    ASSERT_TRUE (definitions.loaded);

    auto created = XBaseObject::XcreateObject (Consoles::dsp);
    auto* console = dynamic_cast<XPlexconDevice*> (created.get());
    ASSERT_NE (console, nullptr);
    // The cast gives null if the default child is of another type, so the check below covers both
    // a missing child and a wrong one.
    auto* schematic = dynamic_cast<XSchematicContainer*> (console->XcreateDefaultChild());
    ASSERT_NE (schematic, nullptr);

    EXPECT_TRUE (console->XisDSPDevice());
    EXPECT_EQ (schematic->getHardwarePanelName(), "Console_HW");
    EXPECT_EQ (schematic->getDSPType(), 0);
    EXPECT_EQ (schematic->getCoreCount(), 1);
    EXPECT_EQ (schematic->getMipsPerCore(), 4321u);
    // Indexes 0, 2 and 6 carry 11, 22 and 33 and the rest must be zero. Comparing the whole array
    // also catches a size that landed in the wrong slot.
    const std::array<juce::uint32, XSchematicContainer::numMemoryKinds> memory { 11, 0, 22, 0, 0, 0, 33 };
    EXPECT_EQ (schematic->getMemorySizes(), memory);
}

// The answers fall into three groups that callers can meet: a refusal with false, zero or an empty
// name, a plain true although there is nothing to do, and output arguments left as they were.
TEST (PlexconDevice, AConsoleOfAnotherKindAnswersTheDSPServicesWithoutEffect)
{
    ConsoleFixture fixture;
    auto* console = fixture.add (Consoles::touch, nullptr);
    ASSERT_NE (console, nullptr);
    console->XcreateDefaultChild();
    XTemporaryFolder folder;

    EXPECT_FALSE (console->XisDSPDevice());
    EXPECT_FALSE (console->XexportSchematic (folder.getFolder().getChildFile ("design.xml")));
    EXPECT_FALSE (folder.getFolder().getChildFile ("design.xml").exists());

    // The text set beforehand shows that a refused import replaces the message. A compile behaves
    // differently and adds to the text it is given.
    juce::String message = "earlier";
    EXPECT_FALSE (console->XimportSchematic (folder.getFolder().getChildFile ("design.xml"), message));
    EXPECT_EQ (message, "message row 140");

    // The sevens and "kept" are markers: had the call written a range or a unit, they would be
    // gone.
    double maximum = 7.0, minimum = 7.0;
    int rawMaximum = 7, rawMinimum = 7;
    juce::String unit = "kept";
    console->XgetParameterRange (1, 1, maximum, minimum, rawMaximum, rawMinimum, unit);
    EXPECT_EQ (maximum, 7.0);
    EXPECT_EQ (unit, "kept");

    // The count is passed in and out. It must stay at 5, so a console without modules neither adds
    // to it nor resets it to 0.
    int count = 5;
    console->XcountModule3rdPartyControls (count);
    EXPECT_EQ (count, 5);
    EXPECT_EQ (console->XgetModuleName (1), juce::String());
    // These three answer true although a touch console has no module presets, so a loop over all
    // devices does not take such a console for a failure.
    EXPECT_TRUE (console->XapplyPreset (3));
    EXPECT_TRUE (console->XcopyPreset (1, 2));
    EXPECT_TRUE (console->XremoveModulePresets (1));
    EXPECT_FALSE (console->XhasModulePreset (1));
    EXPECT_FALSE (console->XsetCurrentValueToPreset (1));
    EXPECT_FALSE (console->XisModule3rdPartyControlNameFree ("Free"));
    EXPECT_FALSE (console->XaddModule3rdPartyControl (1, 1, "Free"));
    EXPECT_EQ (console->XgetModule3rdPartyControlCount(), 0);
    EXPECT_FALSE (console->XisModulePresetNameAvailable (0, "Any"));
    EXPECT_EQ (console->XgetModulePresetCount (0), 0);
    EXPECT_FALSE (console->XsyncIOPointLabel (false, nullptr, nullptr, "Label"));
}

// Sync 2 means that the design has to be sent and sync 1 that the unit already holds it. The steps
// build on one another: nothing loaded gives 2, a confirmed load gives 1 even with a changed
// preset, and a changed schematic hash gives 2 again.
TEST (PlexconDevice, ADSPConsoleComparesOnlyNetlistAndSchematicHashes)
{
    XFakeHalvoranDSPDevice unit (0x0a0b0c0d11ull);
    ConsoleFixture fixture;
    unit.discovered.proxyOnline = 1;
    auto* console = fixture.addDSPConsole (&unit);
    ASSERT_NE (console, nullptr);

    auto result = compile (*console);
    ASSERT_TRUE (result.answer) << result.message;
    EXPECT_TRUE (result.mapped);
    EXPECT_EQ (result.online, 1);
    EXPECT_EQ (result.sync, 2) << "the processor holds nothing yet";

    // Without a second argument the load goes out as command 14 with the presets; the later push
    // with false goes out as command 13.
    auto pushed = push (*console);
    ASSERT_TRUE (pushed.answer) << pushed.message;
    ASSERT_EQ (unit.commands.size(), 1u);
    EXPECT_EQ (unit.commands[0].number, 14);
    EXPECT_EQ (unit.commands[0].deviceName, "Desk");
    EXPECT_EQ (unit.commands[0].presets->XgetPresetName (69), "Last");
    EXPECT_EQ (pushed.pushed.size(), 1);
    EXPECT_FALSE (console->hasCompiledData()) << "released by the push";

    // From here the fake unit reports the last load as its own. The call has to follow the push,
    // and it comes before the hashes are altered so that each alteration stands out against a
    // matching state.
    unit.holdLastLoad();
    unit.presetHashes[69] = "another";
    // This compile also renews the data that the push released; the check on the next line needs
    // it.
    EXPECT_EQ (compile (*console).sync, 1) << "a differing preset is not compared";
    EXPECT_TRUE (console->stillHoldsCompiledDesign()) << "nor when the load is confirmed";

    // Changed after the compile, so the console still has the earlier hash to compare with and
    // notices the difference without compiling again.
    unit.schematicHash = "another";
    EXPECT_FALSE (console->stillHoldsCompiledDesign()) << "the design changed since the compile";
    EXPECT_EQ (compile (*console).sync, 2) << "the design differs";

    pushed = push (*console, false);
    ASSERT_TRUE (pushed.answer) << pushed.message;
    EXPECT_EQ (unit.commands.back().number, 13);

    // The push before this one used up the compiled data and no compile came between, hence the
    // row 68 message with the console's name.
    pushed = push (*console);
    EXPECT_FALSE (pushed.answer) << "a second push has nothing to send";
    EXPECT_EQ (pushed.message, "message row 68Desk\n");
}

// A unit of the wrong kind is treated more strictly than no unit at all: this compile fails with
// code 2, while an unmapped touch console compiles with code 1 and a true answer.
TEST (PlexconDevice, ADSPConsoleMappedToATouchUnitFailsWhereACompactDeviceIsUnmapped)
{
    ConsoleFixture fixture;
    auto touchUnit = makePanelUnit (0x31, DiscoveredDevice::PanelUnit::halvoranTouch);
    fixture.registry.add (*touchUnit);
    auto* console = fixture.addDSPConsole (touchUnit.get());
    ASSERT_NE (console, nullptr);

    const auto result = compile (*console);
    EXPECT_FALSE (result.answer);
    EXPECT_TRUE (result.mapped);
    EXPECT_EQ (result.code, 2);
    EXPECT_EQ (result.message, "earlier") << "no message";
    EXPECT_FALSE (console->hasCompiledData());

    const auto pushed = push (*console);
    EXPECT_FALSE (pushed.answer);
    // The same text as for a console without a unit: rows 12, 15 and 434 with the name after the
    // first, and a line break only at the end.
    EXPECT_EQ (pushed.message, "message row 12Deskmessage row 15message row 434\n");
    EXPECT_TRUE (touchUnit->panelLoads.empty());
}

TEST (PlexconDevice, ADSPConsoleImportsOnlyCompactDesigns)
{
    XFakeHalvoranDSPDevice unit (0x44);
    ConsoleFixture fixture;
    auto* console = fixture.addDSPConsole (&unit);
    ASSERT_NE (console, nullptr);
    // Remembered by address, so that the check after the refused import shows the very same
    // schematic in place and not a reloaded copy.
    auto* kept = console->getFirstSchematic();
    XTemporaryFolder folder;

    const auto rackDesign = folder.getFolder().getChildFile ("rack.xml");
    auto rackSchematic = XSchematicFixture::loadSchematic (C::rackDocument());
    ASSERT_NE (rackSchematic, nullptr);
    // The rack design is written by the ordinary save, so the file is well formed and the refusal
    // below concerns the kind of design, not a damaged file.
    ASSERT_TRUE (rackSchematic->XsaveSchematicXML (rackDesign.getFullPathName(), true));

    juce::String message = "earlier";
    EXPECT_FALSE (console->XimportSchematic (rackDesign, message));
    EXPECT_EQ (message, "message row 261");
    EXPECT_EQ (console->getFirstSchematic(), kept);

    const auto compactDesign = folder.getFolder().getChildFile ("compact.xml");
    // The console's own export serves as the accepted file, which makes this a round trip through
    // both methods.
    ASSERT_TRUE (console->XexportSchematic (compactDesign));
    EXPECT_TRUE (console->XimportSchematic (compactDesign, message)) << message;
    // Still one schematic: an import takes the place of the existing design and does not add a
    // second one.
    EXPECT_EQ (console->getSchematics().size(), 1);
    EXPECT_EQ (console->getFirstSchematic()->getHardwarePanelName(), "Console_HW");
}

TEST (PlexconDevice, PanelKindsPushTheirDeviceFiles)
{
    using Unit = DiscoveredDevice::PanelUnit;

    // One panel kind: the console type, the unit it is mapped to, the element and type its device
    // file must carry, and the command that loads it. Touch and PC share command 17, while rack
    // control uses 19.
    struct Case
    {
        const char* name;
        int typeID;
        Unit unit;
        const char* element;
        const char* xmlType;
        int command;
    };

    const Case cases[] =
    {
        { "touch", Consoles::touch, Unit::halvoranTouch, "PLEXPAD_TOUCH_DEVICE", "XML_TYPE=\"3\"", 17 },
        { "PC", Consoles::pc, Unit::halvoranPC, "PLEXPAD_PC_DEVICE", "XML_TYPE=\"3\"", 17 },
        { "rack control", Consoles::rackControl, Unit::dravikControl, "DRAVIK_CONTROL_DEVICE", "XML_TYPE=\"3\"", 19 },
    };

    for (const auto& c : cases)
    {
        // Made anew in each pass, so that consoles and registered units of one case cannot affect
        // the next.
        ConsoleFixture fixture;
        auto unit = makePanelUnit (0x51, c.unit);
        fixture.registry.add (*unit);
        auto* console = fixture.add (c.typeID, unit.get());
        ASSERT_NE (console, nullptr) << c.name;
        console->XcreateDefaultChild();

        const auto compiled = compile (*console);
        ASSERT_TRUE (compiled.answer) << c.name << ": " << compiled.message;
        EXPECT_EQ (compiled.online, 1) << c.name;
        // A DSP console reports 1 or 2 here. 77 is neither, so a caller must not read the sync
        // value of a panel kind as a result of a comparison.
        EXPECT_EQ (compiled.sync, 77) << c.name << ": not compared";
        ASSERT_NE (console->getPanelConfiguration(), nullptr) << c.name;
        // The ID is that of the mapped unit, 0x51 as given to makePanelUnit, so the configuration
        // is tied to the unit known when compiling.
        EXPECT_EQ (console->getPanelConfiguration()->getDeviceID(), 0x51u) << c.name;

        const auto pushed = push (*console);
        ASSERT_TRUE (pushed.answer) << c.name << ": " << pushed.message;
        ASSERT_EQ (unit->panelLoads.size(), 1u) << c.name;
        const auto& load = unit->panelLoads[0];
        EXPECT_EQ (load.command, c.command) << c.name;
        EXPECT_EQ (load.deviceName, "Desk") << c.name;

        const auto file = load.configuration->getDeviceFile().toString();
        EXPECT_TRUE (file.contains (c.xmlType)) << c.name << ": " << file;
        // The line break before and the space after the name make this match the whole opening
        // tag, not a longer name that starts the same way.
        EXPECT_TRUE (file.contains (juce::String ("\n<") + c.element + " ")) << c.name << ": " << file;
        EXPECT_TRUE (file.contains (juce::String ("\n</") + c.element + ">")) << c.name;
        // PLEXCON_DEVICE is the element a console is saved under in a project; a file meant for a
        // unit must use the name of its kind instead.
        EXPECT_FALSE (file.contains ("PLEXCON_DEVICE")) << c.name;
        EXPECT_EQ (load.configuration->XgetHash().length(), 32) << c.name;

        EXPECT_FALSE (console->hasCompiledData()) << c.name;
        EXPECT_TRUE (ConsoleFixture::dataFolder().findChildFiles (juce::File::findFiles, false, "*temp_*").isEmpty())
            << c.name << ": the work file is deleted";

        const auto again = push (*console);
        EXPECT_FALSE (again.answer) << c.name;
        EXPECT_EQ (again.message, "message row 68Desk\n") << c.name;
    }
}

TEST (PlexconDevice, ADeviceFileThatCannotBeWrittenReportsRows70And68)
{
    ConsoleFixture fixture;
    auto unit = makePanelUnit (0x52, DiscoveredDevice::PanelUnit::dravikControl);
    fixture.registry.add (*unit);
    auto* console = fixture.add (Consoles::rackControl, unit.get());
    ASSERT_NE (console, nullptr);
    console->XcreateDefaultChild();
    // Compiled while the data folder still works, so the failure below belongs to the push alone.
    ASSERT_TRUE (compile (*console).answer);

    // A data folder below a plain file: nothing can be written there.
    auto& settings = XSystemSettings::XgetSystemSettings();
    // Held as a copy, because the setting itself is overwritten three lines further on and has to
    // be put back.
    const auto dataFolder = settings.applicationDataFolder;
    const auto blocker = ConsoleFixture::dataFolder().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    settings.applicationDataFolder = blocker.getChildFile ("data").getFullPathName();

    XLogCapture log;
    const auto pushed = push (*console);
    // The settings object is shared by the whole process, so it is restored before anything is
    // checked. An ASSERT between the change and this line could return early and leave later code
    // with the broken folder.
    settings.applicationDataFolder = dataFolder;

    EXPECT_FALSE (pushed.answer);
    // Two rows in order: 70 for the file that could not be written, then 68 because nothing is
    // left to send.
    EXPECT_EQ (pushed.message, "message row 70Desk\nmessage row 68Desk\n");
    EXPECT_TRUE (unit->panelLoads.empty()) << "no load after a failure";
    // The data is released after a failed push too, so trying again takes a new compile.
    EXPECT_FALSE (console->hasCompiledData());
}

TEST (PlexconDevice, AnUnmappedConsoleCompilesAsUnmappedAndCannotPush)
{
    ConsoleFixture fixture;
    auto* console = fixture.add (Consoles::touch, nullptr);
    ASSERT_NE (console, nullptr);
    console->XcreateDefaultChild();

    const auto compiled = compile (*console);
    // Having no unit is not an error when compiling: the answer is true, code 1 marks the case,
    // and no data is kept for a push.
    EXPECT_TRUE (compiled.answer);
    EXPECT_FALSE (compiled.mapped);
    EXPECT_EQ (compiled.code, 1);
    EXPECT_FALSE (console->hasCompiledData());

    const auto pushed = push (*console);
    EXPECT_FALSE (pushed.answer);
    // Row 12 and not row 68: the missing unit is reported, although there is no compiled data
    // either.
    EXPECT_EQ (pushed.message, "message row 12Deskmessage row 15message row 434\n");
}

TEST (PlexconDevice, AMiniConsolePushesItsPanelSchematic)
{
    ShippedWithConsoles definitions;
    ASSERT_TRUE (definitions.loaded);
    XFakeTextLookup texts;
    XFakeDiscoveredDeviceRegistry registry;
    auto project = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_NE (project, nullptr);
    auto unit = makePanelUnit (0x61, DiscoveredDevice::PanelUnit::halvoranMini);
    registry.add (*unit);

    auto created = XBaseObject::XcreateObject (Consoles::mini, project.get(), unit.get());
    auto* console = dynamic_cast<XPlexconDevice*> (created.get());
    ASSERT_NE (console, nullptr);
    console->XsetName ("Desk");
    // Ownership passes to the project here. The console pointer stays usable because the project
    // lives to the end of the test, but the created variable must not be used again.
    project->XaddChild (std::move (created));
    ASSERT_NE (console->XcreateDefaultChild(), nullptr);

    const auto compiled = compile (*console);
    ASSERT_TRUE (compiled.answer) << compiled.message;
    // A mini console keeps its compile result as a panel image, where the touch, PC and rack
    // control kinds keep a panel configuration.
    ASSERT_NE (console->getMiniPanelImage(), nullptr);

    const auto pushed = push (*console);
    ASSERT_TRUE (pushed.answer) << pushed.message;
    ASSERT_EQ (unit->panelLoads.size(), 1u);
    const auto& load = unit->panelLoads[0];
    // The mini kind has its own command, and its load carries a panel schematic of XML type 6
    // instead of a device file of type 3.
    EXPECT_EQ (load.command, 18);
    ASSERT_NE (load.panelSchematic, nullptr);
    const auto file = load.panelSchematic->getData().toString();
    EXPECT_TRUE (file.contains ("XML_TYPE=\"6\"")) << file;
    EXPECT_TRUE (file.contains ("\n<PLEXPAD_MINI_DEVICE ")) << file;
    EXPECT_EQ (load.panelSchematic->XgetHash().length(), 32);
}

TEST (PlexconDevice, ASiteManagerConsoleUploadsTheSiteManagerFiles)
{
    XFakeHalvoranSMDevice unit (0x71);
    ConsoleFixture fixture;
    auto* console = fixture.add (Consoles::siteManager, &unit);
    ASSERT_NE (console, nullptr);
    console->XcreateDefaultChild();
    EXPECT_TRUE (console->hostsOwnSchedule());
    EXPECT_TRUE (fixture.project->XhasSchedulerHost());

    // This console has a unit but no compiled data, so the answer is row 68, not the rows for a
    // missing unit.
    auto pushed = push (*console);
    EXPECT_FALSE (pushed.answer);
    EXPECT_EQ (pushed.message, "message row 68Desk\n") << "no compile: nothing to upload";

    const auto compiled = compile (*console);
    ASSERT_TRUE (compiled.answer) << compiled.message;
    EXPECT_EQ (compiled.online, 1);
    // The compile writes the site into a folder found by the unit's ID. The files must exist
    // before the push, which uploads them.
    const auto site = DataHolderFiles::getSiteFolder (0x71);
    EXPECT_TRUE (site.getChildFile ("web/index.html").existsAsFile());
    EXPECT_TRUE (site.getChildFile ("scheduler.conf").existsAsFile());
    EXPECT_TRUE (site.getChildFile ("translator.conf").existsAsFile());

    pushed = push (*console);
    ASSERT_TRUE (pushed.answer) << pushed.message;
    ASSERT_EQ (unit.uploads.size(), 1u);
    EXPECT_EQ (unit.uploads[0].command, 20);
    EXPECT_EQ (unit.uploads[0].deviceName, "Desk");
    const auto& local = unit.uploads[0].webFiles->getLocalFiles();
    // Stops the test if there are too few files, since entry 5 is read below. The order counts as
    // well: the project settings come first and the passwords sixth.
    ASSERT_GE (local.size(), 6);
    EXPECT_EQ (local[0].devicePath, "../conf/project.conf");
    EXPECT_EQ (local[5].devicePath, "../conf/password.conf");
    EXPECT_EQ (unit.uploads[0].webFiles->getWebResources().size(), 40);
    EXPECT_FALSE (console->hasCompiledData());
}

TEST (PlexconDevice, ASiteManagerConsolesPagesNameThePicturesAsTheyAreUploaded)
{
    XFakeHalvoranSMDevice unit (0x73);
    ConsoleFixture fixture;
    auto* console = fixture.add (Consoles::siteManager, &unit);
    ASSERT_NE (console, nullptr);
    auto* webServer = dynamic_cast<XBaseContainer*> (console->XcreateDefaultChild());
    ASSERT_NE (webServer, nullptr);

    auto panelObject = XBaseObject::XcreateObject (webPanelTypeID, dynamic_cast<XBaseObject*> (webServer));
    auto* panel = dynamic_cast<XControlPanelWebContainer*> (panelObject.get());
    ASSERT_NE (panel, nullptr);
    panel->XsetName ("Pictures");
    // The panel moves into the web server container, which owns it from here; the panel pointer
    // taken earlier is still used to add the picture.
    webServer->XaddChild (std::move (panelObject));

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 2, 2, true), png);
    // The file is called "logo" on purpose: the name differs from the one the compile gives the
    // picture, so the script check can tell the two apart.
    const auto file = ConsoleFixture::dataFolder().getChildFile ("logo.png");
    ASSERT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));

    auto imageObject = XBaseObject::XcreateObject (112101, panel);
    auto* image = dynamic_cast<XDrawingImageComponent*> (imageObject.get());
    ASSERT_NE (image, nullptr);
    juce::String error;
    ASSERT_TRUE (image->xloadImageFile (file.getFullPathName(), error)) << error;
    panel->XaddChild (std::move (imageObject));

    XLogCapture log;
    const auto compiled = compile (*console);
    ASSERT_TRUE (compiled.answer) << compiled.message << log.getMessages().joinIntoString ("|");
    // The compile itself renames the picture, and the generated pages have to use that new name.
    EXPECT_EQ (image->getImageName(), "PanelImage_1");
    ASSERT_NE (console->getPanelImages(), nullptr);
    EXPECT_EQ (console->getPanelImages()->getNumImages(), 1);

    juce::String scripts;

    // The scripts that match are joined into one text, so the check does not depend on which of
    // them mentions the picture.
    for (const auto& script : DataHolderFiles::getSiteFolder (0x73).getChildFile ("web/javascript")
                                  .findChildFiles (juce::File::findFiles, false, "XObjectList_*.js"))
        scripts << script.loadFileAsString();

    EXPECT_TRUE (scripts.contains ("PanelImage_1")) << scripts;
    // This cannot pass merely because no script was found: the check before it needs the new name
    // to be in the same text.
    EXPECT_FALSE (scripts.contains ("logo")) << scripts;
}

TEST (PlexconDevice, ASiteManagerConsoleReportsAFailedGeneratorAsACompileError)
{
    XFakeHalvoranSMDevice unit (0x72);
    ConsoleFixture fixture;
    auto* console = fixture.add (Consoles::siteManager, &unit);
    ASSERT_NE (console, nullptr);
    console->XcreateDefaultChild();

    int index = 0;
    XBaseContainer* thirdParty = nullptr;

    // The index is advanced by the call and the loop ends at the null after the last child. If
    // several containers matched, the last one would be kept.
    while (auto* child = console->XgetNextChild (index))
        if (auto* container = dynamic_cast<XProjectThirdPartyControlContainer*> (child))
            thirdParty = container;

    ASSERT_NE (thirdParty, nullptr);
    // A web panel is not a third-party control, and putting one into this container is what makes
    // the generator fail.
    thirdParty->XaddChild (XBaseObject::XcreateObject (webPanelTypeID));

    const auto compiled = compile (*console);
    EXPECT_FALSE (compiled.answer);
    EXPECT_EQ (compiled.code, 2);
    // The texts add up from the inside out: what the caller had, the generator's own error, then
    // row 71 with the compile's error code.
    EXPECT_EQ (compiled.message, "earlier\nError generating config file!message row 71COM0001\n");
    EXPECT_FALSE (console->hasCompiledData());
}

TEST (PlexconDevice, AConsoleOfNoKnownKindPushesOnlyTheDanteNames)
{
    ConsoleFixture fixture;
    XFakeDiscoveredDevice physical (0x81);
    physical.danteCapable = true;
    physical.danteOutputs = 2;
    fixture.registry.add (physical);
    auto* console = fixture.add (Consoles::unknown, &physical);
    ASSERT_NE (console, nullptr);
    // Builds the console's points, whose labels the push sends as Dante names.
    console->XreConstructIOPointsFromDefinition();

    EXPECT_EQ (console->XcreateDefaultChild(), nullptr);
    EXPECT_EQ (console->XgetChildCount(), 0);

    const auto compiled = compile (*console);
    EXPECT_TRUE (compiled.answer);
    EXPECT_TRUE (compiled.mapped);
    EXPECT_EQ (compiled.code, 0);

    // Starts at a value that validation would not set by itself, so an untouched severity can be
    // recognised.
    int severity = 7;
    juce::String message;
    EXPECT_TRUE (console->XvalidateDevice (severity, message));
    EXPECT_EQ (severity, 7) << "unknown kinds leave it";

    const auto pushed = push (*console);
    EXPECT_TRUE (pushed.answer) << pushed.message;
    // The push succeeds with an empty list: nothing was loaded into the unit, and the names went
    // out as plain label requests.
    EXPECT_TRUE (pushed.pushed.isEmpty());
    EXPECT_TRUE (physical.panelLoads.empty());
    EXPECT_TRUE (physical.requests.joinIntoString ("|").contains ("label 0")) << physical.requests.joinIntoString ("|");
}

// Each stage reports row 71 with its own code, COM0001, VAL0001 or PSH0001, so the text tells
// which stage lacked the definition.
TEST (PlexconDevice, WithoutADefinitionCompileValidationAndPushReportInternalErrors)
{
    ConsoleFixture fixture;
    XFakeDiscoveredDevice physical (0x91);
    fixture.registry.add (physical);
    auto* console = fixture.add (Consoles::undefined, &physical);
    ASSERT_NE (console, nullptr);

    const auto compiled = compile (*console);
    EXPECT_FALSE (compiled.answer);
    EXPECT_EQ (compiled.code, 2);
    EXPECT_EQ (compiled.message, "earliermessage row 71COM0001\n");

    int severity = 0;
    juce::String message;
    EXPECT_FALSE (console->XvalidateDevice (severity, message));
    EXPECT_EQ (severity, 2);
    EXPECT_EQ (message, "message row 71VAL0001\n");

    const auto pushed = push (*console);
    EXPECT_FALSE (pushed.answer);
    EXPECT_EQ (pushed.message, "message row 71PSH0001\n");

    // Without a definition a fixed name is the answer; a console with one gives the name found
    // there.
    EXPECT_EQ (console->XgetManufacturerName(), "Tavrin");
}

TEST (PlexconDevice, SavesAsAPlexconElementAndLoadsBackMapped)
{
    XFakeHalvoranDSPDevice unit (0xa1);
    ConsoleFixture fixture;
    auto* console = fixture.addDSPConsole (&unit);
    ASSERT_NE (console, nullptr);
    EXPECT_EQ (console->XgetManufacturerName(), "Console Maker");
    EXPECT_EQ (console->XgetNetworkViewGUIObjectID(), 410001);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (console->XsaveXML (stream, false, false, false));
    const auto text = stream.toString();
    EXPECT_TRUE (text.startsWith ("\n<PLEXCON_DEVICE")) << text;
    EXPECT_TRUE (text.endsWith ("\n</PLEXCON_DEVICE>")) << text;
    EXPECT_TRUE (text.contains ("MAPPED_DEVICE_ID")) << text;

    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    // Created without a unit, so the device key checked below can have come only from the saved
    // text.
    auto created = XBaseObject::XcreateObject (Consoles::dsp, fixture.project.get());
    auto* loaded = dynamic_cast<XPlexconDevice*> (created.get());
    ASSERT_NE (loaded, nullptr);
    ASSERT_TRUE (loaded->XloadXML (*element));
    EXPECT_EQ (loaded->getMappedDeviceKey(), 0xa1u);
    // No default child was created on this console, so the schematic was read from the saved
    // element.
    ASSERT_EQ (loaded->getSchematics().size(), 1);
    EXPECT_EQ (loaded->getFirstSchematic()->getHardwarePanelName(), "Console_HW");
}

TEST (PlexconDevice, ADSPConsolesPointLabelsPassToAndFromTheSchematicsIOModule)
{
    ConsoleFixture fixture;
    auto* console = fixture.addDSPConsole (nullptr);
    ASSERT_NE (console, nullptr);
    ASSERT_TRUE (console->XreConstructIOPointsFromDefinition());
    auto* schematic = console->getFirstSchematic();
    ASSERT_NE (schematic, nullptr);
    // The schematic needs the console as its parent, since a label changed in the module has to
    // find its way up to the console's points.
    schematic->XsetParentObject (console);

    auto created = XBaseObject::XcreateObject (DSPTestModules::analogInputModule, schematic);
    auto* ioModule = dynamic_cast<XDSPIOModuleComponent*> (created.get());
    ASSERT_NE (ioModule, nullptr);
    // Four channels give the module the output points 1 and 2 that are used below.
    ioModule->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 4);
    schematic->XaddChild (std::move (created));

    // Finds the console input with the given position among points of the module's type. The
    // position is counted down only on a match, because && stops at the first false part: for 2,
    // the first match lowers it to 1, the second to 0, and the third is returned.
    auto consoleInput = [&] (int ordinal) -> XIO*
    {
        for (auto* point : console->getInputPoints())
            if (point->getPointType() == ioModule->getPhysicalPointType() && point->getDirection() == XIO::input
                && ordinal-- == 0)
                return point;

        // Reached when there are fewer matching points than asked for, so callers have to test the
        // result.
        return nullptr;
    };

    auto* consolePoint = consoleInput (2);
    ASSERT_NE (consolePoint, nullptr);
    ASSERT_NE (ioModule->XgetOutputPoint (2), nullptr);
    EXPECT_TRUE (consolePoint->XsyncIOPointLabel (false, consolePoint, consolePoint, "Mic 3"));
    // What enters the console leaves the module on its output side, so console input 2 is paired
    // with output point 2.
    EXPECT_EQ (ioModule->XgetOutputPoint (2)->getLabel(), "Mic 3");

    // The way back uses another channel, so the label left by the first direction cannot make this
    // check pass.
    auto* modulePoint = ioModule->XgetOutputPoint (1);
    EXPECT_TRUE (ioModule->XsyncIOPointLabel (false, modulePoint, modulePoint, "Mic 2"));
    ASSERT_NE (consoleInput (1), nullptr);
    EXPECT_EQ (consoleInput (1)->getLabel(), "Mic 2");
}
