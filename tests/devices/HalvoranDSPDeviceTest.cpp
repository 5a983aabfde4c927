/*
 * Runs a DSP device through its working cycle: compile the schematic, push the result to a fake
 * unit, compare what the unit reports, and import, export, save and load designs. CompactFixture
 * sets up the project, presets, device and unit that all but one of the tests start from. A
 * compile for a mapped device leaves its data on the device, and a push releases it whether or not
 * the unit accepts the load, so each push needs a fresh compile before it. Message texts come from
 * a fake lookup that returns the row number, which is why expected strings read as rows joined to
 * names.
 */
#include "XDeviceCompileResult.h"
#include "XDeviceTestObjects.h"
#include "XFakeDSPParameterValueSource.h"
#include "../compile/XSchematicCompileTestObjects.h"
#include "XDSPDeviceTestObjects.h"
#include "XFakeTextLookup.h"
#include "XHalvoranDSPTestObjects.h"
#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XHalvoranDSPDevice.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XUniqueName.h"
#include "schematic/XDSPIOModuleComponent.h"
#include "schematic/XDSPModuleComponent.h"

#include <functional>

namespace
{
    namespace C = CompileTestModules;

    constexpr int compactDSP = 700001;        ///< runs compact designs (DSP_D_TYPE 0)
    constexpr int rackTypedDSP = 700002;      ///< runs rack-family designs (DSP_D_TYPE 1)
    constexpr int projectTypeID = 130001;
    constexpr juce::uint64 unitKey = 0x0000000a0b0c0d0full;

    // The compact type names its limits; the rack type gives just its DSP type. Neither has a
    // child entry, so no default schematic can be made from them.
    const juce::String definitions =
        "<DEFINITION ID=\"700001\" NAME=\"Compact DSP\" DESC=\"Compact DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"0\""
        " NUM_IN=\"4\" NUM_OUT=\"2\" MAX_AUDIO_IO=\"8\" MAX_NETWORK_IO=\"2\" MAX_LOGIC_IO=\"4\" MAX_CONTROL_IO=\"1\""
        " MAX_TRIGGER_IO=\"1\"/>"
        "<DEFINITION ID=\"700002\" NAME=\"Rack-typed DSP\" DESC=\"Rack-typed DSP\" MANUFACTURER=\"Tavrin\" DSP_D_TYPE=\"1\"/>"
        + juce::String (DeviceTestDefinitions::rackDevices);

    /** A project with presets 0 "Zero", 5 "Five" and 69 "Last", holding a
        compact DSP device mapped to a compact DSP unit (or the physical
        device given) whose schematic is a chain of three modules. */
    struct CompactFixture
    {
        // The member initialisers below have already run when this body starts, so the definitions
        // and the unit exist before the device is created. If the project or the device cannot be
        // made, the body returns early with device still null, which is why tests assert on device
        // before using it.
        explicit CompactFixture (DiscoveredDevice* physicalDevice = nullptr, int typeID = compactDSP)
        {
            project = createObjectAs<XProjectContainer> (projectTypeID);

            if (project == nullptr)
                return;

            for (auto [number, name] : { std::pair<int, const char*> { 0, "Zero" }, { 5, "Five" }, { 69, "Last" } })
                project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) number, name, true);

            auto created = XBaseObject::XcreateObject (typeID, project.get(),
                                                       physicalDevice != nullptr ? physicalDevice : &unit);
            device = dynamic_cast<XHalvoranDSPDevice*> (created.get());

            if (device == nullptr)
                return;

