/*
 * Checks how a DSP module's MIPS and memory costs follow from its definition, DSP family, channel
 * count and sampling rate. Every test builds its module through ModuleResourceFixture, which loads
 * three small definitions, and calls XcalculateModuleResource with a MIPS budget, seven memory
 * sizes and a rate index. That call leaves absolute costs in getMipsCost and getMemoryCost, and
 * their share of the budget in percent in getMips and getMemory. XcompileInitialization sets the
 * costs back to zero.
 */
#include "XDSPModuleTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

namespace
{
    /** Cost definitions: a linear module (100 + 50 + 20 per further channel;
        memory 13 words base, external memory 3 per channel), a hard-coded FIR
        (type 65) and a hard-coded room combiner (type 125). */
    constexpr int linearModule = 30, firModule = 65, roomCombiner = 125;

    // The linear module has one cost set per DSP family: family 1 uses DSP_DRAVIK_MIPS and family
    // 0 uses DSP_HALVORAN_MIPS. The FIR's MIPS_BASE of 7 does not enter its cost, because a
    // hard-coded module takes its MIPS from a table.
    juce::String costDefinitions()
    {
        return "<DEFINITION ID=\"30\" NAME=\"Linear\" DESC=\"Linear\">"
               "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\" IN_2=\"TRUE\" IN_4=\"TRUE\"/>"
               "<DSP_DRAVIK_MIPS MIPS_BASE=\"100\" MIPS_1_CH=\"50\" MIPS_ADD_CH=\"20\""
               " MEM_BASE=\"13 0 0 0 0 0 0\" MEM_1_CH=\"0 4 0 0 0 0 3\" MEM_ADD_CH=\"0 2 0 0 0 0 3\"/>"
               "<DSP_HALVORAN_MIPS MIPS_BASE=\"1\" MIPS_1_CH=\"1\"/></DEFINITION>"
               "<DEFINITION ID=\"65\" NAME=\"Fir\" DESC=\"Fir\" IS_MULTI_FREQUENCY=\"TRUE\">"
               "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\" IN_2=\"TRUE\"/>"
               "<DSP_DRAVIK_MIPS MIPS_HARDCODE=\"TRUE\" DM_HARDCODE=\"TRUE\" MIPS_BASE=\"7\"/></DEFINITION>"
               "<DEFINITION ID=\"125\" NAME=\"Room\" DESC=\"Room\">"
               "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\" IN_2=\"TRUE\" IN_4=\"TRUE\"/>"
               "<DSP_DRAVIK_MIPS MIPS_HARDCODE=\"TRUE\" DM_HARDCODE=\"TRUE\" CH_ONLY=\"TRUE\"/></DEFINITION>";
    }

    // One size per memory kind, the divisor for its percentage. A size of 0 means the kind does
    // not exist.
    const std::array<juce::uint32, 7> memorySizes { 1000, 100, 0, 0, 0, 0, 400 };

    struct ModuleResourceFixture
    {
        // Declared before the schematic, so the definitions are in place before a module is made
        // and are destroyed after the schematic.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", costDefinitions() };
        XRecordingSchematic schematic;

        XDSPCompilableComponent* make (int typeID, int family, int inputs, int bands = 0)
        {
            auto created = createObjectAs<XDSPCompilableComponent> (typeID, &schematic);
            EXPECT_NE (created, nullptr) << "type " << typeID;

            // The fatal ASSERT macros cannot be used in a function that returns a value, so null
            // goes back for the caller to assert on. On success the schematic takes the module
            // over, and the pointer is good only while the fixture lives.
            if (created == nullptr)
                return nullptr;

            auto* module = schematic.add (std::move (created));
            module->XsetDSPType (family);
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputs);

            // With 0 the property is not touched and the module keeps its initial band count.
            if (bands != 0)
                module->XsetPropertyValue (XDSPModuleComponent::frequencyCountRow, bands);

            return module;
        }
    };
}

TEST (ModuleResource, CostsGrowWithChannelsAndScaleWithTheSamplingRate)
{
    struct Case { const char* name; int family; int inputs; int rate; juce::uint32 mips; juce::uint32 dataMemB; juce::uint32 external; };

    // Four channels cost 100 + 50 + 3 * 20 = 210 MIPS, 4 + 3 * 2 = 10 words of memory kind 1 and 3
    // + 3 * 3 = 12 of external memory. Each rate step doubles the MIPS and the external memory,
    // while kind 1 stays at 10.
    const Case cases[] =
    {
        { "one channel at 48 kHz", 1, 1, 0, 150, 4, 4 },         // 0 + 3 external raised to 4
        { "four channels at 48 kHz", 1, 4, 0, 210, 10, 12 },
        { "four channels at 96 kHz", 1, 4, 1, 420, 10, 24 },
        { "four channels at 192 kHz", 1, 4, 2, 840, 10, 48 },
        { "compact family's cost set", 0, 1, 0, 2, 0, 0 },
    };

    for (const auto& c : cases)
    {
        ModuleResourceFixture fixture;
        auto* module = fixture.make (linearModule, c.family, c.inputs);
        ASSERT_NE (module, nullptr);

        module->XcalculateModuleResource (1000, memorySizes, c.rate);

        EXPECT_EQ (module->getMipsCost(), c.mips) << c.name;
        EXPECT_EQ (module->getMemoryCost()[1], c.dataMemB) << c.name;
        EXPECT_EQ (module->getMemoryCost()[6], c.external) << c.name;
        // Percent of the budget of 1000, so 150 gives 15.0. External memory is measured against
        // 400, so 4 gives 1.0.
        EXPECT_DOUBLE_EQ (module->getMips(), c.mips * 100.0 / 1000.0) << c.name;
        EXPECT_DOUBLE_EQ (module->getMemory()[6], c.external * 100.0 / 400.0) << c.name;
    }
}

