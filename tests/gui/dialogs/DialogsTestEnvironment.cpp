/*
 * Registers the model, container, schematic, compile, panel and device classes before the first
 * test runs, so that the dialog tests can build projects and devices from them.
 */
#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "devices/XDeviceClasses.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

#include <gtest/gtest.h>

namespace
{
    /** The classes the dialogs' projects and devices are made of. */
    class DialogsTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterCompileClasses();
            XregisterPanelClasses();
            XregisterDeviceClasses();
        }
    };

    // Runs during static initialisation, ahead of main; GoogleTest takes ownership of the object.
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new DialogsTestEnvironment());
}
