/*
 * Keeps one Lua state per runner and calls a script body in it under two limits. openState() makes
 * the state on first use, and run() resets the counts, passes a RunContext to runBody() inside a
 * protected call and turns an error into debug text. The allocator and the instruction hook share
 * one Accounting, which the hook finds through the allocator's user data; pattern matching books
 * into it as well. Globals and memory use carry over from run to run, while the instruction count
 * starts again at 0.
 */
#include "controllogic/LuaScriptRunner.h"

#include "controllogic/LuaPatternFunctions.h"
#include "foundation/XUtf8Decoding.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>

// Lua reports errors with longjmp: the functions below that run inside a
// protected call keep no object with a destructor alive across a Lua call.

namespace
{
    /** How many instructions pass between two looks at the count. */
    constexpr int hookStep = 1000;

    /** What the allocator and the instruction hook of one state keep: the
        allocator's user data, so a hook finds it through the state. */
    struct Accounting
    {
        // Bytes the state holds now. It never exceeds memoryLimit, which the subtraction in
        // allocate() relies on, and it is not reset between runs because the state lives on.
        size_t used = 0;
        size_t memoryLimit = 0;
        bool refused = false;
        juce::int64 executed = 0;
        juce::int64 instructionLimit = 0;
    };

    void* allocate (void* userData, void* block, size_t oldSize, size_t newSize)
    {
        auto& accounting = *static_cast<Accounting*> (userData);
        const size_t held = block != nullptr ? oldSize : 0;    // without a block, oldSize names a type

        if (newSize == 0)
        {
            std::free (block);
            accounting.used -= held;
            return nullptr;
        }

        // Compares the growth with the room left, so no sum can overflow, and lets shrinking
        // through: with 900 of 1000 bytes used, growing a block from 50 to 200 needs 150 and is
        // refused.
        if (newSize > held && newSize - held > accounting.memoryLimit - accounting.used)
        {
            accounting.refused = true;
            return nullptr;
        }

        auto* moved = std::realloc (block, newSize);

        // A failed realloc leaves the old block in place, so the count must stay too.
        if (moved != nullptr)
            accounting.used = accounting.used - held + newSize;

        return moved;
    }

    // lua_newstate() got the Accounting as user data, and the coroutines of a state share its
    // allocator, so they all count into one place.
    Accounting& accountingOf (lua_State* L)
    {
        void* userData = nullptr;
        lua_getallocf (L, &userData);
        return *static_cast<Accounting*> (userData);
    }

    void countInstructions (lua_State* L, lua_Debug*);

    // Returns only while the count is below the limit; reaching it already raises. The hook adds
    // whole steps, so a limit of 1500 stops at 2000 when no pattern steps are booked.
    void stopWhenOverLimit (lua_State* L, const Accounting& accounting)
    {
        if (accounting.executed < accounting.instructionLimit)
            return;

        // From here every instruction of this coroutine fails, so a script's
        // own pcall cannot swallow the stop and carry on.
        lua_sethook (L, countInstructions, LUA_MASKCOUNT, 1);
        lua_pushfstring (L, "instruction limit of %I reached", (lua_Integer) accounting.instructionLimit);
        lua_error (L);
    }

    void countInstructions (lua_State* L, lua_Debug*)
    {
        auto& accounting = accountingOf (L);
        accounting.executed += lua_gethookcount (L);
        stopWhenOverLimit (L, accounting);
    }

    /** Pattern matching spends from the instruction limit, one step for one
        instruction: a step takes about as long as an instruction (the
        controllogic benchmark compares the two). */
    class PatternStepBudget final : public LuaPatternFunctions::StepBudget
    {
    public:
        int64_t getStepsLeft (lua_State* L) override
        {
            const auto& accounting = accountingOf (L);
            // With a limit of 1000000 and 999000 executed, 1000 are left. The count can pass the
            // limit, as the hook adds 1000 at a time, hence the lower bound of 0.
            return std::max ((juce::int64) 0, accounting.instructionLimit - accounting.executed);
        }

        void spend (lua_State* L, int64_t steps) override
        {
            auto& accounting = accountingOf (L);
            accounting.executed += steps;
            stopWhenOverLimit (L, accounting);
        }
    };

