/*
 * Offers a rack device's card choices and point counts as rows of a property table, takes the
 * edits of those rows back, and checks the fitted cards against a rate mode. Filling and editing
 * share the row numbers and the current rate class, so a text offered by the one can be looked up
 * by the other. Rows show descriptions while the component stores names, and the two are matched
 * by their position in parallel lists. Without a rack definition nothing is filled, no edit is
 * accepted and the check passes.
 */
#include "model/XCardConnectivityComponent.h"

#include "foundation/XTextLookup.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XObjectPropertyTable.h"

// The card rows a rack device offers in its schematic's property sheet, and
// the check of its cards against a new sampling rate.

namespace
{
    // Slot s has row 113 + s. The edit tests the slot range before the Dante row, so with more
    // than 48 slots row 161 would be taken for a slot.
    constexpr int firstSlotRow = 113;
    constexpr int danteOptionRow = 161;
    constexpr int dantePointsRow = 180;
    constexpr int networkLogicPointsRow = 181;
    constexpr int networkControlPointsRow = 182;

    // Message rows of the sampling-rate check.
    constexpr int incompatibleCardsRow = 383;
    constexpr int proceedQuestionRow = 384;
    constexpr int danteCardModifiedRow = 429;

    const juce::String& messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // A board with equal minimum and maximum leaves nothing to choose and gets no count row: 16 to
    // 64 points counts as selectable, 16 to 16 does not.
    bool hasSelectablePointCount (const XDeviceIOCard* card) noexcept
    {
        const auto* board = card != nullptr ? card->getDefinition() : nullptr;
        return board != nullptr && board->XgetNumPoints() != board->XgetMinimumPoints();
    }

    // The rate must be equal to the mode, not merely at least as high. A card without a definition
    // counts as rate 0.
    bool supportsRateMode (const XDeviceIOCard& card, int mode) noexcept
    {
        const int rate = card.getDefinition() != nullptr ? card.getDefinition()->XgetSupportedRate() : 0;
        return rate == XIOBoardDefinition::XeveryRate || rate == mode;
    }

    juce::String boardNameOf (const XDeviceIOCard& card)
    {
        return card.getDefinition() != nullptr ? card.getDefinition()->XgetName() : juce::String();
    }

    // The display text of the choice whose card name is the given one.
    juce::String displayTextFor (const juce::StringArray& names, const juce::StringArray& texts, const juce::String& name)
    {
        // indexOf gives -1 for an unknown name, and the list of texts may be shorter than the list
        // of names; both cases end in an empty text.
        const int position = names.indexOf (name);
        return position >= 0 && position < texts.size() ? texts[position] : juce::String();
    }
}

juce::String XCardConnectivityComponent::XgetCardSlotText (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, numCardSlots))
        return {};

    // A fitted card takes precedence over the stored slot name, even when it has no board
    // definition and its text is therefore empty.
    if (const auto* card = slotCards[(size_t) slot].get())
        return boardNameOf (*card);

    return slotNames[(size_t) slot];
}

void XCardConnectivityComponent::xgetCardProperties (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    const auto* rack = getRackDefinition();

    if (rack == nullptr)
        return;

    // One missing permission is enough to lock all the rows filled below.
    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();
    const int mode = getCurrentRateClass();

    const auto addChoiceRow = [&table, readOnly] (int row, const juce::StringArray& texts, const juce::Array<int>& values,
                                                  const juce::String& shown)
    {
        table.XsetPropertyValue (row, readOnly, shown);

        if (auto* entry = table.XgetEntry (row))
            entry->XmergeChoices (texts, values);
    };

    if (rack->XareCardSlotsConfigurable())
    {
        // The smaller of the two counts keeps the index inside slotNames and the rows inside the
        // range that xsetCardProperty treats as slots.
        for (int slot = 0; slot < juce::jmin (rack->XgetCardSlotCount(), numCardSlots); ++slot)
        {
            const auto& texts = rack->XgetCardOptionDescriptions (slot, mode);
            auto shown = displayTextFor (rack->XgetCardOptionNames (slot, mode), texts, slotNames[(size_t) slot]);

            // A stored name that is not offered at this rate class shows as the first choice. Only
            // the display is affected; slotNames keeps its value.
            if (shown.isEmpty() && ! texts.isEmpty())
                shown = texts[0];

            addChoiceRow (firstSlotRow + slot, texts, rack->XgetCardOptionCodes (slot, mode), shown);
        }
    }

    if (rack->XisDanteOptionAvailable())
    {
        const auto& texts = rack->XgetDanteOptionDescriptions (mode);
        // Unlike a slot row, this one has no fallback to the first choice: a name that is not
        // offered shows as an empty text.
        addChoiceRow (danteOptionRow, texts, rack->XgetDanteOptionCodes (mode),
                      displayTextFor (rack->XgetDanteOptionNames (mode), texts, options[dante].name));
    }

    const auto addCountRow = [&table, readOnly] (int row, const Option& option)
    {
        if (! hasSelectablePointCount (option.card.get()))
            return;

        // The card and its board are known to exist here, because hasSelectablePointCount returns
        // false when either is null.
        const auto* board = option.card->getDefinition();
        table.XsetPropertyValue (row, readOnly, option.points);

        if (auto* entry = table.XgetEntry (row))
            entry->XmergeChoices (board->XgetPointCountTexts(), board->XgetPointCountChoices());
    };

    addCountRow (dantePointsRow, options[dante]);

    if (rack->XisNetworkGPIOAvailable())
        addCountRow (networkLogicPointsRow, options[networkLogic]);

    addCountRow (networkControlPointsRow, options[networkControl]);
}

