/*
 * Changes the Dante option card, the slot cards and the master card of a card device, and checks
 * point and analog totals. A choice arrives as a description or a board identifier, is turned into
 * an IO board definition and becomes a new card. The setters keep one order: store the card,
 * rebuild the points with XreConstructIOPointsFromDefinition, then call the change hook, so that a
 * hook sees the rebuilt points. The check methods change no card and leave the refusal to their
 * caller.
 */
#include "model/XCardConnectivityComponent.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"

// The card choices of a card device and its point and analog limits.

namespace
{
    constexpr int noTypeID = XTypeIdentifiers::XnoTypeID;

    // The audio points of a board's card points (group 3).
    constexpr int cardPointGroup = 3;
    // A board definition is asked for audio points by kind code, a card by kind index, so these
    // two are not interchangeable.
    constexpr int audioKindCode = 4;
    constexpr int audioKindIndex = 0;

    constexpr int numRateClasses = 3;

    // Message rows of the analog limits.
    constexpr int analogInputLimitRow = 412;
    constexpr int analogOutputLimitRow = 413;
    constexpr int analogLimitTailRow = 414;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    const juce::String& messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    int cardModuleOf (const XDeviceIOCard* card) noexcept
    {
        return card != nullptr && card->getDefinition() != nullptr ? card->getDefinition()->XgetCardModuleID() : noTypeID;
    }

    // The rate a card works at; a card without a definition counts as working at class 0 only.
    bool supportsRate (const XDeviceIOCard& card, int rateClass) noexcept
    {
        const int rate = card.getDefinition() != nullptr ? card.getDefinition()->XgetSupportedRate() : 0;
        return rate == XIOBoardDefinition::XeveryRate || rate == rateClass;
    }
}

//==============================================================================
void XCardConnectivityComponent::setOptionCard (Option& option, const XIOBoardDefinition* board, bool keepName)
{
    if (board != nullptr)
    {
        if (! keepName)
            option.name = board->XgetName();

        option.card = makeCard (*board);
        option.minimum = board->XgetMinimumPoints();
        option.maximum = board->XgetNumPoints();
    }
    else
    {
        if (! keepName)
            option.name = {};

        option.card.reset();
        option.points = 0;
        option.minimum = 0;
        option.maximum = 0;
    }

    // Keeps the count within the new limits. With limits 8 to 64, a count of 0 rises to 8 and 128
    // falls to 64; without a board all three are 0.
    if (option.points < option.minimum)
        option.points = option.minimum;

    if (option.points > option.maximum)
        option.points = option.maximum;
}

// Reports an option's card module and point count to its hook. An empty option, or a card without
// a definition, reports the no-type identifier.
void XCardConnectivityComponent::notifyOptionChanged (int optionIndex)
{
    const auto& option = options[(size_t) optionIndex];
    const int moduleID = cardModuleOf (option.card.get());

    switch (optionIndex)
    {
        case dante:             XdanteOptionChanged (moduleID, option.points); break;
        case networkLogic:      XnetworkLogicOptionChanged (moduleID, option.points); break;
        default:                XnetworkControlOptionChanged (moduleID, option.points); break;
    }
}

// Picks the Dante option by its description in the rack's list for the current rate class. Answers
// false, with nothing changed, when there is no rack definition or the text is not listed.
bool XCardConnectivityComponent::XsetDanteOptionCard (const juce::String& description)
{
    auto* rack = getRackDefinition();

    if (rack == nullptr)
        return false;

    const int rateClass = getCurrentRateClass();
    // The name and description lists run in parallel: a description at position 2 picks names[2].
    // The size test below covers lists of unequal length.
    const auto& names = rack->XgetDanteOptionNames (rateClass);
    const int position = rack->XgetDanteOptionDescriptions (rateClass).indexOf (description);

    if (position < 0 || position >= names.size())
        return false;

    // The chosen name stays even when it names no IO board.
    auto& option = options[dante];
    option.name = names[position];
    setOptionCard (option, findBoard (option.name), true);
    XreConstructIOPointsFromDefinition();
    notifyOptionChanged (dante);
    return true;
}

// Takes the name from the board as well, so an identifier that leads to no board, such as
// XnoTypeID, empties the option's name, card and points.
bool XCardConnectivityComponent::XsetDanteOptionCardByID (int cardTypeID)
{
    if (getRackDefinition() == nullptr)
        return false;

    setOptionCard (options[dante], findBoard (cardTypeID), false);
    XreConstructIOPointsFromDefinition();
    notifyOptionChanged (dante);
    return true;
}

