/*
 * Turns a device's card and role choices into stacked rows of combo boxes and hands each pick back
 * to the device. XsetDevice drives the order: buildSections fills the lists and fixes the place of
 * each section, XrefreshSelections selects the present values, and the screen height then follows
 * from the lowest section. paint and resized both work from those section records, so their
 * offsets have to agree. A pick returns through XpropertyDataChangedHandler, which writes to the
 * device and then selects again from the device's state.
 */
#include "gui/dialogs/XDeviceCardConfigScreen.h"
#include "gui/widgets/TextFitting.h"
#include "containers/XBaseDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "model/XDravikDeviceDefinition.h"

namespace
{
    using Look = XDialogScreenLook;

    // The three message rows are read with messageText, the others with guiText; the two lookups
    // are not interchangeable.
    enum TextRow
    {
        descriptionMessageRow = 346,
        schedulerMessageRow = 347,
        controllerMessageRow = 348,
        disableTextRow = 269,
        enableAsMasterTextRow = 721,
        noCardSlotTextRow = 677,
        cardSectionTextRow = 337,
        cardSlotTextRow = 338,
        danteSectionTextRow = 657,
        optionsSectionTextRow = 717,
        schedulerTextRow = 719,
        controllerTextRow = 720
    };

    // Leaves room for the description, which resized places from 10 to 80.
    constexpr int firstSectionTop = 80;
    constexpr int sectionGap = 10;
    constexpr int emptyScreenHeight = 45;

