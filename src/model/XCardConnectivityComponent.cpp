/*
 * Runs a device whose points come from cards: a master card, three option cards and a set of slot
 * cards, built from IO board definitions. XobjectInitialize takes card names from the rack
 * definition, loading replaces those the rack leaves open, and xreGenerateIOOptionCardObject makes
 * cards for names that have none. XreConstructIOPointsFromDefinition then rebuilds the points
 * after a load or an edit. So names must stand before cards, and cards before points. Files keep
 * names and point counts for the option and slot cards; a configurable master card is written as
 * an element of its own.
 */
#include "model/XCardConnectivityComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XIO.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

#include <initializer_list>

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    constexpr int noTypeID = XTypeIdentifiers::XnoTypeID;

    constexpr int numRateClasses = 3;

    // Message rows: too many input-side points, too many outputs.
    constexpr int tooManyInputsRow = 192;
    constexpr int tooManyOutputsRow = 193;

    // The slot marks of the drawing.
    constexpr juce::uint32 slotMarkColour = 0x6060FF;
    constexpr juce::uint32 slotTextColour = 0xFFFFFF;
    constexpr int slotBarWidth = 28;
    // The input bar starts 29 units left of the centre and is 28 wide, so it ends 1 unit short of
    // it; the output bar starts 1 unit to the right.
    constexpr int slotBarOffset = 29;
    constexpr float slotTextHeight = 9.0f;
    constexpr int centredText = 5;

    // Ties a property row to the kind index and direction it counts. XfillPropertyList and
    // XsetPropertyValue both work from this table, so they agree on what a row means.
    struct MasterCardRow
    {
        int row;
        int kindIndex;
        int direction;
    };

    // In the order the sheet shows them.
    constexpr MasterCardRow masterCardRows[] =
    {
        { XCardConnectivityComponent::ethernetRow, 6, XIO::inOut },
        { XCardConnectivityComponent::rs232Row, 7, XIO::inOut },
        { XCardConnectivityComponent::rs485Row, 8, XIO::inOut },
        { XCardConnectivityComponent::potentiometerRow, 9, XIO::inOut },
        { XCardConnectivityComponent::audioInputRow, 0, XIO::input },
        { XCardConnectivityComponent::logicInputRow, 2, XIO::input },
        { XCardConnectivityComponent::controlInputRow, 4, XIO::input },
        { XCardConnectivityComponent::audioOutputRow, 0, XIO::output },
        { XCardConnectivityComponent::logicOutputRow, 2, XIO::output },
        { XCardConnectivityComponent::controlOutputRow, 4, XIO::output },
        { XCardConnectivityComponent::networkAudioInputRow, 1, XIO::input },
        { XCardConnectivityComponent::networkAudioOutputRow, 1, XIO::output }
    };

    const MasterCardRow* findMasterCardRow (int propertyNumber) noexcept
    {
        for (const auto& row : masterCardRows)
            if (row.row == propertyNumber)
                return &row;

        return nullptr;
    }

    bool isNetworkAudioRow (int propertyNumber) noexcept
    {
        return propertyNumber == XCardConnectivityComponent::networkAudioInputRow
            || propertyNumber == XCardConnectivityComponent::networkAudioOutputRow;
    }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    const juce::String& messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // Counts read from a file size the rebuild: they are kept to what a card can carry.
    int readPointsInUse (const juce::XmlElement& element, const XObjectXMLKey& key, int absentValue)
    {
        // An absent attribute gives the caller's default as it stands; a present one is clamped,
        // so -5 reads as 0.
        if (! element.hasAttribute (key.name))
            return absentValue;

        return juce::jlimit (0, XDeviceIOCard::maxPoints, XDefinitionAttributes::XreadInteger (element, key));
    }

    // Loading and saving both take the attribute name from here, which keeps the two in step.
    juce::String slotNameAttribute (int slotIndex)
    {
        return XObjectXML::XgetNumberedName (Attributes::cardNamePrefix, slotIndex);
    }

    // The copy is made without parent or board, and XobjectClone then carries the card's values
    // over. The result is null when no card of that type can be made.
    std::unique_ptr<XDeviceIOCard> cloneCard (const XDeviceIOCard& card)
    {
        auto copy = XDeviceIOCard::create (card.XgetObjectTypeID(), nullptr, nullptr);

        if (copy != nullptr)
            card.XobjectClone (*copy, true);

        return copy;
    }
}

