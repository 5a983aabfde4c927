/*
 * Marks which option card each run of pins belongs to, with translucent labels beside the pins and
 * thin lines framing them. The labels are derived from the slot numbers of the model points behind
 * the pins, so they are thrown away and rebuilt whenever the block is refreshed or its pins are
 * reconstructed. Two owned arrays hold them while they are also children of the block, and
 * painting reads the line positions from their bounds. A drag only hides them, while taking the
 * thumbs away deletes them.
 */
#include "gui/canvas/XGUICardConnectivityComponent.h"

#include "foundation/XMessageBoxPresenter.h"
#include "gui/canvas/XGUIIO.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XIO.h"

namespace
{
    constexpr int numSlots = 24;
    constexpr int slotLabelWidth = 28;
    constexpr int slotLabelFontHeight = 18;
    const juce::Colour slotColour = juce::Colours::blue.withAlpha (0.3f);
}

XGUICardConnectivityComponent::~XGUICardConnectivityComponent()
{
    // The labels are both children of this component and owned by the arrays, so they are detached
    // while both sides still exist.
    removeSlotLabels();
}

void XGUICardConnectivityComponent::XobjectInitialize()
{
    XGUIConnectivityComponent::XobjectInitialize();
    // Has to follow the base initialisation, which ends by setting white labels.
    setLabelColour (juce::Colours::black);
}

bool XGUICardConnectivityComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // Rows map to slot indices from zero: row 113 checks index 0 and row 136 index 23.
    if (propertyNumber >= firstSlotProperty && propertyNumber <= lastSlotProperty)
    {
        if (auto* card = getCardModel())
        {
            juce::String message;

            // The check runs before the value is handed on, so a refused card never reaches the
            // base and the model keeps its old one.
            if (! card->XcheckSlotCardAnalogLimit (propertyNumber - firstSlotProperty, value.toString(), message))
            {
                XshowWarningOkCancelBox (message);
                return false;
            }
        }
    }

    return XGUIConnectivityComponent::XsetPropertyValue (propertyNumber, value);
}

void XGUICardConnectivityComponent::XrefreshFromDataModel()
{
    // The labels are built with the present width; if the refresh below changes the size,
    // resized() shifts them to the new middle.
    xreConstructCardSlots();
    XGUIConnectivityComponent::XrefreshFromDataModel();
}

void XGUICardConnectivityComponent::XhideThumbs()
{
    removeSlotLabels();
    XGUIConnectivityComponent::XhideThumbs();
}

void XGUICardConnectivityComponent::XbeginMove()
{
    XGUIConnectivityComponent::XbeginMove();
    setSlotLabelsVisible (false);
}

void XGUICardConnectivityComponent::XendMove()
{
    XGUIConnectivityComponent::XendMove();
    setSlotLabelsVisible (true);
}

bool XGUICardConnectivityComponent::xreConstructIOPoints (int direction, int count, juce::Array<XGUIIO*>& pins,
                                                          juce::Array<XGUIIO*>& keptPins, bool& changed)
{
    const bool wasChanged = changed;
    const bool result = XGUIConnectivityComponent::xreConstructIOPoints (direction, count, pins, keptPins, changed);

    // Rebuilds only when this call raised the flag. If the inputs had already raised it, the call
    // for the outputs skips this, and the refresh that ends a successful XobtainDataFromModel
    // rebuilds both sides.
    if (changed && ! wasChanged)
        xreConstructCardSlots();

    return result;
}

//==============================================================================
void XGUICardConnectivityComponent::xreConstructCardSlots()
{
    // Comes before the tests below, so a block that has lost its model or its option cards is left
    // without labels.
    removeSlotLabels();

    auto* card = getCardModel();

    if (card == nullptr || ! card->XhasOptionCard())
        return;

    buildSlotLabels (true);
    buildSlotLabels (false);
}

