/*
 * Dresses a canvas block according to the card behind it: the model's class, slot, type ID and
 * audio subtype settle the body colour, the big label and the tooltip. Reading the model refreshes
 * label and tooltip together, while the colour is worked out again at each paint and handed to the
 * base class just before it draws. Layout runs the base first, then fits the label into the space
 * the pin labels leave and decides whether it shows at all. Nothing about the card is stored here
 * except what the label and tooltip hold.
 */
#include "gui/canvas/XGUIDSPPhysicalIOCardComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/widgets/XLookAndFeel.h"
#include "schematic/XDSPCompilableComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int actionTriggerSlot = 32;
    const juce::Colour networkFill { 0xFFC0C0FF };
    const juce::Colour otherFill { 0xFF6060FF };

    // Only subtype 0 looks at slotCard: green on a slot card, violet blue otherwise. Subtypes 1
    // and 2 are the same grey either way, and an unlisted subtype falls back to the green.
    juce::Colour audioFill (const XDSPAudioPhysicalIOCardComponent& card, bool slotCard)
    {
        switch (card.getAudioSubtype())
        {
            case 0:     return juce::Colour (slotCard ? 0xFF60A060 : 0xFF8273FF);
            case 1:     return juce::Colour (0xFF808080);
            case 2:     return juce::Colour (0xFFC0C0C0);
            default:    return juce::Colour (0xFF60A060);
        }
    }

    // Text and font height travel together because the longer names need smaller type: "S5" gets
    // 50, "Dante" 30 and "Network Voltage" 20.
    struct LabelText
    {
        juce::String text;
        float height;
    };

    LabelText labelFor (const XDSPPhysicalIOCardComponent& card)
    {
        // The card's own name wins over its slot: a card in slot 31 named "Stage" shows "Stage",
        // not "Dante".
        if (card.getNameOverride().isNotEmpty())
            return { card.getNameOverride(), 30.0f };

        switch (card.getSlot())
        {
            case 31:    return { "Dante", 30.0f };
            case 32:    return { "Action Trigger", 30.0f };
            case 33:    return { "Network Logic", 20.0f };
            case 34:    return { "Network Voltage", 20.0f };
            default:    return { "S" + juce::String (card.getSlot()), 50.0f };
        }
    }

    /** The hint row of the card's kind; 0 for kinds without a hint. */
    int hintRowFor (const XDSPPhysicalIOCardComponent& card)
    {
        // The first match wins, so a class deriving from another one in this list must be tested
        // above it to get its own row.
        if (dynamic_cast<const XDSPTriggerActionIOCardComponent*> (&card) != nullptr)          return 179;
        if (dynamic_cast<const XDSPAudioPhysicalIOCardComponent*> (&card) != nullptr)          return 180;
        if (dynamic_cast<const XDSPNetworkPhysicalIOCardComponent*> (&card) != nullptr)        return 181;
        if (dynamic_cast<const XDSPNetworkLogicPhysicalIOCardComponent*> (&card) != nullptr)   return 202;
        if (dynamic_cast<const XDSPNetworkControlPhysicalIOCardComponent*> (&card) != nullptr) return 203;
        if (dynamic_cast<const XDSPLogicPhysicalIOCardComponent*> (&card) != nullptr)          return 182;
        if (dynamic_cast<const XDSPControlPhysicalIOCardComponent*> (&card) != nullptr)        return 183;
        if (dynamic_cast<const XDSPRelayPhysicalOutputCardComponent*> (&card) != nullptr)      return 182;
        return 0;
    }
}

XGUIDSPPhysicalIOCardComponent::XGUIDSPPhysicalIOCardComponent (XComponent* dataModel)
    : XGUIDSPModuleComponent (dataModel)
{
    cardLabel.setJustificationType (juce::Justification::centred);
    cardLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    cardLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (cardLabel);
    updateCardLabel();
}

void XGUIDSPPhysicalIOCardComponent::XobjectInitialize()
{
    XGUIDSPModuleComponent::XobjectInitialize();
    keepFillColour();
}

void XGUIDSPPhysicalIOCardComponent::XobtainDataFromModel()
{
    XGUIDSPModuleComponent::XobtainDataFromModel();
    updateCardLabel();
}

