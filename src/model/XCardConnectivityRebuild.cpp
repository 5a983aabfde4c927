/*
 * Rebuilds a card device's input and output point lists from its cards, keeping existing points
 * where they still fit. The work goes kind by kind: all cards generate their points of one kind,
 * each point goes through CardPointRebuild::place, and passKind then skips the old points of that
 * kind that were not reused. The new order is gathered beside the old lists, which finish replaces
 * in one step. Numbering within kinds comes last, since it reads the finished lists.
 */
#include "model/XCardConnectivityComponent.h"

#include "foundation/XLog.h"
#include "model/XHardwareDefinitions.h"
#include "model/XSharedConstantTables.h"

#include <initializer_list>

// Rebuilding a card device's points from its cards.

namespace
{
    // Point classes have the type identifiers 280000 + IO kind code.
    constexpr int firstPointClassID = 280000;

    // The card points of a board's IO layout.
    constexpr int cardPointGroup = 3;

    // The directions a card's points are generated in.
    constexpr int generationOrder[] = { XIO::input, XIO::inOut, XIO::output };

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
bool XCardConnectivityComponent::XreConstructIOPointsFromDefinition()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // The points in use of an option card stay within what its board offers.
    for (auto& option : options)
    {
        if (option.card == nullptr || option.card->getDefinition() == nullptr)
            continue;

        const auto* board = option.card->getDefinition();

        // On a board of 16 to 64 points, a count of 0 becomes 16 and one of 100 becomes 64.
        if (option.points < board->XgetMinimumPoints())
            option.points = board->XgetMinimumPoints();

        if (option.points > board->XgetNumPoints())
            option.points = board->XgetNumPoints();
    }

    CardPointRebuild rebuild (*this);

    for (int kindIndex = 0; kindIndex < XDeviceIOCard::numCardKinds; ++kindIndex)
    {
        const int kindCode = XDeviceIOCard::cardKindCodes[(size_t) kindIndex];
        // Cleared before the cards are visited, because XgenerateCardIOPoints adds each card's
        // points to the count.
        pointCounters[(size_t) kindCode].fill (0);

        // A failed generation leaves the points as they were.
        if (! generateAllCards (kindIndex, rebuild))
            return false;

        // Must follow the last card of the kind: earlier, old points that later cards could reuse
        // would be skipped.
        rebuild.passKind (kindCode);
    }

    rebuild.finish();
    // Runs after finish so that it numbers the new lists and not the ones just replaced.
    numberPointsWithinKinds();
    return true;
}

// The order of the calls fixes the order of the points within a kind: master card, the three
// option cards, then the slots. Old points are matched by position, class and direction, not by
// card, so another order would hand standing points to different cards.
bool XCardConnectivityComponent::generateAllCards (int kindIndex, CardPointRebuild& rebuild)
{
    const int kindCode = XDeviceIOCard::cardKindCodes[(size_t) kindIndex];

    const auto generate = [&] (const XDeviceIOCard* card, int limit, int slotNumber, const juce::String& failure)
    {
        if (card == nullptr)
            return true;

        for (auto direction : generationOrder)
        {
            if (! XgenerateCardIOPoints (*card, limit, slotNumber, kindIndex, kindCode, direction, rebuild))
            {
                logError (failure);
                return false;
            }
        }

        return true;
    };

    const juce::String operation ("XCardConnectivityComponent::XreConstructIOPointsFromDefinition: ");

    if (! generate (masterCard.get(), 0, noCardSlot, operation + "Error constructing Master Card!")
        || ! generate (options[dante].card.get(), options[dante].points, noCardSlot,
                       operation + "Error constructing Dante option card:")
        || ! generate (options[networkLogic].card.get(), options[networkLogic].points, noCardSlot,
                       operation + "Error constructing Network Logic option card:")
        || ! generate (options[networkControl].card.get(), options[networkControl].points, noCardSlot,
                       operation + "Error constructing Network Control option card:"))
        return false;

    // Slot numbers start at 1, so points of the card at index 0 carry slot number 1. The limit of
    // 0 lets a slot card generate its full count.
    for (int i = 0; i < numCardSlots; ++i)
        if (! generate (slotCards[(size_t) i].get(), 0, i + 1, operation + "Error constructing IO Card #:" + juce::String (i)))
            return false;

    return true;
}

// Places one card's points of one kind and direction. The limit holds for each such call
// separately: with a limit of 16, a card with 32 inputs and 32 outputs of a kind gets 16 of each.
bool XCardConnectivityComponent::XgenerateCardIOPoints (const XDeviceIOCard& card, int limit, int slotNumber,
                                                        int kindIndex, int kindCode, int direction,
                                                        CardPointRebuild& rebuild)
{
    int count = juce::jmax (0, card.getCount (kindIndex, direction));

    // 0 and -1 mean no limit.
    if (limit != 0 && limit != -1)
        count = juce::jmin (count, limit);

    const auto* board = card.getDefinition();
    int placed = 0;

    for (int i = 0; i < count; ++i)
    {
        if (rebuild.isFull (direction))
        {
            // Counts the whole remainder at once: with 40 points wanted and the list full at i =
            // 30, 10 are left out.
            rebuild.leaveOut (count - i);
            break;
        }

        auto label = board != nullptr ? board->XgetIOLabel (cardPointGroup, kindCode, direction, i) : juce::String();

        // The range test guards the index into XioKindNames. The fallback label counts from 1, so
        // i = 0 gives the kind name followed by 1.
        if (label.isEmpty() && juce::isPositiveAndBelow (kindCode, XIO::numPointTypes))
            label = juce::String (XSharedConstants::XioKindNames[kindCode]) + " " + juce::String (i + 1);

        if (rebuild.place (kindCode, direction, label, slotNumber))
            ++placed;
    }

    // Adds to the counter, since several cards can supply the same kind and direction. Points that
    // place refused are not in the sum.
    if (juce::isPositiveAndBelow (kindCode, XIO::numPointTypes) && juce::isPositiveAndBelow (direction, 3))
        pointCounters[(size_t) kindCode][(size_t) direction] += placed;

    return true;
}

