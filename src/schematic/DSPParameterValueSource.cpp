/*
 * Holds the registered source in one atomic pointer, so swapping and reading need no lock; it does
 * not own the source.
 */
#include "schematic/DSPParameterValueSource.h"

#include <atomic>

namespace
{
    std::atomic<DSPParameterValueSource*> registeredSource { nullptr };
}

DSPParameterValueSource* DSPParameterValueSource::setInstance (DSPParameterValueSource* source) noexcept
{
    return registeredSource.exchange (source);
}

DSPParameterValueSource* DSPParameterValueSource::getInstance() noexcept
{
    return registeredSource.load();
}
