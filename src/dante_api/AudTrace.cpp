/*
 * Formats printf-style messages and writes them to standard error, steered by one global
 * configuration. A message meets two thresholds: aud_trace drops it before any formatting when it
 * is below minimumLevel, and aud_trace_dispatch, which also takes finished text directly, then
 * checks the sink bit and the stream's own minimum.
 */
#include "dante_api/AudTrace.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudPrint.h"
#include "dante_api/AudStrings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

aud_trace_config_t aud_trace_config {
    { "No error", "Debug", "Info", "Notice", "Warning", "Error", "Critical error", "Fatal error", "Undefined error" },
    AUD_TRACE_TO_STDERR,
    AUD_TRACE_WARNING,
    AUD_TRACE_WARNING,
    true,
    nullptr,
    0
};

namespace
{
    /** Month, day and time of day of the wall clock, as the stamp shows them. */
    void formatStamp (char (&stamp)[16])
    {
        aud_timeval_t now {};
        aud_clock_now (&now);
        aud_clock_text_t text;
        aud_clock_format (&now, text);
        // Skips the first four characters of the clock text and takes exactly 15, as in "Jan  2
        // 03:04:05"; with the terminator that fills the 16-byte stamp.
        std::snprintf (stamp, sizeof (stamp), "%15.15s", text + 4);
    }
}

const char* aud_trace_level_name (unsigned int level)
{
    // Clamped so that level 12, say, reads entry 8, the last name, and not past the table.
    return aud_trace_config.levelNames[level > AUD_TRACE_UNDEFINED ? AUD_TRACE_UNDEFINED : level];
}

void aud_trace (unsigned int level, const char* format, ...)
{
    if (level < aud_trace_config.minimumLevel || format == nullptr)
        return;

    va_list args;
    va_start (args, format);

    if (aud_trace_config.buffer != nullptr && aud_trace_config.bufferSize > 0)
    {
        const int length = aud_vsnprintf (aud_trace_config.buffer, aud_trace_config.bufferSize, format, args);
        va_end (args);

        if (length > 0)
            aud_trace_dispatch (level, aud_trace_config.buffer);

        return;
    }

    char* text = nullptr;
    const int length = aud_vasprintf (&text, format, args);
    va_end (args);

    if (length > 0)
        aud_trace_dispatch (level, text);

    aud_free (text);
}

void aud_trace_dispatch (unsigned int level, const char* text)
{
    if (text == nullptr)
        return;

    char stamp[16] = {};

    if (aud_trace_config.timestamps)
        formatStamp (stamp);

    if ((aud_trace_config.sinks & AUD_TRACE_TO_STDERR) != 0 && level >= aud_trace_config.streamMinimumLevel)
    {
        if (aud_trace_config.timestamps)
            std::fprintf (stderr, "%s ", stamp);

        std::fprintf (stderr, "%s: %s", aud_trace_level_name (level), text);

        // The length is tested for zero first, so that an empty text does not read text[-1]. A
        // text that already ends its line gets no second line end.
        const auto length = std::strlen (text);

        if (length == 0 || text[length - 1] != '\n')
            std::fputc ('\n', stderr);

        std::fflush (stderr);
    }
}
