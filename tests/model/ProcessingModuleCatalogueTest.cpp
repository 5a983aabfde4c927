/*
 * Holds the shipped processing modules against tables kept here: identifiers, names, panels,
 * parameter addresses, limits and costs. The fixture owns the loaded definitions, and the helpers
 * look modules up in the process-wide manager, so each test first asserts that loading worked.
 * From there a test either reads a module's properties directly or puts the module into an
 * Instance with its input, output and band counts and has it priced. priceModule prices one
 * instance and priceCore a whole list, both for one processor family. Prices are then compared
 * with fixed figures or with the capacity the processor's own definition states.
 */
#include "foundation/XEmbeddedResources.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPParamAddress.h"
#include "model/XHardwareDefinitions.h"
#include "model/XTypeIdentifiers.h"
#include "XDesignPricing.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    using Manager = XDefinitionLibraryManager;
    using Module = XDSPModuleDefinition;
    using namespace XDesignPricing;

    /** The module editor panels the product ships, by the module NAME between
        "Tavrin_" and "_xml". The shipped set has one more, whose name carries
        an outside brand (leftOutPanel): no module takes it. */
    const juce::StringArray shippedPanels {
        "ACardIn0", "ACardOu0", "ADCNG__0", "AEC48_20", "AFS____0", "AGC____0", "AGEQCAL0", "AGEQ___0", "AND____0",
        "APF1___0", "APF2___0", "CANEC480", "CAUDCV_0", "CCardIn0", "CFADER_0", "CINVERT0", "CLn_Log0", "CLog_Ln0",
        "CMETER_0", "CRAMP__0", "CRDET__0", "CSCALE_0", "CTHDET_0", "CTOLOG_0", "Comp___0", "D100ms_0", "D10ms__0",
        "D1s____0", "D2s____0", "D500ms_0", "D50ms__0", "DCardIn0", "DCardOu0", "DEQ____0", "DraTrig0", "Ducker_0",
        "Expand_0", "FaderM_0", "GAINSAM0", "GATEAM_0", "GEQ____0", "HPF24__0", "HPF48__0", "HSF____0", "InAnlg_0",
        "InLog__0", "InNet__0", "LCOUNT_0", "LCardIn0", "LCardOu0", "LDECODE0", "LDELAYH0", "LDELAY_0", "LDEMUX_0",
        "LENCODE0", "LLATCH_0", "LMETER_0", "LMOHOLD0", "LMOMENT0", "LMUX___0", "LOGMUTE0", "LOGTOC_0", "LPF24__0",
        "LPF48__0", "LRADIO_0", "LSF____0", "LSMGT__0", "LSTATE_0", "LTCardO0", "LcrMix_0", "LcrPan_0", "Level__0",
        "Limit__0", "LrMix__0", "LrPan__0", "MM_IOP_0", "MatrixM0", "MuteM__0", "Mute___0", "NAND___0", "NG_____0",
        "NOR____0", "NOT____0", "NoiseM_0", "NoiseS_0", "OR_____0", "OutAnlg0", "OutLog_0", "OutNet_0", "OutSel_0",
        "PEQ____0", "Pink___0", "Pol____0", "PriSel_0", "RMSMtr_0", "ROOM_C_0", "Router_0", "SCComp_0",
        "SCExp__0", "SPLCS__0", "SPLGS__0", "SRFFP__0", "SRFF___0", "Sine___0", "SoloM__0", "Summer_0", "Sweep__0",
        "TFF____0", "THDA___0", "THDF___0", "Trim___0", "VCA____0", "White__0", "XNOR___0", "XOR____0",
    };

    constexpr const char* leftOutPanel = "DOLBYIN0";

    /** Every processing module: identifier, NAME and CAT1. */
    struct Entry { int id; const char* name; const char* category; };

    // Most tests below walk this table, so a new processing module gets these checks once it has a
    // row here. Names must be unique, and a category that is new must also be added to the set the
    // first test expects. The rows are grouped by category, not sorted by identifier.
    const Entry processing[] = {
        { 1, "PEQ____0", "EQUALIZERS" },    { 2, "GEQ____0", "EQUALIZERS" },    { 5, "DEQ____0", "EQUALIZERS" },
        { 6, "HPF24__0", "FILTERS" },       { 7, "HPF48__0", "FILTERS" },       { 8, "LPF24__0", "FILTERS" },
        { 9, "LPF48__0", "FILTERS" },       { 10, "HSF____0", "FILTERS" },      { 11, "LSF____0", "FILTERS" },
        { 12, "APF1___0", "FILTERS" },      { 13, "APF2___0", "FILTERS" },      { 65, "FIR____0", "FILTERS" },
        { 66, "FIRCoef0", "FILTERS" },
        { 14, "Comp___0", "DYNAMICS" },     { 15, "Limit__0", "DYNAMICS" },     { 16, "NG_____0", "DYNAMICS" },
        { 17, "GATEAM_0", "DYNAMICS" },     { 18, "Expand_0", "DYNAMICS" },     { 19, "SCComp_0", "DYNAMICS" },
        { 20, "SCExp__0", "DYNAMICS" },     { 21, "Ducker_0", "DYNAMICS" },     { 22, "AGC____0", "DYNAMICS" },
        { 1001, "D10ms__0", "DELAYS" },     { 1002, "D50ms__0", "DELAYS" },     { 1003, "D100ms_0", "DELAYS" },
        { 1004, "D500ms_0", "DELAYS" },     { 1005, "D1s____0", "DELAYS" },     { 1006, "D2s____0", "DELAYS" },
        { 23, "MatrixM0", "MIXERS" },       { 24, "MuteM__0", "MIXERS" },       { 25, "SoloM__0", "MIXERS" },
        { 26, "FaderM_0", "MIXERS" },       { 27, "LrMix__0", "MIXERS" },       { 28, "LcrMix_0", "MIXERS" },
        { 29, "LrPan__0", "MIXERS" },       { 30, "LcrPan_0", "MIXERS" },       { 31, "Summer_0", "MIXERS" },
        { 32, "Router_0", "MIXERS" },       { 33, "OutSel_0", "MIXERS" },       { 34, "PriSel_0", "MIXERS" },
        { 35, "Sine___0", "GENERATORS" },   { 36, "Pink___0", "GENERATORS" },   { 39, "White__0", "GENERATORS" },
        { 41, "Sweep__0", "GENERATORS" },
        { 42, "Trim___0", "SIGNALS" },      { 51, "Mute___0", "SIGNALS" },      { 53, "Pol____0", "SIGNALS" },
        { 54, "VCA____0", "SIGNALS" },      { 55, "Level__0", "AUDIO_METERS" }, { 56, "RMSMtr_0", "AUDIO_METERS" },
        { 512, "AND____0", "LOGICS" },      { 513, "OR_____0", "LOGICS" },      { 514, "NOT____0", "LOGICS" },
        { 515, "NAND___0", "LOGICS" },      { 516, "NOR____0", "LOGICS" },      { 517, "XOR____0", "LOGICS" },
        { 518, "XNOR___0", "LOGICS" },      { 519, "SRFF___0", "LOGICS" },      { 520, "TFF____0", "LOGICS" },
        { 521, "LLATCH_0", "LOGICS" },      { 522, "LDELAY_0", "LOGICS" },      { 523, "LCOUNT_0", "LOGICS" },
        { 525, "LOGTOC_0", "LOGICS" },      { 526, "CTOLOG_0", "LOGICS" },      { 527, "SRFFP__0", "LOGICS" },
        { 125, "ROOM_C_0", "SPECIAL_PURPOSE" },
    };

    /** The fixed CPU, hardware and system modules: edited on device pages. */
    const std::set<int> fixedModules { 65516, 65517, 65528, 65529, 65530, 65531 };

    constexpr const char* compactProcessor = "HALVORAN_DSP";
    const juce::StringArray rackProcessors { "DRAVIK_DSP_1C", "DRAVIK_DSP_2C" };

    // These are the codes XgetDuplicatePolicy returns for MODULE, CHANNEL, AUX, AUX_CHNL0 and
    // CHANNEL_AUX. 0 means that no policy was recognised.
    constexpr int policyModule = 1, policyChannel = 2, policyAux = 3, policyAuxChannel0 = 4, policyChannelAux = 5;

    /** The DSP module a processing entry names, from the process's manager. */
    const Module* find (int id)
    {
        // The cast gives null both for an unknown identifier and for a definition that is not a
        // DSP module, so one null check covers both cases.
        return dynamic_cast<const Module*> (Manager::XgetInstance().XgetDefinition (id));
    }

    // The number is the parameter's identifier, as XgetParameterIDs lists it, and not a position
    // in that list. The result is null when the module has no such parameter, which one test uses
    // to show that module 65 lacks parameter 6.
    const XDSPParameterDefinition* parameterOf (const Module& module, int id)
    {
        return dynamic_cast<const XDSPParameterDefinition*> (module.xfindParameterDefinitionByIndex (id));
    }

    /** The families a module may run in: 0 when the compact processor may
        take it, 1 when a rack processor may. */
    std::vector<int> familiesOf (const Module& module)
    {
        std::vector<int> families;

        if (module.xisProcessorAllowed (compactProcessor))
            families.push_back (compactFamily);

        for (const auto& rack : rackProcessors)
        {
            if (module.xisProcessorAllowed (rack))
            {
                families.push_back (rackFamily);
                // One permitted rack processor is enough. Without the break a module allowed on
                // both would list the rack family twice, and the test of shared groups would count
                // it as two members.
                break;
            }
        }

        return families;
    }

    /** The choices a module instance may take for a count: the list, or the
        one value an instance keeps when the list is empty. */
    juce::Array<int> choicesOf (const juce::Array<int>& list)
    {
        // The single 0 keeps nested loops over the choices running: an empty list would skip the
        // body, and the module would pass without having been priced.
        return list.isEmpty() ? juce::Array<int> { 0 } : list;
    }

    /** The address of a parameter's first value: channel 255 for the values
        kept once per module or per auxiliary index, 0 otherwise. */
    juce::uint32 firstAddressOf (const XDSPParameterDefinition& parameter)
    {
        // The channel sits in bits 16 to 23 and the parameter in the lowest byte, so parameter 6
        // of module type 0, kept once per module, gets 0x00FF0006. The auxiliary index is not set
        // here and stays as a new address has it.
        XDSPParamAddress address;
        const auto policy = parameter.XgetDuplicatePolicy();
        address.setModuleType (parameter.XgetModuleType());
        address.setChannel (policy == policyModule || policy == policyAux ? 255 : 0);
        address.setParameter ((juce::uint8) parameter.XgetID());
        return address.getPackedAddress();
    }

    /** Whether the embedded resources hold the editor panel of the module NAME. */
    bool hasPanel (const juce::String& name)
    {
        // The call needs somewhere to put the size, but only the pointer decides the answer. The
        // name is built within the call expression, so the temporary string outlives the use of
        // its raw pointer.
        int size = 0;
        return XEmbeddedResources::XgetNamedResource (("Tavrin_" + name + "_xml").toRawUTF8(), size) != nullptr;
    }

    /** Whether the component library's DSP tree shows the module: not hidden,
        no HIDDEN category, not obsolete. */
    bool isOfferedInTheTree (const Module& module)
    {
        return ! module.XisHidden() && module.XgetCategory1() != "HIDDEN" && module.XgetCategory2() != "HIDDEN"
            && ! module.XisObsolete();
    }

    // GoogleTest builds a new fixture for each test, so the definitions object is created before
    // the test body runs and destroyed after it. Pointers from find should not be kept beyond the
    // test.
    class ProcessingModuleCatalogue : public ::testing::Test
    {
    protected:
        XScopedShippedDefinitions definitions;
    };
}

