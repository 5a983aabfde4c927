/*
 * Carries out DNS-SD browsing, resolving and record queries through the Avahi client library,
 * whose event loop runs on a thread of its own. Avahi's callbacks turn events into AvahiReply
 * values, queue them in the Operation they belong to and write a byte to its socket pair. The
 * API's loop waits on the other end, given by getSocket, and calls processResult, which empties
 * the queue and calls the user's reply function on the API's thread. Two locks divide the work:
 * Avahi's poll lock covers starting and ending its objects, and a mutex in the operation covers
 * the queue. An operation lives until release, which a reply function may call on its own
 * operation.
 */
#include "dante_api/AvahiDnsSd.h"

#include "foundation/XLog.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace dante_api
{
    namespace
    {
        AvahiIfIndex toAvahiInterface (uint32_t interfaceIndex)
        {
            // DNS-SD uses index 0 for "any interface", Avahi a negative value, so 0 cannot simply
            // be cast.
            return interfaceIndex == 0 ? AVAHI_IF_UNSPEC : (AvahiIfIndex) interfaceIndex;
        }

        uint32_t fromAvahiInterface (AvahiIfIndex interface)
        {
            // The reverse mapping: AVAHI_IF_UNSPEC is negative and would become a huge index if it
            // were cast.
            return interface < 0 ? 0 : (uint32_t) interface;
        }

        /** DNS-SD writes names with a final dot, Avahi without. */
        std::string withoutDot (const char* text)
        {
            std::string result (text != nullptr ? text : "");

            if (! result.empty() && result.back() == '.')
                result.pop_back();

            return result;
        }

        std::string withDot (const char* text)
        {
            // Removing a dot first makes the result the same for "local" and "local.": both give
            // "local.". An empty text stays empty and does not become ".", which would name the
            // DNS root.
            auto result = withoutDot (text);
            return result.empty() ? result : result + ".";
        }

        /** The domain to browse in; null (Avahi's default, "local") for none. */
        const char* domainOrDefault (const std::string& domain)
        {
            // The pointer belongs to the string passed in, which must outlive the Avahi call that
            // uses it.
            return domain.empty() ? nullptr : domain.c_str();
        }

        /** The TXT record's wire bytes: each item a length byte and its text. */
        std::vector<uint8_t> txtBytes (AvahiStringList* txt)
        {
            // Items of 3 and 2 bytes need (1 + 3) + (1 + 2) = 7 bytes. A length byte cannot count
            // past 255, so longer items are reckoned as cut to that.
            size_t size = 0;

            for (auto* item = txt; item != nullptr; item = avahi_string_list_get_next (item))
                size += 1 + std::min<size_t> (avahi_string_list_get_size (item), 255);

            // An empty list still gets one byte of room, because Avahi writes an empty TXT record
            // as a single zero length byte. The resize then trims the buffer to what was really
            // written.
            std::vector<uint8_t> bytes (std::max<size_t> (size, 1));
            bytes.resize (avahi_string_list_serialize (txt, bytes.data(), bytes.size()));
            return bytes;
        }
    }

    //==============================================================================
    struct AvahiDnsSd::Daemon
    {
        AvahiThreadedPoll* poll = nullptr;
        // Null when the constructor failed at any step; isRunning relies on this.
        AvahiClient* client = nullptr;
        std::string startError;
        // Atomic because Avahi's thread sets it while the API's thread reads it without the poll
        // lock.
        std::atomic<bool> wentAway { false };

        /** Held around every call into Avahi from outside its thread: its callbacks run under the same lock. */
        struct Lock
        {
            explicit Lock (Daemon& d) : daemon (d)  { avahi_threaded_poll_lock (daemon.poll); }
            ~Lock()                                 { avahi_threaded_poll_unlock (daemon.poll); }
            Daemon& daemon;
        };

        // Nothing sets wentAway back, so once the daemon is lost this stays false for the life of
        // the object, and new operations are refused.
        bool isRunning() const noexcept { return client != nullptr && ! wentAway; }

        static void clientStateChanged (AvahiClient*, AvahiClientState state, void* context)
        {
            // Avahi may call this from inside avahi_client_new, before daemon.client is assigned,
            // so it must not rely on that field.
            auto& daemon = *static_cast<Daemon*> (context);

            // The exchange returns the old value, so the message is logged once even if the
            // failure is reported again.
            if (state == AVAHI_CLIENT_FAILURE && ! daemon.wentAway.exchange (true))
                XUtility::XlogMessage (XUtility::XlogError, "AvahiDnsSd: the DNS-SD daemon went away; Dante devices are no "
                                                            "longer browsed");
        }
    };

    //==============================================================================
    /** One reply as Avahi gave it, kept until processResult hands it on. */
    struct AvahiReply
    {
        DnsSdFlags flags = 0;
        uint32_t interfaceIndex = 0;
        DnsSdError error = dnssdNoError;
        std::string name;           // the service name, or the full name of a resolve or record
        std::string regType;        // browse: the type; resolve: the host target
        std::string domain;
        uint16_t port = 0;          // network order
        uint16_t recordType = 0;
        uint16_t recordClass = 0;
        std::vector<uint8_t> data;  // the TXT record, or the record's data
    };

    // Shared by two threads: the queue is guarded by the mutex, the Avahi pointers by the daemon's
    // poll lock, and dispatching and released belong to the API's thread alone. Avahi holds this
    // object's address as its callback context, so the object must stay in place and outlive its
    // browser, resolver or record browser.
    class AvahiDnsSd::Operation final : public DnsSdOperation
    {
    public:
        enum class Kind { browse, resolve, query };

        Operation (Kind k, void* replyContext) : kind (k), context (replyContext) {}
        ~Operation() override { closeEnds(); }

        bool open()
        {
            // Both ends are non-blocking: push must not stall Avahi's thread on a full socket, and
            // take relies on recv failing once nothing is left to read.
            return socketpair (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0;
        }

        void closeEnds()
        {
            for (auto& end : ends)
            {
                if (end >= 0)
                    close (end);

                // Marked as closed because the destructor calls this again after release; closing
                // the same number twice could hit a descriptor opened elsewhere in between.
                end = -1;
            }
        }

        aud_socket_t getNearEnd() const noexcept { return ends[0]; }

        /** Avahi's thread: queues the reply and wakes the API's loop. */
        void push (AvahiReply reply)
        {
            {
                // The reply is queued before the byte is sent, so a loop woken by the byte finds
                // it. The inner block drops the mutex before the send.
                const std::lock_guard<std::mutex> guard (lock);
                replies.push_back (std::move (reply));
            }

            // A full socket already has a wake-up waiting.
            const char wake = 'r';
            // MSG_NOSIGNAL turns a closed peer into an ordinary error instead of a SIGPIPE that
            // could end the process.
            [[maybe_unused]] const auto sent = send (ends[1], &wake, 1, MSG_NOSIGNAL);
        }

        /** The API's thread: the wake-ups first, so that none is left for a reply taken now. */
        std::deque<AvahiReply> take()
        {
            char drained[64];

            // Draining after the swap could lose a wake-up: a reply queued between the two would
            // have its byte read here and then sit unnoticed. In this order the worst case is a
            // spare wake-up that finds an empty queue.
            while (ends[0] >= 0 && recv (ends[0], drained, sizeof (drained), 0) > 0)
            {
            }

            std::deque<AvahiReply> taken;
            const std::lock_guard<std::mutex> guard (lock);
            // Swapping empties the queue in one step, so the reply functions later run without the
            // mutex and Avahi's thread can go on queuing.
            taken.swap (replies);
            return taken;
        }

        /** Ends Avahi's side; with the daemon's lock held, so that no callback runs on. */
        void freeAvahiObject()
        {
            // An operation starts just the one object that fits its kind; the other two pointers
            // stay null. Clearing them afterwards makes a second call harmless.
            if (browser != nullptr)
                avahi_service_browser_free (browser);

            if (resolver != nullptr)
                avahi_service_resolver_free (resolver);

            if (records != nullptr)
                avahi_record_browser_free (records);

            browser = nullptr;
            resolver = nullptr;
            records = nullptr;
        }

        // The flags come separately because processResult adds "more coming" to those stored in
        // the reply. The texts and data passed on belong to r, so a reply function must copy what
        // it wants to keep.
        void deliver (const AvahiReply& r, DnsSdFlags flags)
        {
            switch (kind)
            {
                case Kind::browse:
                    browseReply (this, flags, r.interfaceIndex, r.error, r.name.c_str(), r.regType.c_str(),
                                 r.domain.c_str(), context);
                    break;

                case Kind::resolve:
                    // The length parameter has 16 bits: data of 70000 bytes is announced as 65535,
                    // where a plain cast would give 4464.
                    resolveReply (this, flags, r.interfaceIndex, r.error, r.name.c_str(), r.regType.c_str(), r.port,
                                  (uint16_t) std::min<size_t> (r.data.size(), 0xFFFF), r.data.data(), context);
                    break;

                case Kind::query:
                    queryReply (this, flags, r.interfaceIndex, r.error, r.name.c_str(), r.recordType, r.recordClass,
                                (uint16_t) std::min<size_t> (r.data.size(), 0xFFFF), r.data.data(), 0, context);
                    break;
            }
        }

        const Kind kind;
        void* const context;
        DnsSdBrowseReply browseReply = nullptr;
        DnsSdResolveReply resolveReply = nullptr;
        DnsSdQueryReply queryReply = nullptr;

        AvahiServiceBrowser* browser = nullptr;
        AvahiServiceResolver* resolver = nullptr;
        AvahiRecordBrowser* records = nullptr;

        // True while processResult is calling reply functions; release then leaves the deletion to
        // it.
        bool dispatching = false;       // the API's thread
        bool released = false;

    private:
        int ends[2] { -1, -1 };
        std::mutex lock;
        std::deque<AvahiReply> replies;
    };

    //==============================================================================
    namespace
    {
        using Operation = AvahiDnsSd::Operation;

        // Only the error is set. The reply function gets empty texts and zero length with it, so
        // it has to look at the error before the other arguments.
        AvahiReply failure()
        {
            AvahiReply reply;
            reply.error = dnssdUnknown;
            return reply;
        }

        void browseFound (AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol, AvahiBrowserEvent event,
                          const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* context)
        {
            auto* op = static_cast<Operation*> (context);

            if (event == AVAHI_BROWSER_FAILURE)
                return op->push (failure());

            // The remaining events, "all for now" and "cache exhausted", tell about the progress
            // of the search and name no service.
            if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
                return;

            AvahiReply reply;
            // A removal is told only by the missing add flag; the rest of the reply is filled in
            // as for a new service.
            reply.flags = event == AVAHI_BROWSER_NEW ? dnssdFlagAdd : 0u;
            reply.interfaceIndex = fromAvahiInterface (interface);
            // Copied into the reply, since Avahi's pointers are good only until this callback
            // returns.
            reply.name = name != nullptr ? name : "";
            reply.regType = withDot (type);
            reply.domain = withDot (domain);
            op->push (std::move (reply));
        }

        void resolveFound (AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                           const char* name, const char* type, const char* domain, const char* hostName,
                           const AvahiAddress*, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* context)
        {
            auto* op = static_cast<Operation*> (context);

            // A resolver reports either a find or a failure, so anything else here is passed on as
            // an error and not ignored.
            if (event != AVAHI_RESOLVER_FOUND)
                return op->push (failure());

            char fullName[dnssdMaxDomainName] {};

            // One byte less than the buffer is offered, so that the name still fits
            // dnssdMaxDomainName, terminator included, once withDot has added the final dot. The
            // join also escapes dots inside the service name, which would otherwise read as label
            // separators.
            if (avahi_service_name_join (fullName, sizeof (fullName) - 1, name, type, domain) < 0)
                return op->push (failure());

            AvahiReply reply;
            reply.interfaceIndex = fromAvahiInterface (interface);
            reply.name = withDot (fullName);
            reply.regType = withDot (hostName);
            // Avahi gives the port in host order, DNS-SD replies carry it in network order: port
            // 80 becomes the bytes 0x00 0x50.
            reply.port = htons (port);
            reply.data = txtBytes (txt);
            op->push (std::move (reply));
        }

        void recordFound (AvahiRecordBrowser*, AvahiIfIndex interface, AvahiProtocol, AvahiBrowserEvent event,
                          const char* name, uint16_t recordClass, uint16_t recordType, const void* data, size_t size,
                          AvahiLookupResultFlags, void* context)
        {
            auto* op = static_cast<Operation*> (context);

            if (event == AVAHI_BROWSER_FAILURE)
                return op->push (failure());

            if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
                return;

            AvahiReply reply;
            reply.flags = event == AVAHI_BROWSER_NEW ? dnssdFlagAdd : 0u;
            reply.interfaceIndex = fromAvahiInterface (interface);
            reply.name = withDot (name);
            reply.recordType = recordType;
            reply.recordClass = recordClass;

            // Without data the vector stays empty and the record is handed on with length 0.
            if (data != nullptr)
                reply.data.assign (static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + size);

            op->push (std::move (reply));
        }

        /** Starts the operation with start (called under the daemon's lock), which returns false on failure. */
        template <typename Start>
        DnsSdError startOperation (AvahiDnsSd::Daemon& daemon, DnsSdOperation** operation, std::unique_ptr<Operation> op,
                                   Start start)
        {
            // Checked before the pointer is written. From the next step on the caller's handle is
            // null, and it stays null on every failure, while the unique_ptr frees the operation
            // and closes its sockets.
            if (operation == nullptr)
                return dnssdBadParam;

            *operation = nullptr;

            // This has to come before the lock below, because after a failed start there may be no
            // poll object to lock and no client to use.
            if (! daemon.isRunning())
                return dnssdServiceNotRunning;

            if (! op->open())
                return dnssdUnknown;

            {
                // Avahi's callbacks need the same lock, so none can run before start has stored
                // the new object in the operation. The error number is also read under it, before
                // another Avahi call can replace it. Replies that arrive before the caller has its
                // handle simply wait in the queue.
                const AvahiDnsSd::Daemon::Lock lock (daemon);

                if (! start (*op))
                    return avahi_client_errno (daemon.client) == AVAHI_ERR_NO_DAEMON ? dnssdServiceNotRunning
                                                                                     : dnssdUnknown;
            }

            *operation = op.release();
            return dnssdNoError;
        }
    }

    //==============================================================================
    AvahiDnsSd::AvahiDnsSd() : daemon (std::make_unique<Daemon>())
    {
        // The event thread is started last. Until then nothing else runs on the poll object, so
        // the client can be made without the lock.
        daemon->poll = avahi_threaded_poll_new();

        if (daemon->poll == nullptr)
        {
            daemon->startError = "the Avahi event thread could not be made";
            return;
        }

        int error = 0;
        // Without the "no fail" flag, creation fails when no Avahi daemon is running instead of
        // waiting for one to appear.
        daemon->client = avahi_client_new (avahi_threaded_poll_get (daemon->poll), (AvahiClientFlags) 0,
                                           &Daemon::clientStateChanged, daemon.get(), &error);

        if (daemon->client == nullptr)
        {
            daemon->startError = avahi_strerror (error);
            return;
        }

        if (avahi_threaded_poll_start (daemon->poll) < 0)
        {
            daemon->startError = "the Avahi event thread could not be started";
            // The client is freed and cleared so that isRunning reports false; the poll object
            // stays for the destructor to free.
            avahi_client_free (daemon->client);
            daemon->client = nullptr;
        }
    }

    AvahiDnsSd::~AvahiDnsSd()
    {
        if (daemon->poll == nullptr)
            return;

        // Stopping the thread first means that no callback can run during the frees below, which
        // therefore take no lock. The client goes before the poll object, on which its watches are
        // registered. Operations must be released before this point, since release needs the
        // daemon's lock and the Avahi objects end with their client.
        avahi_threaded_poll_stop (daemon->poll);

        if (daemon->client != nullptr)
            avahi_client_free (daemon->client);

        avahi_threaded_poll_free (daemon->poll);
    }

    bool AvahiDnsSd::isRunning() const noexcept
    {
        return daemon->isRunning();
    }

    std::string AvahiDnsSd::getStartError() const
    {
        return daemon->startError;
    }

    //==============================================================================
    DnsSdError AvahiDnsSd::browse (DnsSdOperation** operation, DnsSdFlags, uint32_t interfaceIndex, const char* regType,
                                   const char* domain, DnsSdBrowseReply reply, void* context)
    {
        auto op = std::make_unique<Operation> (Operation::Kind::browse, context);
        // Set before the start, as are the reply functions of the other two kinds, so the
        // operation is complete when its first reply is delivered.
        op->browseReply = reply;
        const auto type = withoutDot (regType);
        const auto inDomain = withoutDot (domain);

        // Capturing by reference is sound because startOperation calls the function before it
        // returns, while type and inDomain still exist.
        return startOperation (*daemon, operation, std::move (op), [&] (Operation& started)
        {
            // AVAHI_PROTO_INET limits browsing to services announced over IPv4. The context is the
            // heap object itself, whose address does not change when ownership later passes to the
            // caller.
            started.browser = avahi_service_browser_new (daemon->client, toAvahiInterface (interfaceIndex), AVAHI_PROTO_INET,
                                                         type.c_str(), domainOrDefault (inDomain), (AvahiLookupFlags) 0,
                                                         &browseFound, &started);
            return started.browser != nullptr;
        });
    }

    DnsSdError AvahiDnsSd::resolve (DnsSdOperation** operation, DnsSdFlags, uint32_t interfaceIndex, const char* name,
                                    const char* regType, const char* domain, DnsSdResolveReply reply, void* context)
    {
        auto op = std::make_unique<Operation> (Operation::Kind::resolve, context);
        op->resolveReply = reply;
        // Only the type and the domain lose a final dot. The service name is a single label in
        // which a dot is ordinary text, so it is passed on unchanged.
        const auto type = withoutDot (regType);
        const auto inDomain = withoutDot (domain);

        // DNS-SD resolves the service record and the TXT record only; the address is queried apart.
        return startOperation (*daemon, operation, std::move (op), [&] (Operation& started)
        {
            started.resolver = avahi_service_resolver_new (daemon->client, toAvahiInterface (interfaceIndex), AVAHI_PROTO_INET,
                                                           name != nullptr ? name : "", type.c_str(),
                                                           domainOrDefault (inDomain), AVAHI_PROTO_INET,
                                                           AVAHI_LOOKUP_NO_ADDRESS, &resolveFound, &started);
            return started.resolver != nullptr;
        });
    }

    DnsSdError AvahiDnsSd::queryRecord (DnsSdOperation** operation, DnsSdFlags, uint32_t interfaceIndex,
                                        const char* fullName, uint16_t recordType, uint16_t recordClass,
                                        DnsSdQueryReply reply, void* context)
    {
        auto op = std::make_unique<Operation> (Operation::Kind::query, context);
        op->queryReply = reply;
        const auto name = withoutDot (fullName);

        return startOperation (*daemon, operation, std::move (op), [&] (Operation& started)
        {
            // Avahi takes the class before the type, the reverse of this method's own parameters;
            // both are 16-bit numbers, so the compiler would not notice a mix-up.
            started.records = avahi_record_browser_new (daemon->client, toAvahiInterface (interfaceIndex), AVAHI_PROTO_INET,
                                                        name.c_str(), recordClass, recordType, (AvahiLookupFlags) 0,
                                                        &recordFound, &started);
            return started.records != nullptr;
        });
    }

    DnsSdError AvahiDnsSd::reconfirmRecord (DnsSdFlags, uint32_t, const char*, uint16_t, uint16_t, uint16_t, const void*)
    {
        // No request is sent and the arguments are ignored, so a caller cannot count on a stale
        // record being checked again.
        return daemon->isRunning() ? dnssdUnsupported : dnssdServiceNotRunning;
    }

    DnsSdError AvahiDnsSd::constructFullName (char* fullName, const char* service, const char* regType, const char* domain)
    {
        // A null domain is allowed and becomes "local". The buffer must hold dnssdMaxDomainName
        // bytes; its size cannot be checked here.
        if (fullName == nullptr || service == nullptr || regType == nullptr)
            return dnssdBadParam;

        // "Amp", "_http._tcp." and a null domain give "Amp._http._tcp.local.": the dot is taken
        // off the type, the parts are joined, and the final dot is added at the end.
        const auto type = withoutDot (regType);
        const auto inDomain = withoutDot (domain);
        fullName[0] = 0;

        // Room is left for the final dot.
        if (avahi_service_name_join (fullName, dnssdMaxDomainName - 1, service, type.c_str(),
                                     inDomain.empty() ? "local" : inDomain.c_str()) < 0)
        {
            fullName[0] = 0;
            return dnssdBadParam;
        }

        std::strcat (fullName, ".");
        return dnssdNoError;
    }

    aud_socket_t AvahiDnsSd::getSocket (DnsSdOperation* operation)
    {
        // The cast gives null for a null pointer or another implementation's operation. A released
        // operation that is still being dispatched has closed its sockets, so it reports none.
        const auto* op = dynamic_cast<Operation*> (operation);
        return op != nullptr && ! op->released ? op->getNearEnd() : AUD_SOCKET_INVALID;
    }

    DnsSdError AvahiDnsSd::processResult (DnsSdOperation* operation)
    {
        auto* op = dynamic_cast<Operation*> (operation);

        if (op == nullptr || op->released)
            return dnssdBadParam;

        // Works on the replies queued so far; later ones bring their own wake-up and wait for the
        // next call. An empty queue is no error.
        const auto replies = op->take();
        op->dispatching = true;

        // Of three replies the first two carry the "more coming" flag and the last does not. The
        // released test is repeated before each one, because a reply function may have released
        // the operation; the replies left over are then dropped.
        for (size_t i = 0; i < replies.size() && ! op->released; ++i)
            op->deliver (replies[i], replies[i].flags | (i + 1 < replies.size() ? (DnsSdFlags) dnssdFlagMoreComing : 0u));

        op->dispatching = false;

        // The deletion that release put off, done now that neither the loop nor a reply function
        // uses the object any more.
        if (op->released)
            delete op;

        return dnssdNoError;
    }

    void AvahiDnsSd::release (DnsSdOperation* operation)
    {
        auto* op = dynamic_cast<Operation*> (operation);

        if (op == nullptr || op->released)
            return;

        {
            // Taking the lock waits for a callback in progress, and once the Avahi object is freed
            // no other can start, so the operation may then be deleted.
            const Daemon::Lock lock (*daemon);
            op->freeAvahiObject();
        }

        // Closed only after Avahi's side has ended; otherwise push could send to a descriptor
        // number already reused for something else.
        op->closeEnds();
        // Ends the loop in processResult and makes a further release from the same reply function
        // do nothing.
        op->released = true;

        // A reply releasing its own operation: processResult frees it when the reply returns.
        if (! op->dispatching)
            delete op;
    }
}
