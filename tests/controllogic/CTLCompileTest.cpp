/*
 * Exercises the block side of compiling a control schematic: counting blocks and points, ordering
 * blocks by hop, numbering the buffers and giving each block its position. The compile fixture
 * runs these steps in a fixed order, because each uses what the one before left in the blocks.
 * Buffer numbers come from allocators reached through a current pointer, so a test that calls the
 * buffer methods directly has to install them first. The remaining tests check refused point
 * types, a missing or exhausted allocator, saved numbers and a loop that cannot be ordered.
 */
#include "controllogic/XCTLLogicGateComponents.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XCompilableIO.h"
#include "schematic/XCompilableLink.h"

#include "XControlLogicTestObjects.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    /** The control schematic's numbering while it lives: 0 for an unconnected
        input, 1 for an unconnected output, new numbers from 2. */
    struct ScopedControlAllocators
    {
        // The blocks are not handed an allocator; they look up the current one, so it has to be
        // installed before any buffer number is requested.
        ScopedControlAllocators()
        {
            XUniqueAudioIOBufferID::setCurrent (&audio);
            XUniqueLogicIOBufferID::setCurrent (&logic);
        }

        // The body runs before the members are destroyed, so no current pointer is left to a dead
        // allocator. It sets null rather than the earlier value, so these scopes must not be
        // nested.
        ~ScopedControlAllocators()
        {
            XUniqueAudioIOBufferID::setCurrent (nullptr);
            XUniqueLogicIOBufferID::setCurrent (nullptr);
        }

        XUniqueDravikAudioIOBufferID audio { 0 };
        XUniqueDravikLogicIOBufferID logic { 0 };
    };

    /** The real gates and plain blocks for the timer and the UDP client, and
        the block side of a compile as the control schematic drives it. */
    struct CompileFixture : XControlLogicFixture
    {
        XScopedClassRegistration realAnd { "XCTLAND____CComponent", makePlainCreator<XCTLAND____CComponent>() };
        XScopedClassRegistration timers { "XCTLLTIMER_CComponent", makePlainCreator<XCTLCompilableComponent>() };
        XScopedClassRegistration clients { "XCTLBUDPOUTCComponent", makePlainCreator<XCTLCompilableComponent>() };
        XScopedClassRegistration delays { "XCTLLDELAY_CComponent", makePlainCreator<XCTLCompilableComponent>() };

        /** A block of the type with its points built (the given input channels). */
        XCTLCompilableComponent* block (int typeID, int inputs = 0)
        {
            auto* b = add<XCTLCompilableComponent> (typeID, inputs);

            // Without a given input count the points come from the definition. The timer, for
            // instance, then has no inputs and one output.
            if (b != nullptr && inputs == 0)
                b->XreConstructIOPointsFromDefinition();

            return b;
        }

        // Returns false when the output point does not exist or when no compilable link comes
        // back; a cast of a null result is null as well.
        static bool connect (XCTLCompilableComponent& from, int out, XCTLCompilableComponent& to, int in)
        {
            auto* point = from.XgetOutputPoint (out);
            return point != nullptr
                && dynamic_cast<XCompilableLink*> (point->XcreateNewOutputLink (from.XgetComponentID(), out,
                                                                                to.XgetComponentID(), in)) != nullptr;
        }

        /** Counting, hop ordering, signal outputs last, buffers level by level,
            then the compile positions; whether every block was placed. */
        bool compile()
        {
            // Lives for one compile only, so numbering starts afresh each time. The numbers
            // already given stay in the blocks after it is gone.
            ScopedControlAllocators allocators;
            // Keeps the order in which the container holds the blocks, which decides between
            // blocks of equal hop count.
            juce::Array<XCTLCompilableComponent*> blocks;

            for (auto* child : container.children)
                if (auto* b = dynamic_cast<XCTLCompilableComponent*> (child))
                    blocks.add (b);

            // The initialisation adds to these counters, so they must start at zero. Afterwards
            // objects is the number of blocks.
            objects = points = 0;

            for (auto* b : blocks)
                b->XcompileInitialization (objects, points);

            // The hop walk starts at blocks that nothing feeds and follows the links from there. A
            // block that can only be reached from within a loop is not visited and keeps the -1
            // from its initialisation.
            for (auto* b : blocks)
                if (b->XisSourceModule() || b->XhasNoConnectedInput())
                    b->XcompileObject();

            // Must follow the walk, which sets the hop count from the feeding block. The number of
            // blocks is the last hop the placement loop visits, so a signal output ends up behind
            // the others.
            for (auto* b : blocks)
                if (b->XisOutputModule() && ! b->XisSourceModule())
                    b->setHopCount (objects);

            juce::uint16 largestAudio = 0;
            largestLogic = 0;
            order.clear();

            // Hops start at 1, so a block still at -1 never matches. The loop ends early once
            // every block is placed.
            for (int hop = 1; hop <= objects && order.size() < objects; ++hop)
            {
                for (auto* b : blocks)
                {
                    if (b->getHopCount() == hop)
                    {
                        // A block is marked ready before its buffers are assigned. Going up by hop
                        // means that a feeding block has its output number before its reader needs
                        // it.
                        b->setReadyForAssignment (true);
                        order.add (b);
                        b->XassignIOBuffer (largestAudio, largestLogic);
                    }
                }
            }

            // Fewer placed blocks than counted means that some were never reached; no compile
            // positions are given in that case.
            if (order.size() != objects)
                return false;

            // Passed by reference and advanced by each block, so positions run 0, 1, 2 in the
            // order of placement. A failed assignment is recorded as a test failure but does not
            // change the return value.
            juce::uint16 counter = 0;

            for (auto* b : order)
                EXPECT_TRUE (b->XassignCompiledBuffers (counter));

            return true;
        }

        juce::uint16 objects = 0, points = 0, largestLogic = 0;
        juce::Array<XCTLCompilableComponent*> order;
    };

    constexpr int logicTimer = 800105;
    constexpr int udpClient = 800005;
    constexpr int logicDelay = 800104;
}

