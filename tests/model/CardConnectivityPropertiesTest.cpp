/*
 * Checks the card side of a device model through a rack fixture: which option cards conflict with
 * a sample rate class, what text a slot shows, which property rows exist, and how writing a row
 * changes the device. Cards are put into slots by identifier first, and the checks then read them
 * back as a composed message, a slot text or a table entry. The row tests fill a property table
 * for the device's current rate class, so that class has to be set before the table is filled. The
 * write tests clear the modified flag beforehand, which ties a raised flag to the write under
 * test.
 */
#include "model/XCardConnectivityComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XCardDeviceTestObjects.h"
#include "XFakeTextLookup.h"

#include <gtest/gtest.h>

namespace
{
    namespace D = CardTestDefinitions;

    // Slot rows run on from the first one, so slot 2 is row 115 and the last slot of an 8-slot
    // rack is row 120.
    constexpr int firstSlotRow = 113, danteRow = 161, dantePointsRow = 180, networkLogicPointsRow = 181,
                  networkControlPointsRow = 182;

    // A row without an entry gives an empty list, so a check that a choice is absent needs a
    // second check that the row offers something.
    juce::StringArray choicesOf (const XObjectPropertyTable& table, int row)
    {
        const auto* entry = table.XgetEntry (row);
        return entry != nullptr ? entry->XgetChoiceTexts() : juce::StringArray();
    }
}

TEST (CardConnectivityProperties, RateCheckListsEveryIncompatibleCardUnderOneHeadAndAsks)
{
    XCardDeviceFixture fixture;
    // The expected messages are built from this lookup's row texts, so the test pins which rows
    // are used and not their wording.
    XFakeTextLookup texts;
    auto* device = fixture.add (D::slotRack);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->XsetSlotCardByID (0, D::audioIn8At96));
    ASSERT_TRUE (device->XsetSlotCardByID (3, D::audioIn4At48));
    ASSERT_TRUE (device->XsetSlotCardByID (5, D::audioIn8));     // every rate: never listed

    // The starting text shows that a conflict replaces the message instead of appending to it.
    juce::String message ("untouched");
    EXPECT_FALSE (device->XcheckOptionCardsCompatible (1, message));
    EXPECT_EQ (message, "message row 383\n    AIN4_48message row 384") << "class 1: only the 48 kHz card";

    message = {};
    // Class 2 suits neither rate-bound card, and they are listed in slot order, 0 before 3,
    // between one head and one closing question.
    EXPECT_FALSE (device->XcheckOptionCardsCompatible (2, message));
    EXPECT_EQ (message, "message row 383\n    AIN8_96\n    AIN4_48message row 384");

    // With the 96 kHz card gone, the 48 kHz card and the every-rate card both suit class 0, and a
    // passing check leaves the message alone.
    ASSERT_TRUE (device->XsetSlotCardByID (0, XTypeIdentifiers::XnoTypeID));
    message = "untouched";
    EXPECT_TRUE (device->XcheckOptionCardsCompatible (0, message));
    EXPECT_EQ (message, "untouched");
}

TEST (CardConnectivityProperties, RateCheckNamesAFixedDanteCardThatMustChangeOnItsOwn)
{
    XCardDeviceFixture fixture;
    XFakeTextLookup texts;
    auto* fixed = fixture.add (D::fixedDanteRack);     // DANTE_48 by default, not selectable
    auto* selectable = fixture.add (D::slotRack);
    ASSERT_TRUE (fixed != nullptr && selectable != nullptr);
    ASSERT_TRUE (selectable->XsetDanteOptionCardByID (D::dante48));

    juce::String message;
    // The user can't swap a fixed Dante card, so it gets its own head, row 429, and isn't named in
    // a list.
    EXPECT_FALSE (fixed->XcheckOptionCardsCompatible (1, message));
    EXPECT_EQ (message, "message row 429message row 384");

    message = {};
    EXPECT_FALSE (selectable->XcheckOptionCardsCompatible (1, message));
    EXPECT_EQ (message, "message row 383\n    DANTE_48message row 384") << "a selectable Dante card is listed";

    // Once a slot card conflicts too, the list head is used and the fixed Dante card no longer
    // shows in the message.
    ASSERT_TRUE (fixed->XsetSlotCardByID (0, D::audioIn4At48));
    message = {};
    EXPECT_FALSE (fixed->XcheckOptionCardsCompatible (1, message));
    EXPECT_EQ (message, "message row 383\n    AIN4_48message row 384") << "the slot card's head wins";
}

