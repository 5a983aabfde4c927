/*
 * Checks a netlist image of fixed size for a single core and the way back from a parameter index
 * to a full parameter identifier. Six parallel tables hold the parts of each parameter, and one
 * index reads the same row in all of them. Module names are found in another way: position n of
 * the permanent-ID array belongs to position n of the name table, and XsetNetlistSize rebuilds the
 * lookup from both. IDs, names and module count must therefore be in place before that call, and
 * name lookups come after it.
 */
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPTavrinParameterID.h"

#include "foundation/XLog.h"
#include "XNetlistTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Needs more than 32 bits, so an ID cut down on its way through the header would fail the
    // comparisons.
    constexpr juce::uint64 deviceKey = 0x0F000000C0A80105ull;

    XDSPHalvoranNetlist::Ptr makeCompact()
    {
        XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
        netlist->XinitializeNetlistHeader (deviceKey, 1);
        return netlist;
    }

    // One parameter: an entry in each of the six tables.
    void addParameter (XDSPHalvoranNetlist& netlist, juce::uint16 module, juce::uint16 channel, juce::uint16 aux,
                       juce::uint16 number, juce::uint8 type, juce::int32 defaultValue)
    {
        // Every table has its own write position. Leaving one out would shift its later entries
        // against the other five, and an index would then mix parts of different parameters.
        netlist.XaddParamModuleNumber (module);
        netlist.XaddParamChannel (channel);
        netlist.XaddParamAux (aux);
        netlist.XaddParamNumber (number);
        netlist.XaddParamModType (type);
        netlist.XaddParamDefaultValue (defaultValue);
    }
}

//==============================================================================
TEST (DSPHalvoranNetlist, OneCoreFillsAWholeBufferOf65536Bytes)
{
    auto compact = makeCompact();

    EXPECT_EQ (compact->getBufferSize(), 65536u);
    // The size is that of the whole buffer from the start, as the tables sit at fixed offsets;
    // adding entries does not make it grow.
    EXPECT_EQ (compact->getNetlistSize(), 65536u);
    EXPECT_EQ (compact->getHeaderAreaSize(), 4096u);
    EXPECT_EQ (compact->getMaxModulesPerCore(), 512u);
    EXPECT_EQ (netlistBytes (*compact, 4096, 16), std::vector<juce::uint8> (16, 0xff)) << "the tables keep the fill";

    // Both sides of the allowed value 1 are tried. The capture is created inside the loop, so each
    // pass sees just its own line.
    for (juce::uint32 cores : { 0u, 2u })
    {
        XLogCapture log (XUtility::XlogError);
        compact->XinitializeNetlistHeader (1, cores);
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPHalvoranNetlist::XinitializeNetlistHeader: number of core must be 1"))
            << cores << " cores";
        EXPECT_EQ (compact->getDeviceID(), deviceKey) << cores << " cores";
        EXPECT_EQ (compact->getCoreCount(), 1u) << cores << " cores";
    }
}

