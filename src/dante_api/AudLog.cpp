/*
 * Writes log lines to streams, network sockets and a callback. aud_log filters by the maximum
 * level and calls aud_log_vprintf, which formats into the logger's one message buffer;
 * aud_log_dispatch then offers that text to the destinations by their thresholds. A failed send
 * leads to aud_log_network_error, which reports through aud_log_dispatch again, nested inside the
 * line still being written. Nothing here takes a lock although all these calls share the buffer
 * and sockets, so one logger must not be used from two threads at once.
 */
#include "dante_api/AudLog.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudPrint.h"
#include "dante_api/AudSockets.h"
#include "dante_api/AudStrings.h"

#include <algorithm>
#include <cstdlib>
#include <new>

struct aud_log_t
{
    struct NetworkDestination
    {
        aud_socket_t socket;
        aud_sockaddr_t address;
    };

    char name[128];
    unsigned int maxLevel;
    unsigned int thresholds[AUD_LOG_NUM_DESTINATIONS];
    uint32_t stampFlags;
    std::FILE* file;
    NetworkDestination network[AUD_LOG_NUM_NETWORK_DESTINATIONS];
    aud_log_callback_t callback;
    void* callbackContext;
    char* buffer;
    size_t bufferSize;
    // True while buffer belongs to the caller: aud_log_delete and aud_log_set_buffer then leave it
    // unfreed.
    bool bufferGiven;
    bool allocationForbidden;
};

namespace
{
    // Fifteen characters hold a stamp such as "Jan 31 23:59:59"; the "%.15s" in formatStamp must
    // change along with it.
    constexpr int stampLength = 15;
    constexpr size_t reportSize = 512;

    // A threshold of 3 admits levels 0 to 3, so level 0 passes at any threshold.
    bool admits (const aud_log_t& log, aud_log_destination destination, unsigned int level)
    {
        return level <= log.thresholds[destination];
    }

    bool isNetworkDestination (int destination)
    {
        return destination >= 0 && destination < AUD_LOG_NUM_NETWORK_DESTINATIONS;
    }

    /** The clock text of the time (null: now) cut to month, day and time of day. */
    void formatStamp (const aud_timeval_t* time, char (&stamp)[stampLength + 1])
    {
        aud_clock_text_t date;
        aud_clock_format (time, date);
        std::snprintf (stamp, sizeof (stamp), "%.15s", date + 4);
    }

    /** Dispatches a report of the logger's own; it never touches the message
        buffer, which may hold the line whose sending failed. */
    void report (aud_log_t* log, unsigned int level, const char* format, ...)
    {
        // aud_log_dispatch looks only at thresholds, so the maximum has to be tested here.
        if (level > log->maxLevel)
            return;

        char line[reportSize];
        va_list args;
        va_start (args, format);
        const int length = aud_vsnprintf (line, sizeof (line), format, args);
        va_end (args);

        // The length counts the whole text even when it was cut: a report of 600 characters leaves
        // 511 in line, and only those are passed on.
        if (length >= 0)
            aud_log_dispatch (log, level, nullptr, line, std::min ((size_t) length, sizeof (line) - 1));
    }

    void aud_log_write_stream (std::FILE* stream, const char* stamp, unsigned int level, const char* text, size_t length)
    {
        if (stamp != nullptr)
            std::fprintf (stream, "%s ", stamp);

        std::fprintf (stream, "%s ", aud_log_level_name (level));
        // Written by length, because the text need not have a terminator where the length ends.
        std::fwrite (text, 1, length, stream);

        // The empty check comes first, as text[length - 1] would otherwise read before the text;
        // an empty line still gets its line end.
        if (length == 0 || text[length - 1] != '\n')
            std::fputc ('\n', stream);

        std::fflush (stream);
    }

    void sendToEveryDestination (aud_log_t* log, const char* data, size_t length)
    {
        for (int d = 0; d < AUD_LOG_NUM_NETWORK_DESTINATIONS; ++d)
        {
            auto& destination = log->network[d];

            // Besides unused destinations, this skips one whose failure is being reported, which
            // ends the nesting: if 0 fails, its report goes to 1, and if that send fails too, the
            // next report finds both set aside.
            if (destination.socket == AUD_SOCKET_INVALID)
                continue;

            size_t sent = length;
            const auto error = aud_socket_send_all (destination.socket, data, &sent, &destination.address,
                                                    AUD_LOG_DATAGRAM_SIZE);

            if (error != AUD_SUCCESS)
                aud_log_network_error (log, error, d);
        }
    }

