/*
 * Runs the delay, timer, flicker, trigger and flip-flop blocks through rounds at times the test
 * picks, and compares what a round reports as one string. A test first creates its sources,
 * because the block takes their buffer numbers, then stores parameters with configure and calls
 * start, which runs a first round. After that, set changes a source, update sends a parameter to
 * the block, and the next round shows the effect. An expected string fixes the order of the
 * reports too, and an empty one means that nothing was reported.
 */
#include "TimedBlockTestFixture.h"

#include "XLogCapture.h"

namespace
{
    constexpr int bdelay = 800404;
    constexpr int ndelay = 800303;
    constexpr int ldelay = 800104;
    constexpr int ltimer = 800105;
    constexpr int ltrig = 800106;
    constexpr int lflick = 800107;
    constexpr int lflipf = 800108;

    /** An LDELAY with one channel fed by a button, on and off times set. */
    struct LogicDelay : TimedBlockFixture
    {
        // The delays are stored before start, so they already apply in the first round. The button
        // has no value until a test sets one.
        LogicDelay (int onTime, int offTime)
        {
            const int in = button();
            block (ldelay, 1, { in });
            configure (0, 255, 2, onTime);
            configure (0, 255, 3, offTime);
            start();
        }
    };
}

//==============================================================================
TEST (CTLDelay, LogicDelayEventsAreNeverCancelledAndTheLatestDueOneWins)
{
    // The time is absolute, not a distance from the step before. A null input leaves the button as
    // it is, and reports must match the whole round.
    struct Step { juce::int64 at; const char* input; const char* reports; };
    struct Case { const char* name; int onTime, offTime; std::vector<Step> steps; bool output; };
    // Case one: on at 0 is due at 0 + 1000 = 1000, off at 300 is due at 300 + 200 = 500, so the
    // output ends true although the button was released last. Case two: both are due at 1000 (800
    // + 200). Case three: off is due at 900 + 200 = 1100, after on at 1000, and the pass at 1200
    // emits only the off. In case four the input 0 equals the last input, so it is not reported,
    // yet it is scheduled.
    const Case cases[] = {
        { "off falls due first, on later: ends true", 1000, 200,
          { { 0, "1", "9/0/0/0=1" }, { 300, "0", "9/0/0/0=0" }, { 500, nullptr, "9/0/0/1=0" },
            { 999, nullptr, "" }, { 1000, nullptr, "9/0/0/1=1" } }, true },
        { "on and off due at the same time in one pass: on wins", 1000, 200,
          { { 0, "1", "9/0/0/0=1" }, { 800, "0", "9/0/0/0=0" }, { 1100, nullptr, "9/0/0/1=1" } }, true },
        { "both due in one pass, off later: off wins", 1000, 200,
          { { 0, "1", "9/0/0/0=1" }, { 900, "0", "9/0/0/0=0" }, { 1200, nullptr, "9/0/0/1=0" } }, false },
        { "an event due on a state the output has still emits", 200, 200,
          { { 0, "0", "" }, { 200, nullptr, "9/0/0/1=0" } }, false },
    };

    for (const auto& c : cases)
    {
        LogicDelay f (c.onTime, c.offTime);

        for (const auto& step : c.steps)
        {
            if (step.input != nullptr)
                f.set (0, step.input);

            EXPECT_EQ (f.roundAt (step.at), step.reports) << c.name << " at " << step.at;
        }

        EXPECT_EQ ((bool) f.value (f.output (0)), c.output) << c.name;
        // This time lies far beyond each due time above, so an event still in the queue would be
        // reported here.
        EXPECT_EQ (f.roundAt (100000), "") << c.name << ": nothing left queued";
    }
}

