/*
 * Checks how an I/O card takes its point counts from a board definition, from XML or from the
 * custom setters, and keeps the input and output totals in step with them. Most tests build a
 * board from an XML fragment, put a card on it and read back counts per kind and direction. In/out
 * points are added to the input total, and the setters hold each side to 256 points. A card refers
 * to its board by plain pointer, so each test keeps the board in a local declared before the card.
 */
#include "model/XDeviceIOCard.h"
#include "model/XHardwareDefinitions.h"

#include "XCardDeviceTestObjects.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int IN = XIO::input, OUT = XIO::output, INOUT = XIO::inOut;

    // Puts the attributes on the DEFINITION element and the points on its IO child. Returns an
    // empty pointer when the XML does not parse or XloadXML answers 0, so callers assert on the
    // result or rely on known good text.
    std::unique_ptr<XIOBoardDefinition> board (const juce::String& attributes, const juce::String& points = {})
    {
        auto element = juce::parseXML ("<DEFINITION ID=\"600000\" NAME=\"B\" DESC=\"Board\" " + attributes + "><IO "
                                       + points + "/></DEFINITION>");
        auto definition = std::make_unique<XIOBoardDefinition>();

        if (element == nullptr || definition->XloadXML (element.get()) == 0)
            return {};

        return definition;
    }

    /** A card of the board, initialised as the factory would. */
    std::unique_ptr<XDeviceIOCard> cardOf (const XIOBoardDefinition* definition)
    {
        auto card = std::make_unique<XDeviceIOCard> (definition);
        card->XobjectInitialize();
        return card;
    }

    // Loads into a card built without a board, so the counts come from the XML alone. The checks
    // here are EXPECT because the ASSERT macros return void and cannot be used in a function that
    // returns a value.
    std::unique_ptr<XDeviceIOCard> loadedCard (const juce::String& attributes)
    {
        auto card = std::make_unique<XDeviceIOCard>();
        auto element = juce::parseXML ("<DEVICE_IO_CARD DEF_ID=\"600000\" " + attributes + "/>");
        EXPECT_NE (element, nullptr);

        if (element != nullptr)
        {
            EXPECT_TRUE (card->XloadXML (*element));
        }

        return card;
    }

    using Counts = std::array<int, XDeviceIOCard::numCardKinds>;
}

//==============================================================================
TEST (DeviceIOCard, StartsWithTheCardPointsOfItsBoardAndTheirTotals)
{
    // The T number is not a constant offset from the kind index: T_4 is read back at 0, T_9 at 6
    // and T_13 at 10. The G_0 entry and T_14 are decoys that must not be counted, so inputs are 8
    // + 1 = 9 and outputs 6 + 2 = 8.
    const auto definition = board ("IOFIX=\"TRUE\"", "G_3_T_4_IN=\"8\" G_3_T_4_OUT=\"6\" G_3_T_9_INOUT=\"1\" G_3_T_13_OUT=\"2\""
                                                     " G_0_T_4_IN=\"5\" G_3_T_14_IN=\"3\"");
    ASSERT_NE (definition, nullptr);
    const auto card = cardOf (definition.get());

    EXPECT_EQ (card->getCount (0, IN), 8) << "audio is card kind index 0";
    EXPECT_EQ (card->getCount (0, OUT), 6);
    EXPECT_EQ (card->getCount (6, INOUT), 1) << "Ethernet is index 6";
    EXPECT_EQ (card->getCount (10, OUT), 2) << "Dante connection detail is index 10";
    EXPECT_EQ (card->getInputTotal(), 9) << "only group 3 of the card kinds counts; in/outs are inputs";
    EXPECT_EQ (card->getOutputTotal(), 8);
    EXPECT_EQ (card->XgetGUITypeID(), XTypeIdentifiers::XnoTypeID);
    EXPECT_FALSE (card->XisConfigurable());

    // A card with no board must still initialise: its counts are zero and it refuses
    // configuration.
    const auto withoutBoard = cardOf (nullptr);
    EXPECT_EQ (withoutBoard->getInputTotal() + withoutBoard->getOutputTotal(), 0);
    EXPECT_FALSE (withoutBoard->XisConfigurable());
}

