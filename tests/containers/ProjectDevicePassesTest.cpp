/*
 * Exercises the passes a project makes over its devices: compiling, checking mapped devices,
 * pushing, reading back current values, relaying module entries, and collecting presets and bill
 * of material rows. A test adds device doubles to a PassesFixture, sets their fields to choose
 * what they answer, runs a pass and compares the journal, results, message and level. Where
 * discovered hardware matters, a fake registry and MappedDevice tie a double to it by key. The
 * doubles of a fixture share one journal, so its order shows which devices were reached and where
 * a pass stopped.
 */
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "containers/XSystemComponent.h"
#include "foundation/XFileHelpers.h"
#include "model/XBOMItem.h"

#include "XFakeDiscoveredDevice.h"
#include "XProjectTestObjects.h"

namespace
{
    /** A project whose devices note every call in one journal. */
    struct PassesFixture : ProjectFixture
    {
        XProjectDeviceDouble* add (int typeID, const juce::String& name)
        {
            auto* device = addDevice (typeID, name);

            // Without this link the double's calls would not show up in the fixture's journal; a
            // null device is passed back as it is.
            if (device != nullptr)
                device->journal = &journal;

            return device;
        }

        juce::uint16 idOf (const XProjectDeviceDouble* device) const
        {
            // Naming the base class bypasses an override in the double, so the lookups get the
            // identifier kept by XBaseObject.
            return device->XBaseObject::XgetComponentID();
        }

        juce::StringArray journal;
    };

    // Reduces the results to their names in list order, so one comparison checks both content and
    // sequence.
    juce::StringArray namesOf (const juce::Array<DeviceCompileResult>& results)
    {
        juce::StringArray names;

        for (const auto& result : results)
            names.add (result.name);

        return names;
    }

    class RecordingConfigListener : public XProject3rdPartyConfigListener
    {
    public:
        void XthirdPartyConfigChanged() override    { ++calls; }
        // The running total lets a test tell a request that notified once from one that notified
        // twice or not at all.
        int calls = 0;
    };
}

//==============================================================================
TEST (ProjectDevicePasses, RackControlDevicesCompileAndAreListedBeforeEveryOtherDevice)
{
    PassesFixture fixture;
    fixture.add (DeviceTypes::rackDSP, "Processor");
    // Wall is added second but must come first; Processor and Desk then keep their child order.
    // The journal and the result list both have to show this order.
    fixture.add (DeviceTypes::rackControl, "Wall");
    fixture.add (DeviceTypes::console, "Desk");

    juce::Array<DeviceCompileResult> results;
    juce::String message;
    int level = 0;

    ASSERT_TRUE (fixture.project->XcompileDevices (results, message, level));
    EXPECT_EQ (fixture.journal, juce::StringArray ("Wall: compile", "Processor: compile", "Desk: compile"));
    EXPECT_EQ (namesOf (results), juce::StringArray ("Wall", "Processor", "Desk"));
    EXPECT_EQ (results[0].mappedName, "unit of Wall");
}

TEST (ProjectDevicePasses, EveryDeviceNeedsAPushUnlessItsStateSaysItHoldsTheCompiledData)
{
    // Sync state 1 is the one value that spares a device the push; the rows for 0, 2, 3 and 4 all
    // expect one.
    struct Case { const char* name; int syncState; bool needsPush; };

    const Case cases[] = {
        { "offline", 0, true },
        { "same", 1, false },
        { "differs", 2, true },
        { "controlled by IP", 3, true },
        { "other sampling rate", 4, true },
    };

    for (const auto& c : cases)
    {
        PassesFixture fixture;
        auto* device = fixture.add (DeviceTypes::console, "Desk");
        device->compiledSyncState = c.syncState;
        // An unusual value like 7 shows that the online state is carried over from the device and
        // not filled in by the pass.
        device->compiledOnlineState = 7;

        juce::Array<DeviceCompileResult> results;
        juce::String message;
        int level = 0;

        ASSERT_TRUE (fixture.project->XcompileDevices (results, message, level)) << c.name;
        ASSERT_EQ (results.size(), 1) << c.name;
        EXPECT_EQ (results[0].needsPush, c.needsPush) << c.name;
        EXPECT_EQ (results[0].syncState, c.syncState) << c.name;
        EXPECT_EQ (results[0].onlineState, 7) << c.name;
        EXPECT_EQ (results[0].device, device) << c.name;
    }
}

