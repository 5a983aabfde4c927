/*
 * Exercises the operations a schematic carries out across its modules: presets, third-party
 * controls and the lookup of modules by identifier. Each test loads the same rack through
 * ServicesFixture, calls the container and inspects single modules or the saved form of the whole
 * schematic. The name registry and the control counter belong to the caller and are passed into
 * each add or remove, so one pair has to follow a schematic through all of its calls.
 */
#include "model/XUniqueName.h"
#include "schematic/XDSP3rdPartyControlList.h"

#include "XSchematicTestFixture.h"

namespace
{
    namespace M = SchematicTestModules;
    using DSPTestModules::mixer;

    constexpr juce::uint32 levelKey = 0x02000000;     // MT 2, channel 0, aux 0, P 0

    // Packs four fields into one byte each, with mt on top: (2, 0, 0, 1) gives 0x02000001, and (2,
    // 0, 0, 0) equals levelKey. Nothing is masked, so a field above 255 would spill into its
    // neighbour. Shifting as unsigned avoids signed overflow for an mt of 128 or more.
    int keyOf (int mt, int c, int a, int p)
    {
        return (int) (((juce::uint32) mt << 24) | ((juce::uint32) c << 16) | ((juce::uint32) a << 8) | (juce::uint32) p);
    }

    /** A rack schematic with its system modules and two mixers (10 and 3, the
        latter sharing its identifier with SYS_COMP). */
    struct ServicesFixture : XSchematicFixture
    {
        // The base fixture is constructed before this initialiser runs and destroyed after the
        // schematic, so whatever it holds is available for the schematic's whole life.
        std::unique_ptr<XSchematicContainer> schematic = loadSchematic (
            M::rackSchematic (M::moduleElement (mixer, 10, "Mix A") + M::moduleElement (mixer, 3, "Mix B")));

        XDSPModuleComponent* child (int id) const
        {
            return dynamic_cast<XDSPModuleComponent*> (schematic->XgetChildByComponentID ((juce::uint16) id));
        }

        // A failed lookup is recorded as a test failure, but the test goes on with whatever the
        // var then holds.
        juce::var currentValue (XCompilableComponent& module, juce::uint32 key) const
        {
            juce::var value;
            EXPECT_TRUE (module.XgetCurrentValue (key, value));
            return value;
        }
    };
}

TEST (SchematicModuleServices, PresetValuesAreSetCreatedAppliedAndFound)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    auto* hardware = fixture.schematic->getHardwareModule();
    ASSERT_NE (hardware, nullptr);

    EXPECT_FALSE (fixture.schematic->XhasModulePreset (4));
    // The arguments are preset 4, module 2 (the hardware module), the four key fields 2, 0, 0, 0
    // and the value 42. Those fields form levelKey, which is how the value is read back after the
    // preset is applied.
    ASSERT_TRUE (fixture.schematic->XsetModulePresetValue (4, 2, 2, 0, 0, 0, 42));
    EXPECT_TRUE (hardware->XhasPreset (4)) << "the empty slot is filled first";
    EXPECT_TRUE (fixture.schematic->XhasModulePreset (4));

    EXPECT_TRUE (fixture.schematic->XapplyPreset (4));
    EXPECT_EQ ((int) fixture.currentValue (*hardware, levelKey), 42);

    EXPECT_TRUE (fixture.schematic->XremoveModulePresets (4));
    EXPECT_FALSE (fixture.schematic->XhasModulePreset (4));
}

TEST (SchematicModuleServices, PresetNumbersFrom200OnNameNoPreset)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    auto* hardware = fixture.schematic->getHardwareModule();
    const auto before = fixture.saved (*fixture.schematic, true);

    // Applying or removing a preset number outside the slots counts as success with nothing to do;
    // only writing a value is refused. The saved text taken beforehand shows that none of these
    // calls leaves a trace.
    EXPECT_TRUE (fixture.schematic->XapplyPreset (200));
    EXPECT_TRUE (fixture.schematic->XapplyPreset (-1));
    EXPECT_FALSE (fixture.schematic->XhasModulePreset (200));
    EXPECT_FALSE (fixture.schematic->XsetModulePresetValue (200, 2, 2, 0, 0, 0, 1)) << "no slot for it";
    EXPECT_FALSE (fixture.schematic->XsetModulePresetValue (-1, 2, 2, 0, 0, 0, 1));
    EXPECT_TRUE (fixture.schematic->XremoveModulePresets (250));
    EXPECT_EQ (fixture.saved (*fixture.schematic, true), before);
    EXPECT_FALSE (hardware->XisModified());
}