            device->XsetName ("Compact");
            device->XaddChild (makeSchematic ("Pass 10"));
            project->XaddChild (std::move (created));
        }

        /** A compact chain whose first module carries the name given. */
        static std::unique_ptr<XSchematicContainer> makeSchematic (const juce::String& firstName)
        {
            // The replacement renames the first module, so that tests can tell two schematics
            // apart by text; passing "Pass 10" leaves the document as it was.
            auto schematic = XSchematicFixture::loadSchematic (
                C::compactDocument (C::chainModules().replace ("Pass 10", firstName)));

            if (schematic == nullptr)
                return {};

            // The chain's modules carry the identifiers 10, 11 and 12. Each gets one input
            // channel; an identifier that is missing or of another class is passed over.
            for (juce::uint16 identifier = 10; identifier < 13; ++identifier)
                if (auto* module = dynamic_cast<XDSPCompilableComponent*> (schematic->XgetChildByComponentID (identifier)))
                    module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);

            schematic->XsetDSPResourceLimits (100000, { 100000, 100, 0, 0, 0, 0, 0 }, 1, 1, {});
            return schematic;
        }

        using Result = XDeviceCompileResult;

        Result compile()        { return Result::of (*device); }

        // The list of pushed devices is dropped here. The message belongs to the caller and may
        // still hold text from an earlier push, so tests clear it between pushes.
        bool push (bool fullLoad, juce::String& message)
        {
            juce::Array<DiscoveredDevice*> pushed;
            return device->XpushProjectToPhysicalDevice (pushed, fullLoad, true, message);
        }

        // Member order matters. Members are built from top to bottom and destroyed from bottom to
        // top, so the project, which owns the device, goes before the unit the device is mapped
        // to, and that goes before the definitions, texts and settings. Moving project above unit
        // would let the device outlive its unit.
        XScopedDefinitionLibraries modules { "TavrinDSPComponentConf_xml", C::compileDefinitions() };
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        DeviceFixture devices { definitions };
        XFakeHalvoranDSPDevice unit { unitKey };
        std::unique_ptr<XProjectContainer> project;
        XHalvoranDSPDevice* device = nullptr;
    };
}

TEST (HalvoranDSPDevice, ADeviceOfAnotherKindIsNotMappedAndCannotPush)
{
    XFakeDravikDSPDevice rackUnit (0x55);
    CompactFixture fixture (&rackUnit);
    ASSERT_NE (fixture.device, nullptr);

    // The compile itself answers true: the wrong kind of unit counts as not mapped, with code 1,
    // and no compiled data is kept.
    const auto result = fixture.compile();
    EXPECT_TRUE (result.answer);
    EXPECT_FALSE (result.mapped);
    EXPECT_EQ (result.code, 1);
    EXPECT_FALSE (fixture.device->hasCompiledData());

    juce::String message;
    EXPECT_FALSE (fixture.push (true, message));
    EXPECT_EQ (message, "message row 12Compactmessage row 15message row 434\n");
    EXPECT_TRUE (rackUnit.commands.empty());
}

TEST (HalvoranDSPDevice, ACompileIsLoadedOnceWithPresetsUpTo69)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    fixture.project->XgetPresetContainer()->XaddProjectPresetData (70, "Beyond", true);

    const auto result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    EXPECT_TRUE (result.mapped);
    EXPECT_EQ (result.online, 77) << "offline: outputs unchanged";
    EXPECT_EQ (result.sync, 77);

    juce::String message;
    ASSERT_TRUE (fixture.push (true, message)) << message;
    ASSERT_EQ (fixture.unit.commands.size(), 1u);
    // The reference stays valid to the end of the test because the second push, which fails, adds
    // no command to the vector.
    const auto& load = fixture.unit.commands[0];
    // A full load is command 14; a load without that flag is 13, as the next test shows.
    EXPECT_EQ (load.number, 14);
    EXPECT_EQ (load.deviceName, "Compact");
    ASSERT_TRUE (load.netlist != nullptr && load.presets != nullptr && load.design != nullptr
                 && load.thirdPartyData != nullptr);
    EXPECT_EQ (load.netlist->getDeviceID(), unitKey);
    EXPECT_EQ (load.presets->XgetPresetName (0), "Zero");
    EXPECT_EQ (load.presets->XgetPresetName (69), "Last");
    EXPECT_EQ (load.presets->XgetPresetName (1), juce::String());
    EXPECT_FALSE (load.presets->XhasPreset (70)) << "a compact processor stores presets 0 to 69";
    EXPECT_EQ (load.design->XgetHash().length(), 32);

    EXPECT_FALSE (fixture.device->hasCompiledData()) << "released by the push";
    message.clear();
    EXPECT_FALSE (fixture.push (false, message)) << "a second push has nothing to send";
    EXPECT_EQ (message, "message row 68Compact\n");
    EXPECT_EQ (fixture.unit.commands.size(), 1u);
}

