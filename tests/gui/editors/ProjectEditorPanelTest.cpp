/*
 * Checks how a project editor panel moves between design and online mode, watches devices while a
 * design loads, and lists and recalls presets in its title bar. Going online runs in steps: the
 * mode button starts a delay, an unsaved project asks to be saved, a dialog asks for the load, the
 * devices report, and the panel is then ready or back in design mode. Much of this arrives through
 * the message loop, so the tests pump it until a state is reached. Message boxes take their
 * answers from lists that must be filled before the press that opens the box.
 */
#include "../widgets/WidgetTestHelpers.h"
#include "../../devices/XDSPDeviceTestObjects.h"
#include "EditorPanelFixture.h"
#include "XFakeDSPProjectDevice.h"
#include "XFakeDiscoveredDevice.h"
#include "XFakeLoadingDevice.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XRackDesignWithModule.h"
#include "XScopedShippedDefinitions.h"
#include "XScopedTextTables.h"
#include "XSettingsSandbox.h"

#include "compile/XCompileClasses.h"
#include "compile/XSchematicContainer.h"
#include "containers/XBaseDevice.h"
#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XUndoableContainer.h"
#include "foundation/XSystemSettings.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"
#include "gui/widgets/XProjectTitleBar.h"
#include "model/XModuleConnectivityComponent.h"
#include "panels/XPanelClasses.h"
#include "proxies/XDSPProxyManager.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XSchematicClasses.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    // The reason both directions give when the editor's container is not a project; the online and
    // the offline failure tests look for it inside longer messages.
    const juce::String noProject ("Cannot locate project! Please retry!");

    // The static local runs the registrations once per process, however many fixtures are built.
    // The result carries no information: it is returned so that a fixture member can be
    // initialised with the call, which places the registration ahead of the members declared after
    // it.
    bool registerProjectClassesOnce()
    {
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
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

    // Gives the dialog only while it is on screen. An instance that exists but is hidden counts as
    // none, so a test can tell "closed" from "open" with one null check.
    XConsoleGoOnlineDialog* shownDialog()
    {
        auto* dialog = XConsoleGoOnlineDialog::XgetExistingInstance();
        return dialog != nullptr && dialog->isShowing() ? dialog : nullptr;
    }

    // Uses findInstance and takes a missing manager as "off", so the question can be asked at any
    // point, also before the first online switch.
    bool isPeriodicReadOn()
    {
        auto* manager = XDSPProxyManager::findInstance();
        return manager != nullptr && manager->isPeriodicReadOn();
    }

    /** An editor that notes every mode its panel gives it: a page editor resets its controls' values
        on each (XControlPanelEditor). */
    class ModeRecordingEditor final : public XBaseEditor
    {
    public:
        using XBaseEditor::XBaseEditor;

        // Both overrides note the call before passing it on, so the list keeps the order in which
        // the panel made the calls, whatever the base class does in response.
        void XsetOnlineMode (int mode) override         { modes.add ("mode " + juce::String (mode)); XBaseEditor::XsetOnlineMode (mode); }
        void XsetEditable (bool mayEdit) override        { modes.add (mayEdit ? "editable" : "fixed"); XBaseEditor::XsetEditable (mayEdit); }

        juce::StringArray modes;
    };

    /** A container that opens in a child panel with a mode-recording editor. */
    class RecordedPage final : public XUndoableContainer
    {
    public:
        RecordedPage()                                  { XsetContainerSize (300, 200); }

        // The OwnedArray takes ownership of the new editor. The member keeps a borrowed pointer
        // for the test to read, good only as long as the editor itself exists, so a test must not
        // use it after its child panel has closed.
        bool XcreateObjectEditor (juce::Component*, int& kind, juce::OwnedArray<XBaseObject>& editors) override
        {
            kind = 0;
            editor = new ModeRecordingEditor (this);
            editors.add (editor);
            return true;
        }

        ModeRecordingEditor* editor = nullptr;
    };

    /** A project device that compiles as one to load, and whose load goes to the device given. */
    class DeviceLoadedInto final : public XFakeDSPProjectDevice
    {
    public:
        // Keeps a reference, so the target must outlive this device. A test that puts both in a
        // loop has to take the device out of the project before the target's scope ends.
        explicit DeviceLoadedInto (DiscoveredDevice& target) : loaded (target)  {}

        bool XcompileDevice (const DeviceRemapTables&, bool& mapped, juce::String& mappedName, juce::uint8& onlineState,
                             int& syncState, juce::String&, int&) override
        {
            mapped = true;
            mappedName = "Unit";
            onlineState = 1;
            syncState = 0;
            return true;
        }

        // What is added to the list here is what the panel's monitor then watches: with one device
        // pushed, Ok in the dialog leads to a running monitor instead of an online mode that is
        // ready at once.
        bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushed, bool, bool, juce::String&) override
        {
            pushed.add (&loaded);
            return true;
        }

    private:
        DiscoveredDevice& loaded;
    };

    // The order of the members matters. Classes are registered and JUCE is started before the
    // project, the pages and the panel are built, and the pages are declared before the panel
    // because their child panels refer to them. The listener and the fake devices come after the
    // panel and would be destroyed before it, so the destructor lets go of the panel by hand.
    class ProjectEditorPanel : public ::testing::Test
    {
    protected:
        ProjectEditorPanel()
        {
            host.addAndMakeVisible (*panel);
            panel->setBounds (0, 0, 900, 600);
            panel->XsetEditor (new XProjectEditor (project.get()));
            panel->XaddPanelListener (&climbed);

            // The console saves the project it is asked to.
            climbed.onSave = [this] { project->XsetModifiedState (false); };
        }

        // Ends the panel first, while the listener, the devices and the project it refers to are
        // all still alive, and then the shared instances, while JUCE is still running. Without the
        // explicit deletions a dialog or manager made by one test would be found by the next.
        ~ProjectEditorPanel() override
        {
            // A test may have reset the panel itself, as the one with the device threads does.
            if (panel != nullptr)
                panel->XremovePanelListener (&climbed);

            panel.reset();
            XConsoleGoOnlineDialog::XdeleteInstance();
            XDSPProxyManager::XdeleteInstance();
            XDravikService::deleteInstance();
            XGenericDSPService::deleteInstance();
            XMouseMoveEventFilter::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
        }

        // The cast is not checked, so this needs a panel whose title bar is the project one. It is
        // looked up on each call because a test may replace the panel.
        XProjectTitleBar& bar() { return *dynamic_cast<XProjectTitleBar*> (panel->getTitleBar()); }

        /** What the title bar's mode button says: the mode it would switch to. */
        juce::String modeButtonText()
        {
            for (auto* child : bar().getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    return button->getButtonText();

            return {};
        }

        /** What the title bar's mode label says: the mode the project is in. */
        juce::String modeLabelText()
        {
            for (auto* child : bar().getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getText();

            return {};
        }

        // Calls the handler a click would reach, without the button, so whatever the panel does at
        // once is done when this returns; only the delayed steps need the loop pumped.
        void pressModeButton()  { panel->XtitleButtonActionHandler (XProjectTitleBar::modeButton); }

        /** Presses the mode button in design and waits for the go-online dialog. */
        XConsoleGoOnlineDialog* requestOnline()
        {
            pressModeButton();
            pumpUntil ([] { return shownDialog() != nullptr; }, 2000);
            // Looked up again after the wait, so a time-out gives null. Callers assert on that
            // before they touch the dialog.
            return shownDialog();
        }

        /** Goes online through the dialog's Ok with the (empty) project. */
        void goOnline()
        {
            // A failed assert here returns from this helper only, not from the test that called
            // it. A caller that cannot go on without online mode wraps the call in
            // ASSERT_NO_FATAL_FAILURE.
            auto* dialog = requestOnline();
            ASSERT_NE (dialog, nullptr);
            // JUCE posts a triggered click as a message, so nothing has happened yet when this
            // returns and the loop must run before the state is checked.
            dialog->getOkButton().triggerClick();
            ASSERT_TRUE (pumpUntil ([this] { return panel->XisOnlineReady(); }));
        }

        /** Watches the devices as a load in progress does. */
        void watch (const juce::Array<DiscoveredDevice*>& devices)
        {
            // Sets the monitor up directly, without a project device that pushes a design, so a
            // test can go online with the empty project and then put the panel into any loading
            // state it needs.
            auto& monitor = panel->getMonitor();
            monitor.XsetDevices (devices);
            monitor.xstartMonitorDevieList();
        }

        bool classesRegistered = registerProjectClassesOnce();
        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
        XScopedTextTables texts;
        XFakeMessageBoxPresenter boxes;
        XLogCapture log { 1 };
        XPanelHost host;
        std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
        XOpenableContainer plain;
        XOpenableContainer children[5];   // opened in child panels, which they outlive
        RecordedPage page;
        std::unique_ptr<XProjectEditorPanel> panel = std::make_unique<XProjectEditorPanel>();
        XRecordingPanelListener climbed;
        XFakeLoadingDevice first, second;
    };
}

//==============================================================================
TEST_F (ProjectEditorPanel, TheModeButtonPreparesAfterTheDelayAndOnlineModeShowsOnceTheLoadIsConfirmed)
{
    ASSERT_FALSE (panel->XisOnline());
    // A timer of the same length as the panel's delay, started just before the press. If the panel
    // really waits its delay, this one has fired by the time the dialog shows; a dialog that came
    // early would find it still running.
    ReferenceTimer delay (XProjectEditorPanel::prepareDelayMilliseconds);
    pressModeButton();

    // The preparing state is set by the press itself, before any message runs, which is what lets
    // the panel ignore a second press during the delay or while the dialog is open.
    EXPECT_TRUE (panel->XisPreparingOnline());
    EXPECT_EQ (shownDialog(), nullptr) << "not before the delay";
    ASSERT_TRUE (pumpUntil ([] { return shownDialog() != nullptr; }));
    EXPECT_TRUE (delay.hasFired());

    // While the load waits for the user, the project stays in design mode.
    EXPECT_FALSE (panel->XisOnline());
    EXPECT_EQ (modeButtonText(), "Load Design to Device(s)");
    EXPECT_FALSE (panel->getNotice().XisShown());
    EXPECT_EQ (panel->getMode(), 0);

    // A second press meanwhile prepares nothing more.
    pressModeButton();
    // Twice the delay, so a second preparation started by the press would have had time to run and
    // show its effect.
    pumpFor (2 * XProjectEditorPanel::prepareDelayMilliseconds);
    EXPECT_TRUE (panel->XisPreparingOnline());
    EXPECT_FALSE (panel->XisOnline());

    shownDialog()->getOkButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return panel->XisOnlineReady(); }));
    EXPECT_TRUE (panel->XisOnline());
    EXPECT_FALSE (panel->XisPreparingOnline());
    EXPECT_EQ (modeButtonText(), "Go Back to Design Mode");
    EXPECT_EQ (panel->getNotice().getNotice().findColour (juce::Label::textColourId), juce::Colour (0xff33ff33));
    EXPECT_EQ (panel->getNotice().getNotice().findColour (juce::Label::backgroundColourId),
               juce::Colours::black.withAlpha (0.4f));

    // Asking for the mode the panel is already in changes nothing and leaves a line in the log.
    // The cancel test further down uses the same line, ending in "Offline", to show that no such
    // repeated switch was made.
    panel->xgoOnline (true, true);
    EXPECT_TRUE (log.hasMessage ("XProjectEditorPanel::xgoOnline: Already in the same mode. Abort! Mode is :Online"));
}