TEST (DeviceIOCard, ACardWithoutPointsIsSavedWithItsTypeAlone)
{
    XCardDeviceFixture fixture;
    auto* definition = dynamic_cast<XIOBoardDefinition*> (XDefinitionLibraryManager::XgetInstance()
                                                              .XgetDefinition (CardTestDefinitions::customMaster));
    ASSERT_NE (definition, nullptr);

    const auto card = XDeviceIOCard::create (CardTestDefinitions::customMaster, nullptr, definition);
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getDefinition(), definition) << "the factory hands the board to the card";
    // With every count at zero no TYPE attribute is written, and the element still gets a separate
    // end tag.
    EXPECT_EQ (savedElement (*card), "\n<DEVICE_IO_CARD DEF_ID=\"600000\">\n</DEVICE_IO_CARD>");
}

TEST (DeviceIOCard, SavingAndLoadingKeepsEveryCountAndRecomputesTheTotals)
{
    auto card = loadedCard ({});
    Counts inputs {}, inOuts {}, outputs {};

    // Each direction has its own pattern, so a swap of directions or kinds shows up. Over the 11
    // kinds, inputs run 1 to 11 (sum 66), in/outs repeat 0, 1, 2 (sum 10) and outputs fall from 10
    // to 0 (sum 55). The zeros exercise the attributes that are left out.
    for (int i = 0; i < XDeviceIOCard::numCardKinds; ++i)
    {
        inputs[(size_t) i] = i + 1;
        inOuts[(size_t) i] = i % 3;
        outputs[(size_t) i] = 10 - i;
    }

    const auto definition = board ({});
    auto configurable = cardOf (definition.get());
    // Needs a board without IOFIX. The input side is 66 + 10 = 76, well under the limit of 256.
    ASSERT_TRUE (configurable->XsetCustomCardConfig (inputs, inOuts, outputs));
    const auto saved = savedElement (*configurable);

    EXPECT_TRUE (saved.contains (" TYPE_0_IN=\"1\" TYPE_0_OUT=\"10\" TYPE_1_IN=\"2\" TYPE_1_INOUT=\"1\" TYPE_1_OUT=\"9\"")) << saved;
    // At index 10 the in/out count is 10 % 3 = 1 and the output count is 10 - 10 = 0, so the
    // closing bracket follows the in/out attribute directly.
    EXPECT_TRUE (saved.contains (" TYPE_10_IN=\"11\" TYPE_10_INOUT=\"1\">")) << "no TYPE_10_OUT for 0: " << saved;
    EXPECT_FALSE (saved.contains ("TYPE_0_INOUT")) << saved;

    const auto element = juce::parseXML (saved);
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (card->XloadXML (*element));

    for (int i = 0; i < XDeviceIOCard::numCardKinds; ++i)
    {
        EXPECT_EQ (card->getCount (i, IN), inputs[(size_t) i]) << "kind index " << i;
        EXPECT_EQ (card->getCount (i, INOUT), inOuts[(size_t) i]) << "kind index " << i;
        EXPECT_EQ (card->getCount (i, OUT), outputs[(size_t) i]) << "kind index " << i;
    }

    EXPECT_EQ (card->getInputTotal(), 66 + 10);
    EXPECT_EQ (card->getOutputTotal(), 55);
}

TEST (DeviceIOCard, LoadingKeepsEachCountWithinOneCardAndIgnoresOtherKinds)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        // Expected input count of kind index 0 after loading, which may differ from the text in
        // the attribute.
        int audioInputs;
        int inputTotal;
    };

    // Loading limits each count to 0 to 256 by itself and does not apply the setters' limit on the
    // total. Two kinds of 200 therefore load unchanged and give 400, which the setters would
    // refuse.
    const Case cases[] =
    {
        { "a kind index above 10 is ignored", "TYPE_0_IN=\"3\" TYPE_11_IN=\"7\"", 3, 3 },
        { "no number reads as 0", "TYPE_0_IN=\"many\" TYPE_2_IN=\"2\"", 0, 2 },
        { "a negative count reads as 0", "TYPE_0_IN=\"-40\" TYPE_2_IN=\"2\"", 0, 2 },
        { "a huge count is kept to 256", "TYPE_0_IN=\"2000000000\"", 256, 256 },
        { "totals may pass 256", "TYPE_0_IN=\"200\" TYPE_2_IN=\"200\"", 200, 400 },
    };

    for (const auto& c : cases)
    {
        const auto card = loadedCard (c.attributes);
        EXPECT_EQ (card->getCount (0, IN), c.audioInputs) << c.name;
        EXPECT_EQ (card->getInputTotal(), c.inputTotal) << c.name;
        EXPECT_EQ (card->getOutputTotal(), 0) << c.name;
    }
}