TEST (HalvoranDSPDevice, APushWithoutACompileOrARefusedLoadFails)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    juce::String message;
    EXPECT_FALSE (fixture.push (true, message));
    EXPECT_EQ (message, "message row 68Compact\n");

    ASSERT_TRUE (fixture.compile().answer);
    message.clear();
    ASSERT_TRUE (fixture.push (false, message)) << message;
    ASSERT_EQ (fixture.unit.commands.size(), 1u);
    EXPECT_EQ (fixture.unit.commands[0].number, 13);

    ASSERT_TRUE (fixture.compile().answer);
    // A refused load gives row 67 rather than 68, and the compiled data is gone all the same, so
    // trying again takes another compile.
    fixture.unit.refuse = true;
    message.clear();
    EXPECT_FALSE (fixture.push (true, message));
    EXPECT_EQ (message, "message row 67Compact\n");
    EXPECT_FALSE (fixture.device->hasCompiledData());
}

TEST (HalvoranDSPDevice, TheSyncStateComparesNetlistSchematicAndAll70Presets)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // While the proxy is offline a compile leaves the online and sync outputs alone, so without
    // this line there would be nothing to compare.
    fixture.unit.discovered.proxyOnline = 1;

    auto result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    EXPECT_EQ (result.online, 1);
    EXPECT_EQ (result.sync, 2) << "the processor holds nothing yet";

    juce::String message;
    ASSERT_TRUE (fixture.push (true, message)) << message;
    // From here the fake reports the hashes of the load it just received. The sync value is worked
    // out by a compile, so the device is compiled again to compare against them.
    fixture.unit.holdLastLoad();
    EXPECT_EQ (fixture.compile().sync, 1) << "all 70 agree";

    // With this off, equal hashes no longer count: the result is 2 although none of them changed.
    // It is turned back on so that the following checks differ in a single hash.
    fixture.unit.reportedDesign = false;
    EXPECT_EQ (fixture.compile().sync, 2) << "hashes the processor did not report this session";
    fixture.unit.reportedDesign = true;

    const auto held = fixture.unit.presetHashes[69];
    // Index 69 is the last of the 70, so a comparison that stopped one short would miss it. The
    // old hash is put back before the netlist is altered.
    fixture.unit.presetHashes[69] = "another";
    EXPECT_EQ (fixture.compile().sync, 2) << "preset 69 differs";
    fixture.unit.presetHashes[69] = held;

    fixture.unit.netlistHash = "another";
    EXPECT_EQ (fixture.compile().sync, 2) << "the netlist differs";
}

TEST (HalvoranDSPDevice, ASkippedLoadHoldsOnlyWhileTheProcessorStillReportsWhatTheCompileFound)
{
    struct Case
    {
        const char* name;
        std::function<void (XFakeHalvoranDSPDevice&)> since;
        bool holds;
    };

    const Case cases[] = {
        { "nothing changed",                  [] (XFakeHalvoranDSPDevice&) {},                                      true },
        { "connected to anew, not read yet",  [] (XFakeHalvoranDSPDevice& unit) { unit.reportedDesign = false; },    false },
        { "read again and found empty",       [] (XFakeHalvoranDSPDevice& unit) { unit.netlistHash.clear();
                                                                                  unit.schematicHash.clear(); },     false },
        { "a preset differs",                 [] (XFakeHalvoranDSPDevice& unit) { unit.presetHashes[5] = "another"; }, false },
    };

    for (const auto& c : cases)
    {
        // Each row gets its own fixture, so one row's change to the unit does not reach the next.
        CompactFixture fixture;
        ASSERT_NE (fixture.device, nullptr);
        fixture.unit.discovered.proxyOnline = 1;

        juce::String message;
        ASSERT_TRUE (fixture.compile().answer);
        ASSERT_TRUE (fixture.push (true, message)) << message;
        fixture.unit.holdLastLoad();
        ASSERT_EQ (fixture.compile().sync, 1) << c.name;

        // No compile runs after this change, so stillHoldsCompiledDesign has to ask the unit
        // again; relying on the sync value of 1 from above would answer true in every row.
        c.since (fixture.unit);
        EXPECT_EQ (fixture.device->stillHoldsCompiledDesign(), c.holds) << c.name;
    }
}

