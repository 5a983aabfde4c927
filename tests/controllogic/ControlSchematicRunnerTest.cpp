/*
 * Drives small block schematics through ControlSchematicRunner and checks which blocks are called,
 * in what order, and what they report. RunnerFixture puts test blocks into a container and hands
 * them over as a list; the blocks note their runtime calls in a shared log, which calls() reads
 * and empties. Values travel through numbered buffers: a button writes one, and gates and feedback
 * blocks read it and write others. Parameters are set after prepare() or start(), and rounds are
 * then run by hand or, in one test, by the runner's own thread.
 */
#include "controllogic/ControlSchematicRunner.h"

#include "XControlLogicTestObjects.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    /** The reports of every round, as "path=text" lines, round by round. */
    struct ReportLog
    {
        // The returned function keeps a pointer to this log, so a test declares the log before the
        // runner and the log is destroyed last.
        ControlSchematicRunner::ReportCallback callback()
        {
            return [this] (const juce::StringArray& paths, const juce::StringArray& texts)
            {
                // A round may arrive from the runner's thread while the test thread reads, so both
                // sides take the lock.
                const juce::ScopedLock lock (guard);
                juce::StringArray round;

                for (int i = 0; i < paths.size(); ++i)
                    round.add (paths[i] + "=" + texts[i]);

                rounds.add (round.joinIntoString (" "));
                // Signalled after the round is added, so a test woken by it finds that round in
                // get().
                arrived.signal();
            };
        }

        juce::StringArray get() const
        {
            // Hands out a copy made under the lock, which the caller can index without holding it.
            const juce::ScopedLock lock (guard);
            return rounds;
        }

        juce::CriticalSection guard;
        juce::StringArray rounds;
        juce::WaitableEvent arrived;
    };

    struct RunnerFixture : XControlLogicFixture
    {
        XTestLogicSource* button (juce::uint16 componentID, juce::uint16 dynamicID, int outputBuffer)
        {
            // No input count is passed, so add() sets no channel row; the points are built from
            // the definition before the output buffer is set.
            auto* block = add<XTestLogicSource> (TestBlocks::momentaryButton);

            if (block != nullptr)
            {
                block->XreConstructIOPointsFromDefinition();
                block->XsetComponentID (componentID);
                block->setDynamicID (dynamicID);
                block->setOutputBuffer (0, outputBuffer);
            }

            return block;
        }

        XTestFeedbackBlock* feedback (juce::uint16 dynamicID, int inputBuffer, int outputBuffer)
        {
            // One input channel is requested. The component ID is left to the caller, who sets it
            // before prepare() because the block builds its report path when it is initialised.
            auto* block = add<XTestFeedbackBlock> (TestBlocks::logicFeedback, 1);

            if (block != nullptr)
            {
                block->setDynamicID (dynamicID);
                block->setInputBuffer (0, inputBuffer);
                block->setOutputBuffer (0, outputBuffer);
            }

            return block;
        }

        juce::Array<XCTLCompilableComponent*> blocks() const
        {
            juce::Array<XCTLCompilableComponent*> all;

            // The list follows the order of the container, not the dynamic IDs, so ordering the
            // blocks is left to the runner.
            for (auto* child : container.children)
                if (auto* block = dynamic_cast<XCTLCompilableComponent*> (child))
                    all.add (block);

            return all;
        }

        /** The call log since the last look. */
        juce::String calls()
        {
            auto text = controlLogicCallLog().joinIntoString (", ");
            // Emptied on each look, so an expectation covers only the calls since the one before.
            controlLogicCallLog().clear();
            return text;
        }
    };
}