// Each slot has its own lists. A listed name that leads to no IO board empties the slot and still
// answers true.
bool XCardConnectivityComponent::XsetSlotCard (int slotIndex, const juce::String& description)
{
    auto* rack = getRackDefinition();

    if (rack == nullptr || ! juce::isPositiveAndBelow (slotIndex, numCardSlots))
        return false;

    const int rateClass = getCurrentRateClass();
    const auto& names = rack->XgetCardOptionNames (slotIndex, rateClass);
    const int position = rack->XgetCardOptionDescriptions (slotIndex, rateClass).indexOf (description);

    if (position < 0 || position >= names.size())
        return false;

    return setSlotCardByBoard (slotIndex, findBoard (names[position]));
}

bool XCardConnectivityComponent::XsetSlotCardByID (int slotIndex, int cardTypeID)
{
    if (getRackDefinition() == nullptr || ! juce::isPositiveAndBelow (slotIndex, numCardSlots))
        return false;

    return setSlotCardByBoard (slotIndex, findBoard (cardTypeID));
}

// Common end of both slot setters, which have checked the index; it is used here unchecked. A null
// board empties the slot.
bool XCardConnectivityComponent::setSlotCardByBoard (int slotIndex, const XIOBoardDefinition* board)
{
    auto& slotName = slotNames[(size_t) slotIndex];
    auto& card = slotCards[(size_t) slotIndex];

    if (board != nullptr)
    {
        slotName = board->XgetName();
        card = makeCard (*board);
    }
    else
    {
        slotName = {};
        card.reset();
    }

    XreConstructIOPointsFromDefinition();
    // The hook counts slots from 1: slot index 0 is reported as 1. An emptied slot reports the
    // no-type identifier and 0 points.
    XcardSlotChanged (slotIndex + 1, board != nullptr ? board->XgetCardModuleID() : noTypeID,
                      board != nullptr ? board->XgetNumPoints() : 0);
    return true;
}

// The new count must already stand in options[dante].points; this rebuilds the points and passes
// that count to the hook. The two methods below do the same for their options.
bool XCardConnectivityComponent::xdantePointsChanged()
{
    XreConstructIOPointsFromDefinition();
    notifyOptionChanged (dante);
    return true;
}

bool XCardConnectivityComponent::xnetworkLogicPointsChanged()
{
    XreConstructIOPointsFromDefinition();
    notifyOptionChanged (networkLogic);
    return true;
}

bool XCardConnectivityComponent::xnetworkControlPointsChanged()
{
    XreConstructIOPointsFromDefinition();
    notifyOptionChanged (networkControl);
    return true;
}

//==============================================================================
bool XCardConnectivityComponent::XcheckPointLimit (int kindIndex, int direction, int newCount) const
{
    // The totals are 64-bit so that a very large newCount cannot overflow the sum and pass the
    // test. Two-way points count on the input side.
    juce::int64 inputSum = 0;
    juce::int64 outputSum = 0;

    const auto addCard = [&] (const XDeviceIOCard* card)
    {
        if (card == nullptr)
            return;

        for (int i = 0; i < XDeviceIOCard::numCardKinds; ++i)
        {
            inputSum += card->getCount (i, XIO::input) + card->getCount (i, XIO::inOut);
            outputSum += card->getCount (i, XIO::output);
        }
    };

    addCard (masterCard.get());

    for (const auto& option : options)
        addCard (option.card.get());

    for (const auto& card : slotCards)
        addCard (card.get());

    // The master card is already in the sums with its present count, so only the difference is
    // added. With 30 inputs in all, 10 of them of this kind, a new count of 16 gives 30 + 16 - 10
    // = 36.
    const int currentCount = masterCard != nullptr ? masterCard->getCount (kindIndex, direction) : 0;
    auto& sum = direction == XIO::output ? outputSum : inputSum;
    sum += (juce::int64) newCount - currentCount;

    return inputSum <= XDeviceIOCard::maxPoints && outputSum <= XDeviceIOCard::maxPoints;
}

int XCardConnectivityComponent::countAudioPoints (const XDeviceIOCard* card, bool inputs) const
{
    return card != nullptr ? card->getCount (audioKindIndex, inputs ? XIO::input : XIO::output) : 0;
}