TEST_F (ProcessingModuleCatalogue, ProcessingModulesTakeProcessingIdentifiersAndTheirNames)
{
    ASSERT_TRUE (definitions.isLoaded());
    // Sets drop duplicates, so comparing the number of names with the number of rows at the end
    // proves that no two rows share a name.
    std::set<juce::String> names, categories;

    for (const auto& entry : processing)
    {
        const auto* module = find (entry.id);
        ASSERT_NE (module, nullptr) << entry.name;
        EXPECT_EQ (module->XgetName(), entry.name) << entry.id;
        EXPECT_EQ (module->XgetCategory1(), entry.category) << entry.name;
        EXPECT_TRUE (module->XgetDescription().isNotEmpty()) << entry.name;
        EXPECT_FALSE (module->XisHidden()) << entry.name;
        names.insert (module->XgetName());
        categories.insert (module->XgetCategory1());

        // A processing module: the factory builds the compilable module and
        // shows it as a module, not as an IO module or a card.
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (entry.id);
        // The row is asserted before use because the next checks read its fields.
        ASSERT_NE (row, nullptr) << entry.name;
        EXPECT_EQ (juce::String (row->className), "XDSPCompilableComponent") << entry.name;
        EXPECT_EQ (row->guiTypeID, 500000) << entry.name;
        EXPECT_FALSE (module->XisPhysicalIO()) << entry.name;
    }

    EXPECT_EQ (names.size(), std::size (processing));
    EXPECT_EQ (categories, (std::set<juce::String> { "SIGNALS", "AUDIO_METERS", "DELAYS", "EQUALIZERS", "FILTERS", "MIXERS",
                                                     "DYNAMICS", "GENERATORS", "LOGICS", "SPECIAL_PURPOSE" }));
}

