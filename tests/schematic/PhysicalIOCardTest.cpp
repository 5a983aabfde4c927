/*
 * Checks the cards that stand for physical device points on a schematic: their numbering and
 * names, and the labels, links, saved attributes and preset values that depend on them. A test
 * that needs cards builds its own XDSPModuleFixture, which loads small definitions and keeps the
 * modules it makes in a recording schematic. Its makeCard creates a card by type and then calls
 * XsetCardSlot, which builds the points, so slot and count are settled before a test reads a
 * number. Output cards carry input points and input cards carry output points, since the design
 * feeds the one and is fed by the other.
 */
#include "schematic/XDSPPhysicalIO.h"

#include "schematic/XLinkKinds.h"

#include "XDSPModuleTestObjects.h"
#include "XDXFEntities.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"

#include <limits>

namespace
{
    using namespace DSPTestModules;
}

// The first point number is (slot - 1) * points per card. The buffer is the base plus the point
// plus a step for each earlier slot, so a GPIO card in slot 3 with 8 points starts at 2 * 8 = 16
// and its point 0 with base 100 gets buffer 116.
TEST (PhysicalIOCard, NumbersPointsAndNamesCardsByKindSlotAndBase)
{
    XDSPModuleFixture fixture;

    struct Case
    {
        const char* name;
        int typeID, slot, pointsPerCard;
        juce::uint16 base;
        int point;
        juce::uint16 buffer;
        int firstPoint;
        const char* moduleName;
    };

    // The two relay rows differ only in points per card: the first point moves from 8 to 3, but
    // the buffer stays 40 + 1 + 4 = 45, because the relay step is 4 whatever the count. Serial
    // steps by 4 too: slot 3 gives 70 + 2 * 4 = 78 with one point per card. The Dante and trigger
    // rows use slot 1, where no step applies.
    const Case cases[] =
    {
        { "GPIO in slot 3", gpioOutCard, 3, 8, 100, 0, 116, 16, "GPIO Card S3" },
        { "relay in slot 2", relayCard, 2, 8, 40, 1, 45, 8, "Relay Card S2" },
        { "relay, other points per card", relayCard, 2, 3, 40, 1, 45, 3, "Relay Card S2" },
        { "serial in slot 1", serialInCard, 1, 1, 70, 0, 70, 0, "Serial" },
        { "serial in slot 3", serialInCard, 3, 1, 70, 0, 78, 2, "Serial" },
        { "analog input card", analogInCard, 2, 4, 10, 3, 17, 4, "Analog Audio Card S2" },
        { "Dante block", danteInCard, 1, 16, 300, 5, 305, 0, "Dante Card" },
        { "trigger card", triggerCard, 1, 4, 500, 2, 502, 0, "Action Trigger Module" },
    };

    for (const auto& c : cases)
    {
        auto* card = fixture.makeCard (c.typeID, c.slot, c.pointsPerCard);
        ASSERT_NE (card, nullptr) << c.name;
        // The base arrives after the points are built, so the buffer has to be worked out when
        // asked for, not stored at build time.
        card->setIOBase (c.base);

        EXPECT_EQ (card->XgetIOBufferForPhysicalPoint (c.point), c.buffer) << c.name;
        EXPECT_EQ (card->XgetFirstPointNumber(), c.firstPoint) << c.name;
        EXPECT_EQ (card->XgetName(), c.moduleName) << c.name;
        // The channel count follows the points per card even on cards whose points are outputs.
        EXPECT_EQ (card->getInputChannels(), c.pointsPerCard) << c.name;
        // The fixture gives a card points on one side only, so the sum is the count whichever side
        // that is.
        EXPECT_EQ (card->getInputCount() + card->getOutputCount(), c.pointsPerCard) << c.name;
    }
}