//==============================================================================
void XCardConnectivityComponent::Option::clear()
{
    name = {};
    card.reset();
    points = 0;
    minimum = 0;
    maximum = 0;
}

XCardConnectivityComponent::XCardConnectivityComponent() = default;

XCardConnectivityComponent::~XCardConnectivityComponent() = default;

// Null when the device has no definition or one of another class, so callers test the result
// before use.
const XDravikDeviceDefinition* XCardConnectivityComponent::getRackDefinition() const
{
    return dynamic_cast<const XDravikDeviceDefinition*> (XgetDefinition());
}

// A class outside 0 to 2 is turned into 0 before the rack's rate-dependent lists are asked.
int XCardConnectivityComponent::getCurrentRateClass() const
{
    const int rateClass = XgetSampleRateClass();
    return juce::isPositiveAndBelow (rateClass, numRateClasses) ? rateClass : 0;
}

std::unique_ptr<XDeviceIOCard> XCardConnectivityComponent::makeCard (const XIOBoardDefinition& board)
{
    return XDeviceIOCard::create (board.XgetID(), this, &board);
}

// A library definition of another class gives null as well, so a name that exists but is not an IO
// board is treated as unknown.
const XIOBoardDefinition* XCardConnectivityComponent::findBoard (const juce::String& boardName)
{
    if (boardName.isEmpty())
        return nullptr;

    return dynamic_cast<const XIOBoardDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (boardName));
}

// The no-type identifier gives null without asking the library; XupdateCardSlots relies on this to
// empty a place.
const XIOBoardDefinition* XCardConnectivityComponent::findBoard (int boardID)
{
    if (boardID <= 0 || boardID == noTypeID)
        return nullptr;

    return dynamic_cast<const XIOBoardDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (boardID));
}

//==============================================================================
void XCardConnectivityComponent::XobjectInitialize()
{
    // Everything is emptied before the rack definition fills it, so a repeated call leaves no
    // card, name or count behind.
    masterCard.reset();
    networkAudioConfigurable = false;

    for (int i = 0; i < numCardSlots; ++i)
    {
        slotNames[(size_t) i] = {};
        slotCards[(size_t) i].reset();
    }

    for (auto& option : options)
        option.clear();

    for (auto& counters : pointCounters)
        counters.fill (0);

    XConnectivityComponent::XobjectInitialize();

    // Device points always come from the cards, as a loaded device's do: a new
    // device is saved as it will read back.
    setChannelOffsets (getInputOffset(), getOutputOffset());

    if (auto* rack = getRackDefinition())
    {
        // A master card is optional: an empty name is no error, while an unknown one is logged and
        // leaves the device without the card.
        const auto& masterName = rack->XgetMasterCard();

        if (masterName.isNotEmpty())
        {
            if (auto* board = findBoard (masterName))
                masterCard = makeCard (*board);
            else
                logError ("XCardConnectivityComponent::XobjectInitialize: Unknown master card definition :" + masterName);
        }

        // A rack without a choice of Dante card prescribes one. Only its name is set here; the
        // card is made by the call at the end. With a choice, the option stays empty until one is
        // made or loaded.
        if (! rack->XisDanteOptionAvailable())
            options[dante].name = rack->XgetDefaultDanteCard (getCurrentRateClass());

        if (rack->XisNetworkGPIOAvailable())
        {
            options[networkLogic].name = rack->XgetNetworkLogicCard();
            options[networkControl].name = rack->XgetNetworkVoltageCard();

            for (auto index : { networkLogic, networkControl })
                if (auto* board = findBoard (options[index].name))
                    options[index].card = makeCard (*board);
        }

        if (rack->XareCardSlotsConfigurable())
        {
            // The arrays hold numCardSlots places, so a larger slot count in the definition is cut
            // to that.
            for (int i = 0; i < juce::jmin (rack->XgetCardSlotCount(), numCardSlots); ++i)
            {
                const auto& fixedCard = rack->XgetFixedCard (i);

                if (fixedCard.isEmpty())
                    continue;

                slotNames[(size_t) i] = fixedCard;

                if (auto* board = findBoard (fixedCard))
                    slotCards[(size_t) i] = makeCard (*board);
                else
                    logError ("XCardConnectivityComponent::XobjectInitialize: Unknown IO card definition :" + fixedCard
                              + " for IO Slot #:" + juce::String (i));
            }
        }
    }
    else
    {
        logError ("XCardConnectivityComponent::XobjectInitialize: Cannot obtain Device Definition for ID :"
                  + juce::String (XgetObjectTypeID()));
    }

    // Must come after the names are set: it makes the cards still lacking, the fixed Dante card
    // among them.
    xreGenerateIOOptionCardObject();
}

