/*
 * Exercises the behaviour DSP module components share: buffer numbering, third-party lists, saving
 * and loading, cost figures, frequency counts, cloning, point labels and the signal source flag.
 * Modules are made from definition IDs through a fixture, changed through setters, property rows
 * or XML, and then read back through getters, saved text, listeners or the captured log. The
 * buffer allocators are installed for the module class and not per module, so a test that needs
 * them installs them for its own scope. Listeners are local objects and must be removed before
 * they go out of scope.
 */
#include "model/XObjectPropertyTable.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XDSPComponentEditingAttributes.h"

#include "XDSPModuleTestObjects.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XScopedClassRegistration.h"
#include "XMessageLoop.h"

namespace
{
    using namespace DSPTestModules;

    // Records both listener callbacks in separate arrays. The tests register one instance twice,
    // as module listener and as current value listener, so the array that fills shows which of the
    // two lists was notified. Both registrations have to be undone before the instance is
    // destroyed.
    class RebuildCounter : public XModuleComponentListener
    {
    public:
        void moduleRebuilt (XCompilableComponent* module) override          { rebuilt.add (module); }
        void frequencyCountChanged (int newCount) override                 { counts.add (newCount); }

        juce::Array<XCompilableComponent*> rebuilt;
        juce::Array<int> counts;
    };

    /** The rack allocator pair installed through the modules' own entry, cleared at the end. */
    struct InstalledAllocators
    {
        // The addresses stay valid for as long as they are installed: members are built before the
        // constructor body runs and destroyed after the destructor body has cleared them.
        InstalledAllocators()   { XDSPModuleComponent::XsetIOBufferAllocators (&audio, &logic); }
        ~InstalledAllocators()  { XDSPModuleComponent::XclearIOBufferAllocators(); }

        // The two starting numbers lie far apart, so a returned number tells which family served
        // the request.
        XUniqueDravikAudioIOBufferID audio { 4096 };
        XUniqueDravikLogicIOBufferID logic { 8192 };
    };

    // Returns the complete saved element as text, including the line break written in front of it,
    // where savedAttributes gives the attributes alone.
    juce::String savedWith (const XBaseObject& object, bool withValues)
    {
        juce::MemoryOutputStream stream;
        object.XsaveXML (stream, withValues, false, false);
        return stream.toString();
    }
}

//==============================================================================
TEST (DSPModuleComponent, InitialisesTheNineEntryPointElementTablesOfDSPModules)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);

    auto* names = module->getIOElementNames();
    ASSERT_NE (names, nullptr);
    EXPECT_EQ (names->length, 9);

    const char* inputs[] = { "LA_IN", "LL_IN", "LC_IN", "PA_IN", "PL_IN", "PC_IN", "SA_IN", "SL_IN", "SC_IN" };
    const char* inOut[] = { "LA_INOUT", "LL_INOUT", "LC_INOUT", "SA_INOUT", "SL_INOUT", "SC_INOUT" };

    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ (juce::String (names->inputs[i]), inputs[i]);
        // The output names follow from the input names, so "LA_IN" is expected as "LA_OUT".
        EXPECT_EQ (juce::String (names->outputs[i]), juce::String (inputs[i]).replace ("_IN", "_OUT"));
        // The last three slots have no combined name and hold null. The guard below keeps them
        // from being turned into a string, and also keeps the index inside the six entries of
        // inOut.
        EXPECT_EQ (names->inputsAndOutputs[i] == nullptr, i >= 6) << i;

        if (i < 6)
        {
            EXPECT_EQ (juce::String (names->inputsAndOutputs[i]), inOut[i]);
        }
    }

    EXPECT_TRUE (module->isValid());
    EXPECT_EQ (module->getThirdPartyControlList(), nullptr);
}

