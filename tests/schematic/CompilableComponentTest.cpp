/*
 * Checks how modules are put in order and given IO buffer numbers, and how a module's values,
 * presets and editing attributes are loaded, saved and cloned. The ordering tests build a small
 * graph in a fixture, reset the modules, and call XcompileObject on the starting ones; the hop
 * counts then spread along the links. Buffer numbers come after that, module by module in hop
 * order, because a module gives its sources' buffers back once it has been assigned. The numbers
 * come from allocators outside the modules, so a test that hands them out keeps an
 * XScopedRackAllocators alive meanwhile. The later tests load modules from XML text and compare
 * what they hold or write.
 */
#include "XSchematicTestObjects.h"

#include "XLogCapture.h"

#include <gtest/gtest.h>

using namespace TestDSPModules;

namespace
{
    /** The buffer numbers of a module's compilable points in list order. */
    juce::Array<int> inputBuffers (XConnectivityComponent& module)
    {
        juce::Array<int> numbers;

        for (int i = 0; i < module.getInputCount(); ++i)
            numbers.add (inputOf (module, i)->getIOBuffer());

        return numbers;
    }

    // The same for the output points. A point without a buffer shows up as 0xFFFF.
    juce::Array<int> outputBuffers (XConnectivityComponent& module)
    {
        juce::Array<int> numbers;

        for (int i = 0; i < module.getOutputCount(); ++i)
            numbers.add (outputOf (module, i)->getIOBuffer());

        return numbers;
    }

    // Sets the ready flag by hand, since a module that is not ready only logs and keeps its
    // 0xFFFF. Both counters are references, so calling this for one module after another with the
    // same pair carries the largest numbers along.
    void assign (XCompilableComponent& module, juce::uint16& audio, juce::uint16& logic)
    {
        module.setReadyForAssignment (true);
        module.XassignIOBuffer (audio, logic);
    }
}

//==============================================================================
TEST (CompilableComponent, SourcesAndModulesWithoutInputsComeFirst)
{
    // The arguments after the kind are the numbers of input and output points. The graph is feeder
    // to sourceWithInput, with the third module left without links.
    XCompileFixture fixture;
    auto* feeder = fixture.add (relay, 0, 1);
    auto* sourceWithInput = fixture.add (source, 1, 1);
    auto* unconnected = fixture.add (relay, 2, 1);
    ASSERT_NE (XCompileFixture::connect (*feeder, 0, *sourceWithInput, 0), nullptr);

    for (auto* module : { feeder, sourceWithInput, unconnected })
        ASSERT_TRUE (module->resetForCompile());

    EXPECT_TRUE (feeder->isReady()) << "a module without input points is ready at once";
    // Being ready and having no connected input are separate answers: this module has two input
    // points, so the reset does not make it ready, yet neither is linked, so it may still start
    // the order.
    EXPECT_FALSE (unconnected->isReady());
    EXPECT_TRUE (unconnected->XhasNoConnectedInput());
    EXPECT_FALSE (sourceWithInput->XhasNoConnectedInput());

    // The feeder is left out on purpose. The source must get hop count 1 although the module
    // linked to its input still stands at -1.
    EXPECT_TRUE (sourceWithInput->XcompileObject());
    EXPECT_TRUE (unconnected->XcompileObject());

    EXPECT_EQ (sourceWithInput->getHopCount(), 1) << "a source whatever its inputs";
    EXPECT_EQ (unconnected->getHopCount(), 1) << "unconnected inputs do not count";
    // Ordering follows links downstream only, so compiling the source has not touched the module
    // that feeds it.
    EXPECT_EQ (feeder->getHopCount(), -1) << "nothing started it";

    // Succeeds because its one destination has been ordered already, and that destination keeps
    // its own hop count.
    EXPECT_TRUE (feeder->XcompileObject());
    EXPECT_EQ (feeder->getHopCount(), 1);
    EXPECT_TRUE (feeder->isCompiled());
}

