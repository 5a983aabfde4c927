/*
 * Fills lookup tables of point counts, point labels and selectable channel counts from the IO
 * children of a definition, and answers queries on them. Loading lets the base class read the
 * element first and then takes each IO child in turn: one pass over its attributes sorts out the
 * names from the key tables, then each count is checked, marked as used and given its labels.
 * Counts and labels are both stored under the key index of their kind, so the getters must derive
 * the same index to find them. The two loaders at the end add a few attributes once their base
 * class has succeeded.
 */
#include "model/XConnectivityObjectDefinition.h"

#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionXMLNames.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"

#include <array>
#include <bitset>
#include <cstring>
#include <map>

namespace A = XDefinitionXMLNames::Attributes;
namespace E = XDefinitionXMLNames::Elements;
using namespace XDefinitionAttributes;

namespace
{
    // Keys run by group, then IO type, then direction, so this is the distance between the same
    // kind in two neighbouring groups: 20 types times 3 directions gives 60.
    constexpr int keysPerGroup = XDefinitionKeys::XnumConnectivityTypes * XDefinitionKeys::XnumConnectivityDirections;

    // Counts run from 1 to the number of count flags.
    void appendRange (juce::Array<int>& choices, juce::StringArray& texts, int first, int last)
    {
        // Shared texts: most definitions list the same 64 counts.
        static const auto countTexts = []
        {
            // One slot more than there are flags, so that a count is the index of its own text
            // without an offset.
            std::array<juce::String, XDefinitionKeys::XnumCountFlags + 1> made;

            for (size_t count = 0; count < made.size(); ++count)
                made[count] = juce::String ((int) count);

            return made;
        }();

        // Number and text are added together, which keeps index i of both lists on the same count.
        // The upper end must not exceed XnumCountFlags, as the text lookup is not checked.
        for (int count = first; count <= last; ++count)
        {
            choices.add (count);
            texts.add (countTexts[(size_t) count]);
        }
    }

    /** What an IO element says in attributes named from the key tables, read
        in one pass over its attributes: asking for each of the 240 count names
        and 256 count flags by name walked all of them every time. As a lookup
        by name would, the first attribute of a name counts. */
    struct IOAttributes
    {
        // Holds pointers to the attribute texts, not copies, so it must not outlive the element.
        // The map is sorted, so counts are handled in key order whatever their order in the
        // element.
        std::map<int, const char*> counts;                  // by connectivity key
        // Bit i stands for the channel count i + 1.
        std::bitset<XDefinitionKeys::XnumCountFlags> inputFlags, outputFlags;
    };

    IOAttributes readIOAttributes (const DefinitionElement& io)
    {
        using Key = XDefinitionKeys::XIOAttributeKey;
        IOAttributes read;
        // Kept apart from the flags because a first attribute that is not true must also block
        // later ones of its name.
        std::bitset<XDefinitionKeys::XnumCountFlags> inputSeen, outputSeen;

        // Given the same flag twice, first "FALSE" and then "TRUE", the first call clears the bit
        // and marks it as seen, and the second call changes nothing.
        const auto readFlag = [] (const char* value, std::bitset<XDefinitionKeys::XnumCountFlags>& seen,
                                  std::bitset<XDefinitionKeys::XnumCountFlags>& flags, int index)
        {
            if (! seen[(size_t) index])
                flags[(size_t) index] = std::strcmp (value, XObjectXMLNames::Values::trueText) == 0;

            seen[(size_t) index] = true;
        };

        for (const auto attribute : io.getAttributes())
        {
            const auto key = XDefinitionKeys::XfindIOAttributeKey (juce::String::fromUTF8 (attribute.name));

            switch (key.kind)
            {
                // emplace leaves an existing entry alone, which makes the first attribute of a
                // name win here too.
                case Key::connectivityCount:    read.counts.emplace (key.index, attribute.value); break;
                case Key::inputFlag:            readFlag (attribute.value, inputSeen, read.inputFlags, key.index); break;
                case Key::outputFlag:           readFlag (attribute.value, outputSeen, read.outputFlags, key.index); break;
                case Key::none:
                default:                        break;
            }
        }

        return read;
    }

    void appendFlaggedCounts (const std::bitset<XDefinitionKeys::XnumCountFlags>& flags,
                              juce::Array<int>& choices, juce::StringArray& texts)
    {
        for (size_t i = 0; i < flags.size(); ++i)
            if (flags[i])
                appendRange (choices, texts, (int) i + 1, (int) i + 1);
    }
}

int XConnectivityObjectDefinition::loadDefinition (const DefinitionElement& element)
{
    // A result of 0 means failure: the IO children are then not read and the tables stay as they
    // were.
    const auto result = XDragableDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    // Several IO children add up in the same tables; none of them clears what an earlier one
    // stored.
    for (const auto& child : element.getChildren())
        if (XhasTagName (child, E::io))
            xloadIOElement (child);

    return result;
}

