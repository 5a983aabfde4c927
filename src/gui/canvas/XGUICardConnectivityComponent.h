#pragma once

#include "gui/canvas/XGUIConnectivityComponent.h"

class XCardConnectivityComponent;

/**
    The front view of a device whose pins come in option-card slots: beside
    each run of pins of one slot card a small label "S" and the slot number
    (its tooltip names the card), with lines marking where the runs meet.
    Pin labels are black.

    A card chosen in the property sheet (rows 113 to 136, one per slot) is
    first checked by the model; a refusal shows the model's reason and keeps
    the card.
*/
class XGUICardConnectivityComponent : public XGUIConnectivityComponent
{
public:
    static constexpr int firstSlotProperty = 113;
    static constexpr int lastSlotProperty = 136;

    using XGUIConnectivityComponent::XGUIConnectivityComponent;
    ~XGUICardConnectivityComponent() override;

    void XobjectInitialize() override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;
    void XrefreshFromDataModel() override;
    void XhideThumbs() override;
    void XbeginMove() override;
    void XendMove() override;
    bool xreConstructIOPoints (int direction, int count, juce::Array<XGUIIO*>& pins,
                               juce::Array<XGUIIO*>& keptPins, bool& changed) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The slot labels of the inputs (outputs), top to bottom. */
    const juce::OwnedArray<juce::Label>& getInputSlotLabels() const noexcept    { return inputSlotLabels; }
    const juce::OwnedArray<juce::Label>& getOutputSlotLabels() const noexcept   { return outputSlotLabels; }

private:
    XCardConnectivityComponent* getCardModel() const;
    void xreConstructCardSlots();
    void buildSlotLabels (bool inputs);
    void removeSlotLabels();
    void setSlotLabelsVisible (bool shouldBeVisible);

    juce::OwnedArray<juce::Label> inputSlotLabels;
    juce::OwnedArray<juce::Label> outputSlotLabels;
};
