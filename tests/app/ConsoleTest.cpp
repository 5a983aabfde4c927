// The main window's content: layout, views, the panel and side-column
// callbacks, Dante system errors and the start-up dialog's results.

#include "ConsoleFixture.h"

#include "app/XConsoleStartUpDialog.h"
#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteConnectionViewPanel.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"
#include "gui/widgets/XProjectTitleBar.h"
#include "schematic/XCompilableComponent.h"
#include "text/XTextTables.h"

#include "XLogCapture.h"
#include "XRackDesignWithModule.h"

namespace
{
    using ConsoleContent = ConsoleFixture;

    // A view button wears one of two looks: the first pair marks the button of the current view,
    // the second pair the others.
    const juce::Colour selected (0xFF808080), selectedText (0xFF000000);
    const juce::Colour normal (0xFFD3D3D3), normalText (0xFF555555);

    // A TextButton takes its colours from the on or the off ids depending on its toggle state.
    // Both must agree, so the look depends on the current view alone. The button's text names the
    // culprit in a failure.
    void expectColours (const juce::TextButton& button, juce::Colour background, juce::Colour text)
    {
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), background) << button.getButtonText();
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), background) << button.getButtonText();
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), text) << button.getButtonText();
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), text) << button.getButtonText();
    }

    // Looks through the top-level windows on the desktop, not through their children, and returns
    // the first whose name matches exactly. Null means not there yet, so a test can poll it while
    // a dialog is opening.
    juce::Component* findWindowNamed (const juce::String& name)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == name)
                return window;

        return nullptr;
    }

    /** Goes online through the go-online dialog with the (empty, saved) project. */
    bool goOnline (XProjectEditorPanel& panel, XProjectContainer& project)
    {
        // Clearing the flag makes a project that was never written to disk count as saved.
        project.xsetModifiedFlag (false);
        panel.XtitleButtonActionHandler (XProjectTitleBar::modeButton);

        // The dialog must exist and be on screen before it is clicked. If that does not happen
        // within 5000 the function returns false, so the caller's assertion fails and the null
        // instance is not dereferenced below.
        if (! runUntil ([] { auto* d = XConsoleGoOnlineDialog::XgetExistingInstance();
                                             return d != nullptr && d->isShowing(); }, 5000))
            return false;

        // triggerClick only posts the click; it takes effect while runUntil runs the message loop.
        // Success is therefore judged by the panel's online state, not by the click.
        XConsoleGoOnlineDialog::XgetExistingInstance()->getOkButton().triggerClick();
        return runUntil ([&panel] { return panel.XisOnlineReady(); });
    }
}