    void aud_log_write_network (aud_log_t* log, const char* stamp, unsigned int level, const char* text, size_t length)
    {
        char datagram[AUD_LOG_DATAGRAM_SIZE];
        const int prefix = std::snprintf (datagram, sizeof (datagram), "%s %c ",
                                          stamp != nullptr ? stamp : "", aud_log_level_name (level)[0]);
        // A 15-character stamp makes a prefix of 18 bytes, leaving 1,440 for text; without a stamp
        // the prefix is 3 bytes. So the subtraction cannot wrap, and of a 2,000-byte text 560
        // bytes remain for the second send, which has no prefix.
        const size_t firstPart = std::min (length, sizeof (datagram) - (size_t) prefix);

        std::copy (text, text + firstPart, datagram + prefix);
        sendToEveryDestination (log, datagram, (size_t) prefix + firstPart);

        if (firstPart < length)
            sendToEveryDestination (log, text + firstPart, length - firstPart);
    }
}

//==============================================================================
aud_error_t aud_log_new (aud_log_t** log)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *log = new (std::nothrow) aud_log_t {};

    if (*log == nullptr)
        return AUD_ERR_NOMEMORY;

    // Zero is a valid descriptor, so a socket left zeroed would count as in use and aud_log_delete
    // would close descriptor 0.
    for (auto& destination : (*log)->network)
        destination.socket = AUD_SOCKET_INVALID;

    (*log)->stampFlags = AUD_LOG_STAMP_DEFAULT;
    return AUD_SUCCESS;
}

void aud_log_delete (aud_log_t* log)
{
    if (log == nullptr)
        return;

    for (auto& destination : log->network)
        aud_socket_close (&destination.socket);

    if (! log->bufferGiven)
        std::free (log->buffer);

    delete log;
}

const char* aud_log_level_name (unsigned int level)
{
    static const char* const names[] = { "None", "Critical", "Error", "Warning", "Notice", "Info", "Debug", "Verbose" };
    // Levels above 7 can arrive here, as aud_log_dispatch does not limit them; the test keeps the
    // index inside the table, and network lines then show the "U" of "Undef".
    return level <= AUD_LOG_VERBOSE ? names[level] : "Undef";
}

//==============================================================================
aud_error_t aud_log_set_name (aud_log_t* log, const char* name)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_strlcpy (log->name, name, sizeof (log->name));
    return AUD_SUCCESS;
}

// Tested by aud_log and report alone; a direct call of aud_log_vprintf or aud_log_dispatch meets
// just the thresholds.
aud_error_t aud_log_set_max_level (aud_log_t* log, unsigned int level)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    log->maxLevel = level;
    return AUD_SUCCESS;
}

aud_error_t aud_log_set_threshold (aud_log_t* log, aud_log_destination destination, unsigned int level)
{
    if (log == nullptr || destination >= AUD_LOG_NUM_DESTINATIONS)
        return AUD_ERR_INVALIDPARAMETER;

    log->thresholds[destination] = level;
    return AUD_SUCCESS;
}

aud_error_t aud_log_set_timestamp_flags (aud_log_t* log, uint32_t flags)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    log->stampFlags = flags;
    return AUD_SUCCESS;
}

aud_error_t aud_log_set_file (aud_log_t* log, std::FILE* file)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    log->file = file;
    return AUD_SUCCESS;
}

aud_error_t aud_log_set_network (aud_log_t* log, int destination, aud_socket_t socket, const aud_sockaddr_t* address)
{
    if (log == nullptr || ! isNetworkDestination (destination))
        return AUD_ERR_INVALIDPARAMETER;

    auto& target = log->network[destination];

    // Giving the same socket again changes just the address; without this test it would be closed
    // and then stored as if open.
    if (target.socket != socket)
        aud_socket_close (&target.socket);

    target.socket = socket;
    target.address = address != nullptr ? *address : aud_sockaddr_t {};
    return AUD_SUCCESS;
}

aud_error_t aud_log_get_network (const aud_log_t* log, int destination, aud_socket_t* socket, aud_sockaddr_t* address)
{
    if (log == nullptr || ! isNetworkDestination (destination))
        return AUD_ERR_INVALIDPARAMETER;

    // The logger goes on owning the socket it hands out here, so the caller must not close it.
    if (socket != nullptr)
        *socket = log->network[destination].socket;

    if (address != nullptr)
        *address = log->network[destination].address;

    return AUD_SUCCESS;
}

aud_error_t aud_log_set_callback (aud_log_t* log, aud_log_callback_t callback, void* context)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    log->callback = callback;
    log->callbackContext = context;
    return AUD_SUCCESS;
}

void* aud_log_get_callback_context (const aud_log_t* log)
{
    return log != nullptr ? log->callbackContext : nullptr;
}

aud_error_t aud_log_set_buffer (aud_log_t* log, char* buffer, size_t size)
{
    // A size of 0 is refused because aud_log_vprintf subtracts 1 from it, which would wrap.
    if (log == nullptr || buffer == nullptr || size == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (! log->bufferGiven)
        std::free (log->buffer);

    log->buffer = buffer;
    log->bufferSize = size;
    log->bufferGiven = true;
    return AUD_SUCCESS;
}

aud_error_t aud_log_forbid_buffer_allocation (aud_log_t* log)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A buffer allocated earlier stays in use, and nothing turns this off again.
    log->allocationForbidden = true;
    return AUD_SUCCESS;
}

