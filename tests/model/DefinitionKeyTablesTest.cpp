/*
 * Checks fixed tables of key texts by comparing chosen entries with literal strings. The
 * connectivity table is flat, so its tests tie a position to a group, type and direction through
 * XgetConnectivityKeyIndex and back to the text stored there. The numbered tables are probed near
 * their ends, because some texts count from one and others from zero while array positions start
 * at zero. The tests share no state and can run in any order.
 */
#include "model/XDefinitionKeyTables.h"

#include <gtest/gtest.h>

using namespace XDefinitionKeys;

TEST (DefinitionKeyTables, ConnectivityKeysSitAtSixtyGroupsThreeTypesOneDirection)
{
    const auto& keys = XgetConnectivityKeys();

    // The position is group * 60 + type * 3 + direction, so G_1_T_4_OUT is 60 + 12 + 1 = 73.
    const std::pair<int, const char*> cases[] =
    {
        { 0, "G_0_T_0_IN" }, { 1, "G_0_T_0_OUT" }, { 2, "G_0_T_0_INOUT" }, { 3, "G_0_T_1_IN" },
        { 14, "G_0_T_4_INOUT" }, { 59, "G_0_T_19_INOUT" }, { 60, "G_1_T_0_IN" }, { 73, "G_1_T_4_OUT" },
        { 180, "G_3_T_0_IN" }, { 239, "G_3_T_19_INOUT" },
    };

    for (const auto& [index, name] : cases)
        EXPECT_EQ (keys[(size_t) index], name) << "index " << index;

    EXPECT_EQ (XgetConnectivityKeyIndex (1, 4, 1), 73);
    EXPECT_EQ (XgetConnectivityKeyIndex (3, 19, 2), 239);
}

TEST (DefinitionKeyTables, EveryConnectivityKeyIsFoundAtItsOwnIndex)
{
    const auto& keys = XgetConnectivityKeys();
    juce::StringArray seen;

    for (int group = 0; group < XnumConnectivityGroups; ++group)
        for (int type = 0; type < XnumConnectivityTypes; ++type)
            for (int direction = 0; direction < XnumConnectivityDirections; ++direction)
            {
                const auto index = XgetConnectivityKeyIndex (group, type, direction);
                // This must stop the test on failure: the index is used as a subscript next, and
                // -1 cast to size_t would read far outside the table.
                ASSERT_TRUE (juce::isPositiveAndBelow (index, XnumConnectivityKeys));
                const auto& key = keys[(size_t) index];

                // The closing underscore matters: without it, type 1 would also accept the key of
                // type 10.
                EXPECT_TRUE (key.startsWith ("G_" + juce::String (group) + "_T_" + juce::String (type) + "_")) << key;
                seen.addIfNotAlreadyThere (key);
            }

    EXPECT_EQ (seen.size(), XnumConnectivityKeys) << "no two indexes share a key";
}

TEST (DefinitionKeyTables, ConnectivityIndexRefusesValuesOutsideTheirRanges)
{
    // Each row moves one value just past an end of its range. Unchecked, type 20 in group 0 would
    // give 60, which is a real key of group 1.
    const int cases[][3] = { { -1, 0, 0 }, { 4, 0, 0 }, { 0, -1, 0 }, { 0, 20, 0 }, { 0, 0, -1 }, { 0, 0, 3 } };

    for (const auto& c : cases)
        EXPECT_EQ (XgetConnectivityKeyIndex (c[0], c[1], c[2]), -1) << c[0] << " " << c[1] << " " << c[2];
}

TEST (DefinitionKeyTables, NumberedFlagTablesStartAtTheirFirstNumber)
{
    EXPECT_EQ (XgetInputFlagKeys()[0], "IN_1");
    EXPECT_EQ (XgetInputFlagKeys()[127], "IN_128");
    EXPECT_EQ (XgetOutputFlagKeys()[0], "OUT_1");
    EXPECT_EQ (XgetOutputFlagKeys()[63], "OUT_64");
    EXPECT_EQ (XgetOutputFlagKeys()[127], "OUT_128");
    EXPECT_EQ (XgetFrequencyFlagKeys()[0], "FRQ_1");
    EXPECT_EQ (XgetFrequencyFlagKeys()[31], "FRQ_32");
    EXPECT_EQ (XgetDelayFlagKeys()[0], "DELAY_1");
    EXPECT_EQ (XgetDelayFlagKeys()[7], "DELAY_8");
    EXPECT_EQ (XgetModelNameKeys()[0], "T_1");
    EXPECT_EQ (XgetModelNameKeys()[15], "T_16");
}

TEST (DefinitionKeyTables, ValueTextKeysCountFromZeroAndStopAt256)
{
    const auto& keys = XgetValueTextKeys();

    EXPECT_EQ (keys[0], "STR_0");
    EXPECT_EQ (keys[10], "STR_10");
    EXPECT_EQ (keys[256], "STR_256");
    EXPECT_EQ (keys.size(), 257u) << "STR_257 is never read";
}

TEST (DefinitionKeyTables, DuplicatePolicyCodesAreTheTableIndexes)
{
    // Unknown texts, another letter case and a trailing space give 0, the code of NONE, so a
    // caller cannot tell them apart from it. PER_AUX_CHNL0 shares code 4 with AUX_CHNL0.
    const std::pair<const char*, int> cases[] =
    {
        { "MODULE", 1 }, { "CHANNEL", 2 }, { "AUX", 3 }, { "AUX_CHNL0", 4 }, { "CHANNEL_AUX", 5 },
        { "PER_AUX_CHNL0", 4 }, { "NONE", 0 }, { "", 0 }, { "per_aux_chnl0", 0 }, { "channel_aux", 0 },
        { "CHANNEL_AUX ", 0 },
    };

    for (const auto& [text, code] : cases)
        EXPECT_EQ (XgetDuplicatePolicyCode (text), code) << "\"" << text << "\"";

    EXPECT_EQ (XgetDuplicatePolicyNames()[0], "NONE");
}

TEST (DefinitionKeyTables, PrefixAndProcessorNameAreFixedTexts)
{
    // The prefix ends inside an open quote, so the value and the closing quote have to follow it.
    EXPECT_STREQ (XgetTypeIdentifierPrefix(), " DEF_ID=\"");
    EXPECT_STREQ (XdefaultProcessorName, "NO_PROCESSOR");
}
