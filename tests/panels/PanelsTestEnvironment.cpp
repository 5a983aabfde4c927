#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "text/XTextTableLookup.h"
#include "XMessageLoop.h"

namespace
{
    /** The message manager, the English message texts and the classes the
        panel items are made of. */
    class PanelsTestEnvironment : public XMessageManagerEnvironment
    {
    public:
        void SetUp() override
        {
            XMessageManagerEnvironment::SetUp();
            XTextTableLookup::XregisterWithFoundation();
            XregisterModelClasses();
            XregisterPanelClasses();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new PanelsTestEnvironment());
}
