/*
 * Runs the go-online and go-offline steps against real project, editor and dialog objects, while
 * the fixture's presenter records message boxes and supplies their answers. A successful prepare
 * leaves a load request pending and the dialog on screen, and ending the request hides the dialog
 * again. Device loading, periodic reads and going offline are driven separately through their own
 * calls. The dialog, proxy manager and services are process-wide singletons, so teardown deletes
 * them to keep one test's state out of the next.
 */
#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "EditorFixture.h"
#include "XForwardingDiscoveredDevice.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"

#include "compile/XCompileClasses.h"
#include "containers/HalvoranSMUnit.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XDocumentContainer.h"
#include "containers/XProjectContainer.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "devices/XHalvoranSMDevice.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XProjectGoOnlineSteps.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"
#include "panels/XPanelClasses.h"
#include "proxies/XDSPProxyManager.h"
#include "schematic/XSchematicClasses.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"

namespace
{
    // Start of the box text when going online fails; the offline steps return their message
    // without it.
    const juce::String onlineError ("\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry!\n\n");

    class ProjectGoOnlineSteps : public EditorFixture
    {
    protected:
        ~ProjectGoOnlineSteps() override
        {
            // The order matters: the request ends while the dialog and results still exist, and
            // the editor goes before the project, to which it was given a plain pointer. Members
            // are destroyed only after this body has run.
            steps.XendLoadRequest (results);
            projectEditor.reset();
            XConsoleGoOnlineDialog::XdeleteInstance();
            XDSPProxyManager::XdeleteInstance();
            XDravikService::deleteInstance();
            XGenericDSPService::deleteInstance();
        }

        // The reference stays valid until the next call or teardown, since each call replaces the
        // editor held by the fixture.
        XProjectEditor& openProject()
        {
            projectEditor = std::make_unique<XProjectEditor> (project.get());
            return *projectEditor;
        }

        static bool registerProjectClassesOnce()
        {
            // A function-local static runs the lambda on first use only, so the classes are
            // registered once per process however many fixtures are built.
            static const bool registered = []
            {
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterControlLogicClasses();
                XregisterPanelClasses();
                XregisterDeviceClasses();
                XregisterSystemViewClasses();
                XregisterEditorClasses();
                return true;
            }();
            return registered;
        }

        // Members initialise in declaration order, so this must stay above the project for the
        // classes to be registered before the container is built.
        bool projectClassesRegistered = registerProjectClassesOnce();
        XSettingsSandbox sandbox;
        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
        std::unique_ptr<XProjectEditor> projectEditor;
        RecordingDialogResults results;
        XProjectGoOnlineSteps steps;
        int saves = 0;
        // Counts the call but leaves the project's modified state alone, so it acts as a save that
        // did not happen.
        std::function<void()> save = [this] { ++saves; };
    };

    bool dialogShows()
    {
        auto* dialog = XConsoleGoOnlineDialog::XgetExistingInstance();
        return dialog != nullptr && dialog->isShowing();
    }
}

TEST_F (ProjectGoOnlineSteps, WithoutAProjectNothingIsPreparedOrLoaded)
{
    // An editor over a plain document covers the case where the editor is not null but holds no
    // project.
    XDocumentContainer document;
    XProjectEditor notAProject (&document);
    juce::Array<DiscoveredDevice*> loaded;

    EXPECT_FALSE (steps.XprepareOnline (nullptr, results, save));
    EXPECT_FALSE (steps.XprepareOnline (&notAProject, results, save));
    EXPECT_FALSE (steps.XloadDevices (&notAProject, loaded));

    ASSERT_EQ (presenter.shown.size(), 3u);

    for (const auto& box : presenter.shown)
        EXPECT_EQ (box.message, onlineError + "Cannot locate project! Please retry!");

    EXPECT_FALSE (steps.XisLoadRequestPending());
    EXPECT_FALSE (dialogShows());

    // The text is both input and output: the message goes in front of what was there, so "before"
    // ends up on the second line.
    int code = 0;
    juce::String text ("before");
    EXPECT_FALSE (steps.xgoOfflineSteps (&notAProject, true, code, text));
    EXPECT_EQ (code, 2);
    EXPECT_EQ (text, "Cannot locate project! Please retry!\nbefore");
}

TEST_F (ProjectGoOnlineSteps, AnUnsavedProjectIsSavedFirstOrNotLoaded)
{
    auto& opened = openProject();
    project->XsetModifiedState (true);

    presenter.answers = { false };
    EXPECT_FALSE (steps.XprepareOnline (&opened, results, save));
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, "Project Not saved yet. Do you want to save the project to proceed?");
    EXPECT_EQ (saves, 0);
    EXPECT_FALSE (dialogShows());

    // Yes, and the save is not made (its file chooser cancelled, or the file refused): no load.
    presenter.answers = { true };
    // The callback ran, yet the result is still false: what counts is whether the project remains
    // modified afterwards, not that a save was attempted.
    EXPECT_FALSE (steps.XprepareOnline (&opened, results, save));
    EXPECT_EQ (saves, 1);
    EXPECT_FALSE (steps.XisLoadRequestPending());
    EXPECT_FALSE (dialogShows());

    presenter.answers = { true };
    // Clearing the modified state is what lets preparation continue; the counter goes from 1 to 2.
    const auto saveMade = [this] { ++saves; project->XsetModifiedState (false); };
    EXPECT_TRUE (steps.XprepareOnline (&opened, results, saveMade));
    EXPECT_EQ (saves, 2);
    EXPECT_TRUE (steps.XisLoadRequestPending());
    EXPECT_TRUE (dialogShows());
}

