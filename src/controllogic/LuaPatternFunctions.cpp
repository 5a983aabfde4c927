/*
 * Lua C functions that check their arguments, compile the pattern and match it through a Meter,
 * which reads the steps left in the budget, lets the matcher count them down and books the
 * difference. The budget pointer travels as upvalue 1: install() puts it there, and gmatch() hands
 * it on to the iterator it returns. One search books once, right after it ends; gsub() keeps one
 * Meter over its loop and, when a replacement can run script code, books before it and reads anew
 * after it.
 */
#include "controllogic/LuaPatternFunctions.h"

#include "controllogic/LuaPattern.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

// Lua reports errors with longjmp: nothing below keeps an object with a
// destructor alive across a Lua call. Compiled patterns live in userdata, or
// in a buffer on the C stack when they are small.

namespace
{
    using Budget = LuaPatternFunctions::StepBudget;
    using Outcome = LuaPattern::Outcome;

    // Stands for "no earlier match end": no subject is this long, so even an empty match at offset
    // 0 is accepted.
    constexpr size_t noEnd = std::numeric_limits<size_t>::max();
    constexpr size_t localPatternBytes = 2048;

    // Upvalue 1 must hold a pointer to the base class, because a cast from void* adjusts nothing;
    // install() stores that type.
    Budget& budgetOf (lua_State* L)
    {
        return *static_cast<Budget*> (lua_touserdata (L, lua_upvalueindex (1)));
    }

    /** The steps a run of matches may spend, fetched from the budget and booked back to it. */
    struct Meter
    {
        Meter (lua_State* state, Budget& budgetToUse) : L (state), budget (budgetToUse)
        {
            fetch();
        }

        // Call this only with everything booked, since steps spent after the last settle() would
        // be forgotten.
        void fetch()
        {
            fetched = left = budget.getStepsLeft (L);
        }

        /** Books what was spent, raising the error a match ended with. */
        void settle (Outcome outcome, const LuaPattern& pattern)
        {
            // With 1000 fetched and 940 left, 60 are booked. This comes before the fault check so
            // that a malformed pattern pays for its steps too, and it raises the error when the
            // steps ran out.
            budget.spend (L, fetched - left);
            fetched = left;

            if (outcome == Outcome::fault)
                luaL_error (L, "%s", pattern.getFaultMessage());
        }

        lua_State* L;
        Budget& budget;
        int64_t fetched = 0;
        int64_t left = 0;
    };

    /** A 1-based start argument as Lua reads it: negative counts from the end. */
    size_t startArgument (lua_State* L, int arg, size_t length)
    {
        const lua_Integer start = luaL_optinteger (L, arg, 1);

        if (start > 0)
            return (size_t) start;

        if (start == 0 || start < -(lua_Integer) length)
            return 1;

        // The unsigned sum wraps back into range: length 5 and start -2 give 4. The result is at
        // least 1, so callers can subtract 1.
        return length + (size_t) start + 1;
    }

    // Uses `local` when it is given and large enough, otherwise a new userdata left on the Lua
    // stack. That slot keeps the object from being collected, so it must stay while the pattern is
    // in use.
    LuaPattern* compile (lua_State* L, const char* text, size_t length, void* local, bool ignoreAnchor)
    {
        const auto bytes = LuaPattern::storageFor (text, length);
        void* storage = local != nullptr && bytes <= localPatternBytes ? local : lua_newuserdatauv (L, bytes, 0);
        return LuaPattern::buildIn (storage, text, length, ignoreAnchor);
    }

    /** Capture `index` of a match from start to end; the whole match stands in for capture 1 of a pattern without any. */
    void pushCapture (lua_State* L, const LuaPattern& pattern, int index, const char* subject, size_t start, size_t end)
    {
        if (index >= pattern.getNumCaptures())
        {
            // A replacement text can ask for more than there is: "%2" arrives as index 1 and is
            // reported as %2 again. luaL_error does not return.
            if (index != 0)
                luaL_error (L, "invalid capture index %%%d", index + 1);

            lua_pushlstring (L, subject + start, end - start);
            return;
        }

        const auto& capture = pattern.getCapture (index);

        if (! capture.isFinished)
            luaL_error (L, "unfinished capture");

        if (capture.isPosition)
            lua_pushinteger (L, (lua_Integer) capture.start + 1);
        else
            lua_pushlstring (L, subject + capture.start, capture.length);
    }

    int pushCaptures (lua_State* L, const LuaPattern& pattern, const char* subject, size_t start, size_t end,
                      bool wholeWhenNone)
    {
        const int count = pattern.getNumCaptures() == 0 && wholeWhenNone ? 1 : pattern.getNumCaptures();
        // Lua promises a C function 20 free slots, fewer than the 32 captures a pattern may hold.
        luaL_checkstack (L, count, "too many captures");

        for (int i = 0; i < count; ++i)
            pushCapture (L, pattern, i, subject, start, end);

        return count;
    }