TEST (PhysicalIOCard, CardPointsArePhysicalPointsOfTheCardKind)
{
    XDSPModuleFixture fixture;
    auto* gpio = fixture.makeCard (gpioOutCard, 1, 2);
    auto* analog = fixture.makeCard (analogInCard, 1, 2);
    ASSERT_NE (gpio, nullptr);
    ASSERT_NE (analog, nullptr);

    // The casts prove that the factory chose the class from the type in the card's definition, 15
    // for logic and 14 for audio. The GPIO output card is asked for an input and the analog input
    // card for an output.
    auto* logicPoint = dynamic_cast<XDSPPhysicalLogicIO*> (gpio->XgetInputPoint (1));
    auto* audioPoint = dynamic_cast<XDSPPhysicalAudioIO*> (analog->XgetOutputPoint (0));
    ASSERT_NE (logicPoint, nullptr);
    ASSERT_NE (audioPoint, nullptr);
    EXPECT_EQ (logicPoint->getPointType(), 15);
    EXPECT_EQ (audioPoint->getPointType(), 14);
    EXPECT_EQ (logicPoint->XgetLinkObjectID(), 290001);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (audioPoint->XsaveXML (stream, false, false, false));
    EXPECT_TRUE (stream.toString().startsWith ("\n<PA_OUT DEF_ID=\"280014\"")) << stream.toString();
    // The point has no links here, yet its element is closed by a separate end tag and not in the
    // short form.
    EXPECT_TRUE (stream.toString().endsWith ("></PA_OUT>")) << stream.toString();
}

TEST (PhysicalIOCard, PhysicalPinsAreFilledInTheCardColours)
{
    // Exports one point as DXF and returns the colours of its filled areas. Group code 420 holds a
    // 24-bit RGB value, so an entity's colour can be compared directly with a hex literal.
    const auto pinColours = [] (XIO& point)
    {
        juce::MemoryOutputStream written;
        int handles = 1000;
        EXPECT_TRUE (point.XexportDXFWithColour (written, { 100, 200 }, { 40, 20 }, handles, 0));
        juce::Array<juce::uint32> colours;

        for (const auto& entity : readDXFEntities (written.toString()))
            if (entity.type == "HATCH")
                colours.add ((juce::uint32) entity.getInt (420));

        return colours;
    };

    auto logicOutput = createObjectAs<XDSPPhysicalLogicIO> (XDSPPhysicalLogicIO::typeID);
    auto controlInOut = createObjectAs<XDSPPhysicalControlIO> (XDSPPhysicalControlIO::typeID);
    auto audioInput = createObjectAs<XDSPPhysicalAudioIO> (XDSPPhysicalAudioIO::typeID);
    ASSERT_TRUE (logicOutput != nullptr && controlInOut != nullptr && audioInput != nullptr);
    // Direction decides what is drawn, so it is set before the export. The audio point keeps the
    // direction it was created with and accepts an input link below.
    logicOutput->setDirection (XIO::output);
    controlInOut->setDirection (XIO::inOut);

    auto link = createObjectAs<XLink> (XLocalAudioLink::typeID);
    ASSERT_TRUE (audioInput->XaddInputLink (link.get()));

    // The one-element array also checks the number of fills: a second HATCH would fail the
    // comparison even in the right colour.
    EXPECT_EQ (pinColours (*logicOutput), juce::Array<juce::uint32> (0x0C0C40u));
    EXPECT_TRUE (pinColours (*controlInOut).isEmpty()) << "in/out control points draw only their label";
    EXPECT_EQ (pinColours (*audioInput), juce::Array<juce::uint32> (0x2020A0u));

    // The link is declared after the point and so is destroyed first; detaching it here keeps the
    // point from being left with a link that is gone.
    audioInput->XremoveInputLink (link.get());
}

