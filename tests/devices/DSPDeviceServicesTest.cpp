/*
 * Checks the services a DSP device offers on top of its schematic: module and parameter names,
 * presets, third-party controls and the recall of presets on a mapped unit. ServicesFixture loads
 * a rack schematic into a device named "Rack", and the tests call the device, then look at the
 * modules, the counters or the commands a fake unit recorded. The device keeps its own count and
 * register of third-party names, so entries added directly to the schematic stay unseen until
 * rebuildThirdPartyControlState runs. Recalls finish asynchronously: the unit's answer must be
 * given and pending messages dispatched before the result is there.
 */
#include "XDSPDeviceTestObjects.h"
#include "XMessageLoop.h"

#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XModulePresetValue.h"
#include "model/XUniqueName.h"

#include <optional>
#include <utility>

namespace
{
    namespace M = SchematicTestModules;
    using DSPTestModules::mixer;

    // Equals keyOf (2, 0, 0, 0), since 2 shifted left by 24 bits is 0x02000000.
    constexpr juce::uint32 levelKey = 0x02000000;     // MT 2, channel 0, aux 0, P 0

    // Packs four numbers into one key, eight bits each, so keyOf (2, 0, 0, 1) gives 0x02000001.
    // Each argument must lie in 0 to 255, or its bits run into the neighbouring field. The shifts
    // are done unsigned because a large mt would otherwise overflow a signed int.
    int keyOf (int mt, int c, int a, int p)
    {
        return (int) (((juce::uint32) mt << 24) | ((juce::uint32) c << 16) | ((juce::uint32) a << 8) | (juce::uint32) p);
    }

    /** Counts the value notices of one module. */
    struct ValueNotices : XModuleComponentListener
    {
        // The key is ignored; a notice about all values and one about a single value go to
        // separate counters, so a test can tell them apart.
        void currentValueChanged (juce::uint32, bool allValues) override   { (allValues ? all : single)++; }
        int all = 0, single = 0;
    };

    /** A device named "Rack" holding a rack schematic with its system modules
        (HW, SYS, CPU in walk order) and two mixers, 10 and 11. */
    struct ServicesFixture : XSchematicFixture
    {
        // Without an argument the device is mapped to nothing. A unit passed in is not owned here
        // and has to outlive the fixture.
        explicit ServicesFixture (DiscoveredDevice* physicalDevice = nullptr)
            : device (physicalDevice)
        {
            device.XsetName ("Rack");
            auto loaded = loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix A")
                                                           + M::moduleElement (mixer, 11, "Mix B")));
            // Taken before the move empties loaded. It stays null when the load failed, which is
            // why the tests assert it before calling child.
            schematic = loaded.get();

            if (loaded != nullptr)
                device.XaddChild (std::move (loaded));
        }

        // Gives null both for an unknown identifier and for a child of another class. The
        // schematic must not be null.
        XDSPModuleComponent* child (int id) const
        {
            return dynamic_cast<XDSPModuleComponent*> (schematic->XgetChildByComponentID ((juce::uint16) id));
        }

        juce::var currentValue (XCompilableComponent& module) const
        {
            juce::var value;
            // A failed read is reported but does not stop the test; the caller then receives
            // whatever value holds.
            EXPECT_TRUE (module.XgetCurrentValue (levelKey, value));
            return value;
        }

        // The base fixture is constructed before this device and destroyed after it, so the device
        // lives entirely within the base's lifetime.
        XServicesTestDevice device;
        XSchematicContainer* schematic = nullptr;
    };
}

TEST (DSPDeviceServices, ADeviceWithoutChildrenAnswersWithItsDefaults)
{
    // Nothing reads this object, but it is declared before the device so that it is set up first
    // and torn down last.
    XSchematicFixture libraries;
    XServicesTestDevice device;

    // With no child to ask, the two queries say no, while the calls that would change something
    // report success because nothing refused.
    EXPECT_FALSE (device.XhasModulePreset (0));
    EXPECT_FALSE (device.XhasModule3rdPartyControls());
    EXPECT_TRUE (device.XsetCurrentValueToPreset (0));
    EXPECT_TRUE (device.XcopyPreset (0, 1));
    EXPECT_TRUE (device.XremoveModulePresets (0));
    EXPECT_TRUE (device.XapplyPreset (0));
    EXPECT_TRUE (device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 10, "Gain"));
    EXPECT_TRUE (device.XremoveModule3rdPartyControl (keyOf (2, 0, 0, 0), 10));
    EXPECT_EQ (device.XgetModuleName (10), juce::String());
    EXPECT_EQ (device.XgetParameterName (10, 0), juce::String());

    // Odd starting values make an accidental write visible: each has to come back exactly as it
    // went in.
    double maximum = 1.5, minimum = -1.5;
    int rawMaximum = 7, rawMinimum = -7;
    juce::String unit ("dB");
    device.XgetParameterRange (10, 0, maximum, minimum, rawMaximum, rawMinimum, unit);
    EXPECT_EQ (maximum, 1.5);
    EXPECT_EQ (minimum, -1.5);
    EXPECT_EQ (rawMaximum, 7);
    EXPECT_EQ (rawMinimum, -7);
    EXPECT_EQ (unit, "dB");

    int count = 5;
    device.XcountModule3rdPartyControls (count);
    EXPECT_EQ (count, 5);
    EXPECT_EQ (device.XgetModule3rdPartyControlCount(), 0);

    juce::Array<XDSP3rdPartyControlEntry*> entries;
    device.XcollectModule3rdPartyControlList (entries);
    EXPECT_TRUE (entries.isEmpty());
    juce::Array<XModulePresetValue*> values;
    device.XcollectPresetParameterList (values, 0);
    EXPECT_TRUE (values.isEmpty());
}

