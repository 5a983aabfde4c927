/*
 * Turns error codes into names and texts, and system error numbers into codes, by linear searches
 * of constant tables. The first matching row wins, so row order is part of the behaviour. Name,
 * description and printed text share one lookup, while the routing text tries its own table before
 * falling back to the common one. The last system number and the system message are kept per
 * thread, so one thread's errors do not disturb another's.
 */
#include "dante_api/AudErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
    // The texts are string literals, so pointers returned from this table stay valid for the whole
    // run and are not freed by callers.
    struct ErrorEntry
    {
        aud_error_t code;
        const char* name;
        const char* description;
    };

    // Searched in order; the entry without a name ends it.
    const ErrorEntry commonErrors[] =
    {
        { AUD_SUCCESS,             "SUCCESS",          "success" },
        { AUD_ERR_DONE,            "DONE",             "operation done" },
        { AUD_ERR_SYSTEM,          "SYSTEM",           "system-specific error" },
        { AUD_ERR_INVALIDPARAMETER,"INVALIDPARAMETER", "invalid parameter" },
        { AUD_ERR_INVALIDDATA,     "INVALIDDATA",      "invalid data" },
        { AUD_ERR_INVALIDSTATE,    "INVALIDSTATE",     "invalid state" },
        { AUD_ERR_NOMEMORY,        "NOMEMORY",         "out of memory" },
        { AUD_ERR_INTERRUPTED,     "INTERRUPTED",      "interrupted" },
        { AUD_ERR_TRUNCATED,       "TRUNCATED",        "message truncated" },
        { AUD_ERR_NOTSUPPORTED,    "NOTSUPPORTED",     "operation not supported" },
        { AUD_ERR_TIMEDOUT,        "TIMEDOUT",         "operation timed out" },
        { AUD_ERR_NOTFOUND,        "NOTFOUND",         "object or item not found" },
        { AUD_ERR_DNSSDFAIL,       "DNSSDFAIL",        "DNS-SD system failed" },
        { AUD_ERR_RANGE,           "RANGE",            "data out of range" },
        { AUD_ERR_POLICY,          "POLICY",           "administrative policy violation" },
        { AUD_ERR_VERSION,         "VERSION",          "unsupported version" },
        { AUD_ERR_ACCES,           "ACCES",            "access denied" },
        { AUD_ERR_ADDRINUSE,       "ADDRINUSE",        "address in use" },
        { AUD_ERR_ADDRNOTAVAIL,    "ADDRNOTAVAIL",     "address not available" },
        { AUD_ERR_AFNOSUPPORT,     "AFNOSUPPORT",      "address family not supported" },
        { AUD_ERR_ALREADY,         "ALREADY",          "operation already in progress" },
        { AUD_ERR_BADF,            "BADF",             "bad file descriptor" },
        { AUD_ERR_CONNABORTED,     "CONNABORTED",      "connection aborted" },
        { AUD_ERR_CONNREFUSED,     "CONNREFUSED",      "connection refused" },
        { AUD_ERR_CONNRESET,       "CONNRESET",        "connection reset" },
        { AUD_ERR_DESTADDRREQ,     "DESTADDRREQ",      "destination address required" },
        { AUD_ERR_FAULT,           "FAULT",            "fault" },
        { AUD_ERR_HOSTUNREACH,     "HOSTUNREACH",      "host unreachable" },
        { AUD_ERR_INPROGRESS,      "INPROGRESS",       "operation in progress" },
        { AUD_ERR_ISCONN,          "ISCONN",           "already connected" },
        { AUD_ERR_MFILE,           "MFILE",            "too many open files" },
        { AUD_ERR_MSGSIZE,         "MSGSIZE",          "message too long" },
        { AUD_ERR_NETDOWN,         "NETDOWN",          "network down" },
        { AUD_ERR_NETRESET,        "NETRESET",         "network reset" },
        { AUD_ERR_NETUNREACH,      "NETUNREACH",       "network unreachable" },
        { AUD_ERR_NOBUFS,          "NOBUFS",           "no buffers" },
        { AUD_ERR_NODATA,          "NODATA",           "no data" },
        { AUD_ERR_NODEV,           "NODEV",            "no such device" },
        { AUD_ERR_NOPROTOOPT,      "NOPROTOOPT",       "protocol option not available" },
        { AUD_ERR_NORECOVERY,      "NORECOVERY",       "non-recoverable error" },
        { AUD_ERR_NOTCONN,         "NOTCONN",          "not connected" },
        { AUD_ERR_NOTINITIALISED,  "NOTINITIALISED",   "not initialised" },
        { AUD_ERR_NOTSOCK,         "NOTSOCK",          "not a socket" },
        { AUD_ERR_PROTONOSUPPORT,  "PROTONOSUPPORT",   "protocol not supported" },
        { AUD_ERR_PROTOTYPE,       "PROTOTYPE",        "wrong protocol type" },
        { AUD_ERR_SHUTDOWN,        "SHUTDOWN",         "socket shut down" },
        { AUD_ERR_SOCKTNOSUPPORT,  "SOCKTNOSUPPORT",   "socket type not supported" },
        { AUD_ERR_TRYAGAIN,        "TRYAGAIN",         "try again" },
        { AUD_ERR_NOTRUNNING,      "NOTRUNNING",       "not running" },
        { 0, nullptr, nullptr }
    };

    // The end is told by the null text, not by the code. Asking for 65535 therefore falls through
    // to the common form and prints ": (0xffff=)".
    struct RoutingEntry
    {
        aud_error_t code;
        const char* text;
    };

    // Code 65535 without a text ends it.
    const RoutingEntry routingErrors[] =
    {
        { DR_ERR_INVALID_HANDLE,        "invalid handle" },
        { DR_ERR_NO_MORE_HANDLES,       "no more handles" },
        { DR_ERR_CAPABILITIES_CHANGED,  "capabilities changed" },
        { DR_ERR_LABEL_CANONICAL_THIS,  "label error: the name is the canonical name of this channel" },
        { DR_ERR_LABEL_CANONICAL_OTHER, "label error: the name is the canonical name of another channel" },
        { DR_ERR_LABEL_EXISTS,          "label error: the label exists on another channel" },
        { DR_ERR_LABEL_MISSING,         "label error: the label doesn't exist" },
        { 65535, nullptr }
    };

    // Stops on the null name because the closing row's code is 0, the same as AUD_SUCCESS. Routing
    // codes such as 256 are not in this table and give null.
    const ErrorEntry* findCommon (aud_error_t code)
    {
        for (const auto* entry = commonErrors; entry->name != nullptr; ++entry)
            if (entry->code == code)
                return entry;

        return nullptr;
    }

    // The codes are written as plain numbers equal to the enum values: { 23, 10061 } means
    // AUD_ERR_CONNREFUSED. Renumbering the enum would change the mapping with no compile error.
    // The end mark 49 is one above the highest common code, so a new code with that value needs
    // another end mark here.
    struct SystemPair
    {
        aud_error_t code;
        // Unsigned, as 0xE000020B and 0x800706D9 do not fit a signed 32-bit number.
        uint32_t systemNumber;
    };

    // Windows socket and system numbers, tried in order; code 49 ends the table.
    const SystemPair windowsPairs[] =
    {
        { 0, 0 },
        { 3, 87 }, { 3, 10022 }, { 3, 123 },
        { 6, 14 }, { 6, 8 },
        { 7, 192 }, { 7, 10004 },
        { 9, 10045 },
        { 10, 10060 }, { 10, 10035 },
        { 11, 2 }, { 11, 3 }, { 11, 1060 }, { 11, 0xE000020B },
        { 16, 5 }, { 16, 10013 },
        { 17, 10048 },
        { 18, 10049 },
        { 19, 10047 },
        { 20, 10037 }, { 20, 5010 },
        { 22, 10053 },
        { 23, 10061 },
        { 24, 10054 },
        { 25, 10039 },
        { 26, 10014 },
        { 27, 10065 },
        { 28, 10036 },
        { 29, 10056 },
        { 30, 10024 },
        { 31, 10040 },
        { 32, 10050 },
        { 33, 10052 },
        { 34, 10051 }, { 34, 67 }, { 34, 1232 }, { 34, 1231 }, { 34, 31 },
        { 35, 10055 },
        { 36, 11004 },
        { 38, 10042 },
        { 39, 11003 },
        { 40, 10057 },
        { 41, 10093 },
        { 42, 10038 },
        { 43, 10043 },
        { 44, 10041 },
        { 45, 10058 },
        { 46, 10044 },
        { 47, 11002 },
        { 48, 0x800706D9 },
        { 49, 0 }
    };

    // Uses the errno macros because their values differ between platforms. Some may be equal, as
    // EAGAIN and EWOULDBLOCK are on Linux; a table allows that, where a switch would reject the
    // duplicate case.
    struct ErrnoPair
    {
        aud_error_t code;
        int errnoValue;
    };

    // The errno values that stand for the Windows numbers above.
    const ErrnoPair errnoPairs[] =
    {
        { AUD_SUCCESS, 0 },
        { AUD_ERR_INVALIDPARAMETER, EINVAL },
        { AUD_ERR_NOMEMORY, ENOMEM },
        { AUD_ERR_INTERRUPTED, EINTR },
        { AUD_ERR_NOTSUPPORTED, EOPNOTSUPP },
        { AUD_ERR_TIMEDOUT, ETIMEDOUT },
        { AUD_ERR_TIMEDOUT, EAGAIN },
        { AUD_ERR_TIMEDOUT, EWOULDBLOCK },
        { AUD_ERR_NOTFOUND, ENOENT },
        { AUD_ERR_ACCES, EACCES },
        { AUD_ERR_ACCES, EPERM },
        { AUD_ERR_ADDRINUSE, EADDRINUSE },
        { AUD_ERR_ADDRNOTAVAIL, EADDRNOTAVAIL },
        { AUD_ERR_AFNOSUPPORT, EAFNOSUPPORT },
        { AUD_ERR_ALREADY, EALREADY },
        { AUD_ERR_CONNABORTED, ECONNABORTED },
        { AUD_ERR_CONNREFUSED, ECONNREFUSED },
        { AUD_ERR_CONNRESET, ECONNRESET },
        { AUD_ERR_DESTADDRREQ, EDESTADDRREQ },
        { AUD_ERR_FAULT, EFAULT },
        { AUD_ERR_HOSTUNREACH, EHOSTUNREACH },
        { AUD_ERR_INPROGRESS, EINPROGRESS },
        { AUD_ERR_ISCONN, EISCONN },
        { AUD_ERR_MFILE, EMFILE },
        { AUD_ERR_MFILE, ENFILE },
        { AUD_ERR_MSGSIZE, EMSGSIZE },
        { AUD_ERR_NETDOWN, ENETDOWN },
        { AUD_ERR_NETRESET, ENETRESET },
        { AUD_ERR_NETUNREACH, ENETUNREACH },
        { AUD_ERR_NOBUFS, ENOBUFS },
        { AUD_ERR_NODEV, ENODEV },
        { AUD_ERR_NOPROTOOPT, ENOPROTOOPT },
        { AUD_ERR_NOTCONN, ENOTCONN },
        { AUD_ERR_NOTSOCK, ENOTSOCK },
        { AUD_ERR_NOTSOCK, EBADF },
        { AUD_ERR_PROTONOSUPPORT, EPROTONOSUPPORT },
        { AUD_ERR_PROTOTYPE, EPROTOTYPE },
        { AUD_ERR_SHUTDOWN, ESHUTDOWN },
        { AUD_ERR_SHUTDOWN, EPIPE },
        { AUD_ERR_SOCKTNOSUPPORT, ESOCKTNOSUPPORT }
    };

    // Shared by both mappings, so it may hold a Windows number or an errno value; the reader has
    // to know which mapping ran last. Mapping a 0 resets it to 0.
    thread_local uint32_t lastSystemNumber = 0;
    // Its address is handed to callers, so the text ends with the thread that asked for it;
    // keeping it longer or passing it to another thread needs a copy.
    thread_local char systemMessage[1024];
}

