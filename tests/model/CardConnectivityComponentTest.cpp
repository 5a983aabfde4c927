/*
 * Checks how a rack device turns the cards fitted in it into numbered IO points, and what the
 * device saves, refuses and reports on the way. A typical test makes a fixture, adds a rack by its
 * definition ID or loads one from an XML element, fits cards through the setters and then looks at
 * the resulting points. A successful setter has rebuilt the points by the time it returns, so
 * pointers taken before the call are compared with those found after it. Log captures, fake texts
 * and fake message boxes stand before the call they watch, because they record from their
 * construction on.
 */
#include "model/XCardConnectivityComponent.h"
#include "model/XObjectPropertyTable.h"
#include "text/XTextTableLookup.h"

#include "XCardDeviceTestObjects.h"
#include "XDXFEntities.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    namespace D = CardTestDefinitions;
    using Device = XCardConnectivityComponent;
    using Change = XTestCardDevice::Change;

    constexpr int IN = XIO::input, OUT = XIO::output, INOUT = XIO::inOut;
    // These kind numbers go with pointsOfKind and XgetIOPointCount. The count arrays, getCount and
    // XcheckPointLimit use positions instead: audio is kind 4 but position 0, dante is kind 2 but
    // position 1, logic is kind 5 but position 2. Mixing the two numberings compiles without
    // complaint.
    constexpr int audio = 4, dante = 2, logic = 5, networkLogic = 3, networkControl = 7, ethernet = 9;
    constexpr int noType = XTypeIdentifiers::XnoTypeID;

    /** The English text tables while it lives; then the lookup registered before. */
    class ScopedEnglishTexts
    {
    public:
        // The old lookup is taken in the initialiser list, before the body registers the new one;
        // the other way round the destructor would have nothing older to restore.
        ScopedEnglishTexts() : previous (&XTextLookup::XgetInstance())  { XTextLookup::XsetInstance (&texts); }
        // A destructor's body runs before the members are destroyed, so the registered lookup has
        // changed back by the time texts dies.
        ~ScopedEnglishTexts()                                             { XTextLookup::XsetInstance (previous); }

    private:
        XTextTableLookup texts;
        XTextLookup* previous;
    };

    // Points carry the slot counted from 1, and -1 for a point of the master card, while the
    // device's slot methods count from 0. A card set with slot 2 therefore shows up here as 3.
    juce::Array<int> slotsOf (const juce::Array<XIO*>& points)
    {
        juce::Array<int> slots;

        for (auto* point : points)
            slots.add (point->getCardSlotNumber());

        return slots;
    }

    // Takes the base label, which the card supplies, and not the label a user gave the point; a
    // loaded point called "Kick" still has the base label "Audio 1".
    juce::StringArray labelsOf (const juce::Array<XIO*>& points)
    {
        juce::StringArray labels;

        for (auto* point : points)
            labels.add (point->getBaseLabel());

        return labels;
    }

    // The end is clipped to the list, so asking for 4 points from 16 in a list of 18 gives 2, and
    // a start past the end gives none. A negative start is not clipped.
    juce::Array<XIO*> firstOf (const juce::Array<XIO*>& points, int start, int count)
    {
        juce::Array<XIO*> part;

        for (int i = start; i < juce::jmin (start + count, points.size()); ++i)
            part.add (points[i]);

        return part;
    }

    // Copies the addresses while the device keeps the ownership. After a rebuild an address in the
    // copy may belong to a deleted point, so it may be compared but not followed unless the point
    // is known to have stayed.
    juce::Array<XIO*> allOf (const juce::OwnedArray<XIO>& points)
    {
        return juce::Array<XIO*> (points.begin(), points.size());
    }

    // Joins output first + i of the source to input first + i of the device, so links[i] belongs
    // to the same index on both sides when first is 0. Callers check the result for null entries
    // before they rely on it.
    juce::Array<XLink*> linkAll (XTestConnectable& source, XConnectivityComponent& device, int first, int count)
    {
        juce::Array<XLink*> links;

        for (int i = 0; i < count; ++i)
            links.add (XCardDeviceFixture::connect (source, first + i, device, first + i));

        return links;
    }

    juce::String attributesOf (const XBaseObject& object)
    {
        return savedAttributes (object);
    }

    /** The MTEXT entities of a drawing, by their text. */
    std::map<juce::String, XDXFEntity> textsOf (const juce::String& drawing)
    {
        // Two entities with the same text leave one entry, the later one, so count() tells whether
        // a text is present and not how often it was drawn.
        std::map<juce::String, XDXFEntity> texts;

        for (const auto& entity : readDXFEntities (drawing))
            if (entity.type == "MTEXT")
                texts[entity.getText()] = entity;

        return texts;
    }
}

//==============================================================================
TEST (CardConnectivityComponent, InitialisationFitsTheDefinitionsCardsAndBuildsNoPoints)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::fixedDanteRack);
    ASSERT_NE (device, nullptr);

    // The cards exist as soon as the device has been added, although the point lists stay empty
    // until the first rebuild.
    ASSERT_NE (device->getMasterCard(), nullptr);
    EXPECT_EQ (device->getMasterCard()->XgetObjectTypeID(), D::master8);
    EXPECT_EQ (device->getMasterCard()->XgetParentObject(), device);
    EXPECT_EQ (device->getDanteOptionName(), "DANTE_48") << "the default of class 0";
    ASSERT_NE (device->getDanteCard(), nullptr);
    EXPECT_EQ (device->getDanteCard()->XgetObjectTypeID(), D::dante48);
    // The range holds the board's minimum and maximum number of points in use, and both ends can
    // be reached: 6 is a legal count here, although juce::Range by itself treats its end as
    // outside.
    EXPECT_EQ (device->getDantePointRange(), juce::Range<int> (2, 6));
    EXPECT_EQ (device->getDantePoints(), 0) << "brought into range by the first rebuild";
    EXPECT_EQ (device->XgetDanteOptionCardName(), "DN-48") << "the SKU";
    // The Dante card is present, as checked above, yet this is false, so the method can't be used
    // to ask whether there is a Dante card at all.
    EXPECT_FALSE (device->XhasDanteOptionCard()) << "not a user choice";
    EXPECT_EQ (device->getNetworkLogicOptionName(), "NET_LOGIC");
    EXPECT_NE (device->getNetworkLogicCard(), nullptr);
    EXPECT_NE (device->getNetworkControlCard(), nullptr);

    // Slot 2 counts from 0; the points of this card report slot 3.
    EXPECT_EQ (device->getSlotName (2), "AIN4") << "the fixed card";
    EXPECT_EQ (device->XgetSlotCardTypeID (2), D::audioIn4);
    EXPECT_EQ (device->XgetSlotCardName (2), "Audio In 4") << "the description without a SKU";
    EXPECT_TRUE (device->XhasOptionCard());

    // Empty slots and a number that can't be a slot, such as -1, give the same answer, so callers
    // need no range check of their own before asking.
    for (const int slot : { 0, 3, 23, 24, -1 })
    {
        EXPECT_EQ (device->XgetSlotCardTypeID (slot), noType) << slot;
        EXPECT_EQ (device->XgetSlotCardName (slot), "") << slot;
    }

    EXPECT_TRUE (device->getInputPoints().isEmpty());
    EXPECT_TRUE (device->getOutputPoints().isEmpty());

    // The counterpart: here the user picks the Dante card, so it starts empty, and
    // XhasDanteOptionCard turns true once one has been set.
    auto* slotted = fixture.add (D::slotRack);
    EXPECT_EQ (slotted->getDanteOptionName(), "") << "a user choice starts without a card";
    EXPECT_EQ (slotted->getDanteCard(), nullptr);
    EXPECT_FALSE (slotted->XhasOptionCard());
    ASSERT_TRUE (slotted->XsetDanteOptionCard ("Dante 48 kHz"));
    EXPECT_TRUE (slotted->XhasDanteOptionCard());
}