// Fills in cards from names, after initializing and after loading. Only a place with a name and no
// card is filled, so a card already in place is not exchanged for another name.
void XCardConnectivityComponent::xreGenerateIOOptionCardObject()
{
    // Indexed like options, so the lines must keep the order of the option indices.
    static constexpr const char* unknownOptionLines[numOptions] =
    {
        "XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown dante option card definition :",
        "XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown network logic option card definition :",
        "XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown network control option card definition :"
    };

    for (auto& option : options)
    {
        option.minimum = 0;
        option.maximum = 0;
    }

    for (int index = 0; index < numOptions; ++index)
    {
        auto& option = options[(size_t) index];

        if (option.name.isEmpty() || option.card != nullptr)
            continue;

        if (auto* board = findBoard (option.name))
        {
            option.card = makeCard (*board);
            option.minimum = board->XgetMinimumPoints();
            option.maximum = board->XgetNumPoints();
        }
        else
        {
            logError (unknownOptionLines[index] + option.name);
        }
    }

    for (int i = 0; i < numCardSlots; ++i)
    {
        const auto& slotName = slotNames[(size_t) i];

        if (slotName.isEmpty() || slotCards[(size_t) i] != nullptr)
            continue;

        // An unknown name is logged but stays in slotNames, so a device loaded with a card the
        // library does not know keeps that name when it is saved.
        if (auto* board = findBoard (slotName))
            slotCards[(size_t) i] = makeCard (*board);
        else
            logError ("XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown IO card definition :" + slotName
                      + " for IO Slot #:" + juce::String (i));
    }
}

//==============================================================================
void XCardConnectivityComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    // The target comes from the factory already initialized and may hold cards of its own, which
    // the copies replace. Cards are cloned rather than shared because each device owns its cards.
    if (auto* copy = dynamic_cast<XCardConnectivityComponent*> (&target))
    {
        copy->networkAudioConfigurable = networkAudioConfigurable;

        if (masterCard != nullptr)
            copy->masterCard = cloneCard (*masterCard);

        for (int index = 0; index < numOptions; ++index)
        {
            const auto& option = options[(size_t) index];
            auto& copied = copy->options[(size_t) index];

            if (option.card != nullptr)
                copied.card = cloneCard (*option.card);

            copied.name = option.name;
            copied.points = option.points;
            copied.minimum = option.minimum;
            copied.maximum = option.maximum;
        }

        for (int i = 0; i < numCardSlots; ++i)
        {
            copy->slotNames[(size_t) i] = slotNames[(size_t) i];
            const auto& card = slotCards[(size_t) i];
            // An empty slot must clear the target's slot too, which may hold a fixed card from its
            // initialization.
            copy->slotCards[(size_t) i] = card != nullptr ? cloneCard (*card) : nullptr;
        }

        copy->pointCounters = pointCounters;
    }
    else
    {
        logError ("XCardConnectivityComponent::XobjectClone: Invalid object type!");
    }

    // Runs for a wrong target too, which then gets only what the base class can copy.
    XConnectivityComponent::XobjectClone (target, complete);
}

//==============================================================================
bool XCardConnectivityComponent::XloadXML (const juce::XmlElement& element)
{
    if (! XConnectivityComponent::XloadXML (element))
        return false;

    // Only a configurable master card has counts of its own in the file; without the child element
    // it keeps those it has. They must be read before the rebuild below, which takes its points
    // from the cards.
    if (masterCard != nullptr && masterCard->XisConfigurable())
        if (auto* child = element.getChildByName (XObjectXMLNames::Elements::deviceIOCard))
            if (! masterCard->XloadXML (*child))
                return false;

    // The loaded points that stand where the cards put points of their kind keep their links.
    XreConstructIOPointsFromDefinition();
    return true;
}