TEST_F (ProcessingModuleCatalogue, EveryModuleNamesAShippedPanelOrOneDrawnBeyondThem)
{
    ASSERT_TRUE (definitions.isLoaded());
    auto& manager = Manager::XgetInstance();

    // The FIR modules have no panel of the shipped set; theirs are drawn.
    for (const auto* fir : { "FIR____0", "FIRCoef0" })
    {
        // The FIR modules are missing from the list of shipped panels, so the general check below
        // can pass for them only through an embedded panel. Checking both facts here keeps that
        // reason visible if the list changes.
        EXPECT_FALSE (shippedPanels.contains (fir));
        EXPECT_TRUE (hasPanel (fir)) << fir;
    }

    // This walks what the manager holds and not the table above, so a DSP module that has no row
    // is checked for its panel as well.
    for (auto id : manager.XgetLibraryDefinitionList (Manager::XkindDSP))
    {
        const auto& name = manager.XgetDefinition (id)->XgetName();
        EXPECT_NE (name, leftOutPanel) << id;

        if (fixedModules.count (id) == 0)
        {
            EXPECT_TRUE (shippedPanels.contains (name) || hasPanel (name)) << name << " has neither a shipped panel nor a drawn one";
        }
    }
}

TEST_F (ProcessingModuleCatalogue, EqualizerAndFilterValuesSitWhereTheGraphControlReachesThem)
{
    ASSERT_TRUE (definitions.isLoaded());

    // Graph curve kinds and the parameters they draw (0 gain, 1 frequency,
    // 2 bandwidth, 3 bypass, 4 slope, 5 filter type, 6 angle); band values
    // lie under channel 255 and auxiliary index b for band b.
    struct Curve { int id; juce::Array<int> parameters; bool perBand; juce::Array<int> bands; };
    // Columns are the module, the parameters its curve draws, whether values are kept per band,
    // and the band counts offered. The graphic equalizer, module 2, draws just gain and bypass,
    // and offers 10, 15 or 31 bands. Modules without bands have an empty list.
    const Curve curves[] = {
        { 1, { 0, 1, 2, 3 }, true, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 2, { 0, 3 }, true, { 10, 15, 31 } },
        { 5, { 0, 1, 2, 3 }, true, { 1, 2, 3, 4 } },
        { 10, { 0, 1, 2, 3 }, false, {} },   { 11, { 0, 1, 2, 3 }, false, {} },
        { 12, { 1, 6, 3 }, false, {} },      { 13, { 1, 2, 3 }, false, {} },
        { 6, { 1, 4, 3, 5 }, false, {} },    { 7, { 1, 4, 3, 5 }, false, {} },
        { 8, { 1, 4, 3, 5 }, false, {} },    { 9, { 1, 4, 3, 5 }, false, {} },
    };

    for (const auto& curve : curves)
    {
        const auto* module = find (curve.id);
        ASSERT_NE (module, nullptr) << curve.id;
        EXPECT_EQ (module->XgetBandCounts(), curve.bands) << module->XgetName();
        EXPECT_EQ (module->XisMultiFrequency(), curve.perBand) << module->XgetName();
        EXPECT_EQ (module->XusesAuxiliaryIndex(), curve.perBand) << module->XgetName();
        EXPECT_TRUE (module->XgetOutputChannelChoices().isEmpty()) << module->XgetName() << ": the bands are the auxiliary index";

        for (auto id : curve.parameters)
        {
            const auto* parameter = parameterOf (*module, id);
            ASSERT_NE (parameter, nullptr) << module->XgetName() << " P" << id;
            // Values per band use the AUX policy and the others the MODULE policy. Both put 255
            // into the channel, which is why the address check below needs no case of its own for
            // bands.
            EXPECT_EQ (parameter->XgetDuplicatePolicy(), curve.perBand ? policyAux : policyModule) << module->XgetName() << " P" << id;
            // The expected address has nothing above the channel byte, so this also requires
            // module type 0. Parameter 5, for example, must lie at 0x00FF0005.
            EXPECT_EQ (firstAddressOf (*parameter), 0x00FF0000u | (juce::uint32) id) << module->XgetName() << " P" << id;
        }
    }

    // Crossover slopes: up to 24 and up to 48 dB/Oct; types 1 to 3.
    for (auto [id, slopes] : { std::pair { 6, 4 }, { 7, 8 }, { 8, 4 }, { 9, 8 } })
    {
        const auto* module = find (id);
        // Four choices up to 24 dB and eight up to 48 dB come to one choice for each 6 dB of
        // slope.
        EXPECT_EQ (parameterOf (*module, 4)->XgetChoiceTexts().size(), slopes) << id;
        EXPECT_EQ (parameterOf (*module, 5)->XgetMinimum(), 1) << id;
        EXPECT_EQ (parameterOf (*module, 5)->XgetMaximum(), 3) << id;
    }
}