// Returns true only when the edit changed something, and sets the modified flag just in that case.
// An unknown row, a repeated value and a refused card all give false.
bool XCardConnectivityComponent::xsetCardProperty (int propertyNumber, const juce::var& value)
{
    const auto* rack = getRackDefinition();

    if (rack == nullptr)
        return false;

    const int mode = getCurrentRateClass();

    if (propertyNumber >= firstSlotRow && propertyNumber < firstSlotRow + numCardSlots)
    {
        const int slot = propertyNumber - firstSlotRow;
        const auto description = value.toString();
        const auto& names = rack->XgetCardOptionNames (slot, mode);
        // The edit delivers a description, so its position is needed to find the name to compare
        // with the slot: row 115 is slot 2, and description 3 in its list belongs to name 3.
        const int position = rack->XgetCardOptionDescriptions (slot, mode).indexOf (description);

        // Choosing the card the slot already holds changes nothing.
        if (position >= 0 && position < names.size() && names[position] == slotNames[(size_t) slot])
            return false;

        // A description that is not in the list skips the comparison above and still arrives here,
        // so XsetSlotCard decides whether it is accepted.
        if (! XsetSlotCard (slot, description))
            return false;

        XsetModified (true);
        return true;
    }

    if (propertyNumber == danteOptionRow)
    {
        const auto description = value.toString();
        const auto& names = rack->XgetDanteOptionNames (mode);
        const int position = rack->XgetDanteOptionDescriptions (mode).indexOf (description);

        if (position >= 0 && position < names.size() && names[position] == options[dante].name)
            return false;

        if (! XsetDanteOptionCard (description))
            return false;

        XsetModified (true);
        return true;
    }

    const auto setPoints = [this, &value] (OptionIndex index)
    {
        const int count = (int) value;
        auto& option = options[(size_t) index];

        // A point count below 0 would reach the rebuild as a negative count.
        if (count < 0 || count == option.points)
            return false;

        // Stored before the handler runs, so that the handler finds the new count. The board's own
        // range is not checked here; XreConstructIOPointsFromDefinition applies it, turning 100
        // into 64 on a board of 16 to 64 points.
        option.points = count;

        switch (index)
        {
            case dante:         xdantePointsChanged(); break;
            case networkLogic:  xnetworkLogicPointsChanged(); break;
            default:            xnetworkControlPointsChanged(); break;
        }

        XsetModified (true);
        return true;
    };

    switch (propertyNumber)
    {
        case dantePointsRow:            return setPoints (dante);
        case networkLogicPointsRow:     return setPoints (networkLogic);
        case networkControlPointsRow:   return setPoints (networkControl);
        default:                        return false;
    }
}

// Returns true with the message untouched when nothing conflicts. Otherwise the message is
// replaced by a heading, any card names and a closing question, and the result is false.
bool XCardConnectivityComponent::XcheckOptionCardsCompatible (int mode, juce::String& message) const
{
    const auto* rack = getRackDefinition();

    if (rack == nullptr)
        return true;

    bool anyListed = false;

    const auto list = [&message, &anyListed] (const XDeviceIOCard& card)
    {
        // Only the first card listed writes the heading, which also discards whatever text the
        // caller passed in. Later cards are appended.
        if (! anyListed)
            message = messageText (incompatibleCardsRow);

        anyListed = true;
        message << "\n    " << boardNameOf (card);
    };

    for (const auto& card : slotCards)
        if (card != nullptr && ! supportsRateMode (*card, mode))
            list (*card);

    bool danteModified = false;

    if (const auto* danteCard = options[dante].card.get(); danteCard != nullptr && ! supportsRateMode (*danteCard, mode))
    {
        if (rack->XisDanteOptionAvailable())
        {
            list (*danteCard);
        }
        else
        {
            // Needs its own flag because the card is not listed: without it, a conflict in this
            // card alone would return true.
            danteModified = true;

            // The slots were checked first, so a list may already stand in the message; assigning
            // this text then would wipe it out.
            if (! anyListed)
                message = messageText (danteCardModifiedRow);
        }
    }

    if (! anyListed && ! danteModified)
        return true;

    message << messageText (proceedQuestionRow);
    return false;
}
