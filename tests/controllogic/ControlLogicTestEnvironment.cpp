#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "XMessageLoop.h"
#include "XScopedShippedDefinitions.h"

namespace
{
    /** The message manager and the classes that blocks are made of: points,
        presets and editing attributes; at the end, the network managers that
        the network blocks' servers and clients used go as in the application. */
    class ControlLogicTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
            XregisterSchematicClasses();
        }

        void TearDown() override
        {
            XNetworkTimerManager::XshutdownInstance();
            XNetworkThreadCleanupManager::XshutdownInstance();
            XMessageManagerEnvironment::TearDown();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ControlLogicTestEnvironment());

    // Most cases load every shipped definition: a suite loads them once.
    [[maybe_unused]] const bool keeping = []
    {
        ::testing::UnitTest::GetInstance()->listeners().Append (new XScopedShippedDefinitions::KeepPerSuite());
        return true;
    }();
}
