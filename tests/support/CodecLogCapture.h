#pragma once

#include "dante_api/AudTrace.h"

#include <gtest/gtest.h>

#include <string>

/**
    What the routing codec reports to the process-wide diagnostic log, for
    tests: while it lives the log writes without time stamps, so lines read
    "<level name>: <text>"; the configuration comes back when it goes.

    Header-only, for GoogleTest programs. One thread.
*/
class CodecLogCapture
{
public:
    CodecLogCapture()
    {
        aud_trace_config.timestamps = false;
    }

    ~CodecLogCapture()
    {
        aud_trace_config = saved;
    }

    /** What the calls wrote to the log. */
    template <typename Calls>
    std::string during (Calls calls) const
    {
        testing::internal::CaptureStderr();
        calls();
        return testing::internal::GetCapturedStderr();
    }

private:
    const aud_trace_config_t saved = aud_trace_config;

    CodecLogCapture (const CodecLogCapture&) = delete;
    CodecLogCapture& operator= (const CodecLogCapture&) = delete;
};