    // Runs inside a protected call with the pattern budget as its only argument; a library that
    // cannot be opened raises an error, which openState() reports.
    int openSandboxLibraries (lua_State* L)
    {
        static const luaL_Reg libraries[] = {
            { LUA_GNAME,       luaopen_base },
            { LUA_STRLIBNAME,  luaopen_string },
            { LUA_TABLIBNAME,  luaopen_table },
            { LUA_MATHLIBNAME, luaopen_math },
            { LUA_UTF8LIBNAME, luaopen_utf8 },
            { LUA_COLIBNAME,   luaopen_coroutine },
        };

        for (const auto& library : libraries)
        {
            luaL_requiref (L, library.name, library.func, 1);
            lua_pop (L, 1);
        }

        // The string library must be open by now, because install() replaces entries in its table.
        // The cast names the class that was pushed; the conversion to the base comes after it.
        LuaPatternFunctions::install (L, *static_cast<PatternStepBudget*> (lua_touserdata (L, 1)));

        // Files, code from text at run time and the collector's controls stay out of reach.
        for (const char* name : { "dofile", "loadfile", "load", "require", "print", "collectgarbage" })
        {
            lua_pushnil (L);
            lua_setglobal (L, name);
        }

        return 0;
    }

    //==============================================================================
    struct RunContext
    {
        const char* body = nullptr;
        size_t bodyLength = 0;
        const std::vector<LuaScriptRunner::Pin>* inputs = nullptr;
        std::vector<LuaScriptRunner::Pin>* outputs = nullptr;
        juce::String debugText;
    };

    void pushInputTable (lua_State* L, const std::vector<LuaScriptRunner::Pin>& inputs)
    {
        lua_createtable (L, 0, (int) juce::jmin (inputs.size(), (size_t) 1024));

        for (const auto& pin : inputs)
        {
            switch (pin.type)
            {
                case LuaScriptRunner::PinType::logic:
                    lua_pushboolean (L, (bool) pin.value ? 1 : 0);
                    break;

                case LuaScriptRunner::PinType::numeric:
                    lua_pushnumber (L, (double) pin.value);
                    break;

                case LuaScriptRunner::PinType::binary:
                {
                    const auto* bytes = pin.value.getBinaryData();

                    // An empty or absent block becomes "" rather than nil, since storing nil would
                    // leave the pin's key out of the table.
                    if (bytes != nullptr && ! bytes->isEmpty())
                        lua_pushlstring (L, static_cast<const char*> (bytes->getData()), bytes->getSize());
                    else
                        lua_pushliteral (L, "");

                    break;
                }
            }

            lua_setfield (L, -2, pin.name.toRawUTF8());
        }
    }

    /** Takes each output's entry from the table; raw reads, so no script
        code runs here. */
    void readOutputTable (lua_State* L, int table, std::vector<LuaScriptRunner::Pin>& outputs)
    {
        if (lua_type (L, table) != LUA_TTABLE)
            return;

        for (auto& pin : outputs)
        {
            lua_pushstring (L, pin.name.toRawUTF8());
            // Types must match exactly: the string "5" does not fill a numeric pin, though Lua
            // could convert it. A pin without a fitting entry keeps the void value run() gave it.
            const int type = lua_rawget (L, table);

            if (pin.type == LuaScriptRunner::PinType::logic && type == LUA_TBOOLEAN)
            {
                pin.value = lua_toboolean (L, -1) != 0;
            }
            else if (pin.type == LuaScriptRunner::PinType::numeric && type == LUA_TNUMBER)
            {
                pin.value = (double) lua_tonumber (L, -1);
            }
            else if (pin.type == LuaScriptRunner::PinType::binary && type == LUA_TSTRING)
            {
                size_t length = 0;
                const char* bytes = lua_tolstring (L, -1, &length);
                pin.value = juce::var (juce::MemoryBlock (bytes, length));
            }

            lua_pop (L, 1);
        }
    }

    // Only for values known to be strings, as lua_tolstring would rewrite a number in place. The
    // length is passed on because a Lua string may contain zero bytes.
    juce::String textOfString (lua_State* L, int index)
    {
        size_t length = 0;
        const char* bytes = lua_tolstring (L, index, &length);
        return XUtility::textFromUtf8Bytes (bytes, length);
    }

    /** A number as Lua writes it, without converting the value on the stack. */
    juce::String textOfNumber (lua_State* L, int index)
    {
        if (lua_isinteger (L, index))
            return juce::String ((juce::int64) lua_tointeger (L, index));

        return juce::String ((double) lua_tonumber (L, index));
    }

    int runBody (lua_State* L)
    {
        auto& run = *static_cast<RunContext*> (lua_touserdata (L, 1));

        // The leading '=' makes Lua use the rest as the chunk name in messages. On failure the
        // message is on top, where lua_error takes it.
        if (luaL_loadbufferx (L, run.body, run.bodyLength, "=Script Body", "t") != LUA_OK)
            return lua_error (L);

        pushInputTable (L, *run.inputs);
        // Asks for exactly two results, so Lua fills in nil for what the body does not return: the
        // table is at -2 and the message at -1.
        lua_call (L, 1, 2);

        // Made absolute because readOutputTable() pushes keys, which would shift -2.
        const int outTable = lua_absindex (L, -2);
        readOutputTable (L, outTable, *run.outputs);

        if (lua_type (L, -1) == LUA_TSTRING)
            run.debugText = textOfString (L, -1);
        else if (lua_type (L, -1) == LUA_TNUMBER)
            run.debugText = textOfNumber (L, -1);

        return 0;
    }