TEST (DeviceIOCard, AWriteRefusedEndsTheSave)
{
    const auto card = loadedCard ("TYPE_0_IN=\"3\"");

    // Element start, DEF_ID, TYPE_0_IN, ">" and the end tag.
    for (int budget = 0; budget < 5; ++budget)
    {
        // The budget is the number of writes accepted before the stream refuses. With budget 2 the
        // element start and DEF_ID pass, TYPE_0_IN is refused as attempt 3, and the save must stop
        // there and return false.
        XRefusingOutputStream stream (budget);
        EXPECT_FALSE (card->XsaveXML (stream, true, false, false)) << "after " << budget << " writes";
        EXPECT_EQ (stream.getAttempts(), budget + 1) << "nothing written after the refusal";
    }

    // A budget of -1 never refuses, which confirms that a complete save of this card takes exactly
    // five writes.
    XRefusingOutputStream unlimited (-1);
    EXPECT_TRUE (card->XsaveXML (unlimited, true, false, false));
    EXPECT_EQ (unlimited.getAttempts(), 5);
}

TEST (DeviceIOCard, ACloneSharesTheBoardAndCopiesTheCounts)
{
    const auto definition = board ({});
    auto card = cardOf (definition.get());
    ASSERT_TRUE (card->XsetCustomInputPointsForType (3, 12));
    ASSERT_TRUE (card->XsetCustomOutputPointsForType (9, 2));
    card->XsetComponentID (5);

    // The target starts without a board, so both its definition pointer and its counts must come
    // from the clone call.
    XDeviceIOCard copy;
    card->XobjectClone (copy, false);

    EXPECT_EQ (copy.getDefinition(), definition.get()) << "the same board, not a copy of it";
    EXPECT_EQ (copy.getCount (3, IN), 12);
    EXPECT_EQ (copy.getCount (9, OUT), 2);
    EXPECT_EQ (copy.getInputTotal(), 12);
    EXPECT_EQ (copy.getOutputTotal(), 2);
    EXPECT_EQ (copy.XgetComponentID(), 5);

    XLogCapture log (XUtility::XlogError);
    // A target of another type cannot take the card's fields, so the clone reports an error
    // instead.
    XRecordingObject other (nullptr, nullptr);
    card->XobjectClone (other, false);
    EXPECT_TRUE (log.hasMessage ("XDeviceIOCard::XobjectClone: Invalid object type!"));
}

TEST (DeviceIOCard, CustomCountsStayWithin256PointsPerSide)
{
    const auto definition = board ({});
    auto card = cardOf (definition.get());
    XLogCapture log (XUtility::XlogError);

    // Exactly 256 is accepted; the limit refuses only what goes beyond it.
    ASSERT_TRUE (card->XsetCustomInputPointsForType (0, 256));
    EXPECT_EQ (card->getInputTotal(), 256);

    // In/out points use up the input side: 256 + 1 would be 257, so the call fails and leaves both
    // count and total alone.
    EXPECT_FALSE (card->XsetCustomInputOutputPointsForType (5, 1));
    EXPECT_TRUE (log.hasMessage ("XDeviceIOCard::XsetCustomInputOutputPointsForType: Exceed max number of Input points"));
    EXPECT_EQ (card->getCount (5, INOUT), 0) << "nothing changed";
    EXPECT_EQ (card->getInputTotal(), 256);

    // A setter replaces the kind's old count, so the check is 256 - 256 + 200 = 200. The next 56
    // in/outs fill the side to 256 again, and one more input is refused.
    EXPECT_TRUE (card->XsetCustomInputPointsForType (0, 200)) << "a smaller count frees room";
    EXPECT_TRUE (card->XsetCustomInputOutputPointsForType (5, 56));
    EXPECT_FALSE (card->XsetCustomInputPointsForType (2, 1));
    EXPECT_TRUE (log.hasMessage ("XDeviceIOCard::XsetCustomInputPointsForType: Exceed max number of Input points"));

    EXPECT_TRUE (card->XsetCustomOutputPointsForType (4, 256)) << "outputs have a total of their own";
    EXPECT_FALSE (card->XsetCustomOutputPointsForType (0, 1));
    EXPECT_TRUE (log.hasMessage ("XDeviceIOCard::XsetCustomOutputPointsForType: Exceed max number of Output points"));
    EXPECT_EQ (card->getOutputTotal(), 256);
}

