/*
 * Checks the pattern functions offered to scripts in two ways: their answers must equal those of
 * the real Lua library, and their work must count against the script's limit. The first tests use
 * LuaPatternDifferential, whose Lua state holds both sets of functions, the library's own under
 * the name real. The later ones run whole script bodies through LuaScriptRunner by way of
 * runBody() and look only at the outcome.
 */
#include "controllogic/LuaScriptRunner.h"

#include "LuaPatternDifferential.h"

#include <gtest/gtest.h>

#include <chrono>

//==============================================================================
TEST (LuaPattern, EveryCallAnswersAsTheRealLibraryDoes)
{
    // Each line is the argument list of one call, compared result by result
    // and error message by error message.
    struct Case { const char* function; const char* arguments; };
    // The arguments are Lua source inside C++ literals, so backslashes are doubled: '\\0a\\0'
    // reaches Lua as '\0a\0', a letter between two zero bytes. Many entries come in pairs around
    // an edge. 32 captures are allowed and 33 are an error; 'a[' fails on the subject 'a' but
    // merely finds nothing in 'b', because matching stops before it reaches the open set.
    const Case cases[] = {
        // single classes, sets and repetition
        { "find", "'hello world', 'o w'" },
        { "find", "'hello world', 'l+'" },
        { "find", "'hello', 'l*'" },
        { "find", "'hello', 'x*'" },
        { "match", "'aaab', 'a-b'" },
        { "match", "'aaab', 'a-'" },
        { "match", "'color colour', 'colou?r'" },
        { "match", "' key = value ', '^%s*(%w+)%s*=%s*(%w+)%s*$'" },
        { "match", "'2024-05-17', '(%d+)-(%d+)-(%d+)'" },
        { "match", "'x = 0x1F;', '0[xX](%x+)'" },
        { "match", "'ABCdef', '%u+'" },
        { "match", "'ABCdef', '%U+'" },
        { "match", "'a.b', '%.'" },
        { "match", "'a]b', '[]]'" },
        { "match", "'a]b^', '[^]a]+'" },
        { "match", "'a-b', '[a-]+'" },
        { "match", "'a-b', '[-a]+'" },
        { "match", "'q%]', '[%]]'" },
        { "match", "'zzz', '[a-%]]'" },
        { "match", "'abcxyz', '[b-y]+'" },
        { "match", "'abc123', '[%a_][%w_]*'" },
        { "match", "'\\0a\\0', '%z'" },
        { "match", "'a\\0b', '%Z+'" },
        { "match", "'a\\0b', '[\\0]'" },
        { "match", "'tab\\there', '%c'" },
        { "match", "'Qq', '%Q'" },
        { "match", "'\\200\\201', '[\\128-\\255]+'" },
        { "match", "'**', '*'" },
        { "match", "'a+', 'a%+'" },
        { "match", "'a$b', '$b'" },
        { "match", "'a^b', 'a^b'" },
        { "match", "'ab', 'b$'" },
        { "match", "'ab', 'a$'" },
        // captures, back references, balance and frontier
        { "match", "'hello', '()ll()'" },
        { "match", "'hello', '(h)(e)(l)(l)(o)'" },
        { "match", "'abcabc', '(abc)%1'" },
        { "match", "'abcab', '(abc)%1'" },
        { "match", "'aa', '()%1'" },
        { "match", "'f(a(b)c) d', '%b()'" },
        { "match", "'f(a(b c', '%b()'" },
        { "match", "'\"x\" \"y\"', '%b\"\"'" },
        { "find", "'THE (quick) fox', '%f[%a]%a+'" },
        { "find", "'THE (quick) fox', '%f[%a]%a+', 5" },
        { "find", "'abc', '%f[%z]'" },
        { "gsub", "'hello world from Lua', '%f[%w]%w+', string.upper" },
        { "match", "'key=val', '((%w+)=(%w+))'" },
        // start positions and plain search
        { "find", "'abcabc', 'b', 3" },
        { "find", "'abcabc', 'b', -2" },
        { "find", "'abcabc', 'b', -100" },
        { "find", "'abc', 'b', 10" },
        { "find", "'abc', '', 4" },
        { "find", "'abc', '', 5" },
        { "find", "'a.b', '.', 1, true" },
        { "find", "'a+b', '+b', 1, true" },
        { "find", "'abc', '^b', 2" },
        { "match", "'abc', '^b', 2" },
        { "match", "'abc', '.', 0" },
        // gmatch
        { "gmatch", "'one two  three', '%a+'" },
        { "gmatch", "'k1=v1, k2=v2', '(%w+)=(%w+)'" },
        { "gmatch", "'abc', ''" },
        { "gmatch", "'abc', 'x*'" },
        { "gmatch", "'^a^a', '^a'" },
        { "gmatch", "'abcabc', 'b', 3" },
        { "gmatch", "'abcabc', 'b', -2" },
        { "gmatch", "'abc', '()'" },
        // gsub with every kind of replacement
        { "gsub", "'hello world', 'o', '0'" },
        { "gsub", "'hello world', 'o', '0', 1" },
        { "gsub", "'hello world', 'o', '0', 0" },
        { "gsub", "'hello world', '(o)', '[%1%0%%]'" },
        { "gsub", "'hello', '', '-'" },
        { "gsub", "'abc', '%w*', '-'" },
        { "gsub", "'abc', 'b*', '-'" },
        { "gsub", "'hello world', '^h', 'H'" },
        { "gsub", "'hello', 'l', 7" },
        { "gsub", "'$name is $age', '%$(%w+)', { name = 'Ann', age = 7 }" },
        { "gsub", "'$name is $x', '%$(%w+)', { name = false }" },
        { "gsub", "'a b', '%w', function (c) return c .. c end" },
        { "gsub", "'a b', '%w', function () end" },
        { "gsub", "'a b', '(%w)()', function (c, p) return p end" },
        { "gsub", "'abc', '()', '%1'" },
        // errors, at the point a match reaches them
        { "find", "'a', '%'" },
        { "find", "'a', 'a['" },
        { "find", "'b', 'a['" },
        { "find", "'a', '[a'" },
        { "find", "'a', '[]'" },
        { "find", "'a', '[%'" },
        { "find", "'a', '[a%]'" },
        { "find", "'a', '%b'" },
        { "find", "'a', '%ba'" },
        { "find", "'a', '%fa'" },
        { "find", "'a', 'a)'" },
        { "find", "'b', 'a)'" },
        { "find", "'a', '(a'" },
        { "match", "'a', '(a'" },
        { "gsub", "'a', '(a', 'x'" },
        { "gsub", "'a', '(a', '%1'" },
        { "find", "'aa', '(a)%2'" },
        { "find", "'aa', '(a%1)'" },
        { "find", "'aa', 'a%0'" },
        { "find", "'a', string.rep('()', 33)" },
        { "find", "'a', string.rep('()', 32)" },
        { "gsub", "'a', 'a', '%2'" },
        { "gsub", "'a', '(a)', '%2'" },
        { "gsub", "'a', 'a', '%x'" },
        { "gsub", "'a', 'a', 'x%'" },
        { "gsub", "'a', 'a', true" },
        { "gsub", "'a', 'a', { a = {} }" },
        { "gsub", "'a', 'a', function () return {} end" },
        { "find", "{}, 'a'" },
        { "find", "'a'" },
        { "find", "'a', 'a', 'x'" },
        { "gmatch", "'a', '(a'" },
        { "gmatch", "'b', '(a'" },
        { "match", "42, '%d'" },
        { "gsub", "'a', 'a', 'x', 'y'" },
    };

    // One state serves the whole table, so a case must not change globals that later cases use.
    LuaPatternDifferential both;

    // Each entry becomes a chunk such as return differ('find', 'hello', 'l*'). An empty answer
    // means both sides agreed; otherwise the text shows up in the failure message.
    for (const auto& c : cases)
        EXPECT_EQ (both.check (std::string ("return differ('") + c.function + "', " + c.arguments + ")", true), "")
            << c.function << " (" << c.arguments << ")";
}

