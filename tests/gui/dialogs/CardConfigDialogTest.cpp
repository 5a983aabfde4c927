/*
 * Exercises the dialog that assigns IO cards, a Dante card and project roles to a rack device.
 * Devices are built from the small definitions of the shared fixture, handed to the dialog, and
 * then checked in both directions: what the boxes list and show for a device, and what a pick
 * changes in it. Picks go through the real combo boxes with asynchronous notification, so their
 * effect is visible once the message loop has run. Cards have to be set on a device before it is
 * handed over if the boxes are to show them.
 */
#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "CardDialogTestObjects.h"
#include "gui/dialogs/XDeviceCardConfigDialog.h"

#include <gtest/gtest.h>

namespace
{
    using namespace CardDialogDefinitions;

    // The shared fixture is a base class, so JUCE, the definitions and the devices exist before
    // the dialog and outlive it. The pointers from makeDevice are not owned by the tests.
    class CardConfigDialog : public ::testing::Test,
                             protected CardDialogFixture
    {
    protected:
        XDeviceCardConfigScreen& screen()   { return dialog.XgetScreen(); }

        static juce::ComboBox& comboOf (XStringComboBox& box)
        {
            return *dynamic_cast<juce::ComboBox*> (box.XgetComponent());
        }

        // Returns the entries in the order of the list, so a comparison checks the order as well
        // as the content.
        static juce::StringArray itemsOf (XStringComboBox& box)
        {
            juce::StringArray items;
            auto& combo = comboOf (box);

            for (int i = 0; i < combo.getNumItems(); ++i)
                items.add (combo.getItemText (i));

            return items;
        }

        /** Picks the item as the user does and lets the box report it. */
        static void pick (XStringComboBox& box, const juce::String& text)
        {
            // A text that is not in the list selects nothing. The box then reports no change, and
            // the checks after the pick see the old state.
            auto& combo = comboOf (box);

            for (int i = 0; i < combo.getNumItems(); ++i)
                if (combo.getItemText (i) == text)
                    combo.setSelectedItemIndex (i, juce::sendNotificationAsync);

            // Delivers the asynchronous notification; without it the device would still hold its
            // old card or role when the test goes on.
            pumpFor (30);
        }

        RecordingDialogResults results;
        XDeviceCardConfigDialog dialog;
    };
}

TEST_F (CardConfigDialog, SectionsStackByWhatTheModelHas)
{
    struct Case
    {
        const char* name;
        int typeID;
        // A section is given as its top and height; empty braces mean that it must not be shown.
        XDeviceCardConfigScreen::Section cards, dante, options;
        int height;
    };

    // Sections follow each other with a gap of 10, and a missing one takes no room. Six slots need
    // 6 x 25 + 30 = 180, so Dante starts at 80 + 180 + 10 = 270, the options at 270 + 55 + 10 =
    // 335, and the height is 335 + 180 + 10 = 525. A single role makes the options 105 high, two
    // make them 180.
    const Case cases[] {
        { "six slots, Dante, both roles", sixSlotDSP, { 80, 180 }, { 270, 55 }, { 335, 180 }, 525 },
        { "two slots, the scheduler only", twoSlotDSP, { 80, 80 }, {}, { 170, 105 }, 285 },
        { "a rack control device has no roles", rackControl, { 80, 80 }, {}, {}, 170 },
        { "no definition", undefinedDSP, {}, {}, {}, 45 }
    };

    // One dialog serves all cases in turn, so a section left over from the previous device would
    // be noticed.
    for (const auto& c : cases)
    {
        dialog.XsetDevice (makeDevice (c.typeID));
        // Two hidden sections count as equal whatever their numbers are, because a hidden
        // section's position has no meaning.
        const auto same = [] (const XDeviceCardConfigScreen::Section& a, const XDeviceCardConfigScreen::Section& b)
        {
            return (a.top == b.top && a.height == b.height) || (! a.isShown() && ! b.isShown());
        };

        EXPECT_TRUE (same (screen().XgetCardSection(), c.cards)) << c.name;
        EXPECT_TRUE (same (screen().XgetDanteSection(), c.dante)) << c.name;
        EXPECT_TRUE (same (screen().XgetOptionsSection(), c.options)) << c.name;
        EXPECT_EQ (screen().getHeight(), c.height) << c.name;
    }
}

