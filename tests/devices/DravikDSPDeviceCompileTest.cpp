/*
 * Exercises compiling a rack DSP device and pushing the result to a fake processor unit. Most
 * tests build a fixture, set the state of its fake unit, call compile and read the returned
 * answer, mapping, code, online and sync values. The push then hands the compiled objects to the
 * unit as a queued load command that the test inspects. Compiled data lives from a successful
 * compile to the next push, so every further push needs its own compile. Later tests cover roles,
 * protocol files, validation, import and the re-reading of current values.
 */
#include "XFakeDSPParameterValueSource.h"
#include "XLogCapture.h"
#include "XRackCompileTestObjects.h"
#include "XTemporaryFolder.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"

#include <functional>

#include <sys/stat.h>

using namespace RackCompileTestObjects;

TEST (DravikDSPDeviceCompile, ADeviceOfAnotherFamilyIsNotMappedAndCannotPush)
{
    XFakeDiscoveredDevice other (0x55);
    // Passing a unit of another family replaces the one the fixture would otherwise use, so the
    // device exists but has no rack processor to go to.
    CompileFixture fixture (&other);
    ASSERT_NE (fixture.device, nullptr);

    const auto result = fixture.compile();
    // Having no matching unit is not a compile error: the answer stays true, and mapped together
    // with code 1 tells the caller that nothing was produced.
    EXPECT_TRUE (result.answer);
    EXPECT_FALSE (result.mapped);
    EXPECT_EQ (result.code, 1);
    EXPECT_FALSE (fixture.device->hasCompiledData());

    juce::String message;
    EXPECT_FALSE (fixture.push (true, message));
    // The expected text is built in order from row 12, the device name, rows 15 and 434, and a
    // closing line feed.
    EXPECT_EQ (message, "message row 12Rackmessage row 15message row 434\n");
}

TEST (DravikDSPDeviceCompile, WithoutAProjectTheCompileFailsWithCode2)
{
    // The false argument leaves the project out while the unit stays the usual one. That is why
    // mapped is still true below although the compile fails.
    CompileFixture fixture (nullptr, false);
    ASSERT_NE (fixture.device, nullptr);

    const auto result = fixture.compile();
    EXPECT_FALSE (result.answer);
    EXPECT_TRUE (result.mapped);
    EXPECT_EQ (result.code, 2);
    EXPECT_FALSE (fixture.device->hasCompiledData());
}