TEST (ModuleResource, CountsMemoryInEvenWordsAndLeavesAbsentKindsUnshown)
{
    ModuleResourceFixture fixture;
    auto* module = fixture.make (linearModule, 1, 1);
    ASSERT_NE (module, nullptr);
    // A marker: kind 2 has size 0, so there is nothing to divide by and the 55.0 has to survive
    // the call.
    module->setMemory (2, 55.0);

    module->XcalculateModuleResource (1000, memorySizes, 0);

    // The 13 base words have no share per channel and are raised to the next even number; 14 of
    // 1000 is 1.4 percent.
    EXPECT_EQ (module->getMemoryCost()[0], 14u);
    EXPECT_DOUBLE_EQ (module->getMemory()[0], 1.4);
    EXPECT_DOUBLE_EQ (module->getMemory()[2], 55.0);    // size 0: the kind is not there
}

TEST (ModuleResource, HardCodedModulesTakeTheirTableEntries)
{
    struct Case { const char* name; int type; int inputs; int bands; juce::uint32 mips; juce::uint32 dataMemA; juce::uint32 programMemA; };

    // The FIR costs are a table entry times channels times bands, so the second row counts 2 * 12
    // = 24 filters. The entry itself differs between the rows, 403 against 4115 words, so it is
    // not a fixed price per filter.
    const Case cases[] =
    {
        { "FIR, one channel, three bands", firModule, 1, 3, 38310, 3 * 403 + 1, 3 * 390 },    // 1209 raised to even
        { "FIR, two channels, twelve bands", firModule, 2, 12, 24 * 131554, 24 * 4115, 24 * 4102 },
        { "room combiner, four channels", roomCombiner, 4, 0, 14474, 650, 0 },
    };

    for (const auto& c : cases)
    {
        ModuleResourceFixture fixture;
        auto* module = fixture.make (c.type, 1, c.inputs, c.bands);
        ASSERT_NE (module, nullptr);

        // The absolute costs do not depend on the budget or the sizes, so zeros will do here.
        module->XcalculateModuleResource (0, {}, 0);

        EXPECT_EQ (module->getMipsCost(), c.mips) << c.name;
        EXPECT_EQ (module->getMemoryCost()[0], c.dataMemA) << c.name;
        EXPECT_EQ (module->getMemoryCost()[2], c.programMemA) << c.name;
    }
}

TEST (ModuleResource, TableIndexesOutsideTheTablesAreLoggedAndKeepTheCost)
{
    struct Case { const char* name; int type; int inputs; int bands; const char* logged; };

    // Twelve bands are accepted in the test above; 13 and 0 fall outside the table, and the
    // message ends with the band count.
    const Case cases[] =
    {
        { "FIR with 13 bands", firModule, 1, 13,
          "XDSPCompilableComponent::XcalculateModuleResource: FIR exceed number of Frequency Band :!13" },
        { "FIR with no band on two channels", firModule, 2, 0,
          "XDSPCompilableComponent::XcalculateModuleResource: FIR exceed number of Frequency Band :!0" },
    };

    for (const auto& c : cases)
    {
        ModuleResourceFixture fixture;
        auto* module = fixture.make (c.type, 1, c.inputs, c.bands);
        ASSERT_NE (module, nullptr);
        juce::uint16 modules = 0, points = 0;
        // Sets the costs to zero first, so the zeros checked below show that the failed lookup
        // added nothing.
        ASSERT_TRUE (module->XcompileInitialization (modules, points));

        XLogCapture log;
        module->XcalculateModuleResource (1000, memorySizes, 1);

        EXPECT_TRUE (log.hasMessage (c.logged)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (module->getMipsCost(), 0u) << c.name;
        EXPECT_EQ (module->getMemoryCost()[0], 0u) << c.name;
    }
}

TEST (ModuleResource, CompileInitializationCountsModuleAndPointsAndClearsTheCost)
{
    ModuleResourceFixture fixture;
    auto* module = fixture.make (linearModule, 1, 4);
    ASSERT_NE (module, nullptr);
    // There has to be a cost first, or the zeros checked below would prove nothing.
    module->XcalculateModuleResource (1000, memorySizes, 0);
    ASSERT_NE (module->getMipsCost(), 0u);

    // Both counters are running totals that the call adds to: modules goes from 3 to 4 and points
    // from 10 to 19.
    juce::uint16 modules = 3, points = 10;
    EXPECT_TRUE (module->XcompileInitialization (modules, points));

    EXPECT_EQ (modules, 4);
    EXPECT_EQ (points, 10 + 4 + 4 + 1);    // no outputs: the input count stands for them
    EXPECT_EQ (module->getMipsCost(), 0u);
    EXPECT_EQ (module->getMemoryCost()[1], 0u);
    EXPECT_DOUBLE_EQ (module->getMips(), 0.0);
    EXPECT_EQ (module->getHopCount(), -1);
}
