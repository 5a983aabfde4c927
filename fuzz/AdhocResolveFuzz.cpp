// Adverts as DNS-SD hands them to the ad-hoc browse: each input is a run of
// records (service type, add or remove, port, advert name, TXT record) that a
// scripted DNS-SD library delivers as a browse reply and, for additions, as
// the reply to the resolve it starts; the TXT records are read into the
// device tree (channel ids, rates and encodings, versions, ids).

#include "support/FuzzSupport.h"

#include "dante_api/AudErrors.h"
#include "dante_api/DbAdhocBrowse.h"

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Drives the ad-hoc browse through a scripted adapter that stands in for the DNS-SD library,
    // with a new adapter, tree and browse for each input. The fuzz target writes one record into
    // the adapter's public fields, then reports the socket of a browse operation as ready, and the
    // adapter answers from those fields. If that reply starts a resolve, a second pass on the
    // newest operation delivers the port and TXT record of the same record. The labels left in the
    // tree are read at the end, before browse and tree are deleted.
    constexpr uint32_t networkInterface = 7;

    /** Operations that answer processResult with the reply the target set, once. */
    class ScriptedDnsSd final : public dante_api::DnsSdAdapter
    {
    public:
        // Serves both kinds of request: resolve tells which of the two reply pointers is set, and
        // the other stays null.
        struct Operation final : public dante_api::DnsSdOperation
        {
            aud_socket_t socket = 0;
            bool resolve = false;
            std::string regType;
            dante_api::DnsSdBrowseReply browseReply = nullptr;
            dante_api::DnsSdResolveReply resolveReply = nullptr;
            void* context = nullptr;
        };

        // Installs itself and keeps the adapter it replaces, which the destructor puts back.
        // Instances must therefore end in the reverse order of their creation.
        ScriptedDnsSd() : previous (dante_api::setDnsSdAdapter (this)) {}
        ~ScriptedDnsSd() override { dante_api::setDnsSdAdapter (previous); }

        // Only notes the request. No reply is made from here; it waits until processResult is
        // called for this operation.
        dante_api::DnsSdError browse (dante_api::DnsSdOperation** operation, dante_api::DnsSdFlags, uint32_t,
                                      const char* regType, const char*, dante_api::DnsSdBrowseReply reply,
                                      void* context) override
        {
            auto& op = add (operation);
            op.regType = regType;
            op.browseReply = reply;
            op.context = context;
            return dante_api::dnssdNoError;
        }

        dante_api::DnsSdError resolve (dante_api::DnsSdOperation** operation, dante_api::DnsSdFlags, uint32_t,
                                       const char*, const char* regType, const char*,
                                       dante_api::DnsSdResolveReply reply, void* context) override
        {
            auto& op = add (operation);
            op.resolve = true;
            op.regType = regType;
            op.resolveReply = reply;
            op.context = context;
            return dante_api::dnssdNoError;
        }

        // Refuses the query and leaves the operation pointer unwritten, so a caller has nothing to
        // release.
        dante_api::DnsSdError queryRecord (dante_api::DnsSdOperation**, dante_api::DnsSdFlags, uint32_t, const char*,
                                           uint16_t, uint16_t, dante_api::DnsSdQueryReply, void*) override
        {
            return dante_api::dnssdUnknown;
        }

        dante_api::DnsSdError reconfirmRecord (dante_api::DnsSdFlags, uint32_t, const char*, uint16_t, uint16_t,
                                               uint16_t, const void*) override
        {
            return dante_api::dnssdNoError;
        }

        dante_api::DnsSdError constructFullName (char* fullName, const char*, const char*, const char*) override
        {
            fullName[0] = 0;
            return dante_api::dnssdNoError;
        }

        aud_socket_t getSocket (dante_api::DnsSdOperation* operation) override
        {
            return static_cast<Operation*> (operation)->socket;
        }

        // Replies from inside the call. A browse reply may start a resolve and so grow the
        // operations vector, but op stays valid because the vector holds pointers and the
        // operations themselves do not move.
        dante_api::DnsSdError processResult (dante_api::DnsSdOperation* operation) override
        {
            auto* op = static_cast<Operation*> (operation);

            // DNS-SD passes the port in network byte order, hence htons: 8080 (0x1F90) goes out as
            // the bytes 1F 90. A browse reply without the add flag means that the advert was
            // removed.
            if (op->resolve)
                op->resolveReply (op, 0, networkInterface, 0, "full", host.c_str(), htons (port),
                                  (uint16_t) txt.size(), txt.data(), op->context);
            else
                op->browseReply (op, added ? dante_api::dnssdFlagAdd : 0u, networkInterface, 0, name.c_str(),
                                 op->regType.c_str(), "local.", op->context);

            return dante_api::dnssdNoError;
        }

        // Marks the operation as closed but keeps it in the list until the adapter ends. Erasing
        // it would shift the positions by which the target finds its browse operations.
        void release (dante_api::DnsSdOperation* operation) override
        {
            for (auto& op : operations)
                if (op.get() == operation)
                    op->socket = AUD_SOCKET_INVALID;
        }

        std::vector<std::unique_ptr<Operation>> operations;
        std::string name, host = "amp.local.";
        bool added = true;
        uint16_t port = 0;
        std::vector<uint8_t> txt;

    private:
        Operation& add (dante_api::DnsSdOperation** operation)
        {
            operations.push_back (std::make_unique<Operation>());
            // The size already counts the new entry, so the first operation gets 101 and the next
            // 102. Entries are not erased, so no number comes back within one input.
            operations.back()->socket = (aud_socket_t) (100 + operations.size());
            *operation = operations.back().get();
            return *operations.back();
        }

        dante_api::DnsSdAdapter* previous;
    };

    // Reports a single socket as ready, so that the reply of one chosen operation is delivered at
    // a time. The next time-out is required by the call and ignored here.
    void pass (db_adhoc_browse_t* browse, aud_socket_t socket)
    {
        std::vector<aud_socket_t> ready { socket };
        aud_timeval_t next {};
        db_adhoc_browse_process_fdset (browse, ready, &next);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;

    // Must be in place before the browse starts, and outlives it: the deletes at the end run
    // before this destructor restores the previous adapter.
    ScriptedDnsSd dns;
    db_tree_t* tree = nullptr;
    db_adhoc_browse_t* browse = nullptr;
    aud_env_t env {};

    if (db_tree_new (&env, DB_TYPE_ALL, &tree) != AUD_SUCCESS)
        return 0;

    db_browse_config_t config;
    db_browse_config_init (&config);
    // The same index that the scripted replies carry.
    config.interfaceIndexes[0] = networkInterface;

    if (db_adhoc_browse_new (&env, DB_TYPE_ALL & ~DB_TYPE_AES67_DEVICE, tree, &browse) == AUD_SUCCESS
        && db_adhoc_browse_start_config (browse, &config) == AUD_SUCCESS)
    {
        FuzzSupport::InputReader input (data, size);

        for (int i = 0; i < 8 && ! input.isEmpty(); ++i)
        {
            const uint8_t kind = input.takeByte();
            // Relies on the start having opened the browse operations first, in the leading slots;
            // at() throws if the slot does not exist. The same byte's top bit marks a removal, so
            // 0x80 removes and 0x00 adds.
            auto* browseOp = dns.operations.at ((size_t) (kind % DB_ADHOC_NUM_DNSSD_TYPES)).get();
            dns.added = (kind & 0x80) == 0;
            dns.port = (uint16_t) ((input.takeByte() << 8) | input.takeByte());

            size_t taken = 0;
            const auto* nameBytes = input.take (input.takeSize (16), taken);
            dns.name.assign (reinterpret_cast<const char*> (nameBytes), taken);
            // The bytes a, b, 0, c, d become the name "ab". The TXT record below keeps its zeros,
            // since it travels with a length.
            dns.name = dns.name.c_str();        // as a C text from the library would end
            const auto* txtBytes = input.take (input.takeSize (16), taken);
            dns.txt.assign (txtBytes, txtBytes + taken);

            const auto before = dns.operations.size();
            pass (browse, browseOp->socket);

            // A longer list means that the browse reply started a resolve, which is then the last
            // entry. Without this second pass its port and TXT record would not be delivered.
            if (dns.operations.size() > before)
                pass (browse, dns.operations.back()->socket);
        }

        // Reads each label to its end, so that a sanitizer build reports a name that is
        // unterminated or already freed.
        for (const auto* device : tree->devices)
            for (const auto* channel : device->channels)
                for (const auto* label : channel->labels)
                    (void) std::strlen (label->name);
    }

    // The browse was given the tree when it was created, so it goes first.
    db_adhoc_browse_delete (browse);
    db_tree_delete (tree);
    return 0;
}