TEST (ProjectDevicePasses, AFailingDeviceEndsThePassBeforeTheScheduleAndSchematicAreWritten)
{
    PassesFixture fixture;
    fixture.add (DeviceTypes::console, "First");
    // The failing device is asked but gets no result row, and the device after it is not asked at
    // all. Of three devices the journal therefore holds two entries and the results one.
    fixture.add (DeviceTypes::console, "Broken")->compiles = false;
    fixture.add (DeviceTypes::console, "Never");

    juce::Array<DeviceCompileResult> results;
    juce::String message;
    int level = 0;

    EXPECT_FALSE (fixture.project->XcompileDevices (results, message, level));
    EXPECT_EQ (fixture.journal, juce::StringArray ("First: compile", "Broken: compile"));
    EXPECT_EQ (namesOf (results), juce::StringArray ("First"));
    // Schedule and schematic are written after the device loop, so a failed device must leave both
    // undone. The check needs a folder that holds no schedule file from an earlier compile.
    EXPECT_FALSE (XProjectScheduleContainer::getConfigFile().exists());
    EXPECT_TRUE (fixture.schematic()->compiledTargets.isEmpty());
}

TEST (ProjectDevicePasses, WritesTheScheduleThenTheCompiledControlSchematicWithTheDeviceTables)
{
    PassesFixture fixture;
    auto* device = fixture.add (DeviceTypes::console, "Desk");
    // This key has to turn up in the compiled tables under the component identifier of the device,
    // which is what the schematic is given to find the physical unit.
    device->setMappedDeviceKey (0x1234);

    juce::Array<DeviceCompileResult> results;
    juce::String message;
    int level = 0;

    ASSERT_TRUE (fixture.project->XcompileDevices (results, message, level));
    EXPECT_TRUE (XProjectScheduleContainer::getConfigFile().existsAsFile());
    ASSERT_EQ (fixture.schematic()->compiledTargets.size(), 1);
    EXPECT_EQ (fixture.schematic()->compiledTargets[0],
               fixture.sandbox.getApplicationFolder().getChildFile ("ProjectControlSchematic.xml"));
    EXPECT_EQ (fixture.schematic()->compiledTables.deviceKeys[fixture.idOf (device)], (juce::uint64) 0x1234);

    // The schematic alone is told to fail now, so the false result, level 2 and the message text
    // must come from that step and not from a device.
    fixture.schematic()->compiledSaves = false;
    results.clear();

    EXPECT_FALSE (fixture.project->XcompileDevices (results, message, level));
    EXPECT_EQ (level, 2);
    EXPECT_TRUE (message.contains ("schematic failed"));
}

TEST (ProjectDevicePasses, AnUpToDateRackDSPDeviceNeedsAPushWhenItsScheduleOrControllerDiffers)
{
    PassesFixture fixture;
    auto* processor = fixture.add (DeviceTypes::rackDSP, "Processor");
    auto* desk = fixture.add (DeviceTypes::console, "Desk");
    // Both devices report state 1, which needs no push by itself. A push expected below must
    // therefore come from the extra comparison made for rack DSP devices.
    processor->compiledSyncState = 1;
    desk->compiledSyncState = 1;
    fixture.schematic()->compiledHash = "C0FFEE";

    // Runs a compile with fresh results, message and level, so that repeated runs don't mix. It
    // uses EXPECT_TRUE because the ASSERT macros of GoogleTest return without a value and can't be
    // used in a function that returns one.
    const auto compile = [&fixture]
    {
        juce::Array<DeviceCompileResult> results;
        juce::String message;
        int level = 0;
        EXPECT_TRUE (fixture.project->XcompileDevices (results, message, level));
        return results;
    };

    // The first compile writes the schedule whose checksum the device compares.
    auto results = compile();
    ASSERT_EQ (results.size(), 2);
    // Processor comes first, as no rack control device is present to go ahead of it. Its stored
    // hashes have not been set to match yet, so it needs a push in spite of state 1.
    EXPECT_TRUE (results[0].needsPush);
    EXPECT_FALSE (results[1].needsPush) << "only rack DSP devices compare their roles";

    // The checksum can be taken only once the first compile has written the file. The match below
    // also depends on an unchanged project giving the same file content on the next compile.
    processor->scheduleHash = XUtility::XgetFileMD5HexString (XProjectScheduleContainer::getConfigFile());
    processor->controlHash = "C0FFEE";
    EXPECT_FALSE (compile()[0].needsPush);

    // The schedule checksum still matches, so the controller hash alone ("BEEF" against "C0FFEE")
    // has to bring back the push.
    processor->controlHash = "BEEF";
    EXPECT_TRUE (compile()[0].needsPush);
}

