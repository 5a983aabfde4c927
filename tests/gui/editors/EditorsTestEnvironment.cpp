#include "XNetworkTestEnvironment.h"

namespace
{
    // The connection and command tests start the network threads and the network timer.
    [[maybe_unused]] auto* const networkEnvironment = ::testing::AddGlobalTestEnvironment (new XNetworkTestEnvironment());
}
