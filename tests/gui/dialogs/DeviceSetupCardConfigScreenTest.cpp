/*
 * Drives the card configuration screen with test devices and checks the layout, texts and queued
 * commands that result. A test gives a device its card, rate or status values, hands the device to
 * the screen, then reads the screen's fields or the device's queue. The fixture's definition
 * libraries supply the known boards and the processor's rates, while its text lookup and message
 * boxes stand in for real texts and user answers. Warnings that are painted rather than held in a
 * component are found by scanning a snapshot for red.
 */
#include "CardDialogTestObjects.h"
#include "DeviceSetupTestObjects.h"
#include "gui/dialogs/XDeviceSetupCardConfigScreen.h"

#include <gtest/gtest.h>

namespace
{
    using Screen = XDeviceSetupCardConfigScreen;

    /** A processor running at 48 and 96 kHz only. */
    constexpr auto processors = "<DEFINITION ID=\"610000\" NAME=\"P48_96\" SAMPLE_RATES=\"0 1\"/>";

    // PROCESSOR has to match the NAME in processors, because the selectable rates come from that
    // entry.
    constexpr auto eightSlotsAndDante = "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\" DANTE_OPTION_AVAILABLE=\"TRUE\""
                                        " PROCESSOR=\"P48_96\"";

    class CardScreen : public ::testing::Test
    {
    protected:
        // Only the width matters: the screen sets its own height once a device is attached, for
        // example 400 with eight slots.
        CardScreen() { screen.setSize (600, 10); }

        void attach (XRackDSPSetupDevice& rack, bool online = true)
        {
            // The online state is set before attaching, so the screen already sees it when it
            // first fills its widgets.
            rack.setOnline (online);
            screen.XsetPhysicalDevice (rack.device.get());
        }

        /** The user picks a rate item (1 to 3). */
        void choose (int item)  { screen.XgetRateSelector().setSelectedId (item, juce::sendNotificationSync); }

        // One strongly red pixel inside the box is enough. The limits leave out pale pixels where
        // red text blends into a light background.
        bool hasRedIn (juce::Rectangle<int> box)
        {
            const auto image = screen.createComponentSnapshot (screen.getLocalBounds());

            // The screen's height depends on the sections shown, so a box may reach below the
            // image; the rows stop at its bottom edge.
            for (int y = box.getY(); y < juce::jmin (box.getBottom(), image.getHeight()); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 90 && c.getBlue() < 90)
                        return true;

            return false;
        }

        // Members are destroyed in reverse order: the screen goes first, while the libraries,
        // texts and message boxes still exist, and JUCE's GUI shuts down last.
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinIOBoardConf_xml", CardDialogDefinitions::boards },
            { "TavrinDeviceProcessorConf_xml", processors } } };
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        Screen screen;
    };
}

TEST_F (CardScreen, EightSlotsStackBelowTheRateWithTheDanteSlotLast)
{
    XRackDSPSetupDevice rack (eightSlotsAndDante);
    attach (rack);

    EXPECT_EQ (screen.XgetSlotCount(), 8);
    EXPECT_TRUE (screen.XgetSamplingSection().shown);
    EXPECT_EQ (screen.XgetSamplingSection().top, 10);
    // Sections are 10 apart: the cards run from 75 to 325, so the Dante section starts at 335.
    EXPECT_EQ (screen.XgetCardSection().top, 75);
    EXPECT_EQ (screen.XgetCardSection().height, 250);
    EXPECT_EQ (screen.XgetDanteSection().top, 335);
    EXPECT_EQ (screen.getHeight(), 400);

    for (int slot = 0; slot < Screen::numSlots; ++slot)
        EXPECT_EQ (screen.XgetSlotField (slot).isVisible(), slot < 8) << "slot " << slot;

    // Slot fields are 25 apart, which puts slot 7 at 120 + 7 * 25 = 295.
    EXPECT_EQ (screen.XgetSlotField (0).getBounds(), juce::Rectangle<int> (195, 120, 335, 20));
    EXPECT_EQ (screen.XgetSlotField (7).getBounds(), juce::Rectangle<int> (195, 295, 335, 20));
    EXPECT_EQ (screen.XgetDanteField().getBounds(), juce::Rectangle<int> (195, 360, 335, 20));
    EXPECT_EQ (screen.XgetRateSelector().getBounds(), juce::Rectangle<int> (195, 35, 335, 20));
}