TEST (DravikDSPDeviceCompile, ACompiledDeviceLoadsItsDataOnceWithTheNamedPresets)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // With the proxy offline there is nothing to compare against, so the compile must succeed
    // without writing its online and sync outputs.
    fixture.unit.discovered.proxyOnline = 0;

    const auto result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    EXPECT_TRUE (result.mapped);
    // 77 is none of the states the other tests expect (1, 2 or 4), so finding it here proves that
    // the compile left the value alone instead of writing a result that happens to match.
    EXPECT_EQ (result.online, 77) << "offline: outputs unchanged";
    EXPECT_EQ (result.sync, 77);
    EXPECT_TRUE (fixture.device->hasCompiledData());
    EXPECT_FALSE (fixture.workFile ("Schematic.xml").exists()) << "deleted after hashing";
    EXPECT_FALSE (fixture.workFile ("LumoraConfig.xml").exists()) << "no control devices attached";

    juce::String message;
    ASSERT_TRUE (fixture.push (true, message)) << message;
    // Fatal on purpose: the next line binds a reference to element 0, which must exist.
    ASSERT_EQ (fixture.unit.commands.size(), 1u);
    const auto& load = fixture.unit.commands[0];
    // A push with true as its first argument queues command 14, one with false command 13.
    EXPECT_EQ (load.number, 14);
    EXPECT_EQ (load.deviceName, "Rack");
    EXPECT_FALSE (load.hasControlDevices);
    // The four parts are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE (load.netlist != nullptr && load.presets != nullptr && load.design != nullptr
                 && load.thirdPartyData != nullptr);
    EXPECT_EQ (load.netlist->getDeviceID(), unitKey);
    // Preset indices count from zero. Indices 0 and 5 have a project preset and take its name;
    // index 1 has none, and its name must come out empty instead of keeping a default.
    EXPECT_EQ (load.presets->XgetPresetName (0), "Zero");
    EXPECT_EQ (load.presets->XgetPresetName (5), "Five");
    EXPECT_EQ (load.presets->XgetPresetName (1), juce::String()) << "no project preset: cleared";
    // 32 characters is the length of an MD5 digest written in hexadecimal.
    EXPECT_EQ (load.design->XgetHash().length(), 32);

    size_t length = 0;
    const auto* logic = load.netlist->XgetNetworkLogicConfigBuffer (length);
    ASSERT_EQ (length, XDSPDravikNetlist::networkConfigBytes);
    EXPECT_TRUE (std::all_of (logic, logic + length, [] (juce::uint8 b) { return b == 0; }))
        << "no network inputs: 64 zero entries";

    // The card list has one word for each slot whether or not a card is fitted, so a word's
    // position is its slot number.
    ASSERT_EQ (load.netlist->getNumCards(), 3) << "one word per slot of IOCARD_MAX";
    const auto* cards = load.netlist->XgetCardListBuffer (length);
    // Three slots of four bytes each: slot 2 is read from bytes 8 to 11, so fewer than 12 bytes
    // would make the loop read past the end.
    ASSERT_GE (length, 12u);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (cards + 4 * slot), 9999999u) << "empty slot " << slot;

    // The push gives the compiled objects away. The device keeps none, which is why the next push
    // fails with row 68 and adds no command.
    EXPECT_FALSE (fixture.device->hasCompiledData()) << "released by the push";
    message.clear();
    EXPECT_FALSE (fixture.push (false, message)) << "a second push has nothing to send";
    EXPECT_EQ (message, "message row 68Rack\n");
    EXPECT_EQ (fixture.unit.commands.size(), 1u);
}

TEST (DravikDSPDeviceCompile, APushWithoutFullLoadQueuesCommand13AndARefusalReportsRow67)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    // Each push uses up the compiled data, so this test compiles once for the accepted load and
    // again for the refused one.
    ASSERT_TRUE (fixture.compile().answer);
    juce::String message;
    ASSERT_TRUE (fixture.push (false, message)) << message;
    ASSERT_EQ (fixture.unit.commands.size(), 1u);
    EXPECT_EQ (fixture.unit.commands[0].number, 13);

    ASSERT_TRUE (fixture.compile().answer);
    // Set after the compile, so the refusal meets the load command itself and not an earlier step.
    fixture.unit.refuseLoads = true;
    message.clear();
    EXPECT_FALSE (fixture.push (true, message));
    EXPECT_EQ (message, "message row 67Rack\n");
    // A refused load also releases the compiled objects. A retry therefore has to compile again;
    // pushing a second time would have nothing to send.
    EXPECT_FALSE (fixture.device->hasCompiledData());
}

TEST (DravikDSPDeviceCompile, TheSyncStateComparesHashesAndTheSamplingRate)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // The sync value is written only for a unit that is online. The states seen in this test are 1
    // for the same content, 2 for different content and 4 for a different sampling rate.
    fixture.unit.discovered.proxyOnline = 1;

    auto result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    EXPECT_EQ (result.online, 1);
    EXPECT_EQ (result.sync, 2) << "the processor holds nothing yet";

    juce::String message;
    ASSERT_TRUE (fixture.push (true, message)) << message;
    auto& load = fixture.unit.commands.back();
    // Makes the fake unit report the hashes of what was just loaded, so the next compile of the
    // unchanged project finds equal hashes and gives state 1.
    fixture.unit.holdHashes (*load.netlist, *load.design, *load.presets);

    result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    EXPECT_EQ (result.sync, 1);

    // The same hashes, only remembered from an earlier session: the processor may have been reset since.
    fixture.unit.reportedDesign = false;
    EXPECT_EQ (fixture.compile().sync, 2) << "hashes the processor did not report this session";
    fixture.unit.reportedDesign = true;

    // Changes a value of module 10 in preset 5. The netlist and its hash are left as held, so the
    // difference in the presets alone must be enough for state 2.
    ASSERT_TRUE (fixture.schematic()->XsetModulePresetValue (5, 10, 2, 0, 0, 0, 9));
    result = fixture.compile();
    EXPECT_EQ (result.sync, 2) << "one preset differs";

    // The rate and the netlist hash are both made to differ. The result must be 4 and not 2, which
    // shows that the rate is checked first and ends the comparison.
    fixture.unit.samplingRate = fixture.schematic()->getSamplingRate() + 1;
    fixture.unit.netlistHash = "another";
    result = fixture.compile();
    EXPECT_EQ (result.sync, 4) << "another rate: no hash compared";
}