TEST (CardConnectivityComponent, CardNamesThatNameNoBoardAreLoggedAndGiveNoCard)
{
    XCardDeviceFixture fixture;
    // Must stand before the device is added, because the messages come from its initialisation.
    XLogCapture log (XUtility::XlogError);
    auto* device = fixture.add (D::unknownCardsRack);

    // The fixed card's name is reported twice, once when the definition is read and once when the
    // card object is made. The comparison covers the whole list, so an additional message or
    // another order fails too. The slot in the text counts from 0.
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XCardConnectivityComponent::XobjectInitialize: Unknown master card definition :NO_SUCH_BOARD",
        "XCardConnectivityComponent::XobjectInitialize: Unknown IO card definition :NO_SUCH_CARD for IO Slot #:1",
        "XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown IO card definition :NO_SUCH_CARD for IO Slot #:1" }));
    EXPECT_EQ (device->getMasterCard(), nullptr);
    EXPECT_EQ (device->getSlotName (1), "NO_SUCH_CARD") << "the name stays";
    EXPECT_EQ (device->getSlotCard (1), nullptr);
    // A rebuild without any usable card is a success that yields no points, not an error.
    EXPECT_TRUE (device->XreConstructIOPointsFromDefinition());
    EXPECT_TRUE (device->getInputPoints().isEmpty());
    // The unknown name is written back, so loading and saving a project doesn't lose which card
    // the slot was meant to have.
    EXPECT_TRUE (attributesOf (*device).contains (" CARD_NAME_1=\"NO_SUCH_CARD\""));
}

TEST (CardConnectivityComponent, WithoutARackDefinitionThereAreNoCardsAndNoChoices)
{
    XCardDeviceFixture fixture;
    XLogCapture log (XUtility::XlogError);
    auto* device = fixture.add (D::undefinedRack);

    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::XobjectInitialize: Cannot obtain Device Definition for ID :701016"));
    EXPECT_EQ (device->getMasterCard(), nullptr);
    // Without a rack definition there are no choices to pick from, so the setters refuse even IDs
    // and names that other racks accept.
    EXPECT_FALSE (device->XsetSlotCardByID (0, D::audioIn8));
    EXPECT_FALSE (device->XsetSlotCard (0, "Audio In 8"));
    EXPECT_FALSE (device->XsetDanteOptionCardByID (D::dante48));
    EXPECT_FALSE (device->XsetDanteOptionCard ("Dante 48 kHz"));
    EXPECT_TRUE (device->XreConstructIOPointsFromDefinition());
    EXPECT_TRUE (device->getInputPoints().isEmpty());

    juce::String message;
    // With no definition there is no limit to exceed, so the check passes.
    EXPECT_TRUE (device->XcheckAnalogLimits (message));
    // The change of rate class must also get through without a rack definition, and it leaves the
    // device marked as modified.
    device->XupdateCardSlots (1);
    EXPECT_TRUE (device->XisModified());
}

//==============================================================================
TEST (CardConnectivityComponent, PointsOfAKindAreNumberedAcrossTheCardsAndCarryTheirSlot)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::fixedDanteRack);
    ASSERT_TRUE (device->XsetSlotCardByID (0, D::audioIn8));

    // Taken after the card was set; the setter has already rebuilt the lists, so no separate
    // rebuild call is needed.
    const auto inputs = allOf (device->getInputPoints());
    const auto audioInputs = pointsOfKind (device->getInputPoints(), audio);
    ASSERT_EQ (audioInputs.size(), 20) << "master 8, slot 1 8, slot 3 (fixed) 4";

    // getNumber is the position in the whole input list, over all kinds, while getTypeIndex below
    // starts again at 0 for each kind. Links go by the first one, which is why it must have no
    // gaps.
    for (int i = 0; i < inputs.size(); ++i)
        EXPECT_EQ (inputs[i]->getNumber(), i) << "number is position " << i;

    for (int i = 0; i < audioInputs.size(); ++i)
        EXPECT_EQ (audioInputs[i]->getTypeIndex(), i) << "number within the kind " << i;

    auto* firstOfSlot = audioInputs[8];
    EXPECT_EQ (firstOfSlot->getCardSlotNumber(), 1);
    EXPECT_EQ (firstOfSlot->getTypeIndex(), 8);
    EXPECT_EQ (labelsOf (firstOf (audioInputs, 8, 4)), juce::StringArray ({ "Mic A", "Mic B", "Audio 3", "Audio 4" }))
        << "the board's labels, else the kind name and the number";
    EXPECT_EQ (slotsOf (firstOf (audioInputs, 0, 8)), juce::Array<int> ({ -1, -1, -1, -1, -1, -1, -1, -1 }));
    // Indexes 16 to 19 follow the master's 8 and the first slot's 8 points; slot index 2 appears
    // as slot number 3.
    EXPECT_EQ (slotsOf (firstOf (audioInputs, 16, 4)), juce::Array<int> ({ 3, 3, 3, 3 }));
    // The number in a default label counts within the card, not within the kind: this point has
    // type index 16 but is the first of its card, hence "Audio 1".
    EXPECT_EQ (labelsOf (firstOf (audioInputs, 16, 1)), juce::StringArray ({ "Audio 1" }));

    // Network audio: the master's two inputs, then the Dante card's points in use (raised to 2).
    const auto danteInputs = pointsOfKind (device->getInputPoints(), dante);
    const auto danteOutputs = pointsOfKind (device->getOutputPoints(), dante);
    ASSERT_EQ (danteInputs.size(), 4);
    // One output of the master card plus the 2 Dante points in use.
    ASSERT_EQ (danteOutputs.size(), 3);
    EXPECT_EQ (device->getDantePoints(), 2);

    for (int i = 0; i < danteInputs.size(); ++i)
    {
        // The Dante index runs on across the cards: the master's inputs take 0 and 1, and the
        // Dante card's go on with 2 and 3. Starting again at 0 for the second card would give two
        // points the same index.
        EXPECT_EQ (dynamic_cast<XDanteKindPoint*> (danteInputs[i])->danteIndex, i) << "input " << i;
        EXPECT_EQ (danteInputs[i]->getTypeIndex(), i) << "numbering starts again with the kind";
    }

    for (int i = 0; i < danteOutputs.size(); ++i)
        EXPECT_EQ (dynamic_cast<XDanteKindPoint*> (danteOutputs[i])->danteIndex, i) << "output " << i;

    EXPECT_EQ (device->XgetIOPointCount (audio, IN), 20);
    EXPECT_EQ (device->XgetIOPointCount (audio, OUT), 8);
    EXPECT_EQ (device->XgetIOPointCount (dante, IN), 4);
    EXPECT_EQ (device->XgetIOPointCount (dante, OUT), 3);
    EXPECT_EQ (device->XgetIOPointCount (networkLogic, IN), 1) << "raised to the board's minimum";
    EXPECT_EQ (device->XgetIOPointCount (networkControl, IN), 2) << "no range: every point";
    // A kind of which there are no points counts 0 and is not an error.
    EXPECT_EQ (device->XgetIOPointCount (20, IN), 0);
    // 20 audio, 4 Dante, 1 network logic and 2 network control inputs.
    EXPECT_EQ (device->getInputCount(), 27);
    EXPECT_EQ (device->getOutputCount(), 8 + 3 + 1 + 2);
    // The slot counts from 0 here: slot 0 holds the 8 input card, which has no outputs, and slot 1
    // is empty.
    EXPECT_EQ (device->XgetSlotCardAudioPointCount (0, true), 8);
    EXPECT_EQ (device->XgetSlotCardAudioPointCount (0, false), 0);
    EXPECT_EQ (device->XgetSlotCardAudioPointCount (1, true), 0);
}