TEST_F (ProcessingModuleCatalogue, MetersAreReadFromTheDSPAndKeptOutOfPresets)
{
    ASSERT_TRUE (definitions.isLoaded());

    for (auto [id, name] : { std::pair { 55, "Level" }, { 56, "RMS Level" } })
    {
        const auto* level = parameterOf (*find (id), 0);
        ASSERT_NE (level, nullptr) << id;
        EXPECT_EQ (level->XgetName(), name) << id;
        // Module type 1 marks a value that is read from the device. The loop below relies on the
        // same mark to find the meters of the other modules.
        EXPECT_EQ (level->XgetModuleType(), 1) << id;
        EXPECT_EQ (level->XgetDuplicatePolicy(), policyChannel) << id;
        EXPECT_EQ (level->XgetUnit(), "dB") << id;
    }

    // A value the device only reports has no place in a preset.
    int meters = 0;

    for (const auto& entry : processing)
    {
        const auto* module = find (entry.id);

        for (auto number : module->XgetParameterIDs())
        {
            const auto* parameter = parameterOf (*module, number);

            if (parameter->XgetModuleType() == 1)
            {
                ++meters;
                EXPECT_FALSE (parameter->XisPresettable()) << entry.name << " P" << number;
            }
        }
    }

    // The two level parameters checked above already count as two, so a larger number shows that
    // the loop also met at least one more reported value and did not pass on those two alone.
    EXPECT_GT (meters, 2);
}