TEST (DravikDSPDeviceCompile, ASkippedLoadHoldsOnlyWhileTheProcessorStillReportsWhatTheCompileFound)
{
    struct Case
    {
        const char* name;
        // The change made to the unit between the last compile and the question whether the load
        // may still be skipped.
        std::function<void (XFakeDravikDSPDevice&)> since;
        bool holds;
    };

    const Case cases[] = {
        { "nothing changed",                      [] (XFakeDravikDSPDevice&) {},                                   true },
        { "connected to anew, not read yet",      [] (XFakeDravikDSPDevice& unit) { unit.reportedDesign = false; }, false },
        { "read again and found empty",           [] (XFakeDravikDSPDevice& unit) { unit.netlistHash.clear();
                                                                                    unit.schematicHash.clear();
                                                                                    unit.presetHashes.clear(); },   false },
        { "holding another design",               [] (XFakeDravikDSPDevice& unit) { unit.schematicHash = "another"; }, false },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so that the hashes one case clears or replaces do not reach
        // the next.
        CompileFixture fixture;
        ASSERT_NE (fixture.device, nullptr);
        fixture.unit.discovered.proxyOnline = 1;

        juce::String message;
        ASSERT_TRUE (fixture.compile().answer);
        ASSERT_TRUE (fixture.push (true, message)) << message;
        auto& load = fixture.unit.commands.back();
        fixture.unit.holdHashes (*load.netlist, *load.design, *load.presets);
        // The second compile is needed because the push released the data of the first, and the
        // check below compares the unit with compiled data. State 1 is the starting point from
        // which each change departs.
        ASSERT_EQ (fixture.compile().sync, 1) << c.name;

        c.since (fixture.unit);
        EXPECT_EQ (fixture.device->stillHoldsCompiledDesign(), c.holds) << c.name;
    }

    // Nothing compiled since the last push: nothing to compare, so nothing may be skipped.
    CompileFixture pushed;
    ASSERT_NE (pushed.device, nullptr);
    pushed.unit.discovered.proxyOnline = 1;
    juce::String message;
    ASSERT_TRUE (pushed.compile().answer);
    ASSERT_TRUE (pushed.push (true, message));
    auto& load = pushed.unit.commands.back();
    pushed.unit.holdHashes (*load.netlist, *load.design, *load.presets);
    // The unit holds the same hashes as in the unchanged case above; only the second compile is
    // left out, and that alone turns the answer to false.
    EXPECT_FALSE (pushed.device->stillHoldsCompiledDesign());
}