// A link element whose DEF_ID is not a link type makes the whole load fail, with a level 1 log
// entry and no link added. An element without DEF_ID is tolerated, and the load still succeeds.
TEST (PhysicalIOCard, APhysicalPointRefusesALinkElementNamingAnotherFamily)
{
    XDSPModuleFixture fixture;
    auto point = createObjectAs<XDSPPhysicalAudioIO> (XDSPPhysicalAudioIO::typeID);
    ASSERT_NE (point, nullptr);

    // The capture must exist before the load, or the message would be missed.
    XLogCapture log;
    auto element = juce::parseXML ("<PA_OUT IO=\"1\"><LA_LNK DEF_ID=\"230000\"/></PA_OUT>");
    EXPECT_FALSE (point->XloadXML (*element));
    EXPECT_TRUE (loggedAt (log, 1, "XDSPPhysicalAudioIO::XloadXML: Not a link object type: 230000"));
    EXPECT_TRUE (point->getOutputLinks().isEmpty());

    auto skipped = juce::parseXML ("<PA_OUT IO=\"1\"><LA_LNK/></PA_OUT>");
    EXPECT_TRUE (point->XloadXML (*skipped));
}

// XsetCardSlot rebuilds the points only when the count changes. With an equal count the point
// objects, and so their labels and links, survive a move to another slot.
TEST (PhysicalIOCard, SettingTheSameCountAgainKeepsThePointsAndOnlyRenames)
{
    XDSPModuleFixture fixture;
    auto* card = fixture.makeCard (gpioOutCard, 1, 4);
    ASSERT_NE (card, nullptr);
    auto* firstPoint = card->XgetInputPoint (0);
    card->XgetInputPoint (2)->xsetLabel ("Door");

    // Slot 1 becomes 5 with the count still 4. The same pointer and the kept label show that
    // nothing was rebuilt, while the name follows the new slot.
    card->XsetCardSlot (5, 4);
    EXPECT_EQ (card->XgetInputPoint (0), firstPoint);
    EXPECT_EQ (card->XgetInputPoint (2)->getLabel(), "Door");
    EXPECT_EQ (card->XgetName(), "GPIO Card S5");
    EXPECT_EQ (card->getSlot(), 5);

    // Now only the count changes, from 4 to 6. Pointers taken earlier, such as firstPoint, are not
    // used after this, as a rebuild may replace the points.
    card->XsetCardSlot (5, 6);
    EXPECT_EQ (card->getInputCount(), 6);
    EXPECT_EQ (card->getPointsPerCard(), 6);
    EXPECT_EQ (card->getInputChannels(), 6);
}

TEST (PhysicalIOCard, ACloneKeepsSlotAndNamesButHasNoAssociatedModules)
{
    XDSPModuleFixture fixture;
    auto* card = fixture.makeCard (gpioOutCard, 3, 8);
    auto* system = fixture.makeWithChannels<XDSPCompilableComponent> (pointValues, 1);
    ASSERT_NE (card, nullptr);
    ASSERT_NE (system, nullptr);
    card->setIOBase (100);
    card->setTypeOrder (2);
    card->setNameOverride ("Doors");
    card->setAssociatedModule (1, system);

    // The copy starts as a bare card with no slot set, so the values checked below can only come
    // from the clone. It is owned here, not by the schematic, and goes away before the fixture
    // does.
    auto copy = createObjectAs<XDSPPhysicalIOCardComponent> (gpioOutCard, &fixture.schematic);
    ASSERT_NE (copy, nullptr);
    // The card being called is the source and the argument receives the data.
    card->XobjectClone (*copy, true);

    EXPECT_EQ (copy->getSlot(), 3);
    EXPECT_EQ (copy->getPointsPerCard(), 8);
    EXPECT_EQ (copy->getIOBase(), 100);
    EXPECT_EQ (copy->getTypeOrder(), 2);
    EXPECT_EQ (copy->getNameOverride(), "Doors");
    // The name is still built from kind and slot; the override is kept beside it and does not
    // replace it.
    EXPECT_EQ (copy->XgetName(), "GPIO Card S3");
    EXPECT_EQ (copy->getIOLabelText(), "Logic Out");
    EXPECT_FALSE (copy->isInputCard());

    // Associations are numbered from 1 to 3. A clone that kept them would add its values to the
    // modules of the card it was copied from.
    for (int which = 1; which <= 3; ++which)
        EXPECT_EQ (copy->getAssociatedModule (which), nullptr) << which;

    EXPECT_EQ (card->getAssociatedModule (1), system);
}

