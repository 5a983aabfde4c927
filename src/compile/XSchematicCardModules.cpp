/*
 * Keeps the card modules of a rack schematic in line with the cards in its slots. The two replace
 * methods build modules through the factory, find them a place in the input or output column,
 * install them and then renumber all cards. Clearing a slot detaches its cards before removing
 * them. The numbering from xreOrderCardModulesInSchematic is what
 * XsetPhysicalIOCardModulePointLabel uses to turn a device-wide point number into a card and a
 * point on it, so a change of cards must be followed by a renumbering.
 */
#include "compile/XSchematicContainer.h"

#include "foundation/XLog.h"
#include "schematic/XDSPCompilableComponent.h"
#include "schematic/XDSPIOModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include <limits>

// The card modules a rack device's option cards and network blocks stand for.

namespace
{
    constexpr int maxOptionSlot = 24;
    constexpr int firstColumnX = 10;
    constexpr int firstRowY = 40;
    constexpr int columnGap = 10;
    constexpr int outputColumnInset = 150;

    // Partners created together with an input card type in the same slot.
    constexpr int serialInCard = 65507;
    // For these types, as for serialInCard, the partner's type is the input type minus one: 65525
    // brings 65524 with it.
    constexpr int danteInCard = 65525;
    constexpr int networkLogicInCard = 65511;
    constexpr int networkControlInCard = 65509;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Positions and counts come from files: the figures are kept within int.
    int withinInt (juce::int64 value) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }

    int estimatedHeight (const XDSPPhysicalIOCardComponent& card) noexcept
    {
        // Takes the larger of the present height and an estimate from the point count: 8 points
        // give at least 10 * 8 + 50 = 130. The 64-bit product keeps a huge count from overflowing
        // before it is clamped.
        return juce::jmax (card.getHeight(), withinInt (10 * (juce::int64) card.getPointsPerCard() + 50));
    }

    bool isNetworkSlot (int slot) noexcept
    {
        return slot == XSchematicContainer::danteSlot || slot == XSchematicContainer::networkLogicSlot
            || slot == XSchematicContainer::networkControlSlot;
    }

    bool isClearableSlot (int slot) noexcept
    {
        // The range test includes both 0 and 24; the network and trigger action slots are accepted
        // by their own constants.
        return juce::isPositiveAndNotGreaterThan (slot, maxOptionSlot) || isNetworkSlot (slot)
            || slot == XSchematicContainer::triggerActionSlot;
    }
}

/** The columns the card modules already scanned form. */
struct XSchematicContainer::Placement
{
    // The bounds start at the opposite extremes so that the first card always replaces them. They
    // mean nothing until hasInput or hasOutput is set, which placeCard checks first.
    int inputX = std::numeric_limits<int>::max();
    int inputBottom = std::numeric_limits<int>::min();
    int outputX = std::numeric_limits<int>::min();
    int outputBottom = std::numeric_limits<int>::min();
    bool hasInput = false;
    bool hasOutput = false;

    void add (const XDSPPhysicalIOCardComponent& card) noexcept
    {
        const int bottom = withinInt ((juce::int64) card.getY() + estimatedHeight (card));

        // Inputs line up on their leftmost card and outputs on their rightmost; in both columns
        // the lowest bottom edge decides where the next card goes.
        if (card.isInputCard())
        {
            hasInput = true;
            inputX = juce::jmin (inputX, card.getX());
            inputBottom = juce::jmax (inputBottom, bottom);
        }
        else
        {
            hasOutput = true;
            outputX = juce::jmax (outputX, card.getX());
            outputBottom = juce::jmax (outputBottom, bottom);
        }
    }
};

// Puts a card 10 below the lowest one in its column, or at the column's starting point when the
// column is empty. With inputs at x 10 reaching down to 170, the next input goes to (10, 180);
// without any it goes to (10, 40).
juce::Point<int> XSchematicContainer::placeCard (const Placement& placement, bool inputCard) const
{
    if (inputCard)
        return { placement.hasInput ? placement.inputX : firstColumnX,
                 placement.hasInput ? withinInt ((juce::int64) placement.inputBottom + columnGap) : firstRowY };

    return { placement.hasOutput ? placement.outputX : withinInt ((juce::int64) XgetContainerWidth() - outputColumnInset),
             placement.hasOutput ? withinInt ((juce::int64) placement.outputBottom + columnGap) : firstRowY };
}