TEST (CardConnectivityComponent, AShorterCardKeepsItsFirstPointsWithTheirLinks)
{
    XCardDeviceFixture fixture;
    auto* source = fixture.addSource (8);
    auto* device = fixture.add (D::slotRack);
    ASSERT_TRUE (device->XsetSlotCard (2, "Audio In 8"));

    // Holds the points in list order, the 8 audio ones first and the Ethernet point behind them at
    // 8, to be compared by address after the card is changed.
    const auto before = allOf (device->getInputPoints());
    ASSERT_EQ (pointsOfKind (device->getInputPoints(), audio).size(), 8);
    auto* ethernetPoint = pointsOfKind (device->getInputPoints(), ethernet).getFirst();
    ASSERT_NE (ethernetPoint, nullptr);
    // Each audio input gets a link of its own, so that the links which survive can be told from
    // those which go.
    const auto links = linkAll (*source, *device, 0, 8);
    ASSERT_FALSE (links.contains (nullptr));

    // Going from 8 to 4 points drops the last four and leaves the first four as the same objects;
    // remaking all of them would lose the user's links.
    ASSERT_TRUE (device->XsetSlotCard (2, "Audio In 4"));

    const auto audioInputs = pointsOfKind (device->getInputPoints(), audio);
    ASSERT_EQ (audioInputs.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (audioInputs[i], before[i]) << "point " << i << " stays";
        EXPECT_EQ (audioInputs[i]->getInputLink(), links[i]);
    }

    // Removing a point must also take its link out of the source's list, or the source would keep
    // a link whose other end is gone. Output i was paired with input i.
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE (source->XgetOutputPoint (i)->getOutputLinks().isEmpty()) << "point " << i << "'s link goes";

    // The Ethernet point stood at 8 and now stands at 4, still the same object, since the four
    // audio points before it went.
    EXPECT_EQ (device->XgetInputPoint (4), ethernetPoint) << "a later kind's point moves up";
    EXPECT_EQ (ethernetPoint->getNumber(), 4);
    // The device is told the slot counted from 1, a number that goes with the card (noType when
    // there is none), and the card's point count, here 4.
    EXPECT_EQ (device->slotChanges.back(), (Change { 3, 65527, 4 }));
}

TEST (CardConnectivityComponent, PointsAreReusedByPositionWithinAKindNotByCard)
{
    XCardDeviceFixture fixture;
    auto* source = fixture.addSource (16);
    auto* device = fixture.add (D::slotRack);
    ASSERT_TRUE (device->XsetSlotCardByID (2, D::audioIn8));
    ASSERT_TRUE (device->XsetSlotCardByID (3, D::audioIn8));

    const auto before = pointsOfKind (device->getInputPoints(), audio);
    ASSERT_EQ (before.size(), 16);
    const auto links = linkAll (*source, *device, 0, 16);
    ASSERT_FALSE (links.contains (nullptr));

    // The total falls from 16 to 12 audio points. Since reuse goes by position within the kind,
    // old point 4, once the fifth of slot 3, becomes the first of slot 4 and keeps its link to
    // source output 4. The points cut off are the last four of the kind, not the four of the
    // shortened card.
    ASSERT_TRUE (device->XsetSlotCardByID (2, D::audioIn4));

    const auto after = pointsOfKind (device->getInputPoints(), audio);
    ASSERT_EQ (after.size(), 12);
    EXPECT_EQ (firstOf (after, 0, 12), firstOf (before, 0, 12)) << "the first twelve points stay where they were";

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (after[i]->getInputLink(), links[i]) << "point " << i << " keeps its link";

    // Slot and label are written anew at each rebuild, so a reused point names the card it belongs
    // to now.
    EXPECT_EQ (slotsOf (after), juce::Array<int> ({ 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4 }));
    EXPECT_EQ (labelsOf (firstOf (after, 4, 8)),
               juce::StringArray ({ "Mic A", "Mic B", "Audio 3", "Audio 4", "Audio 5", "Audio 6", "Audio 7", "Audio 8" }))
        << "slot 3's old points 5 to 8 are slot 4's first four now";

    // The number in the message is i - 8 + 1: old index 12 is the fifth point of slot 4, because
    // slot 3 had the first eight.
    for (int i = 12; i < 16; ++i)
        EXPECT_TRUE (source->XgetOutputPoint (i)->getOutputLinks().isEmpty()) << "slot 4's old point " << i - 7 << " goes";
}

TEST (CardConnectivityComponent, PointsOfALaterKindMoveWithTheirLinksWhenAnEarlierKindChanges)
{
    XCardDeviceFixture fixture;
    auto* source = fixture.addSource (2);
    auto* device = fixture.add (D::slotRack);
    ASSERT_TRUE (device->XsetSlotCardByID (2, D::audioIn4));
    ASSERT_TRUE (device->XsetSlotCardByID (3, D::logic2));

    // The logic points come after the 4 audio points, which puts them at 4 and 5 in the input
    // list.
    const auto logicBefore = pointsOfKind (device->getInputPoints(), logic);
    ASSERT_EQ (logicBefore.size(), 2);
    ASSERT_EQ (logicBefore[0]->getNumber(), 4);
    // These link to device inputs 4 and 5, so a change in the number of audio points must carry
    // both ends of the bookkeeping along: the point's number and the link's destination index.
    const juce::Array<XLink*> links { XCardDeviceFixture::connect (*source, 0, *device, 4),
                                      XCardDeviceFixture::connect (*source, 1, *device, 5) };
    ASSERT_FALSE (links.contains (nullptr));

    // Runs after each card change. It returns a failure for a lost link or a swapped point, so
    // that the ASSERT_TRUE around the call ends the test before a bad pointer is followed; the
    // numbers are only expected, so they are all reported.
    const auto logicIsAt = [&] (int firstNumber, const char* step)
    {
        const auto logicAfter = pointsOfKind (device->getInputPoints(), logic);

        // Compared by address first: a link that went is not looked at.
        for (int i = 0; i < 2; ++i)
            if (! source->XgetOutputPoint (i)->getOutputLinks().contains (links[i]))
                return ::testing::AssertionFailure() << step << ": link " << i << " went";

        // Compares addresses, so new points with the same kind and number would not do.
        if (logicAfter != logicBefore)
            return ::testing::AssertionFailure() << step << ": other logic points";

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (logicAfter[i]->getNumber(), firstNumber + i) << step;
            EXPECT_EQ (device->XgetInputPoint (firstNumber + i), logicAfter[i]) << step;
            EXPECT_EQ (logicAfter[i]->getInputLink(), links[i]) << step;
            // The link holds its own copy of the input number. If it were not updated, it would
            // still say 4 while the point stands at 8.
            EXPECT_EQ (links[i]->getDestinationIndex(), firstNumber + i) << step << ": the link names the new number";
        }

        return ::testing::AssertionSuccess();
    };

    // More audio points: the new ones are made where the logic points stood,
    // which wait at the read position for their own kind.
    ASSERT_TRUE (device->XsetSlotCardByID (2, D::audioIn8));
    // With 8 audio points in front, the logic points stand at 8 and 9.
    ASSERT_TRUE (logicIsAt (8, "after a longer card"));

    // noType as card ID empties the slot. No audio points remain, so the logic points move to the
    // front of the list.
    ASSERT_TRUE (device->XsetSlotCardByID (2, noType));
    ASSERT_TRUE (logicIsAt (0, "after the card went"));
    EXPECT_EQ (device->slotChanges.back(), (Change { 3, noType, 0 }));
    EXPECT_EQ (device->getSlotName (2), "");
}

