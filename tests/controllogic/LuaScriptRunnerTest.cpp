/*
 * Runs short Lua bodies through LuaScriptRunner and checks what a script can reach, how values
 * pass through typed pins, and how errors, endless loops and excess memory end. A body receives
 * its inputs as one table keyed by pin name and returns a table of outputs followed by a debug
 * message. runOnce() reduces a run on a fresh runner to a single text; tests that need state to
 * last across runs keep a runner of their own.
 */
#include "controllogic/LuaScriptRunner.h"

#include <gtest/gtest.h>

namespace
{
    using Pin = LuaScriptRunner::Pin;
    using Type = LuaScriptRunner::PinType;

    std::vector<Pin> threeInputs()
    {
        // A zero byte in the middle and a 0xff, which is not valid UTF-8, show whether binary data
        // is passed by length and left unconverted.
        const juce::uint8 bytes[] = { 0x01, 0x00, 0xff };
        return { { "1_Logic", Type::logic, true },
                 { "2_Numeric", Type::numeric, 2.5 },
                 { "3_Binary", Type::binary, juce::var (juce::MemoryBlock (bytes, sizeof (bytes))) } };
    }

    std::vector<Pin> threeOutputs()
    {
        // The values start out void, so a pin that is still void after a run was not filled.
        return { { "1_Logic", Type::logic, {} }, { "2_Numeric", Type::numeric, {} }, { "3_Binary", Type::binary, {} } };
    }

    /** Runs the body once on a fresh runner; the debug text, prefixed "failed: " when it failed. */
    juce::String runOnce (const juce::String& body, std::vector<Pin>* outputsSeen = nullptr)
    {
        LuaScriptRunner runner;
        auto outputs = threeOutputs();
        const auto outcome = runner.run (body, threeInputs(), outputs);

        if (outputsSeen != nullptr)
            *outputsSeen = outputs;

        // The prefix lets a single comparison check both the failed flag and the text.
        return (outcome.failed ? "failed: " : "") + outcome.debugText;
    }
}

