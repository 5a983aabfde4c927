#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager, and the classes the points and links are made of. */
    class SchematicTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
            XregisterSchematicClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new SchematicTestEnvironment());
}
