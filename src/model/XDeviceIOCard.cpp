/*
 * Keeps the point counts of one IO card, split by card kind into inputs, in/outs and outputs,
 * together with an input and an output total. The counts start from the board definition, and can
 * then be replaced by XML attributes or, on a configurable card, by the custom setters. The arrays
 * are the source and the totals are derived from them, so code that changes a count must also
 * bring its total up to date, through sumTotals or by the difference. Initialising overwrites
 * counts loaded or set before it.
 */
#include "model/XDeviceIOCard.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XHardwareDefinitions.h"
#include "model/XIO.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // The card points of a board's IO layout.
    constexpr int cardPointGroup = 3;

    // The definition's direction codes are those of the points.
    constexpr int definitionInput = XIO::input;
    constexpr int definitionOutput = XIO::output;
    constexpr int definitionInOut = XIO::inOut;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Takes the position in the count arrays, not the kind code found in cardKindCodes. Loading
    // and saving both build their attribute names here, so the two stay in step.
    juce::String countName (int kindIndex, const char* suffix)
    {
        return XObjectXML::XgetNumberedName (Attributes::cardTypePrefix, kindIndex, suffix);
    }

    // Both ends are allowed: 0 means no points of that kind, and maxPoints is still accepted.
    bool isCardCount (int count) noexcept
    {
        return count >= 0 && count <= XDeviceIOCard::maxPoints;
    }
}

XDeviceIOCard::XDeviceIOCard (const XIOBoardDefinition* boardDefinition)
    : definition (boardDefinition)
{
}

// Creates the card through the general object factory and narrows the result. If the factory
// yields nothing or an object of another type, the result is empty and the created object is
// deleted on return.
std::unique_ptr<XDeviceIOCard> XDeviceIOCard::create (int typeID, XBaseObject* parent,
                                                      const XIOBoardDefinition* boardDefinition)
{
    // The factory hands its context on untyped: it travels as the definition base.
    auto* context = const_cast<XObjectDefinition*> (static_cast<const XObjectDefinition*> (boardDefinition));
    auto created = XBaseObject::XcreateObject (typeID, parent, context);

    if (auto* card = dynamic_cast<XDeviceIOCard*> (created.get()))
    {
        // Ownership moves by hand because the cast gives only a raw pointer; without the release,
        // two unique pointers would delete the same card.
        created.release();
        return std::unique_ptr<XDeviceIOCard> (card);
    }

    return {};
}

// The void pointer must have been made from an XObjectDefinition pointer, as create does, because
// the static cast cannot check it. Null, or a definition of another class, gives null.
const XIOBoardDefinition* XDeviceIOCard::getDefinitionFromContext (void* context) noexcept
{
    return dynamic_cast<const XIOBoardDefinition*> (static_cast<XObjectDefinition*> (context));
}

//==============================================================================
void XDeviceIOCard::XobjectInitialize()
{
    for (int i = 0; i < numCardKinds; ++i)
    {
        // The definition is asked by kind code, while the arrays are indexed by position i; the
        // two numbers must not be mixed.
        const int kind = cardKindCodes[(size_t) i];
        // A card without a definition starts with zero points in each direction.
        const bool hasLayout = definition != nullptr;

        inputCounts[(size_t) i] = hasLayout ? definition->XgetIOCount (cardPointGroup, kind, definitionInput) : 0;
        outputCounts[(size_t) i] = hasLayout ? definition->XgetIOCount (cardPointGroup, kind, definitionOutput) : 0;
        inOutCounts[(size_t) i] = hasLayout ? definition->XgetIOCount (cardPointGroup, kind, definitionInOut) : 0;
    }

    sumTotals();
    XBaseObject::XobjectInitialize();
}

// The complete flag matters only to the base class; the card's own data is always copied. Both
// cards then point to the same definition.
void XDeviceIOCard::XobjectClone (XBaseObject& target, bool complete) const
{
    XBaseObject::XobjectClone (target, complete);

    auto* card = dynamic_cast<XDeviceIOCard*> (&target);

    // The base part has already been copied by now, so a target of the wrong type is left partly
    // changed.
    if (card == nullptr)
    {
        logError ("XDeviceIOCard::XobjectClone: Invalid object type!");
        return;
    }

    card->definition = definition;
    card->inputTotal = inputTotal;
    card->outputTotal = outputTotal;
    card->inputCounts = inputCounts;
    card->inOutCounts = inOutCounts;
    card->outputCounts = outputCounts;
}

bool XDeviceIOCard::XloadXML (const juce::XmlElement& element)
{
    return XloadXMLAttribute (element);
}

// Replaces the counts of every kind and rebuilds the totals, which are not read from the element.
// Out-of-range numbers are corrected rather than refused, for example -3 becomes 0, so the result
// is true.
bool XDeviceIOCard::XloadXMLAttribute (const juce::XmlElement& element)
{
    // A file may ask for any number: each count is kept to what one card can carry.
    const auto readCount = [&element] (int kindIndex, const char* suffix)
    {
        return juce::jlimit (0, maxPoints, XDefinitionAttributes::XreadInteger (element, countName (kindIndex, suffix)));
    };

    for (int i = 0; i < numCardKinds; ++i)
    {
        inputCounts[(size_t) i] = readCount (i, Attributes::cardTypeInSuffix);
        inOutCounts[(size_t) i] = readCount (i, Attributes::cardTypeInOutSuffix);
        outputCounts[(size_t) i] = readCount (i, Attributes::cardTypeOutSuffix);
    }

    sumTotals();
    return true;
}