TEST (DSPHalvoranNetlist, EachParameterTableTakes4094EntriesBigEndian)
{
    // Wrapping the add call in a function lets one loop run the same limits over tables with
    // different value types and entry widths.
    struct Case
    {
        const char* name;
        std::function<bool (XDSPHalvoranNetlist&, int)> add;
        juce::uint32 table;
        size_t entryBytes;
        std::vector<juce::uint8> firstEntry;
    };

    // The two-byte tables lie 0x2000 bytes apart, which is room for 4096 entries, of which 4094
    // are accepted. The starting values have distinct bytes to show the order: 0x0102 must be
    // stored as 1, 2 and -2 as ff, ff, ff, fe. The casts let later values wrap, which does no harm
    // because only the first entry is compared.
    const Case cases[] =
    {
        { "module number",    [] (auto& n, int i) { return n.XaddParamModuleNumber ((juce::uint16) (0x0102 + i)); }, 0x1000, 2, { 1, 2 } },
        { "channel",          [] (auto& n, int i) { return n.XaddParamChannel ((juce::uint16) (0x0102 + i)); },      0x3000, 2, { 1, 2 } },
        { "aux",              [] (auto& n, int i) { return n.XaddParamAux ((juce::uint16) (0x0102 + i)); },          0x5000, 2, { 1, 2 } },
        { "parameter number", [] (auto& n, int i) { return n.XaddParamNumber ((juce::uint16) (0x0102 + i)); },       0x7000, 2, { 1, 2 } },
        { "module type",      [] (auto& n, int i) { return n.XaddParamModType ((juce::uint8) (0x02 + i)); },         0x9000, 1, { 2 } },
        { "default value",    [] (auto& n, int i) { return n.XaddParamDefaultValue (-2 - i); },                      0xA000, 4, { 0xff, 0xff, 0xff, 0xfe } },
    };

    for (const auto& c : cases)
    {
        auto compact = makeCompact();

        for (int i = 0; i < 4094; ++i)
            ASSERT_TRUE (c.add (*compact, i)) << c.name << ", entry " << i;

        EXPECT_FALSE (c.add (*compact, 0)) << c.name << ": the 4095th entry";
        EXPECT_EQ (netlistBytes (*compact, c.table, c.entryBytes), c.firstEntry) << c.name;
        // Entry 4094 would start here, at 8188 bytes into a two-byte table. It must still hold the
        // 0xff fill after the refused call.
        EXPECT_EQ (netlistBytes (*compact, c.table + 4094 * (juce::uint32) c.entryBytes, c.entryBytes),
                   std::vector<juce::uint8> (c.entryBytes, 0xff)) << c.name << ": nothing past the last entry";
    }

    // Without a header there is no buffer, so adding an entry has to return false instead of
    // writing.
    XDSPHalvoranNetlist uninitialised;
    EXPECT_FALSE (uninitialised.XaddParamModuleNumber (1));
    EXPECT_FALSE (uninitialised.XaddModuleName ("A"));
}

TEST (DSPHalvoranNetlist, ModuleNamesTakeEightBytesEachUpTo512)
{
    auto compact = makeCompact();

    ASSERT_TRUE (compact->XaddModuleName ("GAIN_1"));
    ASSERT_TRUE (compact->XaddModuleName ("PARAMETRIC_EQ_12"));
    // GAIN_1 is padded with two zero bytes. The longer name is cut to eight characters and has no
    // zero byte after it, so a reader has to stop at eight.
    EXPECT_EQ (asString (netlistBytes (*compact, 0xE000, 16)), std::string ("GAIN_1\0\0PARAMETR", 16));

    // Two names are in already, hence the start at 2. 512 names of 8 bytes take 4096 bytes and end
    // exactly at 0xF000, where the next section begins.
    for (int i = 2; i < 512; ++i)
        ASSERT_TRUE (compact->XaddModuleName ("M" + juce::String (i))) << "name " << i;

    EXPECT_FALSE (compact->XaddModuleName ("LAST")) << "the 513th name";
    EXPECT_EQ (netlistBytes (*compact, 0xF000, 8), std::vector<juce::uint8> (8, 0xff)) << "the network section untouched";
}

//==============================================================================
TEST (DSPHalvoranNetlist, AnIndexBeyondTheTablesIsLoggedWithTheModuleCount)
{
    auto compact = makeCompact();
    compact->XsetHeaderNumOfModule (0, 2);
    compact->XsetNetlistSize (compact->getNetlistSize());

    XDSPTavrinParameterID id;

    // 4093 is the last valid index, so 4094 and -1 are the first ones outside on either side. The
    // 2 in the expected text is the module count set above, not a limit on the index.
    for (int index : { 4094, -1 })
    {
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (compact->XobtainParamIDFromIndex (index, id));
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPHalvoranNetlist->XobtainParamIDFromIndex: Index out of range."
                                                         " Max number of module:2 index:" + juce::String (index)));
    }

    // Added after XsetNetlistSize and still found at index 0, so the parameter tables are read at
    // the time of the lookup and need no rebuild.
    addParameter (*compact, 3, 0, 0, 1, 2, 0);
    XLogCapture log (XUtility::XlogDebug);
    EXPECT_TRUE (compact->XobtainParamIDFromIndex (0, id));
    EXPECT_FALSE (compact->XobtainParamIDFromIndex (1, id)) << "index 1 is free";
    EXPECT_FALSE (compact->XobtainParamIDFromIndex (4093, id)) << "the last index is free";
    EXPECT_TRUE (log.getMessages().isEmpty()) << "a free index is no error";
}