//==============================================================================
TEST (CTLCompile, InitialisationCountsTheBlockAndItsPoints)
{
    CompileFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 3);
    auto* timer = fixture.block (logicTimer);
    ASSERT_TRUE (gate != nullptr && timer != nullptr);
    ASSERT_EQ (gate->getInputCount(), 3);
    ASSERT_EQ (timer->getInputCount(), 0);

    // Starting above zero shows that the call adds to the counters instead of setting them: 10 + 3
    // + 1 + 1 = 15.
    juce::uint16 objects = 7, points = 10;
    EXPECT_TRUE (gate->XcompileInitialization (objects, points));
    EXPECT_EQ (objects, 8);
    EXPECT_EQ (points, 15) << "3 inputs + 1 output + 1";
    EXPECT_EQ (gate->getHopCount(), -1);
    EXPECT_FALSE (gate->isReady());

    EXPECT_TRUE (timer->XcompileInitialization (objects, points));
    EXPECT_EQ (objects, 9);
    EXPECT_EQ (points, 18) << "no inputs: the output counts twice, + 1";
    EXPECT_TRUE (timer->isReady()) << "a block without inputs is ready at once";

    // The timer adds 3, and 65534 + 3 = 65537, which leaves 1 in 16 bits.
    points = 0xFFFE;
    EXPECT_TRUE (timer->XcompileInitialization (objects, points));
    EXPECT_EQ (points, 1) << "the 16-bit counter wraps";
}

TEST (CTLCompile, InitialisationOfABlockWithoutModuleDefinitionFails)
{
    CompileFixture fixture;
    // Constructed directly rather than added through the fixture, so it has no type to look a
    // definition up by.
    XCTLCompilableComponent orphan;
    juce::uint16 objects = 0, points = 0;

    XLogCapture log;
    EXPECT_FALSE (orphan.XcompileInitialization (objects, points));
    EXPECT_TRUE (log.hasMessage ("XCTLCompilableComponent::XcompileInitialization: Connot obtain module definition!"));
    EXPECT_EQ (objects, 0);
    EXPECT_EQ (points, 0);
}

