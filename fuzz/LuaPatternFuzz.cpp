// A script's pattern, subject and replacement, handed to the bounded pattern
// functions and to the real string library side by side: both must give the
// same results, or both raise an error. Inputs are cut small, and a call that
// needs more than a few hundred thousand steps is not compared, so the real
// library is never handed a pattern that would keep it busy for long.
//
// Byte 0 picks the function, whether a start is passed and, for find, plain
// search; byte 1 the start, byte 2 gsub's kind of replacement and its count;
// bytes 3 and 4 the sizes of the pattern and the subject; the rest is the
// pattern, the subject and the replacement text.

#include "support/FuzzSupport.h"

#include "LuaPatternDifferential.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static LuaPatternDifferential both (200000);

    FuzzSupport::InputReader reader (data, size);
    const auto pick = reader.takeByte();
    const auto start = (int8_t) reader.takeByte();
    const auto replacement = reader.takeByte();
    const auto patternSize = reader.takeByte() % 17u;
    const auto subjectSize = reader.takeByte() % 25u;

    size_t taken = 0;
    const auto* pattern = reader.take (patternSize, taken);
    both.setString ("P", pattern, taken);
    const auto* subject = reader.take (subjectSize, taken);
    both.setString ("S", subject, taken);
    const auto* text = reader.take (16, taken);
    both.setString ("R", text, taken);
    both.setInteger ("I", start % 30);
    both.setInteger ("N", (replacement >> 2) % 5);

    static const char* const calls[] = {
        "return differ('find', S, P)",
        "return differ('find', S, P, I)",
        "return differ('find', S, P, I, true)",
        "return differ('match', S, P)",
        "return differ('match', S, P, I)",
        "return differ('gmatch', S, P)",
        "return differ('gmatch', S, P, I)",
    };

    static const char* const replacements[] = {
        "return differ('gsub', S, P, R)",
        "return differ('gsub', S, P, R, N)",
        "return differ('gsub', S, P, setmetatable({}, { __index = function (_, k)\n"
        "    return #tostring(k) % 2 == 1 and '<' .. tostring(k) .. '>' end }))",
        "return differ('gsub', S, P, function (...)\n"
        "    local t = table.pack(...) for i = 1, t.n do t[i] = tostring(t[i]) end\n"
        "    return t.n % 2 == 1 and table.concat(t, ',') or nil end)",
    };

    const auto call = pick % 8u;
    const char* code = call == 7 ? replacements[replacement % 4u] : calls[call];
    const auto difference = both.check (code, false);

    if (! difference.empty())
    {
        std::fprintf (stderr, "%s\n", difference.c_str());
        std::abort();
    }

    return 0;
}
