/*
 * Compares the cards of a project device with those of a discovered rack device and shows the
 * pairs in two columns. XsetDevices does the work: it places the sections from the rack model's
 * definition, passes the card identities of both sides to showSlot, stores the results and resizes
 * the screen. paint() and resized() only read the stored tops, heights and matches, so these must
 * be complete before either runs. With no section to show, a notice is painted instead.
 */
#include "gui/dialogs/XDeviceCardConfigWarningScreen.h"
#include "gui/widgets/TextFitting.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    using Look = XDialogScreenLook;

    enum TextRow
    {
        emptySlotTextRow = 676,
        noCardSlotTextRow = 677,
        cardSectionTextRow = 337,
        cardSlotTextRow = 338,
        danteSectionTextRow = 657,
        physicalDeviceTextRow = 698,
        designDeviceTextRow = 699
    };

    constexpr int noCard = 9999999;
    constexpr int emptyScreenHeight = 45;
    const juce::Colour mismatchField { 0xffffc0cb };

    const juce::String& guiText (int row)   { return XTextLookup::XgetInstance().XgetGUIText (row); }

    /** The IO board of a card identity; null for none (0, 9999999) or another kind of definition. */
    const XIOBoardDefinition* findBoard (int cardID)
    {
        if (cardID <= 0 || cardID == noCard)
            return nullptr;

        return dynamic_cast<const XIOBoardDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (cardID));
    }

    /** A card object's identity; 0 for no card or an empty one. */
    int cardIDOf (int typeID)
    {
        // Folding 9999999 and negative values into 0 lets an empty project slot compare equal to
        // an empty rack slot reported as 0.
        return typeID == noCard || typeID < 0 ? 0 : typeID;
    }

    const XDravikDeviceDefinition* rackDefinitionOf (const XPhysicalDevice& device)
    {
        auto* proxy = dynamic_cast<XDravikDeviceProxy*> (device.getDeviceProxy());
        return proxy != nullptr ? proxy->XgetDeviceDefinition() : nullptr;
    }
}

XDeviceCardConfigWarningScreen::XDeviceCardConfigWarningScreen()
{
    const auto prepare = [this] (juce::TextEditor& field)
    {
        field.setReadOnly (true);
        field.setEnabled (false);
        field.setColour (juce::TextEditor::textColourId, Look::labelText);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        addChildComponent (field);
    };

    for (size_t slot = 0; slot < (size_t) numSlots; ++slot)
    {
        prepare (physicalFields[slot]);
        prepare (designFields[slot]);
    }

    prepare (physicalDanteField);
    prepare (designDanteField);
    // The array is initialised to false, but before a comparison the slots should read as
    // matching, as danteMatches does.
    slotMatches.fill (true);
    setSize (600, emptyScreenHeight);
}

void XDeviceCardConfigWarningScreen::XsetDevices (XCardConnectivityComponent* newDesign, XPhysicalDevice* newPhysical)
{
    design = newDesign;
    physical = newPhysical;
    // The earlier layout is cleared first, so a null device or one that is no rack device leaves
    // no section standing.
    slotCount = 0;
    cardTop = cardHeight = danteTop = danteHeight = 0;

    auto* rackPhysical = dynamic_cast<XHalvoranPhysicalDevice*> (physical);
    const auto* rackDefinition = rackPhysical != nullptr ? rackDefinitionOf (*rackPhysical) : nullptr;
    auto y = 10;

    if (design != nullptr && rackDefinition != nullptr)
    {
        if (rackPhysical->XisDravikIOCardConfigurable())
        {
            // The device's count is limited to the number of fields, since slotCount later indexes
            // the slot arrays.
            slotCount = juce::jlimit (0, numSlots, rackPhysical->XgetDravikIOCardMax());

            if (slotCount > 0)
            {
                cardTop = 10;
                // Three row pitches beyond the slots make room for the section title and the
                // column captions. The next section then starts 10 pixels below this one: the top
                // of 10 plus the height plus the gap gives cardHeight + 20.
                cardHeight = (slotCount + 3) * Look::rowPitch;
                y = cardHeight + 20;
            }
        }

        if (rackDefinition->XisDanteOptionAvailable())
        {
            danteTop = y;
            danteHeight = 100;
            // The section's 100 pixels plus a gap of 10. With no card section the Dante section
            // starts at 10 and the screen ends up 120 high.
            y += 110;
        }
    }

    const auto compared = design != nullptr && rackPhysical != nullptr;

    // All the fields are visited, not just those in use, so that text and colour from an earlier
    // device are replaced and surplus fields hidden. Without two devices to compare, both
    // identities are 0 and the slot matches.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto physicalID = compared ? rackPhysical->XgetInstalledCardID (slot) : 0;
        const auto designID = compared ? cardIDOf (design->XgetSlotCardTypeID (slot)) : 0;
        slotMatches[(size_t) slot] = showSlot (physicalFields[(size_t) slot], designFields[(size_t) slot],
                                               physicalID, designID, slot < slotCount, slot >= slotCount);
    }

    const auto* danteCard = design != nullptr ? design->getDanteCard() : nullptr;
    const auto physicalDanteID = compared ? rackPhysical->XgetDravikDanteCardID() : 0;
    const auto designDanteID = danteCard != nullptr ? cardIDOf (danteCard->XgetObjectTypeID()) : 0;
    danteMatches = showSlot (physicalDanteField, designDanteField, physicalDanteID, designDanteID,
                             danteHeight > 0, false);

    setSize (getWidth(), cardHeight > 0 || danteHeight > 0 ? y : emptyScreenHeight);
    // setSize() calls resized() only when the size changes, yet the sections may have moved within
    // the same height, so the fields are placed again explicitly.
    resized();
    repaint();
}

