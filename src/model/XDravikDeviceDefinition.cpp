/*
 * Turns a definition's attributes into a device model's card choices, channel counts and links.
 * Loading runs the base class first, then the shared fields, the slots, the Dante cards and the
 * counts, and ends with the links, which need the boot identifier and processor name read earlier.
 * Card lists are resolved to IO boards once and then filtered for each sample-rate class into
 * parallel lists of names, descriptions and codes. The getters only read this result and have
 * fallback answers for indexes out of range and for null links.
 */
#include "model/XDravikDeviceDefinition.h"

#include "foundation/XLog.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionXMLNames.h"
#include "model/XHardwareDefinitions.h"
#include "model/XTypeIdentifiers.h"

namespace A = XDefinitionXMLNames::Attributes;
using namespace XDefinitionAttributes;

namespace
{
    // Also describes a fixed card whose name finds no IO board.
    constexpr const char* noCardDescription = "None";

    /** The first choice of every list: no card. */
    constexpr int noCardCode = 1;

    // Keeps empty tokens, since card codes depend on positions: "A", two spaces and "B" give three
    // tokens, the middle one empty. An empty text gives none.
    juce::StringArray splitTokens (const juce::String& text)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " \t\r\n", {});
        return tokens;
    }

    bool suitsRateClass (const XIOBoardDefinition& board, int rateClass) noexcept
    {
        return board.XgetSupportedRate() == XIOBoardDefinition::XeveryRate || board.XgetSupportedRate() == rateClass;
    }

    // Calls can be nested: for slot 24 the inner call gives an empty array of Choices, and the
    // outer call then gives an empty Choices from it.
    template <typename Value, size_t size>
    const Value& entryOrEmpty (const std::array<Value, size>& entries, int index) noexcept
    {
        // Static because callers return references to it; a local value would be gone by then.
        static const Value empty {};
        return juce::isPositiveAndBelow (index, (int) size) ? entries[(size_t) index] : empty;
    }
}

XDravikDeviceDefinition::XDravikDeviceDefinition (const XDefinitionLibraryManager& definitionLibraries) noexcept
    : libraries (&definitionLibraries)
{
}

// The process's manager is asked for at lookup time, not at construction, so making a definition
// does not touch it.
const XDefinitionLibraryManager& XDravikDeviceDefinition::getLibraries() const noexcept
{
    return libraries != nullptr ? *libraries : XDefinitionLibraryManager::XgetInstance();
}

//==============================================================================
int XDravikDeviceDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XDragableDefinition::loadDefinition (element);

    // A rejected definition stops here: the fields below keep their values and no card is looked
    // up.
    if (result == 0)
        return 0;

    // Must run before linkDefinitions, which searches by the boot identifier and processor name
    // held in common.
    common.read (element, false);

    cardSlotsConfigurable = XreadFlag (element, A::cardSlotsConfigurable);
    // The count sizes loops over the 24 slot arrays.
    cardSlotCount = juce::jlimit (0, XnumCardSlots, XreadInteger (element, A::cardSlotCount));
    masterCard = XreadText (element, A::masterCard);
    // Must be read before loadCardSlots, which puts these types ahead of each slot's own.
    commonSlotTypes = XreadText (element, A::commonSlotTypes);

    loadCardSlots (element);
    loadDanteCards (element);

    networkGPIOAvailable = XreadFlag (element, A::networkGPIOAvailable);
    networkLogicCard = XreadText (element, A::networkLogicType);
    networkVoltageCard = XreadText (element, A::networkVoltageType);

    const auto hardcoded = XreadText (element, A::hardcodedCards);
    // The flag follows the attribute's text, not the length of the parsed list.
    hardcodedCards = hardcoded.isNotEmpty();
    hardcodedCardList = XreadTokenList (element, A::hardcodedCards);

    seriesModels = splitTokens (XreadText (element, A::seriesModels));
    // Positions carry no meaning here, unlike in card lists, so empty tokens can go.
    seriesModels.removeEmptyStrings();
    excludedProjectTypes = XreadText (element, A::excludedProjectTypes);

    loadChannelCounts (element);
    linkDefinitions();
    return result;
}