TEST (DSPModuleComponent, AMultiFrequencyModuleStartsWithItsFirstListedFrequencyCount)
{
    XDSPModuleFixture fixture;
    auto* multi = fixture.make<XDSPCompilableComponent> (multiFrequency);
    auto* plain = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (multi, nullptr);
    ASSERT_NE (plain, nullptr);

    // The 4 is the first of the choices 4, 8 and 16 that this module type offers in its frequency
    // row; a module without such a list reports 0.
    EXPECT_EQ (multi->getFrequencyCount(), 4);
    EXPECT_EQ (plain->getFrequencyCount(), 0);
}

TEST (DSPModuleComponent, BufferSlotsDrawFromTheInstalledFamilyAllocators)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    InstalledAllocators allocators;

    juce::uint16 largestAudio = 0, largestLogic = 0;
    // The first regular number is the family's start plus 2: 4096 gives 4098 and 8192 gives 8194.
    // The numbers below it serve unconnected points, as the next calls show: the start itself for
    // an empty logic input, and the start plus 1 for an empty audio output.
    EXPECT_EQ (module->XgetNextIOBuffer (0, largestAudio, largestLogic), 4098);
    EXPECT_EQ (module->XgetNextIOBuffer (6, largestAudio, largestLogic), 8194);
    EXPECT_EQ (module->XgetEmptyInputIOBuffer (1, largestAudio, largestLogic), 8192);
    EXPECT_EQ (module->XgetEmptyOutputIOBuffer (0, largestAudio, largestLogic), 4097);
    // Each family keeps its own highest number, and the later requests that returned 4097 and 8192
    // do not lower it.
    EXPECT_EQ (largestAudio, 4098);
    EXPECT_EQ (largestLogic, 8194);

    module->XreleaseIOBuffer (0, 4098);
    // A released number is handed out again before a new one, so this gives 4098 and not 4099.
    EXPECT_EQ (module->XgetNextIOBuffer (0, largestAudio, largestLogic), 4098) << "the number came back";
}

TEST (DSPModuleComponent, BufferSlotsRefuseOtherPointTypesWithZeroAndLeaveTheCounters)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    InstalledAllocators allocators;

    // The calls take the two counters by reference, so the loop can check both the returned number
    // and what happened to the counters.
    struct Case { const char* name; std::function<juce::uint16 (juce::uint16&, juce::uint16&)> call; const char* line; };
    const Case cases[] =
    {
        { "next", [&] (auto& a, auto& l) { return module->XgetNextIOBuffer (2, a, l); },
          "XDSPModuleComponent::XgetNextIOBuffer: Invalid point type!" },
        { "empty input", [&] (auto& a, auto& l) { return module->XgetEmptyInputIOBuffer (2, a, l); },
          "XDSPModuleComponent::XgetEmptyInputIOBuffer: Invalid point type!" },
        { "empty output", [&] (auto& a, auto& l) { return module->XgetEmptyOutputIOBuffer (7, a, l); },
          "XDSPModuleComponent::XgetEmptyOutputIOBuffer: Invalid point type!" },
    };

    for (const auto& c : cases)
    {
        // A fresh capture for each case keeps a line logged by an earlier case from satisfying
        // this one.
        XLogCapture log;
        // Two different non-zero values, so that a reset to zero or a mix-up of the two counters
        // would show.
        juce::uint16 largestAudio = 11, largestLogic = 12;
        // An unsupported point type answers 0, which differs from the 0xFFFF given when no
        // allocator is installed.
        EXPECT_EQ (c.call (largestAudio, largestLogic), 0) << c.name;
        EXPECT_EQ (largestAudio, 11) << c.name;
        EXPECT_EQ (largestLogic, 12) << c.name;
        EXPECT_TRUE (loggedAt (log, 1, c.line)) << c.name;
    }

    XLogCapture log;
    module->XreleaseIOBuffer (2, 4098);
    // Releasing has no result to check, so the log line is the visible sign of the refusal.
    EXPECT_TRUE (loggedAt (log, 1, "XDSPModuleComponent::XreleaseIOBuffer: Invalid point type!"));
}