TEST (CompilableComponent, AModuleFedByChainsOfLengthOneAndThreeComesFourth)
{
    // Two ways lead from start to end: output 0 goes straight there, output 1 goes through first
    // and second. The end has to wait for the longer one.
    XCompileFixture fixture;
    auto* start = fixture.add (source, 0, 2);
    auto* first = fixture.add (relay, 1, 1);
    auto* second = fixture.add (relay, 1, 1);
    auto* end = fixture.add (relay, 2, 0);

    // The short chain is linked first: the end is tried before the long one reaches it.
    ASSERT_NE (XCompileFixture::connect (*start, 0, *end, 0), nullptr);
    // Output 1 carries the long chain. Points are worked through in order, so output 0 meets the
    // end while its input 1 still has no hop count.
    ASSERT_NE (XCompileFixture::connect (*start, 1, *first, 0), nullptr);
    ASSERT_NE (XCompileFixture::connect (*first, 0, *second, 0), nullptr);
    ASSERT_NE (XCompileFixture::connect (*second, 0, *end, 1), nullptr);

    for (auto* module : { start, first, second, end })
        module->resetForCompile();

    // One call orders the whole graph and still returns false. Output 0 found the end waiting and
    // stays unvisited; output 1 then ran through first and second and ordered the end. The result
    // of output 0 is not corrected afterwards, so the caller has to take another step.
    EXPECT_FALSE (start->XcompileObject()) << "the short chain's step found the end waiting";
    EXPECT_FALSE (outputOf (*start, 0)->isVisited());
    EXPECT_TRUE (outputOf (*start, 1)->isVisited());

    EXPECT_EQ (start->getHopCount(), 1);
    EXPECT_EQ (first->getHopCount(), 2);
    EXPECT_EQ (second->getHopCount(), 3);
    EXPECT_EQ (end->getHopCount(), 4);
    EXPECT_TRUE (end->isCompiled()) << "reached through the long chain";
    // An input holds the hop count of the module that feeds it, here 1 from start and 3 from
    // second. The end takes the largest plus one: 3 + 1 = 4.
    EXPECT_EQ (inputOf (*end, 0)->getHopCount(), 1);
    EXPECT_EQ (inputOf (*end, 1)->getHopCount(), 3);

    // Cleared so that only the second step is counted. If the ordered end were worked out again,
    // the counter would rise.
    end->sourceQuestions = 0;
    EXPECT_TRUE (start->XcompileObject()) << "the next step finds every destination ordered";
    EXPECT_EQ (end->sourceQuestions, 0) << "an ordered module answers at once";
    EXPECT_EQ (end->getHopCount(), 4);
}

TEST (CompilableComponent, ModulesFeedingEachOtherAreNeverOrderedNorAssigned)
{
    // Each module waits for the other. Neither is a source and both have a connected input, so
    // nothing can give the first hop count.
    XCompileFixture fixture;
    auto* a = fixture.add (relay, 1, 1);
    auto* b = fixture.add (relay, 1, 1);
    ASSERT_NE (XCompileFixture::connect (*a, 0, *b, 0), nullptr);
    ASSERT_NE (XCompileFixture::connect (*b, 0, *a, 0), nullptr);

    // Both objects must exist before the compile: the allocators serve the assignment, and the
    // capture sees only what is logged while it lives.
    XScopedRackAllocators allocators;
    XLogCapture log;
    fixture.compile();

    for (auto* module : { a, b })
    {
        // Even a direct call cannot break the circle, because the input's hop count is still -1.
        EXPECT_FALSE (module->XcompileObject());
        EXPECT_FALSE (module->isReady());
        EXPECT_FALSE (module->isCompiled());
        EXPECT_EQ (module->getHopCount(), -1);

        // The ready flag is not forced here, unlike in assign(), so the call has to refuse and
        // leave the output at 0xFFFF.
        juce::uint16 audio = 0, logic = 0;
        module->XassignIOBuffer (audio, logic);
        EXPECT_EQ (outputOf (*module, 0)->getIOBuffer(), 0xFFFF);
    }

    EXPECT_TRUE (loggedAt (log, 1, "XCompilableComponent::XassignIOBuffer: Module not ready for assignment"));
}

