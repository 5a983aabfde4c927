/*
 * Runs the card modules of a schematic from a constant Kind record that each card class passes to
 * the shared base. The record fixes the module name, the labels and the rule that turns a slot
 * into point and buffer numbers, so most card classes add only a constructor. Slot, points per
 * card and IO base feed those numbers, which must be set before buffers are asked for. Associated
 * modules are held as plain pointers, kept valid by a destruction listener, and the audio, logic
 * and trigger cards push channel values into them.
 */
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XIO.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "schematic/DantePointLabels.h"

#include <limits>

namespace Attributes = XObjectXMLNames::Attributes;
using Numbering = XDSPPhysicalIOCardComponent::Kind::Numbering;

namespace
{
    // Equals the point type of networkCard, the one kind with type 2; the label check relies on
    // the two staying equal.
    constexpr int dantePointType = 2;

    // Each card keeps a reference to its record, so these must stay at namespace scope and outlive
    // every card. The audio class overrides both the name and the label text, which leaves this
    // record deciding the point type and the numbering.
    const XDSPPhysicalIOCardComponent::Kind audioCard { 4, "Card S", true, "", "", Numbering::bySlot, false };
    const XDSPPhysicalIOCardComponent::Kind logicCard { 5, "GPIO Card S", true, "Logic In", "Logic Out",
                                                        Numbering::bySlot, false };
    const XDSPPhysicalIOCardComponent::Kind controlCard { 8, "GPIO Voltage Card S", true, "Control In", "Control Out",
                                                          Numbering::bySlot, false };
    // Buffers step by four per slot whatever the points per card, while the first point number
    // still uses points per card.
    const XDSPPhysicalIOCardComponent::Kind relayCard { 5, "Relay Card S", true, "Relay Out", "Relay Out",
                                                        Numbering::fourPerSlot, false };
    // The last flag makes the first point slot - 1, so slot 3 starts at point 2 while its buffers
    // start at base + 8.
    const XDSPPhysicalIOCardComponent::Kind serialCard { 7, "Serial", false, "Serial In", "Serial Out",
                                                         Numbering::fourPerSlot, true };
    const XDSPPhysicalIOCardComponent::Kind networkCard { 2, "Dante Card", false, "Dante In", "Dante Out",
                                                          Numbering::fromBase, false };
    const XDSPPhysicalIOCardComponent::Kind networkLogicCard { 3, "Network Logic", false, "Network Logic In",
                                                               "Network Logic Out", Numbering::fromBase, false };
    const XDSPPhysicalIOCardComponent::Kind networkControlCard { 7, "Network Voltage", false, "Network Control In",
                                                                 "Network Control Out", Numbering::fromBase, false };
    const XDSPPhysicalIOCardComponent::Kind triggerCard { 5, "Action Trigger Module", false, "Trigger Action",
                                                          "Trigger Action", Numbering::fromBase, false };

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** The audio cards by object type: output and input definition, subtype and labels. */
    struct AudioCardType
    {
        // The even identifier of the output card; the input card of the same type is this plus
        // one.
        int outputTypeID;
        int subtype;
        const char* inputLabel;
        const char* outputLabel;
    };

    constexpr AudioCardType audioCardTypes[] =
    {
        { 65512, 2, "USB In", "USB Out" },
        { 65514, 1, "AES/EBU In", "AES/EBU Out" },
        { 65526, 0, "Analog In", "Analog Out" }
    };

    // Matches either card of a pair: 65514 and 65515 both give the AES/EBU row. Null for an
    // identifier outside the table, which callers must handle.
    const AudioCardType* findAudioCardType (int typeID) noexcept
    {
        for (const auto& type : audioCardTypes)
            if (typeID == type.outputTypeID || typeID == type.outputTypeID + 1)
                return &type;

        return nullptr;
    }
}

//==============================================================================
XDSPPhysicalIOCardComponent::XDSPPhysicalIOCardComponent (const Kind& cardKind)
    : kind (cardKind)
{
}