TEST_F (ProjectEditorPanel, TheHeaderShowsOnlineModeOnlyOnceTheDevicesConfirmedTheLoad)
{
    struct Case
    {
        const char* name;
        DesignLoadOutcome outcome;
        bool online;
    };

    // Both rows take the same path up to the device's last word, so the checks made while loading
    // are the same, and only the outcome decides whether the header turns to online.
    const Case cases[] = {
        { "loaded",  { DesignLoadOutcome::State::loaded, {} }, true },
        { "refused", { DesignLoadOutcome::State::failed, { DesignLoadFailure::Kind::refused, "/Int/Error:7" } }, false },
    };

    for (const auto& c : cases)
    {
        XFakeLoadingDevice unit;
        auto device = std::make_unique<DeviceLoadedInto> (unit);
        // Kept before the move, as the project owns the device from the next line on and the test
        // needs the pointer to remove it again.
        auto* added = device.get();
        project->XaddChild (std::move (device));
        // The unit says it is pending before the design is pushed, so the monitor meets a load
        // still under way and cannot end it before the thread below reports.
        unit.reportOutcome ({ DesignLoadOutcome::State::pending, {} });

        auto* dialog = requestOnline();
        ASSERT_NE (dialog, nullptr) << c.name;
        dialog->getOkButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([this] { return panel->getMonitor().XisMonitoring(); })) << c.name;

        // Loading: the notice tells so, and the header still shows design mode.
        EXPECT_TRUE (panel->getNotice().XisShown()) << c.name;
        EXPECT_EQ (modeLabelText(), "Design Mode") << c.name;
        EXPECT_EQ (modeButtonText(), "Load Design to Device(s)") << c.name;

        // Reports from another thread, as a real device would. The join means the report has been
        // made, not that the panel has acted on it: that takes the message loop, hence the pump
        // that follows.
        std::thread ([&] { unit.reportOutcome (c.outcome); }).join();
        ASSERT_TRUE (pumpUntil ([this] { return ! panel->getMonitor().XisMonitoring(); })) << c.name;
        // Monitoring ends before the last effects are certain to have run, so a few more
        // milliseconds let follow-up messages arrive before the header is read.
        pumpFor (20);

        EXPECT_EQ (panel->XisOnlineReady(), c.online) << c.name;
        EXPECT_EQ (modeLabelText(), c.online ? "Online Control" : "Design Mode") << c.name;
        EXPECT_EQ (modeButtonText(), c.online ? "Go Back to Design Mode" : "Load Design to Device(s)") << c.name;

        if (c.online)
        {
            // Leaving online mode asks whether to copy the device settings back. No is queued so
            // that the press goes straight to design mode; the refused case needs no press, since
            // its failure has already led there.
            boxes.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
            pressModeButton();
        }

        ASSERT_FALSE (panel->XisOnline()) << c.name;
        // The device refers to the unit of this round, which ends with the loop body, so it must
        // leave the project first.
        project->XremoveChild (added);
    }
}

