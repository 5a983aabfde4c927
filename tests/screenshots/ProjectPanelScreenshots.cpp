#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/views/XSystemViewClasses.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

namespace
{
    /** A project panel just switched online: the notice over its editor, the load bar at 0. */
    class GoingOnlineProject final : public juce::Component
    {
    public:
        GoingOnlineProject()
        {
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterCanvasClasses();
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterControlLogicClasses();
                XregisterPanelClasses();
                XregisterDeviceClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            project->XsetName ("Harbour Hall");
            setSize (900, 560);
            addAndMakeVisible (panel);
            panel.setBounds (getLocalBounds());
            panel.XsetEditor (new XProjectEditor (project.get()));
            panel.xgoOnline (true, false);
        }

        ~GoingOnlineProject() override
        {
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
        }

    private:
        std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
        XProjectEditorPanel panel;
    };

    const ScreenshotRegistration goingOnline ("editors_project_panel_going_online", []
    {
        return std::make_unique<GoingOnlineProject>();
    });
}