TEST (HalvoranDSPDevice, OnlyTheFirstOfTwoSchematicsIsCompiled)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    fixture.device->XaddChild (CompactFixture::makeSchematic ("Second Pass"));
    ASSERT_EQ (fixture.device->getSchematics().size(), 2);

    ASSERT_TRUE (fixture.compile().answer);
    juce::String message;
    ASSERT_TRUE (fixture.push (true, message)) << message;
    const auto& design = *fixture.unit.commands.back().design;
    const auto text = design.getData().toString();
    EXPECT_TRUE (text.contains ("Pass 10")) << text;
    EXPECT_FALSE (text.contains ("Second Pass"));
}

TEST (HalvoranDSPDevice, ADesignOfAnotherDSPTypeIsRefusedAndTheOldOneKept)
{
    XTemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("design.xml");
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // The file comes from a device of DSP type 0; the device it is imported into below runs type
    // 1, and the mismatch gives row 261.
    ASSERT_TRUE (fixture.device->XexportSchematic (file));

    XFakeHalvoranDSPDevice otherUnit (0x77);
    CompactFixture rackTyped (&otherUnit, rackTypedDSP);
    ASSERT_NE (rackTyped.device, nullptr);
    auto* kept = rackTyped.device->getFirstSchematic();

    juce::String message = "earlier text";
    EXPECT_FALSE (rackTyped.device->XimportSchematic (file, message));
    EXPECT_EQ (message, "message row 261") << "replaced, not appended to";
    EXPECT_EQ (rackTyped.device->getFirstSchematic(), kept);
    EXPECT_EQ (rackTyped.device->getSchematics().size(), 1);

    fixture.device->XaddChild (CompactFixture::makeSchematic ("Second Pass"));
    EXPECT_TRUE (fixture.device->XimportSchematic (file, message)) << message;
    EXPECT_EQ (fixture.device->getSchematics().size(), 1) << "the design replaces every child";
}

TEST (HalvoranDSPDevice, APresetRecalledOnTheDeviceGoesToTheUnitWithTheRecallsAnswer)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    PresetRecall::Ptr recall = new PresetRecall ({});
    // The preset number is passed on as it is: 7 here, argument 7 in command 21. A true return
    // does not by itself show that the answer object reached the unit, hence the last check.
    EXPECT_TRUE (fixture.device->recallPreset (7, *recall));
    ASSERT_EQ (fixture.unit.commands.size(), 1u);
    EXPECT_EQ (fixture.unit.commands[0].number, 21);
    EXPECT_EQ (fixture.unit.commands[0].argument, 7);
    EXPECT_NE (fixture.unit.recallAnswer, nullptr) << "the unit was not handed the answer";
}

TEST (HalvoranDSPDevice, SavesAsAHalvoranDeviceElement)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (fixture.device->XsaveXML (stream, false, false, false));
    const auto text = stream.toString();
    EXPECT_TRUE (text.startsWith ("\n<HALVORAN_DEVICE")) << text;
    EXPECT_TRUE (text.endsWith ("\n</HALVORAN_DEVICE>")) << text;
    EXPECT_TRUE (text.contains ("<SCHEMATIC")) << text;
}

TEST (HalvoranDSPDevice, ValidationChecksEverySchematicAndRefusesAnUnknownDSPType)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    fixture.device->XaddChild (CompactFixture::makeSchematic ("Second Pass"));

    int severity = 0;
    juce::String message;
    EXPECT_TRUE (fixture.device->XvalidateDevice (severity, message)) << message;

    // DSP type 2 goes on the second schematic while the first stays valid, so a validation that
    // stopped after the first would still pass. The definitions here use types 0 and 1.
    fixture.device->getSchematics()[1]->XsetDSPTypeAndCoreCount (2, 1);
    XLogCapture log;
    message.clear();
    EXPECT_FALSE (fixture.device->XvalidateDevice (severity, message));
    EXPECT_EQ (severity, 2);
    EXPECT_EQ (message, "message row 71SCH0004\n");
}