TEST (CTLDelay, LogicDelaySchedulesNothingForAnInputWithoutValueEvenWhilePending)
{
    LogicDelay f (200, 200);
    // An event queued in the first round would be due well before 1000, so the silence there shows
    // that none was made. The output stays without a value too.
    EXPECT_EQ (f.firstRound, "");
    EXPECT_EQ (f.roundAt (1000), "");
    EXPECT_FALSE (f.isValid (f.output (0)));

    // With a value, a pending pass schedules the present state though it did not change.
    f.set (0, "1");
    EXPECT_EQ (f.roundAt (1000), "9/0/0/0=1");
    // The new on time applies only to events scheduled after it. The one queued at 1000 keeps its
    // due time of 1200, while the pass at 1100 queues another for 1100 + 500 = 1600.
    f.update ("0/255/0/2", "500");
    EXPECT_EQ (f.roundAt (1100), "");
    EXPECT_EQ (f.roundAt (1200), "9/0/0/1=1");
    EXPECT_EQ (f.roundAt (1599), "");
    EXPECT_EQ (f.roundAt (1600), "9/0/0/1=1") << "the pending pass's own event";
}

TEST (CTLDelay, LogicDelayTakesPerChannelStatesOnlyForAChannel)
{
    LogicDelay f (200, 200);

    f.update ("9/255/0/1", "1");
    f.round();
    EXPECT_FALSE (f.tested->isProcessPending());
    f.update ("9/3/0/1", "1");
    f.round();
    EXPECT_FALSE (f.tested->isProcessPending()) << "no channel 3";

    // Channel 0's last input set to true: a true input is no change, so not reported.
    f.update ("9/0/0/0", "1");
    f.set (0, "1");
    // Without the update of the last input, this round would report 9/0/0/0=1.
    EXPECT_EQ (f.roundAt (0), "");
}

//==============================================================================
TEST (CTLDelay, ValueDelayReleasesABurstOnePerPassInOrder)
{
    TimedBlockFixture f;
    const int in = f.number();
    f.block (ndelay, 1, { in });
    f.configure (0, 255, 2, 1000);
    f.start();
    EXPECT_EQ (f.firstRound, "") << "the constant's first 0 is queued; 0.0 is the last input at the start";

    const char* values[] = { "1", "2", "3" };

    // Inputs are reported at once, at 100, 200 and 300, while their delayed copies become due at
    // 1100, 1200 and 1300.
    for (int i = 0; i < 3; ++i)
    {
        f.set (0, values[i]);
        EXPECT_EQ (f.roundAt (100 * (i + 1)), "9/0/0/0=" + juce::String (values[i]));
    }

    EXPECT_EQ (f.roundAt (999), "");
    // By 1299 the values 0, 1 and 2 are all due, but a pass releases just the oldest. The rest
    // follow one per pass even when passes are 1 ms apart, unlike the logic delay, where the
    // latest due event replaces the others.
    EXPECT_EQ (f.roundAt (1299), "9/0/0/1=0");
    EXPECT_EQ (f.roundAt (1300), "9/0/0/1=1");
    EXPECT_EQ (f.roundAt (1301), "9/0/0/1=2");
    EXPECT_EQ (f.roundAt (1302), "9/0/0/1=3");
    EXPECT_EQ (f.roundAt (1303), "");
    EXPECT_EQ ((double) f.value (f.output (0)), 3.0);
}

TEST (CTLDelay, ValueDelayReadsItsDelayAsALeadingIntegerUnclamped)
{
    struct Case { const char* text; juce::int64 delay; };
    // Leading space and a plus sign are accepted, and text after the digits is ignored. Text
    // without leading digits gives 0, and a negative number is kept as it is.
    const Case cases[] = { { " +1500ms", 1500 }, { "-100", -100 }, { "abc", 0 }, { "7", 7 } };

    for (const auto& c : cases)
    {
        TimedBlockFixture f;
        const int in = f.number();
        f.block (ndelay, 1, { in });
        f.start();
        EXPECT_EQ (f.roundAt (200), "9/0/0/1=0") << c.text << ": the first value, after the default 200 ms";

        f.update ("0/255/0/2", c.text);
        f.set (0, "4");

        // With a delay of 0 or less the value is already due in the pass that queues it (1000 -
        // 100 = 900), so input and output are reported in the same round. A positive delay such as
        // 1500 is silent at 2499 and emits at 2500.
        if (c.delay <= 0)
        {
            EXPECT_EQ (f.roundAt (1000), "9/0/0/0=4 9/0/0/1=4") << c.text;
            continue;
        }

        EXPECT_EQ (f.roundAt (1000), "9/0/0/0=4") << c.text;
        EXPECT_EQ (f.roundAt (1000 + c.delay - 1), "") << c.text;
        EXPECT_EQ (f.roundAt (1000 + c.delay), "9/0/0/1=4") << c.text;
    }
}