TEST_F (ProcessingModuleCatalogue, TheFIRModulesPriceByTheirTablesOnRackProcessorsOnly)
{
    ASSERT_TRUE (definitions.isLoaded());

    for (auto id : { 65, 66 })
    {
        const auto* fir = find (id);
        ASSERT_NE (fir, nullptr) << id;

        // Both modules must offer each band count from 1 to 12, in this order, since the arrays
        // are compared element by element.
        juce::Array<int> bands;

        for (int n = 1; n <= 12; ++n)
            bands.add (n);

        EXPECT_EQ (fir->XgetBandCounts(), bands) << id;
        EXPECT_TRUE (fir->XisMultiFrequency()) << id;

        const auto& rack = fir->XgetCost (rackFamily);
        EXPECT_TRUE (rack.mipsHardCoded && rack.dataMemoryHardCoded && rack.channelOnly) << id;

        // The compact table is all zeros: no compact processor may take it.
        EXPECT_FALSE (fir->xisProcessorAllowed (compactProcessor)) << id;

        for (const auto& name : rackProcessors)
            EXPECT_TRUE (fir->xisProcessorAllowed (name)) << id << " on " << name;

        // The graph's fixed values: high- and low-pass on, their frequencies,
        // one value each per module.
        for (auto [number, valueType] : { std::pair { 0, 1 }, { 1, 1 }, { 3, 0 }, { 4, 0 } })
        {
            // Value type 1 is a boolean and 0 an integer, so parameters 0 and 1 are the switches
            // of the two filters and 3 and 4 their frequencies. The MODULE policy keeps a single
            // value of each, however many bands the module has.
            const auto* parameter = parameterOf (*fir, number);
            ASSERT_NE (parameter, nullptr) << id << " P" << number;
            EXPECT_EQ (parameter->XgetValueType(), valueType) << id << " P" << number;
            EXPECT_EQ (parameter->XgetDuplicatePolicy(), policyModule) << id << " P" << number;
        }
    }

    // The loaded filter adds its coefficient block, the module's value 0x00FF0006.
    const auto* loaded = find (66);
    const auto* block = parameterOf (*loaded, 6);
    ASSERT_NE (block, nullptr);
    // Value type 4 is binary data, which the definition holds as a memory block. Parameter 6 is
    // what tells module 66 from module 65, where the lookup must find nothing.
    EXPECT_EQ (block->XgetValueType(), 4);
    EXPECT_EQ (block->XgetModuleType(), 0);
    EXPECT_EQ (block->XgetDuplicatePolicy(), policyModule);
    EXPECT_EQ (firstAddressOf (*block), 0x00FF0006u);
    EXPECT_EQ (parameterOf (*find (65), 6), nullptr);

    // One channel of 12 bands: the table's last entry; the same at 96 kHz doubles.
    const auto price = priceModule ({ find (65), 1, 0, 12 }, rackFamily, 0);
    // An instance beyond the fixed tables has no price, so the optional is asserted before it is
    // read. The same figure of 131554 MIPS returns in the rack test below, doubled for two
    // channels.
    ASSERT_TRUE (price.has_value());
    EXPECT_EQ (price->mips, 131554);
    EXPECT_EQ (price->memory[0], 4116);
    EXPECT_EQ (price->memory[2], 4102);
}

TEST_F (ProcessingModuleCatalogue, TheRoomCombinerStaysWithinItsTablesInBothFamilies)
{
    ASSERT_TRUE (definitions.isLoaded());
    const auto* room = find (125);
    ASSERT_NE (room, nullptr);
    EXPECT_EQ (room->XgetName(), "ROOM_C_0");
    EXPECT_TRUE (room->XisMultiFrequency());
    // An empty list would turn into the single band count 0 in the loops below, and the real band
    // counts would go unchecked.
    EXPECT_FALSE (room->XgetBandCounts().isEmpty());

    for (auto family : { compactFamily, rackFamily })
    {
        EXPECT_TRUE (room->XgetCost (family).mipsHardCoded) << family;
        EXPECT_TRUE (room->XgetCost (family).dataMemoryHardCoded) << family;

        for (auto inputs : choicesOf (room->XgetInputChannelChoices()))
            for (auto outputs : choicesOf (room->XgetOutputChannelChoices()))
                for (auto bands : choicesOf (room->XgetBandCounts()))
                {
                    // Every combination is tried here, not just the ends of the lists, because the
                    // table position depends on the product of the counts. The product must not
                    // exceed 32, and pricing must find an entry for it.
                    const Instance instance { room, inputs, outputs, bands };
                    EXPECT_LE (channelProduct (instance, family), 32) << inputs << " x " << outputs << " x " << bands;
                    EXPECT_TRUE (priceModule (instance, family, 0).has_value()) << inputs << " x " << outputs << " x " << bands;
                }
    }

    EXPECT_TRUE (room->xisProcessorAllowed (compactProcessor));
    EXPECT_TRUE (room->xisProcessorAllowed ("DRAVIK_DSP_2C"));
}