TEST (LuaPattern, MethodCallsOnStringsReachTheBoundedFunctions)
{
    LuaPatternDifferential both;
    const auto L = both.state();
    // A call such as s:find() goes through the metatable of strings, not through the global name.
    // If that led to the library's own functions, a script could match patterns outside the limit
    // just by using method syntax.
    ASSERT_EQ (luaL_dostring (L, "return ('x').find == string.find and ('x').gsub == string.gsub "
                                 "and string.find ~= real.find and ('x').match ~= real.match"), LUA_OK);
    // The chunk leaves its single boolean on top of the stack.
    EXPECT_TRUE (lua_toboolean (L, -1));
}

//==============================================================================
namespace
{
    // Uses a fresh runner for each body, so neither globals nor spent budget carry over, and
    // passes no pins because only the outcome matters here.
    LuaScriptRunner::Outcome runBody (const char* body)
    {
        LuaScriptRunner runner;
        std::vector<LuaScriptRunner::Pin> outputs;
        return runner.run (body, {}, outputs);
    }
}

TEST (LuaPattern, BacktrackingPatternsStopAtTheScriptsLimitWhateverTheScriptCatches)
{
    // None of the subjects contains a b, so matching has to try the ways of dividing the text
    // among the repeats. For four repeats over 200 letters that is about 70 million from the first
    // position alone. Lua's count hook does not fire inside a C function, so the matcher has to
    // charge its own steps. The body with pcall also shows that catching the error does not let a
    // script go on.
    const char* bodies[] = {
        "return {}, string.find(string.rep('a', 200), '.-.-.-.-b')",
        "return {}, (string.rep('a', 200)):find('.-.-.-.-b')",
        "return {}, string.match(string.rep('a', 200), '(.-)(.-)(.-)(.-)b')",
        "for w in string.gmatch(string.rep('a', 200), '.-.-.-.-b') do end",
        "return {}, string.gsub(string.rep('a', 200), '.*.*.*.*b', '')",
        "while true do pcall(string.find, string.rep('a', 200), '.-.-.-.-b') end",
        "for i = 1, 1e9 do string.find(string.rep('a', 50), 'a-a-b') end",
    };

    for (auto* body : bodies)
    {
        // A steady clock is used so that a change of the system time cannot distort the
        // measurement.
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = runBody (body);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        EXPECT_TRUE (outcome.failed) << body;
        EXPECT_EQ (outcome.debugText, "instruction limit of 1000000 reached") << body;
        // The time matters most for the last body. One call there tries only some 23,000
        // divisions, far below the limit, and the loop's own instructions would reach the limit in
        // the end. Stopping soon requires that the matching steps of separate calls add up.
        EXPECT_LT (seconds, 10.0) << body << ": the step budget did not hold";
    }
}

TEST (LuaPattern, ScriptsUseThePatternFunctionsWithinTheLimit)
{
    // The text has 2000 pairs of 11 characters, 22000 in all, so this also shows that ordinary
    // matching over a long text fits within the limit.
    const auto outcome = runBody ("local text = string.rep('key=value; ', 2000)\n"
                                  "local n = 0\n"
                                  "for k, v in text:gmatch('(%w+)=(%w+)') do n = n + #k + #v end\n"
                                  "local upper, count = text:gsub('%a+', string.upper)\n"
                                  "return {}, n .. ' ' .. count .. ' ' .. upper:sub(1, 9) .. ' ' .. text:find('value', 100, true)");
    EXPECT_FALSE (outcome.failed) << outcome.debugText;
    // Each pair adds 3 + 5 to n, giving 16000, and has two words to replace, giving 4000. The word
    // value starts at 5, 16, 27 and so on, and the first start from position 100 is 5 + 9 * 11 =
    // 104; the concatenation keeps only the first result of find.
    EXPECT_EQ (outcome.debugText, "16000 4000 KEY=VALUE 104");
}