TEST (CTLDelay, ByteDelayNeitherReportsNorQueuesAValueHoldingNoBytes)
{
    TimedBlockFixture f;
    const int bytes = f.bytes(), number = f.number();
    // No delay is configured, so the default of 200 ms applies: the empty bytes queued at the
    // start come out at 200, and those set at 100 come out at 300. Channel 1 is fed a number to
    // show that it gets neither an input report nor an output.
    f.block (bdelay, 2, { bytes, number });
    f.start();

    f.set (0, "0a0b");
    f.set (1, "5");
    EXPECT_EQ (f.roundAt (100), "9/0/0/0=0a0b");
    EXPECT_EQ (f.roundAt (200), "9/0/0/1=") << "the constant's first, empty bytes";
    EXPECT_EQ (f.roundAt (300), "9/0/0/1=0a0b");
    EXPECT_EQ (f.hex (f.output (0)), "0a0b");
    EXPECT_EQ (f.roundAt (400), "");
    EXPECT_FALSE (f.isValid (f.output (1)));
}

TEST (CTLDelay, AFullQueueDropsNewEntriesWithAWarning)
{
    TimedBlockFixture f;
    const int in = f.number();
    f.block (ndelay, 1, { in });
    // The delay must outlast the filling loop, which reaches only 4097 ms, so that no entry leaves
    // while the queue fills up.
    f.configure (0, 255, 2, 600000);
    f.start();      // queues the constant's first 0
    XLogCapture log (2);

    // The first 0 and the values 1 to 4095 make 4096 entries. The loop goes on to 4098, so 4096,
    // 4097 and 4098 are dropped, with one warning each.
    for (int i = 0; i < (int) TimedControlBlock::maxQueueEntries + 2; ++i)
    {
        f.set (0, juce::String (i + 1));
        f.roundAt (i);
    }

    // An assertion, not an expectation, because the next line reads the first message and needs it
    // to exist.
    ASSERT_EQ (log.getMessages().size(), 3) << log.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (log.getMessages()[0].contains ("NDELAY_C/30: queue holds 4096 entries")) << log.getMessages()[0];

    int released = 0;
    juce::String last;

    // The clock can stand still here: the newest kept entry was queued at 4094 and due at 604094,
    // so all are due and each round releases one. The first empty round ends the loop.
    for (juce::String r; (r = f.roundAt (700000)).isNotEmpty(); ++released)
        last = r;

    EXPECT_EQ (released, 4096);
    EXPECT_EQ (last, "9/0/0/1=4095");
}

//==============================================================================
TEST (CTLTimedBlock, TheDefaultClockIsSteadyMillisecondsOffsetToTheEpoch)
{
    const auto wall = juce::Time::currentTimeMillis();
    auto previous = TimedControlBlock::monotonicEpochMilliseconds();
    // The steady clock and the wall clock are read at slightly different moments and may drift
    // apart, so the test allows five seconds.
    EXPECT_LT (std::abs (previous - wall), 5000);

    for (int i = 0; i < 1000; ++i)
    {
        const auto next = TimedControlBlock::monotonicEpochMilliseconds();
        // Equality is allowed because many calls fall within the same millisecond.
        EXPECT_GE (next, previous);
        previous = next;
    }
}