// Clears each association through the setter so that the card is taken off every listener list; a
// module outliving the card would otherwise call a deleted listener.
XDSPPhysicalIOCardComponent::~XDSPPhysicalIOCardComponent()
{
    for (int which = 1; which <= numAssociatedModules; ++which)
        setAssociatedModule (which, nullptr);
}

// Odd identifiers are inputs: 65513 passes, 65512 does not. The gap from 65516 to 65520 belongs to
// neither range, so the trigger card at 65520 counts as an output card.
bool XDSPPhysicalIOCardComponent::XisCardDefinitionID (int definitionID) noexcept
{
    const bool inFirstRange = definitionID >= 65507 && definitionID <= 65515;
    const bool inSecondRange = definitionID >= 65521 && definitionID <= 65527;
    return (inFirstRange || inSecondRange) && (definitionID % 2) != 0;
}

void XDSPPhysicalIOCardComponent::XobjectInitialize()
{
    XDSPModuleComponent::XobjectInitialize();

    cardPointType = kind.pointType;
    slot = 0;
    ioBase = 0;
    typeOrder = 0;
    pointsPerCard = 0;
    nameOverride = {};

    for (int which = 1; which <= numAssociatedModules; ++which)
        setAssociatedModule (which, nullptr);

    // The input flag must be set before the label text is fetched, because getKindLabelText
    // chooses between the two labels by it.
    inputCard = XisCardDefinitionID (XgetObjectTypeID());
    ioLabelText = getKindLabelText();
}

// The target keeps the Kind it was constructed with, so its numbering and default name follow its
// own class and not the copied fields. On a target that is no card, the module part has already
// been copied when the error is logged.
void XDSPPhysicalIOCardComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDSPModuleComponent::XobjectClone (target, complete);

    auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (&target);

    if (card == nullptr)
    {
        logError ("XDSPPhysicalIOCardComponent::XobjectClone: Invalid object type!");
        return;
    }

    card->cardPointType = cardPointType;
    card->slot = slot;
    card->ioBase = ioBase;
    card->typeOrder = typeOrder;
    card->pointsPerCard = pointsPerCard;
    card->ioLabelText = ioLabelText;
    card->nameOverride = nameOverride;
    card->inputCard = inputCard;

    // The schematic gives the copy its own system modules.
    for (int which = 1; which <= numAssociatedModules; ++which)
        card->setAssociatedModule (which, nullptr);
}

// If the module's own attributes fail, the card fields stay as they were. The IO base is not read
// here, since it is set from outside through setIOBase.
bool XDSPPhysicalIOCardComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XDSPModuleComponent::XloadXMLAttribute (element))
        return false;

    using XDefinitionAttributes::XreadInteger;

    slot = XreadInteger (element, Attributes::slot);
    pointsPerCard = XreadInteger (element, Attributes::pointsPerCard);
    typeOrder = XreadInteger (element, Attributes::typeOrder);
    nameOverride = element.getStringAttribute (Attributes::nameOverride.name);
    return true;
}

// The chain stops at the first failed write, so a false result can leave a partly written
// attribute list in the stream.
bool XDSPPhysicalIOCardComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    // The name is the user's text: encoded, so that a quote or bracket in it
    // cannot break the element (readers decode entities).
    return XDSPModuleComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XwriteAttribute (stream, Attributes::slot, slot)
        && XwriteAttribute (stream, Attributes::pointsPerCard, pointsPerCard)
        && XObjectXML::writeEncodedAttribute (stream, Attributes::nameOverride, nameOverride)
        && XwriteAttribute (stream, Attributes::typeOrder, typeOrder);
}

bool XDSPPhysicalIOCardComponent::XisRemovable()    { return false; }
bool XDSPPhysicalIOCardComponent::XisCopyable()     { return false; }

bool XDSPPhysicalIOCardComponent::XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                         const juce::String& label, juce::String& errorText)
{
    // This rule comes on top of the module's check: a Dante input label that passes here still
    // goes through the base class below.
    if (cardPointType == dantePointType && origin != nullptr && origin->getDirection() == XIO::input
        && getInputPoints().contains (origin))
        if (! DantePointLabels::isAcceptable (*this, *origin, label, errorText))
            return false;

    return XDSPModuleComponent::XvalidateIOPointLabel (propagate, origin, originatingPoint, label, errorText);
}