TEST (CardConnectivityComponent, EachListTakesAtMost256Points)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::customRack);
    // The braces set all counts to 0, so only the two positions filled below ask for points: 0 for
    // audio and 2 for logic.
    std::array<int, XDeviceIOCard::numCardKinds> inputs {}, none {};
    inputs[0] = 200;
    inputs[2] = 200;

    XLogCapture log (XUtility::XlogError);
    // Counts that are too large together are accepted here and cut while the points are made,
    // unlike a property row, which refuses the value. The user learns of it only through the log.
    ASSERT_TRUE (device->XsetCustomMasterCardConfig (inputs, none, none));

    EXPECT_EQ (device->getInputCount(), 256);
    EXPECT_EQ (device->getInputPoints().size(), 256);
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), audio).size(), 200);
    // Audio comes first and takes its 200 whole, leaving 256 - 200 = 56 for logic. The log reports
    // the other 144 of the 400 wanted.
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), logic).size(), 56);
    EXPECT_EQ (device->XgetIOPointCount (logic, IN), 56) << "what was generated";
    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::XreConstructIOPointsFromDefinition: A device takes at most "
                                 "256 points of each direction. Left out:144"));
}

//==============================================================================
TEST (CardConnectivityComponent, DantePointsInUseStayWithinTheBoardsRange)
{
    struct Case
    {
        const char* name;
        const char* card;
        const char* points;   // null: absent
        // The stored count and the points made are listed apart, because they differ when the
        // board has no range: the count is then 0 and the board's points are all made.
        int expectedPoints;
        int expectedInputs;
        int expectedOutputs;
    };

    // Reading and limiting are two steps: the text is first kept between 0 and 256, then brought
    // into the range of the board. So "-5" becomes 0 and then 2, and a number too big for an int
    // becomes 256 and then 6.
    const Case cases[] =
    {
        { "above NUM_OF_POINTS: lowered", "DANTE_48", "9", 6, 6, 6 },
        { "below MIN_NUM_OF_POINTS: raised", "DANTE_48", "1", 2, 2, 2 },
        { "within the range: kept", "DANTE_48", "4", 4, 4, 4 },
        { "absent: the range's maximum", "DANTE_48", nullptr, 6, 6, 6 },
        { "negative: read as 0, then raised", "DANTE_48", "-5", 2, 2, 2 },
        { "huge: kept to 256, then lowered", "DANTE_48", "99999999999", 6, 6, 6 },
        { "range 0 to 0: no limit, every point", "DANTE_ANY", "5", 0, 3, 2 },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each row keeps the device and points of one case out of the next.
        XCardDeviceFixture fixture;
        juce::String element = "<COMPONENT DANTE_OPTION_NAME=\"" + juce::String (c.card) + "\"";

        // A null leaves the attribute out altogether, which gives the maximum of 6; an attribute
        // below the minimum gives 2 instead.
        if (c.points != nullptr)
            element << " DANTE_NUM_PTS=\"" << c.points << "\"";

        auto* device = fixture.load (D::slotRack, element + "/>");
        ASSERT_NE (device, nullptr) << c.name;

        EXPECT_EQ (device->getDantePoints(), c.expectedPoints) << c.name;
        EXPECT_EQ (pointsOfKind (device->getInputPoints(), dante).size(), c.expectedInputs) << c.name;
        EXPECT_EQ (pointsOfKind (device->getOutputPoints(), dante).size(), c.expectedOutputs) << c.name;
    }
}

TEST (CardConnectivityComponent, TheDanteCardIsChosenAmongTheChoicesOfTheRateClass)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::slotRack);

    // This setter takes the description shown to the user; the name kept and saved is the board's
    // own, DANTE_ANY.
    ASSERT_TRUE (device->XsetDanteOptionCard ("Dante, every rate"));
    EXPECT_EQ (device->getDanteOptionName(), "DANTE_ANY");
    EXPECT_EQ (device->danteChanges.back(), (Change { 0, noType, 0 })) << "no card module, no range";
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), dante).size(), 3);

    EXPECT_FALSE (device->XsetDanteOptionCard ("Dante 96 kHz")) << "not offered at class 0";
    EXPECT_FALSE (device->XsetDanteOptionCard ("Nothing like it"));
    EXPECT_EQ (device->getDanteOptionName(), "DANTE_ANY");
    // The refused names neither change the card nor tell the device, so the count of changes stays
    // at the one made above.
    EXPECT_EQ (device->danteChanges.size(), 1u);

    // Sets the class directly, without XupdateCardSlots, so the card in place stays and only the
    // choices on offer change.
    device->rateClass = 1;
    ASSERT_TRUE (device->XsetDanteOptionCard ("Dante 96 kHz"));
    EXPECT_EQ (device->getDanteCard()->XgetObjectTypeID(), D::dante96);
    // The card before had no range and left 0 points in use, which is below this board's minimum,
    // so the count becomes 1.
    EXPECT_EQ (device->danteChanges.back(), (Change { 0, 65525, 1 })) << "raised to the new card's minimum";
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), dante).size(), 1);

    // "None" is itself an accepted choice: it takes the card, its name, its count and its points
    // away, and returns true.
    ASSERT_TRUE (device->XsetDanteOptionCard ("None"));
    EXPECT_EQ (device->getDanteCard(), nullptr);
    EXPECT_EQ (device->getDanteOptionName(), "");
    EXPECT_EQ (device->getDantePoints(), 0);
    EXPECT_EQ (device->danteChanges.back(), (Change { 0, noType, 0 }));
    EXPECT_TRUE (pointsOfKind (device->getInputPoints(), dante).isEmpty());
}

TEST (CardConnectivityComponent, PointsChangedRebuildAndTellTheDevice)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.load (D::slotRack, "<COMPONENT DANTE_OPTION_NAME=\"DANTE_48\" DANTE_NUM_PTS=\"3\"/>");
    ASSERT_EQ (pointsOfKind (device->getInputPoints(), dante).size(), 3);

    // The hook is called directly, with no change of the count, to show that it rebuilds and then
    // reports the card with the 3 points loaded.
    EXPECT_TRUE (device->xdantePointsChanged());
    EXPECT_EQ (device->danteChanges.back(), (Change { 0, 65525, 3 }));
    EXPECT_TRUE (device->xnetworkLogicPointsChanged());
    EXPECT_TRUE (device->xnetworkControlPointsChanged());
    EXPECT_EQ (device->danteChanges.size(), 1u) << "the network hooks are others";
}