TEST (HalvoranDSPDevice, ALoadedDeviceGetsItsSchematicWithTheDefinitionValues)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // Type 1 contradicts the definition's 0 before saving, so the 0 expected after loading shows
    // that the definition has the last word.
    fixture.device->getFirstSchematic()->XsetDSPTypeAndCoreCount (1, 2);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (fixture.device->XsaveXML (stream, false, false, false));
    const auto element = juce::parseXML (stream.toString());
    ASSERT_NE (element, nullptr) << stream.toString();

    auto created = XBaseObject::XcreateObject (compactDSP, fixture.project.get());
    auto* loaded = dynamic_cast<XHalvoranDSPDevice*> (created.get());
    ASSERT_NE (loaded, nullptr);
    ASSERT_TRUE (loaded->XloadXML (*element));
    ASSERT_EQ (loaded->getSchematics().size(), 1);
    EXPECT_EQ (loaded->getFirstSchematic()->getDSPType(), 0) << "the definition's DSP_D_TYPE is applied on load";
}

TEST (HalvoranDSPDevice, TheDefaultSchematicComesFromTheDefinitionWithItsValues)
{
    XScopedShippedDefinitions shipped;
    ASSERT_TRUE (shipped.isLoaded());

    // 700000: CHILD Halvoran_0808_Schematic_xml, HW_PANEL_NAME Halvoran_8HW, processor HALVORAN_DSP.
    auto created = XBaseObject::XcreateObject (700000);
    auto* device = dynamic_cast<XHalvoranDSPDevice*> (created.get());
    ASSERT_NE (device, nullptr);

    XLogCapture log;
    // The returned pointer is not owned by the test: the schematic is already the device's first,
    // as the check below shows.
    auto* schematic = dynamic_cast<XSchematicContainer*> (device->XcreateDefaultChild());
    ASSERT_NE (schematic, nullptr) << log.getMessages().joinIntoString ("|");
    EXPECT_EQ (device->getFirstSchematic(), schematic);
    EXPECT_EQ (schematic->getHardwarePanelName(), "Halvoran_8HW");
    EXPECT_EQ (schematic->getDSPType(), 0);
    EXPECT_EQ (schematic->getCoreCount(), 1);
    EXPECT_EQ (schematic->getMipsPerCore(), 100000u);
    // The array has one size per memory kind, in the order of the kinds, so two swapped sizes
    // would fail the comparison.
    const std::array<juce::uint32, XSchematicContainer::numMemoryKinds> memory { 43520, 0, 28000, 0, 0, 0, 262144 };
    EXPECT_EQ (schematic->getMemorySizes(), memory);
}

TEST (HalvoranDSPDevice, WithoutADefinitionChildThereIsNoDefaultSchematic)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // Taken first so the check can show that a failed creation leaves no half-made child behind;
    // the fixture has already added one schematic.
    const auto before = fixture.device->XgetChildCount();

    XLogCapture log;
    EXPECT_EQ (fixture.device->XcreateDefaultChild(), nullptr);
    EXPECT_EQ (fixture.device->XgetChildCount(), before);
    EXPECT_TRUE (log.hasMessage ("XHalvoranDSPDevice::XcreateDefaultChild: Error creating child schematic"))
        << log.getMessages().joinIntoString ("|");
}

TEST (HalvoranDSPDevice, AnImportedDesignNamesThePresetsItUsesInTheProject)
{
    XTemporaryFolder folder;
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    auto design = CompactFixture::makeSchematic ("Imported");
    ASSERT_NE (design, nullptr);
    // Stores the value 7 for preset 9 on module 10, so the design uses a preset that the project
    // has not named.
    ASSERT_TRUE (design->XsetModulePresetValue (9, 10, 2, 0, 0, 0, 7));
    const auto file = folder.getFolder().getChildFile ("presets.xml");
    ASSERT_TRUE (design->XsaveSchematicXML (file.getFullPathName(), true));

    juce::String message;
    ASSERT_TRUE (fixture.device->XimportSchematic (file, message)) << message;

    auto* presets = fixture.project->XgetPresetContainer();
    ASSERT_NE (presets->XgetProjectPreset (9), nullptr);
    // The generated name counts from one: preset 9 becomes "Preset 10".
    EXPECT_EQ (presets->XgetPresetName (9), "Preset 10");
    EXPECT_EQ (presets->XgetPresetName (0), "Zero") << "named presets keep their names";
    EXPECT_EQ (presets->XgetProjectPreset (8), nullptr) << "an unused preset stays unnamed";
}