TEST (CompilableComponent, AnInputIndexOutsideTheModuleOrAnUnconnectedInputOnlyLogs)
{
    // Two input points without links: 0 and 1 are valid indexes, and 2 is the first one past the
    // end.
    XCompileFixture fixture;
    auto* module = fixture.add (relay, 2, 0);

    struct Case
    {
        const char* name;
        int index;
        bool hop;
        const char* message;
    };

    // An index out of range and a valid index without a link give different messages, and both
    // setters make that distinction.
    const Case cases[] =
    {
        { "hop, index = count", 2, true, "XCompilableComponent::XsetComponentInputHopCount: Invalid Input point index!" },
        { "hop, negative index", -1, true, "XCompilableComponent::XsetComponentInputHopCount: Invalid Input point index!" },
        { "hop, unconnected", 1, true,
          "XCompilableComponent::XsetComponentInputHopCount: Invalid Input point or non connected input point!" },
        { "buffer, index = count", 2, false,
          "XCompilableComponent::XsetComponentInputIOBuffer: Invalid Input point index!" },
        { "buffer, unconnected", 0, false,
          "XCompilableComponent::XsetComponentInputIOBuffer: Invalid Input point or non connected input point!" },
    };

    for (const auto& c : cases)
    {
        // A new capture for each case, so that a message logged by an earlier case cannot satisfy
        // this one.
        XLogCapture log;

        if (c.hop)
            module->XsetComponentInputHopCount (c.index, 5);
        else
            module->XsetComponentInputIOBuffer (c.index, 5);

        EXPECT_TRUE (loggedAt (log, 1, c.message)) << c.name;
        // Both points are checked each time, whichever index was used: the 5 must not land on a
        // neighbouring point either.
        EXPECT_EQ (inputOf (*module, 0)->getHopCount(), -1) << c.name;
        EXPECT_EQ (inputOf (*module, 1)->getHopCount(), -1) << c.name;
        EXPECT_EQ (inputOf (*module, 0)->getIOBuffer(), 0xFFFF) << c.name;
        EXPECT_EQ (inputOf (*module, 1)->getIOBuffer(), 0xFFFF) << c.name;
    }
}

TEST (CompilableComponent, ABufferReadByThreeModulesReturnsWhenTheThirdIsAssigned)
{
    // One output of start feeds a, b and c, each of these feeds its own input of mix, and mix
    // feeds end. The module idle has no links at all.
    XCompileFixture fixture;
    auto* start = fixture.add (source, 0, 1);
    auto* a = fixture.add (relay, 1, 1);
    auto* b = fixture.add (relay, 1, 1);
    auto* c = fixture.add (relay, 1, 1);
    auto* mix = fixture.add (relay, 3, 1);
    auto* end = fixture.add (relay, 1, 0);
    auto* idle = fixture.add (relay, 1, 1);

    // Input index of mix, raised once per reader: a goes to input 0, b to 1 and c to 2.
    int i = 0;

    for (auto* reader : { a, b, c })
    {
        ASSERT_NE (XCompileFixture::connect (*start, 0, *reader, 0), nullptr);
        ASSERT_NE (XCompileFixture::connect (*reader, 0, *mix, i++), nullptr);
    }

    ASSERT_NE (XCompileFixture::connect (*mix, 0, *end, 0), nullptr);

    XScopedRackAllocators allocators;
    const juce::Array<XTestCompilableModule*> modules { start, a, b, c, mix, end, idle };

    for (auto* module : modules)
        module->resetForCompile();

    // Only the two modules that can start the order are called. The other five get their hop
    // counts through the links from start.
    for (auto* module : { start, idle })
        module->XcompileObject();

    // Start has 1, its readers 1 + 1 = 2, mix 2 + 1 = 3 and end 3 + 1 = 4. The unlinked module
    // counts from 1 as well.
    EXPECT_EQ (juce::Array<int> ({ start->getHopCount(), a->getHopCount(), b->getHopCount(), c->getHopCount(),
                                   mix->getHopCount(), end->getHopCount(), idle->getHopCount() }),
               juce::Array<int> ({ 1, 2, 2, 2, 3, 4, 1 }));

    // From here on modules are assigned in hop order with one shared pair of counters. The order
    // matters: a number is given back when its last reader is assigned, and a module assigned
    // later may then receive it.
    juce::uint16 audio = 0, logic = 0;
    assign (*start, audio, logic);
    assign (*idle, audio, logic);
    // 4098 is the first general number. 4096 and 4097 are kept for unconnected inputs and outputs,
    // so idle uses up no general number.
    EXPECT_EQ (outputBuffers (*start), juce::Array<int> ({ 4098 }));
    EXPECT_EQ (inputBuffers (*idle), juce::Array<int> ({ 4096 })) << "an unconnected input: the empty input";
    EXPECT_EQ (outputBuffers (*idle), juce::Array<int> ({ 4097 })) << "an unconnected output: the empty output";

    // These two take 4099 and 4100 for their outputs.
    assign (*a, audio, logic);
    assign (*b, audio, logic);
    EXPECT_TRUE (start->releasedBuffers.isEmpty()) << "the third reader is still to come";
    EXPECT_FALSE (outputOf (*start, 0)->XisReleased());

    // The third reader gets its own output number before start's buffer goes back. If the release
    // came first, c would receive 4098 and write into the buffer it reads from.
    assign (*c, audio, logic);
    EXPECT_EQ (outputBuffers (*c), juce::Array<int> ({ 4101 })) << "4098 was still held";
    EXPECT_EQ (start->releasedBuffers, juce::Array<juce::uint16> ({ 4098 }));
    EXPECT_TRUE (outputOf (*start, 0)->XisReleased());
    EXPECT_TRUE (start->areBuffersReleased());

    // Now 4098 is free, while 4099 to 4101 are still held as inputs of this very module. Its
    // output therefore gets 4098 and clashes with none of them.
    assign (*mix, audio, logic);
    EXPECT_EQ (outputBuffers (*mix), juce::Array<int> ({ 4098 })) << "the lowest free number again";
    EXPECT_EQ (inputBuffers (*mix), juce::Array<int> ({ 4099, 4100, 4101 }));

    // The end has no outputs, but it is the only reader of mix's buffer, so assigning it is what
    // returns 4098.
    assign (*end, audio, logic);
    EXPECT_EQ (inputBuffers (*end), juce::Array<int> ({ 4098 }));

    // Checks the rule for the whole graph: no module may write to a number it also reads.
    for (auto* module : modules)
    {
        for (auto number : outputBuffers (*module))
            EXPECT_FALSE (inputBuffers (*module).contains (number)) << "module " << module->XgetComponentID();

        // The two empty numbers are not owned by a single module. Once released they could be
        // handed out as ordinary buffers while unconnected points still refer to them.
        EXPECT_FALSE (module->releasedBuffers.contains (4096));
        EXPECT_FALSE (module->releasedBuffers.contains (4097));
    }

    // A high-water mark, not the last number given: mix got 4098 after c had got 4101, and the
    // counter stays at 4101. No logic buffer was given out, so the other one stays 0.
    EXPECT_EQ (audio, 4101) << "the largest audio number given out";
    EXPECT_EQ (logic, 0);
    // 4098 to 4101 are all back by now, and the lowest free number is given first.
    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), 4098) << "every general number came back";
}