TEST (DravikDSPDeviceCompile, AttachedControlDevicesLeaveTheirOwnerOnlyConfigurationAndItsHash)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    auto control = XBaseObject::XcreateObject (rackControl, fixture.device);
    // The plain pointer is taken before the owning one moves into the project, and stays valid
    // because the project then owns the object.
    auto* controlDevice = dynamic_cast<XDravikControlDevice*> (control.get());
    ASSERT_NE (controlDevice, nullptr);
    controlDevice->XsetName ("Panel");
    fixture.project->XaddChild (std::move (control));
    fixture.device->setAttachedControlDeviceIDs ({ controlDevice->XgetComponentID() });
    // The device stores identifiers first; this call looks them up in the project and fills the
    // list of device pointers that the next line reads.
    fixture.device->resolveDeviceReferences (*fixture.project);
    ASSERT_EQ (fixture.device->getAttachedControlDevices().getFirst(), controlDevice);
    fixture.unit.discovered.proxyOnline = 1;

    auto result = fixture.compile();
    ASSERT_TRUE (result.answer) << result.message;
    const auto file = fixture.workFile ("LumoraConfig.xml");
    ASSERT_TRUE (file.existsAsFile());
    // The file is still there after the compile, unlike the schematic file, because its hash is
    // needed again further down.
    EXPECT_TRUE (file.loadFileAsString().contains ("<DRAVIK_CONTROL_DEVICE")) << file.loadFileAsString();

    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask 0777 drops the file type bits and keeps the permissions; 0600 is read and write for
    // the owner and nothing for group or others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    juce::String message;
    ASSERT_TRUE (fixture.push (true, message)) << message;
    auto& load = fixture.unit.commands.back();
    EXPECT_TRUE (load.hasControlDevices);
    fixture.unit.holdHashes (*load.netlist, *load.design, *load.presets);

    // Netlist, design and presets all match here, yet the state is 2: the control-device
    // configuration has a hash of its own, and one differing hash is enough.
    EXPECT_EQ (fixture.compile().sync, 2) << "the processor holds another control-device configuration";
    // The hash is taken from the file that the compile just wrote, so the unit now reports exactly
    // what the next compile will produce.
    fixture.unit.controlDeviceHash = XUtility::XgetFileMD5HexString (file);
    EXPECT_EQ (fixture.compile().sync, 1);
}

TEST (DravikDSPDeviceCompile, ModulePresetRequestsReachTheProjectUnderTheDevicesIdentifier)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    constexpr int gainKey = 0x02000000;

    EXPECT_TRUE (fixture.device->XaddModulePreset (gainKey, 0, 10, "Gain A"));
    EXPECT_EQ (fixture.device->XgetModule3rdPartyControlCount(), 1);
    EXPECT_EQ (fixture.device->XgetModulePresetCount (0), 1);
    // The preset was stored as "Gain A", so the comparison of names ignores upper and lower case.
    EXPECT_FALSE (fixture.device->XisModulePresetNameAvailable (0, "GAIN A"));
    EXPECT_TRUE (fixture.device->XremoveModulePreset (gainKey, 0, 10));
    // Removing the last preset of a control also removes the control's entry, so the count goes
    // from 1 back to 0.
    EXPECT_EQ (fixture.device->XgetModule3rdPartyControlCount(), 0);
}

TEST (DravikDSPDeviceCompile, ModulesTheProcessorCannotRunAreListedBetweenRows125And126)
{
    // Declared ahead of the fixture, so the device and its schematic are made under these
    // definitions. The added attribute ties definition 21, the mixer, to a processor this device
    // does not have.
    XScopedDefinitionLibraries restricted (std::map<juce::String, juce::String> {
        { "TavrinIOBoardConf_xml", DeviceTestDefinitions::boards },
        { "TavrinDravikDeviceComponentConf_xml", rackDocument },
        { "TavrinDSPComponentConf_xml", M::definitions().replace ("<DEFINITION ID=\"21\"",
                                                                  "<DEFINITION ID=\"21\" SUPPORTED_PROCESSOR=\"(OTHER)\"") } });
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XLogCapture log;

    const auto result = fixture.compile();
    EXPECT_FALSE (result.answer);
    // The message is checked in three pieces, the heading with the device name, the module names
    // and the closing row, so the exact layout of the list between them stays open.
    EXPECT_TRUE (result.message.startsWith ("message row 125\"Rack\"\n\n")) << result.message;
    EXPECT_TRUE (result.message.endsWith ("message row 126")) << result.message;
    EXPECT_TRUE (result.message.contains ("Mix A")) << result.message;
    EXPECT_FALSE (fixture.device->hasCompiledData()) << "a failure releases the compiled objects";
}