//==============================================================================
namespace
{
    /** A project device mapped to a discovered device of the registry. */
    struct MappedDevice
    {
        MappedDevice (PassesFixture& fixture, XFakeDiscoveredDeviceRegistry& registry, const juce::String& name,
                      juce::uint64 key)
            : physical (key)
        {
            physical.proxyOnline = 1;
            // The discovered device is registered before its key is mapped, so a lookup by that
            // key can find it.
            registry.add (physical);
            device = fixture.add (DeviceTypes::console, name);
            // The check passes over devices without a configuration map, so the flag is set here
            // and a test clears it when it wants that case.
            device->configMap = true;
            device->XmapPhysicalDevice (key);
        }

        // Tests change this object after construction and expect the check to notice, so the
        // registry must refer to this very object. It therefore has to keep its address while it
        // is registered.
        XFakeDiscoveredDevice physical;
        XProjectDeviceDouble* device = nullptr;
    };
}

TEST (ProjectDevicePasses, TheCheckReportsUnsupportedFirmwareAndMissingLoginsOfMappedDevices)
{
    // The login counts as missing when the two strings differ: "secret" against "wrong" fails,
    // while two equal strings pass, including two empty ones. The text column holds the exact
    // message, with its leading line break.
    struct Case { const char* name; juce::uint32 stateWord; const char* password; const char* login; const char* text; };

    const Case cases[] = {
        { "supported and no password", 0, "", "", "" },
        { "restricted firmware passes", 4, "", "", "" },
        { "firmware not supported", 8, "", "", "\nDevice \"Amp\" has non-supported version of firmware! "
                                              "Please upgrade firmware to the latest version!" },
        { "not logged in", 0, "secret", "wrong", "\nDevice \"Amp\" has not login! Please login to device!" },
        { "logged in", 0, "secret", "secret", "" },
    };

    for (const auto& c : cases)
    {
        PassesFixture fixture;
        XFakeDiscoveredDeviceRegistry registry;
        MappedDevice amp (fixture, registry, "Amp", 501);
        amp.physical.proxyStateWord = c.stateWord;
        amp.physical.devicePassword = c.password;
        amp.physical.loginPassword = c.login;

        int level = 0;
        juce::String message;
        // The expected text also decides the outcome: an empty text means a pass that leaves level
        // 0, any other text means false and level 2.
        const bool expectPass = juce::String (c.text).isEmpty();

        EXPECT_EQ (fixture.project->XcheckMappedDevices (level, message), expectPass) << c.name;
        EXPECT_EQ (message, c.text) << c.name;
        EXPECT_EQ (level, expectPass ? 0 : 2) << c.name;
    }
}

TEST (ProjectDevicePasses, TheCheckAsksOnlyDevicesThatAreConfiguredMappedAndReachable)
{
    struct Case { const char* name; bool configMap; bool keepKey; juce::uint8 online; };

    const Case cases[] = {
        { "no configuration map", false, true, 1 },
        { "not mapped", true, false, 1 },
        { "not reachable", true, true, 0 },
    };

    for (const auto& c : cases)
    {
        PassesFixture fixture;
        XFakeDiscoveredDeviceRegistry registry;
        MappedDevice amp (fixture, registry, "Amp", 502);
        // This state word makes the check fail for a reachable device in the test above. A pass
        // here therefore means that the device was left out and not that it was found to be in
        // order.
        amp.physical.proxyStateWord = 8u;
        amp.physical.proxyOnline = c.online;
        amp.device->configMap = c.configMap;

        // MappedDevice maps its key on construction, so the unmapped case has to undo that
        // afterwards.
        if (! c.keepKey)
            amp.device->XunmapPhysicalDevice();

        int level = 0;
        juce::String message;

        EXPECT_TRUE (fixture.project->XcheckMappedDevices (level, message)) << c.name;
        EXPECT_TRUE (message.isEmpty()) << c.name;
    }
}

