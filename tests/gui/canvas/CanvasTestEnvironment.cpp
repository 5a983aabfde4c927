#include "containers/XContainerClasses.h"
#include "model/XModelClasses.h"

#include <gtest/gtest.h>

namespace
{
    /** The model and container classes that the canvas tests make through the factory. */
    class CanvasTestEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            XregisterModelClasses();
            XregisterContainerClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new CanvasTestEnvironment());
}