TEST_F (ProjectEditorPanel, AnUnsavedProjectIsSavedOrTheLoadIsCancelled)
{
    project->XsetModifiedState (true);
    // No to the question whether to save: the preparation ends there, without a save request, a
    // dialog or a notice.
    boxes.answers = { false };
    pressModeButton();
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }));
    pumpFor (20);

    EXPECT_EQ (boxes.shown[0].message, "Project Not saved yet. Do you want to save the project to proceed?");
    EXPECT_FALSE (panel->XisOnline());
    EXPECT_FALSE (panel->XisPreparingOnline());
    EXPECT_FALSE (panel->getNotice().XisShown());
    EXPECT_EQ (shownDialog(), nullptr);

    // Yes, but the save was not made (its file chooser cancelled): no load.
    climbed.onSave = nullptr;
    boxes.answers = { true };
    pressModeButton();
    // Waits for the noted save request instead of a message box, because the box of the first part
    // is still in the list and would end the wait at once.
    ASSERT_TRUE (pumpUntil ([this] { return climbed.calls.contains ("save"); }));
    pumpFor (20);
    EXPECT_EQ (shownDialog(), nullptr) << "the load went on with the project unsaved";
    EXPECT_FALSE (panel->XisPreparingOnline());
    EXPECT_EQ (modeButtonText(), "Load Design to Device(s)");

    // Yes, and saved: the load goes on.
    climbed.onSave = [this] { project->XsetModifiedState (false); };
    // The question comes a third time because the project is still modified: the first answer
    // refused the save and the second save changed nothing. Only now does the listener clear the
    // flag.
    boxes.answers = { true };
    EXPECT_NE (requestOnline(), nullptr);
}

TEST_F (ProjectEditorPanel, WithoutAProjectGoingOnlineShowsWhy)
{
    // An editor on a plain container gives the panel no project to find, so the preparation fails
    // after its delay and reports the reason in a box instead of opening the dialog.
    panel->XsetEditor (new XBaseEditor (&plain));
    pressModeButton();
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }));

    EXPECT_TRUE (boxes.shown[0].message.startsWith ("\n\nError Setting Project ONLINE:"));
    EXPECT_TRUE (boxes.shown[0].message.endsWith (noProject));
    EXPECT_EQ (shownDialog(), nullptr);
}

TEST_F (ProjectEditorPanel, CancelInTheDialogLeavesDesignModeAsItWas)
{
    auto* dialog = requestOnline();
    ASSERT_NE (dialog, nullptr);
    dialog->getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! panel->XisPreparingOnline(); }));

    EXPECT_FALSE (panel->XisOnline());
    EXPECT_EQ (panel->getMode(), 0);
    EXPECT_EQ (modeButtonText(), "Load Design to Device(s)");
    EXPECT_FALSE (panel->getMonitor().XisMonitoring());
    EXPECT_FALSE (panel->getNotice().XisShown());
    // The line would be there if Cancel were handled as a switch to design mode. The panel never
    // left that mode, so cancelling only has to end the preparation.
    EXPECT_FALSE (log.hasMessage ("XProjectEditorPanel::xgoOnline: Already in the same mode. Abort! Mode is :Offline"));
}

TEST_F (ProjectEditorPanel, ALoadCancelledAtTheDeviceTableGivesTheOpenPanelsNoMode)
{
    page.XsetName ("Page");
    panel->XeditContainerRequest (10, 0, &page, 0);
    ASSERT_NE (page.editor, nullptr);
    // Opening the page already gave its editor a mode. Clearing the list leaves just what the load
    // attempt causes.
    page.editor->modes.clear();

    auto* dialog = requestOnline();
    ASSERT_NE (dialog, nullptr);
    dialog->getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! panel->XisPreparingOnline(); }));
    pumpFor (20);

    EXPECT_TRUE (page.editor->modes.isEmpty()) << "the page's controls were reset: " << page.editor->modes.joinIntoString (", ");

    // Online and back to design, it hears each mode.
    goOnline();
    boxes.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    pressModeButton();
    EXPECT_FALSE (panel->XisOnline());
    // Each switch reaches the page as two calls, the mode first and then whether it may be edited:
    // going online gives "mode 1", "fixed", and going back gives "mode 0", "editable".
    EXPECT_EQ (page.editor->modes, juce::StringArray ({ "mode 1", "fixed", "mode 0", "editable" }));
}