TEST (PhysicalIOCard, ForgetsAnAssociatedModuleThatIsDeleted)
{
    XDSPModuleFixture fixture;
    auto* card = fixture.makeCard (gpioOutCard, 1, 2);
    ASSERT_NE (card, nullptr);

    // The module is held by the test and not by the schematic, so that reset() below deletes it
    // while the card lives on.
    auto system = createObjectAs<XDSPCompilableComponent> (pointValues, &fixture.schematic);
    card->setAssociatedModule (1, system.get());
    // The same module fills two places, so clearing only the first match on deletion would leave a
    // dangling pointer in the second.
    card->setAssociatedModule (2, system.get());
    system.reset();

    EXPECT_EQ (card->getAssociatedModule (1), nullptr);
    EXPECT_EQ (card->getAssociatedModule (2), nullptr);
    // With both associations cleared there is nothing to add to; a pointer left behind would be
    // followed here.
    card->XaddPointCurrentValues();
}

// Each kind of card writes to particular associations: the trigger card to module 3, the analog
// input card to modules 1 and 2. Values are keyed by device point number, not by the index within
// the card.
TEST (PhysicalIOCard, CardsAddTheirPointValuesToTheirAssociatedModules)
{
    XDSPModuleFixture fixture;
    auto* trigger = fixture.makeCard (triggerCard, 1, 4);
    auto* analogIn = fixture.makeCard (analogInCard, 2, 4);
    auto* gpioIn = fixture.makeCard (gpioInCard, 1, 2);
    auto* moduleOne = fixture.makeWithChannels<XDSPCompilableComponent> (pointValues, 1);
    auto* moduleTwo = fixture.makeWithChannels<XDSPCompilableComponent> (pointValues, 1);
    auto* moduleThree = fixture.makeWithChannels<XDSPCompilableComponent> (pointValues, 1);
    ASSERT_TRUE (trigger != nullptr && analogIn != nullptr && gpioIn != nullptr);
    ASSERT_TRUE (moduleOne != nullptr && moduleTwo != nullptr && moduleThree != nullptr);

    // Looks for the value of the fixture's "Trim" parameter, which has MODTYPE 2, on one channel.
    // The channel takes a single byte of the key.
    const auto trimOf = [] (XCompilableComponent& module, int channel)
    {
        return module.getCurrentValues()->XhasValueByKey (XModulePresetValue::makeKey (2, (juce::uint8) channel, 0, 0));
    };

    trigger->setAssociatedModule (3, moduleThree);
    trigger->XaddPointCurrentValues();

    // The trigger card covers channels 0 to 63 although it was built with only 4 points.
    for (int n = 0; n < 64; ++n)
        EXPECT_TRUE (trimOf (*moduleThree, n)) << n;

    EXPECT_FALSE (trimOf (*moduleThree, 64));

    // An input audio card in slot 2 with 4 points: device points 4 to 7.
    analogIn->setAssociatedModule (1, moduleOne);
    analogIn->setAssociatedModule (2, moduleTwo);
    analogIn->XaddPointCurrentValues();

    // Both modules are checked at each end of the range and just outside it, so an offset wrong by
    // one shows up on either side.
    for (auto* module : { moduleOne, moduleTwo })
    {
        EXPECT_TRUE (trimOf (*module, 4));
        EXPECT_TRUE (trimOf (*module, 7));
        EXPECT_FALSE (trimOf (*module, 8));
        EXPECT_FALSE (trimOf (*module, 3));
    }

    // A GPIO input card adds nothing: only output cards have per-point values.
    auto* spare = fixture.makeWithChannels<XDSPCompilableComponent> (pointValues, 1);
    // The card's two points would be 0 and 1. Channel 1 is the one tested because channel 0
    // belongs to the module's own single channel.
    gpioIn->setAssociatedModule (1, spare);
    gpioIn->XaddPointCurrentValues();
    EXPECT_FALSE (trimOf (*spare, 1));
}

