/*
 * Loads, saves and copies the record that ties one graph type to parameter indexes of a DSP
 * module. A load takes one of two paths: a type of 0 to 9 is stored and constant tables decide
 * which indexes are read or filled in, while any other value leaves the stored type alone and
 * selects that type's older attributes. Saving uses the newer names only, so a record read the
 * older way is written in the newer form. A negative index marks an absent parameter.
 */
#include "panels/XControlGraphItem.h"

#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // Which parameters each graph type has, and which fixed indexes it sets.
    constexpr bool parameterTable[XControlGraphItem::numGraphTypes][XControlGraphItem::numParameters] =
    {
        // gain freq  band   slope  angle  bypass type
        { true,  true,  true,  false, false, true,  false },
        { true,  true,  true,  false, false, true,  false },
        { true,  true,  true,  false, false, true,  false },
        { false, true,  false, false, true,  true,  false },
        { false, true,  true,  false, false, true,  false },
        { false, true,  false, true,  false, true,  true  },
        { false, true,  false, true,  false, true,  true  },
        { true,  false, false, false, false, true,  false },
        { false, false, false, false, false, false, false },
        { false, false, false, false, false, false, false },
    };

    // One row per graph type, one column per entry of fixedIndexValues: type 8 takes 0, 1, 3 and
    // 4, type 9 takes only 6.
    constexpr bool hasFixedIndex[XControlGraphItem::numGraphTypes][XControlGraphItem::numFixedIndexes] =
    {
        { false, false, false, false, false },
        { false, false, false, false, false },
        { false, false, false, false, false },
        { false, false, false, false, false },
        { false, false, false, false, false },
        { false, false, false, false, false },
        { false, false, false, false, false },
        { false, false, false, false, false },
        { true,  true,  true,  true,  false },
        { false, false, false, false, true  },
    };

    constexpr juce::int16 fixedIndexValues[XControlGraphItem::numFixedIndexes] = { 0, 1, 3, 4, 6 };

    // Same order as the Parameter enum, because one number indexes this array, the table columns
    // and the stored indexes; a new parameter needs the same place in each.
    const XObjectXMLKey* const parameterKeys[XControlGraphItem::numParameters] =
    {
        &Attributes::graphGainParamId, &Attributes::graphFreqParamId, &Attributes::graphBandParamId,
        &Attributes::graphSlopeParamId, &Attributes::graphAngleParamId, &Attributes::graphBypassParamId,
        &Attributes::graphTypeParamId
    };

    // The high-pass and low-pass parts of the older loudspeaker graph.
    constexpr int highPassType = 5;
    constexpr int lowPassType = 6;
    constexpr juce::uint8 olderEqualiserBands = 8;
}

//==============================================================================
void XControlGraphItem::readParameter (const juce::XmlElement& element, Parameter parameter, const XObjectXMLKey& key)
{
    // Stored in 16 bits: the low bits of whatever the file holds.
    parameters[(size_t) parameter] = (juce::int16) XDefinitionAttributes::XreadInteger (element, key, -1);
}

bool XControlGraphItem::hasParameter (int type, Parameter parameter) noexcept
{
    // The range tests come first, so the table is not indexed outside its bounds, even for a
    // number cast to Parameter.
    return type >= 0 && type < numGraphTypes && parameter >= 0 && parameter < numParameters
        && parameterTable[type][parameter];
}

