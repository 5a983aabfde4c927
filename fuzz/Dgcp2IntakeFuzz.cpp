// Datagrams arriving at a CMM client's dgcp2 client: the size and length
// checks, the keep-alive bookkeeping, the matching of responses to the one
// request slot, and the CMM handling of connect and SET CONFIG answers and of
// interface-list and system-record events. The first input byte picks the
// dgcp2 state, which request is outstanding and whether it takes the
// datagram's sequence number; the rest is cut into datagrams, each preceded
// by a size byte.

#include "support/FuzzSupport.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudEnv.h"
#include "dante_api/CmmClient.h"

#include <vector>

namespace
{
    struct World
    {
        aud_env_t* env = nullptr;
        dapi_domain_provider_t* provider = nullptr;
        cmm_client_t* client = nullptr;

        World()
        {
            static const dapi_domain_provider_callbacks_t callbacks { [] (void*) { return 2; }, nullptr, nullptr,
                                                                      nullptr, nullptr };
            aud_env_new (AUD_ENV_CREATE_LOOP, &env);
            dapi_domain_provider_new (&callbacks, nullptr, 1, &provider);
            client = cmm_client_new_common (env, provider);

            if (client != nullptr)
            {
                const aud_timeval_t interval { 10, 0 }, timeout { 31, 0 };
                dgcp2_client_set_keepalives (client->dgcp2, CMM_PROTOCOL, &interval, &timeout);
                cmm_client_set_event_callback (client, [] (cmm_client_t*, const cmm_client_event_t*) {});
            }
        }
    };

    World& getWorld()
    {
        static World world;
        return world;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& world = getWorld();
    auto* client = world.client;

    if (client == nullptr)
        return 0;

    FuzzSupport::InputReader input (data, size);
    const auto choice = input.takeByte();
    auto* dgcp2 = client->dgcp2;
    dgcp2->state = choice & 3;

    while (! input.isEmpty())
    {
        size_t taken = 0;
        const auto* bytes = input.take (input.takeSize (16), taken);

        // A copy of exactly the datagram, so that any read past it is caught.
        const std::vector<uint8_t> datagram (bytes, bytes + taken);

        if ((choice & 4) != 0 && client->outstanding == nullptr)
        {
            dgcp2_request_t* request = nullptr;

            if (dgcp2_client_acquire_request (dgcp2, &request) == 0)
            {
                aud_write_be16 (request->message + 6, (choice & 8) != 0 ? CMM_OPCODE_SET_CONFIG : CMM_OPCODE_CONNECT);
                aud_write_be16_at_4 (request->message, (choice & 16) != 0 && taken >= 6 ? aud_read_be16 (datagram.data() + 4)
                                                                                       : 7);
                client->outstanding = request;
            }
        }

        dgcp2_client_process_message (dgcp2, datagram.data(), datagram.size(), nullptr);
    }

    // Leave the client as the next input expects to find it.
    if (client->outstanding != nullptr)
        dgcp2_client_release_request (dgcp2, client->outstanding);

    client->outstanding = nullptr;
    return 0;
}