TEST (DSPModuleComponent, BufferSlotsWithoutAnInstalledAllocatorAnswerNoneAndLeaveTheCounters)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    // Cleared explicitly, so the result does not depend on what another test has left installed.
    XDSPModuleComponent::XclearIOBufferAllocators();

    XLogCapture log;
    juce::uint16 largestAudio = 0, largestLogic = 0;
    EXPECT_EQ (module->XgetNextIOBuffer (0, largestAudio, largestLogic), 0xFFFF);
    EXPECT_EQ (module->XgetEmptyInputIOBuffer (0, largestAudio, largestLogic), 0xFFFF);
    EXPECT_EQ (module->XgetEmptyOutputIOBuffer (1, largestAudio, largestLogic), 0xFFFF);
    // The 0xFFFF answer must not be taken for a buffer number: as the largest 16-bit value it
    // would push the counter to its limit.
    EXPECT_EQ (largestAudio, 0);
    EXPECT_EQ (largestLogic, 0);
    EXPECT_TRUE (loggedAt (log, 1, "XDSPModuleComponent::XgetEmptyInputIOBuffer: No IO buffer allocator is installed"));
    EXPECT_TRUE (loggedAt (log, 1, "XDSPModuleComponent::XgetEmptyOutputIOBuffer: No IO buffer allocator is installed"));
}

TEST (DSPModuleComponent, ACreatedThirdPartyListHoldsAHundredEntriesOnCompactAndAThousandOnRackModules)
{
    XDSPModuleFixture fixture;

    struct Case { const char* name; int dspType; int maximum; };
    const Case cases[] = { { "compact", 0, 100 }, { "rack", 1, 1000 } };

    for (const auto& c : cases)
    {
        auto* module = fixture.make<XDSPCompilableComponent> (mixer);
        ASSERT_NE (module, nullptr);
        auto element = componentElement (" DSP_TYPE=\"" + juce::String (c.dspType) + "\"");
        // The DSP type has to be loaded before the list is created, because the list's maximum
        // follows from it.
        ASSERT_TRUE (module->XloadXML (*element)) << c.name;

        auto* list = module->XcreateThirdPartyControlList();
        ASSERT_NE (list, nullptr) << c.name;
        EXPECT_EQ (list->getMaximum(), c.maximum) << c.name;
        // The new list already has the module as its parent, with no further call by the test.
        EXPECT_EQ (list->XgetParentObject(), module) << c.name;
    }
}

//==============================================================================
TEST (DSPModuleComponent, SavesItsWholeElementWithTheFrequencyCountAndInvalidOnlyWhenInvalid)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (multiFrequency);
    ASSERT_NE (module, nullptr);

    const auto valid = savedWith (*module, false);
    EXPECT_TRUE (valid.startsWith ("\n<COMPONENT DEF_ID=\"20\"")) << valid;
    EXPECT_TRUE (valid.endsWith ("\n</COMPONENT>")) << valid;
    EXPECT_TRUE (valid.contains (" NUM_FRQ=\"4\"")) << valid;
    // The attribute is written for an invalid module alone, so its absence in a file stands for a
    // valid one.
    EXPECT_FALSE (valid.contains ("INVALID")) << valid;

    module->setValid (false);
    const auto invalid = savedWith (*module, false);
    EXPECT_TRUE (invalid.contains (" NUM_FRQ=\"4\" INVALID=\"TRUE\"")) << invalid;

    // Feeds the saved text to a new module, which starts out valid, so the false below can only
    // come from the loaded attribute.
    auto reloaded = createObjectAs<XDSPCompilableComponent> (multiFrequency, &fixture.schematic);
    auto element = juce::parseXML (invalid);
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (reloaded->XloadXML (*element));
    EXPECT_FALSE (reloaded->isValid());
    EXPECT_EQ (reloaded->getFrequencyCount(), 4);
}

