/*
 * Runs the script block on the real Lua interpreter and checks its pins, errors, reports and
 * stored forms. The fixture makes the sources, a block reading them and a buffer for each output;
 * start() then prepares the block, and a later round runs the script if an input changed. The
 * script takes a table of inputs keyed by pin name and returns a table of outputs and a debug
 * message. Channel 255 carries the block's own parameters: 0 is the body, 1 the error flag and 2
 * the debug log, and a changed input clears the last two before the run sets them.
 */
#include "ControlBlockTestFixture.h"

#include "controllogic/XCTLScriptComponent.h"
#include "model/XDSPDravikNetlist.h"

#include "XLogCapture.h"

namespace
{
    /** The real script block as block under test. */
    struct ScriptFixture : ControlBlockFixture
    {
        // Keeps the real class registered for as long as the fixture lives, so it is there
        // whenever script() adds a block.
        XScopedClassRegistration realScripts { "XCTLULUA___CComponent", makePlainCreator<XCTLULUA___CComponent>() };

        /** A script block with these pin counts reading the buffers in pin order. */
        XCTLULUA___CComponent* script (std::array<int, 6> counts, std::initializer_list<int> inputs = {})
        {
            auto* made = add<XCTLULUA___CComponent> (TestBlocks::script);

            // Null goes back to the test, whose ASSERT_NE ends it before the block is used.
            if (made == nullptr)
                return nullptr;

            // In, out by type: the count rows take count + 1.
            const int rows[] = { 189, 191, 193, 190, 192, 194 };

            // Counts come as logic, numeric and byte inputs, then the same for outputs: { 1, 2, 0,
            // 0, 0, 0 } writes 2 to row 189, 3 to row 191 and 1 to the other four.
            for (size_t i = 0; i < counts.size(); ++i)
                made->XsetPropertyValue (rows[i], counts[i] + 1);

            made->XsetComponentID (30);
            made->setDynamicID (100);
            int i = 0;

            for (auto buffer : inputs)
                made->setInputBuffer (i++, buffer);

            for (int o = 0; o < made->getNumBufferedOutputs(); ++o)
                made->setOutputBuffer (o, output (o));

            tested = made;
            return made;
        }

        /** One logic, numeric and byte input and output, fed by a button, a
            number and a byte constant; the body set before start when given. */
        XCTLULUA___CComponent* threePins (const juce::String& body = {})
        {
            // The local names hide the methods number() and bytes(), hence this->. The order of
            // making also fixes what set() addresses: 0 is the logic source, 1 the number, 2 the
            // bytes.
            const int logic = button(), number = this->number(), bytes = this->bytes();
            auto* made = script ({ 1, 1, 1, 1, 1, 1 }, { logic, number, bytes });

            if (made != nullptr && body.isNotEmpty())
                configure (0, 255, 0, body);

            return made;
        }

        /** Sets the three sources to true, 2.5 and 01 02 and runs a round. */
        juce::String feed()
        {
            set (0, "1");
            set (1, "2.5");
            set (2, "0102");
            return round();
        }

    };

    // Names one of the three outputs, to show that a script may leave the others alone; the empty
    // string is the debug message.
    const char* const doubling = "local InTable = ...\n"
                                 "local OutTable = {}\n"
                                 "OutTable['2_Numeric'] = InTable['2_Numeric'] * 2\n"
                                 "return OutTable, ''";
}

//==============================================================================
TEST (CTLScript, PinsAreNumberedOverTheInputsAndAgainOverTheOutputsInTypeOrder)
{
    struct Case { const char* name; std::array<int, 6> counts; const char* inputs; const char* outputs; };
    const Case cases[] = {
        { "one of each",        { 1, 1, 1, 1, 1, 1 }, "1_Logic 2_Numeric 3_Binary", "1_Logic 2_Numeric 3_Binary" },
        { "two logic, a byte",  { 2, 0, 1, 0, 1, 2 }, "1_Logic 2_Logic 3_Binary",   "1_Numeric 2_Binary 3_Binary" },
        { "none",               { 0, 0, 0, 0, 0, 0 }, "",                           "" },
    };

    for (const auto& c : cases)
    {
        ScriptFixture f;
        auto* made = f.script (c.counts);
        ASSERT_NE (made, nullptr) << c.name;
        // Numbers run over the pins present, not over the types: with two logic inputs and no
        // numeric one, the byte input is 3_Binary.
        made->XinitializeProcessControl();
        EXPECT_EQ (made->getInputNames().joinIntoString (" "), c.inputs) << c.name;
        EXPECT_EQ (made->getOutputNames().joinIntoString (" "), c.outputs) << c.name;
        EXPECT_EQ (made->getNumBufferedInputs(), c.counts[0] + c.counts[1] + c.counts[2]) << c.name;
    }
}