// Slot and counts from a file can be far out of range. Adding values must stop at channel 255, the
// last a key can hold, and the numbering must not overflow.
TEST (PhysicalIOCard, CountsReadFromAFileAddValuesOnlyForTheChannelsAKeyCanName)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.makeWithChannels<XDSPCompilableComponent> (pointValues, 1);
    auto card = createObjectAs<XDSPPhysicalIOCardComponent> (analogInCard, &fixture.schematic);
    ASSERT_TRUE (module != nullptr && card != nullptr);

    const auto key = XModulePresetValue::makeKey (2, 0, 0, 0);
    // Marks channel 0 with 1, which differs from the parameter's default of 7, so a write that
    // wrapped round to this channel could be noticed.
    ASSERT_TRUE (module->XsetCurrentValue (key, 1));

    // Points from 200 on, and more of them than an int can count past.
    auto element = juce::parseXML ("<COMPONENT Slot=\"2\" PointsPerCard=\"200\" NUM_IN=\"99999999999\"/>");
    ASSERT_TRUE (card->XloadXMLAttribute (*element));
    // No points are built here: the range comes from the loaded attributes alone, (2 - 1) * 200 =
    // 200 and upwards, so channels 200 to 255 are added.
    card->setAssociatedModule (1, module);
    card->XaddPointCurrentValues();

    EXPECT_TRUE (module->getCurrentValues()->XhasValueByKey (XModulePresetValue::makeKey (2, 255, 0, 0)));
    EXPECT_FALSE (module->getCurrentValues()->XhasValueByKey (XModulePresetValue::makeKey (2, 199, 0, 0)));
    juce::var value;
    ASSERT_TRUE (module->XgetCurrentValue (key, value));
    EXPECT_EQ ((int) value, 1) << "channel 256 must not wrap round onto channel 0";

    // (slot - 1) * points per card is about -4.6e18 here, far below what an int holds, so the
    // first point number is held at the lowest int.
    auto far = juce::parseXML ("<COMPONENT Slot=\"-2147483648\" PointsPerCard=\"2147483647\" NUM_IN=\"4\"/>");
    ASSERT_TRUE (card->XloadXMLAttribute (*far));
    EXPECT_EQ (card->XgetFirstPointNumber(), std::numeric_limits<int>::min());
    // These points lie far below 0, where no key channel exists, so the call only has to return.
    card->XaddPointCurrentValues();
}

// The rebuild itself adds the values, without a call to XaddPointCurrentValues. It covers the
// channels after the card's own points up to 63, so 10 points give 10 to 63.
TEST (PhysicalIOCard, TheTriggerCardAddsValuesForItsLaterPointsAfterARebuild)
{
    XDSPModuleFixture fixture;
    auto* trigger = fixture.makeCard (triggerCard, 1, 2);
    auto* moduleThree = fixture.makeWithChannels<XDSPCompilableComponent> (pointValues, 1);
    ASSERT_TRUE (trigger != nullptr && moduleThree != nullptr);
    // The association must be in place before the rebuild, which is when the values are added.
    trigger->setAssociatedModule (3, moduleThree);

    trigger->XsetCardSlot (1, 10);

    const auto trimOf = [&] (int channel)
    {
        return moduleThree->getCurrentValues()->XhasValueByKey (XModulePresetValue::makeKey (2, (juce::uint8) channel, 0, 0));
    };

    EXPECT_TRUE (trimOf (10));
    EXPECT_TRUE (trimOf (63));
    // Channel 9 is the last of the card's own 10 points, which this step leaves out.
    EXPECT_FALSE (trimOf (9));
    EXPECT_FALSE (trimOf (64));
}