TEST (DSPDeviceServices, LookupsNameModulesAndParametersOfTheFirstChildOnly)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);

    EXPECT_EQ (fixture.device.XgetModuleName (10), "Mix A");
    EXPECT_EQ (fixture.device.XgetModuleName (99), juce::String());
    EXPECT_EQ (fixture.device.XgetParameterName (10, 0), fixture.child (10)->XgetParameterName (0));

    // A second schematic put first hides the one holding the modules.
    auto other = XSchematicFixture::makeSchematic();
    ASSERT_NE (other, nullptr);
    auto* otherSchematic = other.get();
    // The children go from rack, to rack and other, to other alone, and finally to other and
    // again. Module 10 therefore exists in the second child, yet the lookups must come back empty.
    // After the removal fixture.schematic is no longer used.
    fixture.device.XaddChild (std::move (other));
    fixture.device.XremoveChild (fixture.schematic);
    auto again = XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix A")));
    fixture.device.XaddChild (std::move (again));
    ASSERT_EQ (fixture.device.getFirstSchematic(), otherSchematic);
    EXPECT_EQ (fixture.device.XgetModuleName (10), juce::String());
    EXPECT_EQ (fixture.device.XgetParameterName (10, 0), juce::String());
}

TEST (DSPDeviceServices, PresetsAreFoundAppliedAndRemovedThroughTheSchematic)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    auto* mix = fixture.child (10);
    ASSERT_NE (mix, nullptr);
    // Lives on the stack and is destroyed before the fixture, so it has to be unregistered at the
    // end of the test.
    ValueNotices notices;
    mix->XaddCurrentValueListener (&notices);

    // Stores 42 in preset 4 for module 10; the numbers 2, 0, 0, 0 are the parts of levelKey, the
    // key currentValue reads.
    ASSERT_TRUE (fixture.schematic->XsetModulePresetValue (4, 10, 2, 0, 0, 0, 42));
    // Cleared after the setup, so that the modified flag checked on the mixer further down speaks
    // for the apply and not for storing the preset.
    fixture.device.XsetModifiedState (false);
    EXPECT_TRUE (fixture.device.XhasModulePreset (4));
    EXPECT_FALSE (fixture.device.XhasModulePreset (5));

    EXPECT_TRUE (fixture.device.XapplyPreset (4));
    EXPECT_EQ ((int) fixture.currentValue (*mix), 42);
    EXPECT_EQ (notices.all, 1) << "listeners hear that all values changed";
    EXPECT_TRUE (mix->XisModified());

    juce::Array<XModulePresetValue*> values;
    fixture.device.XcollectPresetParameterList (values, 4);
    EXPECT_FALSE (values.isEmpty()) << "the list refers to the preset's own values";

    EXPECT_TRUE (fixture.device.XremoveModulePresets (4));
    EXPECT_FALSE (fixture.device.XhasModulePreset (4));
    // Without this the module would keep a pointer to a listener that goes out of scope first.
    mix->XremoveCurrentValueListener (&notices);
}

TEST (DSPDeviceServices, PresetNumbersFrom200OnNameNoSlot)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    // Slot 0 is filled so that a number wrongly brought into range, such as -1 taken as 0, would
    // find or delete something.
    ASSERT_TRUE (fixture.schematic->XsetModulePresetValue (0, 10, 2, 0, 0, 0, 3));
    const auto before = XSchematicFixture::saved (*fixture.schematic, true);

    // One number just past the last slot, 199, and one below the first. Removing such a preset
    // still answers true, and the saved text must be the same as before.
    for (int number : { 200, -1 })
    {
        EXPECT_FALSE (fixture.device.XhasModulePreset (number)) << number;
        EXPECT_TRUE (fixture.device.XremoveModulePresets (number)) << number;
        juce::Array<XModulePresetValue*> values;
        fixture.device.XcollectPresetParameterList (values, number);
        EXPECT_TRUE (values.isEmpty()) << number;
    }

    EXPECT_EQ (XSchematicFixture::saved (*fixture.schematic, true), before);
}