//==============================================================================
aud_error_t aud_log (aud_log_t* log, unsigned int level, const char* format, ...)
{
    if (log == nullptr || level > log->maxLevel)
        return AUD_SUCCESS;

    va_list args;
    va_start (args, format);
    const auto result = aud_log_vprintf (log, level, nullptr, format, args);
    va_end (args);
    return result;
}

aud_error_t aud_log_vprintf (aud_log_t* log, unsigned int level, const aud_timeval_t* time,
                             const char* format, va_list args)
{
    if (log == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Allocated with the first line and kept for later ones. Without a buffer the line is dropped,
    // yet the result is success, so the caller is not told.
    if (log->buffer == nullptr)
    {
        if (log->allocationForbidden)
            return AUD_SUCCESS;

        log->buffer = static_cast<char*> (std::malloc (AUD_LOG_BUFFER_SIZE));

        if (log->buffer == nullptr)
            return AUD_SUCCESS;

        log->bufferSize = AUD_LOG_BUFFER_SIZE;
    }

    const int length = aud_vsnprintf (log->buffer, log->bufferSize, format, args);

    if (length < 0)
        return AUD_SUCCESS;

    // A text of 20,000 characters in the 16,384-byte buffer gives length 20,000, but just 16,383
    // characters are there to dispatch.
    return aud_log_dispatch (log, level, time, log->buffer, std::min ((size_t) length, log->bufferSize - 1));
}

aud_error_t aud_log_dispatch (aud_log_t* log, unsigned int level, const aud_timeval_t* time,
                              const char* text, size_t length)
{
    if (log == nullptr || text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    char stamp[stampLength + 1] = {};

    if (log->stampFlags != 0)
        formatStamp (time, stamp);

    // The writers take null as "no stamp". The pointer is to a local array, so a callback must
    // copy a stamp it wants to keep.
    const auto stampFor = [log, &stamp] (uint32_t flag) -> const char*
    {
        return (log->stampFlags & flag) != 0 ? stamp : nullptr;
    };

    if (admits (*log, AUD_LOG_TO_STDOUT, level))
        aud_log_write_stream (stdout, stampFor (AUD_LOG_STAMP_STDOUT), level, text, length);

    if (admits (*log, AUD_LOG_TO_STDERR, level))
        aud_log_write_stream (stderr, stampFor (AUD_LOG_STAMP_STDERR), level, text, length);

    if (log->file != nullptr && admits (*log, AUD_LOG_TO_FILE, level))
        aud_log_write_stream (log->file, stampFor (AUD_LOG_STAMP_FILE), level, text, length);

    if (admits (*log, AUD_LOG_TO_NETWORK, level))
        aud_log_write_network (log, stampFor (AUD_LOG_STAMP_NETWORK), level, text, length);

    // The debugger output is a Windows facility; here its threshold admits nothing to write to.

    aud_error_t result = AUD_SUCCESS;

    // The callback comes last, so its result cannot keep the line from the other destinations. Its
    // text may be the logger's own buffer, which a line logged inside the callback overwrites.
    if (log->callback != nullptr && admits (*log, AUD_LOG_TO_CALLBACK, level))
        result = log->callback (log, stampFor (AUD_LOG_STAMP_CALLBACK), level, text, length);

    return result;
}

void aud_log_network_error (aud_log_t* log, aud_error_t error, int destination)
{
    if (log == nullptr || ! isNetworkDestination (destination))
        return;

    auto& target = log->network[destination];
    const char* name = aud_error_get_name (error);

    // A descriptor that is no socket will not recover, so the destination is given up. The number
    // is saved before aud_socket_close gets the field's address, and closing precedes the report
    // because reports go to the network too.
    if (error == AUD_ERR_NOTSOCK)
    {
        const auto oldSocket = target.socket;
        aud_socket_close (&target.socket);
        target.address = {};
        report (log, AUD_LOG_ERROR, "aud_log: bad network logging socket %d - network logging disabled: %s (%d)",
                oldSocket, name != nullptr ? name : "", error);
        return;
    }

    char addressText[AUD_SOCKADDR_TEXT_SIZE];
    aud_sockaddr_to_text (&target.address, addressText, sizeof (addressText));

    // Set aside while the failure is reported, so the report cannot land here again.
    const auto savedSocket = target.socket;
    target.socket = AUD_SOCKET_INVALID;
    report (log, AUD_LOG_NOTICE, "aud_log: network logging to %s (fd %d) failed: %s (%d)",
            addressText, savedSocket, name != nullptr ? name : "", error);
    // Put back so that the next send tries this destination again; a return added before this line
    // would lose the socket.
    target.socket = savedSocket;
}
