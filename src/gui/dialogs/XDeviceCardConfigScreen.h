#pragma once

#include "gui/widgets/XChoiceComboBoxes.h"
#include "model/XCardConnectivityComponent.h"

#include <array>

class XDravikDeviceDefinition;

/**
    The content of the card configuration dialog: for a project rack device
    it offers the cards of every option-card slot, the Dante option card and,
    on a rack DSP device, the project scheduler and controller roles, each
    in a section of its own that is shown only when the model has it.

    The choices are those of the device's sampling rate (48 kHz for a rack
    device that has none). Every choice goes to the device at once, as the
    property the box edits (113 + slot, 161 the Dante card, 165 and 166 the
    roles); a card that would take the analog points past the model's limit
    is refused with a warning and the box shows the device's card again.

    Does not own the device, which must outlive it or be replaced first.
    Message thread only.
*/
class XDeviceCardConfigScreen : public juce::Component,
                                public XPropertyInputBoxListener
{
public:
    /** The properties the boxes edit. */
    static constexpr int firstSlotProperty = 113;
    static constexpr int danteProperty = 161;
    static constexpr int schedulerProperty = 165;
    static constexpr int controllerProperty = 166;

    XDeviceCardConfigScreen();
    ~XDeviceCardConfigScreen() override;

    /** Attaches the device (null: none), builds its sections and sets the
        screen's height from them (45 with none). */
    void XsetDevice (XCardConnectivityComponent* device);

    /** Shows the device's present choices in the boxes. */
    void XrefreshSelections();

    void XpropertyDataChangedHandler (int propertyNumber, const juce::var& value) override;

    //==============================================================================
    /** A section's place on the screen; height 0 when it is not shown. */
    struct Section
    {
        int top = 0;
        int height = 0;

        bool isShown() const noexcept   { return height > 0; }
    };

    const Section& XgetCardSection() const noexcept     { return cardSection; }
    const Section& XgetDanteSection() const noexcept    { return danteSection; }
    const Section& XgetOptionsSection() const noexcept  { return optionsSection; }

    /** The box of a slot (0 to 23). */
    XStringComboBox& XgetCardBox (int slot)             { return cardBoxes[(size_t) slot]; }
    XStringComboBox& XgetDanteBox() noexcept            { return danteBox; }
    XStringComboBox& XgetSchedulerBox() noexcept        { return schedulerBox; }
    XStringComboBox& XgetControllerBox() noexcept       { return controllerBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** The rate class whose choices the boxes list. */
    int getRateClass() const;

    /** True when the device offers the role (SCHEDULER, CONTROLLER). */
    bool offersRole (bool scheduler) const;

    void buildSections();
    void showBox (XStringComboBox& box, bool shouldBeShown);
    static void selectByKey (XStringComboBox& box, const juce::String& key, const juce::StringArray& keys,
                             const juce::StringArray& names);

    XCardConnectivityComponent* device = nullptr;
    const XDravikDeviceDefinition* definition = nullptr;
    int slotCount = 0;
    Section cardSection, danteSection, optionsSection;

    juce::Label description, schedulerNote, controllerNote;
    std::array<XStringComboBox, XCardConnectivityComponent::numCardSlots> cardBoxes;
    XStringComboBox danteBox, schedulerBox, controllerBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceCardConfigScreen)
};