// Fills all 24 slots whatever the slot count says. Each slot is cleared first, so loading again
// leaves no choices from the earlier load.
void XDravikDeviceDefinition::loadCardSlots (const DefinitionElement& element)
{
    // Each name is looked up once; the classes only filter.
    const auto commonCards = resolveCards (commonSlotTypes);

    for (int slot = 0; slot < XnumCardSlots; ++slot)
    {
        auto& slotChoices = cardChoices[(size_t) slot];

        for (auto& choices : slotChoices)
            choices.clear();

        auto& fixedCard = fixedCards[(size_t) slot];
        // The attribute name is a temporary that lives until the end of this statement, so the
        // pointer to its text must not be kept for later use.
        fixedCard = XreadText (element, (A::fixedCardPrefix + juce::String (slot)).toRawUTF8());
        // Emptied here because a slot with a fixed card never reaches the read of its types below.
        slotTypes[(size_t) slot] = {};

        if (fixedCard.isNotEmpty())
        {
            // A fixed card is offered whatever rate it supports.
            const auto* board = dynamic_cast<const XIOBoardDefinition*> (getLibraries().XgetDefinition (fixedCard));
            // An unknown name still becomes the slot's choice; only its description falls back to
            // "None".
            const auto cardDescription = board != nullptr ? board->XgetDescription() : juce::String (noCardDescription);

            // The fixed card is the only choice in each class and has code 1, which elsewhere
            // means no card; its name, which is not empty, tells the two apart.
            for (auto& choices : slotChoices)
                choices.add (fixedCard, cardDescription, noCardCode);

            continue;
        }

        slotTypes[(size_t) slot] = XreadText (element, (A::slotTypesPrefix + juce::String (slot)).toRawUTF8());

        // Codes come from positions in the joined list: with two common tokens, the slot's own
        // first token is at position 2 and gets code 4. Adding a common type therefore shifts the
        // codes of every slot's own cards.
        auto cards = commonCards;
        cards.addArray (resolveCards (slotTypes[(size_t) slot]));

        for (int rateClass = 0; rateClass < XnumRateClasses; ++rateClass)
        {
            auto& choices = slotChoices[(size_t) rateClass];
            choices.add ({}, noCardDescription, noCardCode);
            addSuitableCards (choices, cards, rateClass);
        }
    }
}

// The default card of each class is chosen even without the Dante option; only the choice lists
// depend on it.
void XDravikDeviceDefinition::loadDanteCards (const DefinitionElement& element)
{
    danteOptionAvailable = XreadFlag (element, A::danteOptionAvailable);

    const auto defaults = resolveCards (XreadText (element, A::danteDefaultType));

    for (int rateClass = 0; rateClass < XnumRateClasses; ++rateClass)
    {
        auto& defaultCard = defaultDanteCards[(size_t) rateClass];
        defaultCard = {};

        // The first listed card that suits the class wins. If a card for 48 kHz only stands before
        // one for every rate, class 0 takes the first and classes 1 and 2 take the second.
        for (const auto& token : defaults)
        {
            if (token.board != nullptr && suitsRateClass (*token.board, rateClass))
            {
                defaultCard = token.name;
                break;
            }
        }
    }

    // Must come before the early return, so that loading again without the option leaves no old
    // choices.
    for (auto& choices : danteChoices)
        choices.clear();

    if (! danteOptionAvailable)
        return;

    const auto cards = resolveCards (XreadText (element, A::danteType));

    for (int rateClass = 0; rateClass < XnumRateClasses; ++rateClass)
    {
        auto& choices = danteChoices[(size_t) rateClass];
        // Codes count positions in the Dante list alone, so the same code can stand for another
        // card in a slot's list.
        choices.add ({}, noCardDescription, noCardCode);
        addSuitableCards (choices, cards, rateClass);
    }
}

void XDravikDeviceDefinition::loadChannelCounts (const DefinitionElement& element)
{
    // The cast keeps the low 16 bits: 65535 is the largest count held, and 65537 would be stored
    // as 1.
    const auto readCount = [&element] (const XObjectXMLKey& key) { return (juce::uint16) XreadInteger (element, key); };

    maxHardwareMicPreChannels = readCount (A::maxHardwareMicPreChannels);
    maxHardwareLogicOutChannels = readCount (A::maxHardwareLogicOutChannels);
    maxHardwareChannels = readCount (A::maxHardwareChannels);
    maxSystemChannels = readCount (A::maxSystemChannels);
    maxCPUChannels = readCount (A::maxCPUChannels);
    maxAnalogInputs = readCount (A::maxAnalogInputs);
    maxAnalogOutputs = readCount (A::maxAnalogOutputs);
}

