#pragma once

#include "model/XCardConnectivityComponent.h"

#include <array>

class XPhysicalDevice;

/**
    The content of the card mismatch warning: slot by slot, the cards fitted
    in a discovered rack device beside the cards of the project device it is
    mapped to, and the same for the Dante option card. A slot matches when
    both hold the same card, or the fitted board lists the design's card
    among the boards it stands in for; a slot that does not match has both
    fields pink and its label red. Slots past the discovered model's count
    are hidden and match.

    Shows only; changes nothing. Does not own either device, which must
    outlive it or be replaced first. Message thread only.
*/
class XDeviceCardConfigWarningScreen : public juce::Component
{
public:
    static constexpr int numSlots = XCardConnectivityComponent::numCardSlots;

    XDeviceCardConfigWarningScreen();

    /** Compares the devices (either null: nothing to show) and sets the
        screen's height from the sections shown (45 with none). */
    virtual void XsetDevices (XCardConnectivityComponent* design, XPhysicalDevice* physical);

    /** Whether a slot (0 to 23) matches; the Dante slot's own. */
    bool XisSlotMatching (int slot) const                { return slotMatches[(size_t) slot]; }
    bool XisDanteMatching() const noexcept               { return danteMatches; }

    /** The fields of a slot (0 to 23) and of the Dante slot. */
    juce::TextEditor& XgetPhysicalField (int slot)       { return physicalFields[(size_t) slot]; }
    juce::TextEditor& XgetDesignField (int slot)         { return designFields[(size_t) slot]; }
    juce::TextEditor& XgetPhysicalDanteField() noexcept  { return physicalDanteField; }
    juce::TextEditor& XgetDesignDanteField() noexcept    { return designDanteField; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** One slot's comparison: the two card identities (0 for none). */
    bool showSlot (juce::TextEditor& physicalField, juce::TextEditor& designField, int physicalID, int designID,
                   bool shown, bool countsAsMatching);

    XCardConnectivityComponent* design = nullptr;
    XPhysicalDevice* physical = nullptr;
    int slotCount = 0;
    int cardTop = 0, cardHeight = 0;
    int danteTop = 0, danteHeight = 0;

    std::array<juce::TextEditor, numSlots> physicalFields, designFields;
    juce::TextEditor physicalDanteField, designDanteField;
    std::array<bool, numSlots> slotMatches {};
    bool danteMatches = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceCardConfigWarningScreen)
};
