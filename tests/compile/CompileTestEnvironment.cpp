#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager and the classes a schematic, its modules, points
        and links are made of. */
    class CompileTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterCompileClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new CompileTestEnvironment());
}