TEST (CTLCompile, BufferSlotsRefuseOtherPointTypes)
{
    CompileFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 2);
    ASSERT_NE (gate, nullptr);
    ScopedControlAllocators allocators;

    // One call signature serves all four methods; the release returns nothing, so its lambda
    // supplies the 0. The types 20, 0 and 16 all lie outside the accepted 17 to 19.
    struct Case { const char* name; std::function<juce::uint16 (juce::uint16&, juce::uint16&)> call; const char* line; };
    const Case cases[] = {
        { "next",         [&] (auto& a, auto& l) { return gate->XgetNextIOBuffer (20, a, l); },
          "XCTLCompilableComponent::XgetNextIOBuffer: Invalid point type!" },
        { "empty input",  [&] (auto& a, auto& l) { return gate->XgetEmptyInputIOBuffer (0, a, l); },
          "XCTLCompilableComponent::XgetEmptyInputIOBuffer: Invalid point type!" },
        { "empty output", [&] (auto& a, auto& l) { return gate->XgetEmptyOutputIOBuffer (16, a, l); },
          "XCTLCompilableComponent::XgetEmptyOutputIOBuffer: Invalid point type!" },
        { "release",      [&] (auto&, auto&) { gate->XreleaseIOBuffer (20, 5); return (juce::uint16) 0; },
          "XCTLCompilableComponent::XreleaseIOBuffer: Invalid point type!" },
    };

    for (const auto& c : cases)
    {
        XLogCapture log;
        // Nonzero starting values reveal any unwanted write. The returned 0 is also the number of
        // an unconnected input, so it is the log line that identifies a refusal.
        juce::uint16 audio = 3, logic = 4;
        EXPECT_EQ (c.call (audio, logic), 0) << c.name;
        EXPECT_TRUE (log.hasMessage (c.line)) << c.name;
        EXPECT_EQ (audio, 3) << c.name;
        EXPECT_EQ (logic, 4) << c.name;
    }
}

TEST (CTLCompile, BufferSlotsDrawFromTheLogicAllocatorAndNeverHandNumbersBack)
{
    CompileFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 2);
    ASSERT_NE (gate, nullptr);
    ScopedControlAllocators allocators;

    // Logic, numeric and binary points share one number sequence. The logic counter follows the
    // highest number handed out: 1 after the empty output, then 2 and 3.
    juce::uint16 audio = 0, logic = 0;
    EXPECT_EQ (gate->XgetEmptyInputIOBuffer (17, audio, logic), 0);
    EXPECT_EQ (gate->XgetEmptyOutputIOBuffer (18, audio, logic), 1);
    EXPECT_EQ (logic, 1);
    EXPECT_EQ (gate->XgetNextIOBuffer (19, audio, logic), 2);
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audio, logic), 3);
    EXPECT_EQ (logic, 3);
    EXPECT_EQ (audio, 0) << "control logic never touches the audio numbers";

    gate->XreleaseIOBuffer (17, 2);
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audio, logic), 4) << "a released number is not reused";
}

TEST (CTLCompile, ExhaustedOrMissingAllocatorsGiveNoBuffer)
{
    CompileFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 2);
    ASSERT_NE (gate, nullptr);
    juce::uint16 audio = 0, logic = 0;

    {
        // No allocator is installed in this block, and each method must then return 0xFFFF and log
        // its reason.
        XLogCapture log;
        EXPECT_EQ (gate->XgetNextIOBuffer (17, audio, logic), 0xFFFF);
        EXPECT_EQ (gate->XgetEmptyInputIOBuffer (17, audio, logic), 0xFFFF);
        EXPECT_EQ (gate->XgetEmptyOutputIOBuffer (17, audio, logic), 0xFFFF);
        EXPECT_TRUE (log.hasMessage ("XUniqueLogicIOBufferID::XgetNextIOBufferID: No allocator is installed"));
        EXPECT_TRUE (log.hasMessage ("XCTLCompilableComponent::XgetEmptyInputIOBuffer: No IO buffer allocator is installed"));
        EXPECT_TRUE (log.hasMessage ("XCTLCompilableComponent::XgetEmptyOutputIOBuffer: No IO buffer allocator is installed"));
    }

    ScopedControlAllocators allocators;
    juce::uint16 last = 0;

    // Each pass draws the number i, from 2 up to 0xFFF3, the last one available. The next request
    // must fail.
    for (int i = 2; i < 0xFFF4; ++i)
        last = gate->XgetNextIOBuffer (17, audio, logic);

    EXPECT_EQ (last, 0xFFF3);

    // Capturing starts only here, so the message can come from the failing request alone.
    XLogCapture log;
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audio, logic), 0xFFFF);
    EXPECT_TRUE (log.hasMessage ("XUniqueLogicIOBufferID::XgetNextIOBufferID: Object ID exceed maximum count"));
}