TEST (HalvoranDSPDevice, AnImportedDesignsThirdPartyNamesReplaceThoseOfTheDesignThatWent)
{
    XTemporaryFolder folder;
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    constexpr int gainKey = 0x02000000;
    // This name belongs to module 10 of the schematic that the import will replace.
    ASSERT_TRUE (fixture.device->XaddModule3rdPartyControl (gainKey, 10, "Old Gain"));

    auto design = CompactFixture::makeSchematic ("Imported");
    ASSERT_NE (design, nullptr);
    auto* module = dynamic_cast<XDSPModuleComponent*> (design->XgetChildByComponentID (11));
    ASSERT_NE (module, nullptr);
    // The design is not part of a device yet, so its names are registered in these throwaway
    // objects. The device's own list learns of them through the import.
    XUniqueName scratch;
    int scratchCount = 0;
    ASSERT_TRUE (module->XaddModule3rdPartyControl (gainKey, "New Gain", scratch, scratchCount));
    ASSERT_TRUE (module->XaddModule3rdPartyControl (gainKey + 1, "New Mute", scratch, scratchCount));
    const auto file = folder.getFolder().getChildFile ("names.xml");
    ASSERT_TRUE (design->XsaveSchematicXML (file.getFullPathName(), true));

    juce::String message;
    ASSERT_TRUE (fixture.device->XimportSchematic (file, message)) << message;

    EXPECT_TRUE (fixture.device->XisModule3rdPartyControlNameFree ("Old Gain")) << "its module went with the old design";
    EXPECT_FALSE (fixture.device->XisModule3rdPartyControlNameFree ("New Gain"));
    EXPECT_FALSE (fixture.device->XisModule3rdPartyControlNameFree ("New Mute"));
    // One old name gone and two new ones added gives 2; a list that was merely added to would hold
    // 3.
    EXPECT_EQ (fixture.device->XgetModule3rdPartyControlCount(), 2);
}

TEST (HalvoranDSPDevice, AnImportThatLeavesOutADanglingLinkSaysSo)
{
    XTemporaryFolder folder;
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    // Source 12 to pass 10 to sink 11.
    auto design = CompactFixture::makeSchematic ("Imported");
    ASSERT_NE (design, nullptr);

    for (auto [from, to] : { std::pair<juce::uint16, juce::uint16> { 12, 10 }, { 10, 11 } })
    {
        auto* source = dynamic_cast<XConnectivityComponent*> (design->XgetChildByComponentID (from));
        ASSERT_NE (source, nullptr);
        ASSERT_NE (source->XgetOutputPoint (0)->XcreateNewOutputLink (from, 0, to, 0), nullptr);
    }

    const auto file = folder.getFolder().getChildFile ("linked.xml");
    ASSERT_TRUE (design->XsaveSchematicXML (file.getFullPathName(), false));

    // The old text must vanish even when the import succeeds and has nothing to say.
    juce::String message = "earlier text";
    ASSERT_TRUE (fixture.device->XimportSchematic (file, message)) << message;
    EXPECT_EQ (message, "") << "every link stood";

    const auto text = file.loadFileAsString();
    // Makes sure the pattern is there; otherwise the replacement would do nothing and the second
    // import would read an intact file.
    ASSERT_TRUE (text.contains ("SRCID=\"12\" DSTID=\"10\"")) << text;
    // Identifier 99 belongs to none of the modules 10 to 12, so this link leads nowhere. The
    // import still succeeds and leaves it out, with row 4391 as the notice.
    ASSERT_TRUE (file.replaceWithText (text.replaceFirstOccurrenceOf ("SRCID=\"12\" DSTID=\"10\"", "SRCID=\"12\" DSTID=\"99\"")));

    ASSERT_TRUE (fixture.device->XimportSchematic (file, message)) << message;
    EXPECT_EQ (message, "message row 4391");
}

