#pragma once

#include <cstdint>

/**
    The scalar types that every part of the Dante API shares.

    The API is a set of plain records and functions: every operation returns
    an aud_error_t (0 success, see AudErrors.h), results come back through
    out-parameters, and sockets are plain integers with -1 for "none".
*/

/** A Dante API error code: 0 success, 1-48 the common codes, 256 and up routing codes. */
using aud_error_t = int32_t;

/** A socket handle; AUD_SOCKET_INVALID when there is none. */
using aud_socket_t = int32_t;

constexpr aud_socket_t AUD_SOCKET_INVALID = -1;

/** One code unit of the API's wide texts (interface names, wide conversions): UTF-16. */
using aud_utf16_t = char16_t;

/** A time value: seconds and microseconds, either since 1 January 1970 (UTC,
    the wall clock) or from the monotonic clock's origin (see AudClock.h). */
struct aud_timeval_t
{
    int64_t seconds;
    int32_t microseconds;
};