void XDravikDeviceDefinition::linkDefinitions()
{
    deviceModelDefinition = DeviceDefinitionFields::findDeviceModel (getLibraries(), common.bootID,
                                                                     "XDravikDeviceDefinition", XgetID());
    // Emptied first, so loading again with an empty or unknown name does not keep the former
    // processor.
    processorDefinition = nullptr;

    // An empty name means no processor and gives no warning. A name that belongs to another kind
    // of definition fails the cast and is reported like an unknown one.
    if (common.processorName.isNotEmpty())
    {
        processorDefinition = dynamic_cast<const XDeviceProcessorDefinition*> (getLibraries().XgetDefinition (common.processorName));

        if (processorDefinition == nullptr)
            XUtility::XlogMessageString (XUtility::XlogWarning,
                                         "XDravikDeviceDefinition->XloadXML: cannot locate Device Processor for device. Processor="
                                             + common.processorName);
    }
}

//==============================================================================
void XDravikDeviceDefinition::Choices::clear()
{
    // Index n in each of the three lists describes the same choice, so they must be emptied and
    // extended together.
    names.clear();
    descriptions.clear();
    codes.clear();
}

void XDravikDeviceDefinition::Choices::add (const juce::String& name, const juce::String& description, int code)
{
    names.add (name);
    descriptions.add (description);
    codes.add (code);
}

// Gives one entry per token, in order. A name that finds no IO board keeps its place with a null
// board; dropping it here would change the codes of the cards after it.
juce::Array<XDravikDeviceDefinition::CardToken> XDravikDeviceDefinition::resolveCards (const juce::String& tokenText) const
{
    juce::Array<CardToken> cards;

    for (const auto& token : splitTokens (tokenText))
    {
        // Empty tokens (two separators in a row) still take a position.
        const auto* board = token.isEmpty()
                              ? nullptr
                              : dynamic_cast<const XIOBoardDefinition*> (getLibraries().XgetDefinition (token));
        cards.add ({ token, board });
    }

    return cards;
}

// Filters without renumbering: the code is the position in the whole list plus 2, as positions
// start at 0 and code 1 is taken by the empty choice. For "A B C" with B unsuited to the class, A
// gets 2 and C gets 4.
void XDravikDeviceDefinition::addSuitableCards (Choices& choices, const juce::Array<CardToken>& tokens, int rateClass)
{
    for (int position = 0; position < tokens.size(); ++position)
    {
        const auto& token = tokens.getReference (position);

        if (token.board != nullptr && suitsRateClass (*token.board, rateClass))
            choices.add (token.name, token.board->XgetDescription(), position + 2);
    }
}

// A class out of range becomes 0, not the nearest bound: 3 gives 0, not 2. The result can index
// the arrays of three classes without another check.
int XDravikDeviceDefinition::clampRateClass (int rateClass) noexcept
{
    return juce::isPositiveAndBelow (rateClass, XnumRateClasses) ? rateClass : 0;
}

//==============================================================================
const juce::String& XDravikDeviceDefinition::XgetFixedCard (int slot) const noexcept
{
    return entryOrEmpty (fixedCards, slot);
}

const juce::String& XDravikDeviceDefinition::XgetSlotTypes (int slot) const noexcept
{
    return entryOrEmpty (slotTypes, slot);
}

// The slot and the class fall back differently: slot 5 with class 7 answers with the list of class
// 0, while slot 24 answers with an empty list. Entries line up by index with the descriptions and
// codes.
const juce::StringArray& XDravikDeviceDefinition::XgetCardOptionNames (int slot, int rateClass) const noexcept
{
    return entryOrEmpty (entryOrEmpty (cardChoices, slot), clampRateClass (rateClass)).names;
}

const juce::StringArray& XDravikDeviceDefinition::XgetCardOptionDescriptions (int slot, int rateClass) const noexcept
{
    return entryOrEmpty (entryOrEmpty (cardChoices, slot), clampRateClass (rateClass)).descriptions;
}