//==============================================================================
TEST (CardConnectivityComponent, SlotNamesAreSavedOnlyForADeviceWithCardSlots)
{
    XCardDeviceFixture fixture;
    auto* slotless = fixture.add (D::slotlessRack);
    // A device without card slots still accepts a card; what it doesn't do is save it or count it
    // as an option card.
    ASSERT_TRUE (slotless->XsetSlotCardByID (0, D::audioIn8));
    EXPECT_EQ (slotless->getSlotName (0), "AIN8");
    EXPECT_FALSE (attributesOf (*slotless).contains ("CARD_NAME_")) << attributesOf (*slotless);
    EXPECT_FALSE (slotless->XhasOptionCard());

    auto* slotted = fixture.add (D::slotRack);
    ASSERT_TRUE (slotted->XsetSlotCardByID (4, D::audioIn8));
    ASSERT_TRUE (slotted->XsetDanteOptionCardByID (D::dante48));
    // The order of the attributes is part of the check: slot names first, then the Dante card and
    // its count. The 2 was never set here but is the board's minimum, stored by the rebuild.
    EXPECT_TRUE (attributesOf (*slotted).endsWith (" CARD_NAME_4=\"AIN8\" DANTE_OPTION_NAME=\"DANTE_48\" DANTE_NUM_PTS=\"2\""))
        << attributesOf (*slotted);
}

TEST (CardConnectivityComponent, ASlotNamingNoBoardLoadsWithoutPointsAndIsSavedBack)
{
    XCardDeviceFixture fixture;
    XLogCapture log (XUtility::XlogError);
    // CARD_NAME_ attributes count the slots from 0, so CARD_NAME_5 is the sixth slot. Its bad name
    // must not keep the good card in slot 0 from loading.
    auto* device = fixture.load (D::slotRack, "<COMPONENT CARD_NAME_0=\"AIN4\" CARD_NAME_5=\"X\"/>");
    ASSERT_NE (device, nullptr);

    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown IO card definition :X "
                                 "for IO Slot #:5"));
    EXPECT_EQ (device->getSlotCard (5), nullptr);
    EXPECT_EQ (slotsOf (pointsOfKind (device->getInputPoints(), audio)), juce::Array<int> ({ 1, 1, 1, 1 }))
        << "slot 6 has no points";
    // Both names are saved as they were read, including the one that gave no card.
    EXPECT_TRUE (attributesOf (*device).contains (" CARD_NAME_0=\"AIN4\" CARD_NAME_5=\"X\"")) << attributesOf (*device);
}

TEST (CardConnectivityComponent, LoadedPointsThatStandWhereTheCardsPutTheirKindAreKept)
{
    XCardDeviceFixture fixture;
    // The element brings two labelled points for a card that needs four. The first leaves out NU,
    // which stands for position 0. Loading reads these points before the rebuild, which keeps them
    // and adds the two that are missing.
    auto* device = fixture.load (D::slotRack, "<COMPONENT CARD_NAME_0=\"AIN4\" NUM_IN_IO=\"2\">"
                                              "<SA_IN DEF_ID=\"280004\" LBL=\"Kick\"/>"
                                              "<SA_IN DEF_ID=\"280004\" LBL=\"Snare\" NU=\"1\"/></COMPONENT>");
    ASSERT_NE (device, nullptr);

    const auto audioInputs = pointsOfKind (device->getInputPoints(), audio);
    ASSERT_EQ (audioInputs.size(), 4);
    EXPECT_EQ (audioInputs[0]->getLabel(), "Kick");
    EXPECT_EQ (audioInputs[1]->getLabel(), "Snare");
    EXPECT_EQ (audioInputs[2]->getLabel(), "") << "made by the rebuild";
    // The base labels come from the card for loaded and new points alike and leave the users'
    // labels untouched.
    EXPECT_EQ (labelsOf (audioInputs), juce::StringArray ({ "Audio 1", "Audio 2", "Audio 3", "Audio 4" }));
    // The element above carries no such mark, and the flag is set all the same.
    EXPECT_TRUE (device->areChannelOffsetsDone()) << "set whatever the file says";
}

TEST (CardConnectivityComponent, AConfigurableMasterCardIsSavedAsAChildAndLoadedBack)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::customRack);
    // Rows hold the count plus one, so 5 asks for 4 audio inputs and the 3 below asks for 2 logic
    // outputs.
    ASSERT_TRUE (device->XsetPropertyValue (Device::audioInputRow, 5));
    ASSERT_TRUE (device->XsetPropertyValue (Device::logicOutputRow, 3));

    const auto saved = savedElement (*device);
    // Only counts above 0 are written, under the position and direction of the kind: TYPE_0_IN for
    // 4 audio inputs, TYPE_2_OUT for 2 logic outputs. The card's element comes after the points.
    EXPECT_TRUE (saved.endsWith ("</SL_OUT>\n<DEVICE_IO_CARD DEF_ID=\"600000\" TYPE_0_IN=\"4\" TYPE_2_OUT=\"2\">"
                                 "\n</DEVICE_IO_CARD>\n</COMPONENT>")) << saved;

    auto* loaded = fixture.load (D::customRack, saved);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getMasterCard()->getCount (0, IN), 4);
    EXPECT_EQ (loaded->getMasterCard()->getCount (2, OUT), 2);
    EXPECT_EQ (pointsOfKind (loaded->getInputPoints(), audio).size(), 4);
    EXPECT_EQ (pointsOfKind (loaded->getOutputPoints(), logic).size(), 2);
    // Saving the loaded device must give the same text but for the added mark, so a field lost or
    // altered on the way through would show here.
    EXPECT_EQ (savedElement (*loaded), saved.replace ("NUM_OUT_IO=\"2\">", "NUM_OUT_IO=\"2\" CH_OFFSET_DONE=\"TRUE\">"))
        << "the same, but a loaded device is marked as rebuilt";

    // A master card that is not configurable writes no element and reads none.
    auto* fixedMaster = fixture.load (D::slotlessRack, "<COMPONENT><DEVICE_IO_CARD DEF_ID=\"600000\" TYPE_0_IN=\"4\"/></COMPONENT>");
    // The file asks for 4 audio inputs, but a fixed master card takes its points from its
    // definition, so the child element has no effect.
    EXPECT_EQ (fixedMaster->getMasterCard()->getCount (0, IN), 0);
    EXPECT_TRUE (pointsOfKind (fixedMaster->getInputPoints(), audio).isEmpty());
    EXPECT_FALSE (savedElement (*fixedMaster).contains ("DEVICE_IO_CARD"));
}

TEST (CardConnectivityComponent, MasterCardCountsFromAFileAreKeptWithinOneCard)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.load (D::customRack, "<COMPONENT><DEVICE_IO_CARD DEF_ID=\"600000\" TYPE_0_IN=\"100000\""
                                                " TYPE_2_IN=\"-3\"/></COMPONENT>");
    ASSERT_NE (device, nullptr);
    // A count from a file is kept between 0 and 256 for a single kind, so a damaged value can't
    // ask for a huge number of points: 100000 becomes 256 and -3 becomes 0.
    EXPECT_EQ (device->getMasterCard()->getCount (0, IN), 256);
    EXPECT_EQ (device->getMasterCard()->getCount (2, IN), 0);
    EXPECT_EQ (device->getInputCount(), 256);
}