//==============================================================================
TEST_F (ConsoleContent, ViewButtonsStandRightAlignedInTheMenuBarAndThePanelsTileTheWindow)
{
    auto& content = startConsole();
    ASSERT_NE (content.getDanteViewButton(), nullptr);
    ASSERT_NE (content.getMenuBarLabel(), nullptr);
    EXPECT_EQ (content.getStartUpLabel(), nullptr) << "the second step takes the start-up label away";

    struct Case { juce::Component* item; juce::Rectangle<int> bounds; };

    // The second width is smaller than the whole row of items, which shows that the positions are
    // counted from the right edge without a lower limit.
    for (int w : { width, 400 })
    {
        content.setSize (w, w == width ? height : 300);
        // The buttons are 80 wide, stand side by side and leave 1 pixel at the right; the label
        // takes 200 more, 20 away from the last button. At width 400 this gives x = 319, 239 and
        // 159 for the buttons and -61 for the label, which runs out at the left.
        const Case cases[] = {
            { content.getDanteViewButton(), { w - 81, 1, 80, 22 } },
            { content.getNetworkViewButton(), { w - 161, 1, 80, 22 } },
            { content.getProjectViewButton(), { w - 241, 1, 80, 22 } },
            { content.getMenuBarLabel(), { w - 461, 1, 200, 22 } },
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (c.item->getBounds(), c.bounds) << "width " << w;
            // The items are children of the menu bar, not of the content, so their bounds are in
            // the menu bar's coordinates although the content's width decides them.
            EXPECT_EQ (c.item->getParentComponent(), &menuBar);
        }
    }

    // The loop ends at 400 by 300, so the full size is restored before the panels are measured.
    content.setSize (width, height);
    EXPECT_EQ (content.getNetworkViewPanel()->getBounds(), juce::Rectangle<int> (0, 0, width, height));
    EXPECT_EQ (content.getDanteViewPanel()->getBounds(), juce::Rectangle<int> (0, 0, width, height));
    EXPECT_EQ (content.getComponentLibraryPanel()->getBounds(), juce::Rectangle<int> (0, 0, 250, height));
    EXPECT_EQ (content.getPropertyPanel()->getBounds(), juce::Rectangle<int> (width - 250, 0, 250, height));

    ASSERT_TRUE (content.XcreateNewProject());
    // The editor gets what the two columns of 250 leave over: it starts at 250 and is 500 narrower
    // than the window.
    EXPECT_EQ (content.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (250, 0, width - 500, height));

    // Collapsing a side column lays the window out again; so does the other one.
    content.getPropertyPanel()->XsetCollapsed (true);
    EXPECT_EQ (content.getPropertyPanel()->getBounds(), juce::Rectangle<int> (width - 20, 0, 20, height));
    // The collapsed column gives up 230 of its 250 pixels, and the editor grows by just that:
    // width - 500 + 230 = width - 270. Its left edge does not move.
    EXPECT_EQ (content.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (250, 0, width - 270, height));

    content.getComponentLibraryPanel()->XsetCollapsed (true);
    EXPECT_EQ (content.getComponentLibraryPanel()->getBounds(), juce::Rectangle<int> (0, 0, 20, height));
    // Now both columns are 20 wide, so the editor starts at 20 and loses 40 in all.
    EXPECT_EQ (content.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (20, 0, width - 40, height));

    // A column the user widens keeps its width in the layout.
    content.getComponentLibraryPanel()->XsetCollapsed (false);
    // The size is set on the column itself and the content is not resized, so the new layout has
    // to follow from the column's own change.
    content.getComponentLibraryPanel()->setSize (300, height);
    // The 320 is the widened 300 on the left plus the 20 of the property column, which is still
    // collapsed.
    EXPECT_EQ (content.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (300, 0, width - 320, height));
}

TEST_F (ConsoleContent, EachViewShowsItsPanelsAndMarksItsButton)
{
    auto& content = startConsole();
    auto& networkButton = *content.getNetworkViewButton();
    auto& projectButton = *content.getProjectViewButton();
    auto& danteButton = *content.getDanteViewButton();

    EXPECT_EQ (content.getCurrentView(), Console::networkView);
    EXPECT_TRUE (content.getNetworkViewPanel()->isVisible());
    EXPECT_FALSE (content.getDanteViewPanel()->isVisible());
    EXPECT_FALSE (content.getComponentLibraryPanel()->isVisible());
    EXPECT_FALSE (content.getPropertyPanel()->isVisible());
    EXPECT_FALSE (projectButton.isVisible()) << "no project, no project view";
    EXPECT_FALSE (content.getMenuBarLabel()->isVisible());
    EXPECT_TRUE (networkButton.isVisible());
    expectColours (networkButton, selected, selectedText);
    expectColours (danteButton, normal, normalText);
    EXPECT_EQ (networkButton.getButtonText(), "Network View");
    EXPECT_EQ (networkButton.getTooltip(), XUtility::XgetHintText (168));
    EXPECT_EQ (projectButton.getTooltip(), XUtility::XgetHintText (170));
    EXPECT_EQ (danteButton.getTooltip(), XUtility::XgetHintText (169));

    // A triggered click arrives through the message loop, so the view is polled; read directly
    // after this line it would still be the old one.
    danteButton.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return content.getCurrentView() == Console::danteView; }));
    EXPECT_FALSE (content.getNetworkViewPanel()->isVisible());
    EXPECT_TRUE (content.getDanteViewPanel()->isVisible());
    expectColours (networkButton, normal, normalText);
    expectColours (danteButton, selected, selectedText);

    projectButton.triggerClick();
    // No change is expected, so there is no condition to wait for. The loop runs for 50 to let the
    // click arrive; without that the check would pass before the click was even handled.
    runUntil ([] { return false; }, 50);
    EXPECT_EQ (content.getCurrentView(), Console::danteView) << "the project view needs a project";

    ASSERT_TRUE (content.XcreateNewProject());
    // Creating a project switches the view within the call, so this can be read at once, unlike
    // after a click.
    EXPECT_EQ (content.getCurrentView(), Console::projectView);
    EXPECT_TRUE (content.getProjectEditorPanel()->isVisible());
    EXPECT_TRUE (content.getComponentLibraryPanel()->isVisible());
    EXPECT_TRUE (content.getPropertyPanel()->isVisible());
    EXPECT_FALSE (content.getNetworkViewPanel()->isVisible());
    EXPECT_FALSE (content.getDanteViewPanel()->isVisible());
    EXPECT_TRUE (projectButton.isVisible());
    EXPECT_TRUE (content.getMenuBarLabel()->isVisible());
    expectColours (projectButton, selected, selectedText);

    networkButton.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return content.getCurrentView() == Console::networkView; }));
    EXPECT_FALSE (content.getProjectEditorPanel()->isVisible());
    EXPECT_FALSE (content.getPropertyPanel()->isVisible());
    // Leaving the project view hides its panels, but the button stays because the project is still
    // open. Its visibility depends on the project, its colours on the current view.
    EXPECT_TRUE (projectButton.isVisible());
    expectColours (projectButton, normal, normalText);
}