TEST_F (CardScreen, FittedCardsReadTheirBoardAndVersionAndUnknownOnesAreEmpty)
{
    XRackDSPSetupDevice rack (eightSlotsAndDante);
    // Slot 0 gets a known card with a version, slot 1 a known card without one, slot 2 a number
    // the boards don't list, and slot 3 nothing. Slot 2 must read like slot 3, without its
    // version.
    rack.identity->XsetCardValue (0, CardDialogDefinitions::audioIn8);
    rack.identity->XsetCardVersion (0, "2.1");
    rack.identity->XsetCardValue (1, CardDialogDefinitions::audioIn4);
    rack.identity->XsetCardValue (2, 999);
    rack.identity->XsetCardVersion (2, "1.0");
    rack.identity->XsetDanteCard (CardDialogDefinitions::dante48);
    attach (rack);

    const auto background = [] (juce::TextEditor& field) { return field.findColour (juce::TextEditor::backgroundColourId); };

    EXPECT_EQ (screen.XgetSlotField (0).getText(), "AIN8 ( Version: 2.1)");
    EXPECT_EQ (screen.XgetSlotField (1).getText(), "AIN4");
    EXPECT_EQ (screen.XgetSlotField (2).getText(), "GUI row 676");
    EXPECT_EQ (screen.XgetSlotField (3).getText(), "GUI row 676");
    EXPECT_EQ (screen.XgetDanteField().getText(), "DANTE_48");
    EXPECT_EQ (background (screen.XgetSlotField (0)), juce::Colour (0xffaaaaaa));
    EXPECT_EQ (background (screen.XgetSlotField (2)), juce::Colour (0xffededed));
    EXPECT_FALSE (screen.XgetSlotField (0).isEnabled());

    // The device reports other cards: a change broadcast rebuilds the fields.
    rack.identity->XsetCardValue (0, 0);
    // The synchronous form calls the listeners before it returns, so no message loop has to run
    // before the check.
    rack.device->sendSynchronousChangeMessage();
    EXPECT_EQ (screen.XgetSlotField (0).getText(), "GUI row 676");
}

TEST_F (CardScreen, AnOldBiosIsWarnedAboutInTheCardSection)
{
    XRackDSPSetupDevice rack (eightSlotsAndDante);
    attach (rack);
    // This band lies between the card section's top at 75 and the first slot field at 120.
    const juce::Rectangle<int> warning (195, 77, 305, 35);
    EXPECT_FALSE (hasRedIn (warning));

    // No change message is sent here; the next snapshot paints the screen anew and picks up the
    // status word.
    rack.identity->XsetStatusWord (0x20);
    EXPECT_TRUE (hasRedIn (warning));
}