//==============================================================================
TEST (ControlSchematicRunner, RefusesToStartWhenABufferNumberLiesOutsideTheArrays)
{
    struct Case
    {
        const char* name;
        // 0xFFF3 (65523) is the highest maximum accepted. 0xFFF4 is refused although the buffers 1
        // and 2 used with it would fit, so the maximum is checked in its own right.
        int maxIOBuffer;
        int inputBuffer, outputBuffer;
        bool accepted;
    };

    const Case cases[] =
    {
        { "largest allowed",            0xFFF3,   0xFFF3, 1,    true },
        { "numbers up to the maximum",  8,        8,      7,    true },
        { "maximum too large",          0xFFF4,   1,      2,    false },
        { "negative maximum",           -1,       0,      0,    false },
        { "input beyond the maximum",   8,        9,      7,    false },
        { "output beyond the maximum",  8,        1,      9,    false },
        { "negative input",             8,        -3,     7,    false },
    };

    for (const auto& c : cases)
    {
        RunnerFixture fixture;
        // Input 0 stays on buffer 1 and the number under test goes to input 1, so a check that
        // looked only at the first input would miss it.
        auto* gate = fixture.gate (0, { 1, c.inputBuffer }, c.outputBuffer);
        ASSERT_NE (gate, nullptr);
        fixture.calls();

        XLogCapture log (1);
        ControlSchematicRunner runner (fixture.blocks(), c.maxIOBuffer, {});
        const auto result = runner.prepare();

        EXPECT_EQ (result.wasOk(), c.accepted) << c.name << ": " << result.getErrorMessage();
        EXPECT_EQ (runner.isPrepared(), c.accepted) << c.name;

        if (c.accepted)
        {
            EXPECT_EQ (fixture.calls(), "initialise 1") << c.name;
            EXPECT_TRUE (log.getLines().isEmpty()) << c.name;
            continue;
        }

        EXPECT_EQ (fixture.calls(), "") << c.name << ": no block initialised";
        EXPECT_EQ (log.getMessages().size(), 1) << c.name;
        EXPECT_TRUE (log.getMessages()[0].startsWith ("ControlSchematicRunner::prepare: ")) << log.getMessages()[0];
    }
}

TEST (ControlSchematicRunner, ARoundProcessesTheRequiredBlocksInCompileOrderAndPublishesTheirReports)
{
    RunnerFixture fixture;
    // Added in reverse: the runner orders by DYNAMIC_ID.
    auto* last = fixture.gate (3, { 3, 0 }, 4);     // input 1 unconnected
    auto* gate = fixture.gate (2, { 1, 2 }, 3);
    auto* second = fixture.button (11, 1, 2);
    auto* first = fixture.button (10, 0, 1);
    ASSERT_TRUE (last != nullptr && gate != nullptr && first != nullptr && second != nullptr);
    // The blocks build their report paths from the component ID when initialised, so the IDs must
    // be set before prepare().
    last->XsetComponentID (21);
    gate->XsetComponentID (20);

    ReportLog reports;
    ControlSchematicRunner runner (fixture.blocks(), 4, reports.callback());
    ASSERT_TRUE (runner.prepare().wasOk());
    fixture.calls();

    // No button has been set yet, so no buffer becomes valid and the gates have neither an input
    // change nor an output to report.
    runner.runRound();
    EXPECT_EQ (fixture.calls(), "process 10, process 11, process 20, process 21") << "all pending after initialisation";
    EXPECT_TRUE (reports.get().isEmpty()) << "nothing to report, no callback";

    // After the component ID and the 9 come channel 255, aux 0 and parameter 0, the one
    // combination the test button takes as its state.
    ASSERT_TRUE (runner.setParameter ("/CTL/UIMBTN_C/10/9/255/0/0", "1"));
    ASSERT_TRUE (runner.setParameter ("/CTL/UIMBTN_C/11/9/255/0/0", "1"));
    runner.runRound();

    EXPECT_EQ (fixture.calls(), "process 10, process 11, process 20, process 21");
    ASSERT_EQ (reports.get().size(), 1);
    // Both buttons report 1, then gate 20 reports its two inputs and its output at 255/0/1. Gate
    // 21 sees that output through buffer 3 in the same round and reports input 0 only, as its
    // other input is not valid.
    EXPECT_EQ (reports.get()[0], "/CTL/UIMBTN_C/10/9/255/0/0=1 /CTL/UIMBTN_C/11/9/255/0/0=1"
                                 " /CTL/AND____C/20/9/0/0/0=1 /CTL/AND____C/20/9/1/0/0=1 /CTL/AND____C/20/9/255/0/1=1"
                                 " /CTL/AND____C/21/9/0/0/0=1");
    EXPECT_TRUE (runner.isValid (3));
    EXPECT_TRUE ((bool) runner.getValue (3));
    EXPECT_FALSE (runner.isValid (4)) << "an input on buffer 0 is never valid";

    runner.runRound();
    EXPECT_EQ (fixture.calls(), "") << "changed flags cleared, nothing pending: nobody is processed";
    EXPECT_EQ (reports.get().size(), 1);

    ASSERT_TRUE (runner.setParameter ("/CTL/UIMBTN_C/11/9/255/0/0", "0"));
    runner.runRound();
    EXPECT_EQ (fixture.calls(), "process 11, process 20, process 21") << "only what changed and what it feeds";
    // Gate 20 is silent about input 0, whose cached state is still 1. Input 1 falls to 0, the
    // output follows, and gate 21 passes on the change at its input 0.
    EXPECT_EQ (reports.get()[1], "/CTL/UIMBTN_C/11/9/255/0/0=0 /CTL/AND____C/20/9/1/0/0=0"
                                 " /CTL/AND____C/20/9/255/0/1=0 /CTL/AND____C/21/9/0/0/0=0");

    runner.stop();
    EXPECT_EQ (fixture.calls(), "release 10, release 11, release 20, release 21");
}