TEST (CTLScript, TheDefaultTemplateCopiesEveryInputToItsOutput)
{
    ScriptFixture f;
    auto* made = f.threePins();
    ASSERT_NE (made, nullptr);
    EXPECT_TRUE (made->getScriptBody().isEmpty()) << "nothing before initialisation";
    f.start();
    EXPECT_TRUE (made->getScriptBody().contains ("return OutTable, DebugMessage;"));

    EXPECT_EQ (f.feed(), "") << "no error and an empty debug message: nothing to report";
    EXPECT_TRUE ((bool) f.value (f.output (0)));
    EXPECT_EQ ((double) f.value (f.output (1)), 2.5);
    EXPECT_EQ (f.hex (f.output (2)), "0102");
    EXPECT_FALSE (made->hasScriptError());
    EXPECT_EQ (made->getDebugLog(), "");
}

TEST (CTLScript, ScriptsRunOnTheRealInterpreter)
{
    struct Case { const char* name; const char* body; bool fails; const char* logContains; };
    // The expected texts include the interpreter's own wording. A global such as io reads as nil,
    // so using it fails with its name in the message. Lua knows a binary chunk by its leading
    // escape character; the string ends at its NUL byte, and what comes before is enough to be
    // refused.
    const Case cases[] = {
        { "error",               "error('x')",                          true,  "Script Body:1: x" },
        { "runaway loop",        "while true do end",                   true,  "instruction limit of 1000000 reached" },
        { "io",                  "return io.open('/etc/passwd')",       true,  "global 'io'" },
        { "os",                  "os.execute('true')",                  true,  "global 'os'" },
        { "require",             "local m = require('os')",             true,  "global 'require'" },
        { "dofile",              "dofile('/etc/passwd')",               true,  "global 'dofile'" },
        { "a binary chunk",      "\x1bLuaT\x00\x19\x93\r\n\x1a\n",      true,  "binary chunk" },
        { "a memory hog",        "local s = string.rep('x', 1e9)",      true,  "not enough memory" },
        { "a debug message",     "local t = ... return {}, 'seen ' .. t['2_Numeric']", false, "seen 2.5" },
    };

    for (const auto& c : cases)
    {
        ScriptFixture f;
        auto* made = f.threePins (c.body);
        ASSERT_NE (made, nullptr) << c.name;
        f.start();
        // In the case that succeeds the error flag never changes, so the expected reports hold
        // parameter 2 alone, first emptied and then set to the new message.
        const auto reports = f.feed();

        EXPECT_EQ (made->hasScriptError(), c.fails) << c.name;
        EXPECT_TRUE (made->getDebugLog().contains (c.logContains)) << c.name << ": " << made->getDebugLog();
        // The constants' first emission already ran the script: the block clears, the run sets again.
        EXPECT_EQ (reports, juce::String (c.fails ? "9/255/0/1=0 9/255/0/2= 9/255/0/1=1" : "9/255/0/2=")
                              + " 9/255/0/2=" + made->getDebugLog()) << c.name;
        // A failed run writes no output and the last case returns an empty table, so none of the
        // outputs ever gets a value.
        EXPECT_FALSE (f.isValid (f.output (0)) || f.isValid (f.output (1)) || f.isValid (f.output (2))) << c.name;
    }
}

TEST (CTLScript, AScriptSetsOnlyTheOutputsItNames)
{
    ScriptFixture f;
    ASSERT_NE (f.threePins (doubling), nullptr);
    f.start();

    EXPECT_EQ (f.feed(), "");
    EXPECT_TRUE (f.isValid (f.output (1)));
    EXPECT_EQ ((double) f.value (f.output (1)), 5.0);
    EXPECT_FALSE (f.isValid (f.output (0)));
    EXPECT_FALSE (f.isValid (f.output (2)));
}