TEST (DSPModuleComponent, WritesCoreMipsAndSevenMemoryValuesEachFollowedByABlank)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);

    module->setCore (2);
    module->setMips (12.3456789);
    module->setMemory (0, 1.0);
    module->setMemory (1, 2.5);
    // Shows the number format: six significant digits, with an exponent once the value needs more.
    // So 1234567 is saved as 1.23457e+06 and 12.3456789 as 12.3457, which means precision is lost
    // on saving.
    module->setMemory (6, 1234567.0);

    const auto saved = savedAttributes (*module);
    // The blank before the closing quote belongs to the format, as each of the seven numbers is
    // followed by one, the last included.
    EXPECT_TRUE (saved.contains (" CORE=\"2\" MIPS=\"12.3457\" Memory=\"1 2.5 0 0 0 0 1.23457e+06 \"")) << saved;
}

TEST (DSPModuleComponent, AMemoryOfThreeNumbersLeavesTheOtherFourAtZero)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    // Slot 5 is filled beforehand and the text below stops after slot 2. A load that merely
    // skipped the missing numbers would leave the 99 in place.
    module->setMemory (5, 99.0);

    // A tab and a line break separate the numbers here, so the reader has to accept both, besides
    // the blank used for saving.
    auto element = componentElement (" CORE=\"1\" MIPS=\"3.5\" Memory=\"7\t8\n9\"");
    ASSERT_TRUE (module->XloadXMLAttribute (*element));

    EXPECT_EQ (module->XgetCoreNumber(), 1);
    EXPECT_DOUBLE_EQ (module->getMips(), 3.5);
    const std::array<double, 7> expected { 7.0, 8.0, 9.0, 0.0, 0.0, 0.0, 0.0 };
    EXPECT_EQ (module->getMemory(), expected);
}

TEST (DSPModuleComponent, EditingAttributesWriteGraphSettingsOnlyWhenTheyDifferFromTheDefaults)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);

    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (module->XgetEditingAttributes());
    ASSERT_NE (attributes, nullptr);
    // A second request must return the same object, since settings made through the first pointer
    // would otherwise be lost.
    EXPECT_EQ (module->XgetEditingAttributes(), attributes) << "made once";
    EXPECT_EQ (savedAttributes (*attributes), " DEF_ID=\"231002\"");

    attributes->setGraphRange (-20.0, 40.0);
    attributes->setShowPhase (1);
    // The maximum of 40 equals the default, so setting it leaves no attribute behind; the minimum
    // moved from -40 to -20 and is written.
    EXPECT_EQ (savedAttributes (*attributes), " DEF_ID=\"231002\" GARPH_MIN=\"-20\" GRAPH_SHOW_PHASE=\"1\"");

    XDSPComponentEditingAttributes reloaded;
    auto element = juce::parseXML ("<EDIT_ATTR GRAPH_MAX=\"12.5\" GRAPH_SHOW_MAG=\"1\"/>");
    ASSERT_TRUE (reloaded.XloadXMLAttribute (*element));
    EXPECT_DOUBLE_EQ (reloaded.getGraphMaximum(), 12.5);
    // Settings that the element leaves out keep their defaults, here a minimum of -40 and a hidden
    // phase.
    EXPECT_DOUBLE_EQ (reloaded.getGraphMinimum(), -40.0);
    EXPECT_EQ (reloaded.getShowMagnitude(), 1);
    EXPECT_EQ (reloaded.getShowPhase(), 0);
}