//==============================================================================
TEST_F (ConsoleContent, AnOnlineProjectNeitherClosesNorLetsTheApplicationQuit)
{
    auto& content = startConsole();
    ASSERT_TRUE (content.XcreateNewProject());
    auto* panel = content.getProjectEditorPanel();
    ASSERT_TRUE (goOnline (*panel, *content.getProject()));

    // The title bar's close button is refused outright while online: the message appears, and the
    // same panel and project are still there.
    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    EXPECT_TRUE (wasShown (message (167)));
    EXPECT_EQ (content.getProjectEditorPanel(), panel);
    EXPECT_NE (content.getProject(), nullptr);

    // The close button has already brought up message 167. Without clearing the list, the check
    // after the shutdown request would be met by that older box.
    presenter.shown.clear();
    EXPECT_FALSE (content.XrequestShutdown());
    EXPECT_TRUE (wasShown (message (167)));
    // The refusal comes before the shutdown shows anything, so there is no label to take away
    // again.
    EXPECT_EQ (content.getShutdownLabel(), nullptr);
    EXPECT_TRUE (panel->XisOnline());

    // Going offline asks whether to copy the values back; Cancel keeps the project online and open.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::cancelAnswer };
    // Called directly, the close asks where the close button refuses. Cancel makes it return false
    // and leaves everything as it was.
    EXPECT_FALSE (content.XcloseProject());
    EXPECT_TRUE (panel->XisOnline());
    EXPECT_EQ (content.getProject() != nullptr, true) << "an online project stays";

    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    // With No the project goes offline without copying the values back and is then closed, so the
    // call returns true.
    EXPECT_TRUE (content.XcloseProject());
    EXPECT_EQ (content.getProject(), nullptr);
    // goOnline looks for an existing dialog instance, so one left over from this test could be
    // mistaken for a newly opened one.
    XConsoleGoOnlineDialog::XdeleteInstance();
}

TEST_F (ConsoleContent, ThePanelsCloseButtonAsksAboutAnUnsavedProjectAndCancelKeepsIt)
{
    auto& content = startConsole();
    ASSERT_TRUE (content.XcreateNewProject());
    auto* panel = content.getProjectEditorPanel();

    // The answer is set before the button is pressed because the box is answered within the call;
    // the result can be checked right after it.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::cancelAnswer };
    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    // Exactly one question is expected, and the next line needs the entry to exist.
    ASSERT_EQ (presenter.yesNoCancelShown.size(), 1u);
    EXPECT_EQ (presenter.yesNoCancelShown[0], message (16));
    EXPECT_EQ (content.getProjectEditorPanel(), panel);
    EXPECT_EQ (content.getCurrentView(), Console::projectView);

    // No: closed without saving; the panel goes once its own call has returned.
    presenter.yesNoCancelAnswers = { XMessageBoxPresenter::noAnswer };
    panel->XtitleButtonActionHandler (XTitleBar::closeButton);
    EXPECT_EQ (content.getProject(), nullptr);
    // The content lets go of the panel at once, while the object itself has to outlive the handler
    // it is still running.
    EXPECT_EQ (content.getProjectEditorPanel(), nullptr);
    EXPECT_EQ (content.getCurrentView(), Console::networkView);
    // Runs what the close had put off, so panel must not be used after this line.
    dispatchPendingMessages();

    // Without a project the close is only logged.
    const XLogCapture log (1);
    // Null is a valid argument here: with no project open the handler logs and does nothing else.
    content.XpanelCloseHandler (nullptr);
    EXPECT_TRUE (log.hasMessage ("Console->XpanelCloseHandler: Project object does not exists!"));
}

