#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/**
    Runs the body of a script block in a Lua 5.4 state of its own, fenced in.

    The body is loaded as text only (a precompiled chunk is refused) and
    called with the input table as its argument; it returns an output table
    and a debug message. Table keys are the pin names ("1_Logic",
    "2_Numeric", "3_Binary"); a logic pin holds a boolean, a numeric pin a
    number and a binary pin a string of bytes. An output pin takes the
    entry of its name only when that entry has the pin's type.

    The state offers the base library without dofile, loadfile, load,
    require, print and collectgarbage, and the string, table, math, utf8 and
    coroutine libraries; io, os, package and debug are not there. A run stops
    with an error after the instruction limit (counted over every coroutine of
    the run; the string library's pattern matching spends from the same limit,
    see LuaPatternFunctions), an allocation beyond the memory limit fails with Lua's memory
    error, and the debug message is cut at the character limit. The state and
    what the script keeps in it live from the first run to the runner's end.

    Owned by one script block; used on the thread that drives the block, one
    run at a time. A failing run (syntax, runtime error, limit) answers
    failed with the message as debug text and leaves the outputs empty;
    nothing is thrown or logged.
*/
class LuaScriptRunner
{
public:
    enum class PinType
    {
        logic,      ///< boolean
        numeric,    ///< double
        binary      ///< juce::MemoryBlock
    };

    /** An input with its value, or an output whose value a run fills (void: none). */
    struct Pin
    {
        juce::String name;
        PinType type = PinType::logic;
        juce::var value;
    };

    struct Limits
    {
        juce::int64 instructions = 1000000;
        size_t memoryBytes = 16 * 1024 * 1024;
        int debugCharacters = 4096;
    };

    struct Outcome
    {
        bool failed = false;
        juce::String debugText;     ///< DebugMessage, or the error message when failed
    };

    LuaScriptRunner();
    explicit LuaScriptRunner (Limits limitsToUse);
    ~LuaScriptRunner();

    /** Runs the body once. Every output's value is first made void and then
        set from the entry of its name and type, if any. */
    Outcome run (const juce::String& body, const std::vector<Pin>& inputs, std::vector<Pin>& outputs);

    const Limits& getLimits() const noexcept    { return limits; }

private:
    struct State;

    juce::Result openState();

    Limits limits;
    std::unique_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuaScriptRunner)
};
