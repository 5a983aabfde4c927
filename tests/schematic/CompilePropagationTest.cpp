/*
 * Checks how compile state travels between points and links: hop counts and buffer numbers go from
 * an output through its links to the inputs they reach, and a reset clears them again. Each output
 * works through its own links and asks every link to deal with its destination. Inputs have no
 * links to pass anything to, so calls meant for the other direction log a message and change
 * nothing. Links or destinations that are not compilable, and modules reached through several
 * links, are covered too.
 */
#include "XSchematicTestObjects.h"

#include "XLogCapture.h"

#include <gtest/gtest.h>

using namespace TestDSPModules;

//==============================================================================
TEST (CompilePropagation, InitialisationResetsPointsAndLinksAfterACompile)
{
    XCompileFixture fixture;
    auto* from = fixture.add (source, 0, 1);
    auto* to = fixture.add (relay, 1, 0);
    auto* link = XCompileFixture::connect (*from, 0, *to, 0);
    ASSERT_NE (link, nullptr);

    // Kept alive for the whole test, because the compile below takes its buffer numbers from these
    // allocators.
    XScopedRackAllocators allocators;
    fixture.compile();

    // The link's reader was assigned, so the buffer went back; make it look in use again.
    outputOf (*from, 0)->XsetIOBuffer (4200);
    // These checks make sure there is something to clear: without them the expectations after the
    // reset could pass on a graph that was never compiled.
    ASSERT_FALSE (link->XisReleased());
    ASSERT_FALSE (outputOf (*from, 0)->XisReleased());
    ASSERT_TRUE (outputOf (*from, 0)->isVisited());
    ASSERT_EQ (inputOf (*to, 0)->getHopCount(), 1);

    // Both directions go back to the same starting state: no buffer (0xFFFF), no hop count (-1),
    // released and not visited.
    for (auto* point : { outputOf (*from, 0), inputOf (*to, 0) })
    {
        EXPECT_TRUE (point->XcompileInitialization());
        EXPECT_EQ (point->getIOBuffer(), 0xFFFF);
        EXPECT_EQ (point->getHopCount(), -1);
        EXPECT_TRUE (point->XisReleased());
        EXPECT_FALSE (point->isVisited());
    }

    // The link is not reset directly; the call on the output point does it.
    EXPECT_TRUE (link->XisReleased());
}

TEST (CompilePropagation, AnOutputWithALinkThatIsNotCompilableFailsItsReset)
{
    XCompileFixture fixture;
    auto* from = fixture.add (relay, 0, 1);
    auto plain = XBaseObject::XcreateObject (XIO::plainLinkTypeID, from->XgetOutputPoint (0));
    auto* link = dynamic_cast<XLink*> (plain.get());
    ASSERT_NE (link, nullptr);
    ASSERT_TRUE (from->XgetOutputPoint (0)->XaddOutputLink (link));
    // The point has taken the link, so the unique_ptr has to let go of it. Otherwise it would
    // delete the link at the end of the test while the point still refers to it.
    plain.release();

    XLogCapture log;
    EXPECT_FALSE (outputOf (*from, 0)->XcompileInitialization());
    EXPECT_TRUE (loggedAt (log, 1, "XCompilableIO::XcompileInitialization: Error initialize link object"));
    // The failure of one point is passed up, so the reset of the whole module fails too.
    EXPECT_FALSE (from->resetForCompile());
}

TEST (CompilePropagation, OperationsOfTheOtherDirectionOnlyLog)
{
    XCompileFixture fixture;
    auto* module = fixture.add (relay, 1, 1);
    auto* in = inputOf (*module, 0);
    auto* out = outputOf (*module, 0);
    // Different starting values, 3 and 4, so that a 9 written to the wrong point is noticed on
    // either side.
    in->XsetInputHopCount (3);
    out->XsetOutputHopCount (4);

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    };

    // Queries in the wrong direction still return something: -1 for the hop count, true for
    // released links and false for another core.
    const Case cases[] =
    {
        { "output hop on an input", [&] { in->XsetOutputHopCount (9); },
          "XCompilableIO::XsetOutputHopCount: Invalid IO point behaviour!" },
        { "input hop on an output", [&] { out->XsetInputHopCount (9); },
          "XCompilableIO::XsetInputHopCount: Invalid IO point behaviour!" },
        { "input hop read on an output", [&] { EXPECT_EQ (out->XgetInputHopCount(), -1); },
          "XCompilableIO::XgetInputHopCount: Invalid IO point behaviour!" },
        { "links released on an input", [&] { EXPECT_TRUE (in->XisAllOutputLinkReleased()); },
          "XCompilableIO::XisAllOutputLinkReleased: Invalid IO point behaviour!" },
        { "other core on an input", [&] { EXPECT_FALSE (in->XisConnectedToDifferentCore (1)); },
          "XCompilableIO::XisConnectedToDifferentCore: Invalid IO point behaviour!" },
    };

    for (const auto& c : cases)
    {
        XLogCapture log;
        c.call();
        EXPECT_TRUE (loggedAt (log, 1, c.message)) << c.name;
        EXPECT_EQ (in->getHopCount(), 3) << c.name;
        EXPECT_EQ (out->getHopCount(), 4) << c.name;
    }

    EXPECT_EQ (in->XgetInputHopCount(), 3);
}

TEST (CompilePropagation, AnOutputWithoutLinksHasEveryLinkReleased)
{
    XCompileFixture fixture;
    auto* module = fixture.add (relay, 1, 1);
    auto* out = outputOf (*module, 0);
    out->XsetIOBuffer (4100);

    // With no links there is nothing left in use, so the answer is true. Asking does not release
    // the point itself, which still holds 4100.
    EXPECT_TRUE (out->XisAllOutputLinkReleased());
    EXPECT_FALSE (out->XisReleased());
    EXPECT_FALSE (out->XisConnectedToDifferentCore (0));
}