// Returns a separate list in child order, so callers can remove children while walking through it.
// The pointers are not owned by the list.
juce::Array<XDSPPhysicalIOCardComponent*> XSchematicContainer::getCardModules() const
{
    juce::Array<XDSPPhysicalIOCardComponent*> cards;

    for (auto* child : getChildren())
        if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
            cards.add (card);

    return cards;
}

namespace
{
    std::unique_ptr<XDSPPhysicalIOCardComponent> makeCardModule (int objectType, XBaseObject* parent)
    {
        auto created = XBaseObject::XcreateObject (objectType, parent);

        if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (created.get()))
        {
            // Ownership moves to the card-typed pointer only after the cast has succeeded. An
            // object of another type stays with created and is destroyed on return.
            created.release();
            return std::unique_ptr<XDSPPhysicalIOCardComponent> (card);
        }

        logError ("XSchematicContainer: Cannot create card module of type " + juce::String (objectType));
        return {};
    }
}

//==============================================================================
bool XSchematicContainer::XreplaceCardModuleToSchematic (int objectType, int slot, int pointsPerCard)
{
    // Tells whether the type belongs in the input or the output column; it also picks which
    // existing module's position is reused.
    const bool inputKind = XDSPPhysicalIOCardComponent::XisCardDefinitionID (objectType);

    if (objectType == emptySlotType)
    {
        // Emptying a slot that held nothing returns false and skips the renumbering, since no card
        // has changed.
        if (! xclearCardModuleFromSchematic (slot))
            return false;

        xreOrderCardModulesInSchematic();
        return true;
    }

    if (! isRackFamily())
    {
        logError ("XSchematicContainer::XreplaceCardModuleToSchematic: Not supported for NON Dravik system. Abort!");
        return false;
    }

    if (slot > maxOptionSlot && slot != triggerActionSlot)
    {
        logError ("XSchematicContainer::XreplaceCardModuleToSchematic: Slot number larger than system max slot "
                  + juce::String (slot));
        return false;
    }

    Placement placement;
    std::optional<juce::Point<int>> keptPosition;

    for (auto* card : getCardModules())
    {
        if (card->getSlot() == slot && card->isInputCard() == inputKind)
        {
            // The replacement takes over the place of the module with the same slot and direction.
            // The scan can stop because this position wins over any column position.
            keptPosition = juce::Point<int> (card->getX(), card->getY());
            break;
        }

        placement.add (*card);
    }

    // Both modules are made before the slot is cleared, so a type the factory cannot build changes nothing.
    auto card = makeCardModule (objectType, this);
    std::unique_ptr<XDSPPhysicalIOCardComponent> partner;

    if (card != nullptr && objectType == serialInCard)
        partner = makeCardModule (objectType - 1, this);

    if (card == nullptr || (objectType == serialInCard && partner == nullptr))
        return false;

    // The result is ignored on purpose: false also means the slot was empty, which is normal for a
    // first card.
    xclearCardModuleFromSchematic (slot);

    const auto position = keptPosition.value_or (placeCard (placement, inputKind));
    auto* added = installCardModule (std::move (card), slot, pointsPerCard, position);

    if (partner != nullptr)
    {
        // The new card is counted before its partner is placed. The partner always goes to the
        // output column.
        placement.add (*added);
        installCardModule (std::move (partner), slot, pointsPerCard, placeCard (placement, false));
    }

    xreOrderCardModulesInSchematic();
    return true;
}