    //==============================================================================
    int findOrMatch (lua_State* L, bool isFind)
    {
        size_t subjectLength = 0, patternLength = 0;
        const char* subject = luaL_checklstring (L, 1, &subjectLength);
        const char* text = luaL_checklstring (L, 2, &patternLength);
        const size_t from = startArgument (L, 3, subjectLength);

        // An empty match may sit just past the end, so for "abc" a start of 4 goes on and 5 fails.
        // The length passed to memmem below relies on this check not to wrap.
        if (from > subjectLength + 1)
        {
            luaL_pushfail (L);
            return 1;
        }

        if (isFind && (lua_toboolean (L, 4) != 0 || LuaPattern::isPlainText (text, patternLength)))
        {
            const auto* found = static_cast<const char*> (memmem (subject + from - 1, subjectLength - from + 1,
                                                                  text, patternLength));

            if (found == nullptr)
            {
                luaL_pushfail (L);
                return 1;
            }

            // "ll" in "hello" is found at offset 2 and gives 3 and 4; an empty text at the start
            // gives 1 and 0.
            lua_pushinteger (L, (lua_Integer) (found - subject) + 1);
            lua_pushinteger (L, (lua_Integer) (found - subject) + (lua_Integer) patternLength);
            return 2;
        }

        alignas (16) char local[localPatternBytes];
        auto* pattern = compile (L, text, patternLength, local, false);
        Meter meter (L, budgetOf (L));
        size_t start = 0, end = 0;
        const auto outcome = pattern->find (subject, subjectLength, from - 1, noEnd, meter.left, start, end);
        meter.settle (outcome, *pattern);

        if (outcome != Outcome::matched)
        {
            luaL_pushfail (L);
            return 1;
        }

        if (! isFind)
            return pushCaptures (L, *pattern, subject, start, end, true);

        lua_pushinteger (L, (lua_Integer) start + 1);
        lua_pushinteger (L, (lua_Integer) end);
        return 2 + pushCaptures (L, *pattern, subject, start, end, false);
    }

    int find (lua_State* L)     { return findOrMatch (L, true); }
    int match (lua_State* L)    { return findOrMatch (L, false); }

    //==============================================================================
    /** Where the next gmatch step starts, and the end of the last match, which
        an empty match may not repeat. */
    struct GmatchCursor
    {
        size_t position;
        size_t lastEnd;
    };

    // One round of the loop. Its upvalues are the budget, the subject, the pattern and the cursor,
    // in the order gmatch() pushes them.
    int gmatchStep (lua_State* L)
    {
        size_t subjectLength = 0;
        const char* subject = lua_tolstring (L, lua_upvalueindex (2), &subjectLength);
        auto& pattern = *static_cast<LuaPattern*> (lua_touserdata (L, lua_upvalueindex (3)));
        auto& cursor = *static_cast<GmatchCursor*> (lua_touserdata (L, lua_upvalueindex (4)));

        Meter meter (L, budgetOf (L));
        size_t start = 0, end = 0;
        const auto outcome = pattern.find (subject, subjectLength, cursor.position, cursor.lastEnd, meter.left, start, end);
        meter.settle (outcome, pattern);

        if (outcome != Outcome::matched)
        {
            // Puts the cursor past the last possible start, so later calls find nothing either;
            // returning no value ends a generic for loop.
            cursor.position = subjectLength + 1;
            return 0;
        }

        // After "%a*" took all of "abc" both are 3, so the empty match at 3 is refused and the
        // iteration ends.
        cursor.position = cursor.lastEnd = end;
        return pushCaptures (L, pattern, subject, start, end, true);
    }

    int gmatch (lua_State* L)
    {
        size_t subjectLength = 0, patternLength = 0;
        // Called for its check and because it turns a number into a string in place, which the
        // closure then captures.
        luaL_checklstring (L, 1, &subjectLength);
        const char* text = luaL_checklstring (L, 2, &patternLength);
        // A start past the end leaves nothing to match, not even an empty match at the end.
        const size_t from = std::min (startArgument (L, 3, subjectLength) - 1, subjectLength + 1);
        lua_settop (L, 2);

        // A leading '^' would stop the iteration after one match, so here it is an ordinary character.
        lua_pushvalue (L, lua_upvalueindex (1));
        lua_pushvalue (L, 1);
        // The pattern outlives this call, so no local buffer is offered; the userdata left on the
        // stack becomes upvalue 3.
        compile (L, text, patternLength, nullptr, true);
        auto* cursor = static_cast<GmatchCursor*> (lua_newuserdatauv (L, sizeof (GmatchCursor), 0));
        *cursor = { from, noEnd };
        lua_pushcclosure (L, gmatchStep, 4);
        return 1;
    }

