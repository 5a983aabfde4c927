#include "containers/XContainerClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "model/XModelClasses.h"

#include <gtest/gtest.h>

namespace
{
    /** The model, container and canvas classes that the canvas tests make through the factory. */
    class CanvasTestEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterCanvasClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new CanvasTestEnvironment());
}
