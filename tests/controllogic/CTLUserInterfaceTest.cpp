/*
 * Checks the slider, radio button, toggle and momentary button as blocks that take values from an
 * input, from their panel, or both. UserInterfaceFixture runs them in the simulated module, where
 * update() plays the part of the panel and round() returns the reports. DirectRun calls a single
 * block without that driver, to get at the full report paths and the flags of its buffers. The
 * recurring question is when a control that has moved emits its value: at the next pass, just when
 * pending, or not at all.
 */
#include "ControlBlockTestFixture.h"

#include "controllogic/XCTLUserInterfaceComponents.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
    constexpr int toggle = 800700;
    constexpr int slider = 800701;
    constexpr int momentary = 800702;
    constexpr int radio = 800703;

    /** The real toggle, slider and radio button as blocks under test; the
        momentary button's test double stays the logic source. */
    struct UserInterfaceFixture : ControlBlockFixture
    {
        XScopedClassRegistration interfaceBlocks[3] {
            { "XCTLUIBTN__CComponent", makePlainCreator<XCTLUIBTN__CComponent>() },
            { "XCTLUISLID_CComponent", makePlainCreator<XCTLUISLID_CComponent>() },
            { "XCTLUIRBTN_CComponent", makePlainCreator<XCTLUIRBTN_CComponent>() },
        };

        /** A slider or radio button with that range, read from the current values. */
        XCTLCompilableComponent* ranged (int typeID, double start, double end, std::initializer_list<int> inputs)
        {
            // An empty input list leaves the control without a source, so that it moves through
            // its panel alone.
            auto* made = block (typeID, 1, inputs);

            if (made != nullptr)
            {
                // Parameter 2 is the start of the range and 3 its end. Both are stored settings,
                // so ranged() has to be called before start().
                configure (0, 255, 2, start);
                configure (0, 255, 3, end);
            }

            return made;
        }
    };

    /** A block's runtime operations called directly, over eight buffers:
        input 0 reads buffer 1, output 0 writes buffer 2. */
    struct DirectRun
    {
        DirectRun()
        {
            // The block receives pointers into this object's own store. A copied or moved
            // DirectRun would still point into the old one, so use it where it was made.
            for (size_t i = 0; i < store.size(); ++i)
                values[i] = &store[i];
        }

        void attach (XCTLCompilableComponent& block)
        {
            // The I/O points must exist before buffers 1 and 2 can be assigned to them.
            block.XreConstructIOPointsFromDefinition();
            block.setInputBuffer (0, 1);
            block.setOutputBuffer (0, 2);
        }

        // Marks the buffer as changed even if the value is the same. The mark lasts until
        // process() clears it.
        void input (const juce::var& value, bool isValid)
        {
            store[1] = value;
            valid[1] = isValid ? 1 : 0;
            changed[1] = 1;
        }

        /** One processing step; its reports as "<path>=<text>". */
        juce::String process (XCTLCompilableComponent& block)
        {
            // The block hands out pointers to path strings it keeps itself, and paths[i] belongs
            // to texts[i]. They are joined into text here at once, so nothing outlives the call.
            juce::Array<const juce::String*> paths;
            juce::StringArray texts;
            block.XprocessControlModule (values.data(), valid.data(), changed.data(), 0, paths, texts);
            juce::StringArray lines;

            for (int i = 0; i < paths.size(); ++i)
                lines.add (*paths[i] + "=" + texts[i]);

            // Ends the step: the next one sees no change unless input() is called again, while
            // values and validity stay. The mark on the output buffer is lost too, so a test that
            // needs it has to call the block itself.
            changed.fill (0);
            return lines.joinIntoString (" ");
        }

        std::array<juce::var, 8> store;
        std::array<juce::var*, 8> values {};
        std::array<juce::uint8, 8> valid {};
        std::array<juce::uint8, 8> changed {};
    };
}