TEST (DravikDSPDeviceCompile, NetworkLogicInputsNameTheKeyAndPointOfTheirSource)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    // The connection below needs real input points on the device, so they are built from the
    // definition first.
    ASSERT_TRUE (fixture.device->XreConstructIOPointsFromDefinition());

    // Every byte of the key is different, so a swapped half or a wrong byte order in the buffer
    // would show.
    constexpr juce::uint64 sourceKey = 0x1122334455667788ull;
    XFakeDiscoveredDevice sourceUnit (sourceKey);
    auto created = XBaseObject::XcreateObject (DeviceTestDefinitions::dantePanelBox, fixture.project.get(), &sourceUnit);
    auto* source = dynamic_cast<XGenericDevice*> (created.get());
    ASSERT_NE (source, nullptr);
    ASSERT_TRUE (source->XreConstructIOPointsFromDefinition());
    fixture.project->XaddChild (std::move (created));

    // Returns the index of the first point of the kind, or -1 when the list has none. The checks
    // for at least 0 below keep -1 from being used as an index.
    auto indexOfKind = [] (const juce::OwnedArray<XIO>& points, int kind)
    {
        for (int i = 0; i < points.size(); ++i)
            if (points[i]->getPointType() == kind)
                return i;

        return -1;
    };

    const int output = indexOfKind (source->getOutputPoints(), 3);
    const int input = indexOfKind (fixture.device->getInputPoints(), 3);
    ASSERT_GE (output, 0);
    ASSERT_GE (input, 0);
    ASSERT_NE (DeviceFixture::connect (*source, output, *fixture.device, input), nullptr);
    // The netlist names the point by its own number, which need not equal its position in the
    // output list.
    const auto sourceNumber = (juce::uint32) source->XgetOutputPoint (output)->getNumber();

    ASSERT_TRUE (fixture.compile().answer);
    juce::String message;
    ASSERT_TRUE (fixture.push (true, message)) << message;
    ASSERT_EQ (fixture.unit.commands.size(), 1u);

    size_t length = 0;
    const auto* logic = fixture.unit.commands[0].netlist->XgetNetworkLogicConfigBuffer (length);
    ASSERT_EQ (length, XDSPDravikNetlist::networkConfigBytes);
    // The first entry holds the high half of the source key, then the low half, then the point
    // number, four bytes each and big-endian. The card list is little-endian, so the two buffers
    // must not be read in the same way.
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (logic), 0x11223344u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (logic + 4), 0x55667788u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (logic + 8), sourceNumber);
    // One input is connected, so everything after the first 12 bytes stays zero.
    EXPECT_TRUE (std::all_of (logic + 12, logic + length, [] (juce::uint8 b) { return b == 0; }));

    // Locals are destroyed in reverse order, so sourceUnit goes before the fixture and its
    // project. The source device made with it is taken out first.
    fixture.project->XremoveChild (source);
}

TEST (DravikDSPDeviceCompile, TheDanteConfigurationFollowsOnlyASuccessfulLoad)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    ASSERT_TRUE (fixture.device->XreConstructIOPointsFromDefinition());
    auto& dante = fixture.unit.discovered;
    dante.danteCapable = true;
    dante.danteInputs = 3;
    dante.danteOutputs = 3;
    dante.receiveNames = XFakeDiscoveredDevice::makeTable ({ "In 1", "In 2", "In 3" });
    dante.transmitNames = XFakeDiscoveredDevice::makeTable ({ "Out 1", "Out 2", "Out 3" });
    dante.transmitLabels = XFakeDiscoveredDevice::makeTable ({});

    ASSERT_TRUE (fixture.compile().answer);
    // Refusing the load comes first: the request list must still be empty afterwards, which shows
    // that the Dante step waits for the load's result.
    fixture.unit.refuseLoads = true;
    juce::String message;
    EXPECT_FALSE (fixture.push (true, message, false));
    EXPECT_TRUE (dante.requests.isEmpty()) << dante.requests.joinIntoString ("|");

    // The refused push released the compiled data, so the second attempt needs a new compile.
    ASSERT_TRUE (fixture.compile().answer);
    fixture.unit.refuseLoads = false;
    message.clear();
    EXPECT_TRUE (fixture.push (true, message, false)) << message;
    EXPECT_FALSE (dante.requests.isEmpty());
}