    /** The error object on top of the stack as text, without calling into the script. */
    juce::String errorText (lua_State* L, int status, const Accounting& accounting)
    {
        juce::String text;

        if (lua_type (L, -1) == LUA_TSTRING)
            text = textOfString (L, -1);
        else if (lua_type (L, -1) == LUA_TNUMBER)
            text = textOfNumber (L, -1);
        else
            text = juce::String ("error object is a ") + luaL_typename (L, -1) + " value";

        // Both conditions are needed: after a refusal Lua collects garbage and tries again, so a
        // run may go on and fail later for another reason.
        if (status == LUA_ERRMEM && accounting.refused)
            text << " (memory limit of " << (juce::int64) accounting.memoryLimit << " bytes)";

        return text;
    }
}

//==============================================================================
struct LuaScriptRunner::State
{
    // Closing the state frees its blocks through allocate(), which still needs `accounting`;
    // members are destroyed only after this body.
    ~State()
    {
        if (lua != nullptr)
            lua_close (lua);
    }

    Accounting accounting;
    PatternStepBudget patternBudget;
    lua_State* lua = nullptr;
};

LuaScriptRunner::LuaScriptRunner() : LuaScriptRunner (Limits())
{
}

LuaScriptRunner::LuaScriptRunner (Limits limitsToUse) : limits (limitsToUse)
{
}

LuaScriptRunner::~LuaScriptRunner() = default;

juce::Result LuaScriptRunner::openState()
{
    // Held locally until set-up succeeds. On failure it is closed on return and `state` stays
    // null, so the next run tries again.
    auto fresh = std::make_unique<State>();
    fresh->accounting.memoryLimit = limits.memoryBytes;
    fresh->accounting.instructionLimit = limits.instructions;
    fresh->lua = lua_newstate (allocate, &fresh->accounting);

    if (fresh->lua == nullptr)
        return juce::Result::fail ("the script state cannot be made within the memory limit");

    lua_sethook (fresh->lua, countInstructions, LUA_MASKCOUNT, hookStep);
    lua_pushcfunction (fresh->lua, openSandboxLibraries);
    lua_pushlightuserdata (fresh->lua, &fresh->patternBudget);

    if (const int status = lua_pcall (fresh->lua, 1, 0, 0); status != LUA_OK)
        return juce::Result::fail (errorText (fresh->lua, status, fresh->accounting));

    state = std::move (fresh);
    return juce::Result::ok();
}

LuaScriptRunner::Outcome LuaScriptRunner::run (const juce::String& body, const std::vector<Pin>& inputs,
                                               std::vector<Pin>& outputs)
{
    for (auto& pin : outputs)
        pin.value = juce::var();

    Outcome outcome;

    if (state == nullptr)
    {
        if (auto opened = openState(); opened.failed())
        {
            outcome.failed = true;
            outcome.debugText = opened.getErrorMessage().substring (0, limits.debugCharacters);
            return outcome;
        }
    }

    auto* L = state->lua;
    auto& accounting = state->accounting;
    accounting.executed = 0;
    accounting.refused = false;
    lua_settop (L, 0);
    // A run stopped by the limit can leave the hook firing at every instruction, so the normal
    // interval is set again.
    lua_sethook (L, countInstructions, LUA_MASKCOUNT, hookStep);

    // Lives outside the protected call, so its String is destroyed normally even when an error
    // jumps out of runBody().
    RunContext context;
    const auto* utf8 = body.toRawUTF8();
    context.body = utf8;
    context.bodyLength = body.getNumBytesAsUTF8();
    context.inputs = &inputs;
    context.outputs = &outputs;

    lua_pushcfunction (L, runBody);
    lua_pushlightuserdata (L, &context);
    const int status = lua_pcall (L, 1, 0, 0);

    if (status != LUA_OK)
    {
        outcome.failed = true;
        outcome.debugText = errorText (L, status, accounting);

        // runBody() may have filled some outputs before the error.
        for (auto& pin : outputs)
            pin.value = juce::var();
    }
    else
    {
        outcome.debugText = context.debugText;
    }

    lua_settop (L, 0);
    outcome.debugText = outcome.debugText.substring (0, limits.debugCharacters);
    return outcome;
}