//==============================================================================
TEST (CTLUserInterface, TheSliderPositionsItsInputInTheRangeAndPassesItOnUnchanged)
{
    // Positions run from 0 to 1000: 2.5 in the range 0 to 10 gives 250. Outside the range the
    // position stops at its limit, but the value is emitted as it came. In the falling range 10 to
    // 0 the input 5 is both below the start and above the end. It gives 0 and not 500, so the
    // comparison with the start decides first.
    struct Case { const char* name; double start, end; const char* input; const char* reports; double emitted; };
    const Case cases[] = {
        { "inside the range",          0, 10, "2.5", "9/255/0/0=2.5 9/255/0/1=2.5 9/255/0/4=250",  2.5 },
        { "below the start",           0, 10, "-1",  "9/255/0/0=-1 9/255/0/1=-1 9/255/0/4=0",     -1.0 },
        { "beyond the end",            0, 10, "12",  "9/255/0/0=12 9/255/0/1=12 9/255/0/4=1000",  12.0 },
        { "falling range, start side", 10, 0, "5",   "9/255/0/0=5 9/255/0/1=5 9/255/0/4=0",       5.0 },
        { "falling range, end side",   10, 0, "15",  "9/255/0/0=15 9/255/0/1=15 9/255/0/4=1000",  15.0 },
    };

    for (const auto& c : cases)
    {
        UserInterfaceFixture f;
        const int in = f.number();
        ASSERT_NE (f.ranged (slider, c.start, c.end, { in }), nullptr) << c.name;
        ASSERT_EQ (f.tested->getNumBufferedInputs(), 1) << c.name;
        f.start();

        f.set (0, c.input);
        EXPECT_EQ (f.round(), c.reports) << c.name;
        EXPECT_TRUE (f.isValid (f.output (0))) << c.name;
        EXPECT_EQ ((double) f.value (f.output (0)), c.emitted) << c.name;
    }
}

TEST (CTLUserInterface, ReportsNameTheBlockAndTheModuleWideParameter)
{
    UserInterfaceFixture f;
    auto* made = f.add<XCTLCompilableComponent> (slider);
    ASSERT_NE (made, nullptr);
    made->XsetComponentID (4);
    DirectRun run;
    run.attach (*made);
    // Just the end of the range is set. The position 250 for 2.5 shows that the start is 0 by
    // default.
    ASSERT_TRUE (made->XsetCurrentValue (XModulePresetValue::makeKey (0, 255, 0, 3), 10.0));
    // Initialise after setting the range, as a start would do with stored values.
    made->XinitializeProcessControl();
    // Runs the first pass on its own, so that the reports checked below come from the new input
    // alone.
    run.process (*made);

    run.input (2.5, true);
    EXPECT_EQ (run.process (*made), "/CTL/UISLID_C/4/9/255/0/0=2.5 /CTL/UISLID_C/4/9/255/0/1=2.5 /CTL/UISLID_C/4/9/255/0/4=250");
}

TEST (CTLUserInterface, APanelPositionIsEmittedAtTheNextProcessingOnly)
{
    UserInterfaceFixture f;
    ASSERT_NE (f.ranged (slider, 0, 10, {}), nullptr);
    f.start();
    EXPECT_EQ (f.firstRound, "") << "the stored output 0 sits at the stored position 0";

    // The position is turned back into a value: 750 thousandths of the range 0 to 10 are 7.5.
    // Nothing is emitted by the update itself, just by the round after it.
    f.update ("9/255/0/4", "750");
    EXPECT_EQ (f.round(), "9/255/0/1=7.5");
    EXPECT_EQ ((double) f.value (f.output (0)), 7.5);

    f.update ("9/255/0/0", "1");    // any accepted parameter makes the block pending
    EXPECT_EQ (f.round(), "") << "the output is in line with the position now";
}

TEST (CTLUserInterface, AStoredPositionOutOfLineWithTheStoredOutputIsEmittedAtTheFirstRound)
{
    UserInterfaceFixture f;
    ASSERT_NE (f.ranged (slider, 0, 10, {}), nullptr);
    // The stored output 0 belongs to position 0, not to 500. The block compares the two in its
    // first pass and emits 5 to bring the output into line.
    f.configure (9, 255, 4, 500);
    f.start();
    EXPECT_EQ (f.firstRound, "9/255/0/1=5");
}

TEST (CTLUserInterface, APositionBeyondTheTravelIsEmittedAgainAtEveryPendingPass)
{
    UserInterfaceFixture f;
    ASSERT_NE (f.ranged (slider, 0, 10, {}), nullptr);
    f.start();

    // Turning a position into a value has no limit, so 2000 gives 20. The way back stops at 1000,
    // so position and output never agree and each pending pass emits again.
    f.update ("9/255/0/4", "2000");
    EXPECT_EQ (f.round(), "9/255/0/1=20");
    f.update ("9/255/0/0", "1");
    EXPECT_EQ (f.round(), "9/255/0/1=20") << "the position of 20 is 1000, not 2000";
}