TEST_F (ProjectEditorPanel, OkWithNothingToLoadIsReadyAtOnce)
{
    goOnline();

    EXPECT_TRUE (panel->XisOnline());
    // The empty project pushes no device, so there is nothing to monitor and no notice to keep up.
    // The panel counts as ready straight away, with the periodic reads running.
    EXPECT_FALSE (panel->getMonitor().XisMonitoring());
    EXPECT_FALSE (panel->getNotice().XisShown());
    EXPECT_TRUE (isPeriodicReadOn());
    EXPECT_EQ (panel->getMode(), 1);
    juce::ComboBox* presetList = nullptr;

    for (auto* child : bar().getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            presetList = box;

    ASSERT_NE (presetList, nullptr);
    EXPECT_EQ (presetList->getSelectedId(), XProjectEditorPanel::noPresetItem);
}

TEST_F (ProjectEditorPanel, GoingOfflineBeforeTheDelayOrTheAnswerLoadsNothing)
{
    pressModeButton();
    // Ends the preparation during its delay. The pump that follows gives a delay that was still
    // running the time to open the dialog.
    panel->xgoOnline (false, false);
    pumpFor (400);
    EXPECT_EQ (shownDialog(), nullptr) << "the delay was cancelled";
    EXPECT_FALSE (panel->XisOnline());

    ASSERT_NE (requestOnline(), nullptr);
    // The same call at the later stage, with the dialog open: it must also take the dialog off the
    // screen, as an Ok pressed afterwards would belong to a load nobody wants any more.
    panel->xgoOnline (false, false);
    EXPECT_EQ (shownDialog(), nullptr);

    // An answer that arrives all the same is not acted on.
    XModalDialogResultListener::XdispatchResult (0, XProjectGoOnlineSteps::loadDialogResult);
    EXPECT_FALSE (panel->XisOnline());
    EXPECT_EQ (panel->getMode(), 0);
}

TEST_F (ProjectEditorPanel, ASecondPressWhileLoadingAsksAndNoKeepsLoading)
{
    goOnline();
    // The panel is already online with nothing loaded. Starting the monitor by hand puts it into
    // the loading state, in which the mode button asks a different question from the one it asks
    // once a load is done.
    watch ({ &first });

    boxes.answers = { false };
    pressModeButton();
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_TRUE (boxes.shown[0].message.startsWith ("You are trying to switch back to OFFLINE mode while system"));
    EXPECT_TRUE (panel->XisOnline());
    EXPECT_TRUE (panel->getMonitor().XisMonitoring());

    boxes.answers = { true };
    pressModeButton();
    EXPECT_FALSE (panel->XisOnline());
    EXPECT_FALSE (panel->getMonitor().XisMonitoring());
    EXPECT_TRUE (boxes.yesNoCancelShown.empty()) << "no copy-back question while loading";
    // Leaving the load also takes the panel's listener off the device, so later reports from it
    // find nobody to call.
    EXPECT_EQ (first.getListenerCount(), 0);
}

TEST_F (ProjectEditorPanel, TheAnswerToLeavingALoadActsOnWhatTheLoadDidWhileTheQuestionWasOpen)
{
    struct Case
    {
        const char* name;
        DesignLoadOutcome outcome;      // the load's end, behind the question
        bool backToDesign;              // the answer
        bool online;
        bool failureShown;
    };

    const DesignLoadOutcome failed { DesignLoadOutcome::State::failed, { DesignLoadFailure::Kind::refused, "/Int/Error:7" } };
    const DesignLoadOutcome loaded { DesignLoadOutcome::State::loaded, {} };

    // The answer counts only if the load still leaves a choice. After a failure the panel goes to
    // design mode even on No, and shows the failure as a second box. After a success the answer
    // decides, and Yes leaves without the copy-back question.
    const Case cases[] = {
        { "failed, Yes", failed, true,  false, true },
        { "failed, No",  failed, false, false, true },
        { "loaded, Yes", loaded, true,  false, false },
        { "loaded, No",  loaded, false, true,  false },
    };

    for (const auto& c : cases)
    {
        XFakeLoadingDevice unit;
        unit.setName ("Stage");
        unit.reportOutcome ({ DesignLoadOutcome::State::pending, {} });

        // The press inside goOnline would switch the other way if the panel were online already.
        // The check lets a row that ends online be followed by another one.
        if (! panel->XisOnline())
            goOnline();

        watch ({ &unit });
        boxes.shown.clear();
        boxes.yesNoCancelShown.clear();

        // The user reads the question while the load ends.
        size_t boxesWhileAsking = 0;
        // Runs while the question is open, so the load ends inside the panel's own call. The count
        // taken here should be 1, the question alone: a failure that becomes known meanwhile has
        // to wait until the question is closed.
        boxes.whileNextBoxIsOpen = [&]
        {
            std::thread ([&] { unit.reportOutcome (c.outcome); }).join();
            pumpUntil ([this] { return ! panel->getMonitor().XisMonitoring(); });
            boxesWhileAsking = boxes.shown.size();
        };

        boxes.answers = { c.backToDesign };
        pressModeButton();

        ASSERT_FALSE (boxes.shown.empty()) << c.name;
        EXPECT_TRUE (boxes.shown[0].message.startsWith ("You are trying to switch back to OFFLINE mode while system")) << c.name;
        EXPECT_EQ (boxesWhileAsking, 1u) << c.name << ": a box opened inside the question";
        EXPECT_EQ (panel->XisOnline(), c.online) << c.name;
        EXPECT_EQ (panel->XisOnlineReady(), c.online) << c.name;
        EXPECT_FALSE (panel->XisPreparingOnline()) << c.name << ": Yes to design mode went online again";
        EXPECT_FALSE (panel->getMonitor().XisMonitoring()) << c.name;
        EXPECT_TRUE (boxes.yesNoCancelShown.empty()) << c.name << ": asked to copy back the values of a load it was leaving";
        // For "failed, No" this is 2: the question and then the failure. For "loaded, Yes" it is
        // 1, as there is nothing to report.
        ASSERT_EQ (boxes.shown.size(), c.failureShown ? 2u : 1u) << c.name;

        if (c.failureShown)
            EXPECT_TRUE (boxes.shown[1].message.contains ("\"Stage\" refused the design: /Int/Error:7")) << c.name << ": "
                                                                                                        << boxes.shown[1].message;
    }
}

TEST_F (ProjectEditorPanel, GoingOfflineAsksToCopyBackAndCancelStaysOnline)
{
    goOnline();
    // Gives the monitor its devices without starting it. This is the state after a finished load,
    // so the press leads to the copy-back question and not to the one about a load in progress.
    panel->getMonitor().XsetDevices ({ &first, &second });

    boxes.yesNoCancelAnswers = { XMessageBoxPresenter::cancelAnswer };
    pressModeButton();
    ASSERT_EQ (boxes.yesNoCancelShown.size(), 1u);
    EXPECT_EQ (boxes.yesNoCancelShown[0], "Do you want to copy the Online Device parameter settings back to your project?");
    EXPECT_TRUE (panel->XisOnline());
    // Cancel must leave everything as it was, including the watched devices and the periodic
    // reads, since the project goes on being controlled online.
    EXPECT_EQ (panel->getMonitor().XgetDeviceCount(), 2);
    EXPECT_TRUE (isPeriodicReadOn());

    boxes.yesNoCancelAnswers = { XMessageBoxPresenter::yesAnswer };
    pressModeButton();
    EXPECT_FALSE (panel->XisOnline());
    EXPECT_EQ (panel->getMonitor().XgetDeviceCount(), 0);
    EXPECT_FALSE (isPeriodicReadOn());
    EXPECT_EQ (panel->getMode(), 0);
}

TEST_F (ProjectEditorPanel, AFailingOfflineStepStaysOnlineAndStillStopsTheTraffic)
{
    goOnline();
    // Takes the project away while online, which makes the step back to design mode fail.
    panel->XsetEditor (new XBaseEditor (&plain));

    panel->xgoOnline (false, false);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_TRUE (boxes.shown[0].message.startsWith ("Error Setting Project OFFLINE:"));
    EXPECT_TRUE (boxes.shown[0].message.contains (noProject));
    // The two states part here: the panel still says online because the switch did not complete,
    // but the periodic reads have stopped, so the failed switch leaves no traffic behind.
    EXPECT_TRUE (panel->XisOnline());
    EXPECT_FALSE (isPeriodicReadOn());
}

TEST_F (ProjectEditorPanel, TheProgressFollowsTheWatchedDevices)
{
    goOnline();
    // Going online with nothing to load has hidden the notice, so it is shown by hand for the
    // progress to have a place to appear.
    panel->getNotice().XshowIn (*panel);
    watch ({ &first, &second });

    // The notice shows the mean over the watched devices: (0.5 + 1.0) / 2 = 0.75. These values are
    // exact in binary, so they can be compared with ==.
    std::thread ([this] { first.reportProgress (0.5); second.reportProgress (1.0); }).join();
    ASSERT_TRUE (pumpUntil ([this] { return panel->getNotice().XgetProgress() == 0.75; }));

    // A device without a progress value still counts in the mean, as zero: (0.5 + 0) / 2 = 0.25.
    std::thread ([this] { second.reportProgress (std::nullopt); }).join();
    ASSERT_TRUE (pumpUntil ([this] { return panel->getNotice().XgetProgress() == 0.25; }));

    // These devices report no outcome, only load states. Once both have given state 1 the load is
    // over and the panel is ready.
    std::thread ([this] { first.reportLoadState (1); second.reportLoadState (1); }).join();
    ASSERT_TRUE (pumpUntil ([this] { return ! panel->getMonitor().XisMonitoring(); }));
    EXPECT_TRUE (panel->XisOnlineReady());
    EXPECT_FALSE (panel->getNotice().XisShown());
}

TEST_F (ProjectEditorPanel, ALoadThatDoesNotReachEveryDeviceSaysHowEachEndedAndGoesBackToDesign)
{
    goOnline();
    panel->getNotice().XshowIn (*panel);

    XFakeLoadingDevice third, hungUp, silent;
    const std::pair<XFakeLoadingDevice*, const char*> named[] = {
        { &first, "Stage" }, { &second, "Booth" }, { &third, "Foyer" }, { &hungUp, "Lobby" }, { &silent, "Roof" } };

    for (auto [device, name] : named)
    {
        device->setName (name);
        device->reportOutcome ({ DesignLoadOutcome::State::pending, {} });
    }

    // Set before the watch starts and kept short, because the device that stays silent makes the
    // load last until this time-out has run out.
    panel->getMonitor().setStepTimeout (300);
    watch ({ &first, &second, &third, &hungUp, &silent });

    // Each device that did not load stops showing its step before the failure is shown.
    std::vector<size_t> boxesWhenAbandoned;

    // Each callback records how many boxes had been shown when its device was abandoned, so the
    // order of the two events can be checked after both are over.
    for (auto* device : { &second, &third, &hungUp, &silent })
        device->onAbandon = [&] { boxesWhenAbandoned.push_back (boxes.shown.size()); };

    std::thread ([&]
    {
        first.reportOutcome ({ DesignLoadOutcome::State::loaded, {} });
        second.reportOutcome ({ DesignLoadOutcome::State::failed, { DesignLoadFailure::Kind::refused, "/Int/Error:7" } });
        third.reportOutcome ({ DesignLoadOutcome::State::failed,
                               { DesignLoadFailure::Kind::failed, "Netlist verification error" } });
        hungUp.reportOutcome ({ DesignLoadOutcome::State::failed,
                                { DesignLoadFailure::Kind::closed, "error updating device Netlist/Schematic!" } });
    }).join();

    // Roof tells nothing: the load ends once its step time-out has passed.
    ASSERT_TRUE (pumpUntil ([this] { return ! panel->XisOnline(); }, 5000));
    ASSERT_EQ (boxes.shown.size(), 1u);
    // One line for each device in the order they were watched, not the order they reported. The
    // kind of failure picks the wording: refused and failed carry the device's own text, closed
    // drops it for a fixed sentence, and a device that ran into the time-out gets the last one.
    EXPECT_EQ (boxes.shown[0].message,
               "\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry!\n\n"
               "Device \"Stage\" loaded the design.\n"
               "Device \"Booth\" refused the design: /Int/Error:7\n"
               "Device \"Foyer\" could not load the design: Netlist verification error\n"
               "Device \"Lobby\" closed the connection while the design was loaded.\n"
               "Device \"Roof\" did not answer while the design was loaded.\n");
    EXPECT_FALSE (panel->getMonitor().XisMonitoring());
    EXPECT_FALSE (panel->getNotice().XisShown());
    EXPECT_FALSE (panel->XisOnlineReady());
    EXPECT_EQ (panel->getMode(), 0);
    EXPECT_FALSE (isPeriodicReadOn());
    EXPECT_TRUE (boxes.yesNoCancelShown.empty()) << "nothing to copy back from a failed load";
    EXPECT_EQ (silent.getListenerCount(), 0);
    EXPECT_EQ (first.getAbandonedCount(), 0) << "a loaded device shows what it shows";
    // Four entries show that each device that did not load was abandoned once, and the zeros that
    // no box had been shown by then.
    EXPECT_EQ (boxesWhenAbandoned, (std::vector<size_t> { 0, 0, 0, 0 }));
}

TEST_F (ProjectEditorPanel, ALoadThatReachedEveryDeviceIsReadyWhateverTheLoadStatesSay)
{
    goOnline();
    // The device has an outcome to give, in contrast to those of the progress test, so its load
    // states no longer decide how the load ends.
    first.reportOutcome ({ DesignLoadOutcome::State::pending, {} });
    watch ({ &first });

    std::thread ([this]
    {
        first.reportLoadState (3);
        first.reportOutcome ({ DesignLoadOutcome::State::loaded, {} });
    }).join();

    ASSERT_TRUE (pumpUntil ([this] { return panel->XisOnlineReady(); }));
    EXPECT_TRUE (panel->XisOnline());
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (ProjectEditorPanel, PresetChoices)
{
    // The presets the title bar lists: it keeps the one chosen while the project prepares to go online.
    for (const auto preset : { 3, 5 })
        ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) preset, "P" + juce::String (preset), false));

    panel->XtitleComboBoxActionHandler (XProjectEditorPanel::noPresetItem);
    EXPECT_TRUE (boxes.shown.empty()) << "no preset: nothing applied, nothing shown";
    // 200 is what both of the container's getters give when no preset has been taken; later tests
    // compare with it for the same purpose.
    EXPECT_EQ (project->XgetPresetContainer()->XgetLastOfflinePreset(), 200);

    // The handler takes the item id, which is the preset number plus one. Id 203 therefore means
    // preset 202, which is turned down with a log line and no box.
    panel->XtitleComboBoxActionHandler (203);
    EXPECT_TRUE (log.hasMessage ("XProjectEditorPanel::XtitleComboBoxActionHandler: Invalid presetID :202"));
    EXPECT_TRUE (boxes.shown.empty());

    // Item 4 is preset 3. In design mode it is applied to the design and remembered as the last
    // offline preset.
    panel->XtitleComboBoxActionHandler (4);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Successfully applied Preset to Design");
    EXPECT_EQ (project->XgetPresetContainer()->XgetLastOfflinePreset(), 3);

    goOnline();
    boxes.shown.clear();
    panel->XtitleComboBoxActionHandler (6);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Successfully applied Preset to Online Device");
    EXPECT_EQ (project->XgetPresetContainer()->XgetLastOnlinePreset(), 5);
    // The two modes remember their presets apart: the online choice of 5 leaves the offline 3
    // alone.
    EXPECT_EQ (project->XgetPresetContainer()->XgetLastOfflinePreset(), 3);
}