TEST (DeviceIOCard, CustomSettersRefuseACardThatIsNotConfigurable)
{
    const auto fixedBoard = board ("IOFIX=\"TRUE\"", "G_3_T_4_IN=\"2\"");
    const auto fixed = cardOf (fixedBoard.get());
    const auto withoutBoard = cardOf (nullptr);
    const Counts none {};

    // Two different causes, a board marked IOFIX and no board at all, must lead to the same
    // refusals and messages.
    for (auto* card : { fixed.get(), withoutBoard.get() })
    {
        // Created anew for each card, so the exact list below holds only the four messages of that
        // card.
        XLogCapture log (XUtility::XlogError);

        EXPECT_FALSE (card->XsetCustomInputPointsForType (0, 1));
        EXPECT_FALSE (card->XsetCustomInputOutputPointsForType (0, 1));
        EXPECT_FALSE (card->XsetCustomOutputPointsForType (0, 1));
        // Even an all-zero configuration is refused, since the card's configurability matters
        // before the counts do.
        EXPECT_FALSE (card->XsetCustomCardConfig (none, none, none));

        EXPECT_EQ (log.getMessages(), juce::StringArray ({
            "XDeviceIOCard::XsetCustomInputPointsForType: Card NON-Configurable",
            "XDeviceIOCard::XsetCustomInputOutputPointsForType: Card NON-Configurable",
            "XDeviceIOCard::XsetCustomOutputPointsForType: Card NON-Configurable",
            "XDeviceIOCard->XsetCustomCardConfig: Trying to set custom config to fixed architecture card." }));
    }

    EXPECT_EQ (fixed->getCount (0, IN), 2);
}

TEST (DeviceIOCard, CustomSettersRefuseNegativeCountsAndUnknownKinds)
{
    const auto definition = board ({});
    auto card = cardOf (definition.get());
    ASSERT_TRUE (card->XsetCustomInputPointsForType (1, 4));

    // The upper limit alone would let this through: replacing 4 by -4 gives a total of -4, which
    // is below 256.
    EXPECT_FALSE (card->XsetCustomInputPointsForType (1, -4)) << "would shrink the total below the counts";
    // Kind indexes run from 0 to 10, so -1 and 11 are the nearest values outside.
    EXPECT_FALSE (card->XsetCustomOutputPointsForType (-1, 1));
    EXPECT_FALSE (card->XsetCustomInputOutputPointsForType (11, 1));

    // One bad entry rejects the whole configuration. The count of 4 at index 1, which these arrays
    // would have set to 0, must survive both calls.
    Counts inputs {};
    inputs[3] = -1;
    EXPECT_FALSE (card->XsetCustomCardConfig (inputs, {}, {}));
    inputs[3] = 257;
    EXPECT_FALSE (card->XsetCustomCardConfig (inputs, {}, {}));

    EXPECT_EQ (card->getCount (1, IN), 4);
    EXPECT_EQ (card->getInputTotal(), 4);
}

TEST (DeviceIOCard, AWholeConfigurationRecomputesTheTotalsForLaterLimits)
{
    const auto definition = board ({});
    auto card = cardOf (definition.get());
    Counts inputs {}, inOuts {}, outputs {};
    inputs[0] = 200;
    inOuts[6] = 50;
    outputs[4] = 30;

    // Leaves the input side at 200 + 50 = 250. The later setter works from this recomputed total,
    // so 6 more points fit and 7 do not.
    ASSERT_TRUE (card->XsetCustomCardConfig (inputs, inOuts, outputs));
    EXPECT_EQ (card->getInputTotal(), 250);
    EXPECT_EQ (card->getOutputTotal(), 30);

    EXPECT_FALSE (card->XsetCustomInputPointsForType (2, 7)) << "250 + 7 passes 256";
    EXPECT_TRUE (card->XsetCustomInputPointsForType (2, 6));
}