TEST (PhysicalIOCard, SavesItsCardAttributesWithTheNameOverrideEncoded)
{
    XDSPModuleFixture fixture;
    auto* card = fixture.makeCard (gpioOutCard, 3, 8);
    ASSERT_NE (card, nullptr);
    card->setTypeOrder (1);
    card->setNameOverride ("A \"B\" <C>");

    const auto saved = savedAttributes (*card);
    // The order of the attributes is part of the check, as is the escaping of quotes and angle
    // brackets, which would otherwise end the attribute early or break the element.
    EXPECT_TRUE (saved.endsWith (" Slot=\"3\" PointsPerCard=\"8\" NameOverride=\"A &quot;B&quot; &lt;C&gt;\""
                                 " TypeOrder=\"1\"")) << saved;

    auto element = juce::parseXML ("<COMPONENT" + saved + "/>");
    ASSERT_NE (element, nullptr) << "an encoded name keeps the element readable";

    auto reloaded = createObjectAs<XDSPPhysicalIOCardComponent> (gpioOutCard, &fixture.schematic);
    ASSERT_TRUE (reloaded->XloadXMLAttribute (*element));
    EXPECT_EQ (reloaded->getNameOverride(), "A \"B\" <C>");
    EXPECT_EQ (reloaded->getSlot(), 3);
    EXPECT_EQ (reloaded->getPointsPerCard(), 8);
    EXPECT_EQ (reloaded->getTypeOrder(), 1);

    // Loading an element without the attributes puts the defaults back, so values from the
    // previous load do not linger in a reused card.
    auto bare = componentElement ("");
    ASSERT_TRUE (reloaded->XloadXMLAttribute (*bare));
    EXPECT_EQ (reloaded->getSlot(), 0);
    EXPECT_EQ (reloaded->getNameOverride(), "");
}

TEST (PhysicalIOCard, CardsAreNeitherRemovableNorCopyable)
{
    XDSPModuleFixture fixture;
    auto* card = fixture.makeCard (relayCard, 1, 2);
    ASSERT_NE (card, nullptr);
    EXPECT_FALSE (card->XisRemovable());
    EXPECT_FALSE (card->XisCopyable());
}

//==============================================================================
TEST (CardIdentifiers, OnlyTheNineInputCardDefinitionsAreCardDefinitionIdentifiers)
{
    // The sweep runs to 65535 and covers the even numbers and the odd gaps, such as 65517 and
    // 65519, so a test for range or oddness alone would fail.
    for (int id = 65500; id <= 65535; ++id)
    {
        const bool expected = id == 65507 || id == 65509 || id == 65511 || id == 65513 || id == 65515
                           || id == 65521 || id == 65523 || id == 65525 || id == 65527;
        EXPECT_EQ (XDSPPhysicalIOCardComponent::XisCardDefinitionID (id), expected) << id;
    }

    EXPECT_FALSE (XDSPPhysicalIOCardComponent::XisCardDefinitionID (-65507));
    // 65507 + 65536 has the same low 16 bits as 65507, so an identifier cut down to 16 bits would
    // be accepted by mistake.
    EXPECT_FALSE (XDSPPhysicalIOCardComponent::XisCardDefinitionID (65507 + 65536));
}

TEST (CardIdentifiers, TheInputCardFlagFollowsTheObjectType)
{
    XDSPModuleFixture fixture;

    // The flag and label come from the type number alone; these cards never get a slot or points.
    struct Case { int typeID; bool input; const char* label; };
    const Case cases[] =
    {
        { relayCard, false, "Relay Out" }, { gpioInCard, true, "Logic In" }, { gpioOutCard, false, "Logic Out" },
        { analogInCard, true, "Analog In" }, { 65512, false, "USB Out" }, { 65515, true, "AES/EBU In" },
        { triggerCard, false, "Trigger Action" }, { 65521, true, "Control In" }, { danteOutCard, false, "Dante Out" },
    };

    for (const auto& c : cases)
    {
        auto card = createObjectAs<XDSPPhysicalIOCardComponent> (c.typeID, &fixture.schematic);
        ASSERT_NE (card, nullptr) << c.typeID;
        EXPECT_EQ (card->isInputCard(), c.input) << c.typeID;
        EXPECT_EQ (card->getIOLabelText(), c.label) << c.typeID;
    }
}