TEST (CompilableComponent, TheLoopCheckFindsTheModuleDownstreamOnce)
{
    XCompileFixture fixture;
    auto* a = fixture.add (relay, 1, 1);
    auto* b = fixture.add (relay, 1, 1);
    auto* other = fixture.add (relay, 1, 1);
    ASSERT_NE (XCompileFixture::connect (*a, 0, *b, 0), nullptr);

    // The last argument is a stamp that marks visited modules. A module already carrying it
    // answers true without looking further, so each new question needs a stamp of its own; that is
    // why the calls below count up.
    EXPECT_FALSE (a->XisLoopFree (a, 0, 1)) << "the module itself";
    EXPECT_TRUE (a->XisLoopFree (a, 0, 1)) << "already visited with this stamp";

    EXPECT_FALSE (a->XisLoopFree (b, 0, 2)) << "b lies downstream: a link from b into a closes a loop";
    // The search follows outputs only. Module b has nothing behind it, so it does not find a,
    // although a feeds it.
    EXPECT_TRUE (b->XisLoopFree (a, 0, 3));
    EXPECT_TRUE (a->XisLoopFree (other, 0, 4));

    // Through the point, as the canvas asks.
    EXPECT_FALSE (a->XgetInputPoint (0)->XisLoopFree (b, 0, 5));
}