TEST (ControlSchematicRunner, BufferZeroIsNeverValidEvenWhenABlockWritesIt)
{
    RunnerFixture fixture;
    // The button writes buffer 0 and sets its valid flag during the round, yet the runner must
    // still answer with not valid and a void value.
    auto* button = fixture.button (10, 0, 0);
    ASSERT_NE (button, nullptr);

    ControlSchematicRunner runner (fixture.blocks(), 2, {});
    ASSERT_TRUE (runner.prepare().wasOk());
    ASSERT_TRUE (runner.setParameter ("/CTL/UIMBTN_C/10/9/255/0/0", "1"));
    runner.runRound();

    EXPECT_FALSE (runner.isValid (0));
    EXPECT_TRUE (runner.getValue (0).isVoid());
}

TEST (ControlSchematicRunner, FeedbackBlocksAreProcessedFirstAndCaptureLast)
{
    RunnerFixture fixture;
    auto* button = fixture.button (10, 0, 1);
    // Dynamic ID 1 would place this block after the button. It reads buffer 1 and writes buffer 2,
    // which feeds both inputs of the gate.
    auto* feedback = fixture.feedback (1, 1, 2);
    auto* gate = fixture.gate (2, { 2, 2 }, 3);
    ASSERT_TRUE (button != nullptr && feedback != nullptr && gate != nullptr);
    feedback->XsetComponentID (30);
    gate->XsetComponentID (20);

    ReportLog reports;
    ControlSchematicRunner runner (fixture.blocks(), 3, reports.callback());
    ASSERT_TRUE (runner.prepare().wasOk());
    fixture.calls();

    ASSERT_TRUE (runner.setParameter ("/CTL/UIMBTN_C/10/9/255/0/0", "1"));
    runner.runRound();
    // Block 30 has nothing to emit when processed, so the gate finds buffer 2 invalid. The capture
    // at the end then picks up the 1 that the button wrote to buffer 1 in this round.
    EXPECT_EQ (fixture.calls(), "process 30, process 10, process 20, capture 30");
    EXPECT_FALSE (runner.isValid (2)) << "captured, not yet emitted";
    ASSERT_EQ (reports.get().size(), 1);
    EXPECT_TRUE (reports.get()[0].endsWith ("/CTL/LFB____C/30/9/0/0/0=1")) << reports.get()[0];

    // The button is idle now. Block 30 writes the captured 1 to buffer 2 before the gate runs,
    // which gives 1 on buffer 3.
    runner.runRound();
    EXPECT_EQ (fixture.calls(), "process 30, process 20, capture 30") << "the emitted value reaches the gate in the same round";
    EXPECT_TRUE (runner.isValid (2));
    EXPECT_TRUE ((bool) runner.getValue (3));
}

//==============================================================================
TEST (ControlSchematicRunner, AParameterSetReachesTheBlockItsPathNamesAtTheNextRound)
{
    RunnerFixture fixture;
    auto* target = fixture.gate (0, { 1, 2 }, 3);
    auto* other = fixture.gate (1, { 1, 2 }, 4);
    // Shares component ID 12 with the target but has another module name, so a lookup by ID alone
    // could deliver to the wrong block.
    auto* sameID = fixture.button (12, 2, 5);
    ASSERT_TRUE (target != nullptr && other != nullptr && sameID != nullptr);
    target->XsetComponentID (12);
    other->XsetComponentID (13);

    ControlSchematicRunner runner (fixture.blocks(), 5, {});
    ASSERT_TRUE (runner.prepare().wasOk());

    EXPECT_TRUE (runner.setParameter ("/CTL/AND____C/12/9/255/0/1", "1"));
    EXPECT_TRUE (target->updates.isEmpty()) << "queued for the round";

    runner.runRound();
    EXPECT_EQ (target->updates, juce::StringArray ({ "255/0/1=1" }));
    EXPECT_TRUE (other->updates.isEmpty());
    EXPECT_TRUE (sameID->updates.isEmpty());

    // Covers a wrong prefix, an unknown ID or name, missing and extra parts, and malformed
    // numbers. 256 does not fit the 8-bit channel, and 65548 is 65536 + 12, which would turn into
    // the target's ID 12 if cut to 16 bits.
    const char* refused[] =
    {
        "/DSP/AND____C/12/9/255/0/1",   "/CTL/AND____C/14/9/255/0/1",   "/CTL/OR_____C/12/9/255/0/1",
        "/CTL/AND____C/12/9/256/0/1",   "/CTL/AND____C/12/9/255/0",     "/CTL/AND____C/12/9/255/0/1/2",
        "/CTL/AND____C/-12/9/255/0/1",  "/CTL/AND____C/12/9/ 255/0/1",  "/CTL/AND____C/65548/9/255/0/1",
        "/CTL//12/9/255/0/1",           "/CTL/AND____C/12/9/255/0/1x",  "",
    };

    for (auto path : refused)
        EXPECT_FALSE (runner.setParameter (path, "1")) << path;

    // A further round would deliver a refused set that had been queued after all; the count stays
    // at the one accepted set.
    runner.runRound();
    EXPECT_EQ (target->updates.size(), 1);
}