TEST_F (ProcessingModuleCatalogue, EveryCostAndLimitFeatureIsUsed)
{
    ASSERT_TRUE (definitions.isLoaded());
    auto& manager = Manager::XgetInstance();
    // Maps a feature to the names of the modules that use it. Looking up a feature nobody used
    // creates an empty entry, so the check further down fails with a message instead of missing
    // the key.
    std::map<juce::String, juce::StringArray> users;

    // The members of each shared group, by family and group number.
    std::map<std::pair<int, int>, int> mipsGroups, memoryGroups;

    for (const auto& entry : processing)
    {
        const auto* module = find (entry.id);
        ASSERT_NE (module, nullptr) << entry.name;
        // A module is noted once for a feature, although the call is made again for each family
        // and each parameter.
        const auto use = [&] (bool used, const char* feature) { if (used) users[feature].addIfNotAlreadyThere (entry.name); };

        for (auto family : familiesOf (*module))
        {
            const auto& cost = module->XgetCost (family);

            // Group 0 means that the cost is not shared. A group is counted separately for each
            // family, because the same number in the other family is a different key.
            if (cost.singleMips && cost.singleMipsGroup != 0)
                ++mipsGroups[{ family, cost.singleMipsGroup }];

            // A module counts as a member only if its base for the first memory kind is not zero,
            // so a group number alone is not enough.
            if (cost.singleDataMemoryGroup != 0 && cost.singleDataMemoryBase[0] != 0)
                ++memoryGroups[{ family, cost.singleDataMemoryGroup }];

            // All three conditions must hold for one module: the flag, a limit per core in a
            // family it may run in, and a limit in total.
            use (module->XisLimitedObject() && cost.perCoreLimit != 0 && module->XgetTotalLimit() != 0, "LIMITED_OBJ");
        }

        use (! module->XgetExclusiveModuleIDs().isEmpty(), "EXCLUSIVE_MOD_ID");
        // The attribute is compared as text. Rate 2 is the one the FIR modules refuse in the last
        // test.
        use (module->XgetExcludedSamplingRates() == "2", "EXCLUDED_SAMPLING_RATE 2");
        use (module->XgetSupportedProcessors().isNotEmpty(), "SUPPORTED_PROCESSOR");
        use (module->XisObsolete(), "OBSOLETE");
        use (module->XsupportsConfigurationExport(), "SUPPORT_EXPORT_CONFIG");
        use (module->XusesAuxiliaryIndex(), "IS_USE_AUX");

        for (auto number : module->XgetParameterIDs())
        {
            const auto* parameter = parameterOf (*module, number);
            use (parameter->XgetThirdPartyType() != 0, "THIRD_TYPE");
            use (parameter->XisThirdPartyToggle(), "THIRD_TOGGLE");
            use (parameter->XisThirdPartyIncrement(), "THIRD_INC");
            use (parameter->XgetMiniControlType() != 0, "MINI_CONTROL_TYPE");
            use (parameter->XisValueMapped(), "MAP_STR");
            use (parameter->XgetDuplicatePolicy() == policyAux, "AUX");
            use (parameter->XgetDuplicatePolicy() == policyAuxChannel0, "AUX_CHNL0");
            use (parameter->XgetDuplicatePolicy() == policyChannelAux, "CHANNEL_AUX");
        }
    }

    for (const auto* feature : { "LIMITED_OBJ", "EXCLUSIVE_MOD_ID", "EXCLUDED_SAMPLING_RATE 2",
                                 "SUPPORTED_PROCESSOR", "OBSOLETE", "SUPPORT_EXPORT_CONFIG", "IS_USE_AUX", "THIRD_TYPE",
                                 "THIRD_TOGGLE", "THIRD_INC", "MINI_CONTROL_TYPE", "MAP_STR", "AUX", "AUX_CHNL0", "CHANNEL_AUX" })
        EXPECT_FALSE (users[feature].isEmpty()) << feature << " is used by no processing module";

    // Shared groups, each with members to share among, in both families.
    for (const auto* groups : { &mipsGroups, &memoryGroups })
    {
        // Collects the families that have groups of this kind. Comparing the set at the end fails
        // if shared cycles or shared memory occur in one family only, or in neither.
        std::set<int> families;

        for (const auto& [key, members] : *groups)
        {
            // A group with a single member shares nothing, which points to a wrong group number in
            // one of the modules.
            EXPECT_GE (members, 2) << "group " << key.second << " of family " << key.first << " has one member";
            families.insert (key.first);
        }

        EXPECT_EQ (families, (std::set<int> { compactFamily, rackFamily }));
    }

    // Exclusive modules exclude each other.
    for (const auto& entry : processing)
        for (auto other : find (entry.id)->XgetExclusiveModuleIDs())
        {
            const auto* excluded = find (other);
            ASSERT_NE (excluded, nullptr) << entry.name << " excludes " << other;
            // Exclusion has to be entered on both sides. If module A lists B, then B must list A,
            // so the answer does not depend on which of them is looked at first.
            EXPECT_TRUE (excluded->XgetExclusiveModuleIDs().contains (entry.id)) << entry.name << " and " << other;
        }

    // One superseded module: it loads for old projects and the DSP tree no
    // longer offers it; every other processing module is offered.
    EXPECT_EQ (users["OBSOLETE"], juce::StringArray ({ "SRFFP__0" }));

    for (const auto& entry : processing)
    {
        const auto* module = find (entry.id);
        EXPECT_EQ (isOfferedInTheTree (*module), ! module->XisObsolete()) << entry.name;
    }

    // Obsolete modules stay in the library list, and lookup by name and by identifier must still
    // lead to the same object.
    EXPECT_TRUE (manager.XgetLibraryDefinitionList (Manager::XkindDSP).contains (527));
    EXPECT_EQ (manager.XgetDefinition ("SRFFP__0"), find (527));
}

