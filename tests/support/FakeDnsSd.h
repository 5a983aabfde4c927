#pragma once

#include "dante_api/DnsSdAdapter.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/**
    A scripted DNS-SD library for tests. Every browse, resolve or record
    query it starts is an Operation that records what it was asked and owns
    one end of a datagram socket pair: getSocket gives the near end, so an
    event loop can wait on it. A test scripts a reply for an operation; that
    makes its socket readable, and the next processResult on it reads one
    datagram and calls the operation's reply with the scripted values.

    Operations stay readable by the test after release (their sockets are
    closed then). Setting refusal makes every starting call fail with it.

    Registered as the API's DNS-SD adapter while it lives; the adapter
    registered before comes back when it goes. Header-only: tests that use
    it link harborline_dante_api. Use it on the thread that runs the API.
*/
class FakeDnsSd final : public dante_api::DnsSdAdapter
{
public:
    enum class Kind { browse, resolve, query };

    class Operation final : public dante_api::DnsSdOperation
    {
    public:
        Kind kind = Kind::browse;
        dante_api::DnsSdFlags flags = 0;
        uint32_t interfaceIndex = 0;
        std::string name;                   // the service name, or the full name of a query
        std::string regType;
        std::string domain;
        uint16_t recordType = 0;
        uint16_t recordClass = 0;
        void* context = nullptr;
        dante_api::DnsSdBrowseReply browseReply = nullptr;
        dante_api::DnsSdResolveReply resolveReply = nullptr;
        dante_api::DnsSdQueryReply queryReply = nullptr;

        bool released = false;
        int numProcessed = 0;
        dante_api::DnsSdError processFailure = dante_api::dnssdNoError;   // what processResult gives when set

        ~Operation() override { closeSockets(); }

        bool open()
        {
            return socketpair (AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0, ends) == 0;
        }

        void closeSockets()
        {
            for (auto& end : ends)
            {
                if (end >= 0)
                    close (end);

                end = -1;
            }
        }

        aud_socket_t nearEnd() const noexcept { return ends[0]; }

        /** Queues a reply and makes the near end readable. */
        void queue (std::function<void (Operation&)> reply)
        {
            replies.push_back (std::move (reply));
            const char wake = 'r';
            [[maybe_unused]] const auto sent = send (ends[1], &wake, 1, 0);
        }

        /** Reads one datagram and delivers the reply queued first; false when none waits. */
        bool deliverNext()
        {
            char wake = 0;

            if (ends[0] < 0 || recv (ends[0], &wake, 1, 0) != 1 || replies.empty())
                return false;

            auto reply = std::move (replies.front());
            replies.pop_front();
            ++numProcessed;
            reply (*this);
            return true;
        }

    private:
        int ends[2] { -1, -1 };
        std::deque<std::function<void (Operation&)>> replies;
    };

    //==============================================================================
    struct Reconfirmation
    {
        dante_api::DnsSdFlags flags;
        uint32_t interfaceIndex;
        std::string fullName;
        uint16_t recordType;
        uint16_t recordClass;
    };

    FakeDnsSd()
        : previous (dante_api::setDnsSdAdapter (this))
    {
    }

    ~FakeDnsSd() override
    {
        dante_api::setDnsSdAdapter (previous);
    }

    /** Every operation started, in order. */
    std::vector<std::unique_ptr<Operation>> operations;
    std::vector<Reconfirmation> reconfirmations;
    dante_api::DnsSdError refusal = dante_api::dnssdNoError;

    Operation& last() { return *operations.back(); }

    //==============================================================================
    void replyToBrowse (Operation& operation, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                        dante_api::DnsSdError error, std::string serviceName, std::string regType, std::string domain)
    {
        operation.queue ([=] (Operation& op)
        {
            op.browseReply (&op, flags, interfaceIndex, error, serviceName.c_str(), regType.c_str(), domain.c_str(), op.context);
        });
    }

    /** The port is given in host order; the reply carries it in network order. */
    void replyToResolve (Operation& operation, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                         dante_api::DnsSdError error, std::string fullName, std::string hostTarget, uint16_t port,
                         std::vector<uint8_t> txt)
    {
        operation.queue ([=] (Operation& op)
        {
            op.resolveReply (&op, flags, interfaceIndex, error, fullName.c_str(), hostTarget.c_str(), htons (port),
                             (uint16_t) txt.size(), txt.data(), op.context);
        });
    }

    void replyToQuery (Operation& operation, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                       dante_api::DnsSdError error, std::string fullName, std::vector<uint8_t> data, uint32_t ttl)
    {
        operation.queue ([=] (Operation& op)
        {
            op.queryReply (&op, flags, interfaceIndex, error, fullName.c_str(), op.recordType, op.recordClass,
                           (uint16_t) data.size(), data.data(), ttl, op.context);
        });
    }

