/*
 * Keeps the registered manager in one atomic pointer, without owning it, so that swapping and
 * reading need no separate lock.
 */
#include "proxies/DeviceProxyReferenceRole.h"

#include <atomic>

namespace
{
    std::atomic<DeviceProxyReferenceRole*> registered { nullptr };
}

DeviceProxyReferenceRole* DeviceProxyReferenceRole::setInstance (DeviceProxyReferenceRole* manager) noexcept
{
    return registered.exchange (manager);
}

DeviceProxyReferenceRole* DeviceProxyReferenceRole::getInstance() noexcept
{
    return registered.load();
}
