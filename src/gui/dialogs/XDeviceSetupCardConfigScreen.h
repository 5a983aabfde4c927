#pragma once

#include "gui/dialogs/XDeviceSetupScreen.h"

#include <array>

/**
    The "Device Option Configuration" tab of the device set-up dialogs: what
    is fitted in the option-card slots of a rack device, with each card's
    firmware version, the card in its Dante option slot and, on a rack DSP
    device, its sampling rate. Each part is a section shown only when the
    model has it; a device without any gets only a notice (45 pixels high).

    The cards are read-only: the only thing sent is a new sampling rate,
    after the user agreed that it clears the device's design. 192 kHz is
    refused while a Dante option card is fitted. Rates the model's processor
    does not support are listed but cannot be chosen.

    Every attach and every change broadcast of the device rebuilds the
    sections from the device's rack record and model definition.
    Message thread only.
*/
class XDeviceSetupCardConfigScreen : public XDeviceSetupScreen,
                                     private juce::ComboBox::Listener
{
public:
    static constexpr int numSlots = 24;

    XDeviceSetupCardConfigScreen();
    ~XDeviceSetupCardConfigScreen() override;

    /** Attaches, then rebuilds the sections. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Recomputes the sections and fields from the attached device. */
    void XrefreshScreen();

    void changeListenerCallback (juce::ChangeBroadcaster*) override    { XrefreshScreen(); }

    //==============================================================================
    /** A section's place; shown false when the device has none. */
    struct Section
    {
        bool shown = false;
        int top = 0;
        int height = 0;
    };

    const Section& XgetSamplingSection() const noexcept     { return samplingSection; }
    const Section& XgetCardSection() const noexcept         { return cardSection; }
    const Section& XgetDanteSection() const noexcept        { return danteSection; }
    int XgetSlotCount() const noexcept                      { return slotCount; }

    juce::TextEditor& XgetSlotField (int slot)              { return slotFields[(size_t) slot]; }
    juce::TextEditor& XgetDanteField() noexcept             { return danteField; }
    juce::ComboBox& XgetRateSelector() noexcept             { return rateSelector; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    /** The board's NAME for a card identifier, or empty when it names no IO board. */
    static juce::String boardName (int cardID);
    static void showCard (juce::TextEditor& field, const juce::String& text);

    void refreshRateSelector();
    bool hasCardOrDanteSlot() const;

    Section samplingSection, cardSection, danteSection;
    int slotCount = 0;

    std::array<juce::TextEditor, numSlots> slotFields;
    juce::TextEditor danteField;
    juce::ComboBox rateSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceSetupCardConfigScreen)
};