// Finds which device point the card point stands for and has the parent set the label there. The
// answer is true even when nothing is mirrored: for a null origin, an in/out point, a point not on
// this card, or a card with no parent.
bool XDSPPhysicalIOCardComponent::XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                                     const juce::String& label)
{
    if (origin == nullptr || origin->getDirection() == XIO::inOut)
        return true;

    const bool isInput = origin->getDirection() == XIO::input;
    const auto& points = isInput ? getInputPoints() : getOutputPoints();
    const int position = points.indexOf (origin);

    if (position < 0)
        return true;

    // Counts only earlier points of the same type and direction, so points of another type in the
    // list do not shift the device number.
    int before = 0;

    for (int i = 0; i < position; ++i)
        if (auto* point = points.getUnchecked (i))
            if (point->getPointType() == origin->getPointType() && point->getDirection() == origin->getDirection())
                ++before;

    // The device's point that this one stands for faces the other way.
    XIO devicePoint;
    // The device point takes the card's own point type from its Kind, not the type of the physical
    // point that origin has.
    devicePoint.setPointType (cardPointType);
    devicePoint.setDirection (isInput ? XIO::output : XIO::input);
    // With 4 points per card, type order 2 and two matching points before this one, the device
    // point is 4 x 2 + 2 = 10.
    devicePoint.setNumber (pointsPerCard * typeOrder + before);
    devicePoint.setGroupType (origin->getGroupType());
    devicePoint.setGroupIndex (origin->getGroupIndex());
    devicePoint.XsetBaseLabel (origin->getBaseLabel());
    devicePoint.xsetLabel (origin->getLabel());

    // The device point is a local description used for this call only, so its address must not be
    // kept. The new text travels separately in label, while the point carries the labels origin
    // has now.
    if (auto* schematic = getParentComponent())
        schematic->XsetIOPointLabel (propagate, &devicePoint, originatingPoint, 0, label);

    return true;
}

// With 8 points per card, slot 3 starts at 16 on a plain slot card, at 2 on the serial card and at
// 0 on a network block. Slot 0 gives a negative number on slot cards, which addAssociatedValues
// cuts off.
int XDSPPhysicalIOCardComponent::XgetFirstPointNumber() const
{
    // Slot and points per card come from files: the sums are kept within int.
    const auto withinInt = [] (juce::int64 value)
    {
        // Limits the value to the ends of the int range; the 64-bit product of two ints cannot
        // itself overflow.
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    };

    if (kind.firstPointIsSlot)
        return withinInt ((juce::int64) slot - 1);

    if (kind.numbering == Numbering::fromBase)
        return 0;

    return withinInt (((juce::int64) slot - 1) * pointsPerCard);
}

void XDSPPhysicalIOCardComponent::XsetCardSlot (int newSlot, int newPointsPerCard)
{
    slot = newSlot;

    // Points are rebuilt only when the count changes, so moving a card to another slot keeps its
    // existing points. The new count must be stored before the rebuild, which builds from it.
    if (newPointsPerCard != pointsPerCard)
    {
        pointsPerCard = newPointsPerCard;
        setInputChannels (newPointsPerCard);
        XreConstructIOPointsFromDefinition();
    }

    // Runs on every call, since the slot may have changed even when the points did not.
    XsetName (getCardName());
}

void XDSPPhysicalIOCardComponent::XaddPointCurrentValues()
{
}