TEST (DravikDSPDeviceCompile, TheSchedulerIsOutOfDateWhenTheRoleOrItsHashDiffers)
{
    struct Case
    {
        const char* name;
        // option is the role set on the project's device, unitOn the role the unit reports. Both
        // are applied to the scheduler and the controller alike.
        bool option, unitOn;
        const char* unitHash;
        bool outOfDate;
    };

    // The hash asked about is "h". With both sides off the unit's empty hash differs from it, yet
    // nothing is out of date; with the role on only in the unit the hashes agree, yet it is. The
    // hash decides only when both sides have the role.
    const Case cases[] = {
        { "both off", false, false, "", false },
        { "on here only", true, false, "", true },
        { "on there only", false, true, "h", true },
        { "on with the same hash", true, true, "h", false },
        { "on with another hash", true, true, "other", true },
    };

    for (const auto& c : cases)
    {
        CompileFixture fixture;
        ASSERT_NE (fixture.device, nullptr);
        fixture.device->setProjectRole (XBaseDevice::schedulerRole, c.option);
        fixture.device->setProjectRole (XBaseDevice::controllerRole, c.option);
        fixture.unit.schedulerOn = fixture.unit.controllerOn = c.unitOn;
        fixture.unit.schedulerHash = fixture.unit.controllerHash = c.unitHash;

        EXPECT_EQ (fixture.device->XisSchedulerOutOfDate ("h"), c.outOfDate) << c.name;
        EXPECT_EQ (fixture.device->XisControllerOutOfDate ("h"), c.outOfDate) << c.name;
    }

    XFakeDiscoveredDevice other (0x66);
    // The role is on here, but the unit belongs to another family. Without a unit to compare with,
    // the answer must be false, or the device would be reported out of date with no way to update
    // it.
    CompileFixture unmapped (&other);
    unmapped.device->setProjectRole (XBaseDevice::schedulerRole, true);
    EXPECT_FALSE (unmapped.device->XisSchedulerOutOfDate ("h")) << "no rack DSP unit to compare with";
}

TEST (DravikDSPDeviceCompile, ValidationRunsEachSchematicsPreCompileAndRefusesAnUnknownFamily)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);

    int severity = 0;
    juce::String message;
    EXPECT_TRUE (fixture.device->XvalidateDevice (severity, message)) << message;
    EXPECT_EQ (severity, 0);

    // Leaves the schematic 1 MIPS, less than its two mixers need, so the failure comes from the
    // resource check before any compile.
    fixture.schematic()->XsetDSPResourceLimits (1, { 1, 1, 0, 0, 0, 0, 0 }, 1, 1, {});
    EXPECT_FALSE (fixture.device->XvalidateDevice (severity, message)) << "two mixers need more than 1 MIPS";
    EXPECT_EQ (severity, 2);
    EXPECT_TRUE (message.isNotEmpty());

    fixture.schematic()->XsetDSPTypeAndCoreCount (2, 1);
    XLogCapture log;
    // Both are outputs of the earlier call and are cleared, so the values checked below can only
    // come from the second validation.
    severity = 0;
    message.clear();
    EXPECT_FALSE (fixture.device->XvalidateDevice (severity, message));
    EXPECT_EQ (severity, 2);
    EXPECT_EQ (message, "message row 71SCH0004\n");
    EXPECT_TRUE (log.hasMessage ("XDravikDSPDevice::xpreCompileSchematics: Invalid DSP type:2"))
        << log.getMessages().joinIntoString ("\n");
}