//==============================================================================
const char* aud_error_get_name (aud_error_t code)
{
    const auto* entry = findCommon (code);
    return entry != nullptr ? entry->name : nullptr;
}

const char* aud_error_get_description (aud_error_t code)
{
    const auto* entry = findCommon (code);
    return entry != nullptr ? entry->description : nullptr;
}

// The buffer is a reference to the whole array, so sizeof gives 513 here. With a plain char
// pointer it would give the pointer's size and cut every text to a few characters.
char* aud_error_text (aud_error_t code, aud_errbuf_t& buffer)
{
    if (code == AUD_SUCCESS)
    {
        std::snprintf (buffer, sizeof (buffer), "%s", "success");
    }
    else if (code == AUD_ERR_SYSTEM)
    {
        // Asking for the text of 0 also empties this thread's system message, so a pointer
        // obtained earlier from aud_system_error_text reads as empty after this.
        std::snprintf (buffer, sizeof (buffer), "System error: %s: (0x%04x)", aud_system_error_text (0), 0u);
    }
    else
    {
        const auto* name = aud_error_get_name (code);
        const auto* description = aud_error_get_description (code);
        // Code 3 prints "invalid parameter: (0x0003=INVALIDPARAMETER)" and the unlisted 256 prints
        // ": (0x0100=)". The null results are replaced because passing null for %s is undefined.
        std::snprintf (buffer, sizeof (buffer), "%s: (0x%04x=%s)",
                       description != nullptr ? description : "", (unsigned int) code, name != nullptr ? name : "");
    }

    return buffer;
}