TEST (DSPDeviceServices, ARefusalEndsTheCurrentValueWalkKeepingWhatWasStored)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    auto* hardware = fixture.schematic->getHardwareModule();
    auto* system = fixture.schematic->getSystemModule();
    auto* cpu = fixture.schematic->getCPUModule();
    ASSERT_TRUE (hardware != nullptr && system != nullptr && cpu != nullptr);

    // The third module of the walk (CPU_COMP) loses its current values and refuses.
    cpu->XobjectInitialize();

    // The walk stores into the hardware module, then the system module, then stops at the CPU
    // module. Nothing is rolled back, so preset 6 exists in the first two and not in mixer 10.
    EXPECT_FALSE (fixture.device.XsetCurrentValueToPreset (6));
    EXPECT_TRUE (hardware->XhasPreset (6));
    EXPECT_TRUE (system->XhasPreset (6));
    EXPECT_FALSE (fixture.child (10)->XhasPreset (6)) << "later modules are not visited";
}

TEST (DSPDeviceServices, ThirdPartyNamesCompareWithoutLetterCase)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);

    EXPECT_TRUE (fixture.device.XisModule3rdPartyControlNameFree ("Mix"));
    ASSERT_TRUE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 10, "Mix"));
    EXPECT_EQ (fixture.device.XgetModule3rdPartyControlCount(), 1);

    for (auto* name : { "Mix", "MIX", "mix" })
        EXPECT_FALSE (fixture.device.XisModule3rdPartyControlNameFree (name)) << name;

    // Key and module both differ from the first entry, so the name alone causes the refusal, and
    // the count must stay at 1.
    EXPECT_FALSE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 1), 11, "MIX"));
    EXPECT_EQ (fixture.device.XgetModule3rdPartyControlCount(), 1);
    // The name "Other" is still free here, which leaves the unknown module 99 as the reason for
    // the refusal.
    EXPECT_FALSE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 99, "Other")) << "no such module";
}

TEST (DSPDeviceServices, EntriesAreNumberedFromOneOnEveryCollect)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_TRUE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 11, "B level"));
    ASSERT_TRUE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 10, "A level"));
    ASSERT_TRUE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 1, "Cpu level"));

    // The second round catches a running number that carries on: it would give 4, 5, 6 instead of
    // 1, 2, 3.
    for (int round = 0; round < 2; ++round)
    {
        juce::Array<XDSP3rdPartyControlEntry*> entries;
        fixture.device.XcollectModule3rdPartyControlList (entries);
        ASSERT_EQ (entries.size(), 3) << round;

        juce::Array<int> numbers;
        for (auto* entry : entries)
        {
            numbers.add (entry->runningNumber);
            EXPECT_EQ (entry->deviceName, "Rack");
        }

        // Sorted because the test fixes the set of numbers, not which entry gets which.
        numbers.sort();
        EXPECT_EQ (numbers, juce::Array<int> ({ 1, 2, 3 })) << round;
    }
}

TEST (DSPDeviceServices, RemovingEveryEntryOfEveryModuleEmptiesTheListsAndTheCount)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_TRUE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 1, "Cpu level"));
    ASSERT_TRUE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 10, "Gain A"));
    ASSERT_TRUE (fixture.device.XaddModule3rdPartyControl (keyOf (2, 0, 0, 1), 10, "Mute A"));

    // The call adds to what it is given: 5 at the start plus three entries makes 8. Callers who
    // want a plain total have to start at 0.
    int count = 5;
    fixture.device.XcountModule3rdPartyControls (count);
    EXPECT_EQ (count, 8);

    // Key -1 together with module 0 acts as a wildcard for every entry of every module.
    EXPECT_TRUE (fixture.device.XremoveModule3rdPartyControl (-1, 0));
    EXPECT_EQ (fixture.device.XgetModule3rdPartyControlCount(), 0);
    EXPECT_FALSE (fixture.device.XhasModule3rdPartyControls());
    // Removal must also release the names, or a deleted control could not be added again under its
    // old name.
    EXPECT_TRUE (fixture.device.XisModule3rdPartyControlNameFree ("Gain A"));
}