const juce::Array<int>& XDravikDeviceDefinition::XgetCardOptionCodes (int slot, int rateClass) const noexcept
{
    return entryOrEmpty (entryOrEmpty (cardChoices, slot), clampRateClass (rateClass)).codes;
}

const juce::String& XDravikDeviceDefinition::XgetDefaultDanteCard (int rateClass) const noexcept
{
    return defaultDanteCards[(size_t) clampRateClass (rateClass)];
}

const juce::StringArray& XDravikDeviceDefinition::XgetDanteOptionNames (int rateClass) const noexcept
{
    return danteChoices[(size_t) clampRateClass (rateClass)].names;
}

const juce::StringArray& XDravikDeviceDefinition::XgetDanteOptionDescriptions (int rateClass) const noexcept
{
    return danteChoices[(size_t) clampRateClass (rateClass)].descriptions;
}

const juce::Array<int>& XDravikDeviceDefinition::XgetDanteOptionCodes (int rateClass) const noexcept
{
    return danteChoices[(size_t) clampRateClass (rateClass)].codes;
}

//==============================================================================
int XDravikDeviceDefinition::XgetCoreCount() const noexcept
{
    return processorDefinition != nullptr ? processorDefinition->XgetNumDSPCores() : 1;
}

int XDravikDeviceDefinition::XgetIOBoardType (int cardType) const noexcept
{
    // Without a model this is the no-type value, whereas XgetProxyTypeID answers 0, so callers
    // cannot test both for the same value.
    return deviceModelDefinition != nullptr ? deviceModelDefinition->XgetIOBoardType (cardType) : XTypeIdentifiers::XnoTypeID;
}

int XDravikDeviceDefinition::XgetProxyTypeID() const noexcept
{
    return deviceModelDefinition != nullptr ? deviceModelDefinition->XgetProxyTypeID() : 0;
}

// Returned by value, since the empty fallback is a temporary that a reference could not outlive.
juce::String XDravikDeviceDefinition::XgetAnalogFirmware() const
{
    return deviceModelDefinition != nullptr ? deviceModelDefinition->XgetAnalogFirmware() : juce::String();
}

juce::String XDravikDeviceDefinition::XgetCPUFirmware() const
{
    return deviceModelDefinition != nullptr ? deviceModelDefinition->XgetCPUFirmware() : juce::String();
}

int XDravikDeviceDefinition::XgetNetworkViewGUIObjectID() const noexcept
{
    // The link is passed on even when null; unlike the other model getters, this one leaves the
    // fallback to the helper.
    return DeviceDefinitionFields::getNetworkViewGUIObjectID (deviceModelDefinition);
}

// Makes a getter that forwards to the processor's method of the same name. Without a processor,
// type() gives 0 for the number types used below. The type must match the declaration in the
// header.
#define HARBORLINE_THROUGH_PROCESSOR(type, getter) \
    type XDravikDeviceDefinition::getter() const noexcept \
    { \
        return processorDefinition != nullptr ? processorDefinition->getter() : type(); \
    }

HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetCPUModuleID)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetSystemModuleID)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetHardwareModuleID)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetMaxTriggerIO)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetMaxControlIO)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetMaxLogicIO)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetMaxReservedIO)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetMaxNetworkIO)
HARBORLINE_THROUGH_PROCESSOR (juce::uint16, XgetMaxAudioIO)
HARBORLINE_THROUGH_PROCESSOR (int, XgetMaxMips)

#undef HARBORLINE_THROUGH_PROCESSOR

std::array<int, XDravikDeviceDefinition::XnumMemoryKinds> XDravikDeviceDefinition::XgetMaxMemory() const noexcept
{
    // The braces set all seven entries to 0, which is the answer when there is no processor to
    // read from.
    std::array<int, XnumMemoryKinds> memory {};

    if (processorDefinition != nullptr)
        for (int kind = 0; kind < XnumMemoryKinds; ++kind)
            memory[(size_t) kind] = processorDefinition->XgetMaxMemory (kind);

    return memory;
}

juce::Array<int> XDravikDeviceDefinition::XgetSamplingRates() const
{
    // The caller gets its own list, so changing it does not affect the processor's definition.
    return processorDefinition != nullptr ? processorDefinition->XgetSamplingRates() : juce::Array<int>();
}
