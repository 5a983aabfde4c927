/*
 * Checks how device-wide settings given to a loaded schematic reach its fixed modules and the
 * modules placed in it. Each test builds a SettingsFixture, loads a rack schematic from XML child
 * elements, calls the container and reads the outcome back from the modules or from out
 * parameters. The fixture owns the definition libraries, so it is declared before the schematic
 * and outlives it. Every load is asserted non-null because the lines after it dereference the
 * pointer.
 */
#include "schematic/XDSPIOModuleComponent.h"

#include "XSchematicTestFixture.h"

#include <gtest/gtest.h>

namespace
{
    namespace M = SchematicTestModules;
    using DSPTestModules::analogInputModule;
    using DSPTestModules::danteOutputModule;
    using DSPTestModules::mixer;

    /** A module type whose definition excludes the 192 kHz class. */
    constexpr int not192Module = 6;

    struct SettingsFixture
    {
        // Extends the shared definitions with type 6. The ID must stay equal to not192Module, and
        // the excluded rate 2 is the value the last test passes to setSamplingRate.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml",
                                               M::definitions()
                                                   + "<DEFINITION ID=\"6\" NAME=\"Hi\" DESC=\"Hi\" EXCLUDED_SAMPLING_RATE=\"2\"/>" };

        std::unique_ptr<XSchematicContainer> load (const juce::String& children)
        {
            return XSchematicFixture::loadSchematic (M::rackSchematic (children));
        }
    };

    // The cast gives null for a child of another class as well as for a null child, so callers
    // can't tell the two apart.
    XDSPModuleComponent* moduleAt (const XSchematicContainer& schematic, juce::uint16 componentID)
    {
        return dynamic_cast<XDSPModuleComponent*> (schematic.XgetChildByComponentID (componentID));
    }

    // A missing module gives -1, which no real size can equal, so the comparison fails instead of
    // dereferencing null.
    int inputPointCount (const XDSPCompilableComponent* module)
    {
        return module != nullptr ? module->getInputPoints().size() : -1;
    }
}

TEST (SchematicDeviceSettings, FixedModulesTakeTheirChannelsAndSkipAnAbsentSecondCore)
{
    SettingsFixture fixture;
    auto schematic = fixture.load ({});
    ASSERT_NE (schematic, nullptr);
    // Pins the precondition: with no second core, the setter below has to get past a null fixed
    // module.
    ASSERT_EQ (schematic->getSystemCore2Module(), nullptr);

    // The first three numbers are the channels of the hardware, system and CPU modules; 6 and 3
    // become the hardware limits. Eight channels stand beside a limit of 6, so the limits do not
    // clamp the channel count.
    schematic->XsetFixedModuleChannelCounts (8, 4, 2, 6, 3);

    auto* hardware = schematic->getHardwareModule();
    ASSERT_NE (hardware, nullptr);
    EXPECT_EQ (hardware->getInputChannels(), 8);
    EXPECT_EQ (inputPointCount (hardware), 8) << "the points are rebuilt";
    EXPECT_EQ (hardware->getChannelLimits(), (std::array<juce::uint16, 2> { 6, 3 }));
    EXPECT_EQ (inputPointCount (schematic->getSystemModule()), 4);
    EXPECT_EQ (inputPointCount (schematic->getCPUModule()), 2);
    EXPECT_EQ (schematic->getCPUModule()->getChannelLimits()[0], 0xFFFF) << "only the hardware module has limits";

    schematic->XsetFixedModuleChannelCounts (2, 4, 2, 0, 0);
    EXPECT_EQ (inputPointCount (hardware), 2) << "lowering drops the points of the channels that go";
    EXPECT_EQ (hardware->getChannelLimits()[0], 0) << "each call overwrites";
}

TEST (SchematicDeviceSettings, DSPTypeReachesTheSchematicItsFixedModulesAndEveryModule)
{
    SettingsFixture fixture;
    auto schematic = fixture.load (M::moduleElement (mixer, 10, "Mix") + M::moduleElement (analogInputModule, 11, "Input"));
    ASSERT_NE (schematic, nullptr);
    ASSERT_EQ (schematic->getDSPType(), 1);

    // The schematic loads with type 1, so switching to 0 makes each check below depend on the
    // value really being passed on.
    schematic->XsetDSPTypeAndCoreCount (0, 1);

    EXPECT_EQ (schematic->getDSPType(), 0);
    EXPECT_EQ (schematic->getCoreCount(), 1);

    for (auto* fixed : { schematic->getHardwareModule(), schematic->getSystemModule(), schematic->getCPUModule() })
        EXPECT_EQ (fixed->XgetDSPType(), 0) << fixed->XgetName();

    for (juce::uint16 id : { 10, 11 })
        EXPECT_EQ (moduleAt (*schematic, id)->XgetDSPType(), 0) << id << ": IO modules too";

    schematic->XsetDSPTypeAndCoreCount (1, 2);
    EXPECT_EQ (schematic->getCoreCount(), 2);
    EXPECT_EQ (schematic->getHardwareModule()->XgetDSPType(), 1);
}

