#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager and the classes that blocks are made of: points,
        presets and editing attributes. */
    class ControlLogicTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
            XregisterSchematicClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ControlLogicTestEnvironment());
}
