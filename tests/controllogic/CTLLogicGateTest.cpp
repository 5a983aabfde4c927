/*
 * Runs the AND, OR, NOT and XOR gates through the runtime driver and checks their output values,
 * validity flags and report texts. A test makes its buttons first and its gate second, because the
 * gate's output buffers are numbered after the buttons'. It then starts the driver, presses
 * buttons and reads the reports of one round. In the report paths, 9/n/0/0 is the state of input
 * n, and 9/255/0/1 is the output of a gate with a single output. One test calls a gate directly to
 * check its initial states, and the last one checks the class registration.
 */
#include "controllogic/ControlSchematicRunner.h"
#include "controllogic/XCTLLogicGateComponents.h"
#include "controllogic/XControlLogicClasses.h"

#include "XControlLogicTestObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr int logicOr = 800101;
    constexpr int logicNot = 800102;
    constexpr int logicXor = 800103;

    /** Buttons feeding real gates, run by the runtime driver. Buttons take
        component IDs from 10 and output buffers from 2 in the order made. */
    struct GateFixture : XControlLogicFixture
    {
        XScopedClassRegistration ands { "XCTLAND____CComponent", makePlainCreator<XCTLAND____CComponent>() };
        XScopedClassRegistration ors { "XCTLOR_____CComponent", makePlainCreator<XCTLOR_____CComponent>() };
        XScopedClassRegistration nots { "XCTLNOT____CComponent", makePlainCreator<XCTLNOT____CComponent>() };
        XScopedClassRegistration xors { "XCTLXOR____CComponent", makePlainCreator<XCTLXOR____CComponent>() };

        /** `count` buttons; their output buffers. */
        std::vector<int> buttons (int count)
        {
            std::vector<int> buffers;

            for (int i = 0; i < count; ++i)
            {
                auto* block = add<XTestLogicSource> (TestBlocks::momentaryButton);
                block->XreConstructIOPointsFromDefinition();
                // The numbers follow the running total, so a second call would continue where the
                // first ended. Three buttons get the IDs 10 to 12 and the buffers 2 to 4, and the
                // gate's output then goes to buffer 5.
                block->XsetComponentID ((juce::uint16) (10 + numButtons));
                block->setDynamicID ((juce::uint16) numButtons);
                block->setOutputBuffer (0, 2 + numButtons);
                // The count may move on only here, after the ID and the buffer of this button were
                // derived from it.
                buffers.push_back (2 + numButtons++);
            }

            return buffers;
        }

        /** A gate of the type (component ID 30) reading the buffers (0: unconnected),
            writing its outputs from the first buffer after the buttons'. */
        XCTLCompilableComponent* gate (int typeID, std::initializer_list<int> inputBuffers)
        {
            // The number of buffers given sets the number of inputs, so a 0 in the list still
            // makes an input, just an unconnected one.
            auto* block = add<XCTLCompilableComponent> (typeID, (int) inputBuffers.size());

            if (block == nullptr)
                return nullptr;

            block->XsetComponentID (30);
            block->setDynamicID (100);
            int i = 0;

            for (auto buffer : inputBuffers)
                block->setInputBuffer (i++, buffer);

            // NOT has one output for each input, so the outputs take consecutive buffers. Buttons
            // made after this point would be given the same numbers.
            for (int o = 0; o < block->getNumBufferedOutputs(); ++o)
                block->setOutputBuffer (o, 2 + numButtons + o);

            return block;
        }

        // Hands all blocks made so far to the driver. Blocks added later are not part of the run,
        // so this has to come last in a test's setup.
        ControlSchematicRunner& start()
        {
            juce::Array<XCTLCompilableComponent*> all;

            for (auto* child : container.children)
                if (auto* block = dynamic_cast<XCTLCompilableComponent*> (child))
                    all.add (block);

            // The 64 buffers beyond the buttons' leave room for the outputs of the gates and of
            // any reader a test adds. The callback captures this fixture, which must therefore not
            // move while the runner exists.
            runner = std::make_unique<ControlSchematicRunner> (all, 2 + numButtons + 64,
                [this] (const juce::StringArray& paths, const juce::StringArray& texts)
                {
                    for (int i = 0; i < paths.size(); ++i)
                        reports.add (paths[i] + "=" + texts[i]);
                });

            EXPECT_TRUE (runner->prepare().wasOk());
            runner->runRound();     // every block pending once after initialisation
            // Drops the reports of the initial round, so that round() begins with the first press.
            reports.clear();
            return *runner;
        }

        /** Presses button n (0 first) with "1" or "0". */
        void press (int n, bool state)
        {
            // The path contains the component ID, so button 0 is addressed as 10. The gates see
            // the new state when the next round runs.
            EXPECT_TRUE (runner->setParameter ("/CTL/UIMBTN_C/" + juce::String (10 + n) + "/9/255/0/0", state ? "1" : "0"));
        }

        /** The gate's reports of the last round, buttons left out. */
        juce::String round()
        {
            runner->runRound();
            juce::StringArray own;

            // The buttons report their own presses too. Leaving them out lets a test compare just
            // what the gates and their readers said.
            for (auto& r : reports)
                if (! r.startsWith ("/CTL/UIMBTN_C/"))
                    own.add (r);

            reports.clear();
            return own.joinIntoString (" ");
        }

        int numButtons = 0;
        juce::StringArray reports;
        // Declared last and so destroyed first, while the reports its callback appends to still
        // exist.
        std::unique_ptr<ControlSchematicRunner> runner;
    };
}