TEST (CardConnectivityComponent, NetworkCountsInUseAreReadWithinBoundsAndSavedWhenSet)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.load (D::fixedDanteRack, "<COMPONENT DANTE_NUM_PTS=\"5\" NET_LOGIC_NUM_PTS=\"3\""
                                                    " NET_CONTROL_NUM_PTS=\"-7\"/>");
    ASSERT_NE (device, nullptr);
    // 5 lies within the board's range of 2 to 6 and is kept as read.
    EXPECT_EQ (device->getDantePoints(), 5);
    EXPECT_EQ (device->getNetworkLogicPoints(), 3);
    EXPECT_EQ (device->getNetworkControlPoints(), 0);
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), networkLogic).size(), 3);
    // The count in use was read as 0, yet both points are there, because this board gives no range
    // and an unranged board shows all its points.
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), networkControl).size(), 2);
    // The network control count is 0 and so is not written. The Dante count is saved even though
    // the card's name is not, since the name comes from the rack definition.
    EXPECT_TRUE (attributesOf (*device).endsWith (" DANTE_NUM_PTS=\"5\" NET_LOGIC_NUM_PTS=\"3\"")) << attributesOf (*device);
    EXPECT_FALSE (attributesOf (*device).contains ("DANTE_OPTION_NAME")) << "the Dante card is not a user choice";
}

//==============================================================================
TEST (CardConnectivityComponent, MasterCardRowsShowTheCountsPlusOne)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::customRack);
    // Stands for one Ethernet point, as a row value of 1 means none.
    ASSERT_TRUE (device->XsetPropertyValue (Device::ethernetRow, 2));

    XObjectPropertyTable table;
    ASSERT_TRUE (device->XfillPropertyList (table, true, true));

    // The rows from Ethernet to control output are consecutive numbers, which the loop relies on.
    // Only the Ethernet row was raised, so it shows 2 and the others show 1 for no points.
    for (int row = Device::ethernetRow; row <= Device::controlOutputRow; ++row)
    {
        ASSERT_TRUE (table.XgetEntry (row)->XhasValue()) << row;
        EXPECT_EQ ((int) table.XgetEntry (row)->XgetValue(), row == Device::ethernetRow ? 2 : 1) << row;
        EXPECT_FALSE (table.XgetEntry (row)->XisReadOnly()) << row;
    }

    // The network audio rows stay empty until the device allows them to be configured, even on a
    // configurable master card.
    EXPECT_FALSE (table.XgetEntry (Device::networkAudioInputRow)->XhasValue());
    EXPECT_FALSE (table.XgetEntry (Device::networkAudioOutputRow)->XhasValue());

    device->setNetworkAudioConfigurable (true);
    XObjectPropertyTable withNetworkAudio;
    // One of the two permission flags is false here: the rows are still filled, but read-only.
    device->XfillPropertyList (withNetworkAudio, true, false);
    EXPECT_TRUE (withNetworkAudio.XgetEntry (Device::networkAudioOutputRow)->XhasValue());
    EXPECT_TRUE (withNetworkAudio.XgetEntry (Device::audioInputRow)->XisReadOnly()) << "without both permissions";

    auto* fixedMaster = fixture.add (D::slotRack);
    XObjectPropertyTable none;
    fixedMaster->XfillPropertyList (none, true, true);
    EXPECT_FALSE (none.XgetEntry (Device::audioInputRow)->XhasValue()) << "a master card that is not configurable";
}

TEST (CardConnectivityComponent, SettingARowToOneRemovesThosePointsOfTheCustomMasterCard)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::customRack);

    ASSERT_TRUE (device->XsetPropertyValue (Device::audioInputRow, 9));
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), audio).size(), 8);
    EXPECT_TRUE (device->XisModified());

    // Clears the flag left by the first change, so that the check at the end proves the second one
    // sets it again.
    device->XsetModified (false);
    // 1 is the lowest value a row takes and means no points: the 8 made by the 9 above go, and the
    // card stays in place with a count of 0.
    ASSERT_TRUE (device->XsetPropertyValue (Device::audioInputRow, 1));
    EXPECT_TRUE (pointsOfKind (device->getInputPoints(), audio).isEmpty());
    EXPECT_EQ (device->getMasterCard()->getCount (0, IN), 0);
    EXPECT_TRUE (device->XisModified());
}

TEST (CardConnectivityComponent, ARowPastTheDevicesPointLimitShowsAWarningAndChangesNothing)
{
    struct Case
    {
        const char* name;
        int row;
        int value;
        const char* message;
    };

    // A row of 258 asks for 257 points and 300 asks for 299, both beyond the 256 allowed. In/out
    // points are measured against the input limit, hence the same message as for inputs. The text
    // joins the fake lookup's "message row 192" and the limit 256.
    const Case cases[] =
    {
        { "inputs", Device::logicInputRow, 258, "message row 192256" },
        { "input/outputs count as inputs", Device::rs485Row, 300, "message row 192256" },
        { "outputs", Device::audioOutputRow, 258, "message row 193256" },
    };

    for (const auto& c : cases)
    {
        XCardDeviceFixture fixture;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        auto* device = fixture.add (D::customRack);
        // Gives the card one audio input first, so that the total of 1 checked below proves that a
        // refusal keeps the old counts.
        ASSERT_TRUE (device->XsetPropertyValue (Device::audioInputRow, 2)) << c.name;
        device->XsetModified (false);

        EXPECT_FALSE (device->XsetPropertyValue (c.row, c.value)) << c.name;
        ASSERT_EQ (boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ (boxes.shown[0].message, c.message) << c.name;
        EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning) << c.name;
        EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel) << c.name;
        // The card still has the one input from the start: the limit is tested before anything is
        // written.
        EXPECT_EQ (device->getMasterCard()->getInputTotal() + device->getMasterCard()->getOutputTotal(), 1) << c.name;
        EXPECT_FALSE (device->XisModified()) << c.name;
    }
}

TEST (CardConnectivityComponent, ARowBelowOneIsRefusedWithoutABox)
{
    XCardDeviceFixture fixture;
    XFakeMessageBoxPresenter boxes;
    auto* device = fixture.add (D::customRack);

    // 0 would mean a count of -1. Such values are refused without asking the user, whereas a value
    // that is too high brings up a box.
    EXPECT_FALSE (device->XsetPropertyValue (Device::audioInputRow, 0));
    EXPECT_FALSE (device->XsetPropertyValue (Device::audioOutputRow, -5));
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (device->getMasterCard()->getInputTotal(), 0);
    // A row number that isn't known is refused as well, even with a value that would be valid.
    EXPECT_FALSE (device->XsetPropertyValue (1000, 1)) << "not a row of this class";
}

TEST (CardConnectivityComponent, ThePointLimitCountsEveryCardWhole)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::slotRack);
    ASSERT_TRUE (device->XsetSlotCardByID (0, D::audioIn8));
    ASSERT_TRUE (device->XsetSlotCardByID (1, D::audioIn8));

    // 16 audio inputs and the master's Ethernet in/out point.
    EXPECT_TRUE (device->XcheckPointLimit (0, IN, 239));
    // The cards already hold 16 + 1 = 17 inputs: 239 more make exactly 256 and are allowed, 240
    // make 257.
    EXPECT_FALSE (device->XcheckPointLimit (0, IN, 240));
    EXPECT_FALSE (device->XcheckPointLimit (3, INOUT, 240));
    // The audio cards bring no outputs and the Ethernet in/out point is not counted here, so all
    // 256 outputs are still free.
    EXPECT_TRUE (device->XcheckPointLimit (0, OUT, 256));
    EXPECT_FALSE (device->XcheckPointLimit (0, OUT, 257));

    ASSERT_TRUE (device->XsetDanteOptionCardByID (D::dante48));
    ASSERT_EQ (device->getDantePoints(), 2);
    // 17 points plus the 8 Dante inputs of the board are 25, and 25 + 231 = 256. Counting only the
    // 2 in use would let a later rise of the Dante count push the device over the limit.
    EXPECT_TRUE (device->XcheckPointLimit (0, IN, 231)) << "all 8 Dante inputs count, not the 2 in use";
    EXPECT_FALSE (device->XcheckPointLimit (0, IN, 232));
}

