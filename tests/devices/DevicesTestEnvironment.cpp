/*
 * Prepares the process once before the tests run: the base environment is set up, then the model,
 * container, schematic, compile, panel and device classes are registered one after the other.
 */
#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "devices/XDeviceClasses.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager and the classes the devices are made of and make. */
    class DevicesTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterCompileClasses();
            XregisterPanelClasses();
            XregisterDeviceClasses();
        }
    };

    // GoogleTest takes ownership and deletes the environment at the end; the variable exists to
    // have the call made during static initialisation.
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new DevicesTestEnvironment());
}
