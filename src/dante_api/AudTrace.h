#pragma once

#include <cstddef>
#include <cstdint>

/**
    The process-wide diagnostic log of the Dante API, for code that has no
    environment (and so no logger) at hand: offset checks of the routing
    codec, the DNS-SD handlers, host lookups and a few error paths.

    A higher level is more severe. A line is written when its level reaches
    the minimum; with the initial settings only "Warning" and above reach
    the one sink enabled, the standard error stream, as
    "<stamp> <level name>: <text>" with one line end, the stamp being the
    month, day and time of day of the wall clock ("Jan  2 03:04:05").

    Thread: any; nothing is locked, so lines of different threads may
    interleave. The configuration is read on every call and changed by
    nobody in this system; a caller that sets the fixed formatting buffer
    must not trace from two threads at once.
*/

enum : unsigned int
{
    AUD_TRACE_NO_ERROR = 0,
    AUD_TRACE_DEBUG = 1,
    AUD_TRACE_INFO = 2,
    AUD_TRACE_NOTICE = 3,
    AUD_TRACE_WARNING = 4,
    AUD_TRACE_ERROR = 5,
    AUD_TRACE_CRITICAL = 6,
    AUD_TRACE_FATAL = 7,
    AUD_TRACE_UNDEFINED = 8         // the name of every level above 7
};

/** Sinks. */
enum : uint32_t
{
    AUD_TRACE_TO_STDERR = 2
};

struct aud_trace_config_t
{
    const char* levelNames[AUD_TRACE_UNDEFINED + 1];
    uint32_t sinks;
    unsigned int minimumLevel;          // below it nothing is formatted
    unsigned int streamMinimumLevel;    // below it the streams take nothing
    bool timestamps;
    char* buffer;                       // when set, lines are formatted here (cut to its size)
    size_t bufferSize;
};

/** The one configuration: level names, sinks {AUD_TRACE_TO_STDERR}, both
    minimums AUD_TRACE_WARNING, time stamps on, no fixed buffer. */
extern aud_trace_config_t aud_trace_config;

/** The name of a level; levels above 7 are "Undefined error". */
const char* aud_trace_level_name (unsigned int level);

/** Formats printf-style (aud_vsnprintf) and writes the line; nothing for a
    level below the minimum or an empty or failed formatting. */
void aud_trace (unsigned int level, const char* format, ...);

/** Writes a formatted text to the enabled sinks whose minimum the level reaches. */
void aud_trace_dispatch (unsigned int level, const char* text);