TEST (ProjectDevicePasses, DanteDevicesMustAllRunAtTheFirstNonZeroRate)
{
    // The first rate other than zero becomes the reference and zeros are skipped. For 48000, 0,
    // 96000 the reference is 48000, the zero is passed over and 96000 fails; for 0, 96000, 96000
    // the reference is 96000 and the check passes. A mismatch raises the level to 1 but must not
    // lower an error level of 2.
    struct Case { const char* name; juce::Array<juce::int64> rates; int levelBefore; bool passes; int levelAfter; };

    const Case cases[] = {
        { "48 and 96 kHz", { 48000, 96000 }, 0, false, 1 },
        { "an error level stays", { 48000, 96000 }, 2, false, 2 },
        { "a zero between two different rates", { 48000, 0, 96000 }, 0, false, 1 },
        { "equal around a zero", { 48000, 0, 48000 }, 0, true, 0 },
        { "zero first", { 0, 96000, 96000 }, 0, true, 0 },
    };

    for (const auto& c : cases)
    {
        PassesFixture fixture;
        XFakeDiscoveredDeviceRegistry registry;
        // The pointers keep each MappedDevice at a fixed address when the vector grows, which the
        // registry relies on. Storing the objects directly would move them.
        std::vector<std::unique_ptr<MappedDevice>> devices;
        juce::String lines;

        for (int i = 0; i < c.rates.size(); ++i)
        {
            // Index 0 gives the name A and key 600, index 1 gives B and 601, so the names and keys
            // stay distinct within a row.
            const auto name = juce::String::charToString ((juce::juce_wchar) ('A' + i));
            devices.push_back (std::make_unique<MappedDevice> (fixture, registry, name, (juce::uint64) (600 + i)));
            devices.back()->physical.danteCapable = true;
            devices.back()->physical.danteSamplingRate = c.rates[i];
            // The message lists the devices with a zero rate as well, although they take no part
            // in the comparison: the third row expects lines for A, B and C.
            lines << "\n" << name << " - Sampling Rate:" << juce::String (c.rates[i]);
        }

        int level = c.levelBefore;
        juce::String message;

        EXPECT_EQ (fixture.project->XcheckMappedDevices (level, message), c.passes) << c.name;
        EXPECT_EQ (level, c.levelAfter) << c.name;
        EXPECT_EQ (message, c.passes ? juce::String() : "\nDante System Sampling Rate not match\n\n" + lines) << c.name;
    }
}

//==============================================================================
TEST (ProjectDevicePasses, PushesEnabledDevicesThatNeedItOrAreOnlyConnectedAndGoesOnAfterAFailure)
{
    PassesFixture fixture;
    auto* a = fixture.add (DeviceTypes::console, "A");
    auto* b = fixture.add (DeviceTypes::console, "B");
    auto* c = fixture.add (DeviceTypes::console, "C");
    auto* d = fixture.add (DeviceTypes::console, "D");
    auto* e = fixture.add (DeviceTypes::console, "E");
    a->pushes = false;

    // Builds a compile result by hand, so the push can be tested with combinations of state,
    // choice and connection without running a compile first.
    const auto result = [] (XProjectDeviceDouble* device, bool needsPush, int syncState, bool enabled,
                            juce::uint8 online)
    {
        DeviceCompileResult r;
        r.device = device;
        r.needsPush = needsPush;
        r.syncState = syncState;
        r.enabled = enabled;
        r.onlineState = online;
        return r;
    };

    juce::Array<DeviceCompileResult> results;
    results.add (result (a, true, 2, true, 1));     // fails, the pass goes on
    results.add (result (b, false, 1, true, 1));    // up to date
    results.add (result (c, false, 3, true, 0));    // only connected to
    results.add (result (d, true, 2, false, 1));    // not chosen
    results.add (result (e, true, 0, true, 0));

    juce::Array<DiscoveredDevice*> pushed;
    juce::String message;

    // The refusal of A makes the whole pass false, yet C and E are still pushed. B is up to date
    // and is merely asked whether it still holds its design; D is not enabled and leaves no entry.
    // In these rows online state 1 goes with a full push and 0 with a quick one.
    EXPECT_FALSE (fixture.project->XpushProjectToDevices (pushed, results, true, message));
    EXPECT_EQ (fixture.journal, juce::StringArray ("A: push full skipDante", "B: asked for its design",
                                                   "C: push quick skipDante", "E: push quick skipDante"));

    // The journal grows over several calls, so it is emptied to make index 0 the first entry of
    // the second pass. With the third argument false, the skipDante mark must be gone.
    fixture.journal.clear();
    a->pushes = true;
    EXPECT_TRUE (fixture.project->XpushProjectToDevices (pushed, results, false, message));
    EXPECT_EQ (fixture.journal[0], "A: push full");
}

