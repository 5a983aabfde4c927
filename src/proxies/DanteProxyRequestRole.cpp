/*
 * Holds the registered role in an atomic pointer that starts null, so getInstance callers must
 * check it.
 */
#include "proxies/DanteProxyRequestRole.h"

#include <atomic>

namespace
{
    std::atomic<DanteProxyRequestRole*> registered { nullptr };
}

DanteProxyRequestRole* DanteProxyRequestRole::setInstance (DanteProxyRequestRole* role) noexcept
{
    return registered.exchange (role);
}

DanteProxyRequestRole* DanteProxyRequestRole::getInstance() noexcept
{
    return registered.load();
}
