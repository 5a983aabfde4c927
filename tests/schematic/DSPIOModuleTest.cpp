/*
 * Exercises the I/O module components: how they check a point label, mirror it to the physical
 * side, hold the number of active physical points, and show that number in drawings and property
 * rows. Modules come from a fixture local to the test, as raw pointers that are checked for null
 * before most uses. Change messages arrive asynchronously, so a test that counts them must
 * dispatch the queue once before it starts listening and once more before it reads the count.
 */
#include "model/XObjectPropertyTable.h"

#include "XDSPModuleTestObjects.h"
#include "XDXFEntities.h"
#include "XFakeTextLookup.h"
#include "XMessageLoop.h"

namespace
{
    using namespace DSPTestModules;
}

TEST (DSPIOModule, TheDanteOutputModuleRefusesEmptyAndRepeatedLabelsOnItsInputs)
{
    XDSPModuleFixture fixture;
    XFakeTextLookup texts;
    auto* module = fixture.makeWithChannels<XDSPIOModuleComponent> (danteOutputModule, 3);
    ASSERT_NE (module, nullptr);
    ASSERT_EQ (module->getPhysicalPointType(), 2);
    ASSERT_EQ (module->getInputCount(), 3);
    // Point 2 gets the label first, so the repeated-label check on point 0 has another point on
    // the same side to clash with.
    module->XgetInputPoint (2)->xsetLabel ("Stage");

    juce::String error;
    EXPECT_FALSE (module->XvalidateIOPointLabel (false, module->XgetInputPoint (0), nullptr, "", error));
    EXPECT_EQ (error, "message row 224");

    // The string is cleared between calls. Otherwise an old message could satisfy a later
    // expectation, or break the final check that an accepted label leaves no error.
    error = {};
    EXPECT_FALSE (module->XvalidateIOPointLabel (false, module->XgetInputPoint (0), nullptr, "Stage", error));
    // The refused label is appended straight to the row text, with no separator.
    EXPECT_EQ (error, "message row 225Stage");

    error = {};
    EXPECT_TRUE (module->XvalidateIOPointLabel (false, module->XgetInputPoint (0), nullptr, "Lobby", error));
    EXPECT_TRUE (error.isEmpty());
}

TEST (DSPIOModule, OtherIOModulesLeaveEmptyLabelsToTheModuleCheck)
{
    XDSPModuleFixture fixture;
    auto* logic = fixture.makeWithChannels<XDSPIOModuleComponent> (logicOutputModule, 2);
    ASSERT_NE (logic, nullptr);

    juce::String error;
    // The same arguments are refused by the Dante output module; here the call passes and leaves
    // the error string empty.
    EXPECT_TRUE (logic->XvalidateIOPointLabel (false, logic->XgetInputPoint (0), nullptr, "", error));
    EXPECT_TRUE (error.isEmpty());
}

TEST (DSPIOModule, MirrorsALabelToThePhysicalSideWithItsOwnNumber)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.makeWithChannels<XDSPIOModuleComponent> (analogInputModule, 4);
    ASSERT_NE (module, nullptr);

    EXPECT_TRUE (module->XsyncIOPointLabel (false, module->XgetOutputPoint (3), nullptr, "Mic 4"));
    ASSERT_EQ (fixture.schematic.requests.size(), 1u);
    // The number is the zero-based index of the point, 3 for the fourth of four, and is not read
    // from the label. The direction flips: a label on an output point becomes a request for a
    // physical input.
    EXPECT_EQ (fixture.schematic.requests[0].number, 3);
    EXPECT_EQ (fixture.schematic.requests[0].direction, XIO::input);
    EXPECT_EQ (fixture.schematic.requests[0].pointType, 4);
    EXPECT_EQ (fixture.schematic.requests[0].label, "Mic 4");
}

TEST (DSPIOModule, ACloneIntoAnotherKindKeepsTheTargetsPhysicalPointType)
{
    XDSPModuleFixture fixture;
    auto* audio = fixture.makeWithChannels<XDSPIOModuleComponent> (analogInputModule, 2);
    ASSERT_NE (audio, nullptr);
    audio->setActivePhysicalCount (2);

    auto logic = createObjectAs<XDSPIOModuleComponent> (logicOutputModule, &fixture.schematic);
    ASSERT_NE (logic, nullptr);
    audio->XobjectClone (*logic, true);

    // The count of 2 crosses over on the side where the analog module holds it, the outputs, while
    // the point type stays the logic module's own 5.
    EXPECT_EQ (logic->getPhysicalPointType(), 5);
    EXPECT_EQ (logic->XgetActivePhysicalOutputCount(), 2);
    EXPECT_EQ (logic->XgetActivePhysicalInputCount(), 0);
}