TEST (CTLUserInterface, UpdateOnlyMovesTheControlAndTheNextPendingPassEmitsItsValue)
{
    UserInterfaceFixture f;
    const int in = f.number();
    ASSERT_NE (f.ranged (slider, 0, 10, { in }), nullptr);
    // Parameter 5 makes the slider update-only: an input moves the position but is not passed on
    // to the output.
    f.configure (0, 255, 5, 1);
    f.start();
    EXPECT_FALSE (f.isValid (f.output (0))) << "the constant's first 0 was not passed on";

    f.set (0, "2.5");
    EXPECT_EQ (f.round(), "9/255/0/0=2.5 9/255/0/4=250");
    EXPECT_FALSE (f.isValid (f.output (0)));

    // Sets the start to the 0 it already has, purely to make the block pending. The pass then
    // finds position 250 against an output still at 0 and emits 2.5.
    f.update ("0/255/0/2", "0");
    EXPECT_EQ (f.round(), "9/255/0/1=2.5");
    EXPECT_TRUE (f.isValid (f.output (0)));
    EXPECT_EQ ((double) f.value (f.output (0)), 2.5);
}

TEST (CTLUserInterface, OnlyTheSliderFollowsThePanelWhileItsPendingFlagIsClear)
{
    // Both types go through the same steps and differ just in the last pass, where the block is
    // not pending and has no valid input.
    for (int typeID : { slider, radio })
    {
        UserInterfaceFixture f;
        auto* made = f.add<XCTLCompilableComponent> (typeID);
        ASSERT_NE (made, nullptr);
        made->XsetComponentID (7);
        DirectRun run;
        run.attach (*made);
        ASSERT_TRUE (made->XsetCurrentValue (XModulePresetValue::makeKey (0, 255, 0, 3), 10.0));
        ASSERT_TRUE (made->XsetCurrentValue (XModulePresetValue::makeKey (0, 255, 0, 5), 1));
        made->XinitializeProcessControl();

        // Update-only: the position moves to 300, the output stays at 0; the pending flag clears.
        run.input (3.0, true);
        // Takes the text behind the last equals sign, the position, so that one check serves both
        // types in spite of their different paths.
        EXPECT_EQ (run.process (*made).fromLastOccurrenceOf ("=", false, false), "300") << typeID;
        ASSERT_FALSE (made->isProcessPending());

        // With no valid input and the output's flag cleared, a flag that is set afterwards must
        // come from this pass. The slider compares position 300 with its output 0 on every pass
        // and emits 3, whereas the radio button waits until it is pending.
        run.input (juce::var(), false);
        run.valid[2] = 0;
        const auto reports = run.process (*made);

        if (typeID == slider)
        {
            EXPECT_EQ (reports, "/CTL/UISLID_C/7/9/255/0/1=3");
            EXPECT_EQ ((double) run.store[2], 3.0);
            EXPECT_EQ (run.valid[2], 1);
        }
        else
        {
            EXPECT_EQ (reports, "");
            EXPECT_EQ (run.valid[2], 0);
        }
    }
}

TEST (CTLUserInterface, PositionsOfValuesThatDoNotComputeAreZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();

    // The cases reach the limits of double. From -big / 2 to big / 2 the width is still finite and
    // the middle gives 500. From -big to big both the width and the distance overflow to infinity,
    // their quotient is not a number, and the position falls back to 0.
    EXPECT_EQ (RangedControlBlock::positionOf (nan, 0, 10), 0);
    EXPECT_EQ (RangedControlBlock::positionOf (0.0, -big / 2, big / 2), 500);
    EXPECT_EQ (RangedControlBlock::positionOf (big * 0.99, -big, big), 0) << "inf / inf";
    EXPECT_EQ (RangedControlBlock::positionOf (9.999, 0, 10), 999) << "truncated";
}

TEST (CTLUserInterface, TheToggleEmitsEveryInputButReportsItsOutputOnlyWhenItChanges)
{
    UserInterfaceFixture f;
    auto* made = f.add<XCTLCompilableComponent> (toggle);
    ASSERT_NE (made, nullptr);
    made->XsetComponentID (5);
    DirectRun run;
    run.attach (*made);
    made->XinitializeProcessControl();
    EXPECT_EQ (run.process (*made), "") << "current state and last output both false";

    // Two equal inputs in a row. The input and the current state are reported both times, the
    // output just the first time, when it changes from false to true.
    for (const char* expected : { "/CTL/UIBTN__C/5/9/255/0/0=1 /CTL/UIBTN__C/5/9/255/0/1=1 /CTL/UIBTN__C/5/9/255/0/3=1",
                                  "/CTL/UIBTN__C/5/9/255/0/0=1 /CTL/UIBTN__C/5/9/255/0/3=1" })
    {
        run.input (true, true);
        // Empties the output buffer, so that the value and flag checked below must have been
        // written in this pass.
        run.valid[2] = 0;
        run.store[2] = juce::var();
        juce::Array<const juce::String*> paths;
        juce::StringArray texts;
        // Calls the block directly because DirectRun::process() would clear the change mark of
        // buffer 2 before it could be checked.
        made->XprocessControlModule (run.values.data(), run.valid.data(), run.changed.data(), 0, paths, texts);
        juce::StringArray lines;

        for (int i = 0; i < paths.size(); ++i)
            lines.add (*paths[i] + "=" + texts[i]);

        EXPECT_EQ (lines.joinIntoString (" "), expected);
        EXPECT_EQ (run.valid[2], 1);
        EXPECT_EQ (run.changed[2], 1) << "emitted again";
        EXPECT_TRUE ((bool) run.store[2]);
        run.changed.fill (0);
    }
}