    //==============================================================================
    dante_api::DnsSdError browse (dante_api::DnsSdOperation** operation, dante_api::DnsSdFlags flags,
                                  uint32_t interfaceIndex, const char* regType, const char* domain,
                                  dante_api::DnsSdBrowseReply reply, void* context) override
    {
        return start (operation, [&] (Operation& op)
        {
            op.kind = Kind::browse;
            setCommon (op, flags, interfaceIndex, nullptr, regType, domain, context);
            op.browseReply = reply;
        });
    }

    dante_api::DnsSdError resolve (dante_api::DnsSdOperation** operation, dante_api::DnsSdFlags flags,
                                   uint32_t interfaceIndex, const char* name, const char* regType, const char* domain,
                                   dante_api::DnsSdResolveReply reply, void* context) override
    {
        return start (operation, [&] (Operation& op)
        {
            op.kind = Kind::resolve;
            setCommon (op, flags, interfaceIndex, name, regType, domain, context);
            op.resolveReply = reply;
        });
    }

    dante_api::DnsSdError queryRecord (dante_api::DnsSdOperation** operation, dante_api::DnsSdFlags flags,
                                       uint32_t interfaceIndex, const char* fullName, uint16_t recordType,
                                       uint16_t recordClass, dante_api::DnsSdQueryReply reply, void* context) override
    {
        return start (operation, [&] (Operation& op)
        {
            op.kind = Kind::query;
            setCommon (op, flags, interfaceIndex, fullName, nullptr, nullptr, context);
            op.recordType = recordType;
            op.recordClass = recordClass;
            op.queryReply = reply;
        });
    }

    dante_api::DnsSdError reconfirmRecord (dante_api::DnsSdFlags flags, uint32_t interfaceIndex, const char* fullName,
                                           uint16_t recordType, uint16_t recordClass, uint16_t, const void*) override
    {
        if (refusal != dante_api::dnssdNoError)
            return refusal;

        reconfirmations.push_back ({ flags, interfaceIndex, fullName != nullptr ? fullName : "", recordType, recordClass });
        return dante_api::dnssdNoError;
    }

    /** "<service>.<type>.<domain>." with the parts' own trailing dots dropped. */
    dante_api::DnsSdError constructFullName (char* fullName, const char* service, const char* regType,
                                             const char* domain) override
    {
        if (fullName == nullptr || service == nullptr || regType == nullptr || domain == nullptr)
            return dante_api::dnssdBadParam;

        const auto name = std::string (service) + "." + withoutDot (regType) + "." + withoutDot (domain) + ".";

        if (name.size() >= dante_api::dnssdMaxDomainName)
            return dante_api::dnssdBadParam;

        std::memcpy (fullName, name.c_str(), name.size() + 1);
        return dante_api::dnssdNoError;
    }

    aud_socket_t getSocket (dante_api::DnsSdOperation* operation) override
    {
        auto* op = dynamic_cast<Operation*> (operation);
        return op != nullptr && ! op->released ? op->nearEnd() : AUD_SOCKET_INVALID;
    }

    dante_api::DnsSdError processResult (dante_api::DnsSdOperation* operation) override
    {
        auto* op = dynamic_cast<Operation*> (operation);

        if (op == nullptr || op->released)
            return dante_api::dnssdBadParam;

        if (op->processFailure != dante_api::dnssdNoError)
            return op->processFailure;

        return op->deliverNext() ? dante_api::dnssdNoError : dante_api::dnssdUnknown;
    }

    void release (dante_api::DnsSdOperation* operation) override
    {
        if (auto* op = dynamic_cast<Operation*> (operation))
        {
            op->released = true;
            op->closeSockets();
        }
    }

private:
    dante_api::DnsSdAdapter* previous;

    template <typename Setup>
    dante_api::DnsSdError start (dante_api::DnsSdOperation** operation, Setup setup)
    {
        if (operation == nullptr)
            return dante_api::dnssdBadParam;

        *operation = nullptr;

        if (refusal != dante_api::dnssdNoError)
            return refusal;

        auto op = std::make_unique<Operation>();

        if (! op->open())
            return dante_api::dnssdUnknown;

        setup (*op);
        *operation = op.get();
        operations.push_back (std::move (op));
        return dante_api::dnssdNoError;
    }

    static void setCommon (Operation& op, dante_api::DnsSdFlags flags, uint32_t interfaceIndex, const char* name,
                           const char* regType, const char* domain, void* context)
    {
        op.flags = flags;
        op.interfaceIndex = interfaceIndex;
        op.name = name != nullptr ? name : "";
        op.regType = regType != nullptr ? regType : "";
        op.domain = domain != nullptr ? domain : "";
        op.context = context;
    }

    static std::string withoutDot (std::string text)
    {
        if (! text.empty() && text.back() == '.')
            text.pop_back();

        return text;
    }

    FakeDnsSd (const FakeDnsSd&) = delete;
    FakeDnsSd& operator= (const FakeDnsSd&) = delete;
};