TEST (SchematicDeviceSettings, ActiveCountsGoOnlyToIOModulesOfTheKind)
{
    SettingsFixture fixture;
    auto schematic = fixture.load (M::moduleElement (analogInputModule, 10, "Input")
                                   + M::moduleElement (danteOutputModule, 11, "DanteOut"));
    ASSERT_NE (schematic, nullptr);
    auto* input = dynamic_cast<XDSPIOModuleComponent*> (moduleAt (*schematic, 10));
    auto* dante = dynamic_cast<XDSPIOModuleComponent*> (moduleAt (*schematic, 11));
    ASSERT_NE (input, nullptr);
    ASSERT_NE (dante, nullptr);

    // With 4 as the first argument the analog input reacts and the Dante output doesn't; with 2,
    // further down, it is the reverse. The second number is the input count and the third the
    // output count. An input module feeds the schematic, so its physical channels are counted on
    // its output side.
    schematic->XsetActivePhysicalIOCounts (4, 8, 6);
    EXPECT_EQ (input->XgetActivePhysicalOutputCount(), 8) << "a source takes the input count";
    EXPECT_EQ (dante->XgetActivePhysicalInputCount(), 0) << "a network module is another kind";

    schematic->XsetActivePhysicalIOCounts (2, 16, 12);
    EXPECT_EQ (dante->XgetActivePhysicalInputCount(), 12) << "an output module takes the output count";
    // Still 8 from the first call, although the second one passed an input count of 16.
    EXPECT_EQ (input->XgetActivePhysicalOutputCount(), 8);
}

TEST (SchematicDeviceSettings, MicPreInfoGivesTheInputModuleFixedModulesAndPanelName)
{
    SettingsFixture fixture;
    auto schematic = fixture.load (M::moduleElement (mixer, 10, "Mix") + M::moduleElement (analogInputModule, 11, "Input"));
    ASSERT_NE (schematic, nullptr);
    schematic->XsetHardwarePanelName ("Front");

    juce::String name;
    // These start as null, so the matches below can only come from the call filling its reference
    // parameters.
    XDSPIOModuleComponent* input = nullptr;
    XDSPCompilableComponent *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic->XgetMicPreInfo (name, input, hardware, system, cpu);

    EXPECT_EQ (name, "Front");
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->XgetName(), "Input");
    EXPECT_EQ (hardware, schematic->getHardwareModule());
    EXPECT_EQ (system, schematic->getSystemModule());
    EXPECT_EQ (cpu, schematic->getCPUModule());

    auto bare = fixture.load (M::moduleElement (mixer, 10, "Mix"));
    ASSERT_NE (bare, nullptr);
    input = dynamic_cast<XDSPIOModuleComponent*> (moduleAt (*bare, 10));
    // The name still holds "Front" from the first schematic, so an empty result proves that it is
    // overwritten even when there is nothing to report.
    bare->XgetMicPreInfo (name, input, hardware, system, cpu);
    EXPECT_EQ (input, nullptr);
    EXPECT_EQ (name, "") << "a new schematic has no panel name";
    EXPECT_EQ (cpu, bare->getCPUModule());
}

TEST (SchematicDeviceSettings, ChecksUseTheSchematicsChildrenAndSamplingRate)
{
    SettingsFixture fixture;
    auto schematic = fixture.load (M::moduleElement (mixer, 10, "Mix") + M::moduleElement (not192Module, 11, "Top"));
    ASSERT_NE (schematic, nullptr);

    // One mixer is loaded, so a limit of 1 is already reached while a limit of 2 leaves room for
    // another.
    EXPECT_TRUE (schematic->XisModuleLimitReached (mixer, 1));
    EXPECT_FALSE (schematic->XisModuleLimitReached (mixer, 2));

    juce::String name = "unchanged";
    // True means that no conflict was found, and the name is then left alone. On a conflict the
    // result is false and the name becomes that of the definition, "Hi", not the "Top" given to
    // the placed module.
    EXPECT_TRUE (schematic->XfindConflictingModule ({}, name));
    EXPECT_EQ (name, "unchanged");
    EXPECT_FALSE (schematic->XfindConflictingModule ({ not192Module }, name));
    EXPECT_EQ (name, "Hi");

    juce::String text;
    EXPECT_TRUE (schematic->XvalidateModuleDefinitions ("SHARC", text));
    EXPECT_EQ (text, "");

    // Rate 2 now matches the exclusion of type 6, so the validation that passed above fails. The
    // message uses the placed module's name, "Top", and leaves out the mixer, whose type isn't
    // excluded.
    schematic->setSamplingRate (2);
    EXPECT_FALSE (schematic->XvalidateModuleDefinitions ("SHARC", text));
    EXPECT_TRUE (text.startsWith ("\"Top\" -- ")) << text;
    EXPECT_TRUE (text.endsWith ("192KHz\n")) << text;
    EXPECT_EQ (text.indexOf ("\"Mix\""), -1) << text;
}