// Gives each point its index within its run of equal kinds: kinds 5, 5, 7, 7, 7 get 0, 1, 0, 1, 2.
// A kind that appeared again after another would restart at 0, so the lists must be grouped by
// kind, as the rebuild's outer loop leaves them.
void XCardConnectivityComponent::numberPointsWithinKinds()
{
    const auto numberList = [] (const juce::OwnedArray<XIO>& points)
    {
        int previousKind = -1;
        int numberInKind = 0;

        for (auto* point : points)
        {
            if (point == nullptr)
                continue;

            numberInKind = point->getPointType() == previousKind ? numberInKind + 1 : 0;
            previousKind = point->getPointType();
            point->setTypeIndex (numberInKind);
        }
    };

    numberList (getInputPoints());
    numberList (getOutputPoints());
}

//==============================================================================
XCardConnectivityComponent::CardPointRebuild::CardPointRebuild (XCardConnectivityComponent& component)
    : owner (component), inputs { component.getInputPoints(), 0, {} }, outputs { component.getOutputPoints(), 0, {} }
{
}

// Every direction but output goes to the input list, so inputs and in-out points share one limit.
bool XCardConnectivityComponent::CardPointRebuild::isFull (int direction) const noexcept
{
    return (direction == XIO::output ? outputs : inputs).placed.size() >= maxWalkedPoints;
}

// Adds one point to the new order, reusing the next unread old point if class and direction match
// and creating one otherwise. A mismatch leaves the read position alone: with in, in, in-out
// standing and three inputs and one in-out wanted, the third input is new and the old in-out is
// still reused.
bool XCardConnectivityComponent::CardPointRebuild::place (int kind, int direction, const juce::String& baseLabel,
                                                          int slotNumber)
{
    if (isFull (direction))
    {
        ++leftOut;
        return false;
    }

    auto& list = direction == XIO::output ? outputs : inputs;
    // A JUCE array returns null for an index past its end, so an old list that is used up leads to
    // creation below.
    auto* standing = list.old[list.readPosition];

    if (standing != nullptr && standing->XgetObjectTypeID() == firstPointClassID + kind
        && standing->getDirection() == direction)
    {
        standing->XsetBaseLabel (baseLabel);
        standing->setCardSlotNumber (slotNumber);
        list.placed.add (standing);
        ++list.readPosition;
        return true;
    }

    auto made = XBaseObject::XcreateObject (firstPointClassID + kind, &owner);
    // For a moment both pointers refer to the same object. If the cast fails, made still owns the
    // object and deletes it on return; if it succeeds, made must release it to avoid a double
    // delete.
    std::unique_ptr<XIO> point (dynamic_cast<XIO*> (made.get()));

    if (point == nullptr)
    {
        logError ("XCardConnectivityComponent::XreConstructIOPointsFromDefinition: Cannot create IO object type "
                  + juce::String (firstPointClassID + kind));
        return false;
    }

    made.release();
    point->setDirection (direction);
    point->XsetBaseLabel (baseLabel);
    // The size is read before the point is added and so equals the point's index in the new list.
    point->setNumber (list.placed.size());
    point->setCardSlotNumber (slotNumber);
    // The order list takes the plain pointer first; the release into created afterwards empties
    // point.
    list.placed.add (point.get());
    created.add (point.release());
    return true;
}

// Moves past the leftover old points of a finished kind. With four standing and two reused, it
// skips the other two, so that the next kind starts at its own points. It stops at the first other
// kind, which relies on old lists grouped in the same kind order.
void XCardConnectivityComponent::CardPointRebuild::passKind (int kind)
{
    for (auto* list : { &inputs, &outputs })
    {
        while (auto* point = list->old[list->readPosition])
        {
            if (point->getPointType() != kind)
                break;

            ++list->readPosition;
        }
    }
}

void XCardConnectivityComponent::CardPointRebuild::finish()
{
    // Links go while every old point still stands where its links say.
    for (auto* list : { &inputs, &outputs })
        for (auto* point : list->old)
            if (point != nullptr && ! list->placed.contains (point))
                point->XremoveAllLinks();

    owner.replacePointLists (inputs.placed, outputs.placed, created);

    if (leftOut > 0)
        logError ("XCardConnectivityComponent::XreConstructIOPointsFromDefinition: A device takes at most "
                  + juce::String (maxWalkedPoints) + " points of each direction. Left out:" + juce::String (leftOut));
}