// Tells whether the described card could go into the slot within the rack's analog limits. Without
// a rack definition or a matching board there is nothing to count and the answer is true. The
// message is set only on refusal.
bool XCardConnectivityComponent::XcheckSlotCardAnalogLimit (int slotIndex, const juce::String& description,
                                                            juce::String& message) const
{
    auto* rack = getRackDefinition();

    if (rack == nullptr)
        return true;

    const int rateClass = getCurrentRateClass();
    const auto& names = rack->XgetCardOptionNames (slotIndex, rateClass);
    const int position = rack->XgetCardOptionDescriptions (slotIndex, rateClass).indexOf (description);
    const auto* candidate = position >= 0 && position < names.size() ? findBoard (names[position]) : nullptr;

    if (candidate == nullptr)
        return true;

    const int slotCount = juce::jmin (rack->XgetCardSlotCount(), numCardSlots);

    // Only the slot cards count against the analog limits, not the master card.
    const auto withinLimit = [&] (bool inputs, int limit, int limitRow)
    {
        const int candidatePoints = candidate->XgetIOCount (cardPointGroup, audioKindCode, inputs ? XIO::input : XIO::output);

        // A limit of 0 means no limit. A card that adds no points in this direction passes even
        // when the other slots already exceed it.
        if (limit == 0 || candidatePoints <= 0 || slotCount == 0)
            return true;

        juce::int64 sum = candidatePoints;

        // The slot's present card is left out because the candidate takes its place. With a limit
        // of 16, 12 points in the other slots and 8 on the candidate, 20 is refused.
        for (int i = 0; i < slotCount; ++i)
            if (i != slotIndex)
                sum += countAudioPoints (slotCards[(size_t) i].get(), inputs);

        if (sum <= limit)
            return true;

        message = messageText (limitRow) + juce::String (limit) + messageText (analogLimitTailRow);
        return false;
    };

    return withinLimit (true, rack->XgetMaxAnalogInputs(), analogInputLimitRow)
        && withinLimit (false, rack->XgetMaxAnalogOutputs(), analogOutputLimitRow);
}

// Adds up the slot cards as they are now; the first slot that takes a running sum above its limit
// decides the message, inputs before outputs.
bool XCardConnectivityComponent::XcheckAnalogLimits (juce::String& message) const
{
    auto* rack = getRackDefinition();

    if (rack == nullptr || rack->XgetCardSlotCount() == 0)
        return true;

    const int maxInputs = rack->XgetMaxAnalogInputs();
    const int maxOutputs = rack->XgetMaxAnalogOutputs();
    int inputSum = 0;
    int outputSum = 0;

    for (int i = 0; i < juce::jmin (rack->XgetCardSlotCount(), numCardSlots); ++i)
    {
        inputSum += countAudioPoints (slotCards[(size_t) i].get(), true);
        outputSum += countAudioPoints (slotCards[(size_t) i].get(), false);

        if (maxInputs != 0 && inputSum > maxInputs)
        {
            message = messageText (analogInputLimitRow) + juce::String (maxInputs) + messageText (analogLimitTailRow);
            return false;
        }

        if (maxOutputs != 0 && outputSum > maxOutputs)
        {
            message = messageText (analogOutputLimitRow) + juce::String (maxOutputs) + messageText (analogLimitTailRow);
            return false;
        }
    }

    return true;
}

// Adapts the cards to a rate class. A slot card that does not work at it is removed through
// XsetSlotCardByID, so each removal also rebuilds the points and calls the slot hook.
void XCardConnectivityComponent::XupdateCardSlots (int rateClass)
{
    if (auto* rack = getRackDefinition())
    {
        for (int i = 0; i < numCardSlots; ++i)
            if (slotCards[(size_t) i] != nullptr && ! supportsRate (*slotCards[(size_t) i], rateClass))
                XsetSlotCardByID (i, noTypeID);

        const auto* danteCard = options[dante].card.get();

        if (danteCard != nullptr && ! supportsRate (*danteCard, rateClass))
        {
            int replacement = noTypeID;

            // A selectable Dante option is emptied. A fixed one gets the rack's default card for
            // the new class, or is emptied too when that names no board.
            if (! rack->XisDanteOptionAvailable())
            {
                const int defaultClass = juce::isPositiveAndBelow (rateClass, numRateClasses) ? rateClass : 0;

                if (auto* board = findBoard (rack->XgetDefaultDanteCard (defaultClass)))
                    replacement = board->XgetID();
            }

            XsetDanteOptionCardByID (replacement);
        }
    }

    XsetModified (true);
}

bool XCardConnectivityComponent::XsetCustomMasterCardConfig (const std::array<int, XDeviceIOCard::numCardKinds>& inputs,
                                                             const std::array<int, XDeviceIOCard::numCardKinds>& inOuts,
                                                             const std::array<int, XDeviceIOCard::numCardKinds>& outputs)
{
    auto* board = findBoard (XDeviceIOCard::customMasterCardID);

    if (board == nullptr)
    {
        logError ("XCardConnectivityComponent::XsetCustomMasterCardConfig: Cannot obtain custom master card definition");
        return false;
    }

    // The card in place keeps its counts until the new ones are accepted.
    auto customCard = makeCard (*board);
    const bool accepted = customCard != nullptr && customCard->XsetCustomCardConfig (inputs, inOuts, outputs);

    if (accepted)
        masterCard = std::move (customCard);

    // The rebuild runs only once the new card is accepted and in place, because the points come
    // from the cards.
    if (! accepted || ! XreConstructIOPointsFromDefinition())
    {
        logError ("XCardConnectivityComponent::XsetCustomMasterCardConfig: Error re-constructing IO points");
        return false;
    }

    return true;
}