TEST (HalvoranDSPDevice, PointLabelsPassBetweenTheDeviceAndTheSchematicsIOModule)
{
    constexpr int compactWithInputs = 700003;
    // Declared before the fixture, whose constructor already creates a device of type 700003. The
    // master card named there gives four inputs and two outputs.
    XScopedDefinitionLibraries first (std::map<juce::String, juce::String> {
        { "TavrinIOBoardConf_xml", "<DEFINITION ID=\"600021\" NAME=\"MASTER_C\" DESC=\"Compact Master\" MASTER=\"TRUE\""
                                   " IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"4\" G_3_T_4_OUT=\"2\"/></DEFINITION>" },
        { "TavrinDravikDeviceComponentConf_xml",
          "<DEFINITION ID=\"700003\" NAME=\"Compact In\" DESC=\"Compact In\" DSP_D_TYPE=\"0\" MASTER_IO_CARD=\"MASTER_C\"/>" } });
    CompactFixture fixture (nullptr, compactWithInputs);
    ASSERT_NE (fixture.device, nullptr);
    ASSERT_TRUE (fixture.device->XreConstructIOPointsFromDefinition());
    auto* schematic = fixture.device->getFirstSchematic();
    ASSERT_NE (schematic, nullptr);
    schematic->XsetParentObject (fixture.device);

    auto created = XBaseObject::XcreateObject (DSPTestModules::analogInputModule, schematic);
    auto* ioModule = dynamic_cast<XDSPIOModuleComponent*> (created.get());
    ASSERT_NE (ioModule, nullptr);
    // Four channels give the module output points that line up with the device's four inputs,
    // index by index.
    ioModule->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 4);
    schematic->XaddChild (std::move (created));

    // Finds the n-th device input of the module's physical type, or null. ordinal is a local copy,
    // and it is counted down last in the condition, so points of another type or direction do not
    // use it up. For 2, the first two matches see 2 and 1, and the third sees 0 and is returned.
    auto deviceInput = [&] (int ordinal) -> XIO*
    {
        for (auto* point : fixture.device->getInputPoints())
            if (point->getPointType() == ioModule->getPhysicalPointType() && point->getDirection() == XIO::input
                && ordinal-- == 0)
                return point;

        return nullptr;
    };

    auto* devicePoint = deviceInput (2);
    ASSERT_NE (devicePoint, nullptr);
    ASSERT_NE (ioModule->XgetOutputPoint (2), nullptr);
    // Device input 2 and module output 2 are the same channel, hence "Mic 3" when counting from
    // one.
    EXPECT_TRUE (devicePoint->XsyncIOPointLabel (false, devicePoint, devicePoint, "Mic 3"));
    EXPECT_EQ (ioModule->XgetOutputPoint (2)->getLabel(), "Mic 3");

    // The opposite way, from module to device, on index 1; the neighbour at index 2 must not pick
    // up the label.
    auto* modulePoint = ioModule->XgetOutputPoint (1);
    EXPECT_TRUE (ioModule->XsyncIOPointLabel (false, modulePoint, modulePoint, "Mic 2"));
    ASSERT_NE (deviceInput (1), nullptr);
    EXPECT_EQ (deviceInput (1)->getLabel(), "Mic 2");
    EXPECT_NE (deviceInput (2)->getLabel(), "Mic 2");
}

TEST (HalvoranDSPDevice, TheUpdateFromTheUnitRereadsCurrentValuesOnlyWhileItIsOnline)
{
    CompactFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XFakeDSPParameterValueSource values;

    // Offline is not an error: the update answers true and simply sends no request.
    fixture.unit.discovered.proxyOnline = 0;
    EXPECT_TRUE (fixture.device->XupdateFromPhysicalDevice (0, 0));
    EXPECT_TRUE (values.requests.empty()) << "an offline unit is not asked";

    fixture.unit.discovered.proxyOnline = 1;
    EXPECT_TRUE (fixture.device->XupdateFromPhysicalDevice (0, 0));
    ASSERT_FALSE (values.requests.empty());

    for (const auto& request : values.requests)
        EXPECT_EQ (request.first, unitKey);
}