//==============================================================================
TEST (LuaScriptRunner, TheSandboxOffersOnlyTheListedLibraries)
{
    struct Case { const char* name; const char* type; };
    const Case cases[] = {
        { "io", "nil" }, { "os", "nil" }, { "package", "nil" }, { "debug", "nil" },
        { "dofile", "nil" }, { "loadfile", "nil" }, { "load", "nil" }, { "require", "nil" },
        { "print", "nil" }, { "collectgarbage", "nil" }, { "loadstring", "nil" },
        { "string", "table" }, { "table", "table" }, { "math", "table" }, { "utf8", "table" },
        { "coroutine", "table" }, { "pcall", "function" }, { "setmetatable", "function" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (runOnce (juce::String ("return {}, type(") + c.name + ")"), c.type) << c.name;
}

TEST (LuaScriptRunner, InputsArriveAndOutputsAreTakenOnlyWithTheirPinsType)
{
    // The length 3 shows that the zero byte did not end the string. The outputs become not true,
    // 2.5 + 1 = 3.5, and the three bytes followed by 'A', which is 0x41.
    std::vector<Pin> outputs;
    EXPECT_EQ (runOnce ("local t = ...\n"
                        "return { ['1_Logic'] = not t['1_Logic'], ['2_Numeric'] = t['2_Numeric'] + 1,\n"
                        "         ['3_Binary'] = t['3_Binary'] .. 'A' }, #t['3_Binary']", &outputs), "3");
    ASSERT_EQ (outputs.size(), 3u);
    EXPECT_EQ (outputs[0].value, juce::var (false));
    EXPECT_EQ ((double) outputs[1].value, 3.5);
    ASSERT_NE (outputs[2].value.getBinaryData(), nullptr);
    EXPECT_EQ (juce::String::toHexString (outputs[2].value.getBinaryData()->getData(), 4, 0), "0100ff41");

    // Lua converts freely between numbers and strings, so '2' could pass as a number and 3 as a
    // string; a pin takes only a value of its exact type. The key 4_Logic has no pin and is
    // dropped.
    EXPECT_EQ (runOnce ("return { ['1_Logic'] = 1, ['2_Numeric'] = '2', ['3_Binary'] = 3, ['4_Logic'] = true }, nil",
                        &outputs), "");

    for (const auto& pin : outputs)
        EXPECT_TRUE (pin.value.isVoid()) << pin.name << ": the wrong type or no such pin";
}

TEST (LuaScriptRunner, ScriptCodeNeverRunsOutsideTheProtectedCall)
{
    // An error raised outside a protected call makes Lua abort the whole process, and a metamethod
    // is script code that can raise one or loop. Outputs and error objects therefore have to be
    // read without giving such code a chance to do harm.
    struct Case { const char* name; const char* body; const char* expected; };
    const Case cases[] = {
        { "an output table whose reads throw",
          "return setmetatable({}, { __index = function() error('read') end }), 'ok'", "ok" },
        { "an error object that loops when printed",
          "error(setmetatable({}, { __tostring = function() while true do end end }))",
          "failed: error object is a table value" },
        { "a debug message that is a table", "return {}, {}", "" },
        { "a number as debug message", "return {}, 42", "42" },
        { "no results at all", "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (runOnce (c.body), c.expected) << c.name;
}

TEST (LuaScriptRunner, RunawayScriptsStopAtTheInstructionLimitWhateverTheyCatch)
{
    // pcall and coroutine.resume both catch errors, so the limit must hold on after it has been
    // caught once, and inside new coroutines too. The last body makes tail calls, which do not
    // grow the stack, so no stack overflow would end it.
    const char* bodies[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "local function f() return f() end f()",
    };

    for (auto* body : bodies)
        EXPECT_EQ (runOnce (body), "failed: instruction limit of 1000000 reached") << body;
}

TEST (LuaScriptRunner, MemoryIsCappedAndTheStateRunsOnAfterwards)
{
    LuaScriptRunner runner;
    std::vector<Pin> outputs;
    // A single request for a billion bytes exceeds the cap of 16777216, which is 16 * 1024 * 1024,
    // and the message must name that cap.
    const auto hog = runner.run ("local s = string.rep('x', 1e9)", {}, outputs);
    EXPECT_TRUE (hog.failed);
    EXPECT_TRUE (hog.debugText.contains ("not enough memory")) << hog.debugText;
    EXPECT_TRUE (hog.debugText.contains ("16777216")) << hog.debugText;

    // Here the memory grows in small steps. With at least 65 characters an entry, a million
    // entries need over 65 million bytes; only the failure is checked, not its text.
    const auto growing = runner.run ("local t = {} for i = 1, 1e6 do t[i] = string.rep('y', 64) .. i end", {}, outputs);
    EXPECT_TRUE (growing.failed);

    // Uses the same runner again. The earlier data was held in locals, so it can be collected and
    // a small allocation succeeds.
    const auto after = runner.run ("return {}, string.rep('z', 3)", {}, outputs);
    EXPECT_FALSE (after.failed);
    EXPECT_EQ (after.debugText, "zzz");
}

TEST (LuaScriptRunner, BinaryChunksAreRefused)
{
    // The conversion to juce::String ends at the first zero byte, but the leading escape byte
    // alone marks a chunk as binary for Lua.
    EXPECT_TRUE (runOnce ("\x1bLuaT\x00\x19\x93\r\n\x1a\n").contains ("attempt to load a binary chunk"));
}

TEST (LuaScriptRunner, TheDebugMessageIsCutAndReadWithoutTrustingItsBytes)
{
    EXPECT_EQ (runOnce ("return {}, string.rep('y', 5000)").length(), 4096);
    // Lua's \255 is the byte 0xff, which becomes the replacement character U+FFFD, written here as
    // ef bf bd. The literal is split because the b would otherwise be read as another hex digit.
    EXPECT_EQ (runOnce ("return {}, 'a\\255b'"), juce::String::fromUTF8 ("a\xef\xbf\xbd" "b"));
    EXPECT_EQ (runOnce ("return {}, 'a\\0b'"), "a") << "a text ends at a zero byte";
}

TEST (LuaScriptRunner, TheStateKeepsItsGlobalsFromRunToRun)
{
    LuaScriptRunner runner;
    std::vector<Pin> outputs;

    // n is nil in the first run and so counts from 0; the second run finds the 1 left behind by
    // the first.
    EXPECT_EQ (runner.run ("n = (n or 0) + 1 return {}, n", {}, outputs).debugText, "1");
    EXPECT_EQ (runner.run ("n = (n or 0) + 1 return {}, n", {}, outputs).debugText, "2");
}