    //==============================================================================
    void addReplacementText (lua_State* L, luaL_Buffer& buffer, const LuaPattern& pattern, const char* subject,
                             size_t start, size_t end)
    {
        size_t length = 0;
        const char* replacement = lua_tolstring (L, 3, &length);

        for (size_t i = 0; i < length; ++i)
        {
            const char c = replacement[i];

            if (c != '%')
            {
                luaL_addchar (&buffer, c);
                continue;
            }

            const char next = ++i < length ? replacement[i] : '\0';

            if (next == '%')
            {
                luaL_addchar (&buffer, '%');
            }
            else if (next == '0')
            {
                luaL_addlstring (&buffer, subject + start, end - start);
            }
            else if (next >= '1' && next <= '9')
            {
                pushCapture (L, pattern, next - '1', subject, start, end);
                // A position capture is an integer, so its text is pushed as a new value and the
                // capture beneath it removed: luaL_addvalue takes just the one value on top.
                luaL_tolstring (L, -1, nullptr);
                lua_remove (L, -2);
                luaL_addvalue (&buffer);
            }
            else
            {
                luaL_error (L, "invalid use of '%c' in replacement string", '%');
            }
        }
    }

    /** The replacement of one match: the text, the table's entry or the
        function's result; false or nil keeps the match as it was. */
    void addReplacement (lua_State* L, luaL_Buffer& buffer, const LuaPattern& pattern, int replacementType,
                         const char* subject, size_t start, size_t end)
    {
        if (replacementType == LUA_TFUNCTION)
        {
            lua_pushvalue (L, 3);
            const int count = pushCaptures (L, pattern, subject, start, end, true);
            lua_call (L, count, 1);
        }
        else if (replacementType == LUA_TTABLE)
        {
            pushCapture (L, pattern, 0, subject, start, end);
            // Honours __index, so a table can run script code just as a function does.
            lua_gettable (L, 3);
        }
        else
        {
            addReplacementText (L, buffer, pattern, subject, start, end);
            return;
        }

        if (lua_toboolean (L, -1) == 0)
        {
            // Popped first, because the buffer needs the stack at its own level before it adds
            // text.
            lua_pop (L, 1);
            luaL_addlstring (&buffer, subject + start, end - start);
        }
        else if (lua_isstring (L, -1) == 0)
        {
            luaL_error (L, "invalid replacement value (a %s)", luaL_typename (L, -1));
        }
        else
        {
            luaL_addvalue (&buffer);
        }
    }

    // Tries one match at `position` per round, then replaces it or copies one character. For "ab",
    // "x*" and "-": the empty match at 0 adds "-", the next try at 0 ends at lastEnd, so "a" is
    // copied, and likewise at 1; the match at 2 is the third, giving "-a-b-" and 3.
    int gsub (lua_State* L)
    {
        size_t subjectLength = 0, patternLength = 0;
        const char* subject = luaL_checklstring (L, 1, &subjectLength);
        const char* text = luaL_checklstring (L, 2, &patternLength);
        const int replacementType = lua_type (L, 3);
        // Accepted ends strictly increase from 0 to the length, so this default never cuts the
        // work short. Zero or less skips the loop and returns the subject unchanged.
        const lua_Integer maxReplacements = luaL_optinteger (L, 4, (lua_Integer) subjectLength + 1);
        luaL_argexpected (L, replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING
                              || replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                          3, "string/function/table");

        alignas (16) char local[localPatternBytes];
        // Compiled before the buffer starts, since a userdata pushed later would upset the
        // buffer's stack order.
        auto* pattern = compile (L, text, patternLength, local, false);
        const bool callsOut = replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE;

        luaL_Buffer buffer;
        luaL_buffinit (L, &buffer);
        Meter meter (L, budgetOf (L));
        size_t position = 0, lastEnd = noEnd;
        lua_Integer replaced = 0;

        while (replaced < maxReplacements)
        {
            size_t end = 0;
            const auto outcome = pattern->matchAt (subject, subjectLength, position, meter.left, end);

            if (outcome == Outcome::outOfSteps || outcome == Outcome::fault)
                meter.settle (outcome, *pattern);

            if (outcome == Outcome::matched && end != lastEnd)
            {
                ++replaced;

                // Script code may run in the replacement and spend from the same budget.
                if (callsOut)
                    meter.settle (outcome, *pattern);

                addReplacement (L, buffer, *pattern, replacementType, subject, position, end);

                if (callsOut)
                    meter.fetch();

                position = lastEnd = end;
            }
            else if (position < subjectLength)
            {
                luaL_addchar (&buffer, subject[position++]);
            }
            else
            {
                break;
            }

            // An anchored pattern gets one attempt, at offset 0; the rest of the subject is copied
            // after the loop.
            if (pattern->isAnchored())
                break;
        }

        meter.settle (Outcome::matched, *pattern);
        luaL_addlstring (&buffer, subject + position, subjectLength - position);
        luaL_pushresult (&buffer);
        lua_pushinteger (L, replaced);
        return 2;
    }
}

//==============================================================================
void LuaPatternFunctions::install (lua_State* L, StepBudget& budget)
{
    static const luaL_Reg functions[] = {
        { "find", find }, { "match", match }, { "gmatch", gmatch }, { "gsub", gsub }, { nullptr, nullptr },
    };

    luaL_getsubtable (L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield (L, -1, LUA_STRLIBNAME);
    luaL_checktype (L, -1, LUA_TTABLE);
    lua_pushlightuserdata (L, &budget);
    // Each function gets its own copy of the pointer, and the pushed one is popped.
    luaL_setfuncs (L, functions, 1);
    lua_pop (L, 2);
}
