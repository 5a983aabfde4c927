/*
 * Builds one picture: a project panel with its editor, switched to online mode with the loading
 * notice shown over it. The constructor sets the editor before it touches the title bar and the
 * notice, and the destructor removes the shared side panels.
 */
#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "containers/XProjectContainer.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/widgets/XProjectTitleBar.h"

namespace
{
    /** A project panel just switched online: the notice over its editor, the load bar at 0. */
    class GoingOnlineProject final : public juce::Component
    {
    public:
        GoingOnlineProject()
        {
            registerEditorScreenshotClassesOnce();

            project->XsetName ("Harbour Hall");
            setSize (900, 560);
            addAndMakeVisible (panel);
            panel.setBounds (getLocalBounds());
            panel.XsetEditor (new XProjectEditor (project.get()));

            // As the project shows once its load is confirmed, while its devices load.
            if (auto* bar = dynamic_cast<XProjectTitleBar*> (panel.getTitleBar()))
                bar->XsetOnlineMode (true);

            panel.getNotice().XshowIn (panel);
        }

        // These panels are single shared instances. Deleting them lets the next picture start with
        // new ones, and it happens while the project still exists.
        ~GoingOnlineProject() override
        {
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
        }

    private:
        // Declared before the panel so that the panel, whose editor points to the project, is
        // destroyed first.
        std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
        XProjectEditorPanel panel;
    };

    const ScreenshotRegistration goingOnline ("editors_project_panel_going_online", []
    {
        return std::make_unique<GoingOnlineProject>();
    });
}