TEST_F (ProjectGoOnlineSteps, TheDialogsAnswerCountsOnlyWhileItsRequestIsPending)
{
    auto& opened = openProject();
    ASSERT_TRUE (steps.XprepareOnline (&opened, results, save));
    ASSERT_TRUE (dialogShows());

    // Going offline before the answer: the dialog goes unanswered.
    EXPECT_TRUE (steps.XendLoadRequest (results));
    EXPECT_FALSE (dialogShows());
    EXPECT_EQ (XConsoleGoOnlineDialog::XgetExistingInstance()->getScreen().XgetDeviceCount(), 0);
    // The first call returned true because it ended a pending request; with none left, a repeat
    // returns false.
    EXPECT_FALSE (steps.XendLoadRequest (results));

    ASSERT_TRUE (steps.XprepareOnline (&opened, results, save));
    XConsoleGoOnlineDialog::XgetExistingInstance()->getOkButton().triggerClick();
    // A JUCE triggerClick is delivered through the message queue, so messages must be pumped
    // before the result can arrive.
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));
    EXPECT_EQ (results.results.back(), std::make_pair (XProjectGoOnlineSteps::loadDialogResult, 0));
    // Answering the dialog does not end the request; it stays pending until this call.
    EXPECT_TRUE (steps.XendLoadRequest (results));
}

TEST_F (ProjectGoOnlineSteps, AnEmptyProjectLoadsNothingAndGoesOfflineCleanly)
{
    auto& opened = openProject();
    juce::Array<DiscoveredDevice*> loaded;
    EXPECT_TRUE (steps.XloadDevices (&opened, loaded));
    EXPECT_TRUE (loaded.isEmpty());

    // Starts at a non-zero value so that the 0 expected below proves the steps wrote it.
    int code = 7;
    juce::String text;
    EXPECT_TRUE (steps.xgoOfflineSteps (&opened, true, code, text)) << text;
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (presenter.shown.empty());
}

TEST_F (ProjectGoOnlineSteps, PeriodicReadsRunOnlyBetweenReadyAndLeaving)
{
    auto& opened = openProject();
    XProjectGoOnlineSteps::XdevicesReady (&opened);
    ASSERT_NE (XDSPProxyManager::findInstance(), nullptr);
    EXPECT_TRUE (XDSPProxyManager::findInstance()->isPeriodicReadOn());

    XProjectGoOnlineSteps::XstopDeviceTraffic();
    // Stopping traffic switches the reads off but keeps the manager instance, so it can still be
    // queried here.
    EXPECT_FALSE (XDSPProxyManager::findInstance()->isPeriodicReadOn());
}

namespace
{
    /** A site-manager unit the site manager of a project is mapped to; it takes any upload. */
    class SiteManagerUnit final : public XForwardingDiscoveredDevice,
                                  public HalvoranSMUnit
    {
    public:
        SiteManagerUnit() : XForwardingDiscoveredDevice (0x0a0b0c0d10ull, 1) {}

        // Accepting every upload means the failure in the test below has to come from compiling
        // the page.
        bool XloadWebFiles (XHalvoranWebFileListConfig::Ptr, XHalvoranPanelImageConfig::Ptr, const juce::String&) override
        {
            return true;
        }
    };
}

TEST_F (ProjectGoOnlineSteps, AWebPageThatCannotBeWrittenIsNamedInTheBoxWithTheControlAndTheReason)
{
    XScopedShippedDefinitions definitions;

    // It outlives the fixture's project, whose site manager is mapped to it.
    static SiteManagerUnit unit;
    auto made = XBaseObject::XcreateObject (700070, project.get(), &unit);
    auto* site = dynamic_cast<XHalvoranSMDevice*> (made.get());
    ASSERT_NE (site, nullptr);
    site->XcreateDefaultChild();
    // Ownership moves to the project, while the plain pointer taken earlier still refers to the
    // same device.
    project->XaddChild (std::move (made));

    int index = 0;
    auto* page = dynamic_cast<XControlPanelWebContainer*> (site->XgetWebServerContainer()->XgetNextChild (index));
    ASSERT_NE (page, nullptr);
    page->XsetName ("Lobby");
    // The control is added without binding it to a parameter, which is the error the box has to
    // report.
    auto created = XBaseObject::XcreateObject (112012, page);
    auto* preset = created.get();
    ASSERT_NE (preset, nullptr);
    page->XaddChild (std::move (created));
    // A modified project would raise the save question first, and the single box expected below
    // would be the wrong one.
    project->XsetModified (false);

    EXPECT_FALSE (steps.XprepareOnline (&openProject(), results, save));
    ASSERT_EQ (presenter.shown.size(), 1u);
    // The id is read from the control itself, so the expected text follows whatever id it was
    // given. Page name, control and reason must all appear.
    EXPECT_EQ (presenter.shown[0].message,
               onlineError + "\nError compiling web control page!\nWeb page \"Lobby\": control PresetButton (id "
                   + juce::String (preset->XgetComponentID()) + "): The control is not bound to a parameter.");
    EXPECT_FALSE (dialogShows());
}
