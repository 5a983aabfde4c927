/*
 * Turns a module's definition element into typed fields and then answers questions about cost,
 * parameters and permitted processors from them. loadDefinition lets the base read its share,
 * takes the module's own attributes, and walks the children for costs, counts and parameters.
 * Parameters of both sorts end up in one map owned by this object, under a key that
 * XgetParameterKey folds to a signed byte. Loading and lookup must use the same folding, or stored
 * parameters would not be found.
 */
#include "model/XDSPModuleDefinition.h"

#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionXMLNames.h"
#include "foundation/XLog.h"

namespace A = XDefinitionXMLNames::Attributes;
namespace E = XDefinitionXMLNames::Elements;
using namespace XDefinitionAttributes;

namespace
{
    // Token k of a list into entry k; entries without a token keep their value.
    void readMemoryList (const DefinitionElement& element, const XObjectXMLKey& key,
                         std::array<int, XDSPModuleDefinition::XnumMemoryKinds>& entries)
    {
        const auto tokens = XreadTokenList (element, key);

        // The smaller of the two counts bounds the loop: surplus tokens are dropped, and a list of
        // one token sets only entry 0.
        for (int kind = 0; kind < juce::jmin (tokens.size(), XDSPModuleDefinition::XnumMemoryKinds); ++kind)
            entries[(size_t) kind] = tokens[kind];
    }

    template <size_t size>
    void readFlaggedCounts (const DefinitionElement& element, const std::array<juce::String, size>& flagKeys,
                            juce::Array<int>& counts, juce::StringArray& texts)
    {
        // The position of a flag is its meaning: key i stands for the count i + 1. With the first
        // and third flags set, counts receives 1 and 3 and texts receives "1" and "3", so both
        // lists stay parallel. The order of the key table therefore must not change.
        for (size_t i = 0; i < size; ++i)
        {
            if (XreadFlag (element, flagKeys[i].toRawUTF8()))
            {
                counts.add ((int) i + 1);
                texts.add (juce::String ((int) i + 1));
            }
        }
    }
}

XDSPModuleDefinition::XDSPModuleDefinition() = default;
XDSPModuleDefinition::~XDSPModuleDefinition() = default;

int XDSPModuleDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XConnectivityObjectDefinition::loadDefinition (element);

    // A zero from the base ends loading before any field of this class is read. Otherwise the
    // base's result is returned at the end, even if single parameters were refused on the way.
    if (result == 0)
        return 0;

    const AttributeTable attributes (element);
    supportedProcessors = XreadText (attributes, A::supportedProcessors);
    excludedProcessors = XreadText (attributes, A::excludedProcessors);
    excludedSamplingRates = XreadText (attributes, A::excludedSamplingRates);
    exclusiveModuleIDs.addArray (XreadTokenList (element, A::exclusiveModuleIDs));

    obsolete = XreadFlag (attributes, A::obsolete);
    signalSource = XreadFlag (attributes, A::signalSource);
    signalOutput = XreadFlag (attributes, A::signalOutput);
    usesAuxiliary = XreadFlag (attributes, A::usesAuxiliary);
    multiFrequency = XreadFlag (attributes, A::multiFrequency);
    physicalIO = XreadFlag (attributes, A::physicalIO);
    networkIO = XreadFlag (attributes, A::networkIO);
    expanderNetworkIO = XreadFlag (attributes, A::expanderNetworkIO);
    noPreset = XreadFlag (attributes, A::noPreset);
    supportsConfigExport = XreadFlag (attributes, A::supportExportConfig);

    for (const auto& child : element.getChildren())
    {
        // The slot chosen here is the family number that XgetCost takes: 0 for the first element,
        // 1 for the second.
        if (XhasTagName (child, E::dspHalvoranMips))
            xloadCost (child, costs[0]);
        else if (XhasTagName (child, E::dspDravikMips))
            xloadCost (child, costs[1]);
        else if (XhasTagName (child, E::dspFrequency))
            readFlaggedCounts (child, XDefinitionKeys::XgetFrequencyFlagKeys(), bandCounts, bandCountTexts);
        else if (XhasTagName (child, E::dspDelay))
            readFlaggedCounts (child, XDefinitionKeys::XgetDelayFlagKeys(), delayCounts, delayCountTexts);
    }

    // DSP parameters first, then control-logic parameters, into the same keys.
    for (const auto& child : element.getChildren())
        if (XhasTagName (child, E::dspParameter))
            xloadParameter (child, std::make_unique<XDSPParameterDefinition>());

    // A separate pass, so that a DSP parameter wins a key clash wherever it stands in the element.
    // If both sorts use ID 5, the control-logic one is refused.
    for (const auto& child : element.getChildren())
        if (XhasTagName (child, E::ctlParameter))
            xloadParameter (child, std::make_unique<XCTLParameterDefinition>());

    return result;
}

