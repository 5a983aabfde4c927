/*
 * Saves one variable's value in the constructor, overwrites it for the whole process and undoes
 * that in the destructor, so instances for the same name must end in reverse order.
 */
#pragma once

#include <cstdlib>
#include <string>

/** An environment variable set while it lives; the value before (or its absence) comes back after. */
class XScopedEnvironmentVariable
{
public:
    XScopedEnvironmentVariable (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const char* current = std::getenv (name.c_str()))
        {
            /* Copied, because setenv may invalidate the pointer from getenv. */
            previous = current;
            hadValue = true;
        }

        setenv (name.c_str(), value, 1);
    }

    ~XScopedEnvironmentVariable()
    {
        if (hadValue)
            setenv (name.c_str(), previous.c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    XScopedEnvironmentVariable (const XScopedEnvironmentVariable&) = delete;
    XScopedEnvironmentVariable& operator= (const XScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::string previous;
    bool hadValue = false;
};