TEST (ProjectDevicePasses, ASkippedLoadIsMadeAllTheSameOnADeviceThatNoLongerHoldsTheDesignItHeldAtTheCompile)
{
    struct Case
    {
        const char* name;
        bool stillHolds, connected;
        const char* journal;
    };

    // Connected or not, the state-1 row's choice is to keep what the device holds.
    const Case cases[] = {
        { "still holds it",                     true,  true,  "Rack: asked for its design" },
        { "emptied since the compile",          false, true,  "Rack: asked for its design|Rack: push full" },
        { "emptied, its row switched off again", false, false, "Rack: asked for its design|Rack: push full" },
    };

    for (const auto& c : cases)
    {
        PassesFixture fixture;
        auto* rack = fixture.add (DeviceTypes::rackDSP, "Rack");
        // This is the answer the rack gives when the pass asks for its design. It alone separates
        // the first two rows, where a false answer turns the skipped load into a full push.
        rack->holdsDesign = c.stillHolds;

        DeviceCompileResult skipped;
        skipped.device = rack;
        skipped.name = "Rack";
        skipped.syncState = 1;
        skipped.onlineState = 1;
        // The result itself asks for no push, so a push in the journal can come only from the
        // answer about the design. That has to work with enabled false too, as the third row
        // shows.
        skipped.needsPush = false;
        skipped.enabled = c.connected;

        juce::Array<DiscoveredDevice*> pushed;
        juce::String message;
        EXPECT_TRUE (fixture.project->XpushProjectToDevices (pushed, { skipped }, false, message)) << c.name;
        // Joining the entries lets a row state its whole expected journal in one string, and an
        // additional or absent push shows up as a difference.
        EXPECT_EQ (fixture.journal.joinIntoString ("|"), c.journal) << c.name;
    }
}

TEST (ProjectDevicePasses, CurrentValuesAreReadFromReachableDevicesAndTheControllersSchematic)
{
    PassesFixture fixture;
    auto* processor = fixture.add (DeviceTypes::rackDSP, "Processor");
    auto* desk = fixture.add (DeviceTypes::console, "Desk");
    auto* away = fixture.add (DeviceTypes::console, "Away");
    // Status 1 and status 2 both count as reachable in this test, while the device with status 0
    // must not be asked for its values.
    processor->mappedStatus = 1;
    processor->setMappedDeviceKey (0xABC);
    desk->mappedStatus = 2;
    // Desk is reached but fails its update. The pass must still regenerate the schematic and mark
    // the project as modified, though it returns false.
    desk->updates = false;
    away->mappedStatus = 0;
    // The schematic is regenerated with the key of the controller device, so the key check below
    // makes sense only if Processor holds that role.
    ASSERT_TRUE (processor->hasProjectRole (XBaseDevice::controllerRole));
    // Cleared after the setup, because the final check must see a change made by the pass and not
    // one left from adding devices.
    fixture.project->XsetModifiedState (false);

    int level = 0;
    juce::String message;

    EXPECT_FALSE (fixture.project->XcollectDeviceData (level, message));
    EXPECT_EQ (fixture.journal, juce::StringArray ("Processor: update", "Desk: update"));
    EXPECT_EQ (fixture.schematic()->regeneratedKeys, juce::Array<juce::uint64> ((juce::uint64) 0xABC));
    EXPECT_TRUE (fixture.project->XisModified());
}

TEST (ProjectDevicePasses, CurrentValuesWithoutAReachableDeviceLeaveTheProjectUnmodified)
{
    PassesFixture fixture;
    fixture.add (DeviceTypes::console, "Away")->mappedStatus = 0;
    fixture.project->XsetModifiedState (false);

    int level = 0;
    juce::String message;

    // Having nothing to read is a success, but it must not mark the project as modified.
    EXPECT_TRUE (fixture.project->XcollectDeviceData (level, message));
    EXPECT_TRUE (fixture.journal.isEmpty());
    EXPECT_FALSE (fixture.project->XisModified());
}

