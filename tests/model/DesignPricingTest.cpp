/*
 * Pins the MIPS and memory amounts that XDesignPricing gives modules and cores, for the compact
 * and the rack family and at three rate indices. The module tests write cost elements as XML text,
 * load them into a definition through module(), and compare the result with literal numbers.
 * priceModule prices one module by formula or table; priceCore adds up a list of them, where
 * shared groups and per-core limits come in. The last test calls baseReserve directly.
 */
#include "XDefinitionTestDocuments.h"
#include "XDesignPricing.h"

#include <gtest/gtest.h>

namespace
{
    using namespace XDesignPricing;

    /** A module definition with the given cost elements (and attributes). */
    std::unique_ptr<XDSPModuleDefinition> module (int id, const juce::String& costs, const juce::String& attributes = {})
    {
        const auto element = parseElement ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"M" + juce::String (id) + "\" "
                                           + attributes + ">" + costs + "</DEFINITION>");
        // Unreadable XML and a definition that loads under another ID both end as null, so the
        // tests check the pointer before they use it.
        auto definition = std::make_unique<XDSPModuleDefinition>();
        return element != nullptr && definition->XloadXML (element.get()) == id ? std::move (definition) : nullptr;
    }

    /** The same cost element for both families. */
    juce::String both (const juce::String& attributes)
    {
        return "<DSP_HALVORAN_MIPS " + attributes + "/><DSP_DRAVIK_MIPS " + attributes + "/>";
    }

    std::int64_t mipsOf (const XDSPModuleDefinition& definition, int inputs, int outputs, int bands, int family = rackFamily, int rate = 0)
    {
        // A module without a price becomes -1, which keeps it apart from one that costs 0 MIPS;
        // the compact FIR case below relies on that difference.
        const auto price = priceModule ({ &definition, inputs, outputs, bands }, family, rate);
        return price.has_value() ? price->mips : -1;
    }

    const juce::String fir = both ("CH_ONLY=\"TRUE\" MIPS_HARDCODE=\"TRUE\" DM_HARDCODE=\"TRUE\" MIPS_1_CH=\"4578\" MEM_1_CH=\"147 0 134\"");
    // The formula's 1000 MIPS and 230 words differ from the tabled 12028 and 1178 expected below,
    // so a fall back from table to formula would show.
    const juce::String room = both ("MIPS_HARDCODE=\"TRUE\" DM_HARDCODE=\"TRUE\" MIPS_1_CH=\"1000\" MEM_BASE=\"0 0 600\" MEM_1_CH=\"230\"");
}

