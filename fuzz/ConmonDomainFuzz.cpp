// What the domain manager sends a ConMon client in a managed domain: each
// input is a run of messages (a 16-bit big-endian length, then the packet)
// handed in turn to the client's domain path, with a subscription, a
// monitoring registration and a control message outstanding (sequence
// numbers 1 to 3) and handlers registered, so that responses and relayed
// monitoring messages reach their readers.

#include "support/DomainFuzzing.h"

#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/ConmonClientDomain.h"
#include "dante_api/ConmonStatusBodies.h"

#include <cstring>
#include <memory>

namespace
{
    // Volatile, so the compiler has to carry out each store and cannot drop the reads whose
    // results are folded in here.
    volatile uint32_t sink = 0;

    void use (uint32_t value)
    {
        sink = sink + value;
    }

    // The same fixed bytes on every call, so the identity does not vary between runs of one input.
    aud_id_t managedIdentity()
    {
        aud_id_t id {};
        std::memset (id.bytes, 0x42, sizeof (id.bytes));
        return id;
    }

    // Reads what a real listener would: the sender's id, the name found for it, and the end of the
    // message. Both registrations below share it, and channelType tells them apart.
    void onMonitoring (conmon_client_t* client, uint16_t channelType, bool remote, const uint8_t* message, size_t length)
    {
        conmon_instance_id_t sender {};
        conmon_message_get_source_id (message, length, &sender);

        // The lookup may give null; otherwise strlen walks the name up to its terminator.
        if (const char* name = conmon_client_device_name_for_id (client, &sender))
            use ((uint32_t) std::strlen (name));

        // Touching the last byte exercises the whole claimed length. With length 0 the index would
        // wrap round to the largest size_t, hence the test.
        if (length > 0)
            use (message[length - 1]);

        use (channelType + (remote ? 1u : 0u));
    }

    void onComplete (conmon_client_t*, conmon_client_request_id_t, aud_error_t result)
    {
        use ((uint32_t) result);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

// Builds and deletes its own environment, provider and client for each input, so no client state
// carries over to the next.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;

    const auto& callbacks = FuzzSupport::managedDomainCallbacks<managedIdentity>();
    int dispatcherTag = 0;
    dapi_domain_provider_t* provider = nullptr;
    aud_env_t* env = nullptr;

    // The test stops at the first failure: if the provider is refused, env is still null when both
    // deletes run.
    if (dapi_domain_provider_new (&callbacks, &dispatcherTag, 1, &provider) != 0 || aud_env_new (0, &env) != 0)
    {
        aud_env_delete (env);
        dapi_domain_provider_delete (provider);
        return 0;
    }

    conmon_client_config_t config {};
    conmon_client_config_init (&config, "Tavrin Dante Console");
    aud_sockaddr_from_text (&config.server_address, AUD_AF_INET, "127.0.0.1", CONMON_DEFAULT_SERVER_PORT);
    conmon_client_t* client = nullptr;

    // Requests are made only once the client exists and its pre-connect step has succeeded;
    // otherwise control drops to the deletes below.
    if (conmon_client_new_in (env, provider, &config, &client) == 0 && conmon_client_pre_connect (client) == 0)
    {
        const uint8_t body[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        conmon_client_subscribe (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS, "amp-1");
        conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS, true,
                                                    onMonitoring);
        conmon_client_send_control_message (client, onComplete, nullptr, "amp-1", 0xFFFF, CONMON_VENDOR_ID_AUDINATE,
                                            body, sizeof (body), nullptr);
        conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_BROADCAST, true,
                                                    onMonitoring);

        FuzzSupport::InputReader input (data, size);
        const auto watcherId = dapi_domain_watcher_get_id (client->watcher);

        FuzzSupport::deliverDomainMessages (input, watcherId, [&] (dapi_domain_packet_t& packet)
        {
            conmon_client_domain_handle_message (client->domain, &packet);
        });
    }

    // Reverse order of creation: the client was built on env and provider, so it goes first. This
    // is also reached when its creation failed.
    conmon_client_delete (client);
    aud_env_delete (env);
    dapi_domain_provider_delete (provider);
    return 0;
}