TEST (DSPHalvoranNetlist, AFilledIndexNamesItsParameter)
{
    auto compact = makeCompact();
    // Channel, aux and number are stored with 16 bits, but the identifier takes their low bytes:
    // 0x0105 gives 5, 0x0200 gives 0 and 0x0307 gives 7. The type 200 must come back unsigned.
    addParameter (*compact, 12, 0x0105, 0x0200, 0x0307, 200, -6);
    addParameter (*compact, 40, 1, 2, 3, 4, 5);

    compact->XsetHeaderNumOfModule (0, 1);
    // Permanent ID 12 and the name GAIN_1 are both the first entry of their arrays, and this
    // shared position ties the name to module 12.
    compact->XaddPermID (12);
    compact->XaddDynamicID (0);
    compact->XaddModuleName ("GAIN_1");
    // The size is passed back unchanged; the call is made for the rebuild of the name lookup.
    compact->XsetNetlistSize (compact->getNetlistSize());

    XDSPTavrinParameterID id;
    ASSERT_TRUE (compact->XobtainParamIDFromIndex (0, id));

    EXPECT_EQ (id.XgetDeviceID(), deviceKey);
    EXPECT_EQ (id.XgetComponentID(), 12);
    EXPECT_EQ (id.XgetModType(), 200);
    EXPECT_EQ (id.XgetChannelID(), 5) << "the low byte";
    EXPECT_EQ (id.XgetAuxID(), 0);
    EXPECT_EQ (id.XgetParamID(), 7);
    EXPECT_EQ (id.XgetModuleName(), "GAIN_1");

    // The same fields set by hand give the key to compare with. A filled identifier that still
    // cached the key of its empty state would differ.
    XDSPTavrinParameterID expected;
    expected.XsetDeviceID (deviceKey);
    expected.XsetComponentID (12);
    expected.XsetModuleName ("GAIN_1");
    expected.XsetModType (200);
    expected.XsetChannelID (5);
    expected.XsetParamID (7);
    EXPECT_EQ (id.XgetCachedUniqueKey(), expected.XgetUniqueKey()) << "the key is computed from the new fields";

    // Module 40 has no name in the table: the identifier keeps the name it had.
    ASSERT_TRUE (compact->XobtainParamIDFromIndex (1, id));
    EXPECT_EQ (id.XgetComponentID(), 40);
    EXPECT_EQ (id.XgetModuleName(), "GAIN_1");
}

TEST (DSPHalvoranNetlist, TheRebuildKeepsTheFirstNameOfARepeatedModule)
{
    auto compact = makeCompact();

    // Module 12 stands at positions 0 and 2, so FIRST and SECOND both claim it, and the earlier
    // position has to win.
    for (juce::uint16 permanentID : { 12, 13, 12 })
        compact->XaddPermID (permanentID);

    for (const char* name : { "FIRST", "OTHER", "SECOND" })
        compact->XaddModuleName (name);

    compact->XsetHeaderNumOfModule (0, 3);
    compact->XsetNetlistSize (compact->getNetlistSize());

    EXPECT_EQ (compact->getModuleNameFor (12), "FIRST");
    EXPECT_EQ (compact->getModuleNameFor (13), "OTHER");
    EXPECT_EQ (compact->getModuleNameFor (14), "");
    EXPECT_EQ (compact->getNetlistSize(), 65536u);

    // With a count of 0 the scan still covers positions 0 to 2, and module 13 at position 1 is
    // among them.
    compact->XsetHeaderNumOfModule (0, 0);
    compact->XsetNetlistSize (compact->getNetlistSize());
    EXPECT_EQ (compact->getModuleNameFor (13), "OTHER") << "the three entries after the count are still scanned";
}