// Gives a network slot its modules, or resizes those it already has. Unlike
// XreplaceCardModuleToSchematic it does not clear an occupied slot: the existing module objects
// stay and are rebuilt with the new point count. Only an empty slot gets new modules, and
// emptySlotType removes what is there.
bool XSchematicContainer::XreplaceNetworkCardModuleToSchematic (int objectType, int slot, int pointCount)
{
    const bool inputKind = XDSPPhysicalIOCardComponent::XisCardDefinitionID (objectType);

    if (objectType == emptySlotType)
    {
        if (! xclearCardModuleFromSchematic (slot))
            return false;

        xreOrderCardModulesInSchematic();
        return true;
    }

    if (! isRackFamily())
    {
        logError ("XSchematicContainer::XreplaceNetworkCardModuleToSchematic: Not supported for NON Dravik system. Abort!");
        return false;
    }

    if (! isNetworkSlot (slot))
    {
        logError ("XSchematicContainer::XreplaceNetworkCardModuleToSchematic: Invalid slot number for network IO slots"
                  + juce::String (slot));
        return false;
    }

    Placement placement;
    XDSPPhysicalIOCardComponent* slotInput = nullptr;
    XDSPPhysicalIOCardComponent* slotOutput = nullptr;

    for (auto* card : getCardModules())
    {
        // The slot's own modules are sorted by direction and kept out of the placement, which only
        // matters when the slot turns out to be empty.
        if (card->getSlot() == slot)
            (card->isInputCard() ? slotInput : slotOutput) = card;
        else
            placement.add (*card);

        // With both directions found nothing new will be placed, so the remaining cards need not
        // be measured.
        if (slotInput != nullptr && slotOutput != nullptr)
            break;
    }

    if (slotInput != nullptr || slotOutput != nullptr)
    {
        // A new point count rebuilds the modules in place.
        for (auto* card : { slotInput, slotOutput })
        {
            if (card == nullptr)
                continue;

            card->rebuildWithChannels (pointCount);
            // Sent for each module after its rebuild, so listeners see the new points.
            xsendChangeMessage (card);
        }
    }
    else
    {
        const bool hasPartner = objectType == danteInCard || objectType == networkLogicInCard
                             || objectType == networkControlInCard;
        auto card = makeCardModule (objectType, this);
        auto partner = hasPartner && card != nullptr ? makeCardModule (objectType - 1, this) : nullptr;

        // Either both modules are made or none is installed; at this point neither has been added
        // as a child, so a failure leaves the slot empty.
        if (card == nullptr || (hasPartner && partner == nullptr))
            return false;

        auto* added = installCardModule (std::move (card), slot, pointCount, placeCard (placement, inputKind));

        if (partner != nullptr)
        {
            placement.add (*added);
            installCardModule (std::move (partner), slot, pointCount, placeCard (placement, false));
        }
    }

    xreOrderCardModulesInSchematic();
    return true;
}

// Takes ownership of the card and hands it to the container as a child. The returned pointer is
// for further use by the caller, not for deletion, and is valid while the card remains a child.
XDSPPhysicalIOCardComponent* XSchematicContainer::installCardModule (std::unique_ptr<XDSPPhysicalIOCardComponent> card,
                                                                     int slot, int points, juce::Point<int> position)
{
    // Taken before the move below, which leaves card empty.
    auto* added = card.get();
    added->XsetCardSlot (slot, points);
    added->setPosition (position.x, position.y);
    setCardAssociates (*added);
    XaddChild (std::move (card));
    return added;
}

//==============================================================================
bool XSchematicContainer::xclearCardModuleFromSchematic (int slot)
{
    if (! isRackFamily())
    {
        logError ("XSchematicContainer::xclearCardModuleFromSchematic: Not supported for NON Dravik system. Abort!");
        return false;
    }

    if (! isClearableSlot (slot))
    {
        logError ("XSchematicContainer::xclearCardModuleFromSchematic: Slot number larger than system max slot "
                  + juce::String (slot));
        return false;
    }

    // Gathers all cards of the slot, since an input and its output partner share one slot number.
    juce::Array<XDSPPhysicalIOCardComponent*> inSlot;

    for (auto* card : getCardModules())
        if (card->getSlot() == slot)
            inSlot.add (card);

    for (auto* card : inSlot)
    {
        // Both calls still need the card and its links, so the removal has to come last; the
        // pointer must not be used afterwards.
        card->XaddPointCurrentValues();
        card->XremoveAllLinks();
        XremoveChild (card);
    }

    // False here without a logged error simply means that the slot was already empty.
    return ! inSlot.isEmpty();
}

// Clears slots 1 to 24 and then the special slots, and tells whether any card was removed. It does
// not renumber; with all those slots empty there is nothing left for the option slots to count.
bool XSchematicContainer::xclearCardModuleFromSchematic()
{
    bool removedAny = false;

    for (int slot = 1; slot <= maxOptionSlot; ++slot)
        removedAny = xclearCardModuleFromSchematic (slot) || removedAny;

    for (int slot : { danteSlot, networkLogicSlot, networkControlSlot, triggerActionSlot })
        removedAny = xclearCardModuleFromSchematic (slot) || removedAny;

    return removedAny;
}