    void place (XPropertyInputBox& box, juce::Rectangle<int> bounds)
    {
        box.XsetBounds (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    }

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // Gives null for a null device as well as for another kind, so callers may pass the held
    // pointer unchecked.
    XDravikDSPDevice* asRackDSP (XCardConnectivityComponent* device)
    {
        return dynamic_cast<XDravikDSPDevice*> (device);
    }
}

XDeviceCardConfigScreen::XDeviceCardConfigScreen()
{
    Look::styleDescription (description, messageText (descriptionMessageRow));
    Look::styleDescription (schedulerNote, messageText (schedulerMessageRow));
    Look::styleDescription (controllerNote, messageText (controllerMessageRow));
    addChildComponent (description);
    addChildComponent (schedulerNote);
    addChildComponent (controllerNote);

    for (size_t slot = 0; slot < cardBoxes.size(); ++slot)
    {
        // Slot 0 edits property 113 and slot 23 property 136; the change handler subtracts the
        // same base to find the slot again.
        cardBoxes[slot].XsetPropertyID (firstSlotProperty + (int) slot);
        addChildComponent (cardBoxes[slot].XgetComponent());
    }

    danteBox.XsetPropertyID (danteProperty);
    schedulerBox.XsetPropertyID (schedulerProperty);
    controllerBox.XsetPropertyID (controllerProperty);

    const juce::StringArray roleTexts { guiText (disableTextRow), guiText (enableAsMasterTextRow) };

    for (auto* box : { &danteBox, &schedulerBox, &controllerBox })
        addChildComponent (box->XgetComponent());

    // The role lists do not depend on the device, so they are filled once here, code 1 for the
    // disable text and 2 for the enable text. The card and Dante lists are filled anew for each
    // device in buildSections.
    schedulerBox.XsetItemList (roleTexts, { 1, 2 });
    controllerBox.XsetItemList (roleTexts, { 1, 2 });

    setSize (750, emptyScreenHeight);
}

XDeviceCardConfigScreen::~XDeviceCardConfigScreen()
{
    for (auto& box : cardBoxes)
        box.XremoveListener (this);

    for (auto* box : { &danteBox, &schedulerBox, &controllerBox })
        box->XremoveListener (this);
}

//==============================================================================
void XDeviceCardConfigScreen::XsetDevice (XCardConnectivityComponent* newDevice)
{
    device = newDevice;
    // With a definition of another type this stays null, and building, refreshing and painting
    // then treat the device like none at all.
    definition = device != nullptr ? dynamic_cast<const XDravikDeviceDefinition*> (device->XgetDefinition()) : nullptr;
    buildSections();
    XrefreshSelections();

    // A section that is not shown has top and height 0 and drops out of the maximum. With the
    // Dante section alone, top 80 and height 55 give a bottom of 135 and a screen height of 145.
    const auto bottom = juce::jmax (cardSection.top + cardSection.height, danteSection.top + danteSection.height,
                                    optionsSection.top + optionsSection.height);
    setSize (getWidth(), bottom > 0 ? bottom + sectionGap : emptyScreenHeight);
    // Called directly because setSize lays out only when the size changes, and two devices can
    // need the same height with their boxes in different places.
    resized();
    repaint();
}

void XDeviceCardConfigScreen::buildSections()
{
    // Cleared first, so that a section the new device lacks does not keep the place it had for the
    // previous one.
    cardSection = danteSection = optionsSection = {};
    slotCount = 0;

    const auto rateClass = getRateClass();
    auto y = firstSectionTop;

    if (device != nullptr && definition != nullptr)
    {
        if (definition->XareCardSlotsConfigurable() && definition->XgetCardSlotCount() > 0)
        {
            // Used as an index bound for cardBoxes here and in XrefreshSelections, so a definition
            // may report at most numCardSlots slots.
            slotCount = definition->XgetCardSlotCount();

            for (int slot = 0; slot < slotCount; ++slot)
            {
                auto& box = cardBoxes[(size_t) slot];
                // Descriptions and codes are parallel lists and must be asked for with the same
                // slot and rate class.
                box.XsetItemList (definition->XgetCardOptionDescriptions (slot, rateClass),
                                  definition->XgetCardOptionCodes (slot, rateClass));
                box.XsetEnabled (true);
            }

            cardSection = { y, slotCount * Look::rowPitch + 30 };
            y += cardSection.height + sectionGap;
        }

        if (definition->XisDanteOptionAvailable())
        {
            danteBox.XsetItemList (definition->XgetDanteOptionDescriptions (rateClass),
                                   definition->XgetDanteOptionCodes (rateClass));
            danteBox.XsetEnabled (true);
            danteSection = { y, 55 };
            y += danteSection.height + sectionGap;
        }

        // The controller's box stands at a fixed 100 below the top, so a section that offers it
        // needs the full 180 even without the scheduler; the scheduler alone fits in 105.
        if (asRackDSP (device) != nullptr && (offersRole (true) || offersRole (false)))
            optionsSection = { y, offersRole (false) ? 180 : 105 };
    }

    // Runs over all the boxes, not just the slots in use, so that those left from a device with
    // more slots are hidden and no longer listened to.
    for (int slot = 0; slot < (int) cardBoxes.size(); ++slot)
        showBox (cardBoxes[(size_t) slot], slot < slotCount);

    showBox (danteBox, danteSection.isShown());

    const auto showsScheduler = optionsSection.isShown() && offersRole (true);
    const auto showsController = optionsSection.isShown() && offersRole (false);
    showBox (schedulerBox, showsScheduler);
    showBox (controllerBox, showsController);
    schedulerNote.setVisible (showsScheduler);
    controllerNote.setVisible (showsController);

    // Without a section the screen shows only why (see paint).
    description.setVisible (cardSection.isShown() || danteSection.isShown() || optionsSection.isShown());
}

// Ties listening to visibility: a box that is not shown has no listener here and cannot write a
// property the device does not offer.
void XDeviceCardConfigScreen::showBox (XStringComboBox& box, bool shouldBeShown)
{
    box.XsetVisible (shouldBeShown);

    if (shouldBeShown)
        box.XaddListener (this);
    else
        box.XremoveListener (this);
}

int XDeviceCardConfigScreen::getRateClass() const
{
    // A rack device that is not a DSP device has no sampling rate: its lists are those of 48 kHz.
    const auto* rackDSP = asRackDSP (device);
    const auto rateClass = rackDSP != nullptr ? rackDSP->XgetSampleRateClass() : 0;
    // Classes 0 to 2 pass unchanged; anything else, such as 3 or -1, falls back to 0, the 48 kHz
    // lists.
    return juce::isPositiveAndNotGreaterThan (rateClass, 2) ? rateClass : 0;
}

bool XDeviceCardConfigScreen::offersRole (bool scheduler) const
{
    return definition != nullptr && definition->XhasFlag (scheduler ? DeviceFlag::scheduler : DeviceFlag::controller);
}

//==============================================================================
void XDeviceCardConfigScreen::XrefreshSelections()
{
    if (device == nullptr || definition == nullptr)
        return;

    // Must be the class buildSections filled the boxes with, or the texts looked up here may be
    // absent from their lists.
    const auto rateClass = getRateClass();

    for (int slot = 0; slot < slotCount; ++slot)
        selectByKey (cardBoxes[(size_t) slot], device->getSlotName (slot),
                     definition->XgetCardOptionNames (slot, rateClass),
                     definition->XgetCardOptionDescriptions (slot, rateClass));

    if (danteSection.isShown())
        selectByKey (danteBox, device->getDanteOptionName(), definition->XgetDanteOptionNames (rateClass),
                     definition->XgetDanteOptionDescriptions (rateClass));

    if (auto* rackDSP = asRackDSP (device))
    {
        const auto roleText = [rackDSP] (XBaseDevice::ProjectRole role)
        {
            // Taken from the same two text rows as the role lists, since the box is set by its
            // text.
            return guiText (rackDSP->hasProjectRole (role) ? enableAsMasterTextRow : disableTextRow);
        };

        schedulerBox.XsetSelectedText (roleText (XBaseDevice::schedulerRole));
        controllerBox.XsetSelectedText (roleText (XBaseDevice::controllerRole));
    }
}

// The device reports a card by its option name while the box lists descriptions, so the position
// of the key in keys picks the text at that position in names: a key found at 2 shows names[2].
// The size check covers a text list shorter than the key list.
void XDeviceCardConfigScreen::selectByKey (XStringComboBox& box, const juce::String& key, const juce::StringArray& keys,
                                           const juce::StringArray& names)
{
    const auto position = keys.indexOf (key);

    // A key the lists do not hold leaves the box as it is.
    if (position >= 0 && position < names.size())
        box.XsetSelectedText (names[position]);
}

void XDeviceCardConfigScreen::XpropertyDataChangedHandler (int propertyNumber, const juce::var& value)
{
    if (device != nullptr)
    {
        // Property 113 gives slot 0. The Dante property 161 gives 48, past the last slot, and a
        // number below 113 turns negative, so both fail the range test and go on to the other
        // branches.
        const auto slot = propertyNumber - firstSlotProperty;

        if (juce::isPositiveAndBelow (slot, XCardConnectivityComponent::numCardSlots))
        {
            juce::String message;

            // On refusal nothing is written, and the text the check left in message becomes the
            // warning.
            if (device->XcheckSlotCardAnalogLimit (slot, value.toString(), message))
                device->xsetCardProperty (propertyNumber, value.toString());
            else
                XshowWarningOkCancelBox (message);
        }
        else if (propertyNumber == danteProperty)
        {
            device->xsetCardProperty (propertyNumber, value.toString());
        }
        else
        {
            // Serves the scheduler and controller boxes, the only others the screen listens to.
            device->XsetPropertyValue (propertyNumber, value.toString());
        }
    }

    // A refused choice shows the device's card again.
    XrefreshSelections();
}

//==============================================================================
void XDeviceCardConfigScreen::paint (juce::Graphics& g)
{
    g.fillAll (Look::background);

    if (device == nullptr || definition == nullptr
        || (! definition->XareCardSlotsConfigurable() && ! definition->XisDanteOptionAvailable()))
    {
        g.setColour (Look::warningText);
        g.setFont (15.0f);
        TextFitting::draw (g, guiText (noCardSlotTextRow), getLocalBounds(), juce::Justification::centred);
        return;
    }

    const auto width = getWidth();

    if (cardSection.isShown())
    {
        Look::paintSection (g, width, cardSection.top, cardSection.height, guiText (cardSectionTextRow));

        // Labels count from 1 and boxes from 0: label k stands beside cardBoxes[k - 1].
        for (int k = 1; k <= slotCount; ++k)
            Look::paintRowLabel (g, guiText (cardSlotTextRow) + juce::String (k), cardSection.top + Look::rowPitch * k);
    }

    if (danteSection.isShown())
    {
        Look::paintSection (g, width, danteSection.top, danteSection.height, guiText (danteSectionTextRow));
        Look::paintRowLabel (g, guiText (danteSectionTextRow), danteSection.top + Look::rowPitch);
    }

    if (optionsSection.isShown())
    {
        Look::paintSection (g, width, optionsSection.top, optionsSection.height, guiText (optionsSectionTextRow));

        if (offersRole (true))
            Look::paintRowLabel (g, guiText (schedulerTextRow), optionsSection.top + 25);

        // Beside its box, which stands 100 below the section's top.
        if (offersRole (false))
            Look::paintRowLabel (g, guiText (controllerTextRow), optionsSection.top + 100);
    }
}

void XDeviceCardConfigScreen::resized()
{
    const auto width = getWidth();
    description.setBounds (20, 10, width - 40, 70);

    // Slot 0 lands 25 below the section's top and slot 3 at 100, which meets the labels in paint
    // only while rowPitch is 25. Hidden boxes are placed too, which does not show.
    for (size_t slot = 0; slot < cardBoxes.size(); ++slot)
        place (cardBoxes[slot], Look::valueBounds (width, cardSection.top + 25 + 25 * (int) slot));

    place (danteBox, Look::valueBounds (width, danteSection.top + 25));
    place (schedulerBox, Look::valueBounds (width, optionsSection.top + 25));
    // The note runs from 45 to 95 below the top and ends before the controller's row at 100; the
    // controller's own note ends at 170, inside the 180 of the section.
    schedulerNote.setBounds (Look::valueBounds (width, optionsSection.top + 45).withHeight (50));
    place (controllerBox, Look::valueBounds (width, optionsSection.top + 100));
    controllerNote.setBounds (Look::valueBounds (width, optionsSection.top + 120).withHeight (50));
}