TEST (DSPModuleComponent, CostRowsAreReadOnly)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    module->setCore (1);
    module->setMemory (3, 4.0);

    XObjectPropertyTable table;
    ASSERT_TRUE (module->XfillPropertyList (table, true, true));

    for (int row = 60; row <= 68; ++row)
    {
        ASSERT_TRUE (table.XgetEntry (row)->XhasValue()) << row;
        EXPECT_TRUE (table.XgetEntry (row)->XisReadOnly()) << row;
    }

    // The core is stored from 0 and shown from 1, so the stored 1 appears as 2.
    EXPECT_EQ ((int) table.XgetEntry (60)->XgetValue(), 2) << "the core is shown from 1";
    // Row 65 shows memory slot 3, the one slot that was set above.
    EXPECT_DOUBLE_EQ ((double) table.XgetEntry (65)->XgetValue(), 4.0);
    // Row 10 stays editable in the same table, so the read-only state belongs to the cost rows and
    // not to the table as a whole.
    EXPECT_FALSE (table.XgetEntry (10)->XisReadOnly());
}

TEST (DSPModuleComponent, ChangingTheFrequencyRowRegeneratesTheValueKeysAndTellsTheModuleListeners)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (multiFrequency);
    ASSERT_NE (module, nullptr);
    // The values have to exist before the count changes, so that the test can compare the keys
    // before and after.
    module->xreGenerateCurrentValueList (true, false, 0);
    ASSERT_NE (module->getCurrentValues(), nullptr);

    // The third part of the key is the zero-based band. With 4 frequencies the bands run from 0 to
    // 3, so key 3 exists and key 7 does not; with 8 frequencies key 7 appears.
    const auto bandKey = [] (int aux) { return XModulePresetValue::makeKey (2, 255, (juce::uint8) aux, 0); };
    EXPECT_TRUE (module->getCurrentValues()->XhasValueByKey (bandKey (3)));
    EXPECT_FALSE (module->getCurrentValues()->XhasValueByKey (bandKey (7)));

    XObjectPropertyTable table;
    ASSERT_TRUE (module->XfillPropertyList (table, true, true));
    ASSERT_TRUE (table.XgetEntry (12)->XhasValue());
    EXPECT_EQ ((int) table.XgetEntry (12)->XgetValue(), 4);
    EXPECT_EQ (table.XgetEntry (12)->XgetChoiceTexts().joinIntoString (","), "4,8,16");

    RebuildCounter listener;
    module->XaddModuleListener (&listener);
    module->XaddCurrentValueListener (&listener);

    // Setting the row does the whole job in one call: it stores the count, rebuilds the value
    // list, notifies the module listeners and marks the module as modified.
    ASSERT_TRUE (module->XsetPropertyValue (12, 8));
    EXPECT_EQ (module->getFrequencyCount(), 8);
    EXPECT_TRUE (module->getCurrentValues()->XhasValueByKey (bandKey (7)));
    ASSERT_EQ (listener.rebuilt.size(), 1);
    EXPECT_EQ (listener.rebuilt.getFirst(), module);
    EXPECT_TRUE (listener.counts.isEmpty()) << "row 12 tells only the module listeners";
    EXPECT_TRUE (module->XisModified());

    module->XremoveModuleListener (&listener);
    module->XremoveCurrentValueListener (&listener);
    // Row 13 is no frequency row of this module, and the call reports that by returning false.
    EXPECT_FALSE (module->XsetPropertyValue (13, 8));
}

TEST (DSPModuleComponent, TheFrequencyCountTakesTheRowsItsDefinitionNames)
{
    XDSPModuleFixture fixture;
    XFakeTextLookup texts;

    struct Case { const char* name; int typeID; int row; int count; std::vector<int> absentRows; };
    // The same count sits in a different row depending on the module: 12 in general, 167 for the
    // band module, 176 for the coefficient loader. The last column lists rows that must stay
    // empty, so a count showing up in another module's row is noticed. A row of -1 means that no
    // frequency row is expected.
    const Case cases[] =
    {
        { "any multi-frequency module", multiFrequency, 12, 4, { 167, 176, 177, 178 } },
        { "the band module", bandModule, 167, 10, { 12, 176 } },
        { "the coefficient loader", coefficientLoader, 176, 2, { 12, 167 } },
        { "a single-frequency module", mixer, -1, 0, { 12, 167, 176, 177, 178 } },
    };

    for (const auto& c : cases)
    {
        auto* module = fixture.make<XDSPCompilableComponent> (c.typeID);
        ASSERT_NE (module, nullptr) << c.name;

        XObjectPropertyTable table;
        ASSERT_TRUE (module->XfillPropertyList (table, true, true)) << c.name;

        if (c.row > 0)
        {
            ASSERT_TRUE (table.XgetEntry (c.row)->XhasValue()) << c.name;
            EXPECT_EQ ((int) table.XgetEntry (c.row)->XgetValue(), c.count) << c.name;
            EXPECT_FALSE (table.XgetEntry (c.row)->XisReadOnly()) << c.name;
        }

        for (auto row : c.absentRows)
            EXPECT_FALSE (table.XgetEntry (row)->XhasValue()) << c.name << " row " << row;
    }
}

