/*
 * Looks up keys in DNS-SD TXT records and supplies the adapter that answers when none is
 * registered. Both lookups share findItem, which keeps the walk within the record; getTxtValue
 * then steps over the key and its "=". The fallback starts no operation and clears the caller's
 * output before returning its error. The registration is one atomic pointer that getDnsSdAdapter
 * reads on each call, so a reference obtained earlier still names the former adapter after a
 * change.
 */
#include "dante_api/DnsSdAdapter.h"

#include <atomic>
#include <cstring>

namespace
{
    dante_api::NoDnsSdLibrary noLibrary;
    std::atomic<dante_api::DnsSdAdapter*> registeredAdapter { nullptr };

    // ASCII only and independent of the locale; other bytes, such as UTF-8 sequences, pass
    // unchanged.
    char lowerCase (char c)
    {
        return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
    }

    /** The item of the record with the key, or null; its bytes and length. */
    const uint8_t* findItem (uint16_t txtLength, const void* txt, const char* key, uint8_t& itemLength)
    {
        if (txt == nullptr || key == nullptr)
            return nullptr;

        const auto keyLength = std::strlen (key);

        // An empty key would match an empty item, and a key with "=" could match into an item's
        // value.
        if (keyLength == 0 || std::strchr (key, '=') != nullptr)
            return nullptr;

        const auto* p = static_cast<const uint8_t*> (txt);
        const auto* end = p + txtLength;

        while (p < end)
        {
            const auto length = *p++;

            // Comparing with the bytes left avoids forming a pointer past the end: length 5 with 3
            // bytes left stops here.
            if (length > end - p)
                return nullptr;

            // The length tests come first so that p[keyLength] stays inside the item. For key
            // "id", "id" and "id=7" pass, while "idx=7" fails on the "x".
            bool same = length >= keyLength && (length == keyLength || p[keyLength] == '=');

            for (size_t i = 0; same && i < keyLength; ++i)
                same = lowerCase ((char) p[i]) == lowerCase (key[i]);

            if (same)
            {
                itemLength = length;
                return p;
            }

            p += length;
        }

        return nullptr;
    }
}

//==============================================================================
const uint8_t* dante_api::DnsSdAdapter::getTxtValue (uint16_t txtLength, const void* txt, const char* key,
                                                     uint8_t* valueLength)
{
    if (valueLength != nullptr)
        *valueLength = 0;

    uint8_t itemLength = 0;
    const auto* item = findItem (txtLength, txt, key, itemLength);
    const auto keyLength = key != nullptr ? std::strlen (key) : 0;

    // An item exactly as long as the key has no "=", hence no value.
    if (item == nullptr || itemLength == keyLength)
        return nullptr;

    // For key "id", "id=7" gives 4 - 2 - 1 = 1. "id=" gives length 0 with a non-null pointer,
    // which may be the record's end and must not be read.
    if (valueLength != nullptr)
        *valueLength = (uint8_t) (itemLength - keyLength - 1);

    return item + keyLength + 1;
}

bool dante_api::DnsSdAdapter::txtContainsKey (uint16_t txtLength, const void* txt, const char* key)
{
    uint8_t itemLength = 0;
    return findItem (txtLength, txt, key, itemLength) != nullptr;
}

//==============================================================================
dante_api::DnsSdError dante_api::NoDnsSdLibrary::browse (DnsSdOperation** operation, DnsSdFlags, uint32_t,
                                                         const char*, const char*, DnsSdBrowseReply, void*)
{
    if (operation != nullptr)
        *operation = nullptr;

    return dnssdServiceNotRunning;
}

dante_api::DnsSdError dante_api::NoDnsSdLibrary::resolve (DnsSdOperation** operation, DnsSdFlags, uint32_t,
                                                          const char*, const char*, const char*,
                                                          DnsSdResolveReply, void*)
{
    if (operation != nullptr)
        *operation = nullptr;

    return dnssdServiceNotRunning;
}

dante_api::DnsSdError dante_api::NoDnsSdLibrary::queryRecord (DnsSdOperation** operation, DnsSdFlags, uint32_t,
                                                              const char*, uint16_t, uint16_t, DnsSdQueryReply, void*)
{
    if (operation != nullptr)
        *operation = nullptr;

    return dnssdServiceNotRunning;
}

dante_api::DnsSdError dante_api::NoDnsSdLibrary::reconfirmRecord (DnsSdFlags, uint32_t, const char*, uint16_t,
                                                                  uint16_t, uint16_t, const void*)
{
    return dnssdServiceNotRunning;
}

dante_api::DnsSdError dante_api::NoDnsSdLibrary::constructFullName (char* fullName, const char*, const char*, const char*)
{
    if (fullName != nullptr)
        fullName[0] = 0;

    return dnssdServiceNotRunning;
}

aud_socket_t dante_api::NoDnsSdLibrary::getSocket (DnsSdOperation*)
{
    return AUD_SOCKET_INVALID;
}

dante_api::DnsSdError dante_api::NoDnsSdLibrary::processResult (DnsSdOperation*)
{
    return dnssdServiceNotRunning;
}

void dante_api::NoDnsSdLibrary::release (DnsSdOperation*)
{
}

//==============================================================================
dante_api::DnsSdAdapter& dante_api::getDnsSdAdapter()
{
    // Loaded once, so the pointer tested is the one returned.
    if (auto* adapter = registeredAdapter.load())
        return *adapter;

    return noLibrary;
}

dante_api::DnsSdAdapter* dante_api::setDnsSdAdapter (DnsSdAdapter* adapter)
{
    // Swaps in one step; the caller can register the returned pointer again to restore it.
    return registeredAdapter.exchange (adapter);
}
