/*
 * Puts card modules into numbered slots of a loaded rack schematic, replaces and clears them, and
 * checks what the schematic then holds. After a call, a test looks up the slot's cards among the
 * schematic's children and compares their number, type, position, numbering or labels. Ordinary
 * cards and network blocks go through separate calls that accept different slots. One test repeats
 * the calls on a compact schematic, which refuses them and stays empty.
 */
#include "XLogCapture.h"
#include "XSchematicTestFixture.h"

namespace
{
    namespace M = SchematicTestModules;
    namespace T = DSPTestModules;

    struct CardFixture : XSchematicFixture
    {
        // The load runs in the member initialiser, after the base fixture is constructed. A failed
        // load leaves a null pointer that inSlot() would dereference, so a test asserts schematic
        // before its first lookup.
        std::unique_ptr<XSchematicContainer> schematic = loadSchematic (M::rackSchematic());

        /** The card modules of the slot, in child order. */
        juce::Array<XDSPPhysicalIOCardComponent*> inSlot (int slot) const
        {
            juce::Array<XDSPPhysicalIOCardComponent*> cards;
            int index = 0;

            // XgetNextChild moves index on itself, so the loop has no increment. A slot can hold
            // an input card and its output partner, so the scan goes on after a match. The
            // schematic owns the cards; look the slot up again after a replacement.
            while (auto* child = schematic->XgetNextChild (index))
                if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child); card != nullptr && card->getSlot() == slot)
                    cards.add (card);

            return cards;
        }

        // EXPECT is used because gtest's ASSERT macros need a function returning void. With no
        // card in the slot getFirst() returns null; with two it returns the first, and the test is
        // already marked as failed.
        XDSPPhysicalIOCardComponent* only (int slot) const
        {
            const auto cards = inSlot (slot);
            EXPECT_EQ (cards.size(), 1) << "slot " << slot;
            return cards.getFirst();
        }
    };

    juce::Point<int> positionOf (const XDSPPhysicalIOCardComponent* card)
    {
        // The null result (-1, -1) matches no position expected here, so a missing card shows up
        // as a failed comparison and not as a crash.
        return card != nullptr ? juce::Point<int> (card->getX(), card->getY()) : juce::Point<int> (-1, -1);
    }
}

TEST (SchematicCardModules, NewCardsFormAColumnAtEachEdge)
{
    CardFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_EQ (fixture.schematic->XgetContainerWidth(), 3000);

    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (M::analogOutCard, 4, 8));
    EXPECT_EQ (positionOf (fixture.only (4)), juce::Point<int> (3000 - 150, 40));

    // The left column has its own running height. The output card already in slot 4 does not push
    // this first input card down, so it starts at y 40 too.
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::analogInCard, 3, 8));
    auto* first = fixture.only (3);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (positionOf (first), juce::Point<int> (10, 40));
    EXPECT_EQ (first->getAssociatedModule (1), fixture.schematic->getHardwareModule());
    EXPECT_EQ (first->getAssociatedModule (2), fixture.schematic->getSystemModule());
    EXPECT_EQ (first->getAssociatedModule (3), fixture.schematic->getCPUModule());
    EXPECT_EQ (first->XgetDSPType(), 1);

    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::analogInCard, 5, 8));
    EXPECT_EQ (positionOf (fixture.only (5)), juce::Point<int> (10, 40 + 130 + 10)) << "below the first's 10 x 8 + 50";

    // One call fills slot 6 with two cards. The input goes under two 8-point inputs, 180 + 130 +
    // 10 = 320, and its partner under the single output card, 40 + 130 + 10 = 180.
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::serialInCard, 6, 1));
    const auto serial = fixture.inSlot (6);
    ASSERT_EQ (serial.size(), 2);
    EXPECT_EQ (serial[0]->XgetObjectTypeID(), T::serialInCard);
    EXPECT_EQ (positionOf (serial[0]), juce::Point<int> (10, 180 + 130 + 10));
    EXPECT_EQ (serial[1]->XgetObjectTypeID(), M::serialOutCard);
    EXPECT_EQ (positionOf (serial[1]), juce::Point<int> (2850, 40 + 130 + 10)) << "the partner goes to the right";
}