//==============================================================================
TEST (CTLLogicGate, AndWithAnInputThatIsNotValidWritesNothingButReportsItsValidInputs)
{
    // Button 2 is not pressed at first, so its buffer is not valid yet. The gate must not guess at
    // a result, even though both valid inputs are true.
    GateFixture fixture;
    const auto b = fixture.buttons (3);
    auto* gate = fixture.gate (TestBlocks::logicAnd, { b[0], b[1], b[2] });
    ASSERT_NE (gate, nullptr);
    const int out = gate->getOutputBuffer (0);
    fixture.start();

    fixture.press (0, true);
    fixture.press (1, true);
    EXPECT_EQ (fixture.round(), "/CTL/AND____C/30/9/0/0/0=1 /CTL/AND____C/30/9/1/0/0=1");
    EXPECT_FALSE (fixture.runner->isValid (out));

    // Inputs 0 and 1 keep their state and are not reported again. With the third input valid, the
    // gate writes its output for the first time.
    fixture.press (2, true);
    EXPECT_EQ (fixture.round(), "/CTL/AND____C/30/9/2/0/0=1 /CTL/AND____C/30/9/255/0/1=1");
    EXPECT_TRUE (fixture.runner->isValid (out));
    EXPECT_TRUE ((bool) fixture.runner->getValue (out));
}

// Pressing a button again with the same state raises just the changed flag. The gate compares its
// input states for reporting, yet writes its output whenever an input is flagged, which in turn
// makes the blocks behind it run.
TEST (CTLLogicGate, AnUnchangedValueWithItsChangedFlagRewritesTheOutput)
{
    GateFixture fixture;
    const auto b = fixture.buttons (2);
    // Registers the test gate under another block's class name, so that type 800104 creates a
    // block that logs its processing.
    XScopedClassRegistration downstream { "XCTLLDELAY_CComponent", makePlainCreator<XTestLogicGate>() };
    auto* gate = fixture.gate (TestBlocks::logicAnd, { b[0], b[1] });
    ASSERT_NE (gate, nullptr);

    // A block reading the gate's output: it is processed only when the output's changed flag is set.
    auto* reader = fixture.add<XTestLogicGate> (800104, 1);
    ASSERT_NE (reader, nullptr);
    reader->XsetComponentID (40);
    reader->setDynamicID (200);
    reader->setInputBuffer (0, gate->getOutputBuffer (0));
    reader->setOutputBuffer (0, gate->getOutputBuffer (0) + 1);
    fixture.start();

    // Button 1 gives false, which equals the state its input starts with. So no report appears for
    // that input, only the output's 0.
    fixture.press (0, true);
    fixture.press (1, false);
    EXPECT_EQ (fixture.round(), "/CTL/AND____C/30/9/0/0/0=1 /CTL/AND____C/30/9/255/0/1=0"
                                " /CTL/LDELAY_C/40/9/0/0/0=0 /CTL/LDELAY_C/40/9/255/0/1=0");

    // Empties the log, so a "process 40" found below must come from the second round.
    controlLogicCallLog().clear();
    fixture.press (0, true);
    EXPECT_EQ (fixture.round(), "/CTL/AND____C/30/9/255/0/1=0 /CTL/LDELAY_C/40/9/255/0/1=0")
        << "no input report, the output again";
    EXPECT_TRUE (controlLogicCallLog().contains ("process 40")) << "the output's changed flag was set";
}

