#include "containers/XContainerClasses.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"
#include "text/XTextTableLookup.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager, the English message texts, the classes the
        panel items are made of and the panels that hold them. */
    class PanelsTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XTextTableLookup::XregisterWithFoundation();
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterPanelClasses();
            XregisterSchematicClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new PanelsTestEnvironment());
}
