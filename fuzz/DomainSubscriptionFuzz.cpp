// Device subscriptions as the domain manager answers them: each input is a
// run of messages (a 16-bit big-endian length, then the packet) handed in
// turn to a domain request client that holds the browse's subscription,
// whose updates go into a device tree. Device updates (0x200B requests) are
// answered, subscribe responses (0x2009) close or feed the subscription.

#include "support/DomainFuzzing.h"

#include "dante_api/AudErrors.h"
#include "dante_api/DbDomainBrowse.h"

#include <cstring>
#include <memory>

namespace
{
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

    const auto& callbacks = FuzzSupport::managedDomainCallbacks<FuzzSupport::steppedDomainIdentity>();
    int dispatcherTag = 0;
    dapi_domain_provider_t* provider = nullptr;

    if (dapi_domain_provider_new (&callbacks, &dispatcherTag, 1, &provider) != 0)
        return 0;

    const aud_id_t identity = FuzzSupport::steppedDomainIdentity();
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
        const auto watcherId = dapi_domain_watcher_get_id (watcher);

        FuzzSupport::deliverDomainMessages (input, watcherId, [&] (dapi_domain_packet_t& packet)
        {
            dapi_domain_watcher_deliver_message (watcher, &packet);
            walk (*tree);
        });
    }

    db_domain_browse_delete (browse);
    db_domain_client_delete (client);
    db_tree_delete (tree);
    dapi_domain_watcher_delete (watcher);
    dapi_domain_provider_delete (provider);
    return 0;
}