TEST (CTLLogicGate, CombinationsOfXorAndOr)
{
    struct Case { const char* name; int typeID; std::vector<bool> pressed; const char* expected; };
    // XOR yields parity and not "exactly one": three true inputs give 1 and two give 0. False
    // inputs do not appear in the expected texts, because they equal their starting state.
    const Case cases[] = {
        { "XOR of three true",   logicXor, { true, true, true },
          "/CTL/XOR____C/30/9/0/0/0=1 /CTL/XOR____C/30/9/1/0/0=1 /CTL/XOR____C/30/9/2/0/0=1 /CTL/XOR____C/30/9/255/0/1=1" },
        { "XOR of two true",     logicXor, { true, true },
          "/CTL/XOR____C/30/9/0/0/0=1 /CTL/XOR____C/30/9/1/0/0=1 /CTL/XOR____C/30/9/255/0/1=0" },
        { "OR of false inputs",  logicOr,  { false, false, false },
          "/CTL/OR_____C/30/9/255/0/1=0" },
        { "OR of one true",      logicOr,  { false, true },
          "/CTL/OR_____C/30/9/1/0/0=1 /CTL/OR_____C/30/9/255/0/1=1" },
    };

    for (const auto& c : cases)
    {
        GateFixture fixture;
        const auto b = fixture.buttons ((int) c.pressed.size());
        // The gate takes an initializer list, whose length is fixed in the source and cannot come
        // from a vector, so each size has its own call.
        auto* gate = c.pressed.size() == 3 ? fixture.gate (c.typeID, { b[0], b[1], b[2] })
                                           : fixture.gate (c.typeID, { b[0], b[1] });
        ASSERT_NE (gate, nullptr) << c.name;
        fixture.start();

        for (size_t i = 0; i < c.pressed.size(); ++i)
            fixture.press ((int) i, c.pressed[i]);

        EXPECT_EQ (fixture.round(), c.expected) << c.name;
        EXPECT_TRUE (fixture.runner->isValid (gate->getOutputBuffer (0))) << c.name;
        // The output is the last report in each expected text, so its ending also tells the value
        // the buffer must hold.
        EXPECT_EQ ((bool) fixture.runner->getValue (gate->getOutputBuffer (0)), juce::String (c.expected).endsWith ("=1"))
            << c.name;
    }
}

// The first round makes both inputs valid and the output false. After that, one repeated false
// must still lead to a write, although neither an input nor the result differs.
TEST (CTLLogicGate, OrWithEveryInputFalseAndOneChangedWritesFalse)
{
    GateFixture fixture;
    const auto b = fixture.buttons (2);
    auto* gate = fixture.gate (logicOr, { b[0], b[1] });
    ASSERT_NE (gate, nullptr);
    fixture.start();

    fixture.press (0, false);
    fixture.press (1, false);
    fixture.round();

    fixture.press (1, false);
    EXPECT_EQ (fixture.round(), "/CTL/OR_____C/30/9/255/0/1=0");
    EXPECT_TRUE (fixture.runner->isValid (gate->getOutputBuffer (0)));
    EXPECT_FALSE ((bool) fixture.runner->getValue (gate->getOutputBuffer (0)));
}

// Unlike the other gates, NOT handles its channels separately, so an input that has never been
// valid does not hold back the others. Input n is written to output n.
TEST (CTLLogicGate, NotInvertsOnlyChangedChannelsEachOntoItsOwnOutput)
{
    GateFixture fixture;
    const auto b = fixture.buttons (3);
    auto* gate = fixture.gate (logicNot, { b[0], b[1], b[2] });
    ASSERT_NE (gate, nullptr);
    ASSERT_EQ (gate->getNumBufferedOutputs(), 3);
    fixture.start();

    // Channel 0 turns true and so reports its input and the output 0. Channel 2 stays false and
    // reports just its output, which becomes 1. Channel 1 is left out on purpose.
    fixture.press (0, true);
    fixture.press (2, false);
    EXPECT_EQ (fixture.round(), "/CTL/NOT____C/30/9/0/0/0=1 /CTL/NOT____C/30/9/0/0/1=0 /CTL/NOT____C/30/9/2/0/1=1")
        << "channel 2's input state stays 0; both outputs written";
    EXPECT_FALSE ((bool) fixture.runner->getValue (gate->getOutputBuffer (0)));
    EXPECT_FALSE (fixture.runner->isValid (gate->getOutputBuffer (1))) << "channel 1 never changed";
    EXPECT_TRUE ((bool) fixture.runner->getValue (gate->getOutputBuffer (2)));

    // Processed through a parameter set: channel 0 is valid but not changed, so it is left alone.
    ASSERT_TRUE (fixture.runner->setParameter ("/CTL/NOT____C/30/9/0/0/1", "1"));
    // Setting the output's own path makes the gate run without a changed input, so it has nothing
    // to recompute. The 1 set here must not reach the buffer.
    EXPECT_EQ (fixture.round(), "");
    EXPECT_FALSE ((bool) fixture.runner->getValue (gate->getOutputBuffer (0)));
}

