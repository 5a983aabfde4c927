/*
 * Holds one process-wide registry pointer, never deleted here, that setInstance swaps and
 * getInstance reads; it starts null.
 */
#include "containers/DiscoveredDevice.h"

#include <atomic>

namespace
{
    std::atomic<DiscoveredDeviceRegistry*> registeredRegistry { nullptr };
}

DiscoveredDeviceRegistry* DiscoveredDeviceRegistry::setInstance (DiscoveredDeviceRegistry* registry) noexcept
{
    // Swapping in one atomic step means that of two racing callers, the later gets back the
    // earlier one's registry.
    return registeredRegistry.exchange (registry);
}

DiscoveredDeviceRegistry* DiscoveredDeviceRegistry::getInstance() noexcept
{
    return registeredRegistry.load();
}