//==============================================================================
TEST (CardPointLabels, TheDanteCardRefusesEmptyAndRepeatedLabelsOnItsInputs)
{
    XDSPModuleFixture fixture;
    // Stands in for the message texts, so an error reads as its row number followed by any
    // inserted label.
    XFakeTextLookup texts;
    auto* card = fixture.makeCard (danteOutCard, 1, 3);
    ASSERT_NE (card, nullptr);
    ASSERT_EQ (card->getInputCount(), 3);

    // The card's inputs keep the type they have (hardware audio): two of them never share a label.
    for (auto* point : card->getInputPoints())
        ASSERT_EQ (point->getPointType(), 14);

    card->XgetInputPoint (1)->xsetLabel ("Stage");

    juce::String error;
    EXPECT_FALSE (card->XvalidateIOPointLabel (false, card->XgetInputPoint (0), nullptr, "", error));
    EXPECT_EQ (error, "message row 224");

    // Cleared before each refusal, so that a message left from the previous call cannot satisfy
    // the next check.
    error = {};
    // Blanks alone count as empty and give the same message as no text.
    EXPECT_FALSE (card->XvalidateIOPointLabel (false, card->XgetInputPoint (0), nullptr, "  ", error));
    EXPECT_EQ (error, "message row 224");

    error = {};
    EXPECT_FALSE (card->XvalidateIOPointLabel (false, card->XgetInputPoint (0), nullptr, "Stage", error));
    EXPECT_EQ (error, "message row 225Stage");

    error = {};
    EXPECT_TRUE (card->XvalidateIOPointLabel (false, card->XgetInputPoint (1), nullptr, "Stage", error))
        << "a point may keep its own label";
    EXPECT_TRUE (card->XvalidateIOPointLabel (false, card->XgetInputPoint (0), nullptr, "Lobby", error));

    // With type 15 this input leaves the group of type 14 inputs, so its label "Bar" is free for
    // input 0.
    card->XgetInputPoint (2)->setPointType (15);
    card->XgetInputPoint (2)->xsetLabel ("Bar");
    EXPECT_TRUE (card->XvalidateIOPointLabel (false, card->XgetInputPoint (0), nullptr, "Bar", error))
        << "only inputs of the point's own type are compared";
    EXPECT_TRUE (error.isEmpty());
}

// An empty label is accepted here and leaves the error untouched. The Dante input card has
// outputs, so the stricter rule for Dante inputs does not reach it.
TEST (CardPointLabels, OtherCardsAndTheDanteOutputsPassTheLabelToTheModuleCheck)
{
    XDSPModuleFixture fixture;
    auto* danteIn = fixture.makeCard (danteInCard, 1, 2);
    auto* gpio = fixture.makeCard (gpioOutCard, 1, 2);
    ASSERT_TRUE (danteIn != nullptr && gpio != nullptr);

    juce::String error;
    EXPECT_TRUE (danteIn->XvalidateIOPointLabel (false, danteIn->XgetOutputPoint (0), nullptr, "", error));
    EXPECT_TRUE (gpio->XvalidateIOPointLabel (false, gpio->XgetInputPoint (0), nullptr, "", error));
    EXPECT_TRUE (error.isEmpty());
}

