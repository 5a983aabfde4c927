#include "containers/XContainerClasses.h"
#include "controllogic/XControlLogicClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"

#include <gtest/gtest.h>

namespace
{
    /** The model, schematic, control-logic and canvas classes the schematic block tests make through the factory. */
    class SchematicCanvasTestEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterControlLogicClasses();
            XregisterCanvasClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new SchematicCanvasTestEnvironment());
}