TEST_F (ProcessingModuleCatalogue, EveryModuleCostsCyclesInEveryFamilyItMayRunIn)
{
    ASSERT_TRUE (definitions.isLoaded());

    for (const auto& entry : processing)
    {
        const auto* module = find (entry.id);
        ASSERT_NE (module, nullptr) << entry.name;
        const auto families = familiesOf (*module);
        // Without a family the loops below would not run, and the module would pass without a
        // price.
        EXPECT_FALSE (families.empty()) << entry.name << " runs nowhere";

        // The smallest and the largest channel counts, every band count.
        const auto ends = [] (const juce::Array<int>& list)
        {
            const auto choices = choicesOf (list);
            // The first and last entries are the smallest and largest only while the lists are in
            // ascending order. A list with one entry gives the same count twice, which just
            // repeats a check.
            return juce::Array<int> { choices.getFirst(), choices.getLast() };
        };

        for (auto family : families)
            for (auto inputs : ends (module->XgetInputChannelChoices()))
                for (auto outputs : ends (module->XgetOutputChannelChoices()))
                    for (auto bands : choicesOf (module->XgetBandCounts()))
                    {
                        const auto price = priceModule ({ module, inputs, outputs, bands }, family, 0);
                        const auto where = juce::String (entry.name) + " in family " + juce::String (family) + " with "
                                         + juce::String (inputs) + " x " + juce::String (outputs) + " x " + juce::String (bands);
                        // The message names the full combination, since the assertion ends the
                        // test at the first instance that cannot be priced.
                        ASSERT_TRUE (price.has_value()) << where << " lies beyond the fixed tables";
                        EXPECT_GT (price->mips, 0) << where;
                    }
    }
}

TEST_F (ProcessingModuleCatalogue, ACompactDesignFitsTheCoreBesideItsSystemShare)
{
    ASSERT_TRUE (definitions.isLoaded());
    auto& manager = Manager::XgetInstance();
    const auto* processor = dynamic_cast<const XDeviceProcessorDefinition*> (manager.XgetDefinition (compactProcessor));
    ASSERT_NE (processor, nullptr);
    // The percentage below depends on this capacity, so a change to the processor's definition
    // shows up here first.
    ASSERT_EQ (processor->XgetMaxMips(), 100000);

    // 16 channels through an 8-band equalizer, a compressor and a 16 x 16
    // matrix, each channel with a level meter of its own.
    std::vector<Instance> design { { find (1), 16, 0, 8 }, { find (14), 16, 0, 0 }, { find (23), 16, 16, 0 } };

    // Sixteen meters of one channel each are sixteen instances, so they are charged separately and
    // not as one module with 16 channels.
    for (int meter = 0; meter < 16; ++meter)
        design.push_back ({ find (55), 1, 0, 0 });

    const auto charge = priceCore (design, compactFamily, 0);
    EXPECT_TRUE (charge.unpriced.isEmpty());
    EXPECT_TRUE (charge.overLimit.isEmpty());
    EXPECT_GT (charge.total.mips, 0);
    // Multiplying both sides avoids the rounding of an integer division. With a capacity of 100000
    // the design may take at most 87000 MIPS.
    EXPECT_LE (charge.total.mips * 100, 87 * processor->XgetMaxMips()) << charge.total.mips << " MIPS";
    // This is a second limit beside the percentage: the design and the reserve of the system
    // together must stay within the core.
    EXPECT_LE (charge.total.mips + baseReserve (compactFamily, processor->XgetMaxMips()), processor->XgetMaxMips());

    // Memory fits as well, Data Mem A beside 64 words for each audio buffer:
    // the device's channels and one per module output channel at most.
    const auto buffers = processor->XgetMaxAudioIO() + processor->XgetMaxNetworkIO() + 16 * 3 + 16;

    for (int kind = 0; kind < numMemoryKinds; ++kind)
    {
        // The design has 16 output channels each for the equalizer, the compressor and the matrix,
        // and 16 for the meters, which makes 64 buffers or 4096 words before the device's own
        // channels are added. Only memory kind 0 pays for buffers.
        const auto capacity = processor->XgetMaxMemory (kind) - (kind == 0 ? 64 * buffers : 0);
        // The buffers alone may exceed the memory, which makes the capacity negative. It then
        // counts as 0, and the design may use none of that kind.
        EXPECT_LE (charge.total.memory[(size_t) kind], std::max (capacity, 0)) << "memory kind " << kind;
    }
}