TEST (SchematicCardModules, AReplacedCardKeepsThePositionOfTheOneOfItsDirection)
{
    CardFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::gpioOutCard, 5, 4));
    auto* old = fixture.only (5);
    ASSERT_NE (old, nullptr);
    // Moved away from the column so that a kept position can be told from a newly assigned one.
    // The pointer is not used after the next call, which replaces the card.
    old->setPosition (400, 700);

    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::relayCard, 5, 4));
    auto* replacement = fixture.only (5);
    ASSERT_NE (replacement, nullptr);
    EXPECT_EQ (replacement->XgetObjectTypeID(), T::relayCard);
    EXPECT_EQ (positionOf (replacement), juce::Point<int> (400, 700));

    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::gpioInCard, 5, 4));
    EXPECT_EQ (positionOf (fixture.only (5)), juce::Point<int> (10, 40)) << "the other direction: its own column";

    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (XSchematicContainer::emptySlotType, 5, 0));
    EXPECT_TRUE (fixture.inSlot (5).isEmpty());
    EXPECT_FALSE (fixture.schematic->XreplaceCardModuleToSchematic (XSchematicContainer::emptySlotType, 5, 0))
        << "nothing left to clear";
}

TEST (SchematicCardModules, ATypeTheFactoryCannotBuildAsACardChangesNothing)
{
    CardFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::gpioOutCard, 2, 4));
    auto* kept = fixture.only (2);

    XLogCapture log;
    EXPECT_FALSE (fixture.schematic->XreplaceCardModuleToSchematic (T::mixer, 2, 4)) << "a processing module";
    EXPECT_FALSE (fixture.schematic->XreplaceNetworkCardModuleToSchematic (T::mixer, 31, 4));
    // The old card is still the same object, so the new type has to be rejected before the slot is
    // emptied. The child count would also catch a module left behind elsewhere.
    EXPECT_EQ (fixture.only (2), kept);
    EXPECT_TRUE (fixture.inSlot (31).isEmpty());
    EXPECT_EQ (fixture.schematic->XgetChildCount(), 1);
}

TEST (SchematicCardModules, ANetworkBlockIsCreatedWithItsPartnerAndRebuiltInPlace)
{
    CardFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_TRUE (fixture.schematic->XreplaceNetworkCardModuleToSchematic (T::danteInCard, 31, 8));
    const auto created = fixture.inSlot (31);
    ASSERT_EQ (created.size(), 2);
    EXPECT_EQ (created[0]->XgetObjectTypeID(), T::danteInCard);
    EXPECT_EQ (created[1]->XgetObjectTypeID(), T::danteOutCard);
    created[1]->setPosition (2000, 900);

    ASSERT_TRUE (fixture.schematic->XreplaceNetworkCardModuleToSchematic (T::danteInCard, 31, 12));
    const auto rebuilt = fixture.inSlot (31);
    ASSERT_EQ (rebuilt, created) << "the same modules";
    EXPECT_EQ (positionOf (rebuilt[1]), juce::Point<int> (2000, 900));

    for (auto* card : rebuilt)
    {
        EXPECT_EQ (card->getInputChannels(), 12);
        EXPECT_EQ (card->getInputCount() + card->getOutputCount(), 12);
        EXPECT_EQ (card->getPointsPerCard(), 8) << "points per card stay";
    }
}

TEST (SchematicCardModules, LogicOutputAndRelayCardsShareOneNumberingInSlotOrder)
{
    CardFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    // Filled in the order 6, 4, 2 so that slot order and insertion order disagree. The numbers end
    // as 0, 1 and 2 for slots 2, 4 and 6, so existing cards are renumbered when an earlier slot is
    // filled.
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::gpioOutCard, 6, 4));
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::relayCard, 4, 4));
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::gpioOutCard, 2, 4));
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::gpioInCard, 3, 4));

    EXPECT_EQ (fixture.only (2)->getTypeOrder(), 0);
    EXPECT_EQ (fixture.only (4)->getTypeOrder(), 1);
    EXPECT_EQ (fixture.only (6)->getTypeOrder(), 2);
    EXPECT_EQ (fixture.only (3)->getTypeOrder(), 0) << "inputs count on their own";
}