TEST (DSPModuleComponent, TheCoefficientLoaderShowsItsBlockSizeAndTellsTheValueListenersOfANewCount)
{
    XDSPModuleFixture fixture;
    XFakeTextLookup texts;
    auto* module = fixture.make<XDSPCompilableComponent> (coefficientLoader);
    ASSERT_NE (module, nullptr);
    module->xreGenerateCurrentValueList (true, false, 0);
    // The block has 12 bytes, which row 178 shows as 12 / 4 = 3 words.
    ASSERT_TRUE (module->XsetModuleDataBlock (juce::MemoryBlock (12)));

    XObjectPropertyTable table;
    ASSERT_TRUE (module->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (177)->XgetValue().toString(), "GUI row 846");
    EXPECT_EQ ((int) table.XgetEntry (178)->XgetValue(), 3) << "32-bit words in the block";
    EXPECT_TRUE (table.XgetEntry (178)->XisReadOnly());

    RebuildCounter listener;
    module->XaddModuleListener (&listener);
    module->XaddCurrentValueListener (&listener);
    // Row 176 notifies both kinds of listener, unlike row 12, which leaves the current value
    // listeners alone.
    ASSERT_TRUE (module->XsetPropertyValue (176, 5));
    EXPECT_EQ (module->getFrequencyCount(), 5);
    EXPECT_EQ (listener.rebuilt.size(), 1);
    // This constructor makes an array holding the single element 5, not five elements, so exactly
    // one notification with the new count is expected.
    EXPECT_EQ (listener.counts, juce::Array<int> (5));
    module->XremoveModuleListener (&listener);
    module->XremoveCurrentValueListener (&listener);
}

TEST (DSPModuleComponent, ACloneCopiesValidityFrequencyAndCost)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (multiFrequency);
    ASSERT_NE (module, nullptr);
    // The values set from here on differ from those of a new module, which is valid and has 4
    // frequencies, so finding them in the copy proves that they were transferred.
    module->setValid (false);
    ASSERT_TRUE (module->XsetPropertyValue (12, 16));
    module->setCore (3);
    module->setMips (2.5);
    module->setMemory (2, 9.0);

    auto copy = createObjectAs<XDSPCompilableComponent> (multiFrequency, &fixture.schematic);
    ASSERT_NE (copy, nullptr);
    module->XobjectClone (*copy, true);
    EXPECT_FALSE (copy->isValid());
    EXPECT_EQ (copy->getFrequencyCount(), 16);
    EXPECT_EQ (copy->XgetCoreNumber(), 3);
    EXPECT_DOUBLE_EQ (copy->getMips(), 2.5);
    EXPECT_EQ (copy->getMemory(), module->getMemory());

    XLogCapture log;
    // A preset is no DSP module, so cloning into it must end in a logged error instead of a copy.
    XModulePreset notAModule;
    module->XobjectClone (notAModule, true);
    EXPECT_TRUE (loggedAt (log, 1, "XDSPModuleComponent::XobjectClone: Invalid object type!"));
}

