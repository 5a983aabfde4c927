/*
 * Holds the routing and the control-and-monitoring processor in use, each in an atomic pointer
 * that can be read or swapped without a lock; the slots own nothing, so a processor must be taken
 * out before it is destroyed.
 */
#include "dante/DanteProcessorRoles.h"

#include <atomic>

namespace
{
    std::atomic<DanteRoutingOperations*> routingProcessor { nullptr };
    std::atomic<DanteConmonOperations*> conmonProcessor { nullptr };
}

DanteRoutingOperations* DanteRoutingOperations::setInstance (DanteRoutingOperations* processor) noexcept
{
    return routingProcessor.exchange (processor);
}

DanteRoutingOperations* DanteRoutingOperations::getInstance() noexcept
{
    return routingProcessor.load();
}

DanteConmonOperations* DanteConmonOperations::setInstance (DanteConmonOperations* processor) noexcept
{
    return conmonProcessor.exchange (processor);
}

DanteConmonOperations* DanteConmonOperations::getInstance() noexcept
{
    return conmonProcessor.load();
}
