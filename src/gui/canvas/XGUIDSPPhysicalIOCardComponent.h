#pragma once

#include "gui/canvas/XGUIDSPModuleComponent.h"

/**
    The block of a physical IO card or network IO block on a device's
    schematic: a body coloured by the card's kind (and, for audio, analog
    and GPIO cards, by whether it is a slot card or built in) with a big
    label in the middle: the card's own name when it has one, else its kind
    ("Dante", "Action Trigger", "Network Logic", "Network Voltage") or its
    slot ("S5"). The block's tooltip is the kind's hint.

    The schematic places and removes cards: they cannot be copied or
    deleted. Message thread only.
*/
class XGUIDSPPhysicalIOCardComponent : public XGUIDSPModuleComponent
{
public:
    explicit XGUIDSPPhysicalIOCardComponent (XComponent* dataModel);

    /** The module's initialisation; the body keeps the card's colour. */
    void XobjectInitialize() override;

    /** The module's reading, then the label. */
    void XobtainDataFromModel() override;

    /** The card's colour, then the module's paint. */
    void paint (juce::Graphics& g) override;

    /** The base layout, then the label under the name plate, beside the pin
        labels; a label that does not fit there is hidden. */
    void resized() override;

    bool XcanDelete() const override    { return false; }
    bool XcanCopy() const override      { return false; }

    /** The body colour for the model (see the class note). */
    juce::Colour getCardColour() const;

    const juce::Label& getCardLabel() const noexcept    { return cardLabel; }

private:
    bool isSlotCard() const;
    static bool hasPinLabels (const juce::Array<XGUIIO*>& pins);
    void updateCardLabel();

    juce::Label cardLabel;
};
