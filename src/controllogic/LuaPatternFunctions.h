#pragma once

#include <cstdint>

struct lua_State;

/**
    string.find, string.match, string.gmatch and string.gsub, with the
    arguments and results of Lua 5.4's own, rebuilt on LuaPattern so that
    every match spends steps from a budget the state's owner keeps. Lua's
    instruction hook never runs inside a library function, so without this a
    pattern that backtracks heavily would run past any limit.

    install() replaces the four entries of the string table, which strings
    reach through their metatable as well ("x"):find(...). When a match runs
    out of steps the budget raises the state's error; a malformed pattern
    raises the usual Lua error.
*/
class LuaPatternFunctions
{
public:
    /** What matching may spend, kept by the owner of the state. */
    class StepBudget
    {
    public:
        virtual ~StepBudget() = default;

        /** Steps the running code may still spend; never negative. */
        virtual int64_t getStepsLeft (lua_State*) = 0;

        /** Books steps spent. When they exceed what getStepsLeft() answered,
            raises the state's runaway error and does not return. */
        virtual void spend (lua_State*, int64_t steps) = 0;
    };

    /** Replaces the functions in the loaded string table. Call inside a
        protected call; the budget must outlive the state. */
    static void install (lua_State*, StepBudget& budget);
};