// The device point is numbered points per card * type order + index, and its direction is the
// reverse of the card point's. Card types 15 and 14 become device types 5 and 4.
TEST (CardPointLabels, ACardLabelIsMirroredToTheDevicePointOfTheOtherDirection)
{
    XDSPModuleFixture fixture;
    auto* card = fixture.makeCard (gpioOutCard, 2, 4);
    auto* inputCard = fixture.makeCard (analogInCard, 1, 4);
    ASSERT_TRUE (card != nullptr && inputCard != nullptr);
    // Type order 3 differs from slot 2 on purpose: the order gives 4 * 3 + 2 = 14, while numbering
    // by slot would give 4 + 2 = 6.
    card->setTypeOrder (3);
    inputCard->setTypeOrder (1);

    EXPECT_TRUE (card->XsyncIOPointLabel (false, card->XgetInputPoint (2), nullptr, "Door"));
    EXPECT_TRUE (inputCard->XsyncIOPointLabel (false, inputCard->XgetOutputPoint (1), nullptr, "Mic"));

    ASSERT_EQ (fixture.schematic.requests.size(), 2u);
    // This refers into the vector, so it must be read before a further request makes the vector
    // grow.
    const auto& first = fixture.schematic.requests[0];
    EXPECT_EQ (first.number, 4 * 3 + 2);
    EXPECT_EQ (first.direction, XIO::output);
    EXPECT_EQ (first.pointType, 5);
    EXPECT_EQ (first.label, "Door");

    const auto& second = fixture.schematic.requests[1];
    EXPECT_EQ (second.number, 4 * 1 + 1);
    EXPECT_EQ (second.direction, XIO::input);
    EXPECT_EQ (second.pointType, 4);
    EXPECT_EQ (second.label, "Mic");

    // An in/out point is not mirrored.
    card->XgetInputPoint (0)->setDirection (XIO::inOut);
    // The call still reports success; only the unchanged number of requests shows that nothing was
    // passed on.
    EXPECT_TRUE (card->XsyncIOPointLabel (false, card->XgetInputPoint (0), nullptr, "Both"));
    EXPECT_EQ (fixture.schematic.requests.size(), 2u);
}

//==============================================================================
TEST (PhysicalIOCard, CompilablePointsFindTheFixedBufferOfTheCardPointTheyAreLinkedTo)
{
    XDSPModuleFixture fixture;
    auto* inputs = fixture.makeCard (analogInCard, 2, 4);
    auto* outputs = fixture.makeCard (danteOutCard, 1, 4);
    auto* mixerModule = fixture.makeWithChannels<XDSPCompilableComponent> (mixer, 2);
    ASSERT_TRUE (inputs != nullptr && outputs != nullptr && mixerModule != nullptr);
    inputs->setIOBase (10);
    outputs->setIOBase (300);

    // Links are made by component identifier and point index, so both modules must already be in
    // the schematic. This one runs from card output 1 to mixer input 0, the next from mixer output
    // 1 to card input 2.
    ASSERT_NE (inputs->XgetOutputPoint (1)->XcreateNewOutputLink (inputs->XgetComponentID(), 1,
                                                                  mixerModule->XgetComponentID(), 0), nullptr);
    ASSERT_NE (mixerModule->XgetOutputPoint (1)->XcreateNewOutputLink (mixerModule->XgetComponentID(), 1,
                                                                       outputs->XgetComponentID(), 2), nullptr);

    auto* linkedInput = dynamic_cast<XCompilableIO*> (mixerModule->XgetInputPoint (0));
    auto* linkedOutput = dynamic_cast<XCompilableIO*> (mixerModule->XgetOutputPoint (1));
    auto* freeInput = dynamic_cast<XCompilableIO*> (mixerModule->XgetInputPoint (1));
    ASSERT_TRUE (linkedInput != nullptr && linkedOutput != nullptr && freeInput != nullptr);

    // The buffer is the card's, found through the link: point 1, plus 4 for the earlier slot, plus
    // base 10 gives 15. The mixer's own point index plays no part.
    EXPECT_EQ (linkedInput->XgetPhysicalInputBuffer(), 1 + 4 + 10);
    EXPECT_EQ (linkedOutput->XgetPhysicalOutputBuffer(), 2 + 300);
    // 0xFFFF means that no physical buffer applies, here because the input has no link.
    EXPECT_EQ (freeInput->XgetPhysicalInputBuffer(), 0xFFFF);
    EXPECT_EQ (linkedInput->XgetPhysicalOutputBuffer(), 0xFFFF) << "an input has no output link";
    EXPECT_EQ (linkedOutput->XgetPhysicalInputBuffer(), 0xFFFF);
}
