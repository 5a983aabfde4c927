/*
 * Keeps the registered role in one atomic pointer, swapped in a single step; the role is never
 * deleted here.
 */
#include "services/DanteControlRole.h"

#include <atomic>

namespace
{
    std::atomic<DanteControlRole*> registered { nullptr };
}

DanteControlRole* DanteControlRole::setInstance (DanteControlRole* role) noexcept
{
    return registered.exchange (role);
}

DanteControlRole* DanteControlRole::getInstance() noexcept
{
    return registered.load();
}