TEST (DravikDSPDeviceCompile, TheNetlistCarriesTheThreeSiteOptionsToTheLoad)
{
    struct Case
    {
        const char* name;
        bool web, scheduler, controller;
    };

    // Each option is also switched on alone. With only the all-on and all-off cases, two flags
    // swapped on the way to the netlist would go unnoticed.
    const Case cases[] = {
        { "all off", false, false, false },
        { "web server only", true, false, false },
        { "scheduler only", false, true, false },
        { "controller only", false, false, true },
        { "all on", true, true, true },
    };

    for (const auto& c : cases)
    {
        CompileFixture fixture;
        ASSERT_NE (fixture.device, nullptr);
        fixture.device->setWebOption (c.web);
        fixture.device->setProjectRole (XBaseDevice::schedulerRole, c.scheduler);
        fixture.device->setProjectRole (XBaseDevice::controllerRole, c.controller);

        const auto result = fixture.compile();
        ASSERT_TRUE (result.answer) << c.name << ": " << result.message;
        juce::String message;
        ASSERT_TRUE (fixture.push (true, message)) << c.name << ": " << message;
        ASSERT_EQ (fixture.unit.commands.size(), 1u) << c.name;

        const auto& netlist = *fixture.unit.commands[0].netlist;
        EXPECT_EQ (netlist.getWebFlag(), c.web) << c.name;
        EXPECT_EQ (netlist.getSchedulerFlag(), c.scheduler) << c.name;
        EXPECT_EQ (netlist.getControllerFlag(), c.controller) << c.name;
    }
}

TEST (DravikDSPDeviceCompile, TheControllerCarriesTheDefinitionsOfTheProtocolsItsSchematicUses)
{
    ProtocolFixture fixture;
    ASSERT_NE (fixture.compile.device, nullptr);
    ASSERT_NE (fixture.controlSchematic, nullptr);
    // The fixture's library has more than one protocol and the schematic uses just this one, so
    // the text must hold its definition and leave out the other.
    fixture.controlSchematic->protocolIDs = { 2000100 };
    fixture.compile.device->setProjectRole (XBaseDevice::controllerRole, true);

    const auto text = fixture.pushedProtocols();
    EXPECT_TRUE (text.contains ("Amp Protocol")) << text;
    EXPECT_FALSE (text.contains ("Unused Protocol")) << text;
    EXPECT_EQ (fixture.controlSchematic->netlistRuns, 1) << "the controller's parameters went into the netlist";

    const auto file = fixture.compile.workFile ("ControlGenericProtocol.xml");
    ASSERT_TRUE (file.existsAsFile());
    // Comparing the whole text shows that the netlist carries what was written to the work folder,
    // not a second version made separately.
    EXPECT_EQ (file.loadFileAsString(), text) << "the netlist carries the file whole";
}

TEST (DravikDSPDeviceCompile, NoProtocolsTravelWithoutTheControllerRoleOrAProtocolInUse)
{
    ProtocolFixture fixture;
    ASSERT_NE (fixture.compile.device, nullptr);
    ASSERT_NE (fixture.controlSchematic, nullptr);
    const auto file = fixture.compile.workFile ("ControlGenericProtocol.xml");

    // Two conditions are needed for protocols to travel: the controller role and a protocol in
    // use. Each half of this test takes away one of them and keeps the other.
    fixture.controlSchematic->protocolIDs = { 2000100 };
    fixture.compile.device->setProjectRole (XBaseDevice::controllerRole, false);
    EXPECT_EQ (fixture.pushedProtocols(), juce::String()) << "not the project controller";
    EXPECT_FALSE (file.exists());

    fixture.compile.device->setProjectRole (XBaseDevice::controllerRole, true);
    fixture.controlSchematic->protocolIDs.clear();
    EXPECT_EQ (fixture.pushedProtocols(), juce::String()) << "no block uses a protocol";
    EXPECT_FALSE (file.exists());
}

