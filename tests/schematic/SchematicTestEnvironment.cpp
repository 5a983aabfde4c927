#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"
#include "text/XTextTableLookup.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager, the classes the points, links and presets are
        made of, and the real message texts (the parameter file reports in them). */
    class SchematicTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
            XregisterSchematicClasses();
            XTextTableLookup::XregisterWithFoundation();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new SchematicTestEnvironment());
}
