#pragma once

#include "dante_api/DnsSdAdapter.h"

#include <memory>
#include <string>

namespace dante_api
{
    /**
        The DNS-SD client library of this platform: the Avahi daemon, reached
        through its client library (D-Bus, the system bus). Browses, resolves
        and record queries become Avahi's service browsers, service
        resolvers and record browsers, on IPv4; TXT records arrive as their
        wire bytes; interface index 0 means every interface.

        Avahi answers on a thread of its own. Each reply is queued on its
        operation and a byte is written to the operation's socket (one end of
        a socket pair), so that the API's event loop wakes; processResult
        then drains the socket and calls the operation's reply for each
        queued answer, in order, on the API's thread, with
        dnssdFlagMoreComing on all but the last. A reply may release its own
        operation: the rest of its queue is dropped.

        Avahi keeps its cache itself and offers no reconfirmation:
        reconfirmRecord answers dnssdUnsupported.

        Life: the application makes one at start-up and registers it
        (setDnsSdAdapter) for as long as it lives. Without a running daemon
        (or without the system bus) construction still succeeds: isRunning is
        false, getStartError says why (for the one log line the application
        writes), and every call is refused with dnssdServiceNotRunning, as
        with no library at all. A daemon that goes away later is logged once
        at XlogError; operations then get no more replies.
    */
    class AvahiDnsSd final : public DnsSdAdapter
    {
    public:
        AvahiDnsSd();
        ~AvahiDnsSd() override;

        bool isRunning() const noexcept;

        /** Why the daemon could not be reached; empty while running. */
        std::string getStartError() const;

        DnsSdError browse (DnsSdOperation** operation, DnsSdFlags flags, uint32_t interfaceIndex, const char* regType,
                           const char* domain, DnsSdBrowseReply reply, void* context) override;
        DnsSdError resolve (DnsSdOperation** operation, DnsSdFlags flags, uint32_t interfaceIndex, const char* name,
                            const char* regType, const char* domain, DnsSdResolveReply reply, void* context) override;
        DnsSdError queryRecord (DnsSdOperation** operation, DnsSdFlags flags, uint32_t interfaceIndex,
                                const char* fullName, uint16_t recordType, uint16_t recordClass, DnsSdQueryReply reply,
                                void* context) override;
        DnsSdError reconfirmRecord (DnsSdFlags flags, uint32_t interfaceIndex, const char* fullName, uint16_t recordType,
                                    uint16_t recordClass, uint16_t dataLength, const void* data) override;
        DnsSdError constructFullName (char* fullName, const char* service, const char* regType,
                                      const char* domain) override;
        aud_socket_t getSocket (DnsSdOperation* operation) override;
        DnsSdError processResult (DnsSdOperation* operation) override;
        void release (DnsSdOperation* operation) override;

        class Operation;
        struct Daemon;

    private:
        std::unique_ptr<Daemon> daemon;

        AvahiDnsSd (const AvahiDnsSd&) = delete;
        AvahiDnsSd& operator= (const AvahiDnsSd&) = delete;
    };
}
