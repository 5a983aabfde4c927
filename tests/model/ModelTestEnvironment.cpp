#include "XMessageLoop.h"
#include "XScopedShippedDefinitions.h"

namespace
{
    [[maybe_unused]] auto* const messageEnvironment = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    // The catalogue suites load every shipped definition in most cases: a suite loads them once.
    [[maybe_unused]] const bool keeping = []
    {
        ::testing::UnitTest::GetInstance()->listeners().Append (new XScopedShippedDefinitions::KeepPerSuite());
        return true;
    }();
}