// Depends on the slot, points per card and IO base being current. The sum is worked out in more
// than 16 bits and then cut to 16, so a result outside 0 to 65535 wraps.
juce::uint16 XDSPPhysicalIOCardComponent::XgetIOBufferForPhysicalPoint (int pointIndex) const
{
    switch (kind.numbering)
    {
        case Numbering::bySlot:
            // Point 1 of slot 3 with 8 points per card and base 100 gets 1 + 16 + 100 = 117.
            return (juce::uint16) (pointIndex + ((juce::int64) slot - 1) * pointsPerCard + ioBase);

        case Numbering::fourPerSlot:
            // Point 1 of slot 3 with base 100 gets 1 + 100 + 12 - 4 = 109; points per card plays
            // no part.
            return (juce::uint16) (pointIndex + ioBase + 4 * (juce::int64) slot - 4);

        case Numbering::fromBase:
            return (juce::uint16) (pointIndex + ioBase);
    }

    // Reached only if the numbering holds a value outside the three cases above.
    logError ("XDSPPhysicalIOCardComponent::XgetIOBufferForPhysicalPoint: Not handled by child. Error!");
    return 0xFFFF;
}

// Slot 3 of the GPIO kind gives "GPIO Card S3"; kinds that do not take the slot use their name
// alone.
juce::String XDSPPhysicalIOCardComponent::getCardName() const
{
    return kind.nameTakesSlot ? kind.name + juce::String (slot) : juce::String (kind.name);
}

juce::String XDSPPhysicalIOCardComponent::getKindLabelText() const
{
    return inputCard ? kind.inputLabel : kind.outputLabel;
}

//==============================================================================
void XDSPPhysicalIOCardComponent::setAssociatedModule (int which, XCompilableComponent* module)
{
    // Numbers run from 1, while the array behind them starts at 0.
    if (which < 1 || which > numAssociatedModules)
        return;

    auto& held = associatedModules[(size_t) (which - 1)];
    auto* previous = held;
    // The entry is emptied first so that isAssociated looks at the other entries only. One module
    // may fill several entries but is registered with once: the listener goes when the last entry
    // lets go of it, and is added when the first takes it.
    held = nullptr;

    if (previous != nullptr && ! isAssociated (previous))
        previous->XremoveComponentDestroyedListener (this);

    // The entry is still empty here, so a module already held elsewhere on this card is not
    // registered with a second time.
    if (module != nullptr && ! isAssociated (module))
        module->XaddComponentDestroyedListener (this);

    held = module;
}

XCompilableComponent* XDSPPhysicalIOCardComponent::getAssociatedModule (int which) const noexcept
{
    return which >= 1 && which <= numAssociatedModules ? associatedModules[(size_t) (which - 1)] : nullptr;
}

bool XDSPPhysicalIOCardComponent::isAssociated (const XComponent* component) const noexcept
{
    for (auto* module : associatedModules)
        if (module != nullptr && module == component)
            return true;

    return false;
}

// Clears every entry holding the component, as one module may sit in more than one. The module is
// not called back, because it is already being destroyed.
void XDSPPhysicalIOCardComponent::XcomponentDestroyed (XComponent* component)
{
    for (auto& module : associatedModules)
        if (module != nullptr && module == component)
            module = nullptr;
}

void XDSPPhysicalIOCardComponent::addAssociatedValues (int which, juce::int64 first, juce::int64 last)
{
    // A value key names channels 0 to 255 only: a larger number would wrap round
    // and reset a low channel's value, and counts read from a file may be huge.
    first = juce::jmax ((juce::int64) 0, first);
    last = juce::jmin ((juce::int64) maxValueChannel, last);

    // A range that is empty after the limits adds nothing: points -8 to -1 of a card in slot 0
    // become 0 to -1, and the loop does not run.
    if (auto* module = getAssociatedModule (which))
        for (auto n = first; n <= last; ++n)
            module->XaddChannelCurrentValues ((int) n);
}

//==============================================================================
XDSPAudioPhysicalIOCardComponent::XDSPAudioPhysicalIOCardComponent()  : XDSPPhysicalIOCardComponent (audioCard) {}

// An object type outside the table gets subtype -1, which getCardName turns into the plain "Card
// S" name.
void XDSPAudioPhysicalIOCardComponent::XobjectInitialize()
{
    auto* type = findAudioCardType (XgetObjectTypeID());
    audioSubtype = type != nullptr ? type->subtype : -1;
    XDSPPhysicalIOCardComponent::XobjectInitialize();
}