//==============================================================================
TEST (CompilableComponent, APresetWithTheCompactCurrentValuesIDBecomesTheCurrentValues)
{
    struct Case
    {
        const char* name;
        int dspType;
        bool current;
    };

    // The same XML is loaded with both DSP types, so the type alone decides what becomes of preset
    // 70.
    const Case cases[] = { { "compact family", 0, true }, { "rack family", 1, false } };

    for (const auto& c : cases)
    {
        XCompileFixture fixture;
        auto* module = fixture.load (relay, "<COMPONENT DSP_TYPE=\"" + juce::String (c.dspType) + "\">"
                                            "<PRESET DEF_ID=\"230000\" ID=\"70\"><DSP_V MT=\"2\" C=\"0\" A=\"0\" P=\"0\" V=\"33\"/>"
                                            "</PRESET></COMPONENT>");
        ASSERT_NE (module, nullptr) << c.name;
        EXPECT_EQ (module->XgetDSPType(), c.dspType) << c.name;

        auto* values = module->getCurrentValues();
        ASSERT_NE (values, nullptr) << c.name;
        // The current values carry ID 1000 in both families. In the compact case the loaded preset
        // therefore gives up its 70, which is why no preset 70 is found below.
        EXPECT_EQ (values->XgetPresetID(), 1000) << c.name;

        juce::var value;
        EXPECT_TRUE (values->XgetValueByKey (key (0, 0, 0), value)) << c.name;
        // The compact module shows the loaded 33. The rack module keeps the 0 of the list it built
        // itself, and its 33 stays in the preset.
        EXPECT_EQ ((int) value, c.current ? 33 : 0) << c.name;
        EXPECT_EQ (module->XhasPreset (70), ! c.current) << c.name;

        if (! c.current)
        {
            EXPECT_EQ (module->getPreset (70)->XgetPresetID(), 70);
            EXPECT_EQ (module->getCurrentValueShape(), (std::array<int, 3> { 1, 1, 1 })) << "built from the definition";
        }
    }
}

TEST (CompilableComponent, APresetIDOutsideTheSlotsFailsTheLoad)
{
    XCompileFixture fixture;
    // Must be in place before the load, since the message is written during it.
    XLogCapture log;
    fixture.load (relay, "<COMPONENT><PRESET DEF_ID=\"230000\" ID=\"250\"/></COMPONENT>", false);
    EXPECT_TRUE (loggedAt (log, 1, "XCompilableComponent->XloadXML: Invalid Preset id:250"));
}

TEST (CompilableComponent, EditingAttributesMustBeOfAnEditingAttributesClass)
{
    struct Case
    {
        const char* name;
        const char* elements;
        bool loads;
        int x;
    };

    // DEF_ID decides which class is created, and only an editing attributes class is accepted.
    // With two valid elements the second replaces the first, so X is 7 and not 5.
    const Case cases[] =
    {
        { "the DSP editing record", "<EDIT_ATTR DEF_ID=\"231002\" X=\"5\"/>", true, 5 },
        { "the last one wins", "<EDIT_ATTR DEF_ID=\"231002\" X=\"5\"/><EDIT_ATTR DEF_ID=\"231002\" X=\"7\"/>", true, 7 },
        { "a module preset", "<EDIT_ATTR DEF_ID=\"230000\" X=\"5\"/>", false, 0 },
        { "a link", "<EDIT_ATTR DEF_ID=\"90001\"/>", false, 0 },
        { "a DSP module", "<EDIT_ATTR DEF_ID=\"5\"/>", false, 0 },
        { "no DEF_ID", "<EDIT_ATTR X=\"5\"/>", false, 0 },
    };

    for (const auto& c : cases)
    {
        XCompileFixture fixture;
        XLogCapture log;
        // The last argument is the expected result of the load. The module is returned after a
        // failed load too, so the test can check that it holds no attributes.
        auto* module = fixture.load (relay, juce::String ("<COMPONENT>") + c.elements + "</COMPONENT>", c.loads);
        ASSERT_NE (module, nullptr) << c.name;

        auto* attributes = module->getHeldEditingAttributes();
        EXPECT_EQ (attributes != nullptr, c.loads) << c.name;
        EXPECT_EQ (loggedAt (log, 1, "XCompilableComponent->XloadXML: Error loading Editing Attriubte!"), ! c.loads)
            << c.name;

        if (attributes != nullptr)
        {
            EXPECT_NE (dynamic_cast<XTestEditingAttributes*> (attributes), nullptr) << c.name;
            EXPECT_EQ (attributes->getX(), c.x) << c.name;
        }
    }
}

