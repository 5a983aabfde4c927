/*
 * Builds pictures of a site manager's editor panel, one for each of tabs 0, 1 and 2. The
 * constructor fills a project with a device, web pages, presets and schedule entries, lets the
 * device make its editors, hands them to the panel and then selects the tab. The model is filled
 * before the editors are made, so they start from the final data. Each registration passes a
 * function, so a picture is built when that function is called and not at program start.
 */
#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "devices/XHalvoranSMDevice.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XSiteManagerEditorPanel.h"
#include "XComponentTestObjects.h"
#include "model/XNamedComponent.h"

namespace
{
    /** A site manager in a project, with two web pages and a schedule, in its editor panel on one tab. */
    class SiteManagerPicture final : public juce::Component
    {
    public:
        explicit SiteManagerPicture (int tab)
        {
            registerEditorScreenshotClassesOnce();

            auto created = std::make_unique<XHalvoranSMDevice>();
            auto& device = *created;
            device.XsetParentObject (&project);
            device.XcreateDefaultChild();
            // The move hands over the pointer but leaves the object where it is, so device stays
            // valid for the rest of the constructor.
            project.XaddChild (std::move (created));

            auto& webPages = *device.XgetWebServerContainer();
            webPages.XcreateDefaultChild();
            int index = 0;
            for (const char* name : { "Home", "Lobby" })
                if (auto* page = webPages.XgetNextChild (index))
                {
                    // XgetNextChild moves index past the child it returns, so index - 1 is that
                    // child's own position: "Home" gets order 0 when index is 1, and "Lobby" gets
                    // 1 when it is 2.
                    page->XsetDisplayOrder (index - 1);
                    dynamic_cast<XNamedComponent&> (*page).XsetName (name);
                }

            auto& presets = *project.XgetPresetContainer();
            presets.XaddProjectPresetData (0, "Morning", false);
            presets.XaddProjectPresetData (1, "Night", true);
            // juce::Time counts months from 0, so 2027, 2, 1 is 1 March, at 7:30 local time. The 0
            // after the name is the number of the "Morning" preset added above.
            addEntry (*device.XgetScheduleContainer(), "Opening", 0, juce::Time (2027, 2, 1, 7, 30).toMilliseconds(),
                      XProjectScheduleComponent::daily);
            addEntry (*device.XgetScheduleContainer(), "Lights_Out", 1, juce::Time (2027, 2, 1, 23, 15).toMilliseconds(),
                      XProjectScheduleComponent::daily);

            int kind = -1;
            juce::OwnedArray<XBaseObject> editors;
            device.XcreateObjectEditor (nullptr, kind, editors);
            panel.XsetSiteManagerEditors (nullptr, editors, &device);

            addAndMakeVisible (panel);
            setSize (900, 500);
            panel.setBounds (getLocalBounds());
            panel.getTabBar().setCurrentTabIndex (tab);

            // The page list lays its rows out on the message loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        ~SiteManagerPicture() override
        {
            // The pages tab brings up the shared library panel.
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
        }

    private:
        static void addEntry (XBaseContainer& schedule, const juce::String& name, juce::uint16 preset,
                              juce::int64 start, int type)
        {
            auto entry = createObjectAs<XProjectScheduleComponent> (78103, dynamic_cast<XBaseObject*> (&schedule));
            entry->XsetName (name);
            entry->XsetPresetID (preset);
            entry->XsetStartDateTime (start);
            entry->XsetScheduleType (type);
            schedule.XaddChild (std::move (entry));
        }

        // The panel is declared after the project and so is destroyed first, while the device it
        // edits still exists.
        XProjectContainer project;
        XSiteManagerEditorPanel panel { nullptr };
    };

    const ScreenshotRegistration webPages ("editors_site_manager_web_pages", []
    {
        return std::make_unique<SiteManagerPicture> (0);
    });

    const ScreenshotRegistration scheduler ("editors_site_manager_scheduler", []
    {
        return std::make_unique<SiteManagerPicture> (1);
    });

    const ScreenshotRegistration thirdParty ("editors_site_manager_3rd_party_controls", []
    {
        return std::make_unique<SiteManagerPicture> (2);
    });
}