bool XDeviceIOCard::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    // The chain stops at the first failed write, which can leave an unfinished element in the
    // stream.
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::deviceIOCard)
        && XBaseObject::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::deviceIOCard, Framing::endTagEnd);
}

bool XDeviceIOCard::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    if (! XBaseObject::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    const auto writeCount = [&stream] (int kindIndex, const char* suffix, int count)
    {
        // A count of zero writes no attribute and still reports success, so the loop goes on.
        return count <= 0 || XObjectXML::XwriteNamedAttribute (stream, countName (kindIndex, suffix), juce::String (count));
    };

    for (int i = 0; i < numCardKinds; ++i)
    {
        if (! writeCount (i, Attributes::cardTypeInSuffix, inputCounts[(size_t) i])
            || ! writeCount (i, Attributes::cardTypeInOutSuffix, inOutCounts[(size_t) i])
            || ! writeCount (i, Attributes::cardTypeOutSuffix, outputCounts[(size_t) i]))
            return false;
    }

    return true;
}

//==============================================================================
bool XDeviceIOCard::XisConfigurable() const noexcept
{
    return definition != nullptr && ! definition->XisIOFixed();
}

bool XDeviceIOCard::XsetCustomInputPointsForType (int kindIndex, int count)
{
    return setCustomCount (CountKind::input, kindIndex, count, "XDeviceIOCard::XsetCustomInputPointsForType");
}

bool XDeviceIOCard::XsetCustomInputOutputPointsForType (int kindIndex, int count)
{
    return setCustomCount (CountKind::inOut, kindIndex, count, "XDeviceIOCard::XsetCustomInputOutputPointsForType");
}

bool XDeviceIOCard::XsetCustomOutputPointsForType (int kindIndex, int count)
{
    return setCustomCount (CountKind::output, kindIndex, count, "XDeviceIOCard::XsetCustomOutputPointsForType");
}

// Changes one count and its total together, or changes neither and logs the reason under the
// caller's name. Inputs and in/outs share the input total, so they compete for the same limit.
bool XDeviceIOCard::setCustomCount (CountKind kind, int kindIndex, int count, const char* operation)
{
    if (! XisConfigurable())
    {
        logError (juce::String (operation) + ": Card NON-Configurable");
        return false;
    }

    if (! juce::isPositiveAndBelow (kindIndex, numCardKinds) || count < 0)
    {
        logError (juce::String (operation) + ": Invalid point count " + juce::String (count) + " for card type index "
                  + juce::String (kindIndex));
        return false;
    }

    auto& counts = countsOf (kind);
    const bool isOutput = kind == CountKind::output;
    auto& total = isOutput ? outputTotal : inputTotal;

    // In 64 bits: a total read from a file may already be far above the limit.
    const auto newTotal = (juce::int64) total + count - counts[(size_t) kindIndex];

    // The old count of the kind is taken out before the check: with a total of 10, changing a
    // count from 4 to 6 gives 12, not 16. Exactly maxPoints is accepted.
    if (newTotal > maxPoints)
    {
        logError (juce::String (operation) + (isOutput ? ": Exceed max number of Output points"
                                                       : ": Exceed max number of Input points"));
        return false;
    }

    total = (int) newTotal;
    counts[(size_t) kindIndex] = count;
    return true;
}

bool XDeviceIOCard::XsetCustomCardConfig (const std::array<int, numCardKinds>& inputs,
                                          const std::array<int, numCardKinds>& inOuts,
                                          const std::array<int, numCardKinds>& outputs)
{
    if (! XisConfigurable())
    {
        logError ("XDeviceIOCard->XsetCustomCardConfig: Trying to set custom config to fixed architecture card.");
        return false;
    }

    // Every count is checked before the first assignment, so a refused configuration leaves the
    // card as it was.
    for (int i = 0; i < numCardKinds; ++i)
    {
        if (! isCardCount (inputs[(size_t) i]) || ! isCardCount (inOuts[(size_t) i]) || ! isCardCount (outputs[(size_t) i]))
        {
            logError ("XDeviceIOCard->XsetCustomCardConfig: Invalid point count for card type index " + juce::String (i));
            return false;
        }
    }

    inputCounts = inputs;
    inOutCounts = inOuts;
    outputCounts = outputs;

    // Later limit checks read the totals: they must follow the counts.
    sumTotals();
    return true;
}

//==============================================================================
int XDeviceIOCard::getCount (int kindIndex, int direction) const noexcept
{
    // An unknown index or direction reads as zero points, without a log entry.
    if (! juce::isPositiveAndBelow (kindIndex, numCardKinds))
        return 0;

    switch (direction)
    {
        case XIO::input:    return inputCounts[(size_t) kindIndex];
        case XIO::output:   return outputCounts[(size_t) kindIndex];
        case XIO::inOut:    return inOutCounts[(size_t) kindIndex];
        default:            return 0;
    }
}

// Hands out the live array, so a caller that writes to it must adjust the matching total itself.
std::array<int, XDeviceIOCard::numCardKinds>& XDeviceIOCard::countsOf (CountKind kind) noexcept
{
    return kind == CountKind::input ? inputCounts : kind == CountKind::inOut ? inOutCounts : outputCounts;
}

void XDeviceIOCard::sumTotals() noexcept
{
    // Starting from zero makes repeated calls harmless.
    inputTotal = 0;
    outputTotal = 0;

    for (int i = 0; i < numCardKinds; ++i)
    {
        // In/out points count as inputs only: 4 inputs, 2 in/outs and 3 outputs give totals of 6
        // and 3.
        inputTotal += inputCounts[(size_t) i] + inOutCounts[(size_t) i];
        outputTotal += outputCounts[(size_t) i];
    }
}