bool XCardConnectivityComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XConnectivityComponent::XloadXMLAttribute (element))
        return false;

    // Device points are rebuilt from the cards after loading, never from the offsets.
    setChannelOffsets (getInputOffset(), getOutputOffset());

    // Names come from the file only where the rack leaves a choice. A fixed Dante card and the
    // network cards are named by the rack again, whatever the file holds.
    if (auto* rack = getRackDefinition())
    {
        if (rack->XareCardSlotsConfigurable())
            for (int i = 0; i < numCardSlots; ++i)
                slotNames[(size_t) i] = XDefinitionAttributes::XreadText (element, slotNameAttribute (i));

        if (rack->XisDanteOptionAvailable())
            options[dante].name = XDefinitionAttributes::XreadText (element, Attributes::danteOptionName);
        else
            options[dante].name = rack->XgetDefaultDanteCard (getCurrentRateClass());

        if (rack->XisNetworkGPIOAvailable())
        {
            options[networkLogic].name = rack->XgetNetworkLogicCard();
            options[networkControl].name = rack->XgetNetworkVoltageCard();
        }
    }

    // Has to run between names and counts: it needs the names, and it sets the minimum and maximum
    // that serve as defaults below.
    xreGenerateIOOptionCardObject();

    auto& danteOption = options[dante];
    auto& logicOption = options[networkLogic];
    auto& controlOption = options[networkControl];
    // An absent Dante count takes the option's maximum, an absent network count its minimum. With
    // limits of 8 to 64, a missing attribute thus gives 64 for Dante but 8 for network logic.
    danteOption.points = readPointsInUse (element, Attributes::danteNumPoints, danteOption.maximum);
    logicOption.points = readPointsInUse (element, Attributes::netLogicNumPoints, logicOption.minimum);
    controlOption.points = readPointsInUse (element, Attributes::netControlNumPoints, controlOption.minimum);
    return true;
}

bool XCardConnectivityComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    if (! XConnectivityComponent::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    // Written after the base class has closed the start tag, so the card becomes a child of the
    // device's element, where XloadXML looks for it.
    if (masterCard != nullptr && masterCard->XisConfigurable())
        return masterCard->XsaveXML (stream, flag1, flag2, flag3);

    return true;
}

bool XCardConnectivityComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    if (! XConnectivityComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    if (auto* rack = getRackDefinition())
    {
        if (rack->XareCardSlotsConfigurable())
        {
            // Each name is written under its slot's index and empty slots are left out, so a card
            // keeps its slot even when those before it are empty.
            for (int i = 0; i < numCardSlots; ++i)
            {
                const auto& slotName = slotNames[(size_t) i];

                if (slotName.isNotEmpty()
                    && ! XObjectXML::XwriteNamedAttribute (stream, slotNameAttribute (i), XUtility::XencodeXMLEntities (slotName)))
                    return false;
            }
        }

        const auto& danteName = options[dante].name;

        // A fixed Dante card is not written, since loading takes its name from the rack.
        if (rack->XisDanteOptionAvailable() && danteName.isNotEmpty()
            && ! XObjectXML::writeEncodedAttribute (stream, Attributes::danteOptionName, danteName))
            return false;
    }

    const auto writePoints = [&stream] (const XObjectXMLKey& key, int points)
    {
        return points == 0 || XObjectXML::XwriteAttribute (stream, key, points);
    };

    return writePoints (Attributes::danteNumPoints, options[dante].points)
        && writePoints (Attributes::netLogicNumPoints, options[networkLogic].points)
        && writePoints (Attributes::netControlNumPoints, options[networkControl].points);
}

//==============================================================================
bool XCardConnectivityComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XConnectivityComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // Only a configurable master card adds rows; otherwise the sheet ends with the base class's
    // rows.
    if (masterCard == nullptr || ! masterCard->XisConfigurable())
        return true;

    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();

    // The value 1 stands for no point.
    for (const auto& row : masterCardRows)
        if (networkAudioConfigurable || ! isNetworkAudioRow (row.row))
            table.XsetPropertyValue (row.row, readOnly, masterCard->getCount (row.kindIndex, row.direction) + 1);

    return true;
}

