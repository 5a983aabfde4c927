#pragma once

#include "dante_api/AudTypes.h"

#include <cstddef>

namespace dante_api
{
    /** A result of the DNS-SD client library: 0 for success, negative codes
        for its failures. */
    using DnsSdError = int32_t;

    enum : DnsSdError
    {
        dnssdNoError = 0,
        dnssdUnknown = -65537,
        dnssdBadParam = -65540,
        dnssdUnsupported = -65544,
        dnssdServiceNotRunning = -65563     // what every call gives with no library present
    };

    using DnsSdFlags = uint32_t;

    enum : DnsSdFlags
    {
        dnssdFlagMoreComing = 0x1,          // further replies follow in the same processing
        dnssdFlagAdd = 0x2                  // a browse reply for an advert that appeared (else it went)
    };

    /** Room for a full name or host name, with its terminator. */
    constexpr size_t dnssdMaxDomainName = 1009;

    /** One running DNS-SD operation (a browse, resolve or record query) of a
        backend; callers hold it by pointer and end it with release. */
    class DnsSdOperation
    {
    public:
        virtual ~DnsSdOperation() = default;
    };

    /** The replies of the three operations, called from inside processResult
        on the thread that runs the API. Texts are valid during the call only;
        ports are in network order; the TXT record is not terminated. */
    using DnsSdBrowseReply = void (*) (DnsSdOperation* operation, DnsSdFlags flags, uint32_t interfaceIndex,
                                       DnsSdError error, const char* serviceName, const char* regType,
                                       const char* replyDomain, void* context);

    using DnsSdResolveReply = void (*) (DnsSdOperation* operation, DnsSdFlags flags, uint32_t interfaceIndex,
                                        DnsSdError error, const char* fullName, const char* hostTarget,
                                        uint16_t port, uint16_t txtLength, const uint8_t* txt, void* context);

    using DnsSdQueryReply = void (*) (DnsSdOperation* operation, DnsSdFlags flags, uint32_t interfaceIndex,
                                      DnsSdError error, const char* fullName, uint16_t recordType,
                                      uint16_t recordClass, uint16_t dataLength, const void* data,
                                      uint32_t ttl, void* context);

    /**
        The DNS-SD client library as the Dante API uses it: browsing,
        resolving and querying records, each operation with a socket that the
        API's event loop watches and a processResult that reads the socket
        and calls the operation's reply; asking the library to reconfirm a
        record; building a full name; and looking up TXT keys.

        The API reaches the library only through the adapter registered
        here: the application registers the platform's (AvahiDnsSd) at
        start-up, tests a scripted double. With none registered every call is
        refused as a library that is not running refuses it
        (dnssdServiceNotRunning; no socket), which the callers treat as a
        DNS-SD failure.

        The TXT lookups are plain readers of the given bytes, implemented here
        for every adapter (a backend may use its library's own): they stay
        within txtLength and never assume a terminator. Items are
        length-prefixed "key=value" or "key" strings; keys compare without
        regard to case; empty items are passed over; the first item with the
        key wins; an item whose length runs past the record ends the search.

        Ownership and thread: the registered adapter is the registrant's and
        must outlive its registration. Every call is made on the thread that
        runs the API; register before the API starts.
    */
    class DnsSdAdapter
    {
    public:
        virtual ~DnsSdAdapter() = default;

        /** Starts browsing for a service type; *operation is set on success. */
        virtual DnsSdError browse (DnsSdOperation** operation, DnsSdFlags flags, uint32_t interfaceIndex,
                                   const char* regType, const char* domain, DnsSdBrowseReply reply, void* context) = 0;

        /** Starts resolving a service instance to its host, port and TXT record. */
        virtual DnsSdError resolve (DnsSdOperation** operation, DnsSdFlags flags, uint32_t interfaceIndex,
                                    const char* name, const char* regType, const char* domain,
                                    DnsSdResolveReply reply, void* context) = 0;

        /** Starts querying the records of a type and class under a full name. */
        virtual DnsSdError queryRecord (DnsSdOperation** operation, DnsSdFlags flags, uint32_t interfaceIndex,
                                        const char* fullName, uint16_t recordType, uint16_t recordClass,
                                        DnsSdQueryReply reply, void* context) = 0;

        /** Asks the library to check that a record it holds is still valid. */
        virtual DnsSdError reconfirmRecord (DnsSdFlags flags, uint32_t interfaceIndex, const char* fullName,
                                            uint16_t recordType, uint16_t recordClass, uint16_t dataLength,
                                            const void* data) = 0;

        /** Writes the full name of a service instance into a buffer of
            dnssdMaxDomainName bytes. */
        virtual DnsSdError constructFullName (char* fullName, const char* service, const char* regType,
                                              const char* domain) = 0;

        /** The socket the operation's replies arrive on; -1 for none. */
        virtual aud_socket_t getSocket (DnsSdOperation* operation) = 0;

        /** Reads the operation's socket and calls its reply for what arrived.
            Call it only when the socket is readable. */
        virtual DnsSdError processResult (DnsSdOperation* operation) = 0;

        /** Ends the operation and frees it; its socket closes. Null is ignored. */
        virtual void release (DnsSdOperation* operation) = 0;

        /** The value of a key inside the record and its length; null when the
            key is absent or has no "=". */
        virtual const uint8_t* getTxtValue (uint16_t txtLength, const void* txt, const char* key, uint8_t* valueLength);

        /** True when an item has the key, with or without a value. */
        virtual bool txtContainsKey (uint16_t txtLength, const void* txt, const char* key);
    };

    /** The adapter with no library behind it (see DnsSdAdapter). */
    class NoDnsSdLibrary final : public DnsSdAdapter
    {
    public:
        DnsSdError browse (DnsSdOperation**, DnsSdFlags, uint32_t, const char*, const char*, DnsSdBrowseReply, void*) override;
        DnsSdError resolve (DnsSdOperation**, DnsSdFlags, uint32_t, const char*, const char*, const char*,
                            DnsSdResolveReply, void*) override;
        DnsSdError queryRecord (DnsSdOperation**, DnsSdFlags, uint32_t, const char*, uint16_t, uint16_t,
                                DnsSdQueryReply, void*) override;
        DnsSdError reconfirmRecord (DnsSdFlags, uint32_t, const char*, uint16_t, uint16_t, uint16_t, const void*) override;
        DnsSdError constructFullName (char* fullName, const char*, const char*, const char*) override;
        aud_socket_t getSocket (DnsSdOperation*) override;
        DnsSdError processResult (DnsSdOperation*) override;
        void release (DnsSdOperation*) override;
    };

    /** The registered adapter, else the one with no library. */
    DnsSdAdapter& getDnsSdAdapter();

    /** Registers an adapter (null: none again) and returns the one registered before. */
    DnsSdAdapter* setDnsSdAdapter (DnsSdAdapter* adapter);
}
