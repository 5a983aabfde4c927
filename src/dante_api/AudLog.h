#pragma once

#include "dante_api/AudSockaddr.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

/**
    The Dante API's own logger. A line has a level from 0 ("None") to 7
    ("Verbose"); it is dropped unless its level is at or below the logger's
    maximum, then formatted (aud_vsnprintf) into the logger's message buffer
    and handed to six destinations in turn: standard output, standard error,
    the log file, the network, the debugger output and a callback. Each
    destination has its own threshold and takes the line when its level is at
    or below it. Everything starts at 0, so a new logger writes nothing until
    its creator raises a level.

    Stream lines read "[stamp ]<level name> <text>" with one line end; network
    lines go as datagrams of at most 1,458 bytes, the first one starting
    "[stamp] <first letter of the level name> ". The debugger output exists
    only on other platforms: here it takes nothing. A network destination
    whose socket turns out not to be one is closed for good; another send
    failure is reported at AUD_LOG_NOTICE without looping back into it.

    Ownership and thread: the environment's creator makes a logger with
    aud_log_new and frees it with aud_log_delete; it owns its network sockets
    and message buffer (unless one is given), not its log file. A logger is
    used only from the thread that runs the API. Nothing is reported to the
    caller except through the callback's result; lines that cannot be
    formatted are dropped.
*/

struct aud_log_t;

enum : unsigned int
{
    AUD_LOG_NONE = 0,
    AUD_LOG_CRITICAL = 1,
    AUD_LOG_ERROR = 2,
    AUD_LOG_WARNING = 3,
    AUD_LOG_NOTICE = 4,
    AUD_LOG_INFO = 5,
    AUD_LOG_DEBUG = 6,
    AUD_LOG_VERBOSE = 7
};

/** Destinations, in the order of their thresholds. */
enum aud_log_destination : unsigned int
{
    AUD_LOG_TO_NETWORK = 0,
    AUD_LOG_TO_STDOUT = 1,
    AUD_LOG_TO_STDERR = 2,
    AUD_LOG_TO_FILE = 3,
    AUD_LOG_TO_DEBUGGER = 4,
    AUD_LOG_TO_CALLBACK = 5,
    AUD_LOG_NUM_DESTINATIONS = 6
};

/** Time-stamp flags: which destinations carry the stamp. */
enum : uint32_t
{
    AUD_LOG_STAMP_NETWORK = 1,
    AUD_LOG_STAMP_STDOUT = 2,
    AUD_LOG_STAMP_STDERR = 4,
    AUD_LOG_STAMP_FILE = 8,
    AUD_LOG_STAMP_CALLBACK = 16,
    AUD_LOG_STAMP_DEFAULT = AUD_LOG_STAMP_STDOUT | AUD_LOG_STAMP_STDERR | AUD_LOG_STAMP_FILE
};

constexpr size_t AUD_LOG_BUFFER_SIZE = 16384;
constexpr size_t AUD_LOG_DATAGRAM_SIZE = 1458;
constexpr int AUD_LOG_NUM_NETWORK_DESTINATIONS = 2;

/** The callback destination: the logger, the time stamp (null unless
    AUD_LOG_STAMP_CALLBACK is set), the level and the text with its length
    (not terminated by the length: the text may be longer). Its result is
    the result of the line's dispatch. Called on the API's thread. */
using aud_log_callback_t = aud_error_t (*) (aud_log_t* log, const char* stamp, unsigned int level,
                                            const char* text, size_t length);

//==============================================================================
/** A logger with every level 0, no destinations and the default stamp flags. */
aud_error_t aud_log_new (aud_log_t** log);

/** Closes the network sockets, frees the message buffer (unless given) and the logger; null is ignored. */
void aud_log_delete (aud_log_t* log);

/** "None", "Critical", "Error", "Warning", "Notice", "Info", "Debug", "Verbose"; "Undef" above 7. */
const char* aud_log_level_name (unsigned int level);

//==============================================================================
/** The name shown by the debugger output (up to 127 characters). */
aud_error_t aud_log_set_name (aud_log_t* log, const char* name);
aud_error_t aud_log_set_max_level (aud_log_t* log, unsigned int level);
aud_error_t aud_log_set_threshold (aud_log_t* log, aud_log_destination destination, unsigned int level);
aud_error_t aud_log_set_timestamp_flags (aud_log_t* log, uint32_t flags);

/** The log file: an open stream that stays the caller's; null for none. */
aud_error_t aud_log_set_file (aud_log_t* log, std::FILE* file);

/** Network destination 0 or 1: the logger takes the socket (closing the one it
    had) and sends to the address. A socket of -1 turns the destination off. */
aud_error_t aud_log_set_network (aud_log_t* log, int destination, aud_socket_t socket, const aud_sockaddr_t* address);

/** The socket and address of network destination 0 or 1. */
aud_error_t aud_log_get_network (const aud_log_t* log, int destination, aud_socket_t* socket, aud_sockaddr_t* address);

/** The callback destination and a context the callback can read back. */
aud_error_t aud_log_set_callback (aud_log_t* log, aud_log_callback_t callback, void* context);
void* aud_log_get_callback_context (const aud_log_t* log);

/** A message buffer of the caller's (kept by the caller, at least 1 byte); lines are cut to it. */
aud_error_t aud_log_set_buffer (aud_log_t* log, char* buffer, size_t size);

/** Forbids allocating the message buffer: without a buffer of the caller's every line is dropped. */
aud_error_t aud_log_forbid_buffer_allocation (aud_log_t* log);

//==============================================================================
/** Logs a line; nothing for a null logger or a level above its maximum. */
aud_error_t aud_log (aud_log_t* log, unsigned int level, const char* format, ...);

/** Formats into the message buffer and dispatches; the time (null: now) is the stamp's. */
aud_error_t aud_log_vprintf (aud_log_t* log, unsigned int level, const aud_timeval_t* time,
                             const char* format, va_list args);

/** Hands a formatted text to every destination that admits the level. */
aud_error_t aud_log_dispatch (aud_log_t* log, unsigned int level, const aud_timeval_t* time,
                              const char* text, size_t length);

/** Reacts to a failed send to network destination 0 or 1 (see the class comment). */
void aud_log_network_error (aud_log_t* log, aud_error_t error, int destination);
