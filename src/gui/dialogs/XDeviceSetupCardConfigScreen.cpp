/*
 * Rebuilds a read-only view of a rack device's cards and offers its sampling rate for change.
 * XrefreshScreen stacks the sections the model has from the top down, fills the fields and sets
 * the height; paint() and resized() then work from the stored sections. Card names come from the
 * definition library, versions and the Dante card from the device's rack record. A user's choice
 * in the rate selector goes through comboBoxChanged, which checks it and asks before sending it.
 */
#include "gui/dialogs/XDeviceSetupCardConfigScreen.h"
#include "gui/widgets/TextFitting.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XLookAndFeel.h"
#include "identity/XDravikDeviceID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    using Look = XDialogScreenLook;

    enum GUIRow
    {
        samplingRateRow = 200,
        cardTitleRow = 337,
        cardSlotRow = 338,
        danteCardRow = 657,
        emptySlotRow = 676,
        noCardSlotRow = 677,
        optionsTitleRow = 816,
        oldBiosRow = 873
    };

    enum MessageRow
    {
        changeRateQuestionRow = 371,
        danteAt192Row = 400
    };

    constexpr int emptyScreenHeight = 45;
    constexpr int shortFrameHeight = 55;
    constexpr int highestRate = 3;              // the item of 192 kHz
    constexpr juce::uint32 oldBiosBit = 0x20;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    XDravikDeviceProxy* rackProxyOf (XPhysicalDevice* device)
    {
        return device != nullptr ? dynamic_cast<XDravikDeviceProxy*> (device->getDeviceProxy()) : nullptr;
    }

    // Gives null as soon as one link is absent: no device, a proxy of another kind, or no
    // identity. Callers have to test the result, since a device can be attached without a record.
    XDravikDeviceID* rackRecordOf (XPhysicalDevice* device)
    {
        auto* proxy = rackProxyOf (device);
        return proxy != nullptr ? proxy->getRackIdentity() : nullptr;
    }

    const XDravikDeviceDefinition* definitionOf (XPhysicalDevice* device)
    {
        auto* proxy = rackProxyOf (device);
        return proxy != nullptr ? proxy->XgetDeviceDefinition() : nullptr;
    }
}

XDeviceSetupCardConfigScreen::XDeviceSetupCardConfigScreen()
{
    const auto setUpField = [this] (juce::TextEditor& field)
    {
        field.setFont (XLookAndFeel::fontHeightNormal);
        setFieldEditable (field, false);
        addChildComponent (field);
    };

    for (auto& field : slotFields)
        setUpField (field);

    setUpField (danteField);

    // Item identifiers start at 1 because a combo box uses 0 for no selection. The device counts
    // its rates from 0, so 96KHz is item 2 here and rate 1 there; the conversions below add or
    // subtract that 1.
    int itemID = 1;

    for (const auto* rate : { "48KHz", "96KHz", "192KHz" })
        rateSelector.addItem (rate, itemID++);

    rateSelector.addListener (this);
    addChildComponent (rateSelector);

    setSize (480, emptyScreenHeight);
}

XDeviceSetupCardConfigScreen::~XDeviceSetupCardConfigScreen()
{
    rateSelector.removeListener (this);
}

void XDeviceSetupCardConfigScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    // The base class must attach the device first, because XrefreshScreen reads it back through
    // XgetPhysicalDevice().
    XDeviceSetupScreen::XsetPhysicalDevice (device);
    XrefreshScreen();
}

