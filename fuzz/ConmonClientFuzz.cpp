// What the local ConMon server sends the client: a run of messages, each as
// long as its own length word says (cut to what is left), processed by a
// client whose Connect is outstanding and that has asked for a few things,
// so that responses, the Connect response and every event reach their paths.
// The first byte picks the domain: ad hoc, managed or undetermined.

#include "support/FuzzSupport.h"

#include "dante_api/AudEnv.h"
#include "dante_api/AudSockets.h"
#include "dante_api/ConmonClient.h"
#include "dante_api/ConmonClientLocal.h"

#include <cstring>
#include <vector>

namespace
{
    volatile uint32_t sink = 0;

    aud_env_t* env = nullptr;
    aud_socket_t server = AUD_SOCKET_INVALID;
    aud_sockaddr_t serverAddress {};
    aud_id_t identity {};

    void use (uint32_t value)
    {
        sink = sink + value;
    }

    void drainServer()
    {
        uint8_t buffer[8192];

        for (;;)
        {
            size_t length = sizeof (buffer);

            if (aud_socket_recv (server, buffer, &length) != AUD_SUCCESS)
                break;
        }
    }

    void onMonitoring (conmon_client_t* client, uint16_t channelType, bool remote, const uint8_t* message, size_t length)
    {
        conmon_instance_id_t sender {};
        conmon_message_get_source_id (message, length, &sender);

        if (const char* name = conmon_client_device_name_for_id (client, &sender))
            use ((uint32_t) std::strlen (name));

        if (length > 0)
            use (message[length - 1]);

        use (channelType + (remote ? 1u : 0u) + conmon_client_get_current_domain_tag (client));
    }

    void onDevices (conmon_client_t*, size_t count, const conmon_device_t* const* devices)
    {
        for (size_t i = 0; i < count; ++i)
            use ((uint32_t) std::strlen (devices[i]->name) + devices[i]->status);
    }

    void onComplete (conmon_client_t* client, conmon_client_request_id_t, aud_error_t result)
    {
        use ((uint32_t) result);

        if (const char* name = conmon_client_get_server_name (client))
            use ((uint32_t) std::strlen (name));
    }

    const dapi_domain_provider_callbacks_t callbacks = []
    {
        dapi_domain_provider_callbacks_t c {};
        c.getMode = [] (void*) { return 2; };
        c.getDomain = [] (void*, aud_id_t* out, uint32_t* status)
        {
            *out = identity;
            *status = 0;
        };
        return c;
    }();
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    aud_env_new (AUD_ENV_CREATE_LOOP, &env);

    // A loopback socket standing in for the server, so that the client's requests go somewhere.
    aud_sockaddr_t any {};
    aud_sockaddr_from_text (&any, AUD_AF_INET, "127.0.0.1", 0);
    aud_socket_open (&server, AUD_AF_INET);
    aud_socket_bind (server, &any);
    aud_socket_set_nonblocking (server, 0);
    aud_socket_get_local_name (server, &serverAddress);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536 || env == nullptr)
        return 0;

    const uint8_t domain = data[0] % 3;
    std::memset (identity.bytes, domain == 0 ? 0xFF : domain == 1 ? 0x42 : 0x00, sizeof (identity.bytes));
    ++data;
    --size;

    dapi_domain_provider_t* provider = nullptr;

    if (dapi_domain_provider_new (&callbacks, nullptr, 1, &provider) != AUD_SUCCESS)
        return 0;

    conmon_client_config_t config {};
    conmon_client_config_init (&config, "Tavrin Dante Console");
    config.server_address = serverAddress;
    conmon_client_t* client = nullptr;

    if (conmon_client_new_in (env, provider, &config, &client) == AUD_SUCCESS)
    {
        conmon_client_set_devices_changed_callback (client, onDevices);
        conmon_client_connect (client, onComplete, nullptr);
        conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_CONTROL, true, onMonitoring);
        conmon_client_register_monitoring_messages (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS, true, onMonitoring);
        conmon_client_subscribe_global (client, onComplete, nullptr, CONMON_CHANNEL_TYPE_STATUS);

        while (size > 0)
        {
            uint16_t declared = 0;

            if (size >= 4)
                std::memcpy (&declared, data + 2, sizeof (declared));

            const size_t length = declared >= 1 && declared <= size ? declared : size;

            // An exact copy, so that a read one byte past the message is caught.
            const std::vector<uint8_t> message (data, data + length);
            conmon_client_process_local_message (client, message.data(), message.size());
            data += length;
            size -= length;
        }

        conmon_client_delete (client);
    }

    dapi_domain_provider_delete (provider);
    drainServer();
    return 0;
}
