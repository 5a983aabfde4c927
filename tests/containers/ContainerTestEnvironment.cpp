#include "model/XModelClasses.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager, and the model classes that containers create. */
    class ContainerTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ContainerTestEnvironment());
}