TEST (CTLScript, AfterAMemoryErrorTheNextRunWorksAndTheErrorIsCleared)
{
    ScriptFixture f;
    auto* made = f.threePins ("local s = string.rep('x', 1e9)");
    ASSERT_NE (made, nullptr);
    f.start();
    f.feed();
    ASSERT_TRUE (made->hasScriptError());

    // The new body does not run by itself; the changed number triggers it and gives 4 * 2 = 8. The
    // flag falls from 1 to 0 and the log empties, and as the run sets neither again, no further
    // report follows.
    f.update ("0/255/0/0", doubling);
    f.set (1, "4");
    EXPECT_EQ (f.round(), "9/255/0/1=0 9/255/0/2=") << "cleared by the changed input; the run reports no change";
    EXPECT_FALSE (made->hasScriptError());
    EXPECT_EQ ((double) f.value (f.output (1)), 8.0);
}

TEST (CTLScript, AFailingScriptReportsItsErrorAgainAfterEachChangedInput)
{
    ScriptFixture f;
    ASSERT_NE (f.threePins ("error('x')"), nullptr);
    f.start();

    EXPECT_EQ (f.firstRound, "9/255/0/1=1 9/255/0/2=Script Body:1: x") << "the constants' first emission ran it";
    f.set (0, "0");
    EXPECT_EQ (f.round(), "9/255/0/1=0 9/255/0/2= 9/255/0/1=1 9/255/0/2=Script Body:1: x")
        << "the block clears, the run sets";
}

TEST (CTLScript, ProcessingWithoutAChangedInputReportsNothingButLogsBothLines)
{
    ScriptFixture f;
    auto* made = f.threePins ("error('x')");
    ASSERT_NE (made, nullptr);
    f.start();
    f.feed();
    ASSERT_TRUE (made->hasScriptError());

    XLogCapture log (1);
    f.update ("0/255/0/0", "error('y')");   // pending, no input changed
    // The new body gets the block processed, but the script runs only on a changed input, so
    // error('y') never shows and the earlier error stays.
    EXPECT_EQ (f.round(), "");
    EXPECT_TRUE (made->hasScriptError()) << "no run, nothing cleared";
    EXPECT_TRUE (log.hasMessage ("Start Lua module processing."));
    EXPECT_TRUE (log.hasMessage ("Finish Lua module processing."));
}

TEST (CTLScript, AChangedByteInputHoldingANumberIsNoChange)
{
    ScriptFixture f;
    // Neither source runs the script at the start: the button sends no first value, and a number
    // is no value for a byte input. That is why the first report below has no clearing in front of
    // it.
    const int logic = f.button(), number = f.number();
    auto* made = f.script ({ 1, 0, 1, 0, 0, 0 }, { logic, number });    // the byte input reads a number
    ASSERT_NE (made, nullptr);
    f.configure (0, 255, 0, "error('x')");
    f.start();

    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/255/0/1=1 9/255/0/2=Script Body:1: x");

    f.set (1, "7");
    EXPECT_EQ (f.round(), "") << "the error flag stays: no input changed";
    EXPECT_TRUE (made->hasScriptError());
}

TEST (CTLScript, AnUpdatedBodyDecodesItsCarriageReturnsAndOtherParametersAreIgnored)
{
    ScriptFixture f;
    auto* made = f.threePins();
    ASSERT_NE (made, nullptr);
    made->XinitializeProcessControl();
    const auto before = made->getScriptBody();

    // These are the error flag and the debug log, which the block itself reports; writing to them
    // must not touch the body.
    for (int parameter : { 1, 2 })
    {
        made->XupdateControlParameter (255, 0, (juce::uint8) parameter, "a\\rb");
        EXPECT_EQ (made->getScriptBody(), before) << parameter;
    }

    made->XupdateControlParameter (0, 0, 0, "a\\rb");
    EXPECT_EQ (made->getScriptBody(), before) << "channel 0";

    // The backslash and the r arrive as two characters and become one carriage return, so four
    // characters turn into three.
    made->XupdateControlParameter (255, 0, 0, "a\\rb");
    EXPECT_EQ (made->getScriptBody(), "a\rb");
    EXPECT_TRUE (made->isProcessPending());
}