juce::String XDSPAudioPhysicalIOCardComponent::getCardName() const
{
    const char* prefix = "Card S";

    switch (audioSubtype)
    {
        case 0:   prefix = "Analog Audio Card S"; break;
        case 1:   prefix = "AES/EBU Card S"; break;
        case 2:   prefix = "USB Card S"; break;
        default:  break;
    }

    return prefix + juce::String (getSlot());
}

// Looks the type up again instead of using the stored subtype, and gives an empty text for a type
// outside the table.
juce::String XDSPAudioPhysicalIOCardComponent::getKindLabelText() const
{
    auto* type = findAudioCardType (XgetObjectTypeID());

    if (type == nullptr)
        return {};

    return isInputCard() ? type->inputLabel : type->outputLabel;
}

void XDSPAudioPhysicalIOCardComponent::XaddPointCurrentValues()
{
    if (! isInputCard())
        return;

    // Held in 64 bits, because the first point may already sit at the top of the int range and
    // adding the channel count would overflow an int.
    const juce::int64 first = XgetFirstPointNumber();
    const juce::int64 last = first + getInputChannels() - 1;
    // An input card in slot 2 with 4 channels and 4 points per card adds values 4 to 7 to both
    // modules.
    addAssociatedValues (1, first, last);
    addAssociatedValues (2, first, last);
}

//==============================================================================
XDSPLogicPhysicalIOCardComponent::XDSPLogicPhysicalIOCardComponent()  : XDSPPhysicalIOCardComponent (logicCard) {}

void XDSPLogicPhysicalIOCardComponent::XaddPointCurrentValues()
{
    // The reverse of the audio card: here the output cards add values, and to module 1 alone. The
    // channel count still comes from getInputChannels, which holds the points per card for both
    // directions.
    if (isInputCard())
        return;

    const juce::int64 first = XgetFirstPointNumber();
    addAssociatedValues (1, first, first + getInputChannels() - 1);
}

XDSPControlPhysicalIOCardComponent::XDSPControlPhysicalIOCardComponent()
    : XDSPPhysicalIOCardComponent (controlCard) {}
XDSPRelayPhysicalOutputCardComponent::XDSPRelayPhysicalOutputCardComponent()
    : XDSPPhysicalIOCardComponent (relayCard) {}
XDSPSerialPhysicalIOCardComponent::XDSPSerialPhysicalIOCardComponent()
    : XDSPPhysicalIOCardComponent (serialCard) {}
XDSPNetworkPhysicalIOCardComponent::XDSPNetworkPhysicalIOCardComponent()
    : XDSPPhysicalIOCardComponent (networkCard) {}
XDSPNetworkLogicPhysicalIOCardComponent::XDSPNetworkLogicPhysicalIOCardComponent()
    : XDSPPhysicalIOCardComponent (networkLogicCard) {}
XDSPNetworkControlPhysicalIOCardComponent::XDSPNetworkControlPhysicalIOCardComponent()
    : XDSPPhysicalIOCardComponent (networkControlCard) {}

//==============================================================================
XDSPTriggerActionIOCardComponent::XDSPTriggerActionIOCardComponent()  : XDSPPhysicalIOCardComponent (triggerCard) {}

// Covers all 64 trigger points whatever the card's own channel count is.
void XDSPTriggerActionIOCardComponent::XaddPointCurrentValues()
{
    addAssociatedValues (3, 0, numTriggerPoints - 1);
}

// Being virtual, this also runs when XsetCardSlot or rebuildWithChannels rebuilds the points.
bool XDSPTriggerActionIOCardComponent::XreConstructIOPointsFromDefinition()
{
    const bool rebuilt = XDSPPhysicalIOCardComponent::XreConstructIOPointsFromDefinition();
    // Fills in the trigger points the card has no channel for: with 16 channels it adds 16 to 63,
    // with 64 or more nothing. It must follow the rebuild and runs even if that reports false.
    addAssociatedValues (3, getInputChannels(), numTriggerPoints - 1);
    return rebuilt;
}