void XConnectivityObjectDefinition::xloadIOElement (const DefinitionElement& io)
{
    // These two are plain assignments, so with several IO children the last one decides, whereas
    // for a point count the first one does.
    supportsPropagation = XreadFlagUnlessFalse (io, A::supportPropagate);
    inputOutputOffset = XreadInteger (io, A::inputOutputOffset);

    const auto& countNames = XDefinitionKeys::XgetConnectivityKeys();
    const auto read = readIOAttributes (io);

    for (const auto& [key, countText] : read.counts)
    {
        const auto& countName = countNames[(size_t) key];
        const auto count = XUtility::XreadLeadingInteger (countText);

        // Zero or a negative number is treated like an absent count: it marks nothing as used and
        // its labels are not looked up.
        if (count <= 0)
            continue;

        // The count sizes the label reads here and the points built from it later.
        if (count > maxPointCount)
        {
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XConnectivityObjectDefinition->XloadXML: IO dimension count out of range for :"
                                             + countName + ". Skipping!");
            continue;
        }

        // Takes the key apart again. Key 139 gives group 139 / 60 = 2, IO type (139 % 60) / 3 = 6
        // and direction 139 % 3 = 1.
        groupsUsed[(size_t) (key / keysPerGroup)] = true;
        ioTypesUsed[(size_t) ((key % keysPerGroup) / XDefinitionKeys::XnumConnectivityDirections)] = true;
        directionsUsed[(size_t) (key % XDefinitionKeys::XnumConnectivityDirections)] = true;

        // Within one element a key occurs once at most, so a hit here comes from an earlier IO
        // child. Skipping also leaves out the labels of the second one.
        if (pointCounts.find (key) != pointCounts.end())
        {
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XConnectivityObjectDefinition->XloadXML: Duplicate IO dimension data for :"
                                             + countName + ". Skipping!");
            continue;
        }

        pointCounts[key] = count;

        for (int point = 0; point < count; ++point)
        {
            const auto label = XreadText (io, (countName + A::labelSeparator + juce::String (point)).toRawUTF8());

            // Points without a label take no entry; XgetIOLabel answers an empty text for them.
            if (label.isNotEmpty())
                pointLabels.emplace (xgetLabelKey (key, point), label);
        }
    }

    // The ranges take precedence over single flags, and 1 to 64 over 2 to 64. Taking one branch
    // only keeps a count from being listed twice for the same element.
    if (XreadFlag (io, A::inputs1To64))
        appendRange (inputChoices, inputTexts, 1, 64);
    else if (XreadFlag (io, A::inputs2To64))
        appendRange (inputChoices, inputTexts, 2, 64);
    else
        appendFlaggedCounts (read.inputFlags, inputChoices, inputTexts);

    if (XreadFlag (io, A::outputs1To64))
        appendRange (outputChoices, outputTexts, 1, 64);
    else
        appendFlaggedCounts (read.outputFlags, outputChoices, outputTexts);
}

// A kind's points get keys of their own however many points it has, so that
// a label of one kind can never stand in for (or block) a label of the next.
juce::int64 XConnectivityObjectDefinition::xgetLabelKey (int dimensionKey, int pointIndex) noexcept
{
    // The kind fills the upper 32 bits and the point the lower: kind 2, point 5 gives 2 * 2^32 + 5
    // = 8589934597. The unsigned cast keeps a negative index from spreading its sign into the
    // kind.
    return ((juce::int64) dimensionKey << 32) | (juce::int64) (juce::uint32) pointIndex;
}

int XConnectivityObjectDefinition::XgetIOCount (int group, int ioType, int direction) const
{
    const auto key = XDefinitionKeys::XgetConnectivityKeyIndex (group, ioType, direction);
    // Only keys with a count above zero are stored, so a kind that was skipped while loading
    // answers 0 like one that never appeared.
    const auto found = pointCounts.find (key);
    return found != pointCounts.end() ? found->second : 0;
}

juce::String XConnectivityObjectDefinition::XgetIOLabel (int group, int ioType, int direction, int pointIndex) const
{
    const auto key = XDefinitionKeys::XgetConnectivityKeyIndex (group, ioType, direction);

    if (key < 0 || pointIndex < 0)
        return {};

    const auto found = pointLabels.find (xgetLabelKey (key, pointIndex));
    return found != pointLabels.end() ? found->second : juce::String();
}

bool XConnectivityObjectDefinition::XisGroupUsed (int group) const noexcept
{
    // isPositiveAndBelow accepts 0, so group 0 is valid, and the check comes before the index is
    // used.
    return juce::isPositiveAndBelow (group, (int) groupsUsed.size()) && groupsUsed[(size_t) group];
}

bool XConnectivityObjectDefinition::XisIOTypeUsed (int ioType) const noexcept
{
    return juce::isPositiveAndBelow (ioType, (int) ioTypesUsed.size()) && ioTypesUsed[(size_t) ioType];
}

bool XConnectivityObjectDefinition::XisDirectionUsed (int direction) const noexcept
{
    return juce::isPositiveAndBelow (direction, (int) directionsUsed.size()) && directionsUsed[(size_t) direction];
}

//==============================================================================
int XControlDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XDragableDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    templateName = XreadText (element, A::templateName);
    dravikOnly = XreadFlag (element, A::dravikOnly);
    return result;
}

int XMiniPanelDefinition::loadDefinition (const DefinitionElement& element)
{
    // The base loader also reads the IO children, so the connection points are in place before the
    // size is read.
    const auto result = XConnectivityObjectDefinition::loadDefinition (element);

    if (result == 0)
        return 0;

    width = XreadInteger (element, A::width);
    height = XreadInteger (element, A::height);
    return result;
}
