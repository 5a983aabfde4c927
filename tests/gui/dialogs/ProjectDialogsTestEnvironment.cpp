#include "containers/XContainerClasses.h"
#include "model/XModelClasses.h"

#include <gtest/gtest.h>

namespace
{
    /** The model and container classes the projects of these tests are made of. */
    class ProjectDialogsTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            XregisterModelClasses();
            XregisterContainerClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ProjectDialogsTestEnvironment());
}