TEST (SchematicCardModules, SlotsOutsideTheCardSlotsAreRefused)
{
    CardFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);

    // Slot 25 is refused although the higher slot 32 is accepted below, so the valid slots are not
    // one unbroken range. Slot 31 belongs to the network call, which in turn refuses 32.
    for (const int slot : { 25, 31 })
    {
        XLogCapture log;
        EXPECT_FALSE (fixture.schematic->XreplaceCardModuleToSchematic (T::gpioOutCard, slot, 4)) << slot;
        EXPECT_TRUE (log.hasMessage ("XSchematicContainer::XreplaceCardModuleToSchematic: Slot number larger than system max slot "
                                     + juce::String (slot))) << slot;
    }

    EXPECT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (T::triggerCard, 32, 8));
    EXPECT_NE (fixture.only (32), nullptr);

    {
        XLogCapture log;
        EXPECT_FALSE (fixture.schematic->XreplaceNetworkCardModuleToSchematic (T::danteInCard, 32, 8));
        EXPECT_TRUE (log.hasMessage ("XSchematicContainer::XreplaceNetworkCardModuleToSchematic: Invalid slot number for network IO slots32"));
    }

    {
        XLogCapture log;
        EXPECT_FALSE (fixture.schematic->xclearCardModuleFromSchematic (0)) << "accepted, but nothing to remove";
        EXPECT_FALSE (fixture.schematic->xclearCardModuleFromSchematic (35));
        // Comparing the whole log proves that slot 0 was quiet: it is accepted and merely empty,
        // while 35 is out of range and writes the one line.
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XSchematicContainer::xclearCardModuleFromSchematic: Slot number larger than system max slot 35"));
    }

    EXPECT_TRUE (fixture.schematic->xclearCardModuleFromSchematic());
    EXPECT_EQ (fixture.schematic->XgetChildCount(), 0);
}

TEST (SchematicCardModules, ACompactSchematicRefusesCardModules)
{
    XSchematicFixture fixture;
    auto schematic = fixture.makeSchematic();
    ASSERT_NE (schematic, nullptr);
    XLogCapture log;

    EXPECT_FALSE (schematic->XreplaceCardModuleToSchematic (T::gpioOutCard, 1, 4));
    EXPECT_FALSE (schematic->XreplaceNetworkCardModuleToSchematic (T::danteInCard, 31, 4));
    EXPECT_FALSE (schematic->xclearCardModuleFromSchematic (1));
    schematic->XsetPhysicalIOCardModulePointLabel (4, 0, 0, "x");
    EXPECT_EQ (schematic->XgetChildCount(), 0);
    EXPECT_EQ (log.getMessages(), (juce::StringArray {
        "XSchematicContainer::XreplaceCardModuleToSchematic: Not supported for NON Dravik system. Abort!",
        "XSchematicContainer::XreplaceNetworkCardModuleToSchematic: Not supported for NON Dravik system. Abort!",
        "XSchematicContainer::xclearCardModuleFromSchematic: Not supported for NON Dravik system. Abort!",
        "XSchematicContainer::XsetPhysicalIOCardModulePointLabel: Invalid Schematic type" }));
}

TEST (SchematicCardModules, ADevicePointLabelLandsOnTheCardThatCoversItsNumber)
{
    CardFixture fixture;
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (M::analogOutCard, 1, 8));
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (M::analogOutCard, 3, 8));
    auto* slot1 = fixture.only (1);
    auto* slot3 = fixture.only (3);
    ASSERT_EQ (slot3->getTypeOrder(), 1);
    const int audioCardPoints = slot3->getCardPointType();

    // Point numbers run on through the cards of one kind in type order. With 8 points per card,
    // number 10 is point 10 - 8 = 2 of the second card, the one in slot 3.
    fixture.schematic->XsetPhysicalIOCardModulePointLabel (audioCardPoints, 1, 10, "Zone B");
    EXPECT_EQ (slot3->XgetInputPoint (2)->getLabel(), "Zone B");
    EXPECT_NE (slot1->XgetInputPoint (2)->getLabel(), "Zone B");

    // Two cards of 8 points cover 0 to 15, so 16 has no card. The second call has a valid number
    // but the other direction, and these cards must not take it.
    fixture.schematic->XsetPhysicalIOCardModulePointLabel (audioCardPoints, 1, 16, "Nowhere");
    fixture.schematic->XsetPhysicalIOCardModulePointLabel (audioCardPoints, 0, 10, "Wrong way");

    for (auto* card : { slot1, slot3 })
        for (int i = 0; i < card->getInputCount(); ++i)
        {
            EXPECT_NE (card->XgetInputPoint (i)->getLabel(), "Nowhere");
            EXPECT_NE (card->XgetInputPoint (i)->getLabel(), "Wrong way");
        }
}
