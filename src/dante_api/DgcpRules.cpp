/*
 * Reduces routing response statuses to API error codes and checks names with byte-wise ASCII
 * tests. The functions share two small character helpers and keep no state; a null name gets an
 * answer and is not dereferenced.
 */
#include "dante_api/DgcpRules.h"

#include "dante_api/AudErrors.h"

#include <cstring>

namespace
{
    constexpr size_t maxDeviceName = 31;
    constexpr size_t maxChannelName = 32;

    bool isLetterOrDigit (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }

    char lowered (char c)
    {
        return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
    }
}

aud_error_t dgcp_status_to_error (uint16_t status)
{
    // The mask drops the low four bits and everything from bit 11 up, so 0x001 becomes 0x000 and
    // success, while 0x112 becomes 0x110 and AUD_ERR_MSGSIZE.
    switch (status & 0x7F0)
    {
        case 0x000: return AUD_SUCCESS;
        case 0x010: return AUD_ERR_VERSION;
        case 0x020: return AUD_ERR_MSGSIZE;
        case 0x030: return AUD_ERR_NOTSUPPORTED;
        case 0x0F0: return AUD_ERR_INVALIDSTATE;
        case 0x100: return AUD_ERR_INVALIDDATA;
        case 0x110: return AUD_ERR_MSGSIZE;
        case 0x600: return AUD_ERR_POLICY;
        default:    return AUD_ERR_FAULT;
    }
}

bool dgcp_name_equal (const char* a, const char* b)
{
    if (a == b)
        return true;

    if (a == nullptr || b == nullptr)
        return false;

    for (; *a != 0 && *b != 0; ++a, ++b)
        if (lowered (*a) != lowered (*b))
            return false;

    // The loop stops when either text ends, so this holds only when both end together: "ab"
    // against "abc" compares 0 with 'c' and fails.
    return *a == *b;
}

bool dgcp_device_name_valid (const char* name)
{
    if (name == nullptr)
        return false;

    const size_t length = std::strlen (name);

    if (length == 0 || length > maxDeviceName || ! isLetterOrDigit (name[0]) || ! isLetterOrDigit (name[length - 1]))
        return false;

    for (size_t i = 0; i < length; ++i)
        if (! isLetterOrDigit (name[i]) && name[i] != '-')
            return false;

    return true;
}

bool dgcp_channel_name_valid (const char* name)
{
    if (name == nullptr)
        return false;

    const size_t length = std::strlen (name);
    return length > 0 && length <= maxChannelName && std::strpbrk (name, ".=@") == nullptr;
}