TEST_F (ProjectEditorPanel, AnOnlineRecallNoDeviceConfirmedNamesItAndTheListKeepsThePresetTheDevicesHold)
{
    for (const auto preset : { 3, 5 })
        ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) preset, "P" + juce::String (preset), false));

    goOnline();

    // A rack mapped to a unit that never confirms a recall.
    constexpr int rackDSP = 701008, trim = 42;
    constexpr juce::uint64 unitKey = 0x001DC1000077ull;
    XScopedShippedDefinitions definitions;
    XRackDesignWithModule design (*project, rackDSP, trim);
    ASSERT_NE (design.device, nullptr);
    XFakeDiscoveredDeviceRegistry registry;
    XFakeDiscoveredDevice unit (unitKey);
    unit.name = "Stage Unit";
    // The unit is registered before the device is mapped, because the mapping names it by key
    // alone; the assert below confirms that the key led to a unit.
    registry.add (unit);
    design.device->XmapPhysicalDevice (unitKey);
    ASSERT_NE (design.device->getMappedPhysicalDevice(), nullptr);

    juce::ComboBox* presetList = nullptr;

    for (auto* child : bar().getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            presetList = box;

    ASSERT_NE (presetList, nullptr);
    // Remembered before the first pick, as a recall that fails completely must bring the list and
    // its caption back to exactly this.
    const auto heldId = presetList->getSelectedId();
    const auto caption = bar().getActivePresetCaption();

    // Picked twice: each pick asks the devices again, and each failure names the unit.
    for (int pick = 0; pick < 2; ++pick)
    {
        boxes.shown.clear();
        // A combo box tells its listeners only when the selection changes. The second pick of 6 is
        // heard because the failed first one put the old entry back.
        presetList->setSelectedId (6, juce::sendNotificationSync);
        ASSERT_TRUE (pumpUntil ([&] { return ! boxes.shown.empty(); }, 2000)) << "pick " << pick << ": nothing said";
        ASSERT_EQ (boxes.shown.size(), 1u);
        EXPECT_TRUE (boxes.shown[0].message.contains ("\"Stage Unit\" did not confirm the recall of the preset."))
            << boxes.shown[0].message;
        EXPECT_EQ (project->XgetPresetContainer()->XgetLastOnlinePreset(), 200) << "no preset was taken";
        EXPECT_EQ (presetList->getSelectedId(), heldId) << "the list shows the preset the devices did not take";
        EXPECT_EQ (bar().getActivePresetCaption(), caption);
    }

    // The unit and the registry are locals of this test while the project belongs to the fixture,
    // so the mapping is undone before they go.
    design.device->XunmapPhysicalDevice();
}