// The routing table has to come first: the fallback writes a text for whatever code it gets, so it
// cannot report that it found nothing.
char* dr_error_text (aud_error_t code, aud_errbuf_t& buffer)
{
    for (const auto* entry = routingErrors; entry->text != nullptr; ++entry)
    {
        if (entry->code == code)
        {
            std::snprintf (buffer, sizeof (buffer), "%s", entry->text);
            return buffer;
        }
    }

    return aud_error_text (code, buffer);
}

const char* dr_device_state_name (int state)
{
    switch (state)
    {
        case 1:  return "ERROR";
        case 2:  return "RESOLVING";
        case 3:  return "RESOLVED";
        case 4:  return "QUERYING";
        case 5:  return "ACTIVE";
        // Takes 0, negative numbers and those above 5, so the result is never null, unlike that of
        // aud_error_get_name.
        default: return "UNKNOWN";
    }
}

//==============================================================================
aud_error_t aud_error_from_system_error (uint32_t systemNumber)
{
    // Stored before the search, so the number is also kept when no row matches and SYSTEM alone
    // would lose it.
    lastSystemNumber = systemNumber;

    // The loop ends on the code, since the closing row's system number 0 also occurs in the first
    // row.
    for (const auto* pair = windowsPairs; pair->code != 49; ++pair)
    {
        bool matches = false;

        // Success is compared whole because 0x10000 has low 16 bits of 0 and would otherwise pass
        // as success. For the small numbers the mask accepts a Win32 code wrapped in an HRESULT:
        // 0x80072740 holds 10048 in its low half and gives ADDRINUSE. The reverse does not hold
        // for the large ones: 0x800706D9 gives NOTRUNNING, but its low half alone, 1753, gives
        // SYSTEM.
        if (pair->code == AUD_SUCCESS)
            matches = systemNumber == 0;
        else if (pair->systemNumber < 65536)
            matches = (systemNumber & 0xFFFFu) == pair->systemNumber;
        else
            matches = systemNumber == pair->systemNumber;

        if (matches)
            return pair->code;
    }

    return AUD_ERR_SYSTEM;
}