void XDSPModuleDefinition::xloadCost (const DefinitionElement& element, XModuleCost& cost)
{
    const AttributeTable attributes (element);
    cost.perCoreLimit = XreadInteger (attributes, A::perCoreLimit);
    cost.channelOnly = XreadFlag (attributes, A::channelOnly);
    cost.mipsHardCoded = XreadFlag (attributes, A::mipsHardCoded);
    cost.mipsBase = XreadInteger (attributes, A::mipsBase);
    cost.mipsFirstChannel = XreadInteger (attributes, A::mipsFirstChannel);
    cost.mipsAdditionalChannel = XreadInteger (attributes, A::mipsAdditionalChannel);
    cost.dataMemoryHardCoded = XreadFlag (attributes, A::dataMemoryHardCoded);
    cost.singleMips = XreadFlag (attributes, A::singleMips);
    cost.singleMipsGroup = XreadInteger (attributes, A::singleMipsGroup);
    cost.singleDataMemoryGroup = XreadInteger (attributes, A::singleDataMemoryGroup);
    // The list readers take the element itself, not the attribute table, and write only the
    // entries that have a token; the others keep what cost held before.
    readMemoryList (element, A::singleDataMemoryBase, cost.singleDataMemoryBase);
    readMemoryList (element, A::memoryBase, cost.memoryBase);
    readMemoryList (element, A::memoryFirstChannel, cost.memoryFirstChannel);
    readMemoryList (element, A::memoryAdditionalChannel, cost.memoryAdditionalChannel);
}

void XDSPModuleDefinition::xloadParameter (const DefinitionElement& element, std::unique_ptr<XParameterDefinition> parameter)
{
    // The parameter reads its own element first, and the ID it returns is folded into the key.
    const auto key = XgetParameterKey (parameter->loadDefinition (element));

    // Folded keys run from -128 to 127 and only 0 to 127 are accepted, so ID 200, which folds to
    // -56, is refused just as a repeated key is. The first parameter under a key stays, and the
    // refused one is destroyed on return.
    if (key < 0 || parameters.find (key) != parameters.end())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XDSPModuleDefinition->XloadXML: Duplicate parameter ID :" + juce::String (key));
        return;
    }

    parameters.emplace (key, std::move (parameter));
    // Records the folded key, not the full ID, in the order of loading, which the map does not
    // keep.
    parameterIDs.add (key);
}

int XDSPModuleDefinition::XgetParameterKey (int parameterID) noexcept
{
    // Keeps the low byte and reads it as signed: 261 is 0x105 and gives 5, while 128 gives -128.
    return (int) (juce::int8) (juce::uint8) (parameterID & 0xff);
}

//==============================================================================
const XDSPModuleDefinition::XModuleCost& XDSPModuleDefinition::XgetCost (int family) const noexcept
{
    static const XModuleCost none;
    // An unknown family gets a shared default cost. It is static because the method returns a
    // reference, which must outlive the call.
    return juce::isPositiveAndBelow (family, XnumDeviceFamilies) ? costs[(size_t) family] : none;
}

XParameterDefinition* XDSPModuleDefinition::xfindParameterDefinitionByIndex (int parameterID) const
{
    const auto found = parameters.find (XgetParameterKey (parameterID));
    // The map keeps ownership, so the pointer is valid only as long as this definition holds the
    // parameter. Folding applies here as well: asking for 261 finds the parameter stored under 5.
    return found != parameters.end() ? found->second.get() : nullptr;
}

bool XDSPModuleDefinition::xisSamplingRateAllowed (int samplingRate) const
{
    return excludedSamplingRates.isEmpty() || ! excludedSamplingRates.contains (juce::String (samplingRate));
}

bool XDSPModuleDefinition::xisProcessorAllowed (const juce::String& processorName) const
{
    if (processorName.isEmpty())
        return false;

    // The brackets mark where a name begins and ends in the list, so "A1" does not match an entry
    // "(A10)".
    const auto bracketed = "(" + processorName + ")";

    // A supported list settles the matter alone, and the excluded list is then not looked at. With
    // "(A)(B)" supported, C is refused even if no list excludes it. With both lists empty, any
    // non-empty name is allowed.
    if (supportedProcessors.isNotEmpty())
        return supportedProcessors.contains (bracketed);

    if (excludedProcessors.isNotEmpty())
        return ! excludedProcessors.contains (bracketed);

    return true;
}