TEST (SchematicModuleServices, AnUnknownModuleIdentifierChangesNothing)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    XUniqueName registry;
    int count = 0;
    const auto before = fixture.saved (*fixture.schematic, true);

    // No module has identifier 77, so adding, removing and setting all return false. The counter,
    // the registry and the saved form must stay as they were, which means the lookup has to
    // succeed before anything is registered.
    EXPECT_FALSE (fixture.schematic->XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 77, "Name", registry, count));
    EXPECT_FALSE (fixture.schematic->XremoveModule3rdPartyControl (keyOf (2, 0, 0, 0), 77, registry, count));
    EXPECT_FALSE (fixture.schematic->XsetModulePresetValue (0, 77, 2, 0, 0, 0, 1));
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (registry.XisNameUsed ("Name"));
    EXPECT_EQ (fixture.saved (*fixture.schematic, true), before);
}

TEST (SchematicModuleServices, ModulesAreFoundInWalkOrderSystemModulesFirst)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    XUniqueName registry;
    int count = 0;

    // Identifier 3 belongs to both the system module and "Mix B". The walk stops at the first
    // match, so the control lands in the system module and the mixer gets no list.
    ASSERT_TRUE (fixture.schematic->XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 3, "System level", registry, count));
    EXPECT_NE (fixture.schematic->getSystemModule()->getThirdPartyControlList(), nullptr)
        << "SYS_COMP comes before the child with the same identifier";
    EXPECT_EQ (fixture.child (3)->getThirdPartyControlList(), nullptr);
    EXPECT_TRUE (fixture.schematic->getSystemModule()->XisModified());
}

TEST (SchematicModuleServices, ThirdPartyControlsAreCountedAndRemovedOverEveryModule)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    XUniqueName registry;
    int entries = 0;

    EXPECT_FALSE (fixture.schematic->XhasModule3rdPartyControls());
    ASSERT_TRUE (fixture.schematic->XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 1, "Cpu level", registry, entries));
    ASSERT_TRUE (fixture.schematic->XaddModule3rdPartyControl (keyOf (2, 0, 0, 0), 10, "Gain A", registry, entries));
    ASSERT_TRUE (fixture.schematic->XaddModule3rdPartyControl (keyOf (2, 0, 0, 1), 10, "Mute A", registry, entries));
    // The counter rises by one for each successful add, across different modules.
    ASSERT_EQ (entries, 3);
    EXPECT_TRUE (fixture.schematic->XhasModule3rdPartyControls());

    int count = 5;
    // Starts from 5 to expose a reset: 5 plus the 3 controls gives 8.
    fixture.schematic->XcountModule3rdPartyControls (count);
    EXPECT_EQ (count, 8) << "added to, not reset";

    XUniqueName collected;
    fixture.schematic->XcollectModule3rdPartyControlNames (collected);
    EXPECT_TRUE (collected.XisNameUsed ("Cpu level"));
    EXPECT_TRUE (collected.XisNameUsed ("Mute A"));

    // Key -1 with module 0 clears the controls of every module and brings the caller's counter
    // from 3 back to 0.
    EXPECT_TRUE (fixture.schematic->XremoveModule3rdPartyControl (-1, 0, registry, entries));
    EXPECT_EQ (entries, 0);
    EXPECT_FALSE (fixture.schematic->XhasModule3rdPartyControls());
    count = 0;
    fixture.schematic->XcountModule3rdPartyControls (count);
    EXPECT_EQ (count, 0);
    // Module 0 addresses all modules, so a key that nobody holds is still a success, whereas the
    // unknown identifier 77 is reported as false.
    EXPECT_TRUE (fixture.schematic->XremoveModule3rdPartyControl (keyOf (9, 0, 0, 0), 0, registry, entries))
        << "true also when no module holds the key";
}

TEST (SchematicModuleServices, CopyingAPresetStopsAtTheFirstRefusal)
{
    ServicesFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    // Only module 10 is given preset 1 here, and the copy to 2 below still succeeds.
    ASSERT_TRUE (fixture.schematic->XsetModulePresetValue (1, 10, 2, 0, 0, 0, 3));

    EXPECT_TRUE (fixture.schematic->XcopyPreset (1, 2));
    EXPECT_TRUE (fixture.child (10)->XhasPreset (2));
    // Preset 200 has no slot, so the target is refused and the copy reports false.
    EXPECT_FALSE (fixture.schematic->XcopyPreset (1, 200));
    // Stores the current values as preset 7, which no earlier line has created, so the next check
    // sees it come into being.
    EXPECT_TRUE (fixture.schematic->XsetCurrentValueToPreset (7));
    EXPECT_TRUE (fixture.schematic->XhasModulePreset (7));
    EXPECT_TRUE (fixture.schematic->XregenerateCurrentValueLists (0));
}