TEST (DSPDeviceServices, RebuildingAfterALoadRecountsAndReregisters)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    // A register and counter of the test's own take these entries, so the device's count and names
    // are bypassed, leaving the schematic filled but the device's state stale.
    XUniqueName registry;
    int entries = 0;
    ASSERT_TRUE (fixture.schematic->XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 10, "Gain A", registry, entries));
    ASSERT_TRUE (fixture.schematic->XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 11, "Gain B", registry, entries));
    EXPECT_EQ (fixture.device.XgetModule3rdPartyControlCount(), 0) << "added behind the device's back";

    fixture.device.rebuildThirdPartyControlState();
    EXPECT_EQ (fixture.device.XgetModule3rdPartyControlCount(), 2);
    EXPECT_FALSE (fixture.device.XisModule3rdPartyControlNameFree ("GAIN B"));
}

TEST (DSPDeviceServices, ThePresetRecallOnTheDeviceGoesToARackDSPUnitOnly)
{
    // The units are declared outside the blocks because the fixtures' devices refer to them.
    XFakeDravikDSPDevice unit (0x1234);
    XFakeDiscoveredDevice other (0x5678);
    PresetRecall::Ptr recall = new PresetRecall ({});

    {
        ServicesFixture fixture (&unit);
        // Preset 3 exists in the project with value 42, so an apply to the project's own modules
        // would show up in the check below.
        ASSERT_TRUE (fixture.schematic->XsetModulePresetValue (3, 10, 2, 0, 0, 0, 42));
        EXPECT_TRUE (fixture.device.recallPreset (3, *recall));
        ASSERT_EQ (unit.commands.size(), 1u);
        EXPECT_EQ (unit.commands[0].number, 21);
        EXPECT_EQ (unit.commands[0].argument, 3);
        EXPECT_NE ((int) fixture.currentValue (*fixture.child (10)), 42) << "the project's modules are not touched";

        // Without the proxy the call fails before anything is sent, so the number of recorded
        // commands stays at 1.
        unit.hasRackProxy = false;
        EXPECT_FALSE (fixture.device.recallPreset (4, *recall));
        EXPECT_EQ (unit.commands.size(), 1u);
    }

    {
        ServicesFixture fixture (&other);
        EXPECT_TRUE (fixture.device.recallPreset (3, *recall)) << "another class: nothing sent";
    }

    {
        ServicesFixture fixture;
        EXPECT_TRUE (fixture.device.recallPreset (3, *recall)) << "unmapped: nothing sent";
    }

    // The first recall was never answered. Its pending answer is dropped here, while recall still
    // exists.
    unit.recallAnswer = nullptr;
}

TEST (DSPDeviceServices, APresetRecallIsAnsweredUnderTheMappedDevicesNameAndAnUnmappedDeviceTakesNoPart)
{
    XFakeDravikDSPDevice unit (0x1234);
    unit.discovered.name = "Stage rack";

    // Here deviceTakesIt matters only if a command was sent and the unit holds an answer; notTaken
    // lists the names the finished recall should report.
    struct Case { const char* name; bool mapped, hasProxy, deviceTakesIt; juce::StringArray notTaken; };
    const Case cases[] = {
        { "taken by the device",        true,  true,  true,  {} },
        { "refused by the device",      true,  true,  false, { "Stage rack" } },
        { "refused before it was sent", true,  false, false, { "Stage rack" } },
        { "mapped to nothing",          false, true,  false, {} },
    };

    for (const auto& c : cases)
    {
        // The fixture is new for each case but the unit is shared, so its proxy flag and recorded
        // commands are set afresh below.
        ServicesFixture fixture (c.mapped ? &unit : nullptr);
        unit.hasRackProxy = c.hasProxy;
        unit.commands.clear();

        // An optional separates a recall that never ended from one that ended with an empty list.
        // It is declared before recall because the callback writes to it by reference.
        std::optional<juce::StringArray> notTaken;
        PresetRecall::Ptr recall = new PresetRecall ([&] (const juce::StringArray& names, int) { notTaken = names; });
        // False is expected only for a mapped unit without a proxy. An unmapped device answers
        // true, since taking no part is not a failure.
        EXPECT_EQ (fixture.device.recallPreset (3, *recall), c.hasProxy || ! c.mapped) << c.name;
        // Called once the only device has been asked and before its answer arrives, so a refusal
        // given afterwards must still reach the result.
        recall->allAsked();

        // The exchange empties the unit's member before give runs, so no answer is left over for
        // the next case.
        if (unit.recallAnswer != nullptr)
            std::exchange (unit.recallAnswer, nullptr)->give (c.deviceTakesIt);

        // The callback is expected only after the message loop has run, hence the check for a
        // result comes after this.
        dispatchPendingMessages();
        ASSERT_TRUE (notTaken.has_value()) << c.name << ": the recall did not end";
        EXPECT_EQ (*notTaken, c.notTaken) << c.name;
        EXPECT_EQ (unit.commands.size(), c.hasProxy && c.mapped ? 1u : 0u) << c.name;
    }
}