//==============================================================================
void XDeviceSetupCardConfigScreen::XrefreshScreen()
{
    samplingSection = cardSection = danteSection = {};
    slotCount = 0;
    // Sections are stacked: one that is shown takes the current top and moves it on by its height
    // and a gap, and one that is absent takes no space.
    int runningTop = firstSectionTop;

    auto* device = XgetPhysicalDevice();
    auto* rack = dynamic_cast<XDravikPhysicalDevice*> (device);
    const auto* definition = definitionOf (device);
    const auto* record = rackRecordOf (device);

    if (rack != nullptr)
    {
        if (dynamic_cast<XDravikDSPPhysicalDevice*> (device) != nullptr)
        {
            samplingSection = { true, runningTop, shortFrameHeight };
            runningTop += shortFrameHeight + sectionGap;
        }

        if (definition != nullptr && definition->XareCardSlotsConfigurable())
        {
            slotCount = definition->XgetCardSlotCount();

            if (slotCount > 0)
            {
                // Two row pitches are added for the title and margins, so 8 slots make a section
                // of 10 row pitches.
                cardSection = { true, runningTop, (slotCount + 2) * Look::rowPitch };
                runningTop += cardSection.height + sectionGap;
            }
        }

        if (definition != nullptr && definition->XisDanteOptionAvailable())
        {
            danteSection = { true, runningTop, shortFrameHeight };
            runningTop += shortFrameHeight + sectionGap;
        }
    }

    // Runs over all the fields rather than slotCount, so that those left from a device with more
    // slots are emptied and hidden.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& field = slotFields[(size_t) slot];
        const auto name = slot < slotCount && rack != nullptr ? boardName (rack->XgetInstalledCardID (slot))
                                                                : juce::String();
        const auto version = record != nullptr ? record->XgetCardVersion (slot) : juce::String();
        // The version is added only when both parts are known: a board "A" with version "1.2"
        // reads "A ( Version: 1.2)", and a slot without a named board stays empty even if a
        // version is recorded.
        showCard (field, name.isEmpty() || version.isEmpty() ? name : name + " ( Version: " + version + ")");
        field.setVisible (slot < slotCount);
    }

    showCard (danteField, danteSection.shown && record != nullptr ? boardName (record->XgetDanteCard()) : juce::String());
    danteField.setVisible (danteSection.shown);

    // Has to follow the section layout, as it takes its visibility from samplingSection.
    refreshRateSelector();

    const bool anyShown = samplingSection.shown || cardSection.shown || danteSection.shown;
    setBounds (0, 0, getWidth(), anyShown ? runningTop : emptyScreenHeight);
    // Called explicitly because setBounds() skips it when the size is unchanged. Going from a
    // device with only a sampling section to one with only a Dante section keeps the height, but
    // the Dante field still has to move from its unused place to the section's.
    resized();
    repaint();
}

juce::String XDeviceSetupCardConfigScreen::boardName (int cardID)
{
    if (cardID <= 0)
        return {};

    // The cast also turns a definition of another kind into null, so a card number that is no IO
    // board gives an empty name and the slot reads as empty.
    const auto* board = dynamic_cast<const XIOBoardDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (cardID));
    return board != nullptr ? board->XgetName() : juce::String();
}

void XDeviceSetupCardConfigScreen::showCard (juce::TextEditor& field, const juce::String& text)
{
    // An occupied slot reads grey, an empty one light.
    field.setText (text.isEmpty() ? guiText (emptySlotRow) : text, juce::dontSendNotification);
    field.setEnabled (false);
    field.setReadOnly (true);
    field.setColour (juce::TextEditor::backgroundColourId, text.isEmpty() ? Look::editableField : Look::lockedField);
}

void XDeviceSetupCardConfigScreen::refreshRateSelector()
{
    rateSelector.setVisible (samplingSection.shown);

    if (! samplingSection.shown)
        return;

    const auto* definition = definitionOf (XgetPhysicalDevice());
    const auto supported = definition != nullptr ? definition->XgetSamplingRates() : juce::Array<int>();

    // Rates are disabled rather than removed, which keeps the item numbers fixed. Without a
    // definition the list is empty and none can be chosen.
    for (int item = 1; item <= highestRate; ++item)
        rateSelector.setItemEnabled (item, supported.contains (item - 1));

    const auto* record = rackRecordOf (XgetPhysicalDevice());
    // Set without notification, since otherwise showing the device's own rate would arrive in
    // comboBoxChanged as a user's choice. A missing record shows the first item.
    rateSelector.setSelectedId ((record != nullptr ? (int) record->XgetSamplingRate() : 0) + 1, juce::dontSendNotification);
    rateSelector.setEnabled (isDeviceOnline());
}