bool XCardConnectivityComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base class is asked first; a property it accepts never reaches the card rows.
    if (XConnectivityComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    auto* row = findMasterCardRow (propertyNumber);

    if (row == nullptr)
        return false;

    // Undoes the offset of XfillPropertyList: 9 in the sheet means 8 points and 1 means none. A
    // value of 0 gives -1 and is refused below.
    const int newCount = (int) value - 1;

    if (newCount < 0)
    {
        logError ("XCardConnectivityComponent::XsetPropertyValue: Invalid point count for property "
                  + juce::String (propertyNumber));
        return false;
    }

    const auto setCount = [this, row, newCount]
    {
        if (masterCard == nullptr)
            return false;

        switch (row->direction)
        {
            case XIO::input:    return masterCard->XsetCustomInputPointsForType (row->kindIndex, newCount);
            case XIO::inOut:    return masterCard->XsetCustomInputOutputPointsForType (row->kindIndex, newCount);
            default:            return masterCard->XsetCustomOutputPointsForType (row->kindIndex, newCount);
        }
    };

    // The total over all cards is checked before the card is touched, so a count above the limit
    // leaves it as it was. After a change the points are rebuilt at once to match the card.
    if (XcheckPointLimit (row->kindIndex, row->direction, newCount) && setCount())
    {
        XreConstructIOPointsFromDefinition();
        XsetModified (true);
        return true;
    }

    // Two-way rows use the input message because XcheckPointLimit adds them to the input side. A
    // count the card itself refuses ends in this warning too.
    const int messageRow = row->direction == XIO::output ? tooManyOutputsRow : tooManyInputsRow;
    XshowOkCancelWarningBox (messageText (messageRow) + juce::String (XDeviceIOCard::maxPoints));
    return false;
}

//==============================================================================
bool XCardConnectivityComponent::XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                             int& handleCounter)
{
    if (! XConnectivityComponent::XexportDXF (dxf, origin, extent, handleCounter))
        return false;

    // The marks show which slot a point belongs to, so a device without slot cards is finished
    // here.
    if (! XhasOptionCard())
        return true;

    return drawSlotMarks (dxf, origin, handleCounter, true) && drawSlotMarks (dxf, origin, handleCounter, false);
}

// Draws the marks of one side. Neighbouring points of the same slot form a run, and each run gets
// a filled bar with the slot's number and a line at its top and bottom. With slots 1, 1, 1, 2 down
// the side, the first bar covers three rows and the second starts at the fourth.
bool XCardConnectivityComponent::drawSlotMarks (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter,
                                                bool inputs) const
{
    const auto& points = inputs ? getInputPoints() : getOutputPoints();
    // The smallest of the three bounds the walk, so no entry past the end of the list is read.
    const int count = juce::jmin (inputs ? getInputCount() : getOutputCount(), points.size(), maxWalkedPoints);

    const int left = origin.x + getX();
    const int centre = left + getWidth() / 2;
    const int right = left + getWidth();
    const int barX = inputs ? centre - slotBarOffset : centre + 1;
    const int lineStart = inputs ? left + 1 : centre;
    const int lineEnd = inputs ? centre : right - 1;

    // A point's row reaches 2 units above its pin and 8 below it.
    const int firstRowTop = origin.y - getY() - firstPinDrop + 2;

    const auto slotOf = [&points] (int index)
    {
        auto* point = points[index];
        return point != nullptr ? point->getCardSlotNumber() : noCardSlot;
    };

    for (int first = 0; first < count;)
    {
        const int slot = slotOf (first);
        int last = first;

        // Extends the run while the slot stays the same; a slot that returns after another one
        // starts a new run.
        while (last + 1 < count && slotOf (last + 1) == slot)
            ++last;

        // Points without a slot are grouped as well, but their rows stay unmarked.
        if (slot != noCardSlot)
        {
            // The drawing's y grows upwards, so lower rows are reached by subtracting. The bar is
            // one unit shorter than its rows, which leaves a gap before the next run.
            const int top = firstRowTop - first * pinSpacing;
            const int barHeight = (last - first + 1) * pinSpacing - 1;

            if (! XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, barX, top, slotBarWidth, barHeight, 0, slotMarkColour)
                || ! XUtility::XwriteDXFMText (dxf, handleCounter, "S" + juce::String (slot), slotBarWidth, barHeight,
                                               slotTextHeight, centredText, slotTextColour, barX, top)
                || ! XUtility::XwriteDXFLine (dxf, handleCounter, lineStart, top, lineEnd, top, slotMarkColour)
                || ! XUtility::XwriteDXFLine (dxf, handleCounter, lineStart, top - barHeight, lineEnd, top - barHeight,
                                              slotMarkColour))
                return false;
        }

        first = last + 1;
    }

    return true;
}

