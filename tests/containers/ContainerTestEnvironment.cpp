#include "containers/XContainerClasses.h"
#include "model/XModelClasses.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager, the model classes that containers create and the
        containers' own classes. */
    class ContainerTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
            XregisterContainerClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ContainerTestEnvironment());
}
