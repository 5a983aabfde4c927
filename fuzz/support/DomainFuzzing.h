#pragma once

#include "support/FuzzSupport.h"

#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DapiDomainDispatcher.h"
#include "dante_api/DapiDomainWatchers.h"
#include "dante_api/DmsgCodec.h"
#include "dante_api/DrDevice.h"

#include <cstring>
#include <memory>

namespace FuzzSupport
{
    /** The managed domain's identity most targets use: bytes counting up from 0x42. */
    inline aud_id_t steppedDomainIdentity()
    {
        aud_id_t id {};

        for (size_t i = 0; i < sizeof (id.bytes); ++i)
            id.bytes[i] = (uint8_t) (0x42 + i);

        return id;
    }

    /** Provider callbacks of a connected managed domain whose identity is what identity answers;
        sends go nowhere and the provider's context is its dispatcher. */
    template <aud_id_t (*identity)()>
    const dapi_domain_provider_callbacks_t& managedDomainCallbacks()
    {
        struct Callbacks
        {
            static int getMode (void*) { return 2; }

            static void getDomain (void*, aud_id_t* id, uint32_t* status)
            {
                *id = identity();
                *status = 0;
            }

            static uint32_t getConnectionState (void*) { return 2; }
            static void* getDispatcher (void* context) { return context; }
            static aud_error_t send (void*, uint16_t, const void*) { return AUD_SUCCESS; }
        };

        static const dapi_domain_provider_callbacks_t callbacks { &Callbacks::getMode, &Callbacks::getDomain,
                                                                  &Callbacks::getConnectionState,
                                                                  &Callbacks::getDispatcher, &Callbacks::send };
        return callbacks;
    }

    /** Takes up to eight messages from the input (each a 16-bit big-endian length, then the packet),
        opens each as a domain packet for the watcher and hands it to handle; a message that does
        not open is skipped. */
    template <typename Handle>
    void deliverDomainMessages (InputReader& input, uint16_t watcherId, Handle handle)
    {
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
            packet.watcherId = watcherId;
            handle (packet);
        }
    }

    /** A routing device set without a domain provider, made once per process. With no event loop
        and no socket, sends fail and closed devices are freed at once. */
    struct RoutingDeviceSet
    {
        aud_env_t* env = nullptr;
        dr_devices_t* devices = nullptr;

        RoutingDeviceSet()
        {
            aud_env_new (0, &env);
            dr_devices_new_common (env, nullptr, &devices);
        }

        static RoutingDeviceSet& get()
        {
            static RoutingDeviceSet set;
            return set;
        }
    };
}
