#include "XMessageLoop.h"

namespace
{
    [[maybe_unused]] auto* const messageEnvironment = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());
}
