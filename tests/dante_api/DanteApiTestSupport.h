#pragma once

#include "dante_api/AudLog.h"

#include "XScopedTimeZone.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace DanteApiTest
{
    struct LoggedLine
    {
        bool stamped = false;
        std::string stamp;
        unsigned int level = 0;
        std::string text;
    };

    /**
        A logger whose lines a test reads: its callback destination records
        every line at or below the level given (which is also the logger's
        maximum); the other destinations stay off unless the test opens them.
        Its callback returns callbackResult.
    */
    class LogRecorder
    {
    public:
        explicit LogRecorder (unsigned int level = AUD_LOG_VERBOSE)
        {
            aud_log_new (&log);
            aud_log_set_max_level (log, level);
            aud_log_set_threshold (log, AUD_LOG_TO_CALLBACK, level);
            aud_log_set_callback (log, &LogRecorder::record, this);
        }

        ~LogRecorder()
        {
            aud_log_delete (log);
        }

        aud_log_t* get() const noexcept { return log; }

        /** The texts of the recorded lines at a level. */
        std::vector<std::string> textsAt (unsigned int level) const
        {
            std::vector<std::string> texts;

            for (const auto& line : lines)
                if (line.level == level)
                    texts.push_back (line.text);

            return texts;
        }

        std::vector<LoggedLine> lines;
        aud_error_t callbackResult = 0;

    private:
        aud_log_t* log = nullptr;

        static aud_error_t record (aud_log_t* from, const char* stamp, unsigned int level, const char* text, size_t length)
        {
            auto* self = static_cast<LogRecorder*> (aud_log_get_callback_context (from));
            LoggedLine line;
            line.stamped = stamp != nullptr;
            line.stamp = stamp != nullptr ? stamp : "";
            line.level = level;
            line.text.assign (text, length);
            self->lines.push_back (line);
            return self->callbackResult;
        }

        LogRecorder (const LogRecorder&) = delete;
        LogRecorder& operator= (const LogRecorder&) = delete;
    };

    /** Local time is UTC while it lives; the previous zone comes back after it. */
    struct ScopedUtc : XScopedTimeZone
    {
        ScopedUtc() : XScopedTimeZone ("UTC") {}
    };

    /** Two connected datagram sockets of this process; closed when it goes. */
    class SocketPair
    {
    public:
        SocketPair()
        {
            if (socketpair (AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0, ends) != 0)
                ends[0] = ends[1] = -1;
        }

        ~SocketPair()
        {
            for (int end : ends)
                if (end >= 0)
                    close (end);
        }

        bool isOpen() const noexcept { return ends[0] >= 0; }

        /** The end that a test registers and reads. */
        int near() const noexcept { return ends[0]; }

        /** Makes the near end readable with one datagram. */
        bool sendToNear (const std::string& text = "x") const
        {
            return send (ends[1], text.data(), text.size(), 0) == (ssize_t) text.size();
        }

        /** Reads one datagram at the near end; empty when none waits. */
        std::string receiveAtNear() const
        {
            char buffer[256];
            const auto length = recv (ends[0], buffer, sizeof (buffer), 0);
            return length > 0 ? std::string (buffer, (size_t) length) : std::string();
        }

    private:
        int ends[2] {};

        SocketPair (const SocketPair&) = delete;
        SocketPair& operator= (const SocketPair&) = delete;
    };

    /** aud_log_vprintf with its arguments in line. */
    inline aud_error_t logWithTime (aud_log_t* log, unsigned int level, const aud_timeval_t* time, const char* format, ...)
    {
        va_list args;
        va_start (args, format);
        const auto result = aud_log_vprintf (log, level, time, format, args);
        va_end (args);
        return result;
    }
}