void XGUIDSPPhysicalIOCardComponent::updateCardLabel()
{
    auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (XgetDataModel());

    // A model that is not a physical IO card leaves the label and tooltip as they were.
    if (card == nullptr)
        return;

    const auto label = labelFor (*card);
    cardLabel.setText (label.text, juce::dontSendNotification);
    cardLabel.setFont (juce::Font (label.height));

    const int hintRow = hintRowFor (*card);
    // On the block: the label lets the mouse through to it.
    setTooltip (hintRow != 0 ? XUtility::XgetHintText (hintRow) : juce::String());
}

// Goes by the model's type ID, not its class, so two cards of one class can differ here. No model
// counts as not a slot card.
bool XGUIDSPPhysicalIOCardComponent::isSlotCard() const
{
    auto* dataModel = XgetDataModel();
    return dataModel != nullptr && XDSPPhysicalIOCardComponent::XisCardDefinitionID (dataModel->XgetObjectTypeID());
}

// The slot is tested before the class: an audio card in slot 32 gets the network fill and its
// subtype is not looked at. After that the class decides, and for audio, logic and control cards
// also isSlotCard().
juce::Colour XGUIDSPPhysicalIOCardComponent::getCardColour() const
{
    auto* dataModel = XgetDataModel();

    if (auto* card = dynamic_cast<const XDSPPhysicalIOCardComponent*> (dataModel))
    {
        if (card->getSlot() == actionTriggerSlot)
            return networkFill;

        if (auto* audio = dynamic_cast<const XDSPAudioPhysicalIOCardComponent*> (card))
            return audioFill (*audio, isSlotCard());

        if (dynamic_cast<const XDSPLogicPhysicalIOCardComponent*> (card) != nullptr
            || dynamic_cast<const XDSPControlPhysicalIOCardComponent*> (card) != nullptr)
            return juce::Colour (isSlotCard() ? 0xFFE0A050 : 0xFFD06A3E);

        if (dynamic_cast<const XDSPRelayPhysicalOutputCardComponent*> (card) != nullptr)
            return juce::Colour (0xFFD06A3E);

        if (dynamic_cast<const XDSPSerialPhysicalIOCardComponent*> (card) != nullptr)
            return juce::Colour (0xFFE4CD05);

        if (dynamic_cast<const XDSPNetworkPhysicalIOCardComponent*> (card) != nullptr
            || dynamic_cast<const XDSPNetworkLogicPhysicalIOCardComponent*> (card) != nullptr
            || dynamic_cast<const XDSPNetworkControlPhysicalIOCardComponent*> (card) != nullptr)
            return networkFill;
    }

    // Reached by cards of no kind listed above and by models that are not cards. A null model
    // fails the cast as well and gets otherFill.
    return dynamic_cast<const XDSPCompilableComponent*> (dataModel) != nullptr ? networkFill : otherFill;
}

bool XGUIDSPPhysicalIOCardComponent::hasPinLabels (const juce::Array<XGUIIO*>& pins)
{
    for (auto* pin : pins)
        if (pin != nullptr && pin->XgetLabel().isNotEmpty())
            return true;

    return false;
}

void XGUIDSPPhysicalIOCardComponent::paint (juce::Graphics& g)
{
    setFillColour (getCardColour());
    XGUIDSPModuleComponent::paint (g);
}

void XGUIDSPPhysicalIOCardComponent::resized()
{
    XGUIDSPModuleComponent::resized();
    // On a block 200 wide, a slot card's box runs from x 5 to 175 and another's from 25 to 195.
    // With labelled inputs the slot card's box shrinks to 100 to 175, with labelled outputs to 5
    // to 100, and with both no width is left.
    auto box = juce::Rectangle<int> (isSlotCard() ? 5 : 25, 20, getWidth() - 30, getHeight() - 25);

    // Beside the pin labels (inputs' on the left half, outputs' on the right), not over them.
    const int middle = getWidth() / 2;

    if (hasPinLabels (getInputPins()))
        box = box.withLeft (juce::jmax (box.getX(), middle));

    if (hasPinLabels (getOutputPins()))
        box = box.withRight (juce::jmin (box.getRight(), middle));

    cardLabel.setBounds (box);

    // A name too big for the room beside the pins is left out rather than cut:
    // the name plate and the tooltip say it too.
    const auto layout = XLookAndFeel::findTextLayout (cardLabel);
    // Comes after setBounds, since the label must have its new size before its text can be fitted.
    // Without a layout to judge by, the label stays visible.
    cardLabel.setVisible (layout == std::nullopt || ! layout->shortened);
}