TEST_F (CardScreen, OnlyTheProcessorsRatesCanBeChosenAndTheCurrentOneIsSelected)
{
    XRackDSPSetupDevice rack (eightSlotsAndDante);
    rack.identity->XsetSamplingRate (1);
    attach (rack);

    auto& selector = screen.XgetRateSelector();
    EXPECT_TRUE (selector.isVisible());
    // Item ids are the rate number plus one, so rate 1 selects id 2. getItemText takes an index
    // instead: index 2 is the third item, the one with id 3.
    EXPECT_EQ (selector.getSelectedId(), 2);
    EXPECT_EQ (selector.getItemText (2), "192KHz");
    EXPECT_TRUE (selector.isItemEnabled (1));
    EXPECT_TRUE (selector.isItemEnabled (2));
    EXPECT_FALSE (selector.isItemEnabled (3));
    EXPECT_TRUE (selector.isEnabled());

    // Attaching the same device again refills the selector, which must not be taken for a user's
    // choice and open a box.
    attach (rack, false);
    EXPECT_FALSE (selector.isEnabled());
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (CardScreen, ARateChangeIsAskedForAndRefusedAt192KHzWithADanteCard)
{
    struct Case
    {
        const char* name;
        bool danteCard;
        bool online;
        int chosen;
        std::deque<bool> answers;
        std::vector<juce::String> messages;
        int sent;               // -1: nothing
    };

    // The value sent is the chosen item minus one, so item 3 queues 2. With a Dante card, 192KHz
    // is refused even though the prepared answer is yes.
    const Case cases[] {
        { "yes", false, true, 2, { true }, { "message row 371" }, 1 },
        { "192KHz yes", false, true, 3, { true }, { "message row 371" }, 2 },
        { "no", false, true, 2, { false }, { "message row 371" }, -1 },
        { "192KHz with a Dante card", true, true, 3, { true }, { "message row 400" }, -1 },
        { "the current rate", false, true, 1, {}, {}, -1 },
        { "offline", false, false, 2, { true }, {}, -1 },
    };

    for (const auto& c : cases)
    {
        XRackDSPSetupDevice rack (eightSlotsAndDante);
        rack.identity->XsetDanteCard (c.danteCard ? CardDialogDefinitions::dante48 : 0);
        attach (rack, c.online);
        // Answers are replaced as well as messages cleared, because a case such as "offline"
        // leaves its answer unused.
        boxes.shown.clear();
        boxes.answers = c.answers;

        choose (c.chosen);

        std::vector<juce::String> messages;

        for (const auto& box : boxes.shown)
            messages.push_back (box.message);

        EXPECT_EQ (messages, c.messages) << c.name;
        ASSERT_EQ (rack.queued().size(), c.sent >= 0 ? 1u : 0u) << c.name;

        if (c.sent >= 0)
        {
            EXPECT_EQ (rack.queued()[0].command, 36) << c.name;
            EXPECT_EQ (describeArguments (rack.queued()[0].arguments), juce::String (c.sent)) << c.name;
        }
        else if (c.online && ! c.messages.empty())
        {
            // No sampling rate was set, so item 1 is the current one; the selector must return to
            // it from the item just chosen.
            EXPECT_EQ (screen.XgetRateSelector().getSelectedId(), 1) << c.name << ": back on the current rate";
        }

        // The rack is destroyed at the end of each pass while the screen lives on, so it is
        // detached first.
        screen.XclearPhysicalDevice();
    }
}

TEST_F (CardScreen, ADeviceWithoutSlotsOrRateGetsOnlyTheNotice)
{
    // The definition is the same as for the racks, yet this kind of device gets no slots, Dante
    // field or rate.
    XCompactSetupDevice compact (eightSlotsAndDante);
    compact.setOnline (true);
    screen.XsetPhysicalDevice (compact.device.get());

    EXPECT_EQ (screen.getHeight(), 45);
    EXPECT_FALSE (screen.XgetRateSelector().isVisible());
    EXPECT_FALSE (screen.XgetSlotField (0).isVisible());
    EXPECT_FALSE (screen.XgetDanteField().isVisible());
    EXPECT_TRUE (hasRedIn ({ 55, 22, 400, 15 }));
}

TEST_F (CardScreen, AttachingAnotherDeviceStopsFollowingTheFirst)
{
    XRackDSPSetupDevice first (eightSlotsAndDante);
    XRackDSPSetupDevice second (eightSlotsAndDante);
    second.identity->XsetCardValue (0, CardDialogDefinitions::audioOut8);
    attach (first);
    attach (second);

    // If the screen still followed the first device, this broadcast would change slot 0 to AIN8.
    first.identity->XsetCardValue (0, CardDialogDefinitions::audioIn8);
    first.device->sendSynchronousChangeMessage();
    EXPECT_EQ (screen.XgetSlotField (0).getText(), "AOUT8");

    second.device.reset();
    EXPECT_EQ (screen.XgetPhysicalDevice(), nullptr);
    EXPECT_EQ (screen.XgetSlotField (0).getText(), "AOUT8") << "the fields keep what they showed";
}