// An AND over no inputs could count as true, since no input is false. The gate must leave its
// output invalid instead.
TEST (CTLLogicGate, AGateWithoutInputsNeverWrites)
{
    GateFixture fixture;
    // Registers the AND class under a block name whose definition has no inputs, which is how the
    // gate comes to have an input count of 0.
    XScopedClassRegistration timers { "XCTLLTIMER_CComponent", makePlainCreator<XCTLAND____CComponent>() };
    auto* gate = fixture.add<XCTLCompilableComponent> (800105);
    ASSERT_NE (gate, nullptr);
    gate->XreConstructIOPointsFromDefinition();
    ASSERT_EQ (gate->getInputCount(), 0);
    ASSERT_EQ (gate->getNumBufferedOutputs(), 1);
    // No buttons exist in this test, so the first buffer after them is 2.
    gate->setOutputBuffer (0, 2);
    gate->XsetComponentID (30);
    fixture.start();

    ASSERT_TRUE (fixture.runner->setParameter ("/CTL/LTIMER_C/30/9/255/0/0", "1"));
    EXPECT_EQ (fixture.round(), "");
    EXPECT_FALSE (fixture.runner->isValid (2));
}

// The gate is driven by hand here, without the runner, because the test needs to choose the stored
// input states before initialisation.
TEST (CTLLogicGate, InitialisationReadsTheStatesThroughOneHolder)
{
    GateFixture fixture;
    auto* gate = fixture.gate (TestBlocks::logicAnd, { 2, 3, 4, 5 });
    ASSERT_NE (gate, nullptr);
    // The stored states are keyed by input: input n has the key 0x9000000 plus n times 0x10000, so
    // 0x9030000 belongs to input 3.
    auto* values = gate->getCurrentValues();
    ASSERT_NE (values, nullptr);

    // Input 0 has no value (the empty holder: false); input 1 true; input 2 none,
    // so it keeps input 1's true; input 3 false.
    ASSERT_TRUE (values->XremoveValue (0x9000000));
    ASSERT_TRUE (gate->XsetCurrentValue (0x9010000, true));
    ASSERT_TRUE (values->XremoveValue (0x9020000));
    ASSERT_TRUE (gate->XsetCurrentValue (0x9030000, false));
    gate->XinitializeProcessControl();

    // All buffers hold true and are marked valid and changed, so an input is reported only if its
    // initial state was false.
    std::vector<juce::var> storage (8, juce::var (true));
    std::vector<juce::var*> pointers;

    // The pointers stay good because the storage has its full size from the start and does not
    // grow afterwards.
    for (auto& v : storage)
        pointers.push_back (&v);

    std::vector<juce::uint8> valid (8, 1), changed (8, 1);
    juce::Array<const juce::String*> paths;
    juce::StringArray texts;
    gate->XprocessControlModule (pointers.data(), valid.data(), changed.data(), 0, paths, texts);

    juce::StringArray reported;

    for (int i = 0; i < paths.size(); ++i)
        reported.add (*paths[i] + "=" + texts[i]);

    // Inputs 0 and 3 are reported, so they started as false. Inputs 1 and 2 are silent, so both
    // started as true, input 2 with the value carried over from input 1.
    EXPECT_EQ (reported.joinIntoString (" "), "/CTL/AND____C/30/9/0/0/0=1 /CTL/AND____C/30/9/3/0/0=1"
                                              " /CTL/AND____C/30/9/255/0/1=1");
    // Ends what XinitializeProcessControl() began. The runner is not involved here, so the test
    // has to make this call itself.
    gate->XreleaseProcessControl();
}

// Does without the gate fixture, whose own registrations would hide a class that the registration
// function leaves out.
TEST (ControlLogicClasses, TheRegistrationMakesTheFourGates)
{
    XScopedShippedDefinitions definitions;
    XregisterControlLogicClasses();

    // Asking for the exact class makes the test fail on swapped type IDs as well as on a type that
    // cannot be created.
    EXPECT_NE (createObjectAs<XCTLAND____CComponent> (800100), nullptr);
    EXPECT_NE (createObjectAs<XCTLOR_____CComponent> (800101), nullptr);
    EXPECT_NE (createObjectAs<XCTLNOT____CComponent> (800102), nullptr);
    EXPECT_NE (createObjectAs<XCTLXOR____CComponent> (800103), nullptr);
}