TEST_F (CardConfigDialog, TheBoxesStandBesideTheirRowsAndOnlyTheModelsOnesShow)
{
    dialog.setSize (750, 760);
    dialog.XsetDevice (makeDevice (sixSlotDSP));

    // There are 24 card boxes whatever the model; the first six belong to this one and the others
    // must be hidden.
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_EQ (screen().XgetCardBox (slot).XgetComponent()->isVisible(), slot < 6) << "slot " << slot;

    // Slot 5 is the sixth row: section top 80, 25 down to the first row and 5 x 25 further, which
    // is 230. The Dante and scheduler boxes likewise stand 25 below their sections' tops, 270 and
    // 335.
    EXPECT_EQ (screen().XgetCardBox (5).XgetComponent()->getBounds(), juce::Rectangle<int> (195, 80 + 25 + 125, 485, 20));
    EXPECT_EQ (screen().XgetDanteBox().XgetComponent()->getBounds(), juce::Rectangle<int> (195, 295, 485, 20));
    EXPECT_EQ (screen().XgetSchedulerBox().XgetComponent()->getBounds(), juce::Rectangle<int> (195, 360, 485, 20));
    EXPECT_EQ (screen().XgetControllerBox().XgetComponent()->getBounds(), juce::Rectangle<int> (195, 435, 485, 20));
    EXPECT_TRUE (screen().XgetControllerBox().XgetComponent()->isVisible());
    EXPECT_EQ (screen().getWidth(), 750);
    EXPECT_EQ (findChild<juce::TextButton> (dialog)->getBounds(), juce::Rectangle<int> (340, 720, 70, 30));

    // Another device hides what it lacks.
    dialog.XsetDevice (makeDevice (twoSlotDSP));
    EXPECT_FALSE (screen().XgetCardBox (2).XgetComponent()->isVisible());
    EXPECT_FALSE (screen().XgetDanteBox().XgetComponent()->isVisible());
    EXPECT_FALSE (screen().XgetControllerBox().XgetComponent()->isVisible());
    EXPECT_TRUE (screen().XgetSchedulerBox().XgetComponent()->isVisible());
}

TEST_F (CardConfigDialog, ADeviceWithoutARackDefinitionShowsWhyInRed)
{
    dialog.setSize (750, 760);
    dialog.XsetDevice (makeDevice (undefinedDSP));
    EXPECT_EQ (screen().getHeight(), 45);

    // The text is drawn red somewhere in the screen; nothing else is.
    const auto image = screen().createComponentSnapshot (screen().getLocalBounds());
    // The limits allow for softened letter edges, yet the background cannot pass: its red part is
    // 191, below the 200 required.
    bool foundRed = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            foundRed = foundRed || (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 80);

    EXPECT_TRUE (foundRed);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xffbfc6cd));
}

TEST_F (CardConfigDialog, At96KHzEachSlotListsItsChoicesOfThatRateAndShowsTheCurrentCard)
{
    // Rate class 1 is 96 kHz and 0 is 48 kHz. Boards without a rate of their own appear in both
    // lists, a board bound to one rate just in its own, and the order is that of the model's slot
    // types.
    auto* device = makeDevice (sixSlotDSP, 1);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->XsetSlotCard (2, "Audio In 8, 96 kHz"));
    dialog.XsetDevice (device);

    EXPECT_EQ (itemsOf (screen().XgetCardBox (0)),
               juce::StringArray ({ "<-->", "None", "Audio In 8", "Audio In 4", "Audio Out 8", "Audio In 8, 96 kHz" }));
    EXPECT_EQ (itemsOf (screen().XgetDanteBox()), juce::StringArray ({ "<-->", "None", "Dante 96 kHz" }));
    EXPECT_EQ (comboOf (screen().XgetCardBox (2)).getText(), "Audio In 8, 96 kHz");
    EXPECT_EQ (comboOf (screen().XgetCardBox (0)).getText(), "None");

    dialog.XsetDevice (makeDevice (sixSlotDSP, 0));
    EXPECT_EQ (itemsOf (screen().XgetCardBox (0)),
               juce::StringArray ({ "<-->", "None", "Audio In 8", "Audio In 4", "Audio Out 8", "Audio In 4, 48 kHz" }));
}

