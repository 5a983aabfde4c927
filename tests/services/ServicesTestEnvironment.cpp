/*
 * Registers the network environment during static initialisation, before any test runs.
 */
#include "XNetworkTestEnvironment.h"

namespace
{
    [[maybe_unused]] auto* const networkEnvironment = ::testing::AddGlobalTestEnvironment (new XNetworkTestEnvironment());
}