TEST_F (ProcessingModuleCatalogue, ARackFIROfTwelveBandsOnTwoChannelsFitsOneCore)
{
    ASSERT_TRUE (definitions.isLoaded());

    for (const auto& name : rackProcessors)
    {
        const auto* processor = dynamic_cast<const XDeviceProcessorDefinition*> (Manager::XgetInstance().XgetDefinition (name));
        ASSERT_NE (processor, nullptr) << name;
        ASSERT_EQ (processor->XgetMaxMips(), 400000) << name;

        for (auto id : { 65, 66 })
        {
            const auto charge = priceCore ({ { find (id), 2, 0, 12 } }, rackFamily, 0);
            EXPECT_TRUE (charge.unpriced.isEmpty()) << id;
            // The price grows in step with the channels: two channels cost 2 * 131554 = 263108
            // MIPS, below the 340000 that 85 percent of 400000 allows.
            EXPECT_EQ (charge.total.mips, 2 * 131554) << id;
            EXPECT_LE (charge.total.mips * 100, 85 * processor->XgetMaxMips()) << name << ": " << id;
            EXPECT_LE (charge.total.memory[0], processor->XgetMaxMemory (0)) << id;
            EXPECT_LE (charge.total.memory[2], processor->XgetMaxMemory (2)) << id;

            // One FIR engine a core: a second filter belongs on another core.
            const auto two = priceCore ({ { find (id), 1, 0, 1 }, { find (id), 1, 0, 1 } }, rackFamily, 0);
            // Both instances have one channel and one band, the smallest size, so it is the limit
            // on instances that is reached. The name appears once in the list although two
            // instances share it.
            EXPECT_EQ (two.overLimit, juce::StringArray ({ find (id)->XgetName() })) << id;
        }
    }
}

TEST_F (ProcessingModuleCatalogue, TheProcessManagerAnswersForBandsProcessorsAndRates)
{
    ASSERT_TRUE (definitions.isLoaded());
    auto& manager = Manager::XgetInstance();

    // This test looks modules up by name, where the others mostly go through find and the
    // identifier.
    const auto* geq = dynamic_cast<const Module*> (manager.XgetDefinition ("GEQ____0"));
    ASSERT_NE (geq, nullptr);
    EXPECT_EQ (geq->XgetBandCounts(), juce::Array<int> ({ 10, 15, 31 }));
    EXPECT_EQ (geq->XgetBandCountTexts(), juce::StringArray ({ "10", "15", "31" }));

    for (const auto* name : { "FIR____0", "FIRCoef0" })
    {
        const auto* fir = dynamic_cast<const Module*> (manager.XgetDefinition (name));
        ASSERT_NE (fir, nullptr) << name;
        // The first test of the FIR modules asks the same by identifier. Here the answer must also
        // hold for the module found by its name.
        EXPECT_FALSE (fir->xisProcessorAllowed (compactProcessor)) << name;
        EXPECT_TRUE (fir->xisProcessorAllowed ("DRAVIK_DSP_2C")) << name;
        EXPECT_TRUE (fir->xisProcessorAllowed ("DRAVIK_DSP_1C")) << name;

        EXPECT_TRUE (fir->xisSamplingRateAllowed (0)) << name;
        EXPECT_TRUE (fir->xisSamplingRateAllowed (1)) << name;
        // Rates are given as an index, and index 2 is the one these modules exclude. Indexes 0 and
        // 1 are checked as well, so a module that refused every rate would not pass.
        EXPECT_FALSE (fir->xisSamplingRateAllowed (2)) << name;
    }

    // Every other processing module runs at every rate.
    for (const auto& entry : processing)
    {
        // Modules 65 and 66 are left out because they refuse rate 2, as checked just above.
        if (entry.id != 65 && entry.id != 66)
        {
            EXPECT_TRUE (find (entry.id)->xisSamplingRateAllowed (2)) << entry.name;
        }
    }

    // Delays keep one delay line a channel.
    for (int id = 1001; id <= 1006; ++id)
        EXPECT_EQ (find (id)->XgetDelayCounts(), juce::Array<int> ({ 1 })) << id;
}