TEST (CTLCompile, OneBlockWithAnUnconnectedOutputWritesTheEmptyBuffer)
{
    CompileFixture fixture;
    auto* timer = fixture.block (logicTimer);
    ASSERT_NE (timer, nullptr);

    ASSERT_TRUE (fixture.compile());
    EXPECT_EQ (timer->getHopCount(), 1);
    EXPECT_EQ (timer->getDynamicID(), 0);
    // An output without a link takes the reserved number 1 instead of drawing a new one, so the
    // largest number stays 1.
    EXPECT_EQ (timer->getOutputBuffer (0), 1);
    EXPECT_EQ (fixture.largestLogic, 1) << "MAX_IO_BUF";
}

TEST (CTLCompile, ALinkedPairIsNumberedInOrder)
{
    CompileFixture fixture;
    auto* b = fixture.block (logicDelay, 1);
    auto* a = fixture.block (logicTimer);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    ASSERT_TRUE (CompileFixture::connect (*a, 0, *b, 0));

    ASSERT_TRUE (fixture.compile());
    // The link shares one buffer: 2 is the first number after the two reserved ones, written by a
    // and read by b. The unconnected output of b takes 1, so 2 remains the largest.
    EXPECT_EQ (a->getOutputBuffer (0), 2);
    EXPECT_EQ (b->getInputBuffer (0), 2);
    EXPECT_EQ (b->getOutputBuffer (0), 1);
    EXPECT_EQ (fixture.largestLogic, 2);
    EXPECT_EQ (a->getDynamicID(), 0) << "A feeds B, so it comes first though added second";
    EXPECT_EQ (b->getDynamicID(), 1);

    // The numbers are saved with the block.
    const auto text = savedText (*b, false);
    EXPECT_TRUE (text.contains (" DYNAMIC_ID=\"1\"")) << text;
    EXPECT_TRUE (text.contains (" IN_BUF_0=\"2\" OUT_BUF_0=\"1\"")) << text;
}

TEST (CTLCompile, ASignalOutputIsPlacedLast)
{
    CompileFixture fixture;
    auto* client = fixture.block (udpClient);
    auto* timer = fixture.block (logicTimer);
    // The idle timer raises the block count to 3. With only two blocks, the count and the hop
    // given by the feed would both be 2 and the test could not tell them apart.
    auto* idle = fixture.block (logicTimer);
    ASSERT_TRUE (client != nullptr && timer != nullptr && idle != nullptr);
    ASSERT_TRUE (CompileFixture::connect (*timer, 0, *client, 0));

    // Both timers are placed at hop 1, hop 2 finds no block, and the client follows at hop 3 in
    // position 2.
    ASSERT_TRUE (fixture.compile());
    EXPECT_EQ (client->getHopCount(), 3) << "the number of blocks, not the 2 its feed gives";
    EXPECT_EQ (fixture.order.getLast(), client);
    EXPECT_EQ (client->getDynamicID(), 2);
    EXPECT_EQ (client->getInputBuffer (0), timer->getOutputBuffer (0));
}

TEST (CTLCompile, TwoGatesInALoopAreNeverPlaced)
{
    CompileFixture fixture;
    auto* first = fixture.block (TestBlocks::logicAnd, 2);
    auto* second = fixture.block (TestBlocks::logicAnd, 2);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    ASSERT_TRUE (CompileFixture::connect (*first, 0, *second, 0));
    ASSERT_TRUE (CompileFixture::connect (*second, 0, *first, 0));

    // Each gate has a free second input, but its one connected input is enough to keep it from
    // starting the walk. Neither is reached, so no hop matches and nothing is placed.
    EXPECT_FALSE (fixture.compile());
    EXPECT_TRUE (fixture.order.isEmpty());
    EXPECT_EQ (first->getHopCount(), -1);
    EXPECT_EQ (second->getHopCount(), -1);
}