TEST (DSPIOModule, ActiveCountsGoToOutputsOfSourcesAndInputsOfTheOthers)
{
    XDSPModuleFixture fixture;
    auto* source = fixture.makeWithChannels<XDSPIOModuleComponent> (analogInputModule, 16);
    auto* sink = fixture.makeWithChannels<XDSPIOModuleComponent> (danteOutputModule, 4);
    ASSERT_TRUE (source != nullptr && sink != nullptr);
    // Empties the queue of messages left from building the modules, so that the counter sees just
    // what the setters below cause.
    dispatchPendingMessages();

    XChangeCounter changes;
    source->addChangeListener (&changes);
    source->setActivePhysicalCount (8);
    sink->setActivePhysicalCount (3);
    dispatchPendingMessages();

    EXPECT_EQ (source->XgetActivePhysicalOutputCount(), 8);
    EXPECT_EQ (source->XgetActivePhysicalInputCount(), 0);
    EXPECT_EQ (sink->XgetActivePhysicalInputCount(), 3);
    // The listener sits on the source alone, so the sink's new count adds nothing here.
    EXPECT_EQ (changes.count, 1);
    // The counter is destroyed before the fixture, so it has to be unhooked while the module still
    // exists.
    source->removeChangeListener (&changes);

    auto* plain = fixture.make<XDSPCompilableComponent> (mixer);
    // A mixer answers -1 for both sides, which keeps "no physical points" apart from the 0 an I/O
    // module gives for its unused side.
    EXPECT_EQ (plain->XgetActivePhysicalInputCount(), -1);
    EXPECT_EQ (plain->XgetActivePhysicalOutputCount(), -1);
}

TEST (DSPIOModule, TheDrawingMarksOnlyTheActivePoints)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.makeWithChannels<XDSPIOModuleComponent> (analogInputModule, 16);
    ASSERT_NE (module, nullptr);

    // Exports the module afresh and counts its MTEXT entities. The handle counter restarts at 100
    // on each call, so two exports differ only through the state of the module.
    const auto countTexts = [&]
    {
        juce::MemoryOutputStream dxf;
        int handles = 100;
        EXPECT_TRUE (module->XexportDXFWithColour (dxf, { 0, 0 }, { 0, 0 }, handles, 0xFF000000));
        int texts = 0;

        for (const auto& entity : readDXFEntities (dxf.toString()))
            texts += entity.type == "MTEXT" ? 1 : 0;

        return texts;
    };

    // Taken as a baseline, so the test does not depend on how many texts the drawing holds
    // otherwise.
    const int withoutActive = countTexts();

    module->setActivePhysicalCount (8);
    EXPECT_EQ (countTexts(), withoutActive + 1) << "the \"Active Physical IO\" text";

    // With 8 active of 16, points 0 to 7 carry the active colour and point 8 is the first without
    // it.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (module->XgetOutputPoint (i)->getLabelColour() == (int) XDSPIOModuleComponent::activePointLabelColour,
                   i < 8) << i;
}

TEST (DSPIOModule, CompactIOModulesOfferNoChannelRows)
{
    XDSPModuleFixture fixture;

    struct Case { const char* name; int dspType; bool offered; };
    const Case cases[] = { { "compact", 0, false }, { "rack", 1, true } };

    for (const auto& c : cases)
    {
        auto* module = fixture.make<XDSPIOModuleComponent> (analogInputModule);
        ASSERT_NE (module, nullptr);
        auto element = componentElement (" DSP_TYPE=\"" + juce::String (c.dspType) + "\" NUM_IN=\"2\"");
        ASSERT_TRUE (module->XloadXML (*element)) << c.name;

        XObjectPropertyTable table;
        ASSERT_TRUE (module->XfillPropertyList (table, true, true)) << c.name;
        // Rows 10 and 11 depend on the DSP type loaded above. Row 60 is expected in both cases,
        // which shows that the table was filled and the missing rows were left out on purpose.
        EXPECT_EQ (table.XgetEntry (10)->XhasValue(), c.offered) << c.name;
        EXPECT_EQ (table.XgetEntry (11)->XhasValue(), c.offered) << c.name;
        EXPECT_TRUE (table.XgetEntry (60)->XhasValue()) << c.name;
        EXPECT_FALSE (module->XisRemovable()) << c.name;
    }
}