void XGUICardConnectivityComponent::buildSlotLabels (bool inputs)
{
    // Not tested for null here: xreConstructCardSlots calls this only after it has found a card
    // model.
    auto* card = getCardModel();
    const auto& pins = inputs ? getInputPins() : getOutputPins();
    auto& labels = inputs ? inputSlotLabels : outputSlotLabels;
    // At a width of 200 an input label covers x 71 to 99 and an output label starts at 101, which
    // keeps the middle free. resized() repeats these offsets.
    const int pinX = inputs ? getWidth() / 2 - 29 : getWidth() / 2 + 1;

    const auto slotOf = [&pins] (int index)
    {
        auto* pin = pins[index];
        auto* io = pin != nullptr ? pin->getModelIO() : nullptr;
        return io != nullptr ? io->getCardSlotNumber() : -1;
    };

    // Each pass takes one run of neighbouring pins with equal slot numbers. Slots 1, 1, 1, 1, 2, 2
    // give a bar of 39 pixels at row 0 and one of 19 pixels at row 4.
    for (int first = 0; first < pins.size();)
    {
        const int slot = slotOf (first);
        int last = first;

        while (last + 1 < pins.size() && slotOf (last + 1) == slot)
            ++last;

        // Missing pins and points without a slot get no label, yet they still count as rows, so
        // later bars stay beside their pins.
        if (slot >= 1)
        {
            // Slot numbers start at 1 but the model's names at 0. A slot above 24 still gets its
            // label, with an empty name.
            const auto name = slot <= numSlots ? card->XgetSlotCardName (slot - 1) : juce::String();
            const int barHeight = (last - first + 1) * 10 - 1;
            auto* label = labels.add (new juce::Label ({}, "S" + juce::String (slot)));
            // A card of one point gets a bar one row high: its name shrinks to fit it.
            label->setFont ((float) juce::jmin (slotLabelFontHeight, barHeight));
            label->setColour (juce::Label::backgroundColourId, slotColour);
            label->setColour (juce::Label::textColourId, juce::Colours::white);
            label->setTooltip ("Option Card Slot " + juce::String (slot) + (inputs ? ": " : " - ") + name);
            label->setBounds (pinX, getVerticalMargin() + first * 10, slotLabelWidth, barHeight);
            label->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (label);
        }

        first = last + 1;
    }
}

void XGUICardConnectivityComponent::removeSlotLabels()
{
    for (auto* labels : { &inputSlotLabels, &outputSlotLabels })
    {
        // Detached first, because clearing the owned array deletes the labels.
        for (auto* label : *labels)
            removeChildComponent (label);

        labels->clear();
    }
}

void XGUICardConnectivityComponent::setSlotLabelsVisible (bool shouldBeVisible)
{
    for (auto* labels : { &inputSlotLabels, &outputSlotLabels })
        for (auto* label : *labels)
            label->setVisible (shouldBeVisible);
}

XCardConnectivityComponent* XGUICardConnectivityComponent::getCardModel() const
{
    return dynamic_cast<XCardConnectivityComponent*> (XgetDataModel());
}

//==============================================================================
void XGUICardConnectivityComponent::resized()
{
    XGUIConnectivityComponent::resized();

    const int w = getWidth();

    // Only x follows the width; y and height come from the pin rows and stay as built.
    if (getInputSide() == ConnectivityPinLayout::left)
        for (auto* label : inputSlotLabels)
            label->setBounds (w / 2 - 29, label->getY(), slotLabelWidth, label->getHeight());

    if (getOutputSide() == ConnectivityPinLayout::right)
        for (auto* label : outputSlotLabels)
            label->setBounds (w / 2 + 1, label->getY(), slotLabelWidth, label->getHeight());
}

void XGUICardConnectivityComponent::paint (juce::Graphics& g)
{
    XGUIConnectivityComponent::paint (g);

    if (isMoving())
        return;

    g.setColour (slotColour);
    const int w = getWidth();

    // Each card's bar is framed by a line just above it and one just below it, on
    // the pixel rows between the pin names (which fill their rows from the one
    // above the bar's top), so that no line runs through a name.
    const auto drawLines = [&g] (const juce::OwnedArray<juce::Label>& labels, int left, int right)
    {
        int previousLine = -2;

        for (auto* label : labels)
        {
            if (label->getY() - 1 != previousLine)
                g.drawHorizontalLine (label->getY() - 1, (float) left, (float) right);

            previousLine = label->getBottom();
            g.drawHorizontalLine (previousLine, (float) left, (float) right);
        }
    };

    drawLines (inputSlotLabels, 20, w / 2);
    drawLines (outputSlotLabels, w / 2, w - 20);
}