TEST_F (ConsoleContent, AnActivationRequestReachesTheProjectPanel)
{
    auto& content = startConsole();
    ASSERT_TRUE (content.XcreateNewProject());
    auto* panel = content.getProjectEditorPanel();
    // Deactivated first, so that an active panel at the end can only be the work of the request.
    panel->XsetActive (false);

    // A component that is not the project's panel must be ignored, so the panel stays inactive
    // after the first request.
    juce::Component notAPanel;
    content.XpanelActivateRequestHandler (&notAPanel);
    EXPECT_FALSE (panel->XisActive());

    content.XpanelActivateRequestHandler (panel);
    EXPECT_TRUE (panel->XisActive());
}

TEST_F (ConsoleContent, APresetChangedInAChildPanelReMarksOnlyWhenItIsTheShownPreset)
{
    constexpr int rackDSPDevice = 701008, trim = 42;
    // The two numbers only have to differ: one is the preset the design shows, the other stands
    // for a change elsewhere.
    constexpr juce::uint16 shownPreset = 5, otherPreset = 6;

    auto& content = startConsole();
    ASSERT_TRUE (content.XcreateNewProject());
    auto* project = content.getProject();
    auto* panel = content.getProjectEditorPanel();

    // A rack DSP device in the project, a trim module in its schematic.
    XRackDesignWithModule design (*project, rackDSPDevice, trim);
    auto* schematic = design.schematic;
    auto* trimModule = design.module;
    // The module is dereferenced further down, so the test stops here if the design could not
    // place it.
    ASSERT_NE (trimModule, nullptr);

    // The design shows the preset; the schematic's panel opens marking its members.
    project->XgetPresetContainer()->XsetLastOfflinePreset (shownPreset);
    // The schematic opens in a child panel filed under its component ID, and the next line finds
    // it by the same ID.
    panel->XeditContainerRequest (schematic->XgetComponentID(), 0, schematic, 0);
    auto* child = panel->getChildEditorPanel (schematic->XgetComponentID());
    ASSERT_NE (child, nullptr);

    XGUISizableComponent* trimView = nullptr;

    // The canvas holds views, not modules, so the trim's view is recognised by the data model it
    // points to.
    for (auto* object : child->XgetEditor()->getCanvasChildren())
        if (object->XgetDataModel() == trimModule)
            trimView = object;

    ASSERT_NE (trimView, nullptr);
    // The module has no value in the shown preset yet, so it starts unmarked. Without this the
    // later checks could not show a change.
    EXPECT_FALSE (trimView->isMarked());

    // Values copied into a preset in the child's display: the notice climbs to the Console.
    ASSERT_TRUE (trimModule->XsetPresetValue (otherPreset, 0, 0, 0, 0, 3));
    ASSERT_TRUE (trimModule->XsetPresetValue (shownPreset, 0, 0, 0, 0, 3));
    // The module already has a value in preset 5 by now, yet the view stays unmarked: storing a
    // value does not touch the marks, and a notice for preset 6 does not match the shown 5.
    child->XdisplayPresetChangedHandler (otherPreset);
    EXPECT_FALSE (trimView->isMarked()) << "another preset than the shown one leaves the marks";

    // This time the number matches, so the marks are worked out anew and the value stored above is
    // found.
    child->XdisplayPresetChangedHandler (shownPreset);
    EXPECT_TRUE (trimView->isMarked());

    // The value has to be gone before the notice is sent, as the marks are taken from what the
    // preset holds at that moment.
    ASSERT_TRUE (trimModule->XremovePreset (shownPreset));
    child->XdisplayPresetChangedHandler (shownPreset);
    EXPECT_FALSE (trimView->isMarked()) << "values removed from the shown preset";
}