// The colour handed in is ignored: the default colour is passed on in its place, and the call goes
// straight to XNamedComponent.
bool XCardConnectivityComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                       juce::Point<int> extent, int& handleCounter, juce::uint32)
{
    return XNamedComponent::XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour);
}

//==============================================================================
int XCardConnectivityComponent::XgetSampleRateClass() const
{
    // The default class; getCurrentRateClass reads it and brings a value out of range back to 0.
    return 0;
}

// These hooks do nothing here. They are called after the points have been rebuilt, with the card
// module identifier and the point count; the slot hook gets the slot number, counted from 1,
// before them.
void XCardConnectivityComponent::XcardSlotChanged (int, int, int) {}
void XCardConnectivityComponent::XdanteOptionChanged (int, int) {}
void XCardConnectivityComponent::XnetworkLogicOptionChanged (int, int) {}
void XCardConnectivityComponent::XnetworkControlOptionChanged (int, int) {}

//==============================================================================
const XDeviceIOCard* XCardConnectivityComponent::getSlotCard (int slotIndex) const noexcept
{
    // The card stays owned by this device, and the pointer is valid until the slot's card is
    // replaced or removed. An index out of range gives null, like an empty slot.
    return juce::isPositiveAndBelow (slotIndex, numCardSlots) ? slotCards[(size_t) slotIndex].get() : nullptr;
}

juce::String XCardConnectivityComponent::getSlotName (int slotIndex) const
{
    return juce::isPositiveAndBelow (slotIndex, numCardSlots) ? slotNames[(size_t) slotIndex] : juce::String();
}

int XCardConnectivityComponent::XgetSlotCardTypeID (int slotIndex) const
{
    auto* card = getSlotCard (slotIndex);
    return card != nullptr ? card->XgetObjectTypeID() : noTypeID;
}

// This is the board's order code, not the name in slotNames by which the board is found.
juce::String XCardConnectivityComponent::XgetSlotCardName (int slotIndex) const
{
    auto* card = getSlotCard (slotIndex);
    return card != nullptr && card->getDefinition() != nullptr ? card->getDefinition()->XgetOrderCodeText() : juce::String();
}

juce::String XCardConnectivityComponent::XgetDanteOptionCardName() const
{
    auto* card = options[dante].card.get();
    return card != nullptr && card->getDefinition() != nullptr ? card->getDefinition()->XgetOrderCodeText() : juce::String();
}

// A fixed Dante card does not count: the answer is true only when the rack offers a choice and a
// card is in place.
bool XCardConnectivityComponent::XhasDanteOptionCard() const
{
    auto* rack = getRackDefinition();
    return rack != nullptr && rack->XisDanteOptionAvailable() && options[dante].card != nullptr;
}

// Looks only at the slot cards; the master card and the three option cards play no part.
bool XCardConnectivityComponent::XhasOptionCard() const
{
    auto* rack = getRackDefinition();

    if (rack == nullptr || ! rack->XareCardSlotsConfigurable())
        return false;

    for (const auto& card : slotCards)
        if (card != nullptr)
            return true;

    return false;
}

// These counters are indexed by kind code, unlike a card's counts, which go by kind index.
// Arguments out of range give 0 and never reach the arrays.
int XCardConnectivityComponent::XgetIOPointCount (int kindCode, int direction) const noexcept
{
    if (! juce::isPositiveAndBelow (kindCode, XIO::numPointTypes) || ! juce::isPositiveAndBelow (direction, 3))
        return 0;

    return pointCounters[(size_t) kindCode][(size_t) direction];
}

// An empty slot and an index out of range both give 0, since getSlotCard answers null for either.
int XCardConnectivityComponent::XgetSlotCardAudioPointCount (int slotIndex, bool inputs) const
{
    return countAudioPoints (getSlotCard (slotIndex), inputs);
}