// No rate class is passed and the model is no DSP. Of its three boards the 96 kHz one drops out,
// and the fitted 48 kHz card must still be found in the list to be shown as selected.
TEST_F (CardConfigDialog, ARackDeviceWithoutSamplingRateUsesThe48KHzListsForChoicesAndSelection)
{
    auto* device = makeDevice (rackControl);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->XsetSlotCard (1, "Audio In 4, 48 kHz"));
    dialog.XsetDevice (device);

    EXPECT_EQ (itemsOf (screen().XgetCardBox (1)), juce::StringArray ({ "<-->", "None", "Audio In 8", "Audio In 4, 48 kHz" }));
    EXPECT_EQ (comboOf (screen().XgetCardBox (1)).getText(), "Audio In 4, 48 kHz");
}

TEST_F (CardConfigDialog, PickingACardPutsItIntoItsSlotAndUndeterminedChangesNothing)
{
    auto* device = makeDevice (sixSlotDSP, 0);
    dialog.XsetDevice (device);

    pick (screen().XgetCardBox (3), "Audio Out 8");
    EXPECT_EQ (device->XgetSlotCardTypeID (3), audioOut8);
    EXPECT_EQ (comboOf (screen().XgetCardBox (3)).getText(), "Audio Out 8");

    pick (screen().XgetDanteBox(), "Dante 48 kHz");
    // The box lists the board's description, while the device reports the board's name.
    EXPECT_EQ (device->getDanteOptionName(), "DANTE_48");

    pick (screen().XgetCardBox (3), "<-->");
    EXPECT_EQ (device->XgetSlotCardTypeID (3), audioOut8);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (CardConfigDialog, ACardPastTheAnalogLimitIsRefusedWithTheWarningAndTheOldCardShows)
{
    auto* device = makeDevice (sixSlotDSP, 0);
    ASSERT_TRUE (device->XsetSlotCard (0, "Audio In 8"));
    // 8 + 4 inputs reach the limit of 12 exactly and are accepted; the pick below would make it 8
    // + 8 = 16.
    ASSERT_TRUE (device->XsetSlotCard (1, "Audio In 4, 48 kHz"));
    dialog.XsetDevice (device);

    pick (screen().XgetCardBox (1), "Audio In 8");   // 16 inputs, the model takes 12

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    // The limit stands between the two texts without spaces: row 412, then 12, then row 414.
    EXPECT_EQ (boxes.shown[0].message, "message row 41212message row 414");
    EXPECT_EQ (device->XgetSlotCardTypeID (1), audioIn4At48);
    // The box had already moved to the refused card, so it has to be set back to what the device
    // still holds.
    EXPECT_EQ (comboOf (screen().XgetCardBox (1)).getText(), "Audio In 4, 48 kHz");
}

TEST_F (CardConfigDialog, TheRoleBoxesFollowAndSwitchTheDevicesRoles)
{
    auto* device = makeDevice (sixSlotDSP, 0);
    auto* rackDSP = dynamic_cast<XDravikDSPDevice*> (device);
    dialog.XsetDevice (device);

    EXPECT_EQ (itemsOf (screen().XgetSchedulerBox()), juce::StringArray ({ "<-->", "GUI row 269", "GUI row 721" }));
    EXPECT_EQ (comboOf (screen().XgetSchedulerBox()).getText(), "GUI row 269");

    pick (screen().XgetSchedulerBox(), "GUI row 721");
    EXPECT_TRUE (rackDSP->hasProjectRole (XBaseDevice::schedulerRole));
    EXPECT_FALSE (rackDSP->hasProjectRole (XBaseDevice::controllerRole));

    // The controller role is switched on before the scheduler role goes off, so the checks can
    // tell that each box changes its own role and leaves the other alone.
    pick (screen().XgetControllerBox(), "GUI row 721");
    pick (screen().XgetSchedulerBox(), "GUI row 269");
    EXPECT_FALSE (rackDSP->hasProjectRole (XBaseDevice::schedulerRole));
    EXPECT_TRUE (rackDSP->hasProjectRole (XBaseDevice::controllerRole));
    EXPECT_EQ (comboOf (screen().XgetControllerBox()).getText(), "GUI row 721");
}

TEST_F (CardConfigDialog, OkEndsWithZeroAndTheDialogStartsAt750By760)
{
    EXPECT_EQ (dialog.getWidth(), 750);
    EXPECT_EQ (dialog.getHeight(), 760);

    dialog.XaddResultListener (&results);
    dialog.XsetResultId (4);
    findChild<juce::TextButton> (dialog)->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));
    // The first number is the identifier set above, the second the dialog's result, which is 0
    // here.
    EXPECT_EQ (results.results.back(), std::make_pair (4, 0));
}
