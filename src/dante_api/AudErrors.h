#pragma once

#include "dante_api/AudTypes.h"

/**
    The Dante API's error codes, their names and printed texts, the mapping of
    operating-system error numbers onto them, and the names of routing device
    states.

    All functions are stateless lookups except the two that keep a system
    number: aud_error_from_system_error and aud_error_from_errno remember, per
    thread, the number they were given (readable with
    aud_error_last_system_number), since the code SYSTEM alone carries none.
    Any thread. Nothing fails: a code that no table knows gives empty texts.
*/

//==============================================================================
/** The common codes. */
enum : aud_error_t
{
    AUD_SUCCESS = 0,
    AUD_ERR_DONE = 1,
    AUD_ERR_SYSTEM = 2,
    AUD_ERR_INVALIDPARAMETER = 3,
    AUD_ERR_INVALIDDATA = 4,
    AUD_ERR_INVALIDSTATE = 5,
    AUD_ERR_NOMEMORY = 6,
    AUD_ERR_INTERRUPTED = 7,
    AUD_ERR_TRUNCATED = 8,
    AUD_ERR_NOTSUPPORTED = 9,
    AUD_ERR_TIMEDOUT = 10,
    AUD_ERR_NOTFOUND = 11,
    AUD_ERR_DNSSDFAIL = 12,
    AUD_ERR_RANGE = 13,
    AUD_ERR_POLICY = 14,
    AUD_ERR_VERSION = 15,
    AUD_ERR_ACCES = 16,
    AUD_ERR_ADDRINUSE = 17,
    AUD_ERR_ADDRNOTAVAIL = 18,
    AUD_ERR_AFNOSUPPORT = 19,
    AUD_ERR_ALREADY = 20,
    AUD_ERR_BADF = 21,
    AUD_ERR_CONNABORTED = 22,
    AUD_ERR_CONNREFUSED = 23,
    AUD_ERR_CONNRESET = 24,
    AUD_ERR_DESTADDRREQ = 25,
    AUD_ERR_FAULT = 26,
    AUD_ERR_HOSTUNREACH = 27,
    AUD_ERR_INPROGRESS = 28,
    AUD_ERR_ISCONN = 29,
    AUD_ERR_MFILE = 30,
    AUD_ERR_MSGSIZE = 31,
    AUD_ERR_NETDOWN = 32,
    AUD_ERR_NETRESET = 33,
    AUD_ERR_NETUNREACH = 34,
    AUD_ERR_NOBUFS = 35,
    AUD_ERR_NODATA = 36,
    AUD_ERR_NODEV = 37,
    AUD_ERR_NOPROTOOPT = 38,
    AUD_ERR_NORECOVERY = 39,
    AUD_ERR_NOTCONN = 40,
    AUD_ERR_NOTINITIALISED = 41,
    AUD_ERR_NOTSOCK = 42,
    AUD_ERR_PROTONOSUPPORT = 43,
    AUD_ERR_PROTOTYPE = 44,
    AUD_ERR_SHUTDOWN = 45,
    AUD_ERR_SOCKTNOSUPPORT = 46,
    AUD_ERR_TRYAGAIN = 47,
    AUD_ERR_NOTRUNNING = 48
};

/** The routing codes. */
enum : aud_error_t
{
    DR_ERR_INVALID_HANDLE = 256,
    DR_ERR_NO_MORE_HANDLES = 257,
    DR_ERR_CAPABILITIES_CHANGED = 320,
    DR_ERR_LABEL_CANONICAL_THIS = 336,
    DR_ERR_LABEL_CANONICAL_OTHER = 337,
    DR_ERR_LABEL_EXISTS = 338,
    DR_ERR_LABEL_MISSING = 339
};

/** A caller's buffer for the error texts. */
constexpr int AUD_ERROR_TEXT_SIZE = 513;
using aud_errbuf_t = char[AUD_ERROR_TEXT_SIZE];

//==============================================================================
/** The code's name ("INVALIDPARAMETER"); null for a code not in the common table. */
const char* aud_error_get_name (aud_error_t code);

/** The code's description ("invalid parameter"); null for a code not in the common table. */
const char* aud_error_get_description (aud_error_t code);

/** Writes the printed form of a common code into the buffer and returns it:
    "success" for 0; "System error: : (0x0000)" for SYSTEM, since the code
    carries no system number; otherwise "<description>: (0x<code>=<name>)",
    with both texts empty for a code not in the table. */
char* aud_error_text (aud_error_t code, aud_errbuf_t& buffer);

/** The routing text of a routing code, else what aud_error_text prints. */
char* dr_error_text (aud_error_t code, aud_errbuf_t& buffer);

/** The name of a routing device state: 1 "ERROR" to 5 "ACTIVE", else "UNKNOWN". */
const char* dr_device_state_name (int state);

//==============================================================================
/** Maps a Windows socket or system error number (the numbers the API's peers
    and stored logs use) onto a code. A table number below 65536 matches the
    argument's low 16 bits, a larger one the whole value; the first match
    wins. Success matches only a whole 0, so a failure number never maps to
    success. No match gives SYSTEM. The number is kept for
    aud_error_last_system_number. */
aud_error_t aud_error_from_system_error (uint32_t systemNumber);

/** Maps an errno value of this platform onto a code, as the Windows table does
    for the equivalent socket errors (EAGAIN TIMEDOUT, EINTR INTERRUPTED,
    ECONNREFUSED CONNREFUSED, ...); a bad descriptor is NOTSOCK, as an invalid
    socket handle is there. No match gives SYSTEM. The number is kept for
    aud_error_last_system_number. */
aud_error_t aud_error_from_errno (int errnoValue);

/** The system number given to the last of the two mappings above on this
    thread; 0 before any. */
uint32_t aud_error_last_system_number();

/** The system's message for an errno value, in a per-thread buffer of 1024
    bytes that the next call overwrites; the empty text for 0. */
const char* aud_system_error_text (uint32_t systemNumber);