bool XDeviceCardConfigWarningScreen::showSlot (juce::TextEditor& physicalField, juce::TextEditor& designField,
                                               int physicalID, int designID, bool shown, bool countsAsMatching)
{
    const auto* physicalBoard = findBoard (physicalID);
    // The affiliation is asked one way only, of the fitted board. With 5 fitted and 7 in the
    // design, the slot matches only if board 5 lists 7; with 0 fitted there is no board to ask, so
    // a design card of 7 is a mismatch, while 0 against 0 is equal and matches.
    const auto matches = countsAsMatching || physicalID == designID
                         || (physicalBoard != nullptr && physicalBoard->XisAffiliatedWith (designID));

    const auto show = [shown, matches] (juce::TextEditor& field, const XIOBoardDefinition* board)
    {
        // An identity for which no IO board is found reads as an empty slot, although the
        // comparison above still used its number.
        field.setText (board != nullptr && shown ? board->XgetName() : guiText (emptySlotTextRow), false);
        field.setColour (juce::TextEditor::backgroundColourId, matches || ! shown ? Look::lockedField : mismatchField);
        field.setVisible (shown);
    };

    show (physicalField, physicalBoard);
    show (designField, findBoard (designID));
    return matches;
}

//==============================================================================
void XDeviceCardConfigWarningScreen::paint (juce::Graphics& g)
{
    g.fillAll (Look::background);

    if (cardHeight == 0 && danteHeight == 0)
    {
        g.setColour (Look::warningText);
        g.setFont (15.0f);
        TextFitting::draw (g, guiText (noCardSlotTextRow), getLocalBounds(), juce::Justification::centred);
        return;
    }

    const auto width = getWidth();
    // The fixed 265 pixels cover labels and margins and the rest is halved. At a width of 600 a
    // field is 167 wide and the design column starts at 372. resized() uses the same sums, so a
    // change here must be made there too.
    const auto fieldWidth = (width - 265) / 2;

    const auto paintHeaders = [&] (int top)
    {
        Look::paintText (g, guiText (physicalDeviceTextRow), { Look::valueX, top + 25, fieldWidth, Look::rowHeight });
        Look::paintText (g, guiText (designDeviceTextRow), { fieldWidth + 205, top + 25, fieldWidth, Look::rowHeight });
    };

    const auto labelColour = [] (bool matches) { return matches ? Look::labelText : Look::warningText; };

    if (cardHeight > 0)
    {
        Look::paintSection (g, width, cardTop, cardHeight, guiText (cardSectionTextRow));
        paintHeaders (cardTop);

        // Labels count from 1 and slots from 0, hence the k - 1. The label of slot 0 is at cardTop
        // + 25 + rowPitch and its field at cardTop + 50, so the two line up with a row pitch of
        // 25.
        for (int k = 1; k <= slotCount; ++k)
            Look::paintRowLabel (g, guiText (cardSlotTextRow) + juce::String (k), cardTop + 25 + Look::rowPitch * k,
                                 labelColour (slotMatches[(size_t) k - 1]));
    }

    if (danteHeight > 0)
    {
        Look::paintSection (g, width, danteTop, danteHeight, guiText (danteSectionTextRow));
        paintHeaders (danteTop);
        Look::paintRowLabel (g, guiText (danteSectionTextRow), danteTop + 50, labelColour (danteMatches));
    }
}

void XDeviceCardConfigWarningScreen::resized()
{
    const auto fieldWidth = (getWidth() - 265) / 2;

    // Hidden fields are placed as well; their visibility is settled in showSlot alone.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto y = cardTop + 50 + Look::rowPitch * slot;
        physicalFields[(size_t) slot].setBounds (Look::valueX, y, fieldWidth, Look::rowHeight);
        designFields[(size_t) slot].setBounds (fieldWidth + 205, y, fieldWidth, Look::rowHeight);
    }

    physicalDanteField.setBounds (Look::valueX, danteTop + 50, fieldWidth, Look::rowHeight);
    designDanteField.setBounds (fieldWidth + 205, danteTop + 50, fieldWidth, Look::rowHeight);
}
