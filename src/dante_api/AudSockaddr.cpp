/*
 * Builds, reads, compares and prints address records with the system's parsers and byte-order
 * calls. The text and any-address builders check the family and then hand over to
 * aud_sockaddr_from_ipv4, which writes the whole record. Ports are swapped on their way in and
 * out, while addresses are stored exactly as given, in network order.
 */
#include "dante_api/AudSockaddr.h"

#include "dante_api/AudErrors.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace
{
    bool isIPv4 (const aud_sockaddr_t* record)
    {
        return record != nullptr && record->in.family == AUD_AF_INET;
    }

    aud_error_t checkFamily (uint16_t family)
    {
        // Family 0 is a missing argument rather than an unsupported one: 0 gives INVALIDPARAMETER,
        // while 10 gives NOTSUPPORTED.
        if (family == AUD_AF_UNSPEC)
            return AUD_ERR_INVALIDPARAMETER;

        return family == AUD_AF_INET ? AUD_SUCCESS : AUD_ERR_NOTSUPPORTED;
    }
}

//==============================================================================
aud_error_t aud_inet_aton (const char* text, uint32_t* address)
{
    if (text == nullptr || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Kept apart: some system parsers use all ones to report failure.
    if (std::strcmp (text, "255.255.255.255") == 0)
    {
        *address = 0xFFFFFFFFu;
        return AUD_SUCCESS;
    }

    in_addr parsed {};

    if (inet_pton (AF_INET, text, &parsed) != 1)
        return AUD_ERR_INVALIDPARAMETER;

    *address = parsed.s_addr;
    return AUD_SUCCESS;
}

const char* aud_inet_ntoa (uint32_t address, char* buffer, size_t length)
{
    // The limit keeps the cast to socklen_t below from changing the length.
    if (buffer == nullptr || length > (size_t) 0x7FFFFFFF)
        return nullptr;

    in_addr value {};
    value.s_addr = address;
    return inet_ntop (AF_INET, &value, buffer, (socklen_t) length);
}

bool aud_inaddr_is_multicast (uint32_t address)
{
    return (ntohl (address) & 0xF0000000u) == 0xE0000000u;
}

//==============================================================================
aud_error_t aud_sockaddr_from_text (aud_sockaddr_t* record, uint16_t family, const char* text, uint16_t port)
{
    if (record == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (const auto familyError = checkFamily (family); familyError != AUD_SUCCESS)
        return familyError;

    // Parsed into a local, so that a bad text cannot leave a half-written record.
    uint32_t address = 0;

    if (const auto parseError = aud_inet_aton (text, &address); parseError != AUD_SUCCESS)
        return parseError;

    return aud_sockaddr_from_ipv4 (record, address, port);
}

aud_error_t aud_sockaddr_from_ipv4 (aud_sockaddr_t* record, uint32_t address, uint16_t port)
{
    if (record == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *record = {};
    // The clearing above also zeroes the eight trailing bytes, which aud_sockaddr_same compares
    // along with the rest.
    record->length = AUD_SOCKADDR_IPV4_LENGTH;
    record->in.family = AUD_AF_INET;
    record->in.port = htons (port);
    record->in.address = address;
    return AUD_SUCCESS;
}

aud_error_t aud_sockaddr_any (aud_sockaddr_t* record, uint16_t family, uint16_t port)
{
    if (record == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (const auto familyError = checkFamily (family); familyError != AUD_SUCCESS)
        return familyError;

    return aud_sockaddr_from_ipv4 (record, 0, port);
}

void aud_sockaddr_clear (aud_sockaddr_t* record)
{
    // Only the family changes; the old port, address and length stay in memory, but the family
    // checks of the other functions treat the record as empty.
    if (record != nullptr)
        record->in.family = AUD_AF_UNSPEC;
}

uint16_t aud_sockaddr_get_port (const aud_sockaddr_t* record)
{
    return isIPv4 (record) ? ntohs (record->in.port) : 0;
}

aud_error_t aud_sockaddr_set_port (aud_sockaddr_t* record, uint16_t port)
{
    if (! isIPv4 (record))
        return AUD_ERR_AFNOSUPPORT;

    record->in.port = htons (port);
    return AUD_SUCCESS;
}

bool aud_sockaddr_is_multicast (const aud_sockaddr_t* record)
{
    return isIPv4 (record) && aud_inaddr_is_multicast (record->in.address);
}

bool aud_sockaddr_equal (const aud_sockaddr_t* a, const aud_sockaddr_t* b)
{
    return isIPv4 (a) && isIPv4 (b) && a->in.address == b->in.address;
}

bool aud_sockaddr_same (const aud_sockaddr_t* a, const aud_sockaddr_t* b)
{
    if (a == nullptr || b == nullptr || a->in.family == AUD_AF_UNSPEC || b->in.family == AUD_AF_UNSPEC)
        return false;

    const auto length = a->length < sizeof (a->in) ? (size_t) a->length : sizeof (a->in);
    return std::memcmp (&a->in, &b->in, length) == 0;
}

char* aud_sockaddr_to_text (const aud_sockaddr_t* record, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return buffer;

    buffer[0] = 0;

    if (isIPv4 (record))
    {
        char address[INET_ADDRSTRLEN] = {};
        aud_inet_ntoa (record->in.address, address, sizeof (address));
        std::snprintf (buffer, size, "%s:%u (len=%u)", address, (unsigned int) ntohs (record->in.port),
                       (unsigned int) record->length);
    }

    return buffer;
}
