// Device subscriptions as the domain manager answers them: each input is a
// run of messages (a 16-bit big-endian length, then the packet) handed in
// turn to a domain request client that holds the browse's subscription,
// whose updates go into a device tree. Device updates (0x200B requests) are
// answered, subscribe responses (0x2009) close or feed the subscription.

#include "support/FuzzSupport.h"

#include "dante_api/AudErrors.h"
#include "dante_api/DbDomainBrowse.h"

#include <cstring>
#include <memory>

namespace
{
    aud_id_t managedIdentity()
    {
        aud_id_t id {};

        for (size_t i = 0; i < sizeof (id.bytes); ++i)
            id.bytes[i] = (uint8_t) (0x42 + i);

        return id;
    }

    int getMode (void*) { return 2; }

    void getDomain (void*, aud_id_t* identity, uint32_t* status)
    {
        *identity = managedIdentity();
        *status = 0;
    }

    uint32_t getConnectionState (void*) { return 2; }
    void* getDispatcher (void* context) { return context; }
    aud_error_t send (void*, uint16_t, const void*) { return AUD_SUCCESS; }

    size_t touch (const char* text) { return text != nullptr ? std::strlen (text) : 0; }

    struct Session
    {
        db_domain_client_t* client = nullptr;
    };

    void onMessage (dapi_domain_watcher_t* watcher, const void* message)
    {
        auto* session = static_cast<Session*> (dapi_domain_watcher_get_context (watcher));
        db_domain_client_handle_message (session->client, static_cast<const dapi_domain_packet_t*> (message));
    }

    void walk (const db_tree_t& tree)
    {
        for (const auto* device : tree.devices)
        {
            touch (device->name);
            touch (device->host);
            touch (device->media.txt.routerInfo);
        }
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

    static const dapi_domain_provider_callbacks_t callbacks { &getMode, &getDomain, &getConnectionState,
                                                              &getDispatcher, &send };
    int dispatcherTag = 0;
    dapi_domain_provider_t* provider = nullptr;

    if (dapi_domain_provider_new (&callbacks, &dispatcherTag, 1, &provider) != 0)
        return 0;

    const aud_id_t identity = managedIdentity();
    Session session;
    db_domain_client_t*& client = session.client;
    db_tree_t* tree = nullptr;
    db_domain_browse_t* browse = nullptr;
    auto* watcher = dapi_domain_watcher_new (provider, &session, nullptr, &onMessage);

    if (watcher != nullptr && db_domain_client_new (nullptr, watcher, &client) == 0
        && db_tree_new (nullptr, DB_TYPE_ALL, &tree) == 0
        && db_domain_browse_new (nullptr, tree, client, watcher, &identity, &browse) == 0)
    {
        db_domain_browse_start (browse);

        FuzzSupport::InputReader input (data, size);

        for (int i = 0; i < 8 && ! input.isEmpty(); ++i)
        {
            const size_t length = ((size_t) input.takeByte() << 8) | input.takeByte();
            size_t taken = 0;
            const auto* bytes = input.take (length, taken);

            if (taken == 0)
                continue;

            // A copy exactly as long as the message, so that a read past it shows.
            const auto message = std::make_unique<uint8_t[]> (taken);
            std::memcpy (message.get(), bytes, taken);

            dapi_domain_packet_t packet {};

            if (dmsg_packet_open (&packet.packet, message.get(), taken) != 0)
                continue;

            dmsg_options_read (&packet.packet, &packet.options);
            packet.data = message.get();
            packet.length = taken;
            packet.watcherId = dapi_domain_watcher_get_id (watcher);
            dapi_domain_watcher_deliver_message (watcher, &packet);
            walk (*tree);
        }
    }

    db_domain_browse_delete (browse);
    db_domain_client_delete (client);
    db_tree_delete (tree);
    dapi_domain_watcher_delete (watcher);
    dapi_domain_provider_delete (provider);
    return 0;
}