namespace
{
    /** Online, with the presets "(4) - P3" and "(6) - P5", and rack DSP devices mapped to units that
        hold each recall's answer until the test gives it. */
    class RecallingPanel : public ProjectEditorPanel
    {
    protected:
        void SetUp() override
        {
            for (const auto preset : { 3, 5 })
                ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) preset, "P" + juce::String (preset),
                                                                                 false));

            // Goes online while the project is still empty, so no load runs. The rack devices are
            // added and mapped afterwards and take part in recalls only.
            ASSERT_NO_FATAL_FAILURE (goOnline());

            stageA.discovered.name = "Stage A";
            stageB.discovered.name = "Stage B";

            for (auto* unit : { &stageA, &stageB })
            {
                designs.push_back (std::make_unique<XRackDesignWithModule> (*project, rackDSP, trim));
                ASSERT_NE (designs.back()->device, nullptr);
                registry.add (*unit);
                ASSERT_TRUE (designs.back()->device->XmapPhysicalDevice (unit->XgetDeviceKey()));
            }

            for (auto* child : bar().getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                    presetList = box;

            ASSERT_NE (presetList, nullptr);
            boxes.shown.clear();
        }

        // Online, the panel watches the units: it leaves them before they go.
        void TearDown() override
        {
            // The units are members of this derived fixture and are destroyed before the base
            // destructor resets the panel. Leaving online mode here, in TearDown, is the last
            // chance to do it while they exist.
            if (panel->XisOnline())
                panel->xgoOnline (false, false);

            for (auto& design : designs)
                design->device->XunmapPhysicalDevice();
        }

        /** The user picks the preset's entry (its number + 1). */
        void pick (int presetId)                        { presetList->setSelectedId (presetId, juce::sendNotificationSync); }

        /** The unit's answer to the last recall it was sent. */
        static void answer (XFakeDravikDSPDevice& unit, bool taken)
        {
            // A unit that was sent no recall, or whose answer was already given, holds null here.
            // The assert leaves this helper only, and the test goes on with the failure noted.
            ASSERT_NE (unit.recallAnswer, nullptr) << "the unit was sent no recall";
            // The answer is taken out of the unit before it is given. It can thus be given only
            // once, and a new recall started in response would not have its answer overwritten.
            std::exchange (unit.recallAnswer, nullptr)->give (taken);
        }

        static constexpr int rackDSP = 701008, trim = 42;

        XScopedShippedDefinitions definitions;
        XFakeDiscoveredDeviceRegistry registry;
        XFakeDravikDSPDevice stageA { 0x001DC1000071ull }, stageB { 0x001DC1000072ull };
        std::vector<std::unique_ptr<XRackDesignWithModule>> designs;
        juce::ComboBox* presetList = nullptr;
    };
}

TEST_F (RecallingPanel, ARecallADeviceNeverAnswersShowsAsWaitingAndEndsWithinTheLoadStepTimeOut)
{
    // Set before the pick, because the recall uses the load step's time-out; one second keeps the
    // wait for the silent unit short.
    XSystemSettings::XgetSystemSettings().loadStepTimeoutSeconds = 1;
    const auto heldId = presetList->getSelectedId();

    // Timed from before the pick: the recall's time-out starts inside it, and a pick can take a while.
    const auto pickedAt = juce::Time::getMillisecondCounterHiRes();
    pick (6);
    // One unit answers at once and the other does not, so the recall stays open: a single
    // confirmation must neither free the list nor report success.
    answer (stageB, true);
    EXPECT_EQ (presetList->getText(), "(6) - P5 (waiting for the devices)");
    EXPECT_FALSE (presetList->isEnabled()) << "a second pick while the devices have not answered";
    EXPECT_FALSE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 300))
        << "reported before the devices answered: " << boxes.shown.front().message;

    // Stage A stays silent: the recall ends once the load step's time-out has passed, naming it.
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 10000)) << "the recall waits on the silent device";
    // Slightly less than the full 1000 milliseconds, which leaves room for the coarseness of
    // timers while still proving that the recall was not given up early.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - pickedAt, 950.0);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_TRUE (boxes.shown[0].message.contains ("\"Stage A\" did not confirm the recall of the preset.")) << boxes.shown[0].message;
    EXPECT_TRUE (presetList->isEnabled());

    // Stage B took it: the list names the device that did not, and picking the preset again asks again.
    EXPECT_EQ (presetList->getText(), "(6) - P5 - not taken by Stage A");
    // The list shows a text that is none of its entries, which for a combo box means id 0. That
    // makes choosing entry 6 a change again, so the retry reaches the panel.
    EXPECT_EQ (presetList->getSelectedId(), 0) << "a pick of the same preset would not be heard";
    EXPECT_NE (presetList->getSelectedId(), heldId);
    EXPECT_EQ (bar().getActivePresetCaption(), "No Active Preset :");
    EXPECT_EQ (project->XgetPresetContainer()->XgetLastOnlinePreset(), 200) << "not every device took it";

    // Picked again before Stage A had its word: both are asked again, and Stage A's word to the first
    // recall, dropped by then, changes nothing.
    boxes.shown.clear();
    pick (6);
    // The second pick has replaced the answer the unit held from the first recall, so this one and
    // the next belong to the retry.
    answer (stageA, true);
    answer (stageB, true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 2000));
    EXPECT_EQ (boxes.shown[0].message, "Successfully applied Preset to Online Device");
    EXPECT_EQ (presetList->getSelectedId(), 6);
    EXPECT_EQ (presetList->getText(), "(6) - P5");
    EXPECT_EQ (project->XgetPresetContainer()->XgetLastOnlinePreset(), 5);
}