TEST (DravikDSPDeviceCompile, AnImportNamesThePresetsOfTheNewDesignAndAttachesItsBuiltInControlDevice)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XTemporaryFolder folder;

    auto design = XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (mixer, 30, "Imported")));
    ASSERT_NE (design, nullptr);
    // Presets 7 and 5 get values for module 30. Index 7 has no name in the project and index 5 is
    // already called "Five", so both paths of the naming are taken.
    ASSERT_TRUE (design->XsetModulePresetValue (7, 30, 2, 0, 0, 0, 9));
    ASSERT_TRUE (design->XsetModulePresetValue (5, 30, 2, 0, 0, 0, 3));

    juce::MemoryOutputStream text;
    ASSERT_TRUE (XUtility::XwriteXMLFileHeader (text, 1));
    ASSERT_TRUE (design->XsaveXML (text, true, false, false));
    // The element follows the schematic inside the same header and footer, which is where the
    // import looks for a built-in control device.
    text << "<DRAVIK_CONTROL_DEVICE DEF_ID=\"" << rackControl << "\" NAME=\"Imported panel\"/>";
    ASSERT_TRUE (XUtility::XwriteXMLFileFooter (text));
    const auto file = folder.getFolder().getChildFile ("design.xml");
    ASSERT_TRUE (file.replaceWithText (text.toString()));

    juce::String message;
    ASSERT_TRUE (fixture.device->XimportSchematic (file, message)) << message;

    auto* presets = fixture.project->XgetPresetContainer();
    // The generated name counts from one: index 7 becomes "Preset 8".
    EXPECT_EQ (presets->XgetPresetName (7), "Preset 8") << "used by the design, unnamed before";
    EXPECT_EQ (presets->XgetPresetName (5), "Five") << "a named preset keeps its name";
    // The design has no value for preset 6, so the import must not create that preset just because
    // 5 and 7 exist.
    EXPECT_EQ (presets->XgetProjectPreset (6), nullptr);

    auto* builtIn = fixture.device->getBuiltInControlDevice();
    ASSERT_NE (builtIn, nullptr);
    ASSERT_EQ (fixture.device->getAttachedControlDevices().size(), 1);
    EXPECT_EQ (fixture.device->getAttachedControlDevices().getFirst(), builtIn) << "the project rebuilt the list";
}

TEST (DravikDSPDeviceCompile, AProtocolFileThatCannotBeWrittenStopsThePush)
{
    ProtocolFixture fixture;
    ASSERT_NE (fixture.compile.device, nullptr);
    ASSERT_NE (fixture.controlSchematic, nullptr);
    fixture.controlSchematic->protocolIDs = { 2000100 };
    fixture.compile.device->setProjectRole (XBaseDevice::controllerRole, true);

    // A folder in the file's place, which the leftover clean-up cannot remove.
    const auto file = fixture.compile.workFile ("ControlGenericProtocol.xml");
    // create() makes the parent folders too, so the name of the protocol file becomes a folder
    // with a file in it.
    ASSERT_TRUE (file.getChildFile ("keep").create());

    // The compile still succeeds, because the protocol file is written during the push.
    ASSERT_TRUE (fixture.compile.compile().answer);
    XLogCapture log;
    juce::String message;
    EXPECT_FALSE (fixture.compile.push (true, message));
    // A refused load reports the same row. The empty command list and the log entry are what tell
    // the two failures apart.
    EXPECT_EQ (message, "message row 67Rack\n");
    EXPECT_TRUE (fixture.compile.unit.commands.empty()) << "nothing is loaded without the controller's protocols";
    EXPECT_FALSE (fixture.compile.device->hasCompiledData());
    EXPECT_TRUE (log.hasMessage ("XDravikDSPDevice::XpushProjectToPhysicalDevice: Error writing generic protocol file"));
    // The folder has content, so removing it has to be recursive.
    file.deleteRecursively();
}

TEST (DravikDSPDeviceCompile, TheUpdateFromTheUnitRereadsCurrentValuesOnlyWhileItIsOnline)
{
    CompileFixture fixture;
    ASSERT_NE (fixture.device, nullptr);
    XFakeDSPParameterValueSource values;

    fixture.unit.discovered.proxyOnline = 0;
    // An offline unit is not an error: the call reports success and simply asks for nothing.
    EXPECT_TRUE (fixture.device->XupdateFromPhysicalDevice (0, 0));
    EXPECT_TRUE (values.requests.empty()) << "an offline unit is not asked";

    fixture.unit.discovered.proxyOnline = 1;
    EXPECT_TRUE (fixture.device->XupdateFromPhysicalDevice (0, 0));
    // Without this check an empty list would pass the loop below without testing a single request.
    ASSERT_FALSE (values.requests.empty());

    for (const auto& request : values.requests)
        EXPECT_EQ (request.first, unitKey);
}