TEST (CTLTimedBlock, TheDriverHandsItsClockToTheBlocksUntilItStops)
{
    TimedBlockFixture f;
    f.block (ltimer, 1);
    f.configure (0, 255, 1, 1);
    f.configure (0, 255, 2, 1000);
    f.start();

    auto* timer = dynamic_cast<TimedControlBlock*> (f.tested);
    ASSERT_NE (timer, nullptr);
    // No round runs between setting the clock and reading it, so the block must ask the driver's
    // clock at the time of the call rather than keep the time of its last pass.
    f.now = 42;
    EXPECT_EQ (timer->getCurrentTime(), 42);

    f.runner->stop();
    // Milliseconds since the epoch are far above this bound, whereas the test clock would still
    // give 42.
    EXPECT_GT (timer->getCurrentTime(), 1000000000000) << "back on the default clock";
}

//==============================================================================
TEST (CTLTimer, RisesForOnePassAfterEachPeriodAndReArmsFromThatPass)
{
    TimedBlockFixture f;
    f.block (ltimer, 1);
    f.configure (0, 255, 1, 1);
    f.configure (0, 255, 2, 1000);
    f.start();
    EXPECT_EQ (f.firstRound, "") << "arms at 0";

    juce::StringArray edges;

    // Only rounds with a report are kept, so a second rise or a repeated fall would appear as an
    // extra entry.
    for (juce::int64 t = 100; t <= 2500; t += 100)
        if (auto r = f.roundAt (t); r.isNotEmpty())
            edges.add (juce::String (t) + ":" + r);

    // 1000 is equal to the deadline, not past it; the fall at 1200 re-arms to 2200.
    EXPECT_EQ (edges.joinIntoString (" "), "1100:9/255/0/0=1 1200:9/255/0/0=0 2300:9/255/0/0=1 2400:9/255/0/0=0");
}

TEST (CTLTimer, TakesUpdatesOnlyOnChannel255)
{
    TimedBlockFixture f;
    f.block (ltimer, 1);
    f.configure (0, 255, 1, 1);
    f.configure (0, 255, 2, 1000);
    f.start();

    f.update ("0/3/0/1", "0");
    f.update ("0/0/0/1", "0");
    EXPECT_EQ (f.roundAt (500), "");
    // The timer armed at 0 with a period of 1000, so 1001 is the first millisecond past its
    // deadline. Had either update reached the enabling parameter, this rise would be missing.
    EXPECT_EQ (f.roundAt (1001), "9/255/0/0=1") << "still running: a timer has no channel 0 or 3";

    f.update ("0/255/0/1", "0");
    EXPECT_EQ (f.roundAt (1002), "9/255/0/0=0") << "a raised output still falls";

    // The fall at 1002 would normally re-arm the timer for 2002, but it is disabled, so none of
    // these passes raises the output.
    for (juce::int64 t = 2000; t <= 5000; t += 1000)
        EXPECT_EQ (f.roundAt (t), "") << t;

    // The period is read as the leading integer 300. The timer arms in the next pass, at 6000, so
    // its deadline is 6300 and the output rises only once that is past.
    f.update ("0/255/0/2", "300x");
    f.update ("0/255/0/1", "1");
    EXPECT_EQ (f.roundAt (6000), "");
    EXPECT_EQ (f.roundAt (6300), "");
    EXPECT_EQ (f.roundAt (6301), "9/255/0/0=1");
}

TEST (CTLTimer, APeriodOfZeroOrLessNeverArms)
{
    for (auto period : { 0, -5 })
    {
        TimedBlockFixture f;
        f.block (ltimer, 1);
        f.configure (0, 255, 1, 1);
        f.configure (0, 255, 2, period);
        f.start();

        // A timer that armed with a period of 0 at time 0 would be past its deadline by the pass
        // at 250.
        for (juce::int64 t = 0; t <= 1000; t += 250)
            EXPECT_EQ (f.roundAt (t), "") << period << " at " << t;
    }
}

