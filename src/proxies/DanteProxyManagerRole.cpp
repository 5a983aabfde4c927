/*
 * Keeps one process-wide atomic pointer, swapped by setInstance and read by getInstance, without
 * owning the manager behind it.
 */
#include "proxies/DanteProxyManagerRole.h"

#include <atomic>

namespace
{
    std::atomic<DanteProxyManagerRole*> registered { nullptr };
}

DanteProxyManagerRole* DanteProxyManagerRole::setInstance (DanteProxyManagerRole* manager) noexcept
{
    return registered.exchange (manager);
}

DanteProxyManagerRole* DanteProxyManagerRole::getInstance() noexcept
{
    return registered.load();
}
