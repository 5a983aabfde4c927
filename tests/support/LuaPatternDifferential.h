#pragma once

#include "controllogic/LuaPatternFunctions.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

/**
    A Lua state holding both the real string library (as `real`) and the
    bounded pattern functions (in `string`), to compare the two call by call.

    check() runs Lua code in which `differ (name, ...)` calls real[name] and
    string[name] with the same arguments (a gmatch is run to its end) and
    answers nil when both give the same results, or both raise an error, or
    a text showing both results. With compareMessages, two errors must also
    say the same thing.

    The bounded side runs first, with a fresh allowance of steps for each
    call; a call that needs more is not compared (check() answers empty), so
    a pattern that would keep the real library busy for long never reaches it.
*/
class LuaPatternDifferential
{
public:
    explicit LuaPatternDifferential (int64_t stepsPerCall = INT64_MAX / 2)
    {
        budget.stepsPerCall = stepsPerCall;
        luaL_openlibs (L);
        luaL_dostring (L, "real = {} for k, v in pairs(string) do real[k] = v end");
        lua_pushcfunction (L, [] (lua_State* state) -> int
        {
            LuaPatternFunctions::install (state, *static_cast<CallBudget*> (lua_touserdata (state, 1)));
            return 0;
        });
        lua_pushlightuserdata (L, &budget);
        lua_call (L, 1, 0);
        lua_pushlightuserdata (L, &budget);
        lua_pushcclosure (L, [] (lua_State* state) -> int
        {
            lua_pushboolean (state, static_cast<CallBudget*> (lua_touserdata (state, lua_upvalueindex (1)))->ranOut);
            return 1;
        }, 1);
        lua_setglobal (L, "stepsRanOut");
        luaL_dostring (L, comparer);
    }

    ~LuaPatternDifferential()   { lua_close (L); }

    void setString (const char* name, const void* bytes, size_t length)
    {
        lua_pushlstring (L, static_cast<const char*> (bytes), length);
        lua_setglobal (L, name);
    }

    void setInteger (const char* name, int64_t value)
    {
        lua_pushinteger (L, (lua_Integer) value);
        lua_setglobal (L, name);
    }

    /** Empty when `code` (which returns the result of differ) found no difference. */
    std::string check (const std::string& code, bool compareMessages)
    {
        lua_pushboolean (L, compareMessages ? 1 : 0);
        lua_setglobal (L, "compareMessages");
        budget.ranOut = false;

        if (luaL_dostring (L, code.c_str()) != LUA_OK)
            return std::string ("the check itself failed: ") + lua_tostring (L, -1);

        std::string difference = lua_isstring (L, -1) ? lua_tostring (L, -1) : "";
        lua_settop (L, 0);
        return difference;
    }

    lua_State* state() const noexcept  { return L; }

private:
    /** A fresh allowance for every call of a pattern function. */
    struct CallBudget final : LuaPatternFunctions::StepBudget
    {
        int64_t getStepsLeft (lua_State*) override   { return stepsPerCall; }

        void spend (lua_State* state, int64_t steps) override
        {
            if (steps <= stepsPerCall)
                return;

            ranOut = true;
            luaL_error (state, "steps ran out");
        }

        int64_t stepsPerCall = 0;
        bool ranOut = false;
    };

    static constexpr const char* comparer = R"lua(
        local function show (ok, ...)
            if not ok then return compareMessages and 'error: ' .. tostring((...)) or 'error' end
            local parts = {}
            for i = 1, select('#', ...) do
                local v = select(i, ...)
                parts[#parts + 1] = type(v) == 'string' and string.format('%q', v) or tostring(v)
            end
            return table.concat(parts, ', ')
        end

        local bounded = {}
        for k, v in pairs(string) do bounded[k] = v end

        -- Called through the string table, so that argument errors name the function alike.
        local function run (library, name, ...)
            string[name] = library[name]
            if name ~= 'gmatch' then return show(pcall(string[name], ...)) end
            local ok, iterator = pcall(string.gmatch, ...)
            if not ok then return show(false, iterator) end
            local rounds = {}
            for _ = 1, 200 do
                local results = table.pack(pcall(iterator))
                if results[1] and results[2] == nil then break end
                rounds[#rounds + 1] = show(table.unpack(results, 1, results.n))
                if not results[1] then break end
            end
            return table.concat(rounds, ' | ')
        end

        function differ (name, ...)
            local got = run(bounded, name, ...)
            if stepsRanOut() then return nil end
            local expected = run(real, name, ...)
            if expected == got then return nil end
            return name .. ': real ' .. expected .. '; bounded ' .. got
        end
    )lua";

    lua_State* L = luaL_newstate();
    CallBudget budget;
};