bool XControlGraphItem::XloadGraphItem (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;

    const int type = XreadInteger (element, Attributes::graphType, 0);
    // Read before the type is judged, so both forms take the module; the id keeps its low 16 bits.
    moduleComponentID = (juce::uint16) XreadInteger (element, Attributes::graphModuleId, 0);
    moduleDefinitionName = XDefinitionAttributes::XreadText (element, Attributes::graphModuleDefName);

    if (type < 0 || type >= numGraphTypes)
    {
        // The type just read is dropped here. The caller must have set graphType beforehand, as
        // the older form is chosen by it.
        readOlderForm (element);
        return true;
    }

    graphType = type;

    // Parameters the type lacks are not touched: they are -1 in a new item and otherwise keep
    // their earlier index.
    for (int p = 0; p < numParameters; ++p)
        if (parameterTable[type][p])
            readParameter (element, (Parameter) p, *parameterKeys[p]);

    for (int f = 0; f < numFixedIndexes; ++f)
        if (hasFixedIndex[type][f])
            fixedIndexes[(size_t) f] = fixedIndexValues[f];

    // These two types have one band whatever the element says. For the others only the low byte
    // counts, so 260 becomes 4 and 256 becomes 0.
    if (type == highPassType || type == lowPassType)
        numBands = 1;
    else
        numBands = (juce::uint8) (XreadInteger (element, Attributes::graphNumBand, 0) & 0xff);

    return true;
}

void XControlGraphItem::readOlderForm (const juce::XmlElement& element)
{
    switch (graphType)
    {
        case 0:
            readParameter (element, gain, Attributes::graphGainParamId);
            readParameter (element, frequency, Attributes::graphFreqParamId);
            readParameter (element, band, Attributes::graphBandParamId);
            readParameter (element, bypass, Attributes::graphBypassParamId);
            numBands = olderEqualiserBands;
            break;

        // High-pass and low-pass have separate attribute names, so one element can carry both
        // parts and each item picks its own.
        case highPassType:
            readParameter (element, frequency, Attributes::graphHPFreqParamId);
            readParameter (element, slope, Attributes::graphHPSlopeParamId);
            readParameter (element, bypass, Attributes::graphHPBypassParamId);
            readParameter (element, filterType, Attributes::graphHPTypeParamId);
            numBands = 1;
            break;

        case lowPassType:
            readParameter (element, frequency, Attributes::graphLPFreqParamId);
            readParameter (element, slope, Attributes::graphLPSlopeParamId);
            readParameter (element, bypass, Attributes::graphLPBypassParamId);
            readParameter (element, filterType, Attributes::graphLPTypeParamId);
            numBands = 1;
            break;

        default:
            break;
    }
}

bool XControlGraphItem::XsaveGraphItemAttributes (juce::OutputStream& stream) const
{
    using XObjectXML::XwriteAttribute;

    if (! XwriteAttribute (stream, Attributes::graphType, graphType)
        || ! XwriteAttribute (stream, Attributes::graphModuleId, moduleComponentID)
        || ! XObjectXML::writeEncodedAttribute (stream, Attributes::graphModuleDefName, moduleDefinitionName))
        return false;

    for (int p = 0; p < numParameters; ++p)
    {
        const auto index = parameters[(size_t) p];

        // The test is on the sign alone, not on what the type has, so an index is written whenever
        // it was set; 0 is a valid index.
        if (index >= 0 && ! XwriteAttribute (stream, *parameterKeys[p], index))
            return false;
    }

    // No bands means no attribute and still success; the reader falls back to 0 as well.
    return numBands == 0 || XwriteAttribute (stream, Attributes::graphNumBand, numBands);
}

bool XControlGraphItem::XsaveGraphItem (juce::OutputStream& stream) const
{
    using namespace XObjectXMLNames;

    // The start tag stays open after the first write so that the attributes can follow; the last
    // write closes it.
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::graphControl)
        && XsaveGraphItemAttributes (stream)
        && XUtility::writeToStream (stream, Framing::leafCloseOnNewLine, Elements::graphControl, Framing::endTagEnd);
}

void XControlGraphItem::XcopyGraphItem (const XControlGraphItem* source)
{
    if (source == nullptr || source == this)
        return;

    // The class cannot be copied by assignment, so a new field must be added here by hand.
    graphType = source->graphType;
    moduleComponentID = source->moduleComponentID;
    moduleDefinitionName = source->moduleDefinitionName;
    parameters = source->parameters;
    fixedIndexes = source->fixedIndexes;
    numBands = source->numBands;
}