aud_error_t aud_error_from_errno (int errnoValue)
{
    // A negative value wraps in the cast: -1 is read back as 4294967295.
    lastSystemNumber = (uint32_t) errnoValue;

    // Walks the array by its length, so this table has no end row and a new pair can go last.
    // Where two rows share a value, the earlier one decides.
    for (const auto& pair : errnoPairs)
        if (pair.errnoValue == errnoValue)
            return pair.code;

    return AUD_ERR_SYSTEM;
}

uint32_t aud_error_last_system_number()
{
    // Reading does not clear the number, and a later mapping on this thread replaces it even when
    // that one maps to success. Read it straight after the failure it belongs to.
    return lastSystemNumber;
}

// Expects an errno value. A number kept by aud_error_from_system_error, such as 10061, belongs to
// the Windows numbering and does not find its message here.
const char* aud_system_error_text (uint32_t systemNumber)
{
    // Emptied first so that 0 returns an empty text and not the message left by the previous call.
    systemMessage[0] = 0;

    if (systemNumber != 0)
    {
        // The GNU form may return a static text instead of filling the buffer.
        const char* text = strerror_r ((int) systemNumber, systemMessage, sizeof (systemMessage));

        // Compares addresses, not contents. When the text is already in the buffer, copying it
        // would make snprintf read and write the same memory, which is undefined.
        if (text != systemMessage)
            std::snprintf (systemMessage, sizeof (systemMessage), "%s", text);
    }

    return systemMessage;
}