//==============================================================================
TEST (CTLFlicker, PassesOnlyAStateThatStandsForTheDelay)
{
    TimedBlockFixture f;
    const int in = f.button();
    f.block (lflick, 1, { in });
    f.configure (0, 255, 2, 500);
    f.start();

    juce::StringArray outputs;
    // Keeps only the output's changes, as time and value, and drops the input reports that the
    // toggling causes.
    const auto pass = [&] (juce::int64 t, const char* input)
    {
        if (input != nullptr)
            f.set (0, input);

        const auto r = f.roundAt (t);

        if (r.contains ("9/0/0/1="))
            outputs.add (juce::String (t) + ":" + r.fromFirstOccurrenceOf ("9/0/0/1=", false, false));
    };

    // Each state lasts 200 ms, less than the 500 ms delay, so a later change must discard the
    // waiting one. The last toggle, at 1800, is a 0, which makes the 1 at 2000 a real change.
    for (juce::int64 t = 0; t < 2000; t += 200)
        pass (t, (t / 200) % 2 == 0 ? "1" : "0");

    EXPECT_TRUE (outputs.isEmpty()) << outputs.joinIntoString (" ");

    pass (2000, "1");

    // The passes go on for a second after the change is due, to show that a standing state is
    // emitted only once.
    for (juce::int64 t = 2100; t <= 3500; t += 100)
        pass (t, nullptr);

    EXPECT_EQ (outputs.joinIntoString (" "), "2500:1") << "due at 2000 + 500, once";
    EXPECT_TRUE ((bool) f.value (f.output (0)));
}

//==============================================================================
TEST (CTLTrigger, RisingEdgesInOnePassBecomeSpacedPulses)
{
    TimedBlockFixture f;
    const int a = f.button(), b = f.button();
    f.block (ltrig, 2, { a, b });
    f.configure (0, 255, 2, 200);
    f.start();

    f.set (0, "1");
    f.set (1, "1");
    // Both edges arrive at 0 but share one output. The first pulse lasts from 0 to 200, and the
    // second starts one width after that fall, at 400, and ends at 600.
    EXPECT_EQ (f.roundAt (0), "9/0/0/0=1 9/1/0/0=1 9/255/0/1=1");
    EXPECT_EQ (f.roundAt (199), "");
    EXPECT_EQ (f.roundAt (200), "9/255/0/1=0");
    EXPECT_EQ (f.roundAt (399), "");
    EXPECT_EQ (f.roundAt (400), "9/255/0/1=1");
    EXPECT_EQ (f.roundAt (600), "9/255/0/1=0");
    EXPECT_EQ (f.roundAt (1000), "");
}

TEST (CTLTrigger, APulseWhollyDueBetweenPassesNeverShowsButCountsAsTheLastFall)
{
    TimedBlockFixture f;
    const int a = f.button(), b = f.button();
    f.block (ltrig, 2, { a, b });
    f.configure (0, 255, 2, 200);
    f.start();

    f.set (0, "1");
    f.set (1, "1");
    EXPECT_EQ (f.roundAt (0), "9/0/0/0=1 9/1/0/0=1 9/255/0/1=1");
    EXPECT_EQ (f.roundAt (200), "9/255/0/1=0");

    // The second pulse, [400, 600], lies wholly between these passes.
    f.set (0, "0");
    // Both the rise at 400 and the fall at 600 are past by now, so they cancel out and only the
    // released button is reported.
    EXPECT_EQ (f.roundAt (700), "9/0/0/0=0");
    EXPECT_FALSE ((bool) f.value (f.output (0)));

    // A new edge waits for a width after the fall at 600, not the one at 200.
    f.set (0, "1");
    // Counted from the fall at 200, the next pulse could have begun at 400 and would show in this
    // very round. Counted from 600, it begins at 800.
    EXPECT_EQ (f.roundAt (700), "9/0/0/0=1");
    EXPECT_EQ (f.roundAt (799), "");
    EXPECT_EQ (f.roundAt (800), "9/255/0/1=1");
}