TEST_F (RecallingPanel, ADeviceNamedAsSilentThatTakesThePresetLaterIsNamedAndTheListShowsWhatTheDevicesHold)
{
    XSystemSettings::XgetSystemSettings().loadStepTimeoutSeconds = 1;

    struct Step
    {
        XFakeDravikDSPDevice* unit;     // answers late, taking the preset
        const char* listShows;
        const char* caption;
    };

    struct Case
    {
        const char* name;
        XFakeDravikDSPDevice* takesInTime;   // null: both are silent
        const char* listAfterTimeOut;
        std::vector<Step> late;
    };

    // In the first case one late word completes the preset. In the second nobody took it in time,
    // so the list goes back to "Select Preset"; Stage A's late word then makes it partly taken,
    // missing Stage B, and Stage B's makes it whole, which is when the caption turns active.
    const Case cases[] = {
        { "one of two silent", &stageB, "(6) - P5 - not taken by Stage A",
          { { &stageA, "(6) - P5", "Active Preset :" } } },
        { "both silent", nullptr, "Select Preset",
          { { &stageA, "(6) - P5 - not taken by Stage B", "No Active Preset :" },
            { &stageB, "(6) - P5", "Active Preset :" } } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the same state. Both units take preset 3, which also moves the
        // list off entry 6 left by the case before, and the "no preset" item then resets the last
        // online preset to 200.
        pick (4);
        answer (stageA, true);
        answer (stageB, true);
        ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 2000)) << c.name;
        panel->XtitleComboBoxActionHandler (XProjectEditorPanel::noPresetItem);
        ASSERT_EQ (project->XgetPresetContainer()->XgetLastOnlinePreset(), 200) << c.name;
        boxes.shown.clear();

        pick (6);

        if (c.takesInTime != nullptr)
            answer (*c.takesInTime, true);

        ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 10000)) << c.name << ": the recall waits on the silent devices";
        EXPECT_EQ (presetList->getText(), c.listAfterTimeOut) << c.name;

        for (const auto& step : c.late)
        {
            // Boxes pile up during a case: the time-out has shown one, and each late answer must
            // add exactly one more.
            const auto boxesBefore = boxes.shown.size();
            // The unit still holds its answer although the recall has timed out, which is what
            // makes a late word possible.
            answer (*step.unit, true);
            ASSERT_TRUE (pumpUntil ([&] { return boxes.shown.size() > boxesBefore; }, 2000)) << c.name << ": the late word went unseen";
            ASSERT_EQ (boxes.shown.size(), boxesBefore + 1) << c.name;
            EXPECT_EQ (boxes.shown.back().icon, XMessageBoxPresenter::Icon::information) << c.name;
            EXPECT_EQ (boxes.shown.back().message, "Device \"" + step.unit->discovered.name
                                                       + "\" confirmed the recall of the preset late, after its time-out: it holds the preset now.")
                << c.name;
            EXPECT_EQ (presetList->getText(), step.listShows) << c.name;
            EXPECT_EQ (bar().getActivePresetCaption(), step.caption) << c.name;
            EXPECT_TRUE (presetList->isEnabled()) << c.name;
        }

        // Every device holds the preset: it is the one taken, and a pick of it asks nothing.
        EXPECT_EQ (presetList->getSelectedId(), 6) << c.name;
        EXPECT_EQ (project->XgetPresetContainer()->XgetLastOnlinePreset(), 5) << c.name;
    }
}

TEST_F (RecallingPanel, OnlyTheLastRecallActsOnTheListThoughAnEarlierOneEndsDuringItsWait)
{
    // The first recall waits; design mode frees the list; back online, a second pick waits in its turn.
    pick (6);
    // Leaves the first recall unanswered. Design mode frees the list straight away, without
    // waiting for the units.
    panel->xgoOnline (false, false);
    ASSERT_TRUE (presetList->isEnabled());

    // The designs compile and the units report ready once loaded: the project goes online again with them.
    for (auto& design : designs)
    {
        // The project is no longer empty, so this time going online compiles the rack designs.
        // They need their I/O points and an input channel for that.
        dynamic_cast<XConnectivityComponent*> (design->device)->XreConstructIOPointsFromDefinition();
        design->module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
    }

    // Set before going online, as the load waits for the units and nothing in this test reports
    // for them later.
    for (auto* unit : { &stageA, &stageB })
        unit->discovered.proxyLoadState = 1;

    ASSERT_NO_FATAL_FAILURE (goOnline());
    boxes.shown.clear();
    pick (4);
    ASSERT_EQ (presetList->getText(), "(4) - P3 (waiting for the devices)");

    // The units hold the second recall now: the first ends without their word, its answers let go of.
    ASSERT_NE (stageA.recallAnswer, nullptr);
    ASSERT_NE (stageB.recallAnswer, nullptr);
    // Lets the messages of the first recall's end reach the panel. They must be told apart from
    // the second recall, which is still waiting and owns the list.
    dispatchPendingMessages();
    EXPECT_FALSE (presetList->isEnabled()) << "the first recall's end freed the list during the second's wait";
    EXPECT_EQ (presetList->getText(), "(4) - P3 (waiting for the devices)");
    EXPECT_TRUE (boxes.shown.empty()) << "the first recall's end was reported: " << boxes.shown.front().message;

    // The answers now belong to the second recall, so they finish the wait and preset 3 is shown
    // as taken.
    answer (stageA, true);
    answer (stageB, true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 2000));
    EXPECT_EQ (boxes.shown[0].message, "Successfully applied Preset to Online Device");
    EXPECT_EQ (presetList->getText(), "(4) - P3");
    EXPECT_TRUE (presetList->isEnabled());
}

TEST_F (RecallingPanel, ARecallNoDeviceTookLeavesTheListOnThePresetTheDevicesHold)
{
    // A successful recall first, so there is a preset the devices really hold for the list to go
    // back to.
    pick (4);
    answer (stageA, true);
    answer (stageB, true);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 2000));
    boxes.shown.clear();

    pick (6);
    // Both units refuse outright instead of staying silent, so the recall ends without the
    // time-out and the list returns to entry 4.
    answer (stageA, false);
    answer (stageB, false);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 2000));
    EXPECT_EQ (presetList->getSelectedId(), 4);
    EXPECT_EQ (presetList->getText(), "(4) - P3");
    EXPECT_TRUE (presetList->isEnabled());
}

TEST_F (RecallingPanel, GoingBackToDesignModeWhileARecallWaitsShowsTheDesignsPreset)
{
    pick (6);
    ASSERT_FALSE (presetList->isEnabled());

    // The waiting text belongs to online mode. Switching back removes it at once and shows the
    // design's own choice, although the recall has not ended.
    panel->xgoOnline (false, false);
    EXPECT_TRUE (presetList->isEnabled());
    EXPECT_FALSE (bar().showsRecallState());
    EXPECT_EQ (presetList->getSelectedId(), XProjectTitleBar::firstItemId) << "no preset was applied in design mode";

    // The units still answer the recall begun online, one yes and one no. The result is told in a
    // box, but the list must not take up the "not taken by" text.
    answer (stageA, true);
    answer (stageB, false);
    ASSERT_TRUE (pumpUntil ([this] { return ! boxes.shown.empty(); }, 2000));
    EXPECT_FALSE (bar().showsRecallState()) << "a partly taken preset shown in design mode";
}