// Gives each card in slots 1 to 24 its place among the cards of the same kind and direction,
// counted from 0 in slot order. Audio inputs in slots 2 and 5 get 0 and 1, whatever other cards
// lie between them. Cards in other slots keep the order they had.
void XSchematicContainer::xreOrderCardModulesInSchematic()
{
    if (! isRackFamily())
    {
        logError ("XSchematicContainer::xreOrderCardModulesInSchematic: Invalid Schematic type");
        return;
    }

    const auto cards = getCardModules();
    // Logic outputs and relay outputs share one counter, so a relay card in slot 3 followed by a
    // logic output card in slot 4 get 0 and 1.
    int audioInputs = 0, audioOutputs = 0, logicInputs = 0, logicAndRelayOutputs = 0, controlInputs = 0,
        controlOutputs = 0;

    // Walking the slots on the outside makes the numbering follow the slot, not the order in which
    // the cards were added as children.
    for (int slot = 1; slot <= maxOptionSlot; ++slot)
    {
        for (auto* card : cards)
        {
            if (card->getSlot() != slot)
                continue;

            const bool input = card->isInputCard();

            if (dynamic_cast<XDSPAudioPhysicalIOCardComponent*> (card) != nullptr)
                card->setTypeOrder (input ? audioInputs++ : audioOutputs++);
            else if (dynamic_cast<XDSPLogicPhysicalIOCardComponent*> (card) != nullptr)
                card->setTypeOrder (input ? logicInputs++ : logicAndRelayOutputs++);
            else if (dynamic_cast<XDSPControlPhysicalIOCardComponent*> (card) != nullptr)
                card->setTypeOrder (input ? controlInputs++ : controlOutputs++);
            else if (dynamic_cast<XDSPRelayPhysicalOutputCardComponent*> (card) != nullptr)
                card->setTypeOrder (logicAndRelayOutputs++);
            else if (dynamic_cast<XDSPNetworkPhysicalIOCardComponent*> (card) != nullptr)
                card->setTypeOrder (0);
        }
    }
}

//==============================================================================
void XSchematicContainer::XsetPhysicalIOCardModulePointLabel (int pointType, int direction, int number,
                                                              const juce::String& label)
{
    if (! isRackFamily())
    {
        logError ("XSchematicContainer::XsetPhysicalIOCardModulePointLabel: Invalid Schematic type");
        return;
    }

    // A device input is a signal source inside the schematic, so its label belongs on the card's
    // output points; a device output is labelled on the card's input points.
    constexpr int deviceInput = 0, deviceOutput = 1;

    for (auto* card : getCardModules())
    {
        if (card->getCardPointType() != pointType)
            continue;

        const int source = card->XisSignalSource();

        // These slots take no part in the type order, so the number is used directly as the point
        // on the card.
        if (isNetworkSlot (card->getSlot()) || card->getSlot() == triggerActionSlot)
        {
            if (direction == deviceInput && source == 1)
            {
                card->XsetOutputPointLabel (number, label);
                return;
            }

            if (direction == deviceOutput && source == 0)
            {
                card->XsetInputPointLabel (number, label);
                return;
            }

            continue;
        }

        // First device-wide number on this card, counting the cards before it as equally large:
        // with 4 points per card and order 2 the card covers 8 to 11, and number 9 is its point 1.
        const int first = card->getPointsPerCard() * card->getTypeOrder();

        // A fitting card has opposite values here, direction 0 with source 1 or 1 with 0, so equal
        // values mean the wrong direction.
        if (direction == source || number < first || number >= first + card->getPointsPerCard())
            continue;

        if (direction == deviceInput && source == 1)
        {
            card->XsetOutputPointLabel (number - first, label);
            return;
        }

        if (direction == deviceOutput && source == 0)
        {
            card->XsetInputPointLabel (number - first, label);
            return;
        }
    }
}

// The counterpart for schematics with dspType 0, which have I/O modules instead of slot cards. The
// first module with the point type and the fitting direction takes the label, and the number is
// passed on unchanged. When no module fits, nothing is set or logged.
void XSchematicContainer::XsetIOModulePointLabel (int pointType, int direction, int number, const juce::String& label)
{
    if (dspType != 0)
    {
        logError ("XSchematicContainer::XsetIOModulePointLabel: Invalid Schematic type");
        return;
    }

    for (auto* child : getChildren())
    {
        auto* module = dynamic_cast<XDSPIOModuleComponent*> (child);

        if (module == nullptr || module->getPhysicalPointType() != pointType)
            continue;

        const int source = module->XisSignalSource();

        if (direction == 0 && source == 1)
        {
            module->XsetOutputPointLabel (number, label);
            return;
        }

        if (direction == 1 && source == 0)
        {
            module->XsetInputPointLabel (number, label);
            return;
        }
    }
}