TEST (CTLScript, AScriptBlockCompilesItsTemplateIntoTheNetlist)
{
    ScriptFixture f;
    auto* made = f.threePins();
    ASSERT_NE (made, nullptr);
    made->XsetComponentID (6);

    juce::var body;
    ASSERT_TRUE (made->XgetCurrentValue (XModulePresetValue::makeKey (0, 255, 0, 0), body));
    const auto text = body.toString().toStdString();
    // The template holds semicolons, so the comparison below also shows that the text is not cut
    // at one.
    ASSERT_NE (text.find (';'), std::string::npos);

    XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
    netlist->XinitializeNetlistHeader (1, 1);
    juce::uint32 parameters = 0, polled = 0;
    ASSERT_TRUE (made->XwriteNetlistParam (parameters, polled, netlist.get()));
    EXPECT_EQ (parameters, 3u);

    constexpr juce::uint32 sectionOffset = 0x6000;
    const auto* start = netlist->getBufferData() + netlist->getHeaderAreaSize() + sectionOffset;
    // The length is passed because the segments contain NUL bytes, at which a plain C string would
    // end.
    const std::string segments (reinterpret_cast<const char*> (start), netlist->getParamWritePosition());
    // Searching backwards from position 0 tests whether the segment comes first in the area; the
    // NUL after the text shows that the body ends there.
    EXPECT_EQ (segments.rfind ("/CTL/ULUA___C/6/0/255/0/0:" + text + std::string (1, '\0'), 0), 0u);
}

TEST (CTLScript, CountsReadFromAFileDoNotSizeTheRuntimeBeyondAPointList)
{
    struct Case { const char* name; const char* count; int names; };
    // The one logic input adds 1 to each result: 1 + 2 = 3, 1 + 256 = 257 where the count is
    // capped, and 1 + 0 = 1 for a negative count.
    const Case cases[] = {
        { "two",            "2",          3 },
        { "two billion",    "2000000000", 257 },
        { "negative",       "-5",         1 },
    };

    for (const auto& c : cases)
    {
        ScriptFixture f;
        auto* made = f.script ({ 1, 2, 0, 0, 0, 0 });
        ASSERT_NE (made, nullptr) << c.name;
        const auto text = savedText (*made);
        // Guards the replacement below, which would change nothing without a match. The property
        // row was given 3, while the file holds the count itself, 2.
        ASSERT_TRUE (text.contains (" U_IN_18=\"2\"")) << text;

        auto loaded = f.load<XCTLULUA___CComponent> (text.replace (" U_IN_18=\"2\"", juce::String (" U_IN_18=\"") + c.count + "\""),
                                                     TestBlocks::script);
        ASSERT_TRUE (f.loaded) << c.name;
        loaded->XinitializeProcessControl();
        EXPECT_EQ (loaded->getInputNames().size(), c.names) << c.name;
        loaded->XreleaseProcessControl();
        EXPECT_TRUE (loaded->getInputNames().isEmpty()) << c.name;
    }
}

TEST (CTLScript, AScriptsOutputsReachTheBlocksAfterItInTheSameRound)
{
    ScriptFixture f;
    auto* made = f.threePins (doubling);
    ASSERT_NE (made, nullptr);

    // An adder of one input placed after the script block, reading its numeric output.
    auto* adder = f.add<XCTLCompilableComponent> (800304);
    ASSERT_NE (adder, nullptr);
    adder->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
    adder->XsetComponentID (40);
    adder->setDynamicID (200);
    // This is the buffer the script fills as 2_Numeric. A sum over one input passes the 5 on, and
    // it is there after a single feed() only if the adder runs later in the same pass.
    adder->setInputBuffer (0, f.output (1));
    adder->setOutputBuffer (0, f.output (3));
    f.start();

    f.feed();
    EXPECT_TRUE (f.isValid (f.output (3)));
    EXPECT_EQ ((double) f.value (f.output (3)), 5.0);
}
