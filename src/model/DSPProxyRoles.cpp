/*
 * Keeps the one registered manager in an atomic pointer, which is swapped and read but never owned
 * or deleted.
 */
#include "model/DSPProxyRoles.h"

#include <atomic>

namespace
{
    std::atomic<DSPProxyManagerRole*> registeredManager { nullptr };
}

DSPProxyManagerRole* DSPProxyManagerRole::setInstance (DSPProxyManagerRole* manager) noexcept
{
    return registeredManager.exchange (manager);
}

DSPProxyManagerRole* DSPProxyManagerRole::getInstance() noexcept
{
    return registeredManager.load();
}
