/*
 * Builds the attribute-name tables that the definition loaders compare against, and turns names
 * back into table positions. Each table is a function-local static, filled on the first call and
 * returned by reference from then on, so a caller may keep the reference. The numbered tables
 * share one helper, while the connectivity table places its names through the same index function
 * that callers use. The IO name lookup is a hash map made from three of these tables, so it
 * follows any change to them.
 */
#include "model/XDefinitionKeyTables.h"

#include "model/XObjectXMLNames.h"

#include <unordered_map>

namespace
{
    // A table of prefix + n, for n from the first number on.
    template <size_t size>
    std::array<juce::String, size> makeNumberedKeys (const char* prefix, int firstNumber)
    {
        std::array<juce::String, size> keys;

        // The number in a name is firstNumber + i: with "OUT_" and 1, entry 0 is "OUT_1" and entry
        // 127 is "OUT_128". With a first number of 0, index and number are equal.
        for (size_t i = 0; i < size; ++i)
            keys[i] = prefix + juce::String (firstNumber + (int) i);

        return keys;
    }
}

const std::array<juce::String, XDefinitionKeys::XnumConnectivityKeys>& XDefinitionKeys::XgetConnectivityKeys()
{
    static const auto keys = []
    {
        static const char* const directions[XnumConnectivityDirections] = { "IN", "OUT", "INOUT" };
        std::array<juce::String, XnumConnectivityKeys> table;

        // Each name is stored where XgetConnectivityKeyIndex puts it instead of being appended, so
        // table and formula cannot drift apart. The loop bounds are the ranges that function
        // checks, so it never returns -1 here, which as a size_t would lie far outside the array.
        for (int group = 0; group < XnumConnectivityGroups; ++group)
            for (int type = 0; type < XnumConnectivityTypes; ++type)
                for (int direction = 0; direction < XnumConnectivityDirections; ++direction)
                    table[(size_t) XgetConnectivityKeyIndex (group, type, direction)]
                        = "G_" + juce::String (group) + "_T_" + juce::String (type) + "_" + directions[direction];

        return table;
    }();

    return keys;
}

int XDefinitionKeys::XgetConnectivityKeyIndex (int group, int type, int direction) noexcept
{
    if (! juce::isPositiveAndBelow (group, XnumConnectivityGroups)
        || ! juce::isPositiveAndBelow (type, XnumConnectivityTypes)
        || ! juce::isPositiveAndBelow (direction, XnumConnectivityDirections))
        return -1;

    // Direction varies fastest, then type, then group. Group 2, type 5, direction 1 gives 60 * 2 +
    // 3 * 5 + 1 = 136, the place of "G_2_T_5_OUT"; the highest values, 3, 19 and 2, give 239, the
    // last entry.
    return (XnumConnectivityTypes * XnumConnectivityDirections) * group + XnumConnectivityDirections * type + direction;
}

const std::array<juce::String, XDefinitionKeys::XnumCountFlags>& XDefinitionKeys::XgetInputFlagKeys()
{
    static const auto keys = makeNumberedKeys<XnumCountFlags> ("IN_", 1);
    return keys;
}

const std::array<juce::String, XDefinitionKeys::XnumCountFlags>& XDefinitionKeys::XgetOutputFlagKeys()
{
    static const auto keys = makeNumberedKeys<XnumCountFlags> ("OUT_", 1);
    return keys;
}

XDefinitionKeys::XIOAttributeKey XDefinitionKeys::XfindIOAttributeKey (const juce::String& name)
{
    static const auto entries = []
    {
        std::unordered_map<juce::String, XIOAttributeKey> table;

        const auto addAll = [&table] (const auto& keys, XIOAttributeKey::Kind kind)
        {
            // The position in the source array becomes the index, so "IN_5" maps to inputFlag with
            // index 4, which flags count 5.
            for (size_t i = 0; i < keys.size(); ++i)
                table.emplace (keys[i], XIOAttributeKey { kind, (int) i });
        };

        addAll (XgetConnectivityKeys(), XIOAttributeKey::connectivityCount);
        addAll (XgetInputFlagKeys(), XIOAttributeKey::inputFlag);
        addAll (XgetOutputFlagKeys(), XIOAttributeKey::outputFlag);
        return table;
    }();

    const auto found = entries.find (name);
    // A name from none of the tables gives kind none and index -1, so callers must check the kind
    // before they use the index.
    return found != entries.end() ? found->second : XIOAttributeKey {};
}

const std::array<juce::String, XDefinitionKeys::XnumFrequencyFlags>& XDefinitionKeys::XgetFrequencyFlagKeys()
{
    static const auto keys = makeNumberedKeys<XnumFrequencyFlags> ("FRQ_", 1);
    return keys;
}

const std::array<juce::String, XDefinitionKeys::XnumDelayFlags>& XDefinitionKeys::XgetDelayFlagKeys()
{
    static const auto keys = makeNumberedKeys<XnumDelayFlags> ("DELAY_", 1);
    return keys;
}

const std::array<juce::String, XDefinitionKeys::XnumValueTexts>& XDefinitionKeys::XgetValueTextKeys()
{
    static const auto keys = makeNumberedKeys<XnumValueTexts> ("STR_", 0);
    return keys;
}

const std::array<juce::String, XDefinitionKeys::XnumDuplicatePolicies>& XDefinitionKeys::XgetDuplicatePolicyNames()
{
    static const std::array<juce::String, XnumDuplicatePolicies> names
        { "NONE", "MODULE", "CHANNEL", "AUX", "AUX_CHNL0", "CHANNEL_AUX" };
    return names;
}

int XDefinitionKeys::XgetDuplicatePolicyCode (const juce::String& text)
{
    const auto& names = XgetDuplicatePolicyNames();

    // Entry 0 is never compared: "NONE" gives 0 like any unknown text.
    for (int code = 1; code < XnumDuplicatePolicies; ++code)
        if (text == names[(size_t) code])
            return code;

    // The control-logic documents spell the per-aux-of-channel-0 policy so.
    if (text == "PER_AUX_CHNL0")
        return 4;

    return 0;
}

const std::array<juce::String, XDefinitionKeys::XnumModelNameKeys>& XDefinitionKeys::XgetModelNameKeys()
{
    static const auto keys = makeNumberedKeys<XnumModelNameKeys> ("T_", 1);
    return keys;
}

const char* XDefinitionKeys::XgetTypeIdentifierPrefix() noexcept
{
    return XObjectXMLNames::Attributes::defId.key;
}