TEST (ProjectDevicePasses, TheDanteCheckStopsAtTheFirstReachableDeviceThatFails)
{
    PassesFixture fixture;
    // The unreachable device comes first and is skipped without ending the pass.
    fixture.add (DeviceTypes::console, "Away")->mappedStatus = 0;
    fixture.add (DeviceTypes::console, "Good")->mappedStatus = 1;
    auto* bad = fixture.add (DeviceTypes::console, "Bad");
    bad->mappedStatus = 1;
    // Unlike the push and the reading of values, this check ends at the first failure: Bad is the
    // last entry, and Later is not asked although it is reachable.
    bad->danteChecks = false;
    fixture.add (DeviceTypes::console, "Later")->mappedStatus = 1;

    int level = 0;
    juce::String message;

    EXPECT_FALSE (fixture.project->XcheckAllDevices (level, message));
    EXPECT_EQ (fixture.journal, juce::StringArray ("Good: check Dante", "Bad: check Dante"));

    bad->danteChecks = true;
    EXPECT_TRUE (fixture.project->XcheckAllDevices (level, message));
}

//==============================================================================
TEST (ProjectDevicePasses, ModuleEntryRequestsReachTheDSPDeviceWithTheIdentifierAndTellTheListeners)
{
    PassesFixture fixture;
    auto* processor = fixture.add (DeviceTypes::rackDSP, "Processor");
    auto* wall = fixture.add (DeviceTypes::rackControl, "Wall");
    const auto id = fixture.idOf (processor);
    RecordingConfigListener listener;
    fixture.project->XaddThirdPartyConfigListener (&listener);
    // Adding the same listener again and adding null must have no effect. The first accepted
    // request below proves it, as it raises the count to 1 and not to 2.
    fixture.project->XaddThirdPartyConfigListener (&listener);
    fixture.project->XaddThirdPartyConfigListener (nullptr);

    EXPECT_FALSE (fixture.project->XaddModulePreset (5, 999, 3, "Gain")) << "no such device";
    EXPECT_FALSE (fixture.project->XaddModulePreset (5, fixture.idOf (wall), 3, "Gain")) << "no DSP device";
    // A request that finds no DSP device changes nothing, so the listeners are not told.
    EXPECT_EQ (listener.calls, 0);

    EXPECT_TRUE (fixture.project->XaddModulePreset (5, id, 3, "Gain"));
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FALSE (fixture.project->XisModulePresetNameAvailable (id, "Gain"));
    EXPECT_TRUE (fixture.project->XisModulePresetNameAvailable (id, "Mute"));
    // The name is free on Processor, but an unknown device makes the answer false all the same.
    EXPECT_FALSE (fixture.project->XisModulePresetNameAvailable (999, "Mute"));
    EXPECT_EQ (fixture.project->XgetModulePresetCount (id), 1);
    EXPECT_EQ (fixture.project->XgetModulePresetCount (999), 0);

    EXPECT_TRUE (fixture.project->XremoveModulePreset (-1, id, 3));
    EXPECT_EQ (listener.calls, 2);

    // The device is now found but refuses the entry. Its answer is passed back, and the count
    // stays at 2, so listeners hear of accepted changes only.
    processor->acceptsEntries = false;
    EXPECT_FALSE (fixture.project->XaddModulePreset (6, id, 3, "Mute"));
    EXPECT_FALSE (fixture.project->XremoveModulePreset (6, id, 3));
    EXPECT_EQ (listener.calls, 2);

    // One removal is enough in spite of the two calls that added the listener: the accepted
    // request that follows leaves the count at 2.
    fixture.project->removeThirdPartyConfigListener (&listener);
    processor->acceptsEntries = true;
    EXPECT_TRUE (fixture.project->XaddModulePreset (7, id, 3, "Bass"));
    EXPECT_EQ (listener.calls, 2);
}

TEST (ProjectDevicePasses, AControlAddressIsTakenOnlyByADeviceWithAControlMap)
{
    PassesFixture fixture;
    auto* unmapped = fixture.add (DeviceTypes::console, "Unmapped");
    // The address matches but the device has no control map, so the query must return false and
    // leave the message empty. Controlled differs in that one flag and is reported by name.
    unmapped->usedControlAddress = "10.0.0.5";
    auto* controlled = fixture.add (DeviceTypes::console, "Controlled");
    controlled->controlMap = true;
    controlled->usedControlAddress = "10.0.0.6";

    juce::String message;
    EXPECT_FALSE (fixture.project->XqueryDevices ("10.0.0.5", message));
    EXPECT_TRUE (message.isEmpty());
    EXPECT_TRUE (fixture.project->XqueryDevices ("10.0.0.6", message));
    EXPECT_EQ (message, "used by Controlled");
}

