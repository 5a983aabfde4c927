/*
 * Registers the model, container, schematic and panel classes once before the first test, so that
 * the tests can create objects by type number.
 */
#include "containers/XContainerClasses.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

#include <gtest/gtest.h>

namespace
{
    /** The classes the widgets' projects, modules and controls are made of. */
    class ControlWidgetTestEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterPanelClasses();
        }
    };

    // Runs during static initialisation, before the tests start; GoogleTest owns and deletes the
    // environment.
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ControlWidgetTestEnvironment());
}