TEST (DSPModuleComponent, ALoadFailsWhenItsThirdPartyListCannotBeMade)
{
    XDSPModuleFixture fixture;
    // While this object lives, the class name of the list creates a preset instead. The load then
    // receives an object of the wrong type, which is how the failure is provoked.
    XScopedClassRegistration wrongClass { "XDSP3rdPartyControlList", makePlainCreator<XModulePreset>() };
    auto module = createObjectAs<XDSPCompilableComponent> (mixer, &fixture.schematic);
    ASSERT_NE (module, nullptr);

    XLogCapture log;
    auto element = componentElement ("", "<DSP_3RDPARTY_LIST/>");
    EXPECT_FALSE (module->XloadXML (*element));
    EXPECT_TRUE (loggedAt (log, 1, "XDSPModuleComponent->XloadXML: Error loading 3rd Party Config data!"));
    // The wrongly typed object is not kept: after the failed load the module still reports no
    // list.
    EXPECT_EQ (module->getThirdPartyControlList(), nullptr);
}

//==============================================================================
TEST (ModulePointLabels, AnOutputNumberOutsideThePointsChangesNothingAndSendsNoMessage)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    // Setting the input channels to 4 gives the mixer four outputs as well, so valid point numbers
    // run from 0 to 3.
    ASSERT_TRUE (module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 4));
    ASSERT_EQ (module->getOutputCount(), 4);
    dispatchPendingMessages();

    XChangeCounter changes;
    module->addChangeListener (&changes);

    // 5 lies well outside and 4 is the first number past the end, which catches a bounds check
    // that is off by one. The -1 below covers the lower end on the input side.
    module->XsetOutputPointLabel (5, "Far");
    module->XsetOutputPointLabel (4, "Far");
    module->XsetInputPointLabel (-1, "Far");
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);

    for (auto* point : module->getOutputPoints())
        EXPECT_TRUE (point->getLabel().isEmpty());

    module->removeChangeListener (&changes);
}

TEST (ModulePointLabels, ALabelOfBlanksIsStoredEmptyAndTheModuleStillSendsItsMessage)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    ASSERT_TRUE (module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 4));
    // An old label is needed here, since on an unlabelled point an ignored call would also leave
    // an empty string.
    module->XgetOutputPoint (3)->xsetLabel ("Old");
    module->XsetInputPointLabel (1, "Left");
    // The setup above may have queued messages of its own. They are delivered now, before the
    // counter is attached.
    dispatchPendingMessages();

    XChangeCounter changes;
    module->addChangeListener (&changes);
    module->XsetOutputPointLabel (3, "   ");
    dispatchPendingMessages();

    // Three blanks are stored as an empty string, so blanks are a way to clear a label, and the
    // change is still announced once.
    EXPECT_EQ (module->XgetOutputPoint (3)->getLabel(), "");
    EXPECT_EQ (module->XgetInputPoint (1)->getLabel(), "Left");
    EXPECT_EQ (changes.count, 1);
    module->removeChangeListener (&changes);
}

TEST (ModulePointLabels, SignalSourceIsTheDefinitionFlagOrNinetyNineWithoutADSPDefinition)
{
    XDSPModuleFixture fixture;
    auto* source = fixture.make<XDSPCompilableComponent> (analogInputModule);
    auto* other = fixture.make<XDSPCompilableComponent> (mixer);
    auto* undefined = fixture.make<XDSPCompilableComponent> (1);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (other, nullptr);
    ASSERT_NE (undefined, nullptr);

    EXPECT_EQ (source->XisSignalSource(), 1);
    EXPECT_EQ (other->XisSignalSource(), 0);
    // 99 means that there is no DSP definition to ask. It is not zero, so code that treats the
    // result as a plain yes or no would take such a module for a source; XisSourceModule answers
    // false for it.
    EXPECT_EQ (undefined->XisSignalSource(), 99);
    EXPECT_TRUE (source->XisSourceModule());
    EXPECT_FALSE (undefined->XisSourceModule());
}
