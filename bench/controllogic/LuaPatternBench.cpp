// The bounded pattern functions a script block's body sees, on ordinary
// patterns over a few kilobytes of text, beside the real string library doing
// the same work in the same Lua state: both are called from the same Lua loop,
// so the ratio is the cost of the step budget and of compiling the pattern.
// And a script that backtracks until its instruction limit stops it, beside a
// plain endless loop stopped by the same limit: a ratio near 1 means the
// matching steps are priced fairly against instructions.

#include "support/PairedTiming.h"

#include "controllogic/LuaScriptRunner.h"

#include "LuaPatternDifferential.h"

namespace
{
    const char* const workloads[] = {
        // find: numbers in a log line, one after another
        "local s = string.rep('level=3 time=1712 value=-42.5; ', 64)\n"
        "return function (lib) local at, n = 1, 0\n"
        "    while true do local a, b = lib.find(s, '%-?%d+%.?%d*', at) if not a then break end at = b + 1 n = n + 1 end\n"
        "    return n end",
        // gmatch: key=value pairs
        "local s = string.rep('key=value; name=text; ', 64)\n"
        "return function (lib) local n = 0 for k, v in lib.gmatch(s, '(%w+)=(%w+)') do n = n + #k + #v end return n end",
        // gsub: runs of spaces to one, and a template's fields
        "local s = string.rep('a  b   c    d $name ', 64) local t = { name = 'x' }\n"
        "return function (lib) local r = lib.gsub(lib.gsub(s, '%s+', ' '), '%$(%w+)', t) return #r end",
        // match: trimming and a dated line, many short subjects
        "local lines = {} for i = 1, 128 do lines[i] = '  2024-05-' .. i .. ' entry ' .. i .. '  ' end\n"
        "return function (lib) local n = 0 for i = 1, #lines do\n"
        "    local t = lib.match(lines[i], '^%s*(.-)%s*$') local y, m, d = lib.match(t, '(%d+)-(%d+)-(%d+)')\n"
        "    n = n + #t + #d end return n end",
    };

    const char* const names[] = { "find", "gmatch", "gsub", "match" };

    void patternFunctions (benchmark::State& state)
    {
        LuaPatternDifferential both;
        auto* L = both.state();

        if (luaL_dostring (L, workloads[state.range (0)]) != LUA_OK)
        {
            HarborlineBench::failBenchmark (state, lua_tostring (L, -1));
            return;
        }

        const int work = luaL_ref (L, LUA_REGISTRYINDEX);
        lua_Integer bounded = 0, real = 0;

        const auto callWith = [L, work] (const char* library)
        {
            lua_rawgeti (L, LUA_REGISTRYINDEX, work);
            lua_getglobal (L, library);
            lua_call (L, 1, 1);
            const auto result = lua_tointeger (L, -1);
            lua_pop (L, 1);
            return result;
        };

        PairedTiming timing (state);
        state.SetLabel (names[state.range (0)]);

        for (auto _ : state)
        {
            timing.measure ([&] { bounded = callWith ("string"); });
            timing.baseline ([&] { real = callWith ("real"); });
        }

        if (bounded != real || bounded == 0)
            HarborlineBench::failBenchmark (state, "the two libraries answered differently");

        timing.reportTime();
    }
}

BENCHMARK (patternFunctions)->DenseRange (0, 3)->UseManualTime()->Unit (benchmark::kMicrosecond);

namespace
{
    void runawayPatternAgainstRunawayLoop (benchmark::State& state)
    {
        LuaScriptRunner runner;
        std::vector<LuaScriptRunner::Pin> outputs;
        PairedTiming timing (state);
        bool bothStopped = true;

        for (auto _ : state)
        {
            timing.measure ([&]
            {
                bothStopped &= runner.run ("string.find(string.rep('a', 200), '.-.-.-.-b')", {}, outputs).failed;
            });
            timing.baseline ([&] { bothStopped &= runner.run ("while true do end", {}, outputs).failed; });
        }

        if (! bothStopped)
            HarborlineBench::failBenchmark (state, "a runaway script was not stopped");

        timing.reportTime();
    }
}

BENCHMARK (runawayPatternAgainstRunawayLoop)->UseManualTime()->Unit (benchmark::kMillisecond);
