// Domain messages for a routing device set in a managed domain: each input
// is a first byte of choices, then a run of messages (a 16-bit big-endian
// length, then the packet) handed in turn to the set's domain message
// handler. A device is open by name with its lookup outstanding; with bit 0
// of the first byte it is domain-routed and a ping waits for its answer, so
// that routing replies (0x2004) reach the request lookup and the dispatcher,
// and lookup answers (0x2009, 0x200B) reach the device's resolution.

#include "support/DomainFuzzing.h"

#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DrDevice.h"
#include "dante_api/DrDomainClient.h"

#include <cstring>
#include <memory>

namespace
{
    void onComplete (dr_device_t*, dr_request_t*, aud_error_t) {}
    void onChanged (dr_device_t*, uint32_t) {}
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
    aud_env_t* env = nullptr;
    dr_devices_t* devices = nullptr;

    // No event loop: closed devices are freed at once.
    if (dapi_domain_provider_new (&callbacks, &dispatcherTag, 1, &provider) != 0 || aud_env_new (0, &env) != 0
         || dr_devices_new_common (env, provider, &devices) != 0)
    {
        aud_env_delete (env);
        dapi_domain_provider_delete (provider);
        return 0;
    }

    FuzzSupport::InputReader input (data, size);
    const auto choice = input.takeByte();
    dr_device_t* device = nullptr;

    if (dr_device_open (devices, "fuzz-device", &device) == 0)
    {
        dr_device_set_changed_callback (device, onChanged);

        if ((choice & 1) != 0)
        {
            device->domainRouted = true;
            dr_device_set_state (device, DR_DEVICE_STATE_RESOLVED, 0, nullptr);
            dr_request_t* request = nullptr;
            dr_device_ping (device, onComplete, &request);
        }
    }

    const auto watcherId = dapi_domain_watcher_get_id (devices->watcher);

    FuzzSupport::deliverDomainMessages (input, watcherId, [&] (dapi_domain_packet_t& packet)
    {
        dr_domain_client_on_message (devices, &packet);
    });

    if (device != nullptr)
        dr_device_close (device);

    dr_devices_delete (devices);
    aud_env_delete (env);
    dapi_domain_provider_delete (provider);
    return 0;
}