TEST (CardConnectivityProperties, SlotTextIsTheCardNameTheSavedNameOrNothing)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::slotRack);
    auto* unknown = fixture.add (D::unknownCardsRack);
    ASSERT_TRUE (device != nullptr && unknown != nullptr);
    ASSERT_TRUE (device->XsetSlotCardByID (1, D::logic2));

    EXPECT_EQ (device->XgetCardSlotText (1), "LOGIC_2") << "the definition's name, not its SKU";
    EXPECT_EQ (device->XgetCardSlotText (2), "");
    EXPECT_EQ (unknown->XgetCardSlotText (1), "NO_SUCH_CARD") << "a saved name without a card";
    // Slot numbers outside the rack, above or below, read as empty text just like an empty slot.
    EXPECT_EQ (device->XgetCardSlotText (24), "");
    EXPECT_EQ (device->XgetCardSlotText (-1), "");
}

TEST (CardConnectivityProperties, RowsOfferTheSlotsCardsForTheRateClass)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::slotRack);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->XsetSlotCardByID (2, D::audioIn4));

    // Class 3 has no cards of its own here and must give the same rows as class 0.
    for (const int rateClass : { 0, 3 })
    {
        device->rateClass = rateClass;
        XObjectPropertyTable table;
        device->xgetCardProperties (table, true, true);

        const auto choices = choicesOf (table, firstSlotRow + 2);
        EXPECT_TRUE (choices.contains ("Audio In 4, 48 kHz")) << rateClass << " reads as class 0";
        EXPECT_FALSE (choices.contains ("Audio In 8, 96 kHz")) << rateClass;
        EXPECT_EQ (table.XgetEntry (firstSlotRow + 2)->XgetValue().toString(), "Audio In 4") << rateClass;
        EXPECT_FALSE (table.XgetEntry (firstSlotRow + 2)->XisReadOnly()) << rateClass;
        EXPECT_TRUE (table.XgetEntry (firstSlotRow + 7)->XhasValue()) << "8 slots";
        // Row 121 would be a ninth slot, so it stays without a value.
        EXPECT_FALSE (table.XgetEntry (firstSlotRow + 8)->XhasValue());
        EXPECT_TRUE (table.XgetEntry (danteRow)->XhasValue());
    }

    // In class 1 the offer turns round: the 96 kHz card appears and the 48 kHz one goes. The last
    // argument, now false, makes the rows read-only.
    device->rateClass = 1;
    XObjectPropertyTable table;
    device->xgetCardProperties (table, true, false);
    EXPECT_TRUE (choicesOf (table, firstSlotRow).contains ("Audio In 8, 96 kHz"));
    EXPECT_FALSE (choicesOf (table, firstSlotRow).contains ("Audio In 4, 48 kHz"));
    EXPECT_TRUE (table.XgetEntry (firstSlotRow)->XisReadOnly());
}

TEST (CardConnectivityProperties, SettingARowChangesTheCardOrCountOnlyWhenItDiffers)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::fixedDanteRack);
    auto* slots = fixture.add (D::slotRack);
    ASSERT_TRUE (device != nullptr && slots != nullptr);
    device->XreConstructIOPointsFromDefinition();

    XObjectPropertyTable table;
    device->xgetCardProperties (table, true, true);
    ASSERT_TRUE (table.XgetEntry (dantePointsRow)->XhasValue()) << "2 to 6 points";
    ASSERT_TRUE (table.XgetEntry (networkLogicPointsRow)->XhasValue()) << "1 to 4 points";
    EXPECT_FALSE (table.XgetEntry (networkControlPointsRow)->XhasValue()) << "no range to choose from";

    // Building the points and filling the table may have touched the flag, so it is cleared before
    // the writes are judged.
    device->XsetModifiedState (false);
    const int current = device->getNetworkLogicPoints();
    EXPECT_FALSE (device->xsetCardProperty (networkLogicPointsRow, current));
    EXPECT_FALSE (device->XisModified());
    EXPECT_FALSE (device->xsetCardProperty (dantePointsRow, -1)) << "a negative count is refused";
    EXPECT_FALSE (device->XisModified());

    // Four lies within the 2 to 6 range and differs from the present count, so the write is taken
    // and marks the device.
    EXPECT_TRUE (device->xsetCardProperty (dantePointsRow, 4));
    EXPECT_EQ (device->getDantePoints(), 4);
    EXPECT_TRUE (device->XisModified());

    slots->XsetModifiedState (false);
    // The row is written with the display text from its choices, while the slot then reports the
    // definition's name.
    EXPECT_TRUE (slots->xsetCardProperty (firstSlotRow + 1, "Logic 2 x 2"));
    EXPECT_EQ (slots->getSlotName (1), "LOGIC_2");
    EXPECT_TRUE (slots->XisModified());
    slots->XsetModifiedState (false);
    EXPECT_FALSE (slots->xsetCardProperty (firstSlotRow + 1, "Logic 2 x 2")) << "the card it holds";
    EXPECT_FALSE (slots->xsetCardProperty (firstSlotRow + 1, "No such card"));
    EXPECT_FALSE (slots->XisModified());
    // Row 100 lies before the first slot row and belongs to none of the card rows, so the write is
    // refused.
    EXPECT_FALSE (slots->xsetCardProperty (100, 1));
}