TEST_F (ProjectEditorPanel, ThePresetListFollowsTheProjectsPresetsByNumber)
{
    // Finds the list in the bar on each call, so no pointer is kept across the changes that
    // follow.
    const auto presetList = [this]
    {
        for (auto* child : bar().getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                return box;

        return static_cast<juce::ComboBox*> (nullptr);
    };

    auto& presets = *project->XgetPresetContainer();
    ASSERT_NE (presetList(), nullptr);
    // With no presets the list still holds one entry, a placeholder at index 0, so the presets
    // themselves start at index 1.
    ASSERT_EQ (presetList()->getNumItems(), 1);
    EXPECT_EQ (presetList()->getItemText (0), "No Preset Defined");

    // The first preset a device block makes is number 0, shown as the list's "(1)".
    ASSERT_TRUE (presets.XaddProjectPresetData (0, "Morning", true));
    ASSERT_TRUE (presets.XaddProjectPresetData (4, "Evening", true));
    ASSERT_EQ (presetList()->getNumItems(), 3);
    // The text and the item id both use the preset number plus one, as id 0 would mean no
    // selection: preset 0 is "(1)" with id 1, preset 4 is "(5)" with id 5. The gap between the
    // numbers stays visible.
    EXPECT_EQ (presetList()->getItemText (1), "(1) - Morning");
    EXPECT_EQ (presetList()->getItemId (1), 1);
    EXPECT_EQ (presetList()->getItemText (2), "(5) - Evening");
    EXPECT_EQ (presetList()->getItemId (2), 5);

    // Chosen, it becomes the preset the design edits.
    presetList()->setSelectedId (1, juce::sendNotificationSync);
    pumpUntil ([&] { return ! boxes.shown.empty(); }, 2000);
    EXPECT_EQ (presets.XgetLastOfflinePreset(), 0);

    // A project opened with its presets shows them at once.
    XProjectEditorPanel reopened;
    host.addAndMakeVisible (reopened);
    // A second panel on the same project, local to the test so that it is gone before the fixture
    // ends the project. Its list is filled when the editor is set, without any preset being added.
    reopened.setBounds (0, 0, 900, 600);
    reopened.XsetEditor (new XProjectEditor (project.get()));
    juce::ComboBox* reopenedList = nullptr;

    for (auto* child : reopened.getTitleBar()->getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            reopenedList = box;

    ASSERT_NE (reopenedList, nullptr);
    ASSERT_EQ (reopenedList->getNumItems(), 3);
    EXPECT_EQ (reopenedList->getItemText (1), "(1) - Morning");
    // Preset 0 was the last one applied in design mode, so the new panel starts with entry 1
    // selected.
    EXPECT_EQ (reopenedList->getSelectedId(), 1);
}

TEST_F (ProjectEditorPanel, TheTileButtonShowsForTwoToFourOpenChildrenNoneMaximised)
{
    const auto tileShown = [this]
    {
        for (auto* child : bar().getChildren())
            if (auto* button = dynamic_cast<juce::ImageButton*> (child))
                if (button->getTooltip() == XUtility::XgetHintText (21))
                    return true;

        return false;
    };

    // Indexed by the child just opened, so entry i is the state with i + 1 children: hidden with
    // one, shown with two to four, hidden again with five.
    const bool expected[] = { false, true, true, true, false };

    for (int i = 0; i < 5; ++i)
    {
        children[i].XsetName ("Child " + juce::String (i));
        // The first argument also identifies the child later: children 0 to 4 get 10 to 14, and
        // getChildEditorPanel finds them by it.
        panel->XeditContainerRequest ((juce::uint16) (10 + i), 0, &children[i], 0);
        EXPECT_EQ (tileShown(), expected[i]) << (i + 1) << " open";
    }

    panel->XpanelCloseHandler (panel->getChildEditorPanel (14));
    EXPECT_TRUE (tileShown()) << "4 open again";

    panel->getChildEditorPanel (10)->XmaximisePanel();
    // Closing 13 leaves three children open, a count for which the button would show. It stays
    // hidden because 10 is maximised.
    panel->XpanelCloseHandler (panel->getChildEditorPanel (13));
    EXPECT_FALSE (tileShown()) << "one is maximised";
}

TEST_F (ProjectEditorPanel, DeviceThreadsHoldingTheMessageLockMeetModeSwitchesAndDeletion)
{
    std::atomic<bool> stop { false }, finished { false };
    std::atomic<int> reports { 0 };

    std::thread worker ([&]
    {
        while (! stop)
        {
            // Waits until the message thread lets it in, so the worker depends on a running loop.
            // If the panel waited for the worker while switching mode or being deleted, both would
            // stand still.
            const juce::MessageManagerLock mml;

            // Without the lock the devices must not report, so the thread goes back to look at the
            // stop flag.
            if (! mml.lockWasGained())
                continue;

            first.reportProgress ((reports % 10) / 10.0);
            // Every third report gives state 1, which counts as loaded, and the others state 2, so
            // the switches meet both loads that go on and devices that are done.
            second.reportLoadState (reports % 3 == 0 ? 1 : 2);
            ++reports;
        }

        finished = true;
    });

    // An upper limit for the rounds, so that switches slowed down by the worker show as a count
    // below 20 and not as a test that runs on and on.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    int rounds = 0;

    while (rounds < 20 && juce::Time::getMillisecondCounter() < end)
    {
        if (panel == nullptr)
        {
            panel = std::make_unique<XProjectEditorPanel>();
            host.addAndMakeVisible (*panel);
            panel->setBounds (0, 0, 900, 600);
            panel->XsetEditor (new XProjectEditor (project.get()));
        }

        panel->xgoOnline (true, false);
        watch ({ &first, &second });
        pumpFor (5);
        panel->xgoOnline (false, false);
        // Watches again although the panel is offline, so that in the even rounds it is deleted
        // with a monitor running and reports coming in.
        watch ({ &first, &second });
        pumpFor (5);

        if (rounds % 2 == 0)
            panel.reset();

        ++rounds;
    }

    stop = true;
    // The loop is pumped until the worker has ended, and only then is it joined. The worker may be
    // waiting for the message lock, which it gets only while this thread handles messages, so
    // joining first could wait for ever.
    const auto workerEnded = pumpUntil ([&] { return finished.load(); }, 5000);
    worker.join();

    ASSERT_TRUE (workerEnded);
    EXPECT_EQ (rounds, 20) << "the message thread was held up";
    EXPECT_GT (reports.load(), 0);
    // The last round is odd and leaves a panel behind. Once it is deleted, the counts show whether
    // each monitor took its listeners off the devices.
    panel.reset();
    EXPECT_EQ (first.getListenerCount(), 0);
    EXPECT_EQ (second.getListenerCount(), 0);
}

TEST_F (ProjectEditorPanel, APresetMarksTheDSPDevicesHoldingItAndOneThousandClears)
{
    constexpr int rackDSP = 701008, compactDSP = 700001, trim = 42;
    XScopedShippedDefinitions definitions;
    // The rack device's schematic holds a trim module with values in preset 5.
    XRackDesignWithModule design (*project, rackDSP, trim);
    auto* trimModule = design.module;
    ASSERT_NE (trimModule, nullptr);

    auto created = XBaseObject::XcreateObject (compactDSP, project.get());
    // Keeps a typed pointer to the second device before the project takes over ownership. It holds
    // no preset values and is there to show that only the right device is marked.
    auto* other = dynamic_cast<XBaseDevice*> (created.get());
    ASSERT_NE (other, nullptr);
    project->XaddChild (std::move (created));

    // The canvas shows a device through its component side.
    auto* holdingModel = dynamic_cast<XComponent*> (design.device);
    auto* otherModel = dynamic_cast<XComponent*> (other);
    // The preset is stored in the module, not in the rack device, so marking the device means
    // finding values inside its schematic.
    ASSERT_TRUE (trimModule->XsetPresetValue (5, 0, 0, 0, 0, 3));

    // Matches a view to its device by comparing model pointers of type XComponent, which is why
    // both devices were cast to that type first.
    const auto viewOf = [this] (const XComponent* model) -> XGUISizableComponent*
    {
        for (auto* object : panel->XgetEditor()->getCanvasChildren())
            if (object->XgetDataModel() == model)
                return object;

        return nullptr;
    };

    ASSERT_NE (viewOf (holdingModel), nullptr);
    ASSERT_NE (viewOf (otherModel), nullptr);

    panel->XsetPresetIndex (5);
    EXPECT_TRUE (viewOf (holdingModel)->isMarked());
    EXPECT_FALSE (viewOf (otherModel)->isMarked());

    // No device holds values in preset 6, so moving to it must also take away the mark set for 5.
    panel->XsetPresetIndex (6);
    EXPECT_FALSE (viewOf (holdingModel)->isMarked());

    // Sets the mark again first. After preset 6 nothing was marked, and clearing would have had
    // nothing to prove.
    panel->XsetPresetIndex (5);
    panel->XsetPresetIndex (1000);
    EXPECT_FALSE (viewOf (holdingModel)->isMarked()) << "1000 clears";
}