//==============================================================================
void XDeviceSetupCardConfigScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto* rackDSP = dynamic_cast<XDravikDSPPhysicalDevice*> (XgetPhysicalDevice());

    if (box != &rateSelector || rackDSP == nullptr || ! isDeviceOnline())
        return;

    const auto chosen = rateSelector.getSelectedId();
    const auto current = rackDSP->XgetDravikSamplingRate();

    // Stops when nothing is selected or the rate is the one already set. With a current rate of 0,
    // item 1 ends here, while item 2 goes on and is sent as 1.
    if (chosen < 1 || chosen > highestRate || chosen == current + 1)
        return;

    if (chosen == highestRate && rackDSP->XhasDravikDanteCard())
    {
        XshowWarningOkCancelBox (messageText (danteAt192Row));
        // Nothing was sent, so the selector goes back to the rate in use, silently to avoid
        // entering this method again.
        rateSelector.setSelectedId (current + 1, juce::dontSendNotification);
        return;
    }

    if (! XshowQuestionYesNoBox (messageText (changeRateQuestionRow)))
    {
        rateSelector.setSelectedId (current + 1, juce::dontSendNotification);
        return;
    }

    // The device may have gone while the question was open.
    if (auto* stillThere = dynamic_cast<XDravikDSPPhysicalDevice*> (XgetPhysicalDevice()))
        stillThere->XsetDravikSamplingRate (chosen - 1);
}

//==============================================================================
bool XDeviceSetupCardConfigScreen::hasCardOrDanteSlot() const
{
    // Asks the model definition rather than the sections, so the answer does not depend on the
    // last refresh.
    const auto* definition = definitionOf (XgetPhysicalDevice());
    return definition != nullptr && (definition->XareCardSlotsConfigurable() || definition->XisDanteOptionAvailable());
}

void XDeviceSetupCardConfigScreen::paint (juce::Graphics& g)
{
    g.fillAll (Look::background);

    // The notice stands for the whole screen, so the sampling section alone is enough to prevent
    // it.
    if (dynamic_cast<XDravikPhysicalDevice*> (XgetPhysicalDevice()) == nullptr
        || (! hasCardOrDanteSlot() && ! samplingSection.shown))
    {
        Look::paintText (g, guiText (noCardSlotRow), { 55, 22, 400, 15 }, Look::warningText);
        return;
    }

    const auto width = getWidth();

    if (samplingSection.shown)
    {
        Look::paintSection (g, width, samplingSection.top, samplingSection.height, guiText (optionsTitleRow));
        Look::paintRowLabel (g, guiText (samplingRateRow), samplingSection.top + Look::rowPitch);
    }

    if (cardSection.shown)
    {
        Look::paintSection (g, width, cardSection.top, cardSection.height, guiText (cardTitleRow));
        const auto* record = rackRecordOf (XgetPhysicalDevice());

        // A single status bit decides on this warning, and without a record it is left out. Its
        // box ends 37 pixels below the section top, above the first slot row at 45.
        if (record != nullptr && (record->XgetStatusWord() & oldBiosBit) != 0)
        {
            g.setColour (Look::warningText);
            g.setFont (XLookAndFeel::fontHeightNormal);
            TextFitting::draw (g, guiText (oldBiosRow), { Look::valueX, cardSection.top + 2, width - 295, 35 }, juce::Justification::centredLeft, 2);
        }

        // Label k belongs to slot k - 1 and uses the same offset of 45 as resized(), which keeps
        // label and field on one line.
        for (int k = 1; k <= slotCount; ++k)
            Look::paintRowLabel (g, guiText (cardSlotRow) + juce::String (k), cardSection.top + 45 + Look::rowPitch * (k - 1));
    }

    if (danteSection.shown)
    {
        Look::paintSection (g, width, danteSection.top, danteSection.height, guiText (danteCardRow));
        Look::paintRowLabel (g, guiText (danteCardRow), danteSection.top + Look::rowPitch);
    }
}

void XDeviceSetupCardConfigScreen::resized()
{
    const auto width = getWidth();
    rateSelector.setBounds (Look::valueBounds (width, samplingSection.top + Look::rowPitch));

    for (int slot = 0; slot < numSlots; ++slot)
        slotFields[(size_t) slot].setBounds (Look::valueBounds (width, cardSection.top + 45 + Look::rowPitch * slot));

    danteField.setBounds (Look::valueBounds (width, danteSection.top + Look::rowPitch));
}
