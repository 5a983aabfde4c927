#include "gui/widgets/XDisplayPreparation.h"

#include <gtest/gtest.h>

namespace
{
    /** Keeps the display ready for windows for the whole program: the tests
        start and end the GUI library many times, and a virtual display
        forgets its window-manager atoms whenever its last client leaves. */
    class PreparedDisplay final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            display = std::make_unique<XDisplayPreparation>();
            ASSERT_TRUE (display->XisReady()) << "these tests need an X display (run them under xvfb-run -a)";
        }

        void TearDown() override { display.reset(); }

    private:
        std::unique_ptr<XDisplayPreparation> display;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new PreparedDisplay());
}
