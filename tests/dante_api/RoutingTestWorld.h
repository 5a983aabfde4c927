/*
 * Builds and takes down the surroundings of a routing device set, and records what the set calls
 * back. The constructor creates environment, runtime, domain provider and device set in that
 * order, each built on the earlier ones, and the destructor undoes them in reverse. The provider's
 * callbacks read the world's public fields at the time of the call, so a test steers the set by
 * changing those fields and then turning the loop. The recorder gathers callbacks through static
 * functions that find the live object by a shared pointer.
 */
#pragma once

#include "dante_api/AudErrors.h"

#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "FakeHostInterfaces.h"

#include "dante_api/DapiRuntime.h"
#include "dante_api/DrDevice.h"

#include <net/if.h>
#include <arpa/inet.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

/**
    A routing device set in an environment of its own, for the routing tests:
    a recording logger, an event loop driven by a runtime, a domain provider
    whose identity and manager connection the test scripts, and a host with a
    loopback interface (index 1, 127.0.0.1) and an Ethernet one (index 2,
    10.20.30.40).

    Devices still open at the end are closed before the set is deleted. One
    thread.
*/
class RoutingTestWorld
{
public:
    static constexpr uint32_t loopbackIndex = 1;
    static constexpr uint32_t ethernetIndex = 2;

    explicit RoutingTestWorld (aud_id_t startIdentity = aud_id_adhoc())
        : identity (startIdentity)
    {
        addAdapter ("lo", loopbackIndex, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, "127.0.0.1");
        addAdapter ("eth0", ethernetIndex, IFF_UP | IFF_RUNNING | IFF_MULTICAST, "10.20.30.40");

        aud_env_new (AUD_ENV_CREATE_LOOP, &env);
        env->log = log.get();
        dapi_runtime_new (env, &runtime);

        /* The lambdas capture nothing, because they have to convert to plain function pointers.
           Their state comes through the context argument, which is the world itself. */
        static const dapi_domain_provider_callbacks_t callbacks {
            [] (void*) { return 2; },
            [] (void* context, aud_id_t* id, uint32_t* status)
            {
                *id = static_cast<RoutingTestWorld*> (context)->identity;
                *status = 0;
            },
            [] (void* context) { return static_cast<RoutingTestWorld*> (context)->connection; },
            [] (void*) -> void* { return nullptr; },
            [] (void*, uint16_t, const void*) -> aud_error_t { return AUD_ERR_NOTCONN; }
        };

        dapi_domain_provider_new (&callbacks, this, 1, &provider);
        /* The result is kept instead of checked, so that a test can also examine a set that could
           not be created. */
        created = dr_devices_new_common (env, provider, &devices);
    }

    ~RoutingTestWorld()
    {
        if (devices != nullptr)
        {
            /* Closing a device has to take it off the list, since the loop ends only when the head
               is null. */
            while (devices->devices.head != nullptr)
                dr_device_close (static_cast<dr_device_t*> (devices->devices.head->data));

            dr_devices_delete (devices);
        }

        dapi_domain_provider_delete (provider);
        dapi_runtime_delete (runtime);
        /* The logger belongs to this object, not to the environment, so it is detached before the
           environment is deleted. */
        env->log = nullptr;
        aud_env_delete (env);
    }

    /** Changes the provider's domain and tells the watchers. */
    void changeDomain (aud_id_t newIdentity)
    {
        /* The identity is stored first, so that a watcher asking the provider during the
           notification gets the new one. */
        identity = newIdentity;
        dapi_domain_provider_domain_changed (provider);
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000)
    {
        return DanteLoopPump::until (runtime, condition, timeoutMilliseconds);
    }

    /** A few turns of the loop, for what should not happen. */
    void pumpFor (int turns = 4)
    {
        for (int i = 0; i < turns; ++i)
            DanteLoopPump::turn (runtime, 20);
    }

    bool logged (const std::string& text) const
    {
        return std::any_of (log.lines.begin(), log.lines.end(),
                            [&] (const DanteApiTest::LoggedLine& line) { return line.text.find (text) != std::string::npos; });
    }

    uint32_t numOpenDevices() const { return devices != nullptr ? devices->devices.count : 0; }

    static aud_id_t managedIdentity()
    {
        aud_id_t id {};
        id.bytes[0] = 0x42;
        id.bytes[15] = 0x17;
        return id;
    }

    static aud_id_t unknownIdentity() { return aud_id_t {}; }

    DanteApiTest::LogRecorder log;
    FakeHostInterfaces host { "/nonexistent/routing-test-host" };
    aud_id_t identity;
    uint32_t connection = 1;
    aud_env_t* env = nullptr;
    dapi_runtime_t* runtime = nullptr;
    dapi_domain_provider_t* provider = nullptr;
    dr_devices_t* devices = nullptr;
    aud_error_t created = AUD_ERR_SYSTEM;

private:
    void addAdapter (const std::string& name, uint32_t index, unsigned int flags, const char* address)
    {
        dante_api::HostAdapter adapter;
        adapter.name = name;
        adapter.index = index;
        adapter.flags = flags;
        adapter.hasAddress = true;
        inet_pton (AF_INET, address, &adapter.address);
        adapter.prefixLength = 8;
        host.adapters.push_back (adapter);
    }

    /* The provider holds this object's address as its context, so a copy would leave it pointing
       at the wrong world. */
    RoutingTestWorld (const RoutingTestWorld&) = delete;
    RoutingTestWorld& operator= (const RoutingTestWorld&) = delete;
};

/** Records a device's change callbacks and request completions. */
struct RoutingTestRecorder
{
    struct Completion
    {
        dr_device_t* device;
        dr_request_t* request;
        aud_error_t result;
    };

    std::vector<Completion> completions;
    std::vector<uint32_t> changes;
    std::function<void (dr_device_t*, dr_request_t*, aud_error_t)> onCompletion;

    /* Holds the recorder that gets the callbacks. Use one at a time: a newer one takes over, and
       the destruction of either leaves none. */
    static RoutingTestRecorder*& current()
    {
        static RoutingTestRecorder* recorder = nullptr;
        return recorder;
    }

    RoutingTestRecorder() { current() = this; }
    ~RoutingTestRecorder() { current() = nullptr; }

    static void complete (dr_device_t* device, dr_request_t* request, aud_error_t result)
    {
        if (auto* self = current())
        {
            /* The completion is stored before the test's own hook runs, so the hook already finds
               it in the list. */
            self->completions.push_back ({ device, request, result });

            if (self->onCompletion)
                self->onCompletion (device, request, result);
        }
    }

    /* The device is not stored, so the flags of several devices end up in one list, in the order
       of the calls. */
    static void changed (dr_device_t*, uint32_t flags)
    {
        if (auto* self = current())
            self->changes.push_back (flags);
    }
};