//==============================================================================
TEST (CardConnectivityComponent, ACardThatWouldPassTheAnalogLimitIsRefusedWithTheMessage)
{
    XCardDeviceFixture fixture;
    // The real English tables are needed because the checks compare the finished sentences with
    // the limit put in.
    ScopedEnglishTexts english;
    auto* device = fixture.add (D::limitedRack);
    ASSERT_TRUE (device->XsetSlotCardByID (0, D::audioIn4));
    ASSERT_TRUE (device->XsetSlotCardByID (2, D::audioOut8));

    juce::String message;
    // The 4 inputs in slot 0 and the 8 asked for make 12, above the limit of 8. The check only
    // answers and fits no card.
    EXPECT_FALSE (device->XcheckSlotCardAnalogLimit (1, "Audio In 8", message));
    EXPECT_EQ (message, "Number of Analog Input points has reached device maximum limit of 8. "
                        "Cannot add in card with more Analog points.");

    // Emptied so that the check below shows that none of the three passing calls writes a message.
    message = {};
    EXPECT_TRUE (device->XcheckSlotCardAnalogLimit (1, "Audio In 4", message)) << "4 + 4 is the limit";
    // Slot 0's 4 inputs would be replaced, so the sum is 0 + 8 and not 4 + 8.
    EXPECT_TRUE (device->XcheckSlotCardAnalogLimit (0, "Audio In 8", message)) << "the slot's own card does not count";
    // A name that matches no card adds no points and passes; finding out that it is unknown is
    // left to the setter.
    EXPECT_TRUE (device->XcheckSlotCardAnalogLimit (1, "No such card", message));
    EXPECT_TRUE (message.isEmpty());

    // Outputs have a sum and a message of their own: 8 in slot 2 and 8 more make 16.
    EXPECT_FALSE (device->XcheckSlotCardAnalogLimit (1, "Audio Out 8", message));
    EXPECT_EQ (message, "Number of Analog output points has reached device maximum limit of 8. "
                        "Cannot add in card with more Analog points.");
}

TEST (CardConnectivityComponent, TheAnalogLimitsOfTheCardsInPlaceAreChecked)
{
    XCardDeviceFixture fixture;
    XFakeTextLookup texts;
    auto* device = fixture.add (D::limitedRack);
    ASSERT_TRUE (device->XsetSlotCardByID (0, D::audioIn4));
    ASSERT_TRUE (device->XsetSlotCardByID (3, D::audioIn4));

    juce::String message;
    EXPECT_TRUE (device->XcheckAnalogLimits (message));
    EXPECT_TRUE (message.isEmpty());

    // The setter fits the third card although 12 inputs exceed the limit of 8. It doesn't apply
    // the limit itself, so a caller has to ask for the check.
    ASSERT_TRUE (device->XsetSlotCardByID (1, D::audioIn4));
    EXPECT_FALSE (device->XcheckAnalogLimits (message));
    // Made of row 412, the limit 8 and row 414, in that order, with the fake lookup standing in
    // for the sentences.
    EXPECT_EQ (message, "message row 4128message row 414");

    auto* unlimited = fixture.add (D::slotRack);
    ASSERT_TRUE (unlimited->XsetSlotCardByID (0, D::audioIn8));
    ASSERT_TRUE (unlimited->XsetSlotCardByID (1, D::audioIn8));
    EXPECT_TRUE (unlimited->XcheckAnalogLimits (message)) << "no MAX_ANALOG_IN";
}

TEST (CardConnectivityComponent, ANewRateClassDropsTheCardsThatDoNotSupportIt)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::fixedDanteRack);
    ASSERT_TRUE (device->XsetSlotCardByID (0, D::audioIn8));
    ASSERT_TRUE (device->XsetSlotCardByID (1, D::audioIn4At48));
    ASSERT_TRUE (device->XsetSlotCardByID (3, D::audioIn8At96));
    // Drops what the setup recorded, so that the lists compared below hold only what the new rate
    // class causes.
    device->slotChanges.clear();
    device->danteChanges.clear();
    device->XsetModified (false);

    device->XupdateCardSlots (1);

    EXPECT_EQ (device->XgetSlotCardTypeID (0), D::audioIn8) << "every rate";
    EXPECT_EQ (device->XgetSlotCardTypeID (1), noType) << "48 kHz only";
    EXPECT_EQ (device->XgetSlotCardTypeID (2), D::audioIn4) << "the fixed card supports every rate";
    EXPECT_EQ (device->XgetSlotCardTypeID (3), D::audioIn8At96);
    // Just the dropped card is reported, with its slot counted from 1; cards that stay cause no
    // message to the device.
    EXPECT_EQ (device->slotChanges, (std::vector<Change> { { 2, noType, 0 } }));

    ASSERT_NE (device->getDanteCard(), nullptr);
    EXPECT_EQ (device->getDanteCard()->XgetObjectTypeID(), D::dante96) << "the default of class 1";
    EXPECT_EQ (device->getDanteOptionName(), "DANTE_96");
    // The 2 points in use carry over to the new board, whose minimum of 1 they already meet.
    EXPECT_EQ (device->danteChanges, (std::vector<Change> { { 0, 65525, 2 } }));
    EXPECT_TRUE (device->XisModified());

    // A Dante card that the user chose is removed instead.
    auto* chosen = fixture.add (D::slotRack);
    ASSERT_TRUE (chosen->XsetDanteOptionCard ("Dante 48 kHz"));
    // The device doesn't fall back to a default here, because that would put in a card the user
    // never picked.
    chosen->XupdateCardSlots (1);
    EXPECT_EQ (chosen->getDanteCard(), nullptr);
    EXPECT_EQ (chosen->getDanteOptionName(), "");
}

//==============================================================================
TEST (CardConnectivityComponent, ACloneHasCardsOfItsOwnAndTheSamePoints)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.load (D::fixedDanteRack, "<COMPONENT NET_LOGIC_NUM_PTS=\"2\"/>");
    ASSERT_TRUE (device->XsetSlotCardByID (0, D::audioIn8));
    // Set before cloning, as it is a plain setting of the device that the copy has to take over.
    device->setNetworkAudioConfigurable (true);

    auto copy = createObjectAs<XTestCardDevice> (D::fixedDanteRack, &fixture.links.container);
    ASSERT_NE (copy, nullptr);
    // The target is an existing device of the same definition, whose cards and points are brought
    // in line with the original.
    device->XobjectClone (*copy, false);

    EXPECT_TRUE (copy->isNetworkAudioConfigurable());
    ASSERT_NE (copy->getSlotCard (0), nullptr);
    // Separate card objects over the same definition: sharing the card itself would tie the two
    // devices' lifetimes together.
    EXPECT_NE (copy->getSlotCard (0), device->getSlotCard (0));
    EXPECT_EQ (copy->getSlotCard (0)->getDefinition(), device->getSlotCard (0)->getDefinition());
    EXPECT_EQ (copy->XgetSlotCardTypeID (0), D::audioIn8);
    EXPECT_EQ (copy->getSlotName (0), "AIN8");
    EXPECT_NE (copy->getMasterCard(), device->getMasterCard());
    EXPECT_EQ (copy->getMasterCard()->XgetObjectTypeID(), D::master8);
    EXPECT_EQ (copy->getDanteCard()->XgetObjectTypeID(), D::dante48);
    EXPECT_EQ (copy->getNetworkLogicPoints(), 2);
    EXPECT_EQ (copy->getDantePointRange(), device->getDantePointRange());
    EXPECT_EQ (copy->XgetIOPointCount (audio, IN), 20);

    ASSERT_EQ (copy->getInputPoints().size(), device->getInputPoints().size());

    for (int i = 0; i < copy->getInputPoints().size(); ++i)
    {
        EXPECT_EQ (copy->XgetInputPoint (i)->getBaseLabel(), device->XgetInputPoint (i)->getBaseLabel()) << i;
        EXPECT_EQ (copy->XgetInputPoint (i)->getCardSlotNumber(), device->XgetInputPoint (i)->getCardSlotNumber()) << i;
    }

    XLogCapture log (XUtility::XlogError);
    XTestConnectable other;
    device->XobjectClone (other, false);
    // A target of another class is turned down with a logged error.
    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::XobjectClone: Invalid object type!"));
}