TEST (CompilableComponent, TheWithValuesFlagSavesValuesPresetsAndEditingAttributes)
{
    XCompileFixture fixture;
    auto* module = fixture.load (relay, "<COMPONENT DSP_TYPE=\"1\" NUM_IN=\"2\"/>");
    ASSERT_NE (module, nullptr);
    // Preset 3 is filled before preset 1, so the saved order shows whether slots or the order of
    // the calls decide.
    module->XsetCurrentValue (key (1, 0, 0), 12);
    module->XsetPresetValue (3, mt, 0, 0, 0, 30);
    module->XsetPresetValue (1, mt, 1, 0, 0, 10);
    // Created with the module as parent and then moved into it. The local pointer is empty after
    // the move and must not be used again.
    auto attributes = createObjectAs<XTestEditingAttributes> (231002, module);
    attributes->XsetPosition (9, 4);
    module->setEditingAttributes (std::move (attributes));

    // With every flag false the DSP type is still written, but the presets and editing attributes
    // are left out.
    juce::MemoryOutputStream bare;
    ASSERT_TRUE (module->XsaveXML (bare, false, false, false));
    EXPECT_TRUE (bare.toString().contains (" DSP_TYPE=\"1\""));
    EXPECT_FALSE (bare.toString().contains ("<PRESET"));
    EXPECT_FALSE (bare.toString().contains ("<EDIT_ATTR"));

    const auto saved = savedElement (*module);
    const auto current = saved.indexOf ("<PRESET DEF_ID=\"230000\" ID=\"1000\">");
    const auto first = saved.indexOf ("<PRESET DEF_ID=\"230000\" ID=\"1\">");
    const auto third = saved.indexOf ("<PRESET DEF_ID=\"230000\" ID=\"3\">");
    const auto editing = saved.indexOf ("<EDIT_ATTR");
    // The module has two input points, so the last closing tag marks where the points end.
    const auto point = saved.lastIndexOf ("</LA_IN>");
    // A missing part has index -1, which is below the index before it and breaks the chain. The
    // comparison thus proves that each part is there as well as its order.
    EXPECT_TRUE (point >= 0 && point < current && current < first && first < third && third < editing) << saved;

    auto* reloaded = fixture.load (relay, saved);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (savedElement (*reloaded), saved) << "reloaded byte for byte";
    juce::var value;
    EXPECT_TRUE (reloaded->XgetCurrentValue (key (1, 0, 0), value));
    EXPECT_EQ ((int) value, 12);
    EXPECT_EQ (reloaded->getCurrentValueShape(), module->getCurrentValueShape());
}

TEST (CompilableComponent, AClonedModuleCarriesItsOwnCopiesOfTheValues)
{
    XCompileFixture fixture;
    auto* original = fixture.load (parameters, "<COMPONENT DSP_TYPE=\"1\" NUM_IN=\"2\"/>");
    ASSERT_NE (original, nullptr);
    original->setFrequencyCount (3);
    // The list is rebuilt after the frequency count changes and before any value is set, so the 77
    // goes into the list that the clone copies.
    original->xreGenerateCurrentValueList (false, false, 0);
    original->XsetCurrentValue (key (1, 0, perChannel), 77);
    original->XsetPresetValue (1, mt, 0, 0, perChannel, 11);

    // The target starts out different, with one input and a preset in slot 4, so the clone has to
    // replace things and not merely add them.
    auto* copy = fixture.add (parameters, 1, 0);
    copy->XsetPresetValue (4, mt, 0, 0, perChannel, 44);

    original->XobjectClone (*copy, true);

    EXPECT_EQ (copy->XgetDSPType(), 1);
    EXPECT_EQ (copy->getFrequencyCount(), 3);
    EXPECT_EQ (copy->getInputChannels(), 2);
    ASSERT_NE (copy->getCurrentValues(), nullptr);
    // The copy needs its own list with itself as parent. A shared list would let a change in one
    // module show up in the other.
    EXPECT_NE (copy->getCurrentValues(), original->getCurrentValues());
    EXPECT_EQ (copy->getCurrentValues()->XgetParentObject(), copy);
    EXPECT_EQ (copy->getCurrentValues()->XgetPresetID(), 1000);

    // Comparing the saved text covers every value that is written, without going through the keys
    // one by one.
    juce::MemoryOutputStream a, b;
    original->getCurrentValues()->XsaveXML (a, true, false, false);
    copy->getCurrentValues()->XsaveXML (b, true, false, false);
    EXPECT_EQ (a.toString(), b.toString());

    EXPECT_TRUE (copy->XisValueInPreset (1, key (0, 0, perChannel)));
    EXPECT_FALSE (copy->XhasPreset (4)) << "a slot the original leaves empty is emptied";

    // Writes to the copy and reads the original. If both used the same storage, the original would
    // now answer 5.
    copy->XsetCurrentValue (key (1, 0, perChannel), 5);
    juce::var value;
    original->XgetCurrentValue (key (1, 0, perChannel), value);
    EXPECT_EQ ((int) value, 77);
}