TEST (DesignPricing, ChargesTheFirstChannelAndEachFurtherChannelOfTheProduct)
{
    const auto plain = module (1, both ("MIPS_BASE=\"100\" MIPS_1_CH=\"50\" MIPS_ADD_CH=\"20\""));
    const auto channelOnly = module (2, "<DSP_DRAVIK_MIPS CH_ONLY=\"TRUE\" MIPS_BASE=\"100\" MIPS_1_CH=\"50\" MIPS_ADD_CH=\"20\"/>"
                                        "<DSP_HALVORAN_MIPS MIPS_BASE=\"100\" MIPS_1_CH=\"50\" MIPS_ADD_CH=\"20\"/>");
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (channelOnly, nullptr);

    struct Case { const char* name; const XDSPModuleDefinition& definition; int inputs, outputs, bands, family, rate; std::int64_t mips; };
    // Six channels cost 100 + 50 + 5 * 20 = 250, and each step of the rate index doubles that.
    // With CH_ONLY the outputs and bands drop out, leaving 100 + 50 + 2 * 20 = 190. Zero counts
    // are still charged as one channel, 150.
    const Case cases[] = {
        { "3 inputs times 2 outputs", *plain, 3, 2, 0, rackFamily, 0, 250 },
        { "the same at 96 kHz", *plain, 3, 2, 0, rackFamily, 1, 500 },
        { "the same at 192 kHz", *plain, 3, 2, 0, rackFamily, 2, 1000 },
        { "inputs only, for that family", *channelOnly, 3, 2, 4, rackFamily, 0, 190 },
        { "the other family multiplies", *channelOnly, 3, 2, 0, compactFamily, 0, 250 },
        { "bands count as channels", *plain, 2, 0, 4, rackFamily, 0, 100 + 50 + 7 * 20 },
        { "one output does not multiply", *plain, 3, 1, 1, rackFamily, 0, 190 },
        { "one channel, one band", *plain, 1, 1, 1, rackFamily, 0, 150 },
        { "no channels at all", *plain, 0, 0, 0, rackFamily, 0, 150 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (mipsOf (c.definition, c.inputs, c.outputs, c.bands, c.family, c.rate), c.mips) << c.name;
}

TEST (DesignPricing, RoundsMemoryUpToEvenWordsAndScalesOnlyExternalMemory)
{
    const auto definition = module (1, both ("MEM_BASE=\"1 0 0 0 0 0 1\" MEM_1_CH=\"100 0 0 0 0 0 100\" MEM_ADD_CH=\"46 0 0 0 0 0 46\""));
    ASSERT_NE (definition, nullptr);

    // Two inputs need 1 + 100 + 46 = 147 words, an odd sum that must come out as 148.
    const auto once = priceModule ({ definition.get(), 2, 0, 0 }, rackFamily, 0);
    ASSERT_TRUE (once.has_value());
    EXPECT_EQ (once->memory[0], 148);
    EXPECT_EQ (once->memory[6], 148);

    const auto doubled = priceModule ({ definition.get(), 2, 0, 0 }, rackFamily, 1);
    ASSERT_TRUE (doubled.has_value());
    EXPECT_EQ (doubled->memory[0], 148) << "only External Mem follows the rate";
    // Doubling comes before the rounding: 147 * 2 = 294 is already even, whereas rounding first
    // would give 148 * 2 = 296.
    EXPECT_EQ (doubled->memory[6], 294);
}

TEST (DesignPricing, TheFIRAndRoomCombinerTablesPriceTheirModules)
{
    const auto designed = module (65, fir);
    const auto combiner = module (125, room);
    // The same elements as module 65 under an ID without a table: with two channels and two bands
    // it gets no price, rather than the formula's.
    const auto other = module (7, fir);
    ASSERT_NE (designed, nullptr);
    ASSERT_NE (combiner, nullptr);
    ASSERT_NE (other, nullptr);

    // Per channel by band count; inputs only.
    const auto twelve = priceModule ({ designed.get(), 2, 0, 12 }, rackFamily, 0);
    ASSERT_TRUE (twelve.has_value());
    EXPECT_EQ (twelve->mips, 2 * 131554);
    EXPECT_EQ (twelve->memory[0], 2 * 4115 + 0);
    EXPECT_EQ (twelve->memory[2], 2 * 4102);
    EXPECT_EQ (mipsOf (*designed, 3, 0, 7), 3 * 33250);
    EXPECT_EQ (mipsOf (*designed, 1, 0, 12, rackFamily, 1), 2 * 131554) << "tabled MIPS still follow the rate";
    EXPECT_EQ (mipsOf (*designed, 2, 0, 12, compactFamily), 0) << "the table has nothing for the compact family";
    EXPECT_EQ (mipsOf (*designed, 1, 0, 1), 4578) << "one channel and one band take the formula";
    EXPECT_EQ (mipsOf (*designed, 1, 0, 13), -1) << "13 bands lie beyond the table";

    const auto firOne = priceModule ({ designed.get(), 1, 0, 1 }, rackFamily, 0);
    ASSERT_TRUE (firOne.has_value());
    EXPECT_EQ (firOne->memory[0], 148);

    // By channel product, used as it stands.
    EXPECT_EQ (mipsOf (*combiner, 8, 0, 4), 170400);
    // The table is entered with inputs times bands: 8 and 4 look up 32 channels, while 3 and 11
    // make 33 and find nothing.
    EXPECT_EQ (mipsOf (*combiner, 8, 0, 4, compactFamily), 172200);
    EXPECT_EQ (mipsOf (*combiner, 2, 0, 1), 12028);
    EXPECT_EQ (mipsOf (*combiner, 3, 0, 11), -1) << "33 channels lie beyond the table";

    const auto rooms = priceModule ({ combiner.get(), 4, 0, 2 }, compactFamily, 0);
    ASSERT_TRUE (rooms.has_value());
    EXPECT_EQ (rooms->memory[0], 1178) << "Data Mem A from the table";
    EXPECT_EQ (rooms->memory[2], 600) << "Program Mem A from the formula";

    EXPECT_EQ (mipsOf (*other, 2, 0, 2), -1) << "no table prices module 7";
}

TEST (DesignPricing, SharedGroupsArePaidOncePerCore)
{
    const auto first = module (1, both ("SINGLE_MIPS=\"TRUE\" SINGLE_MIPS_GROUP=\"55\" MIPS_1_CH=\"300\" "
                                        "SINGLE_DM_GROUP=\"2\" SINGLE_DM_BASE=\"512 0 0 0 0 0 8\" MEM_1_CH=\"10 4 0 0 0 0 2\""));
    // Both modules belong to MIPS group 55 but their MIPS differ, which shows who pays: the first
    // in the list, so 300 rather than 200 or 500.
    const auto second = module (2, both ("SINGLE_MIPS=\"TRUE\" SINGLE_MIPS_GROUP=\"55\" MIPS_1_CH=\"200\" "
                                         "SINGLE_DM_GROUP=\"2\" SINGLE_DM_BASE=\"512 0 0 0 0 0 8\" MEM_1_CH=\"10 4 0 0 0 0 2\""));
    const auto unmarked = module (3, both ("SINGLE_DM_GROUP=\"3\" SINGLE_DM_BASE=\"0 0 0 0 0 0 8\" MEM_1_CH=\"10\""));
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_NE (unmarked, nullptr);

    const auto core = priceCore ({ { first.get() }, { second.get() } }, compactFamily, 0);
    EXPECT_EQ (core.total.mips, 300) << "the second module of group 55 costs no MIPS";
    EXPECT_EQ (core.total.memory[0], 512) << "the group's base once, in place of the modules' own";
    EXPECT_EQ (core.total.memory[1], 8) << "kinds the base leaves at 0 keep their amounts";
    EXPECT_EQ (core.total.memory[6], 8);

    // On different cores both are charged.
    EXPECT_EQ (priceCore ({ { second.get() } }, compactFamily, 0).total.mips, 200);

    // A base without Data Mem A never marks its group paid.
    const auto twice = priceCore ({ { unmarked.get() }, { unmarked.get() } }, rackFamily, 0);
    // Both copies pay the base, 8 + 8 = 16, and each keeps its own 10 words in place 0.
    EXPECT_EQ (twice.total.memory[6], 16);
    EXPECT_EQ (twice.total.memory[0], 20);
}

TEST (DesignPricing, NamesModulesBeyondTheirPerCoreLimitOrBeyondTheTables)
{
    const auto limited = module (65, "<DSP_DRAVIK_MIPS PER_CORE_LIMIT=\"1\" MIPS_1_CH=\"10\"/>", "LIMITED_OBJ=\"TRUE\"");
    const auto unlimited = module (66, "<DSP_DRAVIK_MIPS PER_CORE_LIMIT=\"1\" MIPS_1_CH=\"10\"/>");
    const auto tabled = module (125, room);
    ASSERT_NE (limited, nullptr);
    ASSERT_NE (unlimited, nullptr);
    ASSERT_NE (tabled, nullptr);

    // Module 125 asks for 8 * 8 = 64 channels, past its table, so it is listed as unpriced and
    // adds nothing. The other four add 10 MIPS each, including the two that break their limit, and
    // M65 is named once although it occurs twice.
    const auto core = priceCore ({ { limited.get() }, { limited.get() }, { unlimited.get() }, { unlimited.get() },
                                   { tabled.get(), 8, 0, 8 } }, rackFamily, 0);
    EXPECT_EQ (core.overLimit, juce::StringArray ({ "M65" })) << "a limit counts only with LIMITED_OBJ";
    EXPECT_EQ (core.unpriced, juce::StringArray ({ "M125" }));
    EXPECT_EQ (core.total.mips, 40);
}

TEST (DesignPricing, CoresKeepTheirSystemShare)
{
    // The compact share is 12999 and not 13000, so a calculation that rounds differently fails
    // here. The rack share is exactly 15 percent, and a number that is neither family reserves
    // nothing.
    EXPECT_EQ (baseReserve (compactFamily, 100000), 12999);
    EXPECT_EQ (baseReserve (rackFamily, 400000), 60000);
    EXPECT_EQ (baseReserve (2, 400000), 0);
}