TEST (CardConnectivityComponent, ACustomMasterConfigurationReplacesTheMasterCard)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.add (D::slotlessRack);
    std::array<int, XDeviceIOCard::numCardKinds> inputs {}, inOuts {}, outputs {};
    // Position 1 is Dante in these arrays, so this asks for 4 Dante inputs and 2 outputs.
    inputs[1] = 4;
    outputs[1] = 2;

    ASSERT_TRUE (device->XsetCustomMasterCardConfig (inputs, inOuts, outputs));
    EXPECT_EQ (device->getMasterCard()->XgetObjectTypeID(), XDeviceIOCard::customMasterCardID);
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), dante).size(), 4);
    EXPECT_EQ (pointsOfKind (device->getOutputPoints(), dante).size(), 2);
    // The new card replaces the old one rather than adding to it, so the Ethernet point of the
    // former master goes with it.
    EXPECT_TRUE (pointsOfKind (device->getInputPoints(), ethernet).isEmpty()) << "the old master is gone";

    XLogCapture log (XUtility::XlogError);
    auto* master = device->getMasterCard();
    // A negative count makes the whole configuration invalid, and it must be refused before the
    // current master card is touched.
    inputs[1] = -1;
    EXPECT_FALSE (device->XsetCustomMasterCardConfig (inputs, inOuts, outputs));
    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::XsetCustomMasterCardConfig: Error re-constructing IO points"));
    // Comparing the address shows that the card was not swapped for an equal one; the count of 4
    // shows that it wasn't changed in place either.
    EXPECT_EQ (device->getMasterCard(), master) << "refused counts leave the master card as it was";
    EXPECT_EQ (master->getCount (1, IN), 4);
    EXPECT_EQ (pointsOfKind (device->getInputPoints(), dante).size(), 4);
}

TEST (CardConnectivityComponent, ACustomMasterConfigurationNeedsTheCustomMasterBoard)
{
    // The fixture gets a board of its own to work with, a network master and no custom master, so
    // the setter can't find the board it needs.
    XCardDeviceFixture fixture ("<DEFINITION ID=\"600002\" NAME=\"MASTER_NET\" DESC=\"Network Master\" MASTER=\"TRUE\""
                                " IOFIX=\"TRUE\"><IO G_3_T_9_INOUT=\"1\"/></DEFINITION>");
    auto* device = fixture.add (D::slotlessRack);
    XLogCapture log (XUtility::XlogError);

    EXPECT_FALSE (device->XsetCustomMasterCardConfig ({}, {}, {}));
    EXPECT_TRUE (log.hasMessage ("XCardConnectivityComponent::XsetCustomMasterCardConfig: Cannot obtain custom master "
                                 "card definition"));
    // The missing board is noticed before the old master card is given up, so the device isn't
    // left without one.
    EXPECT_EQ (device->getMasterCard()->XgetObjectTypeID(), D::networkMaster) << "the master card stays";
}

//==============================================================================
TEST (CardConnectivityComponent, TheDrawingMarksEachRunOfSlotPointsBesideTheirRows)
{
    XCardDeviceFixture fixture;
    auto* device = fixture.load (D::slotRack, "<COMPONENT X=\"100\" Y=\"40\" WIDTH=\"200\" HEIGHT=\"300\""
                                              " CARD_NAME_0=\"AIN4\" CARD_NAME_1=\"AIN4\" CARD_NAME_2=\"AOUT8\"/>");
    ASSERT_NE (device, nullptr);

    juce::MemoryOutputStream drawing;
    // The first handle number for the drawing; the same variable serves the second export as well.
    int handles = 1000;
    ASSERT_TRUE (device->XexportDXF (drawing, { 50, 500 }, { 0, 0 }, handles));
    // Not const, because operator[] is used below. It would insert an empty entity for a missing
    // text, so the counts are asserted first.
    auto texts = textsOf (drawing.toString());

    // The centre line is at 50 + 100 + 100 = 250; the first row's top 2 above the first pin (500 - 40 - 37).
    ASSERT_EQ (texts.count ("S1"), 1u);
    ASSERT_EQ (texts.count ("S2"), 1u);
    ASSERT_EQ (texts.count ("S3"), 1u);
    // Gives x = 235. Inputs are on the left: the bar begins 29 left of the centre line and its
    // middle is 14 further on.
    EXPECT_EQ (texts["S1"].getInt (10), 250 - 29 + 14) << "left of the centre line, text centred in the bar";
    // Gives y = 406. The bar covers 4 rows of 10 less 1, so 39, and integer division makes half of
    // it 19.
    EXPECT_EQ (texts["S1"].getInt (20), 425 - 39 / 2) << "4 rows of 10, minus 1";
    // The second card starts 4 rows of 10 lower, at 425 - 40 = 385.
    EXPECT_EQ (texts["S2"].getInt (20), 385 - 39 / 2);
    EXPECT_EQ (texts["S3"].getInt (10), 250 + 1 + 14) << "outputs right of the centre line";
    // 8 rows less 1 are 79, half of which is 39, so y = 386. The outputs start at the top again,
    // as their side has its own rows.
    EXPECT_EQ (texts["S3"].getInt (20), 425 - 79 / 2);
    EXPECT_EQ (texts["S1"].getInt (420), 0xFFFFFF) << "white";

    int bars = 0, lines = 0;

    // Reads the drawing again, since the map above holds only the texts. Bars and lines are
    // recognised by their colour, which keeps the device's other shapes out of the count.
    for (const auto& entity : readDXFEntities (drawing.toString()))
    {
        if (entity.getInt (420) != 0x6060FF)
            continue;

        bars += entity.type == "HATCH" ? 1 : 0;
        lines += entity.type == "LINE" ? 1 : 0;
    }

    EXPECT_EQ (bars, 3);
    // Two lines for each of the three bars.
    EXPECT_EQ (lines, 6);

    auto* slotless = fixture.load (D::slotlessRack, "<COMPONENT WIDTH=\"200\" HEIGHT=\"300\"/>");
    // The card is really fitted and has points, so the missing marks come from the device having
    // no card slots and not from an empty device.
    ASSERT_TRUE (slotless->XsetSlotCardByID (0, D::audioIn4));
    juce::MemoryOutputStream unmarked;
    ASSERT_TRUE (slotless->XexportDXF (unmarked, { 50, 500 }, { 0, 0 }, handles));
    EXPECT_EQ (textsOf (unmarked.toString()).count ("S1"), 0u) << "a device without card slots has no marks";
}