TEST (CTLTrigger, AWidthOfZeroOrLessGivesNoPulseRatherThanAnOutputStuckHigh)
{
    for (auto width : { "0", "-200" })
    {
        TimedBlockFixture f;
        const int a = f.button();
        f.block (ltrig, 1, { a });
        f.start();
        f.update ("0/255/0/2", width);
        f.set (0, "1");
        EXPECT_EQ (f.roundAt (0), "9/0/0/0=1") << width;
        EXPECT_EQ (f.roundAt (1000), "") << width;
        // The output was not even written as false, so blocks after it see no value.
        EXPECT_FALSE (f.isValid (f.output (0))) << width;

        // A valid width afterwards pulses as usual.
        f.update ("0/255/0/2", "200");
        // The button is still down from before, so it has to be released in a round of its own to
        // give a new rising edge.
        f.set (0, "0");
        f.roundAt (1000);
        f.set (0, "1");
        EXPECT_EQ (f.roundAt (1000), "9/0/0/0=1 9/255/0/1=1") << width;
        EXPECT_EQ (f.roundAt (1200), "9/255/0/1=0") << width;
    }
}

//==============================================================================
TEST (CTLFlipFlop, EdgesActInTheOrderSetResetTriggerAndEachEmits)
{
    struct Case { const char* name; std::vector<int> rising; const char* reports; bool state; };
    // Each edge reports the new state and then its input. With set and trigger, set makes the
    // state true and the trigger inverts that to false, so both states appear in one round and the
    // last one stays.
    const Case cases[] = {
        { "set", { 0 }, "5/255/0/4=1 9/255/0/0=1", true },
        { "set and trigger", { 0, 2 }, "5/255/0/4=1 9/255/0/0=1 5/255/0/4=0 9/255/0/2=1", false },
        { "set and reset: reset wins", { 0, 1 }, "5/255/0/4=1 9/255/0/0=1 5/255/0/4=0 9/255/0/1=1", false },
        { "reset on false still emits", { 1 }, "5/255/0/4=0 9/255/0/1=1", false },
    };

    for (const auto& c : cases)
    {
        TimedBlockFixture f;
        const int s = f.button(), r = f.button(), t = f.button();
        f.block (lflipf, 1, { s, r, t });
        f.start();

        for (auto input : c.rising)
            f.set (input, "1");

        EXPECT_EQ (f.round(), c.reports) << c.name;
        EXPECT_TRUE (f.isValid (f.output (0))) << c.name;
        EXPECT_EQ ((bool) f.value (f.output (0)), c.state) << c.name;

        for (auto input : c.rising)
            f.set (input, "0");

        EXPECT_EQ (f.round().contains ("5/255/0/4"), false) << c.name << ": falling edges only report the input";
    }
}

TEST (CTLFlipFlop, AStateGivenFromOutsideIsStoredButNotEmitted)
{
    TimedBlockFixture f;
    const int s = f.button(), r = f.button(), t = f.button();
    f.block (lflipf, 1, { s, r, t });
    f.start();

    // The leading space shows that the text is read as a number with blanks skipped.
    f.update ("5/255/0/4", " 1");
    EXPECT_EQ (f.round(), "");
    EXPECT_FALSE (f.isValid (f.output (0)));

    f.set (2, "1");
    EXPECT_EQ (f.round(), "5/255/0/4=0 9/255/0/2=1") << "the trigger inverts the stored true";
}

TEST (CTLFlipFlop, ReadsItsStateFromThePersistentCurrentValue)
{
    TimedBlockFixture f;
    const int s = f.button(), r = f.button(), t = f.button();
    f.block (lflipf, 1, { s, r, t });
    // The state must be stored before start. From a false state the trigger would give 5/255/0/4=1
    // instead.
    f.configure (5, 255, 4, 1);
    f.start();

    f.set (2, "1");
    EXPECT_EQ (f.round(), "5/255/0/4=0 9/255/0/2=1");
}