TEST (ProjectDevicePasses, RoleQueriesKnowOnlyTheSchedulerAndControllerRoles)
{
    PassesFixture fixture;
    // Without a DSP device the identifier is 0, which here stands for no device.
    EXPECT_EQ (fixture.project->XgetDSPDeviceIDWithRole (XBaseDevice::controllerRole), 0);

    auto* processor = fixture.add (DeviceTypes::rackDSP, "Processor");
    const auto id = fixture.idOf (processor);

    // The first rack DSP device holds both roles right after it is added; the test sets neither of
    // them.
    EXPECT_EQ (fixture.project->XgetDSPDeviceIDWithRole (XBaseDevice::schedulerRole), id);
    EXPECT_EQ (fixture.project->XgetDSPDeviceIDWithRole (XBaseDevice::controllerRole), id);

    // These values lie below and above the two known roles, and they must give false and 0 even
    // though a device that holds both roles is present.
    for (int role : { -1, 2, 17 })
    {
        EXPECT_FALSE (fixture.project->XhasDSPDeviceWithRole (role)) << role;
        EXPECT_EQ (fixture.project->XgetDSPDeviceIDWithRole (role), 0) << role;
    }
}

TEST (ProjectDevicePasses, AStoredReferenceOf65535NamesTheDevicesOwnHeldDevice)
{
    PassesFixture fixture;
    auto* wall = fixture.add (DeviceTypes::rackControl, "Wall");
    auto* held = fixture.add (DeviceTypes::console, "Held");
    auto component = std::make_unique<XTestNamed>();
    component->XsetName ("Speaker");
    // The plain pointer is taken before the move, since ownership then passes to the project and
    // the unique pointer is left empty.
    auto* plain = component.get();
    fixture.project->XaddChild (std::move (component));

    const auto& project = *fixture.project;
    EXPECT_EQ (XBaseDevice::findReferencedDevice (project, 65535, held), held);
    // 65535 is not looked up in the project: the held device passed in is the answer, so passing
    // null gives null.
    EXPECT_EQ (XBaseDevice::findReferencedDevice (project, 65535, nullptr), nullptr);
    EXPECT_EQ (XBaseDevice::findReferencedDevice (project, fixture.idOf (wall), held), wall);
    // This identifier belongs to a child of the project that is no device, so finding the child is
    // not enough. The held device must not be used as a substitute either.
    EXPECT_EQ (XBaseDevice::findReferencedDevice (project, plain->XgetComponentID(), held), nullptr);
    EXPECT_EQ (XBaseDevice::findReferencedDevice (project, 999, held), nullptr);
}

//==============================================================================
TEST (ProjectDevicePasses, MissingPresetsThatADSPDeviceUsesAreAddedWithTheirNumberPlusOne)
{
    PassesFixture fixture;
    auto* presets = fixture.project->XgetPresetContainer();
    ASSERT_NE (presets, nullptr);
    // Preset 0 exists under its own name before the pass, so the test can show that a preset in
    // use is not renamed or replaced.
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Opening", false));

    fixture.add (DeviceTypes::rackControl, "Wall");
    // Number 5 is used by two devices but must be created once. With the existing preset 0 that
    // makes two children, and the new one is called "Preset 6" from 5 + 1.
    fixture.add (DeviceTypes::rackDSP, "Processor")->usedPresets = { 0, 5 };
    fixture.add (DeviceTypes::console, "Desk")->usedPresets = { 5 };

    fixture.project->XcreateMissingProjectPresets();

    ASSERT_NE (presets->XgetProjectPreset (5), nullptr);
    EXPECT_EQ (presets->XgetProjectPreset (5)->XgetName(), "Preset 6");
    EXPECT_TRUE (presets->XgetProjectPreset (5)->XgetNoMute());
    EXPECT_EQ (presets->XgetProjectPreset (0)->XgetName(), "Opening");
    EXPECT_EQ (presets->XgetChildCount(), 2);
}

TEST (ProjectDevicePasses, DeletingAPresetWithoutDSPDevicesSucceedsAndChangesNothing)
{
    PassesFixture fixture;
    fixture.project->XsetModifiedState (false);

    EXPECT_TRUE (fixture.project->XremovePresetFromDevices (3));
    // No device was there to change, so the call must succeed without setting the modified state.
    EXPECT_FALSE (fixture.project->XisModified());
}

