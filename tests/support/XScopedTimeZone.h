#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

/** A fixed local time zone while it lives (POSIX form, no zone files needed). */
class XScopedTimeZone
{
public:
    explicit XScopedTimeZone (const char* zone)
    {
        if (const char* current = std::getenv ("TZ"))
        {
            previous = current;
            hadZone = true;
        }

        setenv ("TZ", zone, 1);
        tzset();
    }

    ~XScopedTimeZone()
    {
        if (hadZone)
            setenv ("TZ", previous.c_str(), 1);
        else
            unsetenv ("TZ");

        tzset();
    }

    XScopedTimeZone (const XScopedTimeZone&) = delete;
    XScopedTimeZone& operator= (const XScopedTimeZone&) = delete;

private:
    std::string previous;
    bool hadZone = false;
};