TEST (CompilePropagation, BufferNumbersReachTheInputsAndMarkTheLinksInUse)
{
    XCompileFixture fixture;
    auto* from = fixture.add (source, 0, 1);
    auto* a = fixture.add (relay, 1, 0);
    auto* b = fixture.add (relay, 1, 0);
    auto* toA = XCompileFixture::connect (*from, 0, *a, 0);
    auto* toB = XCompileFixture::connect (*from, 0, *b, 0);

    // One call on the output is enough: the number goes to both links and from each link to the
    // input behind it. All of them then count as in use until the readers release them.
    outputOf (*from, 0)->XsetIOBuffer (4321);

    for (auto* link : { toA, toB })
    {
        EXPECT_EQ (link->getIOBuffer(), 4321);
        EXPECT_FALSE (link->XisReleased());
    }

    for (auto* reader : { a, b })
    {
        EXPECT_EQ (inputOf (*reader, 0)->getIOBuffer(), 4321);
        EXPECT_FALSE (inputOf (*reader, 0)->XisReleased());
    }

    EXPECT_FALSE (outputOf (*from, 0)->XisAllOutputLinkReleased());

    // An input touches no links.
    inputOf (*a, 0)->XsetIOBuffer (7);
    // Numbers are passed on by outputs only. The 7 stays on the input, and the link keeps the
    // number its source gave it.
    EXPECT_EQ (toA->getIOBuffer(), 4321);
}

TEST (CompilePropagation, ALinkToAComponentThatIsNotCompilableIsSkippedWithALogLine)
{
    XCompileFixture fixture;
    auto* from = fixture.add (source, 0, 1);
    // A component that can be connected but not compiled, so the link itself is valid and only its
    // far end is unsuitable.
    auto* plain = fixture.container.add (createObjectAs<XTestConnectable> (70000, &fixture.container));
    ASSERT_NE (plain->addPoint (XIO::plainPointTypeID, XIO::input), nullptr);
    auto* link = XCompileFixture::connect (*from, 0, *plain, 0);
    ASSERT_NE (link, nullptr);
    auto* out = outputOf (*from, 0);

    {
        XLogCapture log;
        out->XsetIOBuffer (4500);
        EXPECT_TRUE (loggedAt (log, 1, "XCompilableLink::XsetLinkIOBuffer: Cannot locate destination object"));
        // The link takes the number but does not stay in use. With no reader to release it, it
        // would keep the output from ever seeing all its links released.
        EXPECT_TRUE (link->XisReleased()) << "nothing reads the buffer there";
        EXPECT_EQ (link->getIOBuffer(), 4500);
    }

    {
        XLogCapture log;
        out->XsetOutputHopCount (1);
        EXPECT_TRUE (loggedAt (log, 1, "XCompilableLink::XsetDestInputHopCount: Cannot locate destination object"));
    }

    {
        XLogCapture log;
        juce::Array<juce::uint16> visited;
        // Such a destination counts as done, so it does not hold up the source. Its ID still goes
        // into the visited list.
        EXPECT_TRUE (out->XcompileDestinationObjects (visited));
        EXPECT_TRUE (loggedAt (log, 1, "XCompilableLink::XcompileDestinationObject: Non compilable destionation object"));
        EXPECT_EQ (visited, juce::Array<juce::uint16> ({ plain->XgetComponentID() }));
    }

    // Without a compilable destination the link reports core 0, so only a question from another
    // core gets true.
    EXPECT_FALSE (out->XisConnectedToDifferentCore (0)) << "counted as core 0";
    EXPECT_TRUE (out->XisConnectedToDifferentCore (1));
    EXPECT_EQ (link->XgetDestinationCoreNumber(), 0);
}

TEST (CompilePropagation, ThreeLinksToOneModuleOrderItOnce)
{
    XCompileFixture fixture;
    auto* start = fixture.add (source, 0, 1);
    auto* reader = fixture.add (relay, 4, 0);

    // A pair feeding each other is never ordered, so the reader keeps waiting for its fourth input.
    auto* loopA = fixture.add (relay, 1, 1);
    auto* loopB = fixture.add (relay, 1, 2);
    ASSERT_NE (XCompileFixture::connect (*loopA, 0, *loopB, 0), nullptr);
    ASSERT_NE (XCompileFixture::connect (*loopB, 0, *loopA, 0), nullptr);
    // The reader's fourth input hangs on the pair that is never ordered, which keeps the reader
    // waiting however often start is compiled.
    ASSERT_NE (XCompileFixture::connect (*loopB, 1, *reader, 3), nullptr);

    for (int i = 0; i < 3; ++i)
        ASSERT_NE (XCompileFixture::connect (*start, 0, *reader, i), nullptr);

    for (auto* module : { start, reader, loopA, loopB })
        module->resetForCompile();

    // Cleared after the resets, so that the count covers only the steps below.
    reader->sourceQuestions = 0;

    EXPECT_FALSE (start->XcompileObject()) << "its destination is not ready";
    // The output shares one visited list among its links. The first link enters the reader, and
    // the other two find it there and do not ask again.
    EXPECT_EQ (reader->sourceQuestions, 1) << "ordered once for three links";
    EXPECT_EQ (reader->getHopCount(), -1);
    EXPECT_FALSE (outputOf (*start, 0)->isVisited()) << "tried again at the next step";

    // The list is new for each step, so the reader is asked once more and the count goes from 1 to
    // 2.
    EXPECT_FALSE (start->XcompileObject());
    EXPECT_EQ (reader->sourceQuestions, 2);
}