TEST (ProjectDevicePasses, ACopyThatOneDeviceRefusesAsksTheOthersAndFails)
{
    PassesFixture fixture;
    // The first device refuses, so the entry for Second proves that the loop does not stop there.
    fixture.add (DeviceTypes::rackDSP, "First")->presetsSucceed = false;
    fixture.add (DeviceTypes::console, "Second");
    fixture.project->XsetModifiedState (false);

    EXPECT_FALSE (fixture.project->XcopyPresetInDevices (2, 4));
    EXPECT_EQ (fixture.journal, juce::StringArray ("First: copy preset 2 to 4", "Second: copy preset 2 to 4"));
    // The project counts as modified in spite of the false result, since Second may have taken the
    // copy.
    EXPECT_TRUE (fixture.project->XisModified());

    fixture.journal.clear();
    EXPECT_FALSE (fixture.project->XremovePresetFromDevices (4));
    EXPECT_EQ (fixture.journal, juce::StringArray ("First: remove preset 4", "Second: remove preset 4"));
}

TEST (ProjectDevicePasses, CollectingWalksAskOnlyDSPDevicesInChildOrder)
{
    PassesFixture fixture;
    fixture.add (DeviceTypes::console, "Desk");
    fixture.add (DeviceTypes::rackControl, "Wall");
    fixture.add (DeviceTypes::rackDSP, "Processor");

    juce::Array<XModulePresetValue*> values;
    juce::Array<XDSP3rdPartyControlEntry*> entries;
    fixture.project->XcollectPresetParameters (values, 9);
    fixture.project->XcollectModule3rdPartyControls (entries);

    // The two walks run one after the other, so both preset entries come before the entry
    // collection. Wall sits between the DSP devices and appears in neither walk.
    EXPECT_EQ (fixture.journal, juce::StringArray ("Desk: collect preset 9", "Processor: collect preset 9",
                                                   "Desk: collect entries", "Processor: collect entries"));
}

TEST (ProjectDevicePasses, TheBillOfMaterialNumbersDevicesAndSystemComponentsInChildOrder)
{
    PassesFixture fixture;
    fixture.add (DeviceTypes::console, "Desk");

    auto speaker = std::make_unique<XSystemComponent>();
    speaker->XsetName ("Speaker");
    fixture.project->XaddChild (std::move (speaker));

    // Neither a device nor a system component, this child gets no row and uses up no number: Desk
    // is 1, Speaker 2 and Processor 3.
    auto other = std::make_unique<XTestNamed>();
    other->XsetName ("Note");
    fixture.project->XaddChild (std::move (other));

    fixture.add (DeviceTypes::rackDSP, "Processor");

    // An OwnedArray deletes its items, so the rows the project adds belong to this list from then
    // on.
    juce::OwnedArray<XBOMItem> list;
    fixture.project->XcollectBOM (list);

    // Stops the test on a wrong size, because the loop below indexes three rows.
    ASSERT_EQ (list.size(), 3);
    const char* names[] = { "Desk", "Speaker", "Processor" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (list[i]->itemNumber, i + 1) << names[i];
        EXPECT_EQ (list[i]->name.get(), names[i]) << names[i];
    }
}

TEST (ProjectDevicePasses, TheControllerDeviceIsTheFirstRackDSPDeviceWithTheRole)
{
    PassesFixture fixture;
    auto* desk = fixture.add (DeviceTypes::console, "Desk");
    // The role is set on a console to show that the role alone is not enough: the lookup must pass
    // over it although it comes first.
    desk->roles[XBaseDevice::controllerRole] = true;
    auto* only = fixture.add (DeviceTypes::rackDSP, "Only");
    // A first rack DSP device gets the role when it is added, so it is taken away here to leave
    // the project without a controller.
    only->setProjectRole (XBaseDevice::controllerRole, false);

    EXPECT_EQ (fixture.project->XgetControllerDevice(), nullptr);

    auto* second = fixture.add (DeviceTypes::rackDSP, "Second");
    auto* third = fixture.add (DeviceTypes::rackDSP, "Third");
    second->setProjectRole (XBaseDevice::controllerRole, true);
    // Second and Third both have the role at this point, and child order decides between them.
    third->setProjectRole (XBaseDevice::controllerRole, true);

    EXPECT_EQ (fixture.project->XgetControllerDevice(), second);
}