TEST (ControlSchematicRunner, ARoundIsDueByTheClockOrWhenABlockAsks)
{
    RunnerFixture fixture;
    auto* gate = fixture.gate (0, { 1, 2 }, 3);
    ASSERT_NE (gate, nullptr);

    // The runner reads this variable through the clock function, so it is declared first and
    // outlives the runner.
    juce::uint32 now = 5000;
    ControlSchematicRunner runner (fixture.blocks(), 3, {}, [&now] { return now; });
    EXPECT_FALSE (runner.runRoundIfDue()) << "not prepared";
    ASSERT_TRUE (runner.prepare().wasOk());

    // Blocks still pending from initialisation do not make a round due by themselves. Counted from
    // 5000, the period is not over at 5099 and is over at 5100.
    EXPECT_FALSE (runner.runRoundIfDue());
    now += 99;
    EXPECT_FALSE (runner.runRoundIfDue());
    now += 1;
    EXPECT_TRUE (runner.runRoundIfDue()) << "a period of 100 ms has passed";
    EXPECT_FALSE (runner.runRoundIfDue());

    // The clock stands still from here on, so a round that runs is due to the block's announcement
    // or the waiting set.
    gate->announceReceivedData();
    EXPECT_TRUE (runner.runRoundIfDue()) << "a block received data";
    EXPECT_FALSE (runner.runRoundIfDue());

    ASSERT_TRUE (runner.setParameter ("/CTL/AND____C/1/9/255/0/1", "0"));
    EXPECT_TRUE (runner.runRoundIfDue()) << "a set waits";

    runner.stop();
    gate->announceReceivedData();
    EXPECT_FALSE (runner.runRoundIfDue()) << "no longer a listener, no longer prepared";
}

TEST (ControlSchematicRunner, RunsOnItsOwnThreadUntilStopped)
{
    RunnerFixture fixture;
    auto* button = fixture.button (10, 0, 1);
    // Both inputs share the button's buffer, so a single set is enough to make the output 1.
    auto* gate = fixture.gate (1, { 1, 1 }, 2);
    ASSERT_TRUE (button != nullptr && gate != nullptr);
    gate->XsetComponentID (20);

    ReportLog reports;
    ControlSchematicRunner runner (fixture.blocks(), 2, reports.callback());
    ASSERT_TRUE (runner.start (1000).wasOk());
    EXPECT_FALSE (runner.start (1000).wasOk()) << "already running";

    ASSERT_TRUE (runner.setParameter ("/CTL/UIMBTN_C/10/9/255/0/0", "1"));
    // A round with nothing to report makes no callback, so the first signal belongs to the round
    // that handled the set, even if the thread ran an idle round before it.
    ASSERT_TRUE (reports.arrived.wait (5000)) << "a set wakes the thread long before the period";
    EXPECT_TRUE (reports.get()[0].contains ("/CTL/AND____C/20/9/255/0/1=1")) << reports.get()[0];

    // The call log has no lock and the blocks append to it during rounds, so this test reads it
    // only after stopping.
    runner.stop();
    runner.stop();
    EXPECT_TRUE (controlLogicCallLog().contains ("release 10"));
    EXPECT_TRUE (controlLogicCallLog().contains ("release 20"));
    // The first "release 10" is second from the end, with "release 20" after it. Had the second
    // stop() released the blocks again, more entries would follow and the index would be lower.
    EXPECT_EQ (controlLogicCallLog().indexOf ("release 10"), controlLogicCallLog().size() - 2);
}