//==============================================================================
TEST_F (ConsoleContent, DanteSystemErrorsShowTheirBoxes)
{
    auto& content = startConsole();
    // Drops what the start may have shown, so that indexes 0 and 1 below are the two errors.
    presenter.shown.clear();

    // After the start nothing holds the errors back: both boxes are there when the calls return,
    // with no run of the message loop between, unlike an error reported during the build.
    content.XdanteSystemErrorHandler (1, "no interface");
    content.XdanteSystemErrorHandler (2, "clock");

    ASSERT_EQ (presenter.shown.size(), 2u);
    // Error 1 puts its text between messages 112 and 113 and asks a question; error 2 adds its
    // text to message 114 and only warns.
    EXPECT_EQ (presenter.shown[0].message, message (112) + "no interface" + message (113));
    EXPECT_EQ (presenter.shown[0].icon, XMessageBoxPresenter::Icon::question);
    EXPECT_EQ (presenter.shown[1].message, message (114) + "clock");
    EXPECT_EQ (presenter.shown[1].icon, XMessageBoxPresenter::Icon::warning);
}

//==============================================================================
TEST_F (ConsoleContent, TheStartUpDialogsChoiceOpensTheStartViewOnce)
{
    struct Case { int result; int view; bool project; };
    // Each row gives a dialog result, the view expected afterwards and whether a project is open
    // then. The 0 leads to the network view just like the explicit choice, and so does a cancelled
    // open.
    const Case cases[] = {
        { 0, Console::networkView, false },
        { XConsoleStartUpDialog::resultNetworkView, Console::networkView, false },
        { XConsoleStartUpDialog::resultNewProject, Console::projectView, true },
        { XConsoleStartUpDialog::resultOpenProject, Console::networkView, false },   // the chooser is cancelled
        { XConsoleStartUpDialog::resultDanteView, Console::danteView, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        // Every case needs a new Console, since each one acts on a single result; the old one is
        // destroyed at the end of the loop body.
        auto& content = makeConsole (true);
        ASSERT_TRUE (runUntil ([] { return findWindowNamed ("Dorozoro Application Startup") != nullptr; }));
        EXPECT_EQ (content.getNetworkViewPanel(), nullptr) << "the second step waits for the choice";

        // The result is sent by hand under the Console's ID in place of a button click. The window
        // is then closed without a result of its own, so the Console gets exactly one.
        XModalDialogResultListener::XdispatchResult (c.result, Console::startUpDialogResultId);
        XcloseDialogWindowWithoutResult (*XConsoleStartUpDialog::XgetInstance());
        ASSERT_TRUE (runUntil ([this] { return isStarted(); }));
        EXPECT_EQ (content.getCurrentView(), c.view);
        EXPECT_EQ (content.getProject() != nullptr, c.project);

        // A project opened at start sits between columns that were laid out first.
        if (c.project)
        {
            EXPECT_EQ (content.getProjectEditorPanel()->getBounds(), juce::Rectangle<int> (250, 0, width - 500, height));
        }

        // The Console listened for that one result only.
        XModalDialogResultListener::XdispatchResult (XConsoleStartUpDialog::resultNewProject, Console::startUpDialogResultId);
        // Gives a second result time to take effect. In the cases without a project, a Console
        // still listening would create one and move to the project view, so the unchanged view
        // shows that it no longer does.
        runUntil ([] { return false; }, 50);
        EXPECT_EQ (content.getCurrentView(), c.view);

        console.reset();
    }
}

TEST_F (ConsoleContent, ExitInTheStartUpDialogBuildsNothing)
{
    auto& content = makeConsole (true);
    const XLogCapture log (1);   // after the settings are loaded, which set the log switch
    ASSERT_TRUE (runUntil ([] { return findWindowNamed ("Dorozoro Application Startup") != nullptr; }));

    XModalDialogResultListener::XdispatchResult (XConsoleStartUpDialog::resultExit, Console::startUpDialogResultId);
    XcloseDialogWindowWithoutResult (*XConsoleStartUpDialog::XgetInstance());
    // Nothing is meant to follow the exit, so the loop simply runs for 200; a second step started
    // by mistake would have built its panels by then.
    runUntil ([] { return false; }, 200);

    EXPECT_TRUE (log.hasMessage ("Console->XmodalDialogResultCallback:  Exit Console Application"));
    // The start goes back to idle without having built the main panels, the same end as answering
    // No when there is no network interface.
    EXPECT_EQ (content.getStartUpState(), Console::startUpIdle);
    EXPECT_EQ (content.getNetworkViewPanel(), nullptr);
}