TEST (CTLUserInterface, TheToggleFollowsItsInputThroughTheDriverAndItsPanelWhenUpdateOnly)
{
    UserInterfaceFixture f;
    const int in = f.button();
    ASSERT_NE (f.block (toggle, 1, { in }), nullptr);
    // For the toggle, update-only is parameter 4, not 5 as for the slider.
    f.configure (0, 255, 4, 1);
    f.start();

    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1 9/255/0/3=1");
    EXPECT_FALSE (f.isValid (f.output (0)));

    f.update ("0/255/0/2", "1");    // the button type: no part in processing, but pending
    EXPECT_EQ (f.round(), "9/255/0/1=1");
    EXPECT_TRUE ((bool) f.value (f.output (0)));

    // The panel's state is parameter 3. It reaches the output even in update-only mode, which
    // holds back inputs and not the panel.
    f.update ("9/255/0/3", "0");
    EXPECT_EQ (f.round(), "9/255/0/1=0");
    EXPECT_FALSE ((bool) f.value (f.output (0)));
}

TEST (CTLUserInterface, TheMomentaryButtonEmitsItsPanelStateAtTheNextProcessing)
{
    UserInterfaceFixture f;
    // Has to stand before block(), which would otherwise create the test double registered under
    // the same class name.
    XScopedClassRegistration real { "XCTLUIMBTN_CComponent", makePlainCreator<XCTLUIMBTN_CComponent>() };
    ASSERT_NE (f.block (momentary, 1), nullptr);
    ASSERT_EQ (f.tested->getNumBufferedInputs(), 0);
    ASSERT_EQ (f.tested->getNumBufferedOutputs(), 1);
    f.start();
    EXPECT_EQ (f.firstRound, "");

    // Here parameter 1 is the state of the button and 0 its output. With no input to buffer, the
    // panel is the one way to change the state.
    f.update ("9/255/0/1", "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1");
    EXPECT_TRUE ((bool) f.value (f.output (0)));

    f.update ("9/255/0/1", "0");
    EXPECT_EQ (f.round(), "9/255/0/0=0");
    EXPECT_FALSE ((bool) f.value (f.output (0)));
}

TEST (CTLUserInterface, ASetOnAnyChannelButTheModuleChannelChangesNothing)
{
    // The ignored path addresses channel 0 where the block keeps its state under 255. The pending
    // path is one the block accepts, with a value that gives no output of its own.
    struct Case { const char* name; int typeID; const char* ignored; const char* pending; };
    const Case cases[] = {
        { "slider position",        slider,    "9/0/0/4", "9/255/0/0" },
        { "radio button position",  radio,     "9/0/0/4", "9/255/0/0" },
        { "toggle current state",   toggle,    "9/0/0/3", "0/255/0/2" },
        { "momentary current",      momentary, "9/0/0/1", "9/255/0/0" },
    };

    for (const auto& c : cases)
    {
        UserInterfaceFixture f;
        XScopedClassRegistration real { "XCTLUIMBTN_CComponent", makePlainCreator<XCTLUIMBTN_CComponent>() };
        ASSERT_NE (f.block (c.typeID, 1), nullptr) << c.name;

        // With the range 0 to 10 a position of 750 would emit 7.5 if it were accepted, so a
        // wrongly taken set would be seen.
        if (c.typeID == slider || c.typeID == radio)
            f.configure (0, 255, 3, 10.0);

        f.start();
        f.update (c.ignored, c.typeID == slider || c.typeID == radio ? "750" : "1");
        EXPECT_EQ (f.round(), "") << c.name;
        EXPECT_FALSE (f.tested->isProcessPending()) << c.name;

        // A quiet round alone would not prove much, because the state could have changed without
        // making the block pending. This forces a pass that would emit such a state.
        f.update (c.pending, "0");
        EXPECT_EQ (f.round(), "") << c.name << ": the ignored set left the state as it was";
        EXPECT_FALSE (f.isValid (f.output (0))) << c.name;
    }
}
